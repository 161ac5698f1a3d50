#version 450
// A program in the form the run-time specialiser takes: uint specialisation
// constants copied into locals before use, no loops.

layout(constant_id = 0) const uint rpFlagsValue = 0u;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 outColor;

void main() {
  uint flags = rpFlagsValue;
  float red = ((flags & 1u) != 0u) ? 1.0 : 0.0;
  float green = ((flags & 2u) != 0u) ? 1.0 : 0.0;
  outColor = vec4(red, green, 0.0, 1.0);
}
