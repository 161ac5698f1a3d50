#include "lumo/render/replacement_packs.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "lumo/render_worker.h"

namespace Lumo {

namespace fs = std::filesystem;

namespace {

constexpr const char* DatabaseName = "lumo.json";
constexpr const char* LowMipCacheName = "lumo-low-mip-cache.bin";
constexpr uint32_t HighestHashVersion = 5;

std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// Stream threads.

class StreamThread {
public:
    StreamThread(ReplacementPacks& packs, prism::RenderDevice* device)
        : worker(std::make_unique<RenderWorker>(device, "Lumo Stream Worker", prism::RenderCommandListType::COPY)),
          packs(packs) {
        running = true;
        thread = std::thread([this] { loop(); });
    }

    ~StreamThread() {
        {
            std::lock_guard lock(packs.cache.streamDescQueueMutex);
            running = false;
        }
        packs.cache.streamDescQueueChanged.notify_all();
        thread.join();
        uploadBuffer.reset();
        worker.reset();
    }

private:
    void loop() {
        pthread_setname_np(pthread_self(), "Lumo Stream");
        // Below normal, so that loads never compete with emulation and drawing.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
        TextureCache& cache = packs.cache;
        std::vector<uint8_t> bytes;
        while (running) {
            StreamDescription description;
            {
                std::unique_lock lock(cache.streamDescQueueMutex);
                packs.activeStreamThreads -= 1;
                cache.streamDescQueueChanged.wait(lock, [&] { return !running || !cache.streamDescQueue.empty(); });
                packs.activeStreamThreads += 1;
                if (!cache.streamDescQueue.empty()) {
                    // The newest request first: what just came on screen.
                    description = std::move(cache.streamDescQueue.back());
                    cache.streamDescQueue.pop_back();
                }
            }
            if (description.relativePath.empty()) continue;
            const auto start = std::chrono::steady_clock::now();
            const auto& fileSystems = cache.textureMap.replacementMap.fileSystems;
            bool read = false;
            if (description.fileSystemIndex < fileSystems.size()) {
                read = fileSystems[description.fileSystemIndex]->readWholeFile(description.relativePath, bytes);
            }
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            {
                std::lock_guard lock(packs.streamStatsMutex);
                packs.streamLoadTime += static_cast<uint64_t>(elapsed.count());
                packs.streamLoadCount += 1;
            }
            if (!read || !worker->valid() || !worker->beginCommandList()) continue;
            Texture* texture =
                TextureCache::loadTextureFromBytes(worker->device, worker->commandList.get(), bytes, uploadBuffer);
            if (texture == nullptr) {
                worker->commandList->end();
                continue;
            }
            if (!worker->executeAndWait()) {
                delete texture;
                continue;
            }
            {
                std::lock_guard lock(cache.uploadQueueMutex);
                cache.streamResults.push_back(
                    {texture, description.fileSystemIndex, description.relativePath, description.fromPreload});
            }
            cache.uploadQueueChanged.notify_all();
        }
    }

