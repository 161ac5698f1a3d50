// A small CPU model of the console's rasteriser rules that the raster
// programs follow, written from the hardware's documented behaviour: the
// texture unit (tile shift, clamp, wrap and mirror masks, TMEM addressing
// per format, palettes, point / three-point bilinear / average filtering),
// the fill register, and the per-pixel random value. A tile's texels come
// from its texture the way the programs reach it through the tile's GPUTile
// record: the raw TMEM bytes, the decoded image texel for texel, or an image
// of another size (a replacement) at each texel's middle scaled by tcScale.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lumo/render/raster_shader_cache.h"

namespace raster_reference {

using Texel = std::array<int32_t, 4>;  // RGBA8

// TMEM as the raster programs read it: 1024 words, byte i in bits 8 * (i % 4).
struct Tmem {
    std::vector<uint32_t> words = std::vector<uint32_t>(1024, 0);

    uint32_t byte(uint32_t a) const { return (words[(a & 0xFFF) >> 2] >> ((a & 3) * 8)) & 0xFF; }
    void setByte(uint32_t a, uint32_t v) {
        uint32_t& w = words[(a & 0xFFF) >> 2];
        const uint32_t shift = (a & 3) * 8;
        w = (w & ~(0xFFu << shift)) | ((v & 0xFF) << shift);
    }
};

inline Texel rgba16(uint32_t w) {
    auto widen = [](uint32_t c) { return int32_t((c << 3) | (c >> 2)); };
    return {widen((w >> 11) & 31), widen((w >> 6) & 31), widen((w >> 1) & 31), (w & 1) != 0 ? 255 : 0};
}

// The byte of row y at byte offset o of the tile's texels: rows are `line`
// 64-bit words apart, odd rows swap their 32-bit halves.
inline uint32_t rowByte(const Tmem& tmem, const Lumo::RasterTile& tile, uint32_t y, uint32_t o, uint32_t mask) {
    const uint32_t a = tile.tmem * 8 + y * tile.line * 8 + o;
    return tmem.byte(((y & 1) != 0 ? a ^ 4 : a) & mask);
}

// tlutType: 0 none, 2 RGBA16, 3 IA16 (the other-mode bits 14-15).
inline Texel texel(const Tmem& tmem, const Lumo::RasterTile& tile, uint32_t x, uint32_t y, uint32_t tlutType) {
    const bool rgba32 = tile.siz == 3 && tile.fmt == 0;
    const uint32_t mask = rgba32 || tlutType != 0 ? 0x7FF : 0xFFF;
    auto palette = [&](uint32_t entry) -> Texel {
        const uint32_t w = tmem.byte(entry) << 8 | tmem.byte(entry + 1);
        if (tlutType == 2) return rgba16(w);
        if (tlutType == 3) return {int32_t(w >> 8), int32_t(w >> 8), int32_t(w >> 8), int32_t(w & 0xFF)};
        return {0, 0, 0, 255};
    };
    if (tlutType != 0 && tile.siz <= 1) {
        const uint32_t b = rowByte(tmem, tile, y, tile.siz == 0 ? x / 2 : x, mask);
        const uint32_t index = tile.siz == 0 ? (tile.palette << 4) | ((x & 1) == 0 ? b >> 4 : b & 15) : b;
        return palette(0x800 + index * 8);
    }
    if (tile.fmt == 1) return {0, 0, 0, 255};
    switch (tile.siz) {
        case 3: {
            if (rgba32) {
                const uint32_t lowR = rowByte(tmem, tile, y, 2 * x, mask),
                               lowG = rowByte(tmem, tile, y, 2 * x + 1, mask);
                const uint32_t a = tile.tmem * 8 + y * tile.line * 8 + 2 * x;
                const uint32_t swapped = (y & 1) != 0 ? a ^ 4 : a;
                return {int32_t(lowR), int32_t(lowG), int32_t(tmem.byte((swapped & 0x7FF) | 0x800)),
                        int32_t(tmem.byte(((swapped + 1) & 0x7FF) | 0x800))};
            }
            const uint32_t o = 4 * x + ((x & 1) == 0 ? 2 : 0);
            const int32_t b0 = int32_t(rowByte(tmem, tile, y, o, mask)),
                          b1 = int32_t(rowByte(tmem, tile, y, o + 1, mask));
            return {b0, b1, b0, b1};
        }
        case 2: {
            const uint32_t b0 = rowByte(tmem, tile, y, 2 * x, mask), b1 = rowByte(tmem, tile, y, 2 * x + 1, mask);
            if (tile.fmt == 0) return rgba16(b0 << 8 | b1);
            if (tile.fmt == 3) return {int32_t(b0), int32_t(b0), int32_t(b0), int32_t(b1)};
            return {int32_t(b0), int32_t(b1), int32_t(b0), int32_t(b1)};
        }
        case 1: {
            const int32_t b = int32_t(rowByte(tmem, tile, y, x, mask));
            if (tile.fmt == 3) return {(b >> 4) * 17, (b >> 4) * 17, (b >> 4) * 17, (b & 15) * 17};
            return {b, b, b, b};
        }
        default: {
            const uint32_t b = rowByte(tmem, tile, y, x / 2, mask);
            const int32_t n = int32_t((x & 1) == 0 ? b >> 4 : b & 15);
            if (tile.fmt == 3) {
                const int32_t i = n >> 1, v = (i << 5) | (i << 2) | (i >> 1);
                return {v, v, v, (n & 1) * 255};
            }
            if (tile.fmt == 2) {
                const int32_t v = int32_t(tile.palette << 4) | n;
                return {v, v, v, v};
            }
            return {n * 17, n * 17, n * 17, n * 17};
        }
    }
}

// A tile's texture as the raster programs reach it.
struct TileTexture {
    enum class Kind { RawTMEM, Decoded, Scaled };
    Kind kind = Kind::RawTMEM;
    const Tmem* tmem = nullptr;  // RawTMEM
    std::vector<Texel> image;    // Decoded, Scaled: rows of `width` texels
    uint32_t width = 0, height = 0;
    float tcScale[2] = {1.0f, 1.0f};  // Scaled
    // Scaled: a framebuffer tile copy's texel mask and shift (the shift along
    // s only), or a replacement's half-texel shift and its mip levels past
    // the first (each half the last, at least one texel).
    bool framebuffer = false;
    int32_t texelShift[2] = {0, 0};
    int32_t texelMask[2] = {-1, -1};
    bool shiftHalf = false;
    std::vector<std::vector<Texel>> lowerLevels;
};

// The mip level a replacement is read in: the level of the largest power of
// two within its smaller scale, at most its last.
inline uint32_t replacementLevel(const TileTexture& texture) {
    const float scale = std::min(texture.tcScale[0], texture.tcScale[1]);
    if (texture.framebuffer || texture.lowerLevels.empty() || scale < 2.0f) return 0;
    return std::min<uint32_t>(uint32_t(std::bit_width(uint32_t(scale))) - 1, uint32_t(texture.lowerLevels.size()));
}

// The image the texture decode makes of a tile's texels from (0, 0), the
// texture cache's decoded texture.
inline TileTexture decodedTexture(const Tmem& tmem, const Lumo::RasterTile& tile, uint32_t tlutType, uint32_t width,
                                  uint32_t height) {
    TileTexture t;
    t.kind = TileTexture::Kind::Decoded;
    t.width = width;
    t.height = height;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) t.image.push_back(texel(tmem, tile, x, y, tlutType));
    }
    return t;
}

