// The console's texture unit: a draw's texture coordinates (S10.5) go through
// its tile's shift, the subtraction of the tile's upper-left corner, the
// clamp, the wrap or mirror of the mask, and then address the tile's texels.
// Filtering is point, the three-point bilinear filter or the average of four
// texels at the texel's middle.
//
// Each draw tile names its texture through its GPUTile record: its slot in
// the texture arrays and how to read it. A cached texture is sampled in the
// decoded RGBA image of its slot (gTextures, set 1), texel for texel; a
// replacement or a framebuffer tile copy in its image scaled by the tile's
// tcScale (scaledTexel); a tile whose texture memory partly holds framebuffer contents
// reads the slot's raw TMEM bytes (gTMEM, set 2) in the tile's format, with
// colour-indexed texels through the palette in the upper half of TMEM
// (tmem_texel.glsl). Both arrays hold rasterTextureSlots images, as many as
// the device's texture array sets (given when the pipeline is made); a slot
// past them reads as transparent black.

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

// How a draw tile reads its texture (52 bytes, filled by the framebuffer
// renderer from the texture cache or a framebuffer tile copy).
struct GPUTileRecord {
    vec2 ulScale;
    vec2 tcScale;
    ivec2 texelShift;
    ivec2 texelMask;
    uint textureIndex;
    vec3 textureDimensions;
    uint flags;
};

layout(constant_id = 5) const uint rasterTextureSlots = 16u;
const uint gpuTileFromTexture = 2u;  // a replacement or a framebuffer copy, scaled by tcScale
const uint gpuTileFramebuffer = 4u;  // the image is a framebuffer tile copy
const uint gpuTileRawTMEM = 8u;      // the slot's TMEM bytes, read as they are
const uint gpuTileMipmaps = 16u;     // the replacement has mip levels (textureDimensions.z of them)
const uint gpuTileShiftHalf = 32u;   // the replacement is read half a tile texel earlier

layout(set = 0, binding = 4, scalar) readonly buffer GPUTiles { GPUTileRecord gpuTiles[]; };
layout(set = 0, binding = 36, scalar) readonly buffer RasterTiles { RasterTile rasterTiles[]; };
layout(set = 1, binding = 0) uniform texture2D gTextures[rasterTextureSlots];
layout(set = 2, binding = 0) uniform utexture1D gTMEM[rasterTextureSlots];

// The gTMEM slot that tmemByte reads.
uint tmemSlot;

uint tmemByte(uint a) { return texelFetch(gTMEM[tmemSlot], int(a & 0xFFFu), 0).r; }

#include "tmem_texel.glsl"

// The texel of an RGBA image at p, within the image's dimensions. A tile
// whose texture the cache did not have names no image (no dimensions): its
// texels are transparent black, whatever the slot holds.
uvec4 imageTexel(uint slot, ivec2 p, vec3 dimensions) {
    ivec2 last = ivec2(dimensions.xy) - 1;
    uvec4 r = uvec4(0u);
    if (last.x >= 0 && last.y >= 0) {
        r = uvec4(round(texelFetch(gTextures[slot], clamp(p, ivec2(0), last), 0) * 255.0));
    }
    return r;
}

// The texel of a replacement or a framebuffer tile copy under the tile texel
// (x, y). A tile copy's texels are those of the tile through its mask and
// shift along s (a reinterpretation reads every k-th texel from an offset:
// mask -k, shift the offset) and its mask along t. The image's point is under
// the tile texel's middle scaled by tcScale; a replacement with a half-texel
// shift takes it under the texel's upper-left corner. A replacement with mip
// levels is read in the level nearest the tile's own texels: the level of the
// largest power of two within the smaller scale, at most its last.
uvec4 scaledTexel(uint slot, uint x, uint y, GPUTileRecord g) {
    ivec2 texel = ivec2(x, y);
    float offset = 0.5;
    int level = 0;
    if ((g.flags & gpuTileFramebuffer) != 0u) {
        texel = ivec2((texel.x & g.texelMask.x) + g.texelShift.x, texel.y & g.texelMask.y);
    } else {
        if ((g.flags & gpuTileShiftHalf) != 0u) offset = 0.0;
        float scale = min(g.tcScale.x, g.tcScale.y);
        if ((g.flags & gpuTileMipmaps) != 0u && scale >= 2.0) {
            level = min(findMSB(uint(scale)), int(g.textureDimensions.z) - 1);
        }
    }
    float levelSize = float(1 << level);
    ivec2 p = ivec2(floor((vec2(texel) + offset) * g.tcScale / levelSize));
    ivec2 last = max(ivec2(g.textureDimensions.xy) >> level, ivec2(1)) - 1;
    uvec4 r = uvec4(0u);
    if (g.textureDimensions.x >= 1.0 && g.textureDimensions.y >= 1.0) {
        r = uvec4(round(texelFetch(gTextures[slot], clamp(p, ivec2(0), last), level) * 255.0));
    }
    return r;
}

// The texel at integer tile coordinates (x, y), already clamped and masked.
uvec4 tileTexel(RasterTile tile, GPUTileRecord g, uint x, uint y, uint tlutType) {
    uvec4 r = uvec4(0u);
    uint slot = g.textureIndex;
    if (slot < rasterTextureSlots) {
        if ((g.flags & gpuTileRawTMEM) != 0u) {
            tmemSlot = slot;
            r = tmemTexel(tile.fmt, tile.siz, tile.tmem * 8u, tile.line * 8u, tile.palette, tlutType, x, y);
        } else if ((g.flags & gpuTileFromTexture) != 0u) {
            r = scaledTexel(slot, x, y, g);
        } else {
            r = imageTexel(slot, ivec2(x, y), g.textureDimensions);
        }
    }
    return r;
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
uvec4 sampleTile(uint tileIndex, ivec2 st, uint texFilter, uint tlutType) {
    RasterTile tile = rasterTiles[tileIndex];
    GPUTileRecord g = gpuTiles[tileIndex];
    ivec3 s = tileAxis(st.x, tile.shifts, tile.uls, tile.lrs, tile.cms, tile.masks);
    ivec3 t = tileAxis(st.y, tile.shiftt, tile.ult, tile.lrt, tile.cmt, tile.maskt);
    uvec4 t00 = tileTexel(tile, g, uint(s.x), uint(t.x), tlutType);
    uvec4 r = t00;
    if (texFilter >= 2u) {
        ivec4 c00 = ivec4(t00);
        ivec4 c10 = ivec4(tileTexel(tile, g, uint(s.y), uint(t.x), tlutType));
        ivec4 c01 = ivec4(tileTexel(tile, g, uint(s.x), uint(t.y), tlutType));
        ivec4 c11 = ivec4(tileTexel(tile, g, uint(s.y), uint(t.y), tlutType));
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
