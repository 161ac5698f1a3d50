#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Decodes texture memory into an RGBA image the way the console's texture
// unit addresses it: odd rows have their 4-byte groups swapped in pairs,
// 32-bit RGBA keeps its halves in the lower and upper 2 KB, and
// colour-indexed texels go through the palette in the upper half.

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant) uniform TextureDecodeCB {
  uvec2 Resolution;
  uint fmt;
  uint siz;
  uint address;
  uint stride;
  uint tlut;
  uint palette;
};

layout(set = 0, binding = 1) uniform utexture1D TMEM;
layout(set = 0, binding = 2, rgba8) uniform writeonly image2D RGBA32;

uint tmemByte(uint a) { return texelFetch(TMEM, int(a & 0xFFFu), 0).r; }

#include "fb_common.glsl"

vec4 paletteEntry(uint entry) {
  uint w = (tmemByte(entry) << 8) | tmemByte(entry + 1u);
  vec4 r = vec4(0.0, 0.0, 0.0, 1.0);
  if (tlut == 0x8000u) r = decodeRGBA16(w);
  else if (tlut == 0xC000u) r = vec4(vec3(float(w >> 8) / 255.0), float(w & 0xFFu) / 255.0);
  return r;
}

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= Resolution.x || p.y >= Resolution.y) return;
  uint x = p.x;
  uint y = p.y;
  bool rgba32 = siz == 3u && fmt == 0u;
  uint shift = rgba32 ? 2u : siz;
  uint o = y * stride + ((x << shift) >> 1);
  uint mask = (rgba32 || tlut != 0u) ? 0x7FFu : 0xFFFu;
  uint a[4];
  for (uint k = 0u; k < 4u; k++) {
    uint ok = o + (rgba32 ? (k & 1u) : k);
    uint addr = address + ok;
    if ((y & 1u) != 0u && stride != 0u) {
      uint rowStart = ok - ok % stride;
      addr = address + rowStart + (((ok - rowStart) / 4u) ^ 1u) * 4u + (ok & 3u);
    }
    addr &= mask;
    if (rgba32 && k >= 2u) addr |= 0x800u;
    a[k] = addr;
  }
  uint b0 = tmemByte(a[0]);
  uint b1 = tmemByte(a[1]);
  uint b2 = tmemByte(a[2]);
  uint b3 = tmemByte(a[3]);
  bool even = (x & 1u) == 0u;
  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
  if (tlut != 0u && siz <= 1u) {
    if (siz == 0u) {
      uint nibble = even ? (b0 >> 4) : (b0 & 15u);
      c = paletteEntry(0x800u + (palette << 7) + (nibble << 3));
    } else {
      c = paletteEntry(0x800u + (b0 << 3));
    }
  } else if (fmt == 1u) {
    c = vec4(0.0, 0.0, 0.0, 1.0);
  } else if (siz == 3u) {
    if (fmt == 0u) c = vec4(b0, b1, b2, b3) / 255.0;
    else c = (even ? vec4(b2, b3, b2, b3) : vec4(b0, b1, b0, b1)) / 255.0;
  } else if (siz == 2u) {
    if (fmt == 0u) c = decodeRGBA16((b0 << 8) | b1);
    else if (fmt == 3u) c = vec4(b0, b0, b0, b1) / 255.0;
    else c = vec4(b0, b1, b0, b1) / 255.0;
  } else if (siz == 1u) {
    if (fmt == 3u) c = vec4(vec3(float((b0 >> 4) * 17u)), float((b0 & 15u) * 17u)) / 255.0;
    else c = vec4(float(b0)) / 255.0;
  } else {
    uint nibble = even ? (b0 >> 4) : (b0 & 15u);
    if (fmt == 3u) {
      uint i = nibble >> 1;
      c = vec4(vec3(float((i << 5) | (i << 2) | (i >> 1)) / 255.0), float(nibble & 1u));
    } else if (fmt == 2u) {
      c = vec4(float((palette << 4) | nibble) / 255.0);
    } else {
      c = vec4(float(nibble * 17u) / 255.0);
    }
  }
  imageStore(RGBA32, ivec2(p), c);
}