// The texel (x, y) of a tile, already clamped and masked: an image's texel
// is taken within the image's edges.
inline Texel texel(const TileTexture& texture, const Lumo::RasterTile& tile, uint32_t x, uint32_t y,
                   uint32_t tlutType) {
    if (texture.kind == TileTexture::Kind::RawTMEM) return texel(*texture.tmem, tile, x, y, tlutType);
    if (texture.width == 0 || texture.height == 0) return {0, 0, 0, 0};
    int32_t px = int32_t(x), py = int32_t(y);
    uint32_t level = 0;
    if (texture.kind == TileTexture::Kind::Scaled) {
        float offset = 0.5f;
        if (texture.framebuffer) {
            px = (px & texture.texelMask[0]) + texture.texelShift[0];
            py &= texture.texelMask[1];
        } else if (texture.shiftHalf) {
            offset = 0.0f;
        }
        level = replacementLevel(texture);
        const float levelSize = float(1u << level);
        px = int32_t(std::floor((float(px) + offset) * texture.tcScale[0] / levelSize));
        py = int32_t(std::floor((float(py) + offset) * texture.tcScale[1] / levelSize));
    }
    const uint32_t width = std::max(texture.width >> level, 1u), height = std::max(texture.height >> level, 1u);
    px = std::clamp(px, 0, int32_t(width) - 1);
    py = std::clamp(py, 0, int32_t(height) - 1);
    const std::vector<Texel>& image = level == 0 ? texture.image : texture.lowerLevels[level - 1];
    return image[size_t(py) * width + size_t(px)];
}

