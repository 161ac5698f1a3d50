#version 450
// Writes the colour given in push constants.

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 outColor;

layout(push_constant) uniform SolidColorCB {
  vec4 color;
} cb;

void main() {
  outColor = cb.color;
}
