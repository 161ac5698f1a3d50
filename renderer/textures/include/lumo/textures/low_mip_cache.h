// The low-mip cache of a replacement pack, "lumo-low-mip-cache.bin": small
// versions of the pack's textures, shown while the full ones stream.
//
// The file is a sequence of entries. Each has a header of little-endian u32
// values: the magic "LOMC", a version (0 to 3), the width and height of mip
// level 0, a DXGI format number, the mip count K and the path length L; then K
// mip sizes, K row pitches and the path (L bytes, "\" or "/" separators). The
// data of each level follows at the next multiple of 512 bytes after the
// previous part; the next entry starts right after the last level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

struct LowMipCacheLevel {
    uint64_t offset = 0;  // from the start of the file
    uint32_t size = 0;
    uint32_t rowPitch = 0;  // bytes per row, or per row of blocks
};

struct LowMipCacheEntry {
    uint32_t version = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t dxgiFormat = 0;
    std::string relativePath;  // "/" separators
    std::vector<LowMipCacheLevel> levels;
};

// Reads the entries of a whole file. False, with no entries kept, when any
// entry has a wrong magic or a version above 3, or when a header, path or
// level runs past the end of the file. An empty file has no entries.
bool parseLowMipCache(const uint8_t* bytes, size_t size, std::vector<LowMipCacheEntry>& entries);

}  // namespace Lumo
