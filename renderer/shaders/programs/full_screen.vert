#version 450
// The vertex program every fixed graphics pipeline shares: three vertices,
// no vertex input, one triangle covering the screen. TEXCOORD0 runs from 0 to
// 1 over the screen. The position is written for Vulkan's clip space, whose y
// points down: the Direct3D form's y negated.

layout(location = 0) out vec2 TEXCOORD0;

void main() {
  float u = (gl_VertexIndex == 2) ? 2.0 : 0.0;
  float w = (gl_VertexIndex == 1) ? 2.0 : 0.0;
  TEXCOORD0 = vec2(u, w);
  gl_Position = vec4(2.0 * u - 1.0, -(1.0 - 2.0 * w), 1.0, 1.0);
}
