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

#include "tmem_texel.glsl"

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= Resolution.x || p.y >= Resolution.y) return;
  // The palette types as the texture unit numbers them: 0x8000 RGBA16 (2),
  // 0xC000 IA16 (3), any other set value reads the palette as opaque black.
  uint tlutType = tlut == 0u ? 0u : (tlut == 0x8000u ? 2u : (tlut == 0xC000u ? 3u : 1u));
  vec4 c = vec4(tmemTexel(fmt, siz, address, stride, palette, tlutType, p.x, p.y)) / 255.0;
  imageStore(RGBA32, ivec2(p), c);
}
