#version 450
// Dual-source output: the colour to blend, and in the second output the
// alpha that weighs it against the target.

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0, index = 0) out vec4 outColor;
layout(location = 0, index = 1) out vec4 outBlend;

layout(push_constant) uniform DualSourceCB {
  vec4 color;
  float weight;
} cb;

void main() {
  outColor = cb.color;
  outBlend = vec4(0.0, 0.0, 0.0, cb.weight);
}
