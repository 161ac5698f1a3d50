#include "lumo/render/texture_cache.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "lumo/render/library_descriptor_sets.h"

namespace Lumo {

namespace {

// Feeds byte ranges of TMEM into the digest and, for version 5 palette
// textures, notes which palette entries the texels use.
struct TMEMHasher {
    XXH3_state_t* state;
    const uint8_t* tmem;
    bool markPalette;
    bool fourBit;
    uint64_t used[4] = {};

    void feed(uint32_t address, uint32_t count) {
        if (count == 0) return;
        // Every range lies inside the 4096 bytes; the callers bound them.
        XXH3_64bits_update(state, tmem + address, count);
        if (!markPalette) return;
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t b = tmem[address + i];
            if (fourBit) {
                used[0] |= (1ull << (b & 0xF)) | (1ull << (b >> 4));
            } else {
                used[b >> 6] |= 1ull << (b & 63);
            }
        }
    }
};

void updateLE(XXH3_state_t* state, uint64_t value, uint32_t bytes) {
    uint8_t b[8];
    for (uint32_t i = 0; i < bytes; i++) b[i] = static_cast<uint8_t>(value >> (8 * i));
    XXH3_64bits_update(state, b, bytes);
}

}  // namespace

uint64_t TextureCache::hashTMEM(const uint8_t* tmem, const LoadTile& loadTile, uint16_t width, uint16_t height,
                                uint32_t tlut, uint32_t version) {
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);

    const bool isRGBA32 = loadTile.siz == 3 && loadTile.fmt == 0;
    const bool hasTLUT = tlut != 0;
    const bool halfTMEM = version < 3 ? isRGBA32 : (isRGBA32 || hasTLUT);
    const uint64_t size = halfTMEM ? 2048 : 4096;
    const uint64_t mask = size - 1;
    const uint32_t s = isRGBA32 ? 2u : loadTile.siz;
    const uint64_t rowBytes = std::max<uint64_t>(1, (uint64_t(width) << s) >> 1);
    const uint64_t stride = uint64_t(loadTile.line) * 8;
    const uint64_t start = (uint64_t(loadTile.tmem) * 8) & mask;

    TMEMHasher hasher{state, tmem, version >= 5 && hasTLUT, loadTile.siz == 0};
    const uint32_t halves = isRGBA32 ? 2 : 1;
    if (version < 2 || stride <= rowBytes) {
        // Rows follow each other: one span, wrapping once at the end of TMEM.
        // A height of 0 wraps like the unsigned arithmetic it comes from.
        const uint64_t total = stride * uint64_t(uint32_t(height) - 1u) + rowBytes;
        for (uint32_t half = 0; half < halves; half++) {
            const uint32_t base = half * 2048;
            if (start + total > size) {
                hasher.feed(base + uint32_t(start), uint32_t(size - start));
                hasher.feed(base, uint32_t(std::min(total - (size - start), start)));
            } else {
                hasher.feed(base + uint32_t(start), uint32_t(total));
            }
        }
    } else {
        for (uint32_t half = 0; half < halves; half++) {
            const uint32_t base = half * 2048;
            for (uint32_t r = 0; r < height; r++) {
                uint64_t addr = (r * stride + start) & mask;
                uint64_t n = rowBytes;
                if (addr + n > size) {
                    hasher.feed(base | uint32_t(addr), uint32_t(size - addr));
                    n = std::min(n - (size - addr), addr);
                    addr = 0;
                }
                if ((r & 1) != 0 && version >= 4) {
                    // Odd rows hold their 32-bit halves of each 64-bit word swapped.
                    const uint64_t whole = n & ~uint64_t(7);
                    hasher.feed(base | uint32_t(addr), uint32_t(whole));
                    addr += whole;
                    const uint64_t rest = n & 7;
                    if (rest > 4) {
                        hasher.feed(base | uint32_t(addr), uint32_t(rest - 4));
                        hasher.feed(base | uint32_t(addr | 4), 4);
                    } else if (rest >= 1) {
                        hasher.feed(base | uint32_t(addr | 4), uint32_t(rest));
                    }
                } else {
                    hasher.feed(base | uint32_t(addr), uint32_t(n));
                }
            }
        }
    }

    if (hasTLUT) {
        // The palette field has four bits; a larger value would reach past TMEM.
        const uint32_t palette = loadTile.palette & 0xF;
        const uint32_t tlutStart = 2048 + (loadTile.siz == 0 ? palette * 128 : 0);
        if (version < 5) {
            hasher.markPalette = false;
            hasher.feed(tlutStart, loadTile.siz == 0 ? 128 : 2048);
        } else if (loadTile.siz == 0 && (hasher.used[0] & 0xFFFF) == 0xFFFF) {
            hasher.markPalette = false;
            hasher.feed(tlutStart, 128);
        } else {
            hasher.markPalette = false;
            // Adjacent entries are fed as one range: the digest of a stream
            // does not depend on how it is cut.
            uint32_t runStart = 0, runBytes = 0;
            auto feedEntries = [&](uint32_t address, uint32_t count) {
                if (runBytes != 0 && runStart + runBytes == address) {
                    runBytes += count;
                    return;
                }
                hasher.feed(runStart, runBytes);
                runStart = address;
                runBytes = count;
            };
            const uint32_t masks = loadTile.siz == 0 ? 1 : 4;
            for (uint32_t j = 0; j < masks; j++) {
                const uint64_t m = hasher.used[j];
                if (m == ~uint64_t(0)) {
                    feedEntries(tlutStart + j * 512, 512);
                    continue;
                }
                for (uint32_t e = 0; e < 64; e++) {
                    if ((m >> e) & 1) feedEntries(tlutStart + (j * 64 + e) * 8, 8);
                }
            }
            hasher.feed(runStart, runBytes);
        }
    }

    updateLE(state, width, 2);
    updateLE(state, height, 2);
    updateLE(state, tlut, 4);
    updateLE(state, loadTile.line, 2);
    updateLE(state, loadTile.siz, 1);
    updateLE(state, loadTile.fmt, 1);
    const uint64_t digest = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return digest;
}

