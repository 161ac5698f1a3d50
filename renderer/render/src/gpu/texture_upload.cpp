// The "Lumo Texture" thread: batches of TMEM uploads copied on the copy queue,
// decoded into RGBA by the texture-decode program on the direct queue, checked
// against the loaded packs, and published in the texture map once the GPU has
// finished them.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "hostos/platform/platform.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace {

std::atomic<uint64_t> tmemTextureCounter{0};
std::atomic<uint64_t> rgbaTextureCounter{0};

}  // namespace

TextureCache::TextureCache(RenderWorker* direct, RenderWorker* copy, uint32_t streamThreadCount,
                           const ShaderLibrary* library)
    : shaderLibrary(library), directWorker(direct), copyWorker(copy) {
    (void)streamThreadCount;  // the stream threads are started by the pack loader's side
    copyCommandList = copyWorker->commandQueue->createCommandList(prism::RenderCommandListType::COPY);
    copyCommandFence = copyWorker->device->createCommandFence();
    copyCommandSemaphore = directWorker->device->createCommandSemaphore();
    prism::RenderPoolDesc poolDesc;
    poolDesc.heapType = prism::RenderHeapType::UPLOAD;
    poolDesc.useLinearAlgorithm = true;
    uploadBufferPool = directWorker->device->createPool(poolDesc);
    uploadThreadRunning = true;
    uploadThread = std::thread(&TextureCache::uploadThreadLoop, this);
}

