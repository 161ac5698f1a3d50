// The console's texture unit: a draw's texture coordinates (S10.5) go through
// its tile's shift, the subtraction of the tile's upper-left corner, the
// clamp, the wrap or mirror of the mask, and then address texture memory in
// the tile's format; colour-indexed texels go through the palette in the
// upper half of TMEM. Texels are decoded to RGBA8 by the texture decode's
// rules (tmem_texel.glsl).
// Filtering is point, the three-point bilinear filter or the average of four
// texels at the texel's middle.
//
// Needs `uint tmemIndex`, the draw's TMEM image, declared before inclusion.

struct RasterTile {
    uint fmt;
    uint siz;
    uint line;
    uint tmem;
    uint palette;
    uint cms;
    uint cmt;
    uint masks;
    uint maskt;
    uint shifts;
    uint shiftt;
    uint uls;
    uint ult;
    uint lrs;
    uint lrt;
    uint padding;
};

layout(set = 0, binding = 36, scalar) readonly buffer RasterTiles { RasterTile rasterTiles[]; };
// TMEM images of 4096 bytes, byte i of an image in bits 8 * (i % 4) of word i / 4.
layout(set = 0, binding = 27, scalar) readonly buffer TMEM { uint tmemWords[]; };

uint tmemByte(uint a) {
    uint w = tmemWords[tmemIndex * 1024u + ((a & 0xFFFu) >> 2)];
    return (w >> ((a & 3u) * 8u)) & 0xFFu;
}

#include "tmem_texel.glsl"

// The texel at integer tile coordinates (x, y), already clamped and masked.
uvec4 tileTexel(RasterTile tile, uint x, uint y, uint tlutType) {
    return tmemTexel(tile.fmt, tile.siz, tile.tmem * 8u, tile.line * 8u, tile.palette, tlutType, x, y);
}

// The tile's shift: right by 1 to 10, left by 16 - shift for 11 to 15.
int shiftCoord(int c, uint shift) {
    int r = c;
    if (shift >= 11u)
        r = c << (16u - shift);
    else if (shift != 0u)
        r = c >> shift;
    return r;
}

int maskCoord(int i, uint mask, uint cm) {
    int r = i;
    if (mask != 0u) {
        uint m = min(mask, 10u);
        if ((cm & 1u) != 0u && ((i >> m) & 1) != 0) r = ~i;
        r &= (1 << m) - 1;
    }
    return r;
}

// One axis: the coordinate (S10.5) to the texel pair (xy) and the 5-bit
// fraction (z) between them.
ivec3 tileAxis(int c, uint shift, uint ul, uint lr, uint cm, uint mask) {
    int v = shiftCoord(c, shift) - int(ul << 3);
    int i0 = v >> 5;
    int frac = v & 31;
    if ((cm & 2u) != 0u || mask == 0u) {
        int last = int(((lr >> 2) - (ul >> 2)) & 0x3FFu);
        if (v < 0) {
            i0 = 0;
            frac = 0;
        } else if (i0 >= last) {
            i0 = last;
            frac = 0;
        }
    }
    return ivec3(maskCoord(i0, mask, cm), maskCoord(i0 + 1, mask, cm), frac);
}

// The texel of a tile at the coordinate `st` (S10.5) with the filter of the
// other-mode word (0 point, 2 bilinear, 3 average); RGBA8.
uvec4 sampleTile(RasterTile tile, ivec2 st, uint texFilter, uint tlutType) {
    ivec3 s = tileAxis(st.x, tile.shifts, tile.uls, tile.lrs, tile.cms, tile.masks);
    ivec3 t = tileAxis(st.y, tile.shiftt, tile.ult, tile.lrt, tile.cmt, tile.maskt);
    uvec4 t00 = tileTexel(tile, uint(s.x), uint(t.x), tlutType);
    uvec4 r = t00;
    if (texFilter >= 2u) {
        ivec4 c00 = ivec4(t00);
        ivec4 c10 = ivec4(tileTexel(tile, uint(s.y), uint(t.x), tlutType));
        ivec4 c01 = ivec4(tileTexel(tile, uint(s.x), uint(t.y), tlutType));
        ivec4 c11 = ivec4(tileTexel(tile, uint(s.y), uint(t.y), tlutType));
        int fs = s.z;
        int ft = t.z;
        ivec4 c;
        if (texFilter == 3u && fs == 16 && ft == 16) {
            c = (c00 + c10 + c01 + c11 + 2) >> 2;
        } else if (fs + ft < 32) {
            c = c00 + ((fs * (c10 - c00) + ft * (c01 - c00) + 16) >> 5);
        } else {
            c = c11 + (((32 - fs) * (c01 - c11) + (32 - ft) * (c10 - c11) + 16) >> 5);
        }
        r = uvec4(clamp(c, 0, 255));
    }
    return r;
}
