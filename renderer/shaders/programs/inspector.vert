#version 450
// The inspector's interface triangles: positions in window pixels mapped to
// clip space by the block's scale and translation, with their texture
// coordinate and colour.

layout(push_constant) uniform InspectorCB {
  vec2 scale;
  vec2 translate;
};

layout(location = 0) in vec2 POSITION;
layout(location = 1) in vec2 TEXCOORD;
layout(location = 2) in vec4 COLOR;

layout(location = 0) out vec2 TEXCOORD0;
layout(location = 1) out vec4 COLOR0;

void main() {
  TEXCOORD0 = TEXCOORD;
  COLOR0 = COLOR;
  gl_Position = vec4(POSITION * scale + translate, 0.0, 1.0);
}
