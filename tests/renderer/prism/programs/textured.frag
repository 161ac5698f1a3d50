#version 450
// Samples a texture at twice the screen coordinate: the left half through a
// sampler bound in the set, the right half through an immutable one.

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 outColor;

layout(set = 0, binding = 0) uniform texture2D gTexture;
layout(set = 0, binding = 1) uniform sampler gBoundSampler;
layout(set = 0, binding = 2) uniform sampler gImmutableSampler;

void main() {
  vec2 uv = TEXCOORD0 * 2.0;
  if (TEXCOORD0.x < 0.5) {
    outColor = texture(sampler2D(gTexture, gBoundSampler), uv);
  } else {
    outColor = texture(sampler2D(gTexture, gImmutableSampler), uv);
  }
}
