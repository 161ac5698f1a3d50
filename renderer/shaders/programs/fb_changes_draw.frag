#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Draws the pixels that changed in RAM over a render target: the colour of
// the change image (fbChangesDrawColor) or, with DEPTH, its depth
// (fbChangesDrawDepth, colour output zero). Unchanged pixels are discarded.

layout(push_constant) uniform FbChangesDrawCommonCB { uvec2 Resolution; };

layout(set = 0, binding = 1) uniform texture2D gColor;
layout(set = 0, binding = 2) uniform texture2D gDepth;
layout(set = 0, binding = 3) uniform utexture2D gBoolean;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

void main() {
  ivec2 pixel = ivec2(uvec2(TEXCOORD0 * vec2(Resolution)));
  if (texelFetch(gBoolean, pixel, 0).r == 0u) discard;
#ifdef DEPTH
  PSOutput = vec4(0.0);
  gl_FragDepth = texelFetch(gDepth, pixel, 0).x;
#else
  PSOutput = texelFetch(gColor, pixel, 0);
#endif
}