struct Axis {
    int32_t i0, i1, frac;
};

// One axis of a tile coordinate in S10.5: shift, then relative to the tile's
// upper-left corner, clamp (when asked or without a mask), wrap or mirror.
inline Axis tileAxis(int32_t c, uint32_t shift, uint32_t ul, uint32_t lr, uint32_t cm, uint32_t mask) {
    if (shift >= 11) {
        c = int32_t(uint32_t(c) << (16 - shift));
    } else if (shift != 0) {
        c >>= shift;
    }
    c -= int32_t(ul << 3);
    int32_t i = c >> 5, frac = c & 31;
    if ((cm & 2) != 0 || mask == 0) {
        const int32_t last = int32_t(((lr >> 2) - (ul >> 2)) & 0x3FF);
        if (c < 0) {
            i = 0;
            frac = 0;
        } else if (i >= last) {
            i = last;
            frac = 0;
        }
    }
    auto wrap = [&](int32_t v) {
        if (mask == 0) return v;
        const uint32_t m = std::min<uint32_t>(mask, 10);
        if ((cm & 1) != 0 && ((v >> m) & 1) != 0) v = ~v;
        return v & ((1 << m) - 1);
    };
    return {wrap(i), wrap(i + 1), frac};
}

// filter: 0 point, 2 three-point bilinear, 3 average at the texel's middle.
inline Texel sample(const TileTexture& texture, const Lumo::RasterTile& tile, int32_t s, int32_t t, uint32_t filter,
                    uint32_t tlutType) {
    const Axis as = tileAxis(s, tile.shifts, tile.uls, tile.lrs, tile.cms, tile.masks);
    const Axis at = tileAxis(t, tile.shiftt, tile.ult, tile.lrt, tile.cmt, tile.maskt);
    const Texel t00 = texel(texture, tile, uint32_t(as.i0), uint32_t(at.i0), tlutType);
    if (filter < 2) return t00;
    const Texel t10 = texel(texture, tile, uint32_t(as.i1), uint32_t(at.i0), tlutType);
    const Texel t01 = texel(texture, tile, uint32_t(as.i0), uint32_t(at.i1), tlutType);
    const Texel t11 = texel(texture, tile, uint32_t(as.i1), uint32_t(at.i1), tlutType);
    Texel r{};
    for (int c = 0; c < 4; c++) {
        int32_t v;
        if (filter == 3 && as.frac == 16 && at.frac == 16) {
            v = (t00[c] + t10[c] + t01[c] + t11[c] + 2) >> 2;
        } else if (as.frac + at.frac < 32) {
            v = t00[c] + ((as.frac * (t10[c] - t00[c]) + at.frac * (t01[c] - t00[c]) + 16) >> 5);
        } else {
            v = t11[c] + (((32 - as.frac) * (t01[c] - t11[c]) + (32 - at.frac) * (t10[c] - t11[c]) + 16) >> 5);
        }
        r[c] = std::clamp(v, 0, 255);
    }
    return r;
}

inline Texel sample(const Tmem& tmem, const Lumo::RasterTile& tile, int32_t s, int32_t t, uint32_t filter,
                    uint32_t tlutType) {
    TileTexture raw;
    raw.tmem = &tmem;
    return sample(raw, tile, s, t, filter, tlutType);
}

// The fill register at render column x: RGBA8888 for 32-bit pixels, else the
// RGBA5551 word of the column's parity (even columns take the high half).
inline Texel fill(uint32_t color, bool pixels32, uint32_t x) {
    if (pixels32) {
        return {int32_t(color >> 24), int32_t((color >> 16) & 0xFF), int32_t((color >> 8) & 0xFF),
                int32_t(color & 0xFF)};
    }
    return rgba16((x & 1) == 0 ? color >> 16 : color & 0xFFFF);
}

// The per-pixel random value of a frame.
inline uint32_t pixelNoise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = (x * 0x8DA6B343u) ^ (y * 0xD8163841u) ^ (seed * 0xCB1AB31Fu);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

using Color = std::array<float, 4>;

