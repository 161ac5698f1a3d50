// libFuzzer entry: a low-mip cache file is read; every level of a file that
// reads must lie inside the file at a multiple of 512 bytes.
#include <cstdlib>

#include "lumo/textures/low_mip_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Lumo::LowMipCacheEntry> entries;
    if (!Lumo::parseLowMipCache(data, size, entries)) {
        if (!entries.empty()) std::abort();
        return 0;
    }
    for (const Lumo::LowMipCacheEntry& entry : entries) {
        for (const Lumo::LowMipCacheLevel& level : entry.levels) {
            if (level.offset % 512 != 0 || level.offset > size || size - level.offset < level.size) std::abort();
        }
    }
    return 0;
}