// ---------------------------------------------------------------------------
// Texture map

TextureMap::~TextureMap() {
    for (Texture* t : textures) delete t;
    for (Texture* t : evictedTextures) delete t;
    // Replacements belong to the replacement map, which frees them itself.
}

uint32_t TextureMap::allocateSlot() {
    if (!freeSpaces.empty()) {
        const uint32_t index = freeSpaces.back();
        freeSpaces.pop_back();
        return index;
    }
    const uint32_t index = slotCount();
    textures.push_back(nullptr);
    textureDimensions.push_back({0.0f, 0.0f, 0.0f});
    replacements.push_back(nullptr);
    replacementDimensions.push_back({0.0f, 0.0f, 0.0f});
    shiftHalf.push_back(false);
    refcountedReplacement.push_back(false);
    textureScales.push_back({1.0f, 1.0f});
    hashes.push_back(0);
    versions.push_back(0);
    creationFrames.push_back(0);
    accessIterators.push_back(accessList.end());
    return index;
}

void TextureMap::add(uint64_t key, uint64_t creationFrame, Texture* texture) {
    if (hashMap.max_load_factor() != 1.0f) hashMap.max_load_factor(1.0f);
    const uint32_t index = allocateSlot();
    hashMap[key] = index;
    textures[index] = texture;
    textureDimensions[index] = {float(texture->width), float(texture->height), 1.0f};
    replacements[index] = nullptr;
    shiftHalf[index] = false;
    refcountedReplacement[index] = false;
    textureScales[index] = {1.0f, 1.0f};
    hashes[index] = key;
    versions[index] += 1;
    creationFrames[index] = creationFrame;
    mapVersion += 1;
    accessList.push_front({index, creationFrame});
    accessIterators[index] = accessList.begin();
}