// What a combiner cycle reads besides its colours: the chroma key's centre
// and scale (0 to 1 per channel), the convert values K4 and K5 (9-bit
// signed, as they were set) and the two LOD fractions.
struct CombinerInputs {
    Color combined, texel0, texel1, prim, shade, env;
    float noise = 0.0f;
    std::array<float, 3> keyCenter{}, keyScale{};
    int32_t k4 = 0, k5 = 0;
    float lodFrac = 0.0f, primLODFrac = 0.0f;
};

// A 9-bit signed convert value as a combiner input.
inline float convertInput(int32_t k) { return float((k & 0x100) != 0 ? (k & 0x1FF) - 512 : k & 0x1FF) / 255.0f; }

// One cycle of the colour combiner, (A - B) * C + D per channel, with the
// console's input tables. Colour A: 0 combined, 1 texel 0, 2 texel 1,
// 3 primitive, 4 shade, 5 environment, 6 one, 7 noise. B: 0 to 5 as A,
// 6 key centre, 7 K4. C: 0 to 5 as A, 6 key scale, 7 combined alpha, 8 and
// 9 the texels' alphas, 10 to 12 primitive, shade and environment alpha,
// 13 LOD fraction, 14 primitive LOD fraction, 15 K5. D: 0 to 5 as A, 6 one.
// Alpha A, B, D: 0 combined, 1 and 2 texels, 3 primitive, 4 shade,
// 5 environment, 6 one; alpha C: 0 LOD fraction, 1 to 5 as A, 6 primitive
// LOD fraction. Unlisted selectors are zero.
inline Color combine(const uint32_t sel[8], const CombinerInputs& in) {
    const Color* colors[] = {&in.combined, &in.texel0, &in.texel1, &in.prim, &in.shade, &in.env};
    auto common = [&](uint32_t v, int c) { return v < 6 ? (*colors[v])[c] : 0.0f; };
    auto a = [&](uint32_t v, int c) { return v == 6 ? 1.0f : v == 7 ? in.noise : common(v, c); };
    auto b = [&](uint32_t v, int c) { return v == 6 ? in.keyCenter[c] : v == 7 ? convertInput(in.k4) : common(v, c); };
    auto cc = [&](uint32_t v, int c) {
        if (v == 6) return in.keyScale[c];
        if (v >= 7 && v <= 12) return (*colors[v - 7])[3];
        if (v == 13) return in.lodFrac;
        if (v == 14) return in.primLODFrac;
        if (v == 15) return convertInput(in.k5);
        return common(v, c);
    };
    auto d = [&](uint32_t v, int c) { return v == 6 ? 1.0f : common(v, c); };
    auto alpha = [&](uint32_t v) { return v == 6 ? 1.0f : common(v, 3); };
    auto alphaC = [&](uint32_t v) {
        if (v == 0) return in.lodFrac;
        if (v == 6) return in.primLODFrac;
        return common(v, 3);
    };
    Color out{};
    for (int c = 0; c < 3; c++) {
        out[c] = std::clamp((a(sel[0], c) - b(sel[1], c)) * cc(sel[2], c) + d(sel[3], c), 0.0f, 1.0f);
    }
    out[3] = std::clamp((alpha(sel[4]) - alpha(sel[5])) * alphaC(sel[6]) + alpha(sel[7]), 0.0f, 1.0f);
    return out;
}

// The mip level of a texel footprint (the most texels one pixel step moves
// along s or t) among `levels` tiles and the LOD fraction towards the next
// level in 8-bit steps (as an input, over 255): below one texel level 0 and
// fraction 0; from level l = floor(log2(footprint)) the fraction is
// footprint / 2^l - 1; at or past the last level, the last with fraction 1.
struct MipLevel {
    uint32_t level;
    float frac;
};

inline MipLevel mipLevel(float footprint, uint32_t levels) {
    const uint32_t last = levels > 0 ? levels - 1 : 0;
    if (footprint < 1.0f) return {0, 0.0f};
    int exponent = 0;
    std::frexp(footprint, &exponent);
    const uint32_t l = uint32_t(exponent - 1);
    if (l >= last) return {last, 1.0f};
    const float f = footprint / std::ldexp(1.0f, int(l)) - 1.0f;
    return {l, std::min(std::floor(f * 256.0f), 255.0f) / 255.0f};
}

