// Pixel and element formats of the rendering hardware interface.
//
// The numbering is our own and stable: the renderer stores these numbers in its
// records (texture formats, formatted-view formats), and the swap chain's
// presentation format B8G8R8A8_UNORM is number 24. The set of formats is the
// one the renderer names; each has the meaning of the DXGI format of the same
// name.
#pragma once

#include <cstdint>

namespace prism {

enum class RenderFormat : uint32_t {
    UNKNOWN = 0,
    R32G32B32A32_TYPELESS,  // 1
    R32G32B32A32_FLOAT,
    R32G32B32A32_UINT,
    R32G32B32A32_SINT,
    R32G32B32_TYPELESS,  // 5
    R32G32B32_FLOAT,
    R32G32B32_UINT,
    R32G32B32_SINT,
    R16G16B16A16_TYPELESS,  // 9
    R16G16B16A16_FLOAT,
    R16G16B16A16_UNORM,
    R16G16B16A16_UINT,
    R16G16B16A16_SNORM,
    R16G16B16A16_SINT,
    R32G32_TYPELESS,  // 15
    R32G32_FLOAT,
    R32G32_UINT,
    R32G32_SINT,
    R8G8B8A8_TYPELESS,  // 19
    R8G8B8A8_UNORM,
    R8G8B8A8_UINT,
    R8G8B8A8_SNORM,
    R8G8B8A8_SINT,
    B8G8R8A8_UNORM,   // 24: the presentation format
    R16G16_TYPELESS,  // 25
    R16G16_FLOAT,
    R16G16_UNORM,
    R16G16_UINT,
    R16G16_SNORM,
    R16G16_SINT,
    R32_TYPELESS,  // 31
    D32_FLOAT,
    R32_FLOAT,
    R32_UINT,
    R32_SINT,
    R8G8_TYPELESS,  // 36
    R8G8_UNORM,
    R8G8_UINT,
    R8G8_SNORM,
    R8G8_SINT,
    R16_TYPELESS,  // 41
    R16_FLOAT,
    D16_UNORM,
    R16_UNORM,
    R16_UINT,
    R16_SNORM,
    R16_SINT,
    R8_TYPELESS,  // 48
    R8_UNORM,
    R8_UINT,
    R8_SNORM,
    R8_SINT,
    BC1_TYPELESS,  // 53
    BC1_UNORM,
    BC1_UNORM_SRGB,
    BC2_TYPELESS,
    BC2_UNORM,
    BC2_UNORM_SRGB,
    BC3_TYPELESS,
    BC3_UNORM,
    BC3_UNORM_SRGB,
    BC4_TYPELESS,
    BC4_UNORM,
    BC4_SNORM,
    BC5_TYPELESS,
    BC5_UNORM,
    BC5_SNORM,
    BC6H_TYPELESS,  // 68
    BC6H_UF16,
    BC6H_SF16,
    BC7_TYPELESS,
    BC7_UNORM,
    BC7_UNORM_SRGB,
    COUNT
};

static_assert(static_cast<uint32_t>(RenderFormat::B8G8R8A8_UNORM) == 24);

// Size facts of a format. Block-compressed formats describe one 4x4 block.
struct RenderFormatInfo {
    const char* name;
    uint32_t bytesPerBlock;  // bytes per texel, or per block when compressed
    uint32_t blockWidth;     // 1, or 4 when compressed
    uint32_t blockHeight;
    bool depth;
};

const RenderFormatInfo& formatInfo(RenderFormat format);
inline uint32_t formatBytesPerBlock(RenderFormat format) { return formatInfo(format).bytesPerBlock; }
inline bool isDepthFormat(RenderFormat format) { return formatInfo(format).depth; }
inline bool isCompressedFormat(RenderFormat format) { return formatInfo(format).blockWidth > 1; }

}  // namespace prism
