#version 450
// The inspector's interface: the vertex colour times the font atlas.

layout(set = 0, binding = 1) uniform texture2D gTexture;
layout(set = 0, binding = 2) uniform sampler gSampler;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 1) in vec4 COLOR0;
layout(location = 0) out vec4 PSOutput;

void main() { PSOutput = COLOR0 * texture(sampler2D(gTexture, gSampler), TEXCOORD0); }