// The chroma key of a combined colour: per channel, with c the channel, x the
// centre and s the scale in 8-bit steps and w the width (4.8), the key is
// (w - |c - x| * s) / 256 clamped to 0..1, and the least of the three
// counts. 1 is fully keyed (not written); below, the pixel's alpha is
// multiplied by 1 - key.
inline float chromaKey(const Texel& color, const std::array<uint32_t, 3>& centre, const std::array<uint32_t, 3>& scale,
                       const std::array<uint32_t, 3>& width) {
    float key = 1.0f;
    for (int c = 0; c < 3; c++) {
        const int32_t distance = std::abs(color[c] - int32_t(centre[c]));
        const float k = std::clamp(float(int32_t(width[c]) - distance * int32_t(scale[c])) / 256.0f, 0.0f, 1.0f);
        key = std::min(key, k);
    }
    return key;
}

// What the blender reads besides the selectors.
struct BlendInputs {
    Color combined;  // the combiner's result
    float shadeAlpha = 0.0f;
    Color memory, blend, fog;
};

// The blender as the renderer draws it. Each cycle is P * A + M * B (P and
// M: 0 the pixel, in the second of two cycles the first's result, 1 memory,
// 2 blend colour, 3 fog colour; A: 0 the pixel's alpha, 1 fog alpha, 2 shade
// alpha, 3 zero; B: 0 1 - A, 1 memory alpha, taken as 1, 2 one, 3 zero),
// memory carried as a weight. A draw that blends with memory turns the last
// cycle's x + memory * y into what the pipeline's blend mixes: weight w =
// 1 - y and colour x / w (each within 0..1; colour 0 when w is 0), drawn as
// colour * w + memory * (1 - w). One that does not blend writes P, or with
// force blend the cycle without memory. The alpha written is the pixel's
// (the combiner's), plus memory's when the draw's alpha accumulates.
inline Color blendPixel(uint32_t omL, uint32_t omH, const BlendInputs& in) {
    struct Value {
        std::array<float, 3> x;
        float y;  // memory's weight
    };
    const uint32_t cycle = (omH >> 20) & 3;
    const bool blends = Lumo::rasterBlendsWithTarget(omL, omH);
    auto input = [&](uint32_t v, const Value& pixel) -> Value {
        if (v == 1) return {{0, 0, 0}, 1};
        if (v == 2) return {{in.blend[0], in.blend[1], in.blend[2]}, 0};
        if (v == 3) return {{in.fog[0], in.fog[1], in.fog[2]}, 0};
        return pixel;
    };
    auto weightA = [&](uint32_t v) {
        const float w[] = {in.combined[3], in.fog[3], in.shadeAlpha, 0.0f};
        return w[v];
    };
    auto run = [&](uint32_t shift, const Value& pixel) {
        const uint32_t p = (omL >> (shift + 12)) & 3, a = (omL >> (shift + 8)) & 3;
        const uint32_t m = (omL >> (shift + 4)) & 3, b = (omL >> shift) & 3;
        const float w = weightA(a);
        const float wb = b == 0 ? 1 - w : b == 3 ? 0.0f : 1.0f;
        const Value vp = input(p, pixel), vm = input(m, pixel);
        Value r;
        for (int c = 0; c < 3; c++) r.x[c] = vp.x[c] * w + vm.x[c] * wb;
        r.y = vp.y * w + vm.y * wb;
        return r;
    };
    Value pixel{{in.combined[0], in.combined[1], in.combined[2]}, 0};
    if (cycle == 1) pixel = run(18, pixel);
    const uint32_t shift = cycle == 1 ? 16 : 18;
    const uint32_t p = (omL >> (shift + 12)) & 3, m = (omL >> (shift + 4)) & 3;
    Color out{0, 0, 0, in.combined[3]};
    if (blends) {
        const Value v = run(shift, pixel);
        const float w = 1.0f - std::clamp(v.y, 0.0f, 1.0f);
        for (int c = 0; c < 3; c++) {
            const float color = w > 0.0f ? std::clamp(v.x[c] / w, 0.0f, 1.0f) : 0.0f;
            out[c] = color * w + in.memory[c] * (1.0f - w);
        }
    } else {
        const bool force = (omL & 0x4000) != 0 && p != 1 && m != 1;
        const Value v = force ? run(shift, pixel) : input(p, pixel);
        for (int c = 0; c < 3; c++) out[c] = std::clamp(v.x[c], 0.0f, 1.0f);
    }
    if ((omL & 0x100) != 0) out[3] = std::min(1.0f, out[3] + in.memory[3]);
    return out;
}

inline Texel toTexel(const Color& c) {
    Texel t{};
    for (int i = 0; i < 4; i++) t[i] = int32_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
    return t;
}

inline Color toColor(const Texel& t) { return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f}; }

}  // namespace raster_reference
