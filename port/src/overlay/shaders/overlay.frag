#version 450
// The overlay's pixels: the set-1 texture sampled at level 0, combined with
// the vertex colour by mode. Image mode (2) keeps the texel's colour and fades
// near-white texels out; modulate mode (1) multiplies; text mode (0) tints by
// the texel's red and takes its alpha.

layout(location = 0) in vec4 vertexColor;
layout(location = 1) in vec2 vertexTexcoord;
layout(location = 0) out vec4 outColor;

layout(set = 0, binding = 1) uniform sampler gSampler;
layout(set = 1, binding = 2) uniform texture2D gTexture;

layout(push_constant) uniform OverlayConstants {
  vec4 transform;
  float mode;
} constants;

void main() {
  vec4 t = textureLod(sampler2D(gTexture, gSampler), vertexTexcoord, 0.0);
  vec4 c = vertexColor;
  float mode = constants.mode;
  if (mode > 1.5) {
    float lightest = min(t.r, min(t.g, t.b));
    outColor = vec4(t.rgb, t.a * c.a * (1.0 - smoothstep(0.9, 0.985, lightest)));
  } else if (mode > 0.5) {
    outColor = t * c;
  } else {
    outColor = vec4(c.rgb * t.r, t.a * c.a);
  }
}