bool TextureMap::use(uint64_t key, uint64_t frame, TextureUse& out) {
    out = TextureUse{};
    const auto it = hashMap.find(key);
    if (it == hashMap.end()) return false;
    const uint32_t index = it->second;
    out.index = index;
    const Texture* replacement = replacements[index];
    if (replacementsEnabled && replacement != nullptr) {
        out.hasReplacement = true;
        out.scale[0] = textureScales[index][0];
        out.scale[1] = textureScales[index][1];
        std::copy_n(replacementDimensions[index].begin(), 3, out.dimensions);
        out.hasMipmaps = replacement->mipmaps > 1;
        out.shiftHalf = shiftHalf[index];
    } else {
        std::copy_n(textureDimensions[index].begin(), 3, out.dimensions);
    }
    accessList.erase(accessIterators[index]);
    accessList.push_front({index, frame});
    accessIterators[index] = accessList.begin();
    return true;
}

void TextureMap::detachReplacement(uint32_t index) {
    if (refcountedReplacement[index] && replacements[index] != nullptr) {
        replacementMap.releaseTexture(replacements[index]);
    }
    replacements[index] = nullptr;
    shiftHalf[index] = false;
    refcountedReplacement[index] = false;
}

void TextureMap::replace(uint64_t key, Texture* replacement, bool half, bool refcounted) {
    const auto it = hashMap.find(key);
    if (it == hashMap.end()) return;
    const uint32_t index = it->second;
    if (replacements[index] == replacement) {
        shiftHalf[index] = half;
        return;
    }
    if (refcountedReplacement[index] && replacements[index] != nullptr) {
        replacementMap.releaseTexture(replacements[index]);
    }
    replacements[index] = replacement;
    shiftHalf[index] = half;
    refcountedReplacement[index] = refcounted;
    const Texture* own = textures[index];
    // A texture of no size (a known hash without TMEM) keeps the scale of 1.
    textureScales[index] = {own->width != 0 ? float(replacement->width) / float(own->width) : 1.0f,
                            own->height != 0 ? float(replacement->height) / float(own->height) : 1.0f};
    replacementDimensions[index] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    versions[index] += 1;
    mapVersion += 1;
    if (refcounted) replacementMap.acquireTexture(replacement);
}

bool TextureMap::evict(uint64_t frame, std::vector<uint64_t>& evictedKeys) {
    evictedKeys.clear();
    auto it = accessList.end();
    while (it != accessList.begin()) {
        --it;
        const uint32_t index = it->index;
        const uint64_t lastUse = it->lastUse;
        const uint64_t age = frame - lastUse;
        const uint64_t limit = std::clamp<uint64_t>(lastUse - creationFrames[index], 8, 128);
        if (age >= limit) {
            evictedTextures.push_back(textures[index]);
            const uint64_t key = hashes[index];
            textures[index] = nullptr;
            hashes[index] = 0;
            creationFrames[index] = 0;
            textureScales[index] = {1.0f, 1.0f};
            freeSpaces.push_back(index);
            hashMap.erase(key);
            evictedKeys.push_back(key);
            it = accessList.erase(it);
            accessIterators[index] = accessList.end();
            detachReplacement(index);
        } else if (age == 0) {
            break;
        }
    }
    return !evictedKeys.empty();
}

void TextureMap::clearReplacements() {
    for (uint32_t i = 0; i < slotCount(); i++) {
        if (replacements[i] == nullptr) continue;
        replacements[i] = nullptr;
        shiftHalf[i] = false;
        refcountedReplacement[i] = false;
        versions[i] += 1;
    }
    mapVersion += 1;
}

// ---------------------------------------------------------------------------
// Replacement map: loaded replacements, references and the budget

ReplacementMap::~ReplacementMap() {
    for (auto& [key, entry] : loadedTextures) delete entry.texture;
    for (auto& [path, low] : lowMipCacheTextures) delete low.texture;
}

