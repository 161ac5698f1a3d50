// One texel of texture memory the way the console's texture unit reads it,
// as four 8-bit channels. Shared by the texture decode and the raster
// programs.
//
// Needs `uint tmemByte(uint a)`, the byte at TMEM address a (0 to 0xFFF),
// declared before inclusion.
//
// Palette (TLUT) types: 0 none, 2 RGBA16, 3 IA16; any other non-zero type
// reads the palette's place but gives opaque black.

// A 16-bit RGBA word: 5-bit channels widened by repeating their top bits.
uvec4 rgba16Texel(uint w) {
  uvec3 c = uvec3((w >> 11) & 31u, (w >> 6) & 31u, (w >> 1) & 31u);
  return uvec4((c << 3) | (c >> 2), (w & 1u) * 255u);
}

// The address of byte `offset` of an image at `address` with rows of
// `stride` bytes: odd rows have their 4-byte groups swapped in pairs.
uint tmemTexelAddress(uint address, uint stride, uint offset, uint y, uint mask) {
  uint a = address + offset;
  if ((y & 1u) != 0u) {
    uint rowStart = stride != 0u ? offset - offset % stride : 0u;
    a = address + rowStart + (((offset - rowStart) / 4u) ^ 1u) * 4u + (offset & 3u);
  }
  return a & mask;
}

// The palette entry at a TMEM byte address.
uvec4 tmemPaletteTexel(uint entry, uint tlutType) {
  uint w = (tmemByte(entry) << 8) | tmemByte(entry + 1u);
  uvec4 r = uvec4(0u, 0u, 0u, 255u);
  if (tlutType == 2u) r = rgba16Texel(w);
  else if (tlutType == 3u) r = uvec4(uvec3(w >> 8), w & 0xFFu);
  return r;
}

// The texel (x, y) of an image of format `fmt` and pixel size `siz` at
// `address`. 32-bit RGBA keeps red and green in the lower half of TMEM and
// blue and alpha in the upper; colour-indexed texels go through the palette
// in the upper half.
uvec4 tmemTexel(uint fmt, uint siz, uint address, uint stride, uint palette, uint tlutType, uint x, uint y) {
  bool rgba32 = siz == 3u && fmt == 0u;
  uint shift = rgba32 ? 2u : siz;
  uint o = y * stride + ((x << shift) >> 1);
  uint mask = (rgba32 || tlutType != 0u) ? 0x7FFu : 0xFFFu;
  uint a0 = tmemTexelAddress(address, stride, o, y, mask);
  uint a1 = tmemTexelAddress(address, stride, o + 1u, y, mask);
  uint b0 = tmemByte(a0);
  uint b1 = tmemByte(a1);
  bool even = (x & 1u) == 0u;
  uint nibble = even ? (b0 >> 4) : (b0 & 15u);
  uvec4 c = uvec4(0u, 0u, 0u, 255u);
  if (tlutType != 0u && siz <= 1u) {
    if (siz == 0u) {
      c = tmemPaletteTexel(0x800u + (palette << 7) + (nibble << 3), tlutType);
    } else {
      c = tmemPaletteTexel(0x800u + (b0 << 3), tlutType);
    }
  } else if (fmt == 1u) {
    c = uvec4(0u, 0u, 0u, 255u);
  } else if (siz == 3u) {
    if (rgba32) {
      c = uvec4(b0, b1, tmemByte(a0 | 0x800u), tmemByte(a1 | 0x800u));
    } else {
      uint b2 = tmemByte(tmemTexelAddress(address, stride, o + 2u, y, mask));
      uint b3 = tmemByte(tmemTexelAddress(address, stride, o + 3u, y, mask));
      c = even ? uvec4(b2, b3, b2, b3) : uvec4(b0, b1, b0, b1);
    }
  } else if (siz == 2u) {
    if (fmt == 0u) c = rgba16Texel((b0 << 8) | b1);
    else if (fmt == 3u) c = uvec4(b0, b0, b0, b1);
    else c = uvec4(b0, b1, b0, b1);
  } else if (siz == 1u) {
    if (fmt == 3u) c = uvec4(uvec3((b0 >> 4) * 17u), (b0 & 15u) * 17u);
    else c = uvec4(b0);
  } else {
    if (fmt == 3u) {
      uint i = nibble >> 1;
      c = uvec4(uvec3((i << 5) | (i << 2) | (i >> 1)), (nibble & 1u) * 255u);
    } else if (fmt == 2u) {
      c = uvec4((palette << 4) | nibble);
    } else {
      c = uvec4(nibble * 17u);
    }
  }
  return c;
}
