// The texture cache: textures the game loads into texture memory (TMEM),
// keyed by a digest of the TMEM bytes and the load, uploaded and decoded on
// the "Lumo Texture" thread, kept in a table of stable slots that draws bind
// by index, evicted by age, and given replacement textures from texture packs.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lumo/render/replacement_map.h"
#include "lumo/render/texture.h"

namespace Lumo {

class RenderWorker;
class ShaderLibrary;
struct TextureDecodeDescriptorSet;

// The key version the cache uses; older versions match packs made for them.
constexpr uint32_t currentTextureHashVersion = 5;

// One queued request of the upload thread.
struct TextureUpload {
    uint64_t hash = 0;
    uint64_t creationFrame = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t tlut = 0;
    LoadTile loadTile;
    std::vector<uint8_t> bytesTMEM;  // at most 4096 bytes
    bool decodeTMEM = false;
};

// A replacement file a stream thread is asked to load, and what it loaded.
struct StreamDescription {
    uint32_t fileSystemIndex = 0;
    std::string relativePath;
    bool fromPreload = false;
};

struct StreamResult {
    Texture* texture = nullptr;  // owned until handed over
    uint32_t fileSystemIndex = 0;
    std::string relativePath;
    bool fromPreload = false;
};

// What a lookup reports besides the slot.
struct TextureUse {
    uint32_t index = 0;
    float scale[2] = {1.0f, 1.0f};
    float dimensions[3] = {};
    bool hasReplacement = false;
    bool hasMipmaps = false;
    bool shiftHalf = false;
};

class TextureMap {
public:
    TextureMap() = default;
    ~TextureMap();
    TextureMap(const TextureMap&) = delete;
    TextureMap& operator=(const TextureMap&) = delete;

    // Takes ownership of the texture.
    void add(uint64_t key, uint64_t creationFrame, Texture* texture);
    // False (slot 0) for an unknown key; otherwise marks the slot used in `frame`.
    bool use(uint64_t key, uint64_t frame, TextureUse& out);
    // Attaches a replacement to the slot of `key`; an unknown key is ignored.
    void replace(uint64_t key, Texture* replacement, bool shiftHalf, bool refcounted);
    // Frees the slots unused for longer than their age limit; their textures go
    // to the deletion queue and their keys to `evictedKeys`.
    bool evict(uint64_t frame, std::vector<uint64_t>& evictedKeys);
    // Drops every slot's replacement (replacements unloaded).
    void clearReplacements();
    uint32_t slotCount() const { return static_cast<uint32_t>(textures.size()); }

    struct AccessEntry {
        uint32_t index = 0;
        uint64_t lastUse = 0;
    };

    std::unordered_map<uint64_t, uint32_t> hashMap;
    std::vector<Texture*> textures;
    std::vector<std::array<float, 3>> textureDimensions;
    std::vector<Texture*> replacements;
    std::vector<std::array<float, 3>> replacementDimensions;
    std::vector<bool> shiftHalf;
    std::vector<bool> refcountedReplacement;
    std::vector<std::array<float, 2>> textureScales;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> freeSpaces;
    std::vector<uint32_t> versions;
    std::vector<uint64_t> creationFrames;
    int32_t mapVersion = 0;
    std::list<AccessEntry> accessList;  // most recently used first
    std::vector<std::list<AccessEntry>::iterator> accessIterators;
    std::vector<Texture*> evictedTextures;  // freed at the cache's last unlock
    ReplacementMap replacementMap;
    bool replacementsEnabled = true;

private:
    uint32_t allocateSlot();
    void detachReplacement(uint32_t index);
};

class TextureCache {
public:
    // A cache without GPU work: lookups, eviction and the use lock only (the
    // display-list interpretation's tests).
    TextureCache();
    // Starts the upload thread. `streamThreadCount` is the number of stream
    // threads the pack loader asks for.
    TextureCache(RenderWorker* directWorker, RenderWorker* copyWorker, uint32_t streamThreadCount,
                 const ShaderLibrary* shaderLibrary);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The key of a texture in texture memory under hash version 1 to 5.
    static uint64_t hashTMEM(const uint8_t* tmem, const LoadTile& loadTile, uint16_t width, uint16_t height,
                             uint32_t tlut, uint32_t version);

    void queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, size_t byteCount,
                            uint32_t width, uint32_t height, uint32_t tlut, const LoadTile& loadTile, bool decodeTMEM);
    // Returns once every request queued before the call is in the texture map.
    void waitForGPUUploads();
    bool useTexture(uint64_t hash, uint64_t frame, TextureUse& out);
    Texture* getTexture(uint32_t index);
    void lockTextures();
    void unlockTextures();
    bool evictTextures(uint64_t frame, std::vector<uint64_t>& evictedKeys);
    bool hasReplacement(uint64_t hash);
    // Appends the check of a texture against the loaded packs (the last pack
    // holding its key wins); `onlyHash` non-zero: only packs whose key for the
    // texture equals it.
    void addReplacementCheck(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const LoadTile& loadTile,
                             std::span<const uint8_t> bytesTMEM, bool computeOlderHashes,
                             std::vector<ReplacementResolvedPath>& checks, uint64_t onlyHash);
    void setReplacementMemoryBudget(uint64_t bytes);

    // Makes a texture from a DDS or PNG file image; null when it is neither or
    // cannot be decoded. The caller submits the list and keeps `uploadBuffer`.
    static Texture* loadTextureFromBytes(prism::RenderDevice* device, prism::RenderCommandList* commandList,
                                         std::span<const uint8_t> bytes,
                                         std::unique_ptr<prism::RenderBuffer>& uploadBuffer);

    const ShaderLibrary* shaderLibrary = nullptr;
    std::vector<TextureUpload> uploadQueue;
    std::vector<ReplacementResolvedPath> replacementChecks;
    std::vector<StreamResult> streamResults;
    std::vector<std::unique_ptr<prism::RenderBuffer>> tmemUploadBuffers;
    std::vector<std::unique_ptr<prism::RenderBuffer>> replacementUploadBuffers;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> descriptorSets;
    std::mutex uploadQueueMutex;
    std::condition_variable uploadQueueChanged;
    std::condition_variable uploadQueueFinished;
    std::thread uploadThread;
    std::atomic<bool> uploadThreadRunning{false};
    std::deque<StreamDescription> streamDescQueue;
    std::mutex streamDescQueueMutex;
    std::condition_variable streamDescQueueChanged;
    TextureMap textureMap;
    std::mutex textureMapMutex;
    RenderWorker* directWorker = nullptr;
    RenderWorker* copyWorker = nullptr;
    std::unique_ptr<prism::RenderCommandList> copyCommandList;
    std::unique_ptr<prism::RenderCommandFence> copyCommandFence;
    std::unique_ptr<prism::RenderCommandSemaphore> copyCommandSemaphore;
    std::unique_ptr<prism::RenderPool> uploadBufferPool;
    std::mutex uploadBufferMutex;
    int32_t lockCounter = 0;

private:
    void uploadThreadLoop();
    void stopUploadThread();
};

}  // namespace Lumo
