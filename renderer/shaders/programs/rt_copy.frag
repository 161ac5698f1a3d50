#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Copies between colour and depth render targets through the console's
// words: with COLOR_TO_DEPTH a colour becomes its 16-bit RGBA word read as a
// depth word (rtCopyColorToDepth); otherwise a depth becomes its depth word
// read as a 16-bit RGBA colour (rtCopyDepthToColor). With SAMPLES the input
// is multisampled and each sample is copied from its own sample.

layout(push_constant) uniform RenderTargetCopyCB { uint usesHDR; };

#ifdef SAMPLES
layout(set = 0, binding = 1) uniform texture2DMS gInput;
#else
layout(set = 0, binding = 1) uniform texture2D gInput;
#endif

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

#include "fb_common.glsl"


void main() {
  // The input's texel at the fragment's pixel: the copy may cover only a
  // rectangle of the target.
  ivec2 pixel = ivec2(gl_FragCoord.xy);
#ifdef SAMPLES
  vec4 texel = texelFetch(gInput, pixel, gl_SampleID);
#else
  vec4 texel = texelFetch(gInput, pixel, 0);
#endif
#ifdef COLOR_TO_DEPTH
  gl_FragDepth = decodeDepth(encodeRGBA16(texel, 0u, usesHDR));
  PSOutput = vec4(0.0);
#else
  PSOutput = decodeRGBA16(encodeDepth(texel.r));
#endif
}