uint64_t ReplacementMap::hashFromRelativePath(uint32_t fileSystemIndex, const std::string& relativePath) {
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    updateLE(state, fileSystemIndex, 4);
    XXH3_64bits_update(state, relativePath.data(), relativePath.size());
    const uint64_t digest = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return digest;
}

void ReplacementMap::addLoadedTexture(Texture* texture, uint32_t fileSystemIndex, const std::string& relativePath,
                                      bool resident) {
    const uint64_t key = hashFromRelativePath(fileSystemIndex, relativePath);
    Entry& entry = loadedTextures[key];
    if (entry.texture != nullptr) {
        // The path is loaded already (two loads raced): slots may show the
        // first texture, so it stays and the newcomer is dropped.
        delete texture;
        return;
    }
    entry.fileSystemIndex = fileSystemIndex;
    entry.relativePath = relativePath;
    entry.texture = texture;
    entry.references = 0;
    if (resident) {
        usedBytes += texture->memorySize;
    } else {
        unusedTextures.push_front(texture);
        entry.unusedIterator = unusedTextures.begin();
        textureEntries[texture] = key;
    }
    cachedBytes += texture->memorySize;
}

Texture* ReplacementMap::getFromRelativePath(uint32_t fileSystemIndex, const std::string& relativePath) const {
    const auto it = loadedTextures.find(hashFromRelativePath(fileSystemIndex, relativePath));
    return it == loadedTextures.end() ? nullptr : it->second.texture;
}

void ReplacementMap::acquireTexture(Texture* texture) {
    const auto it = textureEntries.find(texture);
    if (it == textureEntries.end()) return;
    Entry& entry = loadedTextures.at(it->second);
    if (entry.references == 0) {
        if (entry.unusedIterator) unusedTextures.erase(*entry.unusedIterator);
        entry.unusedIterator.reset();
        usedBytes += texture->memorySize;
    }
    entry.references += 1;
}

void ReplacementMap::releaseTexture(Texture* texture) {
    const auto it = textureEntries.find(texture);
    if (it == textureEntries.end()) return;
    Entry& entry = loadedTextures.at(it->second);
    if (entry.references == 0) return;
    entry.references -= 1;
    if (entry.references == 0) {
        unusedTextures.push_front(texture);
        entry.unusedIterator = unusedTextures.begin();
        usedBytes -= texture->memorySize;
    }
}

void ReplacementMap::evict(std::vector<Texture*>& deletionQueue) {
    while (cachedBytes > memoryBudget && !unusedTextures.empty()) {
        Texture* texture = unusedTextures.back();
        unusedTextures.pop_back();
        deletionQueue.push_back(texture);
        const auto e = textureEntries.find(texture);
        if (e != textureEntries.end()) {
            const auto l = loadedTextures.find(e->second);
            if (l != loadedTextures.end()) {
                if (l->second.fileSystemIndex < streamRequestedPaths.size()) {
                    streamRequestedPaths[l->second.fileSystemIndex].erase(l->second.relativePath);
                }
                loadedTextures.erase(l);
            }
            textureEntries.erase(e);
        }
        cachedBytes -= std::min(cachedBytes, texture->memorySize);
    }
}

// ---------------------------------------------------------------------------
// Texture cache: lookups, use lock, eviction and checks

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    stopUploadThread();
    descriptorSets.clear();
    replacementUploadBuffers.clear();
    tmemUploadBuffers.clear();
    uploadBufferPool.reset();
    copyCommandSemaphore.reset();
    copyCommandFence.reset();
    copyCommandList.reset();
    for (StreamResult& r : streamResults) delete r.texture;
    streamResults.clear();
}

void TextureCache::stopUploadThread() {
    if (!uploadThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(uploadQueueMutex);
        uploadThreadRunning = false;
    }
    uploadQueueChanged.notify_all();
    uploadThread.join();
    // Requests still queued are dropped with the cache: nobody waits for them.
    uploadQueueFinished.notify_all();
}

