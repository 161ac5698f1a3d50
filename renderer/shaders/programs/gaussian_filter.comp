#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_scalar_block_layout : require
// A small Gaussian blur: three taps through the nearest clamped sampler and
// one direct texel read, weighted by where the pixel lies (inside, on an
// edge or in a corner), so that taps past the image carry no weight.

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant, scalar) uniform TextureCB {
  uvec2 TextureSize;
  vec2 TexelSize;
};

layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2, rgba8) uniform writeonly image2D gOutput;
layout(set = 0, binding = 3) uniform sampler gSampler;

vec4 weightsAt(uint x, uint y, uint w, uint h) {
  vec4 r;
  if (x > 0u && x < w - 1u && y > 0u && y < h - 1u) r = vec4(0.519827, 0.201164, 0.201164, 0.077847);
  else if (x == 0u && y == 0u) r = vec4(0.3757904, 0.237227, 0.237227, 0.1497556);
  else if (x == w - 1u && y == 0u) r = vec4(0.6130174, 0.0, 0.3869826, 0.0);
  else if (x == 0u && y == h - 1u) r = vec4(0.6130174, 0.3869826, 0.0, 0.0);
  else if (x == w - 1u && y == h - 1u) r = vec4(1.0, 0.0, 0.0, 0.0);
  else if (x == 0u) r = vec4(0.4419792, 0.2790104, 0.1710382, 0.1079722);
  else if (x == w - 1u) r = vec4(0.7209896, 0.0, 0.2790104, 0.0);
  else if (y == 0u) r = vec4(0.4419792, 0.1710382, 0.2790104, 0.1079722);
  else r = vec4(0.7209896, 0.2790104, 0.0, 0.0);
  return r;
}

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= TextureSize.x || p.y >= TextureSize.y) return;
  vec2 q = vec2(p);
  vec4 a = textureLod(sampler2D(gInput, gSampler), (q + vec2(0.1130175, 0.1130175)) * TexelSize, 0.0);
  vec4 b = textureLod(sampler2D(gInput, gSampler), (q + vec2(1.5, 0.1130172)) * TexelSize, 0.0);
  vec4 c = textureLod(sampler2D(gInput, gSampler), (q + vec2(0.1130172, 1.5)) * TexelSize, 0.0);
  // The fourth tap lies past the image on the last row and column, where its
  // weight is 0; the read stays inside so that it adds nothing.
  vec4 d = texelFetch(gInput, ivec2(min(p + 1u, TextureSize - 1u)), 0);
  vec4 w = weightsAt(p.x, p.y, TextureSize.x, TextureSize.y);
  imageStore(gOutput, ivec2(p), w.x * a + w.y * b + w.z * c + w.w * d);
}
