// Replacement images: the DDS container (with every mip level it holds) and
// PNG files, read from the bytes of a pack file. Only reading happens here;
// the texture cache turns the result into a GPU texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "prism/formats.h"

namespace Lumo {

enum class DDSType : uint32_t { Texture1D, Texture2D, Texture3D, CubeMap };

struct DDSDescription {
    uint32_t dxgiFormat = 0;
    DDSType type = DDSType::Texture2D;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipCount = 1;
    uint32_t arraySize = 1;
    uint32_t rowPitch = 0;      // bytes of a row (of blocks) of level 0
    uint32_t depthPitch = 0;    // bytes of level 0
    uint32_t bitsPerTexel = 0;  // per block when compressed
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    bool compressed = false;
    bool sRGB = false;
    uint32_t headerSize = 128;  // 148 with the DX10 extension
};

// False when the bytes are not a DDS file this reader understands: a wrong
// magic or header size, a cube map missing faces, a format of unknown size, or
// sizes past what a texture can have.
bool decodeDDSHeader(std::span<const uint8_t> bytes, DDSDescription& description);

// The kit's format of a DXGI format number; UNKNOWN when the kit has none.
prism::RenderFormat renderFormatFromDXGI(uint32_t dxgiFormat);

// Where each mip level of a DDS file goes in a staging buffer whose rows are
// 256 bytes apart and whose levels start on 512-byte boundaries.
struct DDSLevel {
    uint64_t offset = 0;    // in the staging buffer
    uint32_t rowBytes = 0;  // bytes of one row (of blocks) in the file
    uint32_t pitch = 0;     // bytes between rows in the staging buffer
    uint32_t rows = 0;      // staging rows (of blocks)
    uint32_t fileRows = 0;  // rows the file holds
    uint32_t width = 0;     // texels, rounded to whole blocks
    uint32_t height = 0;
};

struct DDSStagingLayout {
    prism::RenderFormat format = prism::RenderFormat::UNKNOWN;
    uint32_t width = 0;  // rounded up to whole blocks
    uint32_t height = 0;
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    std::vector<DDSLevel> levels;
    uint64_t size = 0;  // bytes of the staging buffer
};

DDSStagingLayout ddsStagingLayout(const DDSDescription& description);
// Whether a file of `fileSize` bytes holds every level the layout reads.
bool ddsFileHoldsLevels(const DDSDescription& description, const DDSStagingLayout& layout, size_t fileSize);
// Copies the file's levels into `staging` (layout.size bytes, zero-filled
// first). False when the file ends before its last level.
bool fillDDSStaging(const DDSDescription& description, const DDSStagingLayout& layout, std::span<const uint8_t> bytes,
                    uint8_t* staging);

// Decodes a PNG file into 8-bit RGBA rows; false when it cannot be decoded.
bool decodePNG(std::span<const uint8_t> bytes, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height);

}  // namespace Lumo
