#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Copies texels of gInput (textureCopy), or with SAMPLES averages the samples
// of a multisampled gInput (textureResolve), at the unsigned integer part of
// TEXCOORD0 x uvScale + uvScroll.

layout(push_constant) uniform TextureCopyCB {
  vec2 uvScroll;
  vec2 uvScale;
};

#ifdef SAMPLES
layout(set = 0, binding = 1) uniform texture2DMS gInput;
#else
layout(set = 0, binding = 1) uniform texture2D gInput;
#endif

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

void main() {
  ivec2 texel = ivec2(uvec2(TEXCOORD0 * uvScale + uvScroll));
#ifdef SAMPLES
  vec4 sum = vec4(0.0);
  for (int i = 0; i < SAMPLES; i++) sum += texelFetch(gInput, texel, i);
  PSOutput = sum / float(SAMPLES);
#else
  PSOutput = texelFetch(gInput, texel, 0);
#endif
}
