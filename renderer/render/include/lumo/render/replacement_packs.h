// Replacement packs of a texture cache: loading a list of packs into the
// cache's replacement map (each pack's database resolved to its files, the
// Preload textures streamed at once, the low-mip caches uploaded, every cached
// texture checked again), unloading them, the "Lumo Stream" threads that load
// replacement files in the background, and the edits of the single loaded
// folder's database.
//
// Locks: the cache's textureMapMutex is the replacement lock; it may be held
// while streamDescQueueMutex or uploadQueueMutex is taken, never the reverse.
// The stream threads never take it: they read the packs' file systems while
// the packs stay loaded, and pack loading replaces the packs only after every
// stream thread has gone idle with the queue emptied.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lumo/render/texture_cache.h"
#include "lumo/textures/file_system.h"
#include "lumo/textures/low_mip_cache.h"
#include "lumo/textures/replacement_database.h"

namespace Lumo {

class StreamThread;

class ReplacementPacks {
public:
    // Starts `streamThreadCount` stream threads, each with a copy worker on the
    // device of the cache's direct worker (none when the cache has no GPU).
    ReplacementPacks(TextureCache& cache, uint32_t streamThreadCount);
    // Empties the stream queue, waits for the loads in progress and stops the
    // threads.
    ~ReplacementPacks();
    ReplacementPacks(const ReplacementPacks&) = delete;
    ReplacementPacks& operator=(const ReplacementPacks&) = delete;

    bool loadReplacementDirectory(const ReplacementDirectory& directory);
    // Replaces the loaded packs by the list (later packs override earlier
    // ones). False, with no packs loaded, when a path is neither a folder nor
    // a readable archive.
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories);
    void unloadReplacements();
    // Looks every cached texture up again (only the packs whose key for it is
    // `hashFilter`, when given); `discardPending` empties the queued checks.
    void refreshReplacementChecks(bool discardPending, std::optional<uint64_t> hashFilter);

    // Edits of the single loaded folder; nothing happens (or false) otherwise.
    bool addManualReplacement(uint64_t hash, const std::string& relativePath, ReplacementShift shift);
    void removeUnresolvedReplacementEntries();
    void setReplacementDefaultOperation(ReplacementOperation operation);
    void setReplacementDefaultShift(ReplacementShift shift);
    void setReplacementOperation(uint64_t hash, ReplacementOperation operation);
    void setReplacementShift(uint64_t hash, ReplacementShift shift);
    bool saveReplacementDatabase();

    // Returns once no stream thread is loading; `clearQueue` first drops the
    // requests not yet taken.
    void waitForAllStreamThreads(bool clearQueue);
    // Mean microseconds of a stream thread's file read; 0 before any.
    uint64_t getAverageStreamingTime();

    struct MemoryStats {
        uint64_t usedBytes = 0;    // resident, referenced and low-mip replacements
        uint64_t cachedBytes = 0;  // those and the unused ones
        uint64_t memoryBudget = 0;
    };
    MemoryStats getReplacementMemoryStats();

    TextureCache& cache;
    std::list<std::unique_ptr<StreamThread>> streamThreads;
    int32_t activeStreamThreads = 0;  // guarded by the cache's streamDescQueueMutex
    std::mutex streamStatsMutex;
    uint64_t streamLoadTime = 0;  // microseconds
    uint64_t streamLoadCount = 0;

private:
    friend class StreamThread;
    // Under the replacement lock: the new resolved records of pack 0 after an
    // edit of the database.
    void resolvePackZeroAgain();
    // An edit of the single folder's defaults or of one entry, then the
    // checks it changes.
    void editDefaults(const std::function<void(ReplacementConfiguration&)>& edit);
    void editEntry(uint64_t hash, const std::function<void(ReplacementTexture&)>& edit);
};

}  // namespace Lumo
