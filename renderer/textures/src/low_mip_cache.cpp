#include "lumo/textures/low_mip_cache.h"

#include <cstring>

namespace Lumo {

namespace {

constexpr uint64_t LevelAlignment = 512;
constexpr uint64_t HeaderBytes = 28;

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t alignUp(uint64_t offset) { return (offset + LevelAlignment - 1) & ~(LevelAlignment - 1); }

}  // namespace

bool parseLowMipCache(const uint8_t* bytes, size_t size, std::vector<LowMipCacheEntry>& entries) {
    entries.clear();
    uint64_t offset = 0;
    auto fail = [&entries] {
        entries.clear();
        return false;
    };
    while (offset < size) {
        if (size - offset < HeaderBytes) return fail();
        const uint8_t* header = bytes + offset;
        if (std::memcmp(header, "LOMC", 4) != 0) return fail();
        LowMipCacheEntry entry;
        entry.version = readU32(header + 4);
        if (entry.version > 3) return fail();
        entry.width = readU32(header + 8);
        entry.height = readU32(header + 12);
        entry.dxgiFormat = readU32(header + 16);
        const uint64_t mipCount = readU32(header + 20);
        const uint64_t pathLength = readU32(header + 24);
        // The sizes, pitches and path must lie inside the file.
        const uint64_t tableBytes = 8 * mipCount;
        if (size - offset - HeaderBytes < tableBytes + pathLength) return fail();
        const uint8_t* sizes = header + HeaderBytes;
        const uint8_t* pitches = sizes + 4 * mipCount;
        const char* path = reinterpret_cast<const char*>(pitches + 4 * mipCount);
        entry.relativePath.assign(path, pathLength);
        for (char& c : entry.relativePath) {
            if (c == '\\') c = '/';
        }
        offset += HeaderBytes + tableBytes + pathLength;
        entry.levels.resize(mipCount);
        for (uint64_t i = 0; i < mipCount; i++) {
            LowMipCacheLevel& level = entry.levels[i];
            level.size = readU32(sizes + 4 * i);
            level.rowPitch = readU32(pitches + 4 * i);
            level.offset = alignUp(offset);
            if (level.offset > size || size - level.offset < level.size) return fail();
            offset = level.offset + level.size;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace Lumo
