#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Encodes a colour image (fbWriteColor) or, with DEPTH, a depth image
// (fbWriteDepth; with MULTISAMPLED from sample 0) into the console's RAM
// words, byte-swapped to console order: 8-bit colour-indexed and intensity
// bytes, 16-bit RGBA with dithering and the coverage bit, 32-bit RGBA, or the
// console's 16-bit floating depth.

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant) uniform FbCommonCB {
  uvec2 offset;
  uvec2 resolution;
  uint fmt;
  uint siz;
  uint ditherPattern;
  uint ditherRandomSeed;
  uint usesHDR;
};

layout(set = 0, binding = 1) writeonly uniform uimageBuffer gOutput;
#ifdef MULTISAMPLED
layout(set = 1, binding = 0) uniform texture2DMS gInput;
#else
layout(set = 1, binding = 0) uniform texture2D gInput;
#endif

#include "fb_common.glsl"

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= resolution.x || p.y >= resolution.y) return;
  uvec2 q = offset + p;
  uint index = q.y * resolution.x + q.x;
#ifdef DEPTH
#ifdef MULTISAMPLED
  float depth = texelFetch(gInput, ivec2(q), 0).r;
#else
  float depth = texelFetch(gInput, ivec2(q), 0).r;
#endif
  imageStore(gOutput, int(index), uvec4(swap16(encodeDepth(depth))));
#else
  vec4 c = texelFetch(gInput, ivec2(q), 0);
  uint word = 0u;
  if (siz == 1u) {
    if (fmt == 2u || fmt == 4u) word = to8((q.x & 1u) == 0u ? c.r : c.g);
  } else if (siz == 2u) {
    if (fmt == 0u) word = swap16(encodeRGBA16(c, ditherValue(ditherPattern, q, teaMix(ditherRandomSeed, index)), usesHDR));
  } else if (siz == 3u) {
    if (fmt == 0u) word = swap32(to8(c.r) << 24 | to8(c.g) << 16 | to8(c.b) << 8 | to8(c.a));
  }
  imageStore(gOutput, int(index), uvec4(word));
#endif
}