void TextureCache::queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, size_t byteCount,
                                      uint32_t width, uint32_t height, uint32_t tlut, const LoadTile& loadTile,
                                      bool decodeTMEM) {
    TextureUpload upload;
    upload.hash = hash;
    upload.creationFrame = creationFrame;
    upload.width = width;
    upload.height = height;
    upload.tlut = tlut;
    upload.loadTile = loadTile;
    // The upload buffers hold one TMEM image each.
    if (bytes != nullptr && byteCount > 0) upload.bytesTMEM.assign(bytes, bytes + std::min<size_t>(byteCount, 4096));
    upload.decodeTMEM = decodeTMEM;
    {
        std::lock_guard<std::mutex> lock(uploadQueueMutex);
        uploadQueue.push_back(std::move(upload));
    }
    uploadQueueChanged.notify_all();
}

void TextureCache::waitForGPUUploads() {
    std::unique_lock<std::mutex> lock(uploadQueueMutex);
    uploadQueueFinished.wait(lock, [this] { return uploadQueue.empty() || !uploadThreadRunning; });
}

bool TextureCache::useTexture(uint64_t hash, uint64_t frame, TextureUse& out) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    return textureMap.use(hash, frame, out);
}

Texture* TextureCache::getTexture(uint32_t index) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    return index < textureMap.slotCount() ? textureMap.textures[index] : nullptr;
}

void TextureCache::lockTextures() {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    lockCounter += 1;
}

void TextureCache::unlockTextures() {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    lockCounter -= 1;
    if (lockCounter == 0) {
        for (Texture* t : textureMap.evictedTextures) delete t;
        textureMap.evictedTextures.clear();
    }
}

bool TextureCache::evictTextures(uint64_t frame, std::vector<uint64_t>& evictedKeys) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    return textureMap.evict(frame, evictedKeys);
}

bool TextureCache::hasReplacement(uint64_t hash) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    const auto& maps = textureMap.replacementMap.resolvedPathMaps;
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        if (it->count(hash) != 0) return true;
    }
    return false;
}

void TextureCache::addReplacementCheck(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut,
                                       const LoadTile& loadTile, std::span<const uint8_t> bytesTMEM,
                                       bool computeOlderHashes, std::vector<ReplacementResolvedPath>& checks,
                                       uint64_t onlyHash) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    const ReplacementMap& map = textureMap.replacementMap;
    // Older keys need a whole TMEM image; a request without one has only its own key.
    const bool canRehash = computeOlderHashes && bytesTMEM.size() >= 4096;
    std::vector<std::pair<uint32_t, uint64_t>> keys;
    for (uint32_t version : map.usedHashVersions) {
        uint64_t key = hash;
        if (canRehash && version < currentTextureHashVersion) {
            key = hashTMEM(bytesTMEM.data(), loadTile, uint16_t(width), uint16_t(height), tlut, version);
        }
        keys.emplace_back(version, key);
    }
    const size_t packs = std::min(map.resolvedPathMaps.size(), map.fileSystemHashVersions.size());
    for (size_t i = packs; i-- > 0;) {
        const uint32_t version = map.fileSystemHashVersions[i];
        const auto k = std::find_if(keys.begin(), keys.end(), [&](const auto& p) { return p.first == version; });
        if (k == keys.end()) continue;
        if (onlyHash != 0 && onlyHash != k->second) continue;
        const auto found = map.resolvedPathMaps[i].find(k->second);
        if (found == map.resolvedPathMaps[i].end()) continue;
        ReplacementResolvedPath check = found->second;
        check.hash = hash;
        checks.push_back(std::move(check));
        return;
    }
}

void TextureCache::setReplacementMemoryBudget(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(textureMapMutex);
    textureMap.replacementMap.memoryBudget = bytes;
}

}  // namespace Lumo