    std::unique_ptr<RenderWorker> worker;
    ReplacementPacks& packs;
    std::thread thread;
    std::atomic<bool> running{false};
    std::unique_ptr<prism::RenderBuffer> uploadBuffer;
};

// Packs.

ReplacementPacks::ReplacementPacks(TextureCache& cache, uint32_t streamThreadCount) : cache(cache) {
    if (cache.directWorker == nullptr) return;
    activeStreamThreads = static_cast<int32_t>(streamThreadCount);
    for (uint32_t i = 0; i < streamThreadCount; i++) {
        streamThreads.push_back(std::make_unique<StreamThread>(*this, cache.directWorker->device));
    }
}

ReplacementPacks::~ReplacementPacks() {
    waitForAllStreamThreads(true);
    streamThreads.clear();
}

void ReplacementPacks::waitForAllStreamThreads(bool clearQueue) {
    if (clearQueue) {
        std::lock_guard lock(cache.streamDescQueueMutex);
        cache.streamDescQueue.clear();
    }
    while (true) {
        {
            // A request just queued is not taken yet while every thread still
            // waits: the queue must be empty too.
            std::lock_guard lock(cache.streamDescQueueMutex);
            if (activeStreamThreads <= 0 && (cache.streamDescQueue.empty() || streamThreads.empty())) return;
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    }
}

uint64_t ReplacementPacks::getAverageStreamingTime() {
    std::lock_guard lock(streamStatsMutex);
    return streamLoadTime == 0 ? 0 : streamLoadTime / streamLoadCount;
}

ReplacementPacks::MemoryStats ReplacementPacks::getReplacementMemoryStats() {
    std::lock_guard lock(cache.textureMapMutex);
    const ReplacementMap& map = cache.textureMap.replacementMap;
    return {map.usedBytes, map.cachedBytes, map.memoryBudget};
}

void ReplacementPacks::unloadReplacements() {
    waitForAllStreamThreads(true);
    {
        std::lock_guard lock(streamStatsMutex);
        streamLoadTime = 0;
        streamLoadCount = 0;
    }
    {
        std::lock_guard lock(cache.uploadQueueMutex);
        for (StreamResult& result : cache.streamResults) delete result.texture;
        cache.streamResults.clear();
    }
    std::lock_guard lock(cache.textureMapMutex);
    ReplacementMap& map = cache.textureMap.replacementMap;
    map.streamRequestedPaths.clear();
    map.streamRequestedPaths.shrink_to_fit();
    map.pendingStreamChecks.clear();
    map.pendingStreamChecks.shrink_to_fit();
    cache.textureMap.clearReplacements();
    map.clear(cache.textureMap.evictedTextures);
}

bool ReplacementPacks::loadReplacementDirectory(const ReplacementDirectory& directory) {
    return loadReplacementDirectories({directory});
}

bool ReplacementPacks::loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories) {
    unloadReplacements();
    std::unique_lock lock(cache.textureMapMutex);
    ReplacementMap& map = cache.textureMap.replacementMap;
    map.directories = directories;

    std::vector<std::unique_ptr<FileSystem>> fileSystems;
    bool singleFolder = false;
    for (const ReplacementDirectory& directory : directories) {
        std::error_code error;
        const fs::file_status status = fs::status(directory.path, error);
        if (fs::is_regular_file(status)) {
            std::unique_ptr<FileSystem> zip = FileSystemZip::create(directory.path, directory.zipBasePath);
            if (zip == nullptr) {
                std::fprintf(stderr, "Failed to load file system as a pack for replacements.\n");
                return false;
            }
            fileSystems.push_back(std::move(zip));
        } else if (fs::is_directory(status)) {
            fileSystems.push_back(FileSystemDirectory::create(directory.path));
            singleFolder = directories.size() == 1;
        } else {
            std::fprintf(stderr, "Failed to identify what type of filesystem the path is.\n");
            return false;
        }
    }
    // A folder without a usable database is edited from an empty one, never
    // from the database of packs loaded before.
    if (singleFolder) map.database = ReplacementDatabase();
    const size_t packCount = fileSystems.size();
    std::vector<std::unordered_map<uint64_t, ReplacementResolvedPath>> resolvedPathMaps(packCount);
    std::vector<uint32_t> hashVersions(packCount, 0);
    std::vector<std::unordered_set<std::string>> requestedPaths(packCount);
    std::set<uint32_t> usedVersions;

    // The low-mip caches of every pack go up in one submission.
    prism::RenderCommandList* commandList = cache.copyCommandList.get();
    prism::RenderDevice* device = cache.copyWorker != nullptr ? cache.copyWorker->device : nullptr;
    const bool recording = commandList != nullptr && device != nullptr && commandList->begin();
    std::vector<std::unique_ptr<prism::RenderBuffer>> lowMipUploadBuffers;
    uint64_t lowMipBytes = 0;
    std::vector<uint8_t> databaseBytes;
    std::vector<uint8_t> lowMipBytesRead;
    for (size_t i = packCount; i-- > 0;) {
        FileSystem& fileSystem = *fileSystems[i];
        const auto index = static_cast<uint32_t>(i);
        try {
            if (fileSystem.readWholeFile(DatabaseName, databaseBytes)) {
                ReplacementDatabase database = ReplacementDatabase::read(databaseBytes.data(), databaseBytes.size());
                const uint32_t version = database.configuration.hashVersion;
                if (version <= HighestHashVersion) {
                    database.resolvePaths(fileSystem, index, resolvedPathMaps[i], requestedPaths[i]);
                    hashVersions[i] = version;
                    usedVersions.insert(version);
                    if (singleFolder) map.database = std::move(database);
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "JSON parsing error: %s\n", e.what());
        }
        if (recording && fileSystem.readWholeFile(LowMipCacheName, lowMipBytesRead)) {
            lowMipUploadBuffers.emplace_back();
            if (!readLowMipCache(device, commandList, lowMipBytesRead.data(), lowMipBytesRead.size(),
                                 lowMipUploadBuffers.back(), map.lowMipCacheTextures, lowMipBytes)) {
                std::fprintf(stderr, "Failed to load low mip cache.\n");
            }
        }
    }
    if (recording && commandList->end() && !map.lowMipCacheTextures.empty()) {
        prism::RenderCommandQueue* queue = cache.copyWorker->commandQueue.get();
        if (queue->executeCommandLists(commandList, cache.copyCommandFence.get()) &&
            queue->waitForCommandFence(cache.copyCommandFence.get())) {
            map.usedBytes += lowMipBytes;
            map.cachedBytes += lowMipBytes;
        }
    }
    lowMipUploadBuffers.clear();

    map.usedHashVersions.assign(usedVersions.begin(), usedVersions.end());
    map.fileSystems = std::move(fileSystems);
    map.resolvedPathMaps = std::move(resolvedPathMaps);
    map.fileSystemHashVersions = std::move(hashVersions);
    map.streamRequestedPaths = std::move(requestedPaths);
    map.pendingStreamChecks.assign(packCount, {});
    map.singleFolder = singleFolder;

    bool queued = false;
    {
        std::lock_guard streamLock(cache.streamDescQueueMutex);
        for (size_t i = 0; i < packCount; i++) {
            for (const std::string& path : map.streamRequestedPaths[i]) {
                cache.streamDescQueue.push_back({static_cast<uint32_t>(i), path, true});
                queued = true;
            }
        }
    }
    if (queued) {
        cache.streamDescQueueChanged.notify_all();
        waitForAllStreamThreads(false);
    }
    // The checks read the packs' tables under the replacement lock themselves.
    lock.unlock();
    refreshReplacementChecks(true, std::nullopt);
    return true;
}

void ReplacementPacks::refreshReplacementChecks(bool discardPending, std::optional<uint64_t> hashFilter) {
    if (discardPending) {
        std::lock_guard lock(cache.uploadQueueMutex);
        cache.replacementChecks.clear();
    }
    struct Cached {
        uint64_t hash;
        uint32_t width, height, tlut;
        LoadTile loadTile;
        std::vector<uint8_t> bytesTMEM;
        bool decodeTMEM;
    };
    std::vector<Cached> cached;
    {
        std::lock_guard lock(cache.textureMapMutex);
        const TextureMap& map = cache.textureMap;
        for (uint32_t i = 0; i < map.slotCount(); i++) {
            const Texture* t = map.textures[i];
            if (t == nullptr) continue;
            cached.push_back({map.hashes[i], t->width, t->height, t->tlut, t->loadTile, t->bytesTMEM, t->decodeTMEM});
        }
    }
    std::vector<ReplacementResolvedPath> checks;
    for (const Cached& c : cached) {
        cache.addReplacementCheck(c.hash, c.width, c.height, c.tlut, c.loadTile, c.bytesTMEM, c.decodeTMEM, checks,
                                  hashFilter.value_or(0));
    }
    {
        std::lock_guard lock(cache.uploadQueueMutex);
        cache.replacementChecks.insert(cache.replacementChecks.end(), checks.begin(), checks.end());
    }
    cache.uploadQueueChanged.notify_all();
}

bool ReplacementPacks::addManualReplacement(uint64_t hash, const std::string& relativePath, ReplacementShift shift) {
    waitForAllStreamThreads(false);
    cache.waitForGPUUploads();
    std::lock_guard lock(cache.textureMapMutex);
    ReplacementMap& map = cache.textureMap.replacementMap;
    if (!map.singleFolder || map.fileSystems.empty()) return false;
    // Pack paths use "/" on every host.
    const std::string path = slashes(relativePath);
    std::vector<uint8_t> bytes;
    if (!map.fileSystems[0]->readWholeFile(path, bytes)) return false;
    Texture* decoded = nullptr;
    if (map.getFromRelativePath(0, path) == nullptr) {
        prism::RenderCommandList* commandList = cache.copyCommandList.get();
        if (commandList == nullptr || cache.copyWorker == nullptr || !commandList->begin()) return false;
        std::unique_ptr<prism::RenderBuffer> uploadBuffer;
        decoded = TextureCache::loadTextureFromBytes(cache.copyWorker->device, commandList, bytes, uploadBuffer);
        prism::RenderCommandQueue* queue = cache.copyWorker->commandQueue.get();
        const bool ran = commandList->end() && decoded != nullptr &&
                         queue->executeCommandLists(commandList, cache.copyCommandFence.get()) &&
                         queue->waitForCommandFence(cache.copyCommandFence.get());
        if (!ran) {
            delete decoded;
            return false;
        }
    }
    ReplacementTexture entry;
    entry.path = stripKnownExtension(path);
    entry.hashes.lumo = hashToString(hash);
    entry.operation = ReplacementOperation::Auto;
    entry.shift = shift;
    map.database.addTexture(entry);
    ReplacementResolvedPath record;
    record.fileSystemIndex = 0;
    record.hash = hash;
    record.relativePath = path;
    record.resolvedOperation = map.database.resolveOperation(entry.path, ReplacementOperation::Auto);
    record.operation = ReplacementOperation::Auto;
    record.resolvedShift = map.database.resolveShift(entry.path, shift);
    record.shift = shift;
    map.resolvedPathMaps[0][hash] = record;
    {
        std::lock_guard uploadLock(cache.uploadQueueMutex);
        if (decoded != nullptr) {
            cache.streamResults.push_back({decoded, 0, path, false});
            map.pendingStreamChecks[0].emplace(path, record);
        } else {
            cache.replacementChecks.push_back(record);
        }
    }
    cache.uploadQueueChanged.notify_all();
    return true;
}

void ReplacementPacks::removeUnresolvedReplacementEntries() {
    std::lock_guard lock(cache.textureMapMutex);
    ReplacementMap& map = cache.textureMap.replacementMap;
    if (!map.singleFolder || map.resolvedPathMaps.empty()) return;
    const auto& resolved = map.resolvedPathMaps[0];
    std::vector<ReplacementTexture> kept;
    for (const ReplacementTexture& texture : map.database.textures) {
        const auto it = resolved.find(hashFromString(texture.hashes.lumo));
        if (!texture.path.empty() || (it != resolved.end() && !it->second.relativePath.empty())) {
            kept.push_back(texture);
        }
    }
    map.database.textures = std::move(kept);
    map.database.rebuildHashIndex();
}

void ReplacementPacks::resolvePackZeroAgain() {
    ReplacementMap& map = cache.textureMap.replacementMap;
    if (map.resolvedPathMaps.empty()) return;
    for (auto& [hash, record] : map.resolvedPathMaps[0]) {
        record.resolvedOperation = map.database.resolveOperation(record.relativePath, record.operation);
        record.resolvedShift = map.database.resolveShift(record.relativePath, record.shift);
    }
}

void ReplacementPacks::editDefaults(const std::function<void(ReplacementConfiguration&)>& edit) {
    {
        std::lock_guard lock(cache.textureMapMutex);
        ReplacementMap& map = cache.textureMap.replacementMap;
        if (!map.singleFolder) return;
        edit(map.database.configuration);
        resolvePackZeroAgain();
    }
    refreshReplacementChecks(false, std::nullopt);
}

void ReplacementPacks::editEntry(uint64_t hash, const std::function<void(ReplacementTexture&)>& edit) {
    {
        std::lock_guard lock(cache.textureMapMutex);
        ReplacementMap& map = cache.textureMap.replacementMap;
        if (!map.singleFolder) return;
        ReplacementTexture entry = map.database.getTexture(hash);
        if (entry.hashes.lumo.empty()) return;
        edit(entry);
        map.database.addTexture(entry);
        if (map.resolvedPathMaps.empty()) return;
        const auto it = map.resolvedPathMaps[0].find(hash);
        if (it == map.resolvedPathMaps[0].end()) return;
        ReplacementResolvedPath& record = it->second;
        record.operation = entry.operation;
        record.shift = entry.shift;
        record.resolvedOperation = map.database.resolveOperation(record.relativePath, record.operation);
        record.resolvedShift = map.database.resolveShift(record.relativePath, record.shift);
    }
    refreshReplacementChecks(false, hash);
}

void ReplacementPacks::setReplacementDefaultOperation(ReplacementOperation operation) {
    editDefaults([&](ReplacementConfiguration& c) { c.defaultOperation = operation; });
}

void ReplacementPacks::setReplacementDefaultShift(ReplacementShift shift) {
    editDefaults([&](ReplacementConfiguration& c) { c.defaultShift = shift; });
}

void ReplacementPacks::setReplacementOperation(uint64_t hash, ReplacementOperation operation) {
    editEntry(hash, [&](ReplacementTexture& t) { t.operation = operation; });
}

void ReplacementPacks::setReplacementShift(uint64_t hash, ReplacementShift shift) {
    editEntry(hash, [&](ReplacementTexture& t) { t.shift = shift; });
}

bool ReplacementPacks::saveReplacementDatabase() {
    std::lock_guard lock(cache.textureMapMutex);
    const ReplacementMap& map = cache.textureMap.replacementMap;
    if (!map.singleFolder || map.directories.size() != 1) return false;
    return saveDatabaseToFolder(map.database, map.directories[0].path);
}

}  // namespace Lumo
