#include "lumo/render/replacement_image.h"

#include <algorithm>
#include <cstring>

// The PNG decoder, private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace Lumo {

namespace {

// Textures are never larger than this on any device the renderer runs on.
constexpr uint32_t maxDimension = 16384;

uint32_t readU32(std::span<const uint8_t> b, size_t offset) {
    return uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
           uint32_t(b[offset + 3]) << 24;
}

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Pixel-format flags and caps of the DDS header.
constexpr uint32_t pfAlpha = 0x2, pfFourCC = 0x4, pfRGB = 0x40, pfLuminance = 0x20000, pfBumpDuDv = 0x80000;
constexpr uint32_t headerFlagDepth = 0x800000;
constexpr uint32_t caps2CubeMap = 0x200, caps2AllFaces = 0xFE00, caps2Volume = 0x200000;

uint32_t legacyFormat(uint32_t flags, uint32_t code, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (flags & pfFourCC) {
        switch (code) {
            case 23: return 85;
            case 25: return 86;
            case 26: return 115;
            case 28: return 61;
            case 31: return 24;
            case 36: return 11;
            case 110: return 13;
            case 111: return 54;
            case 112: return 34;
            case 113: return 10;
            case 114: return 41;
            case 115: return 16;
            case 116: return 2;
            case fourCC('D', 'X', 'T', '1'): return 71;
            case fourCC('D', 'X', 'T', '2'):
            case fourCC('D', 'X', 'T', '3'): return 74;
            case fourCC('D', 'X', 'T', '4'):
            case fourCC('D', 'X', 'T', '5'): return 77;
            case fourCC('A', 'T', 'I', '1'):
            case fourCC('B', 'C', '4', 'U'): return 80;
            case fourCC('B', 'C', '4', 'S'): return 81;
            case fourCC('A', 'T', 'I', '2'):
            case fourCC('B', 'C', '5', 'U'): return 83;
            case fourCC('B', 'C', '5', 'S'): return 84;
            case fourCC('Y', 'U', 'Y', '2'): return 107;
            case fourCC('R', 'G', 'B', 'G'): return 68;
            case fourCC('G', 'R', 'G', 'B'): return 69;
            default: return 0;
        }
    }
    auto masks = [&](uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
        return r == mr && g == mg && b == mb && a == ma;
    };
    if (flags & pfRGB) {
        if (bits == 16) {
            if (masks(0x7C00, 0x3E0, 0x1F, 0x8000)) return 86;
            if (masks(0xF800, 0x7E0, 0x1F, 0)) return 85;
            if (masks(0xF00, 0xF0, 0xF, 0xF000)) return 115;
        } else if (bits == 24) {
            if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return 88;
        } else if (bits == 32) {
            if (masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return 28;
            if (masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return 87;
            if (masks(0xFF0000, 0xFF00, 0xFF, 0)) return 88;
            if (masks(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)) return 24;
            if (masks(0xFFFF, 0xFFFF0000, 0, 0)) return 35;
            if (masks(0xFFFFFFFF, 0, 0, 0)) return 41;
        }
        return 0;
    }
    if (flags & pfLuminance) {
        if (bits == 8 && masks(0xFF, 0, 0, 0)) return 61;
        if ((bits == 8 || bits == 16) && masks(0xFF, 0, 0, 0xFF00)) return 49;
        if (bits == 16 && masks(0xFFFF, 0, 0, 0)) return 56;
        return 0;
    }
    if (flags & pfAlpha) return bits == 8 ? 65 : 0;
    if (flags & pfBumpDuDv) {
        if (bits == 32 && masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return 31;
        if (bits == 32 && masks(0xFFFF, 0xFFFF0000, 0, 0)) return 37;
        if (bits == 16 && masks(0xFF, 0xFF00, 0, 0)) return 51;
    }
    return 0;
}

// Bits of one texel, or of one 4x4 block for the block-compressed formats;
// 0 for numbers this reader does not know.
uint32_t dxgiBits(uint32_t f) {
    if (f >= 1 && f <= 4) return 128;
    if (f >= 5 && f <= 8) return 96;
    if (f >= 9 && f <= 22) return 64;
    if (f >= 23 && f <= 47) return 32;
    if (f >= 48 && f <= 59) return 16;
    if (f >= 60 && f <= 65) return 8;
    if (f == 66) return 1;
    if (f == 67) return 32;
    if (f == 68 || f == 69) return 16;
    if (f >= 70 && f <= 72) return 64;
    if (f >= 73 && f <= 78) return 128;
    if (f >= 79 && f <= 81) return 64;
    if (f >= 82 && f <= 84) return 128;
    if (f == 85 || f == 86) return 16;
    if (f >= 87 && f <= 93) return 32;
    if (f >= 94 && f <= 99) return 128;
    if (f == 107 || f == 115) return 16;
    return 0;
}

bool blockCompressed(uint32_t f) { return (f >= 70 && f <= 84) || (f >= 94 && f <= 99); }

bool dxgiSRGB(uint32_t f) { return f == 29 || f == 72 || f == 75 || f == 78 || f == 91 || f == 93 || f == 99; }

uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

uint32_t levelRowBytes(uint32_t width, uint32_t level, uint32_t blockWidth, uint32_t bits) {
    const uint64_t blocks = ceilDiv(std::max(1u, width >> level), blockWidth);
    return uint32_t((blocks * bits + 7) >> 3);
}

}  // namespace

bool decodeDDSHeader(std::span<const uint8_t> bytes, DDSDescription& d) {
    d = DDSDescription{};
    if (bytes.size() < 128 || readU32(bytes, 0) != fourCC('D', 'D', 'S', ' ')) return false;
    if (readU32(bytes, 4) != 124 || readU32(bytes, 76) != 32) return false;
    const uint32_t headerFlags = readU32(bytes, 8);
    d.height = std::max(1u, readU32(bytes, 12));
    d.width = std::max(1u, readU32(bytes, 16));
    d.depth = std::max(1u, readU32(bytes, 24));
    d.mipCount = std::max(1u, readU32(bytes, 28));
    const uint32_t pfFlags = readU32(bytes, 80);
    const uint32_t code = readU32(bytes, 84);
    const uint32_t caps2 = readU32(bytes, 112);

    if ((pfFlags & pfFourCC) && code == fourCC('D', 'X', '1', '0')) {
        if (bytes.size() < 148) return false;
        d.headerSize = 148;
        d.dxgiFormat = readU32(bytes, 128);
        const uint32_t dimension = readU32(bytes, 132);
        const uint32_t misc = readU32(bytes, 136);
        d.arraySize = readU32(bytes, 140);
        if (d.arraySize == 0) return false;
        switch (dimension) {
            case 2: d.type = DDSType::Texture1D; break;
            case 3: d.type = (misc & 0x4) ? DDSType::CubeMap : DDSType::Texture2D; break;
            case 4:
                d.type = DDSType::Texture3D;
                if (d.arraySize != 1) return false;
                break;
            default: return false;
        }
    } else {
        d.dxgiFormat = legacyFormat(pfFlags, code, readU32(bytes, 88), readU32(bytes, 92), readU32(bytes, 96),
                                    readU32(bytes, 100), readU32(bytes, 104));
        if ((headerFlags & headerFlagDepth) || (caps2 & caps2Volume)) {
            d.type = DDSType::Texture3D;
        } else if (caps2 & caps2CubeMap) {
            if ((caps2 & caps2AllFaces) != caps2AllFaces) return false;
            d.type = DDSType::CubeMap;
            d.arraySize = 6;
        } else {
            d.type = DDSType::Texture2D;
        }
    }

    d.bitsPerTexel = dxgiBits(d.dxgiFormat);
    if (d.bitsPerTexel == 0) return false;
    d.compressed = blockCompressed(d.dxgiFormat);
    d.blockWidth = d.blockHeight = d.compressed ? 4 : 1;
    d.sRGB = dxgiSRGB(d.dxgiFormat);
    if (d.width > maxDimension || d.height > maxDimension || d.depth > maxDimension) return false;
    uint32_t levels = 1;
    while ((std::max(d.width, d.height) >> levels) != 0) levels++;
    if (d.mipCount > levels) return false;
    d.rowPitch = levelRowBytes(d.width, 0, d.blockWidth, d.bitsPerTexel);
    d.depthPitch = d.rowPitch * ceilDiv(d.height, d.blockHeight);
    return true;
}

prism::RenderFormat renderFormatFromDXGI(uint32_t f) {
    using F = prism::RenderFormat;
    // The kit numbers the formats it shares with DXGI in DXGI's order, with
    // the gaps closed up.
    if (f >= 1 && f <= 18) return F(f);
    if (f == 27 || f == 28) return F(uint32_t(F::R8G8B8A8_TYPELESS) + f - 27);
    if (f >= 30 && f <= 32) return F(uint32_t(F::R8G8B8A8_UINT) + f - 30);
    if (f >= 33 && f <= 38) return F(uint32_t(F::R16G16_TYPELESS) + f - 33);
    if (f >= 39 && f <= 43) return F(uint32_t(F::R32_TYPELESS) + f - 39);
    if (f >= 48 && f <= 52) return F(uint32_t(F::R8G8_TYPELESS) + f - 48);
    if (f >= 53 && f <= 59) return F(uint32_t(F::R16_TYPELESS) + f - 53);
    if (f >= 60 && f <= 64) return F(uint32_t(F::R8_TYPELESS) + f - 60);
    if (f >= 70 && f <= 84) return F(uint32_t(F::BC1_TYPELESS) + f - 70);
    if (f == 87) return F::B8G8R8A8_UNORM;
    if (f >= 94 && f <= 99) return F(uint32_t(F::BC6H_TYPELESS) + f - 94);
    return F::UNKNOWN;
}

DDSStagingLayout ddsStagingLayout(const DDSDescription& d) {
    DDSStagingLayout layout;
    layout.format = renderFormatFromDXGI(d.dxgiFormat);
    layout.blockWidth = d.blockWidth;
    layout.blockHeight = d.blockHeight;
    layout.width = uint32_t(alignUp(d.width, d.blockWidth));
    layout.height = uint32_t(alignUp(d.height, d.blockHeight));
    uint64_t offset = 0;
    for (uint32_t i = 0; i < d.mipCount; i++) {
        DDSLevel level;
        level.offset = alignUp(offset, 512);
        level.rowBytes = levelRowBytes(d.width, i, d.blockWidth, d.bitsPerTexel);
        level.pitch = uint32_t(alignUp(level.rowBytes, 256));
        level.rows = ceilDiv(std::max(1u, layout.height >> i), d.blockHeight);
        level.fileRows = ceilDiv(std::max(1u, d.height >> i), d.blockHeight);
        level.width = std::max(1u, layout.width >> i);
        level.height = std::max(1u, layout.height >> i);
        offset = level.offset + uint64_t(level.pitch) * level.rows;
        layout.levels.push_back(level);
    }
    layout.size = offset;
    return layout;
}

bool ddsFileHoldsLevels(const DDSDescription& d, const DDSStagingLayout& layout, size_t fileSize) {
    uint64_t source = d.headerSize;
    for (const DDSLevel& level : layout.levels) {
        const uint64_t levelBytes = uint64_t(level.rowBytes) * level.fileRows;
        if (source > fileSize || levelBytes > fileSize - source) return false;
        source += levelBytes;
    }
    return true;
}

bool fillDDSStaging(const DDSDescription& d, const DDSStagingLayout& layout, std::span<const uint8_t> bytes,
                    uint8_t* staging) {
    if (!ddsFileHoldsLevels(d, layout, bytes.size())) return false;
    std::memset(staging, 0, layout.size);
    uint64_t source = d.headerSize;
    for (const DDSLevel& level : layout.levels) {
        const uint64_t levelBytes = uint64_t(level.rowBytes) * level.fileRows;
        const uint8_t* from = bytes.data() + source;
        uint8_t* to = staging + level.offset;
        if (level.pitch > level.rowBytes) {
            for (uint32_t r = 0; r < level.fileRows; r++) {
                std::memcpy(to + uint64_t(r) * level.pitch, from + uint64_t(r) * level.rowBytes, level.rowBytes);
            }
        } else {
            std::memcpy(to, from, levelBytes);
        }
        source += levelBytes;
    }
    return true;
}

namespace replacement_image_detail {

// Every chunk of a PNG file must lie inside the file: a chunk that declares
// more bytes than remain would have the decoder reserve memory for data that
// is not there (a few hundred bytes can ask for gigabytes).
bool pngChunksFit(std::span<const uint8_t> bytes) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return true;  // not a PNG file
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint64_t length = (uint64_t(bytes[at]) << 24) | (uint64_t(bytes[at + 1]) << 16) |
                                (uint64_t(bytes[at + 2]) << 8) | uint64_t(bytes[at + 3]);
        if (length + 12 > bytes.size() - at) return false;
        at += size_t(length) + 12;
    }
    return true;
}

}  // namespace replacement_image_detail

bool decodePNG(std::span<const uint8_t> bytes, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
    if (!replacement_image_detail::pngChunksFit(bytes)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) return false;
    width = uint32_t(w);
    height = uint32_t(h);
    pixels.assign(data, data + size_t(width) * height * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace Lumo
