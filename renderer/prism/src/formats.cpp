#include "prism/formats.h"

#include <array>
#include <cstddef>

namespace prism {

namespace formats_detail {

constexpr RenderFormatInfo plain(const char* name, uint32_t bytes) { return {name, bytes, 1, 1, false}; }
constexpr RenderFormatInfo depth(const char* name, uint32_t bytes) { return {name, bytes, 1, 1, true}; }
constexpr RenderFormatInfo block(const char* name, uint32_t bytes) { return {name, bytes, 4, 4, false}; }

constexpr std::array<RenderFormatInfo, static_cast<size_t>(RenderFormat::COUNT)> kInfo = {{
    plain("UNKNOWN", 0),
    plain("R32G32B32A32_TYPELESS", 16),
    plain("R32G32B32A32_FLOAT", 16),
    plain("R32G32B32A32_UINT", 16),
    plain("R32G32B32A32_SINT", 16),
    plain("R32G32B32_TYPELESS", 12),
    plain("R32G32B32_FLOAT", 12),
    plain("R32G32B32_UINT", 12),
    plain("R32G32B32_SINT", 12),
    plain("R16G16B16A16_TYPELESS", 8),
    plain("R16G16B16A16_FLOAT", 8),
    plain("R16G16B16A16_UNORM", 8),
    plain("R16G16B16A16_UINT", 8),
    plain("R16G16B16A16_SNORM", 8),
    plain("R16G16B16A16_SINT", 8),
    plain("R32G32_TYPELESS", 8),
    plain("R32G32_FLOAT", 8),
    plain("R32G32_UINT", 8),
    plain("R32G32_SINT", 8),
    plain("R8G8B8A8_TYPELESS", 4),
    plain("R8G8B8A8_UNORM", 4),
    plain("R8G8B8A8_UINT", 4),
    plain("R8G8B8A8_SNORM", 4),
    plain("R8G8B8A8_SINT", 4),
    plain("B8G8R8A8_UNORM", 4),
    plain("R16G16_TYPELESS", 4),
    plain("R16G16_FLOAT", 4),
    plain("R16G16_UNORM", 4),
    plain("R16G16_UINT", 4),
    plain("R16G16_SNORM", 4),
    plain("R16G16_SINT", 4),
    plain("R32_TYPELESS", 4),
    depth("D32_FLOAT", 4),
    plain("R32_FLOAT", 4),
    plain("R32_UINT", 4),
    plain("R32_SINT", 4),
    plain("R8G8_TYPELESS", 2),
    plain("R8G8_UNORM", 2),
    plain("R8G8_UINT", 2),
    plain("R8G8_SNORM", 2),
    plain("R8G8_SINT", 2),
    plain("R16_TYPELESS", 2),
    plain("R16_FLOAT", 2),
    depth("D16_UNORM", 2),
    plain("R16_UNORM", 2),
    plain("R16_UINT", 2),
    plain("R16_SNORM", 2),
    plain("R16_SINT", 2),
    plain("R8_TYPELESS", 1),
    plain("R8_UNORM", 1),
    plain("R8_UINT", 1),
    plain("R8_SNORM", 1),
    plain("R8_SINT", 1),
    block("BC1_TYPELESS", 8),
    block("BC1_UNORM", 8),
    block("BC1_UNORM_SRGB", 8),
    block("BC2_TYPELESS", 16),
    block("BC2_UNORM", 16),
    block("BC2_UNORM_SRGB", 16),
    block("BC3_TYPELESS", 16),
    block("BC3_UNORM", 16),
    block("BC3_UNORM_SRGB", 16),
    block("BC4_TYPELESS", 8),
    block("BC4_UNORM", 8),
    block("BC4_SNORM", 8),
    block("BC5_TYPELESS", 16),
    block("BC5_UNORM", 16),
    block("BC5_SNORM", 16),
    block("BC6H_TYPELESS", 16),
    block("BC6H_UF16", 16),
    block("BC6H_SF16", 16),
    block("BC7_TYPELESS", 16),
    block("BC7_UNORM", 16),
    block("BC7_UNORM_SRGB", 16),
}};

}  // namespace formats_detail

const RenderFormatInfo& formatInfo(RenderFormat format) {
    const auto index = static_cast<size_t>(format);
    return index < formats_detail::kInfo.size() ? formats_detail::kInfo[index] : formats_detail::kInfo[0];
}

}  // namespace prism
