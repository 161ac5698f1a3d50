// Registration of the textures a workload's draws sample: every new texture
// hash is handed to the texture cache once, and while a dump folder is set
// every new hash is dumped once for pack makers: the whole TMEM, the RDRAM
// bytes the texture and its palette were loaded from, the loads and the tile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lumo/render/texture.h"

namespace Lumo {

class TextureCache;

// What the tracker reads of the renderer state.
struct TextureLoadSource {
    const uint8_t* rdram = nullptr;  // in the renderer's byte layout
    size_t rdramSize = 0;
    const uint8_t* tmem = nullptr;                  // 4096 bytes
    const LoadOperation* loadOperations = nullptr;  // 512: the last load per TMEM word
    TextureCache* textureCache = nullptr;
    std::string dumpPath;  // empty: no dumping
};

class TextureLoadTracker {
public:
    uint64_t registerTileTexture(const TextureLoadSource& source, const LoadTile& tile, uint64_t creationFrame,
                                 uint32_t width, uint32_t height, uint32_t tlut);
    uint64_t registerTMEMRegionTexture(const TextureLoadSource& source, const LoadTile& tile, uint64_t creationFrame,
                                       uint32_t tmemAddress, uint32_t byteCount, uint32_t width, uint32_t height,
                                       uint32_t tlut);
    void registerKnownHash(const TextureLoadSource& source, uint64_t creationFrame, uint32_t width, uint32_t height,
                           uint64_t hash);
    // The hashes the texture cache evicted: a later load queues them again.
    void forgetHashes(const std::vector<uint64_t>& hashes);
    void dumpTexture(uint64_t hash, const TextureLoadSource& source, const LoadTile& tile, uint32_t width,
                     uint32_t height, uint32_t tlut);

    std::set<uint64_t> registeredHashes;
    std::set<uint64_t> dumpedHashes;
};

}  // namespace Lumo
