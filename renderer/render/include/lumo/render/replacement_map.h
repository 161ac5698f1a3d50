// The replacement textures the texture cache has loaded from texture packs:
// each keyed by its pack and path, with a reference count for the cache slots
// that show it, the list of unused ones in release order, the byte counters of
// the memory budget, and the per-pack tables the cache's checks read. Guarded
// by the texture cache's textureMapMutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lumo/render/texture.h"
#include "lumo/textures/file_system.h"
#include "lumo/textures/replacement_database.h"

namespace Lumo {

struct LowMipCacheTexture {
    Texture* texture = nullptr;  // owned
    bool transitioned = false;   // a barrier to shader read was recorded
};

// Creates the textures of a low-mip cache file that `lowMipCacheTextures` does
// not hold yet and records their uploads on `commandList` from one upload
// buffer (kept in `uploadBuffer` until the list has run). False, with nothing
// created, when the file is damaged. Adds the uploaded bytes to `totalBytes`.
bool readLowMipCache(prism::RenderDevice* device, prism::RenderCommandList* commandList, const uint8_t* bytes,
                     size_t byteCount, std::unique_ptr<prism::RenderBuffer>& uploadBuffer,
                     std::unordered_map<std::string, LowMipCacheTexture>& lowMipCacheTextures, uint64_t& totalBytes);

class ReplacementMap {
public:
    struct Entry {
        uint32_t fileSystemIndex = 0;
        std::string relativePath;
        Texture* texture = nullptr;  // owned
        uint32_t references = 0;
        std::optional<std::list<Texture*>::iterator> unusedIterator;
    };

    ReplacementMap() = default;
    ~ReplacementMap();
    ReplacementMap(const ReplacementMap&) = delete;
    ReplacementMap& operator=(const ReplacementMap&) = delete;

    static uint64_t hashFromRelativePath(uint32_t fileSystemIndex, const std::string& relativePath);

    // Takes ownership. A resident texture counts as used at once and is never
    // released; any other starts unused.
    void addLoadedTexture(Texture* texture, uint32_t fileSystemIndex, const std::string& relativePath, bool resident);
    Texture* getFromRelativePath(uint32_t fileSystemIndex, const std::string& relativePath) const;
    // One more or one less cache slot showing a non-resident texture.
    void acquireTexture(Texture* texture);
    void releaseTexture(Texture* texture);
    // Moves unused textures, the longest released first, to the deletion queue
    // while the loaded bytes exceed the budget.
    void evict(std::vector<Texture*>& deletionQueue);
    // Moves every loaded and low-mip texture to the deletion queue and empties
    // the tables of loaded textures, the pack list, the used hash versions and
    // the pending checks. The file systems, the resolved tables, the per-pack
    // hash versions and the database stay until packs are loaded again.
    void clear(std::vector<Texture*>& deletionQueue);

    std::unordered_map<uint64_t, Entry> loadedTextures;
    std::unordered_map<Texture*, uint64_t> textureEntries;  // key in loadedTextures
    std::list<Texture*> unusedTextures;                     // most recently released first
    std::vector<uint32_t> usedHashVersions;
    std::unordered_map<std::string, LowMipCacheTexture> lowMipCacheTextures;
    std::vector<std::unordered_map<uint64_t, ReplacementResolvedPath>> resolvedPathMaps;
    std::vector<uint32_t> fileSystemHashVersions;
    std::vector<std::unordered_set<std::string>> streamRequestedPaths;
    std::vector<std::multimap<std::string, ReplacementResolvedPath>> pendingStreamChecks;
    std::vector<std::unique_ptr<FileSystem>> fileSystems;  // one per loaded pack, in load order
    std::vector<ReplacementDirectory> directories;         // the list last given to loading
    ReplacementDatabase database;                          // of the single loaded folder
    bool singleFolder = false;                             // editing and saving only then
    uint64_t usedBytes = 0;
    uint64_t cachedBytes = 0;
    uint64_t memoryBudget = 0;
};

}  // namespace Lumo
