#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Reads a colour image as data of another pixel size and format: 16-bit
// colour as 8-bit palette indices (with the dither of the write), 8-bit
// colour as intensity or intensity-alpha bytes, and 16-bit colour as 16-bit
// intensity-alpha pairs.

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant) uniform FbReinterpretCB {
  uvec2 resolution;
  float sampleScale;
  uint srcSiz;
  uint srcFmt;
  uint dstSiz;
  uint dstFmt;
  uint tlutFormat;
  uint ditherPattern;
  uint ditherRandomSeed;
  uvec2 ditherOffset;
  uint usesHDR;
};

layout(set = 0, binding = 1) uniform texture2D gInputColor;
layout(set = 0, binding = 2) uniform utexture1D gInputTLUT;
layout(set = 0, binding = 3) writeonly uniform image2D gOutput;

#include "fb_common.glsl"

uint tlutByte(uint a) { return texelFetch(gInputTLUT, int(a & 0xFFFu), 0).r; }

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= resolution.x || p.y >= resolution.y) return;
  uvec2 s = uvec2(uint(floor(float(p.x) * sampleScale)), p.y);
  vec4 c = texelFetch(gInputColor, ivec2(s), 0);
  const float inv255 = 1.0 / 255.0;
  vec4 result = c;
  if (srcFmt == 0u && srcSiz == 2u && dstSiz == 1u && tlutFormat > 0u) {
    uvec2 q = s + ditherOffset;
    uint dither = ditherValue(ditherPattern, q, teaMix(ditherRandomSeed, q.y * resolution.x + q.x));
    uint word = encodeRGBA16(c, dither, usesHDR);
    uint i = (p.x & 1u) == 0u ? (word >> 8) : (word & 0xFFu);
    uint entry = (tlutByte(0x800u + 8u * i) << 8) | tlutByte(0x801u + 8u * i);
    result = vec4(0.0, 0.0, 0.0, 1.0);
    if (tlutFormat - 1u == 0x8000u) {
      result = decodeRGBA16(entry);
    } else if (tlutFormat - 1u == 0xC000u) {
      result = vec4(vec3(float(entry >> 8) * inv255), float(entry & 0xFFu) * inv255);
    }
  } else if (srcSiz == 1u && dstSiz == 1u && (dstFmt == 2u || dstFmt == 4u || dstFmt == 3u)) {
    uint v = to8((s.x & 1u) == 0u ? c.r : c.g);
    if (dstFmt == 3u) {
      result = vec4(vec3(float((v >> 4) * 17u)), float((v & 15u) * 17u)) * inv255;
    } else {
      result = vec4(float(v) * inv255);
    }
  } else if (srcFmt == 0u && srcSiz == 2u && dstFmt == 3u && dstSiz == 2u) {
    uvec4 k = uvec4(roundEven(clamp(c * 1023.0, 0.0, 1023.0)));
    uint w = (k.r << 22) | (k.g << 12) | (k.b << 2) | (k.a > 0u ? 3u : 0u);
    const float inv65535 = 1.0 / 65535.0;
    result = vec4(vec3(float(w >> 16) * inv65535), float(w & 0xFFFFu) * inv65535);
  }
  imageStore(gOutput, ivec2(p), result);
}
