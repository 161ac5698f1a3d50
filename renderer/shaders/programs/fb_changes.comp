#version 450
#extension GL_GOOGLE_include_directive : require
// Framebuffer changes from RAM: with CLEAR, resets the changed-pixel count
// (fbChangesClear); otherwise decodes the new RAM words of each pixel into
// the change images (fbChangesUpload), with COMPARE only where they differ
// from the current words, counting those pixels (fbChangesUploadCompare).

#ifdef CLEAR
layout(local_size_x = 1) in;
layout(set = 0, binding = 0, std430) buffer OutputCount { uint gOutputCount[]; };

void main() { gOutputCount[0] = 0u; }
#else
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

layout(set = 0, binding = 1) uniform usamplerBuffer gNewInput;
layout(set = 0, binding = 2) uniform usamplerBuffer gCurInput;
layout(set = 0, binding = 3, std430) buffer OutputCount { uint gOutputCount[]; };
layout(set = 1, binding = 0) writeonly uniform image2D gOutputChangeColor;
layout(set = 1, binding = 1) writeonly uniform image2D gOutputChangeDepth;
layout(set = 1, binding = 2) writeonly uniform uimage2D gOutputChangeBoolean;

#include "fb_common.glsl"


void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= resolution.x || p.y >= resolution.y) return;
  uint i = p.y * resolution.x + p.x;
  ivec2 pixel = ivec2(offset + p);
  uint n = texelFetch(gNewInput, int(i)).r;
#ifdef COMPARE
  uint c = texelFetch(gCurInput, int(i)).r;
  if (n == c) {
    imageStore(gOutputChangeBoolean, pixel, uvec4(0u));
    return;
  }
#endif
  if (siz == 2u) n = swap16(n);
  else if (siz == 3u) n = swap32(n);
  if (fmt == 5u) {
    imageStore(gOutputChangeDepth, pixel, vec4(decodeDepth(n)));
  } else {
    vec4 color = vec4(0.0);
    if (siz == 2u && fmt == 0u) {
      color = decodeRGBA16(n);
    } else if (siz == 3u && fmt == 0u) {
      color = vec4(n >> 24, (n >> 16) & 0xFFu, (n >> 8) & 0xFFu, n & 0xFFu) * (1.0 / 255.0);
    } else if (siz == 1u) {
      color = vec4(float(n & 0xFFu) * (1.0 / 255.0));
    }
    imageStore(gOutputChangeColor, pixel, color);
  }
  imageStore(gOutputChangeBoolean, pixel, uvec4(1u));
#ifdef COMPARE
  atomicAdd(gOutputCount[0], 1u);
#endif
}
#endif
