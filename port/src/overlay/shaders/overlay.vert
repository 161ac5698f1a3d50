#version 450
// The overlay's vertices: a position in pixel or overlay space turned into
// clip space by the pushed transform (y up, then negated for Vulkan), with the
// colour and texture coordinate passed on.

layout(location = 0) in vec2 POSITION;
layout(location = 1) in vec4 COLOR;
layout(location = 2) in vec2 TEXCOORD;

layout(push_constant) uniform OverlayConstants {
  vec4 transform;  // scale x, scale y, offset x, offset y
  float mode;
} constants;

layout(location = 0) out vec4 vertexColor;
layout(location = 1) out vec2 vertexTexcoord;

void main() {
  vertexColor = COLOR;
  vertexTexcoord = TEXCOORD;
  vec2 clip = POSITION * constants.transform.xy + constants.transform.zw;
  gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}