void TextureCache::uploadThreadLoop() {
    hostos::platform::set_current_thread_name("Lumo Texture");

    struct ReplacementResult {
        uint64_t hash;
        Texture* texture;
        ReplacementShift shift;
        bool refcounted;
    };
    std::vector<TextureUpload> requests;
    std::vector<ReplacementResolvedPath> checks;
    std::vector<StreamResult> results;
    std::vector<std::pair<uint64_t, Texture*>> newTextures;
    std::vector<ReplacementResult> replacementResults;
    std::vector<prism::RenderTextureBarrier> beforeCopy, beforeDecode, afterDecode;
    std::vector<bool> decoded;
    std::vector<uint8_t> fileBytes;

    while (uploadThreadRunning) {
        requests.clear();
        checks.clear();
        results.clear();
        newTextures.clear();
        replacementResults.clear();
        beforeCopy.clear();
        beforeDecode.clear();
        afterDecode.clear();

        {
            std::unique_lock<std::mutex> lock(uploadQueueMutex);
            uploadQueueChanged.wait(lock, [this] {
                return !uploadThreadRunning || !uploadQueue.empty() || !replacementChecks.empty() ||
                       !streamResults.empty();
            });
            if (!uploadThreadRunning) break;
            requests = uploadQueue;
            checks = std::move(replacementChecks);
            replacementChecks.clear();
            results = std::move(streamResults);
            streamResults.clear();
        }

        // Textures the stream threads finished, and the checks that waited for them.
        if (!results.empty()) {
            std::lock_guard<std::mutex> lock(textureMapMutex);
            ReplacementMap& map = textureMap.replacementMap;
            for (StreamResult& result : results) {
                map.addLoadedTexture(result.texture, result.fileSystemIndex, result.relativePath, result.fromPreload);
                Texture* kept = map.getFromRelativePath(result.fileSystemIndex, result.relativePath);
                if (kept == result.texture) {
                    afterDecode.push_back({kept->texture.get(), prism::RenderTextureLayout::SHADER_READ});
                }
                if (result.fileSystemIndex < map.pendingStreamChecks.size()) {
                    auto& pending = map.pendingStreamChecks[result.fileSystemIndex];
                    const auto range = pending.equal_range(result.relativePath);
                    for (auto it = range.first; it != range.second; ++it) checks.push_back(it->second);
                    pending.erase(range.first, range.second);
                }
            }
        }

        const size_t n = requests.size();
        if (n == 0 && checks.empty() && afterDecode.empty()) continue;

        prism::RenderDevice* device = directWorker->device;
        {
            std::lock_guard<std::mutex> lock(uploadBufferMutex);
            while (tmemUploadBuffers.size() < n) {
                tmemUploadBuffers.push_back(
                    uploadBufferPool->createBuffer(prism::RenderBufferDesc::UploadBuffer(4096)));
            }
        }
        while (descriptorSets.size() < n)
            descriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device));

        prism::RenderCommandList* copyList = copyWorker->commandList.get();
        copyList->begin();
        for (size_t k = 0; k < n; k++) {
            TextureUpload& request = requests[k];
            auto* record = new Texture;
            record->creationFrame = request.creationFrame;
            record->width = request.width;
            record->height = request.height;
            record->format = prism::RenderFormat::R8_UINT;
            const uint32_t byteCount = uint32_t(request.bytesTMEM.size());
            record->tmem = device->createTexture(
                prism::RenderTextureDesc::Texture1D(std::max(1u, byteCount), 1, prism::RenderFormat::R8_UINT));
            record->bytesTMEM = request.bytesTMEM;
            record->loadTile = request.loadTile;
            record->tlut = request.tlut;
            record->decodeTMEM = request.decodeTMEM;
            newTextures.emplace_back(request.hash, record);
            // A texture the device refused is published without GPU data, so
            // that the key stays known; draws find no image to sample.
            if (record->tmem == nullptr) continue;
            record->tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
            if (byteCount > 0) {
                void* mapped = tmemUploadBuffers[k]->map();
                std::memcpy(mapped, request.bytesTMEM.data(), byteCount);
                tmemUploadBuffers[k]->unmap();
            }
            beforeCopy.push_back({record->tmem.get(), prism::RenderTextureLayout::COPY_DEST});
        }
        if (!beforeCopy.empty()) copyList->barriers(prism::RenderBarrierStage::COPY, beforeCopy);

        decoded.assign(n, false);
        for (size_t k = 0; k < n; k++) {
            const TextureUpload& request = requests[k];
            Texture* record = newTextures[k].second;
            addReplacementCheck(request.hash, request.width, request.height, request.tlut, request.loadTile,
                                request.bytesTMEM, request.decodeTMEM, checks, 0);
            if (record->tmem == nullptr) continue;
            const uint32_t byteCount = uint32_t(request.bytesTMEM.size());
            if (byteCount > 0) {
                copyList->copyTextureRegion(
                    prism::RenderTextureCopyLocation::Subresource(record->tmem.get(), 0),
                    prism::RenderTextureCopyLocation::PlacedFootprint(
                        tmemUploadBuffers[k].get(), prism::RenderFormat::R8_UINT, byteCount, 1, 1, byteCount));
            }
            beforeDecode.push_back({record->tmem.get(), prism::RenderTextureLayout::SHADER_READ});
            // An image of no texels has nothing to decode into.
            if (request.decodeTMEM && request.width > 0 && request.height > 0) {
                record->texture = device->createTexture(prism::RenderTextureDesc::Texture2D(
                    request.width, request.height, 1, prism::RenderFormat::R8G8B8A8_UNORM,
                    prism::RenderTextureFlag::STORAGE));
                if (record->texture == nullptr) continue;
                record->format = prism::RenderFormat::R8G8B8A8_UNORM;
                decoded[k] = true;
                record->texture->setName("Texture Cache RGBA32 #" + std::to_string(rgbaTextureCounter++));
                TextureDecodeDescriptorSet& set = *descriptorSets[k];
                set.set->setTexture(set.TMEM, record->tmem.get(), prism::RenderTextureLayout::SHADER_READ);
                set.set->setTexture(set.RGBA32, record->texture.get(), prism::RenderTextureLayout::GENERAL);
                beforeDecode.push_back({record->texture.get(), prism::RenderTextureLayout::GENERAL});
            }
        }

        // The checks: loaded replacements, streams with their low-mip
        // placeholder, and files loaded here when their operation says so.
        for (const ReplacementResolvedPath& check : checks) {
            Texture* result = nullptr;
            Texture* placeholder = nullptr;
            std::lock_guard<std::mutex> lock(textureMapMutex);
            ReplacementMap& map = textureMap.replacementMap;
            result = map.getFromRelativePath(check.fileSystemIndex, check.relativePath);
            if (result == nullptr && check.resolvedOperation == ReplacementOperation::Stream) {
                const auto low = map.lowMipCacheTextures.find(check.relativePath);
                if (low != map.lowMipCacheTextures.end()) {
                    placeholder = low->second.texture;
                    if (!low->second.transitioned) {
                        afterDecode.push_back({placeholder->texture.get(), prism::RenderTextureLayout::SHADER_READ});
                        low->second.transitioned = true;
                    }
                }
                if (check.fileSystemIndex < map.streamRequestedPaths.size() &&
                    check.fileSystemIndex < map.pendingStreamChecks.size()) {
                    if (map.streamRequestedPaths[check.fileSystemIndex].insert(check.relativePath).second) {
                        {
                            std::lock_guard<std::mutex> queueLock(streamDescQueueMutex);
                            streamDescQueue.push_back({check.fileSystemIndex, check.relativePath, false});
                        }
                        streamDescQueueChanged.notify_all();
                    }
                    map.pendingStreamChecks[check.fileSystemIndex].emplace(check.relativePath, check);
                }
                result = placeholder;
            } else if (result == nullptr) {
                if (check.fileSystemIndex >= map.fileSystems.size() ||
                    map.fileSystems[check.fileSystemIndex] == nullptr) {
                    continue;
                }
                const FileSystem& files = *map.fileSystems[check.fileSystemIndex];
                const uint64_t size = files.fileSize(check.relativePath);
                if (size == 0) continue;
                fileBytes.resize(size);
                if (!files.readFile(check.relativePath, fileBytes.data(), size)) continue;
                replacementUploadBuffers.emplace_back();
                result = loadTextureFromBytes(copyWorker->device, copyList, fileBytes, replacementUploadBuffers.back());
                if (result == nullptr) continue;
                map.addLoadedTexture(result, check.fileSystemIndex, check.relativePath,
                                     check.resolvedOperation == ReplacementOperation::Preload);
                afterDecode.push_back({result->texture.get(), prism::RenderTextureLayout::SHADER_READ});
                // A path loaded meanwhile keeps its first texture.
                result = map.getFromRelativePath(check.fileSystemIndex, check.relativePath);
            }
            if (result != nullptr) {
                const bool refcounted =
                    check.resolvedOperation != ReplacementOperation::Preload && result != placeholder;
                replacementResults.push_back({check.hash, result, check.resolvedShift, refcounted});
            }
        }

        copyList->end();
        prism::RenderCommandSemaphore* semaphore = copyCommandSemaphore.get();
        const prism::RenderCommandList* copyLists[] = {copyList};
        copyWorker->commandQueue->executeCommandLists(copyLists, {}, {&semaphore, 1});

        prism::RenderCommandList* directList = directWorker->commandList.get();
        directList->begin();
        if (!beforeDecode.empty()) {
            directList->barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, beforeDecode);
        }
        for (size_t k = 0; k < n; k++) {
            const TextureUpload& request = requests[k];
            if (!decoded[k]) continue;
            Texture* record = newTextures[k].second;
            TextureDecodeCB constants;
            constants.Resolution[0] = request.width;
            constants.Resolution[1] = request.height;
            constants.fmt = request.loadTile.fmt;
            constants.siz = request.loadTile.siz;
            constants.address = uint32_t(request.loadTile.tmem) * 8;
            constants.stride = uint32_t(request.loadTile.line) * 8;
            constants.tlut = request.tlut;
            constants.palette = request.loadTile.palette;
            directList->setPipeline(shaderLibrary->textureDecode.pipeline.get());
            directList->setComputePipelineLayout(shaderLibrary->textureDecode.layout.get());
            directList->setComputePushConstants(0, &constants);
            directList->setComputeDescriptorSet(descriptorSets[k]->set.get(), 0);
            directList->dispatch((request.width + 7) / 8, (request.height + 7) / 8, 1);
            afterDecode.push_back({record->texture.get(), prism::RenderTextureLayout::SHADER_READ});
        }
        if (!afterDecode.empty()) directList->barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, afterDecode);
        directList->end();
        const prism::RenderCommandList* directLists[] = {directList};
        directWorker->commandQueue->executeCommandLists(directLists, {&semaphore, 1}, {},
                                                        directWorker->commandFence.get());
        directWorker->commandQueue->waitForCommandFence(directWorker->commandFence.get());

        replacementUploadBuffers.clear();

        {
            std::lock_guard<std::mutex> lock(textureMapMutex);
            for (auto& [hash, record] : newTextures) {
                // A key published by an earlier batch keeps its slot; the copy
                // made for the repeated request is not needed.
                if (textureMap.hashMap.count(hash) != 0) {
                    textureMap.evictedTextures.push_back(record);
                    continue;
                }
                textureMap.add(hash, record->creationFrame, record);
            }
            for (const ReplacementResult& r : replacementResults) {
                textureMap.replace(r.hash, r.texture, r.shift == ReplacementShift::Half, r.refcounted);
            }
            textureMap.replacementMap.evict(textureMap.evictedTextures);
        }

        {
            std::lock_guard<std::mutex> lock(uploadQueueMutex);
            uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + ptrdiff_t(n));
        }
        uploadQueueFinished.notify_all();
    }
}

}  // namespace Lumo
