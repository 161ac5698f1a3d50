#version 450
// Vertices from two streams: positions (Direct3D orientation, so y is
// negated for Vulkan) and colours.

layout(location = 0) in vec4 POSITION;
layout(location = 1) in vec4 COLOR;
layout(location = 0) out vec4 vertexColor;

void main() {
  vertexColor = COLOR;
  gl_Position = vec4(POSITION.x, -POSITION.y, POSITION.z, POSITION.w);
}
