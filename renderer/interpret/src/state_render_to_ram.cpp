// Render to RAM: the display-list thread records and runs the GPU work of a
// workload itself, pair by pair, and writes the pixels back into RDRAM, so
// that a pair sampling an earlier framebuffer and the game's own reads of
// framebuffer memory find finished pictures. Pairs are recorded in batches:
// a batch ends before a pair that samples a framebuffer (every pair after
// the first when copies are not made on the GPU).
#include <algorithm>
#include <set>

#include "lumo/app/configurations.h"
#include "lumo/interpret/state.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace state_render_to_ram_detail {

// The images of a pair that drew something, and the rows it drew.
struct PairFramebuffers {
    uint32_t drawnHeight = 0;
    uint32_t colorWidth = 0;
    uint32_t depthWidth = 0;  // 0: no depth drawn
    Framebuffer* color = nullptr;
    Framebuffer* depth = nullptr;
    uint32_t drawnTop = 0;
    uint32_t drawnBottom = 0;
    uint32_t depthTop = 0;
    uint32_t depthBottom = 0;
};

struct PairTargets {
    RenderTarget* color = nullptr;
    RenderTarget* depth = nullptr;  // the dummy target without a depth image
};

uint32_t rowOf(int edge) { return static_cast<uint32_t>(std::max(edge, 0)); }

class RenderToRAM {
public:
    RenderToRAM(State& s, Workload& w, RenderWorker* worker, ShaderLibrary& library)
        : s(s), w(w), worker(worker), library(library) {}

    void run() {
        setupTargets();
        if (s.references.textureCache != nullptr) s.references.textureCache->lockTextures();
        startFrame();
        const bool copyWithGPU = s.references.emulatorConfig == nullptr || s.references.emulatorConfig->copyWithGPU;
        for (uint32_t i = 0; i < w.fbPairCount; i++) {
            FramebufferPair& pair = w.fbPairs[i];
            if (!copyWithGPU) pair.samplesFramebuffer = i > 0;
            if (pair.samplesFramebuffer) {
                recordPairs(i);
                startFrame();
            }
            s.replayLoads(w, i, loadCursor, tileCursor);
        }
        recordPairs(w.fbPairCount);
        if (s.references.textureCache != nullptr) s.references.textureCache->unlockTextures();
    }

    // False when the pair drew nothing.
    bool getPairFramebuffers(uint32_t index, PairFramebuffers& f) {
        const FramebufferPair& pair = w.fbPairs[index];
        if (pair.drawnArea.isEmpty() || pair.colorSiz == 0) return false;
        f.drawnHeight = rowOf(pair.drawnArea.bottom(true));
        f.colorWidth = pair.colorWidth;
        if (f.drawnHeight < 2) f.colorWidth = std::min(f.colorWidth, rowOf(pair.drawnArea.right(true)));
        f.color = &s.framebufferManager.get(pair.colorAddress, pair.colorSiz, pair.colorWidth, f.drawnHeight);
        f.drawnTop = rowOf(pair.drawnArea.top(false));
        f.drawnBottom = f.drawnHeight;
        f.depthWidth = 0;
        f.depth = nullptr;
        if (pair.depthTest || pair.depthWrite) {
            if (!pair.depthDrawnArea.isNull()) {
                f.depthWidth = pair.colorWidth;
                if (f.drawnHeight <= 1) f.depthWidth = std::min(f.depthWidth, rowOf(pair.depthDrawnArea.right(true)));
                f.depthTop = rowOf(pair.depthDrawnArea.top(false));
                f.depthBottom = rowOf(pair.depthDrawnArea.bottom(true));
            }
            f.depth = &s.framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, f.drawnHeight);
            f.depth->hasDepth = true;
        }
        return true;
    }

private:
    // Targets of every pair that drew, grown (never shrunk) to the largest
    // width and height the pair needs.
    void setupTargets() {
        targets.assign(w.fbPairCount, PairTargets());
        std::set<RenderTarget*> resized;
        const auto grow = [&](RenderTarget& target, uint32_t width, uint32_t height, Framebuffer* fb) {
            if (target.texture != nullptr && target.width >= width && target.height >= height) return;
            target.resize(worker, std::max(target.width, width), std::max(target.height, height));
            resized.insert(&target);
            if (fb != nullptr) fb->copiedHeight = 0;
        };
        for (uint32_t p = 0; p < w.fbPairCount; p++) {
            PairFramebuffers f;
            if (!getPairFramebuffers(p, f)) continue;
            const FramebufferPair& pair = w.fbPairs[p];
            RenderTarget& color = s.renderTargetManager.get(
                RenderTargetKey(pair.colorAddress, pair.colorWidth, pair.colorSiz, renderTargetUsageColor));
            RenderTarget* depth = nullptr;
            if (f.depth != nullptr) {
                depth = &s.renderTargetManager.get(
                    RenderTargetKey(pair.depthAddress, pair.colorWidth, 2, renderTargetUsageDepth));
            } else {
                if (s.dummyDepthTarget == nullptr) {
                    s.dummyDepthTarget = std::make_unique<RenderTarget>(
                        0, renderTargetUsageDepth, s.renderTargetManager.multisampling, s.renderTargetManager.usesHDR);
                }
                depth = s.dummyDepthTarget.get();
            }
            const uint32_t width = std::max({f.color->width, color.width, depth->width});
            const uint32_t height = std::max({f.drawnHeight, color.height, depth->height});
            grow(color, width, height, f.color);
            grow(*depth, width, height, f.depth);
            targets[p] = {&color, depth};
        }
        if (s.renderFramebuffers != nullptr) {
            for (RenderTarget* target : resized) s.renderFramebuffers->destroyAllWithTarget(target);
        }
    }

    // Begins a batch: a new command list and frame of the framebuffer renderer.
    void startFrame() {
        s.framebufferManager.texturePool.releaseAll();
        worker->commandList->begin();
        s.framebufferRenderer->createDummyTargets(worker, 0, w.ditherNoiseStrength,
                                                  s.renderTargetManager.multisampling);
        passCounter = 0;
    }

    void recordOperations(const std::vector<FramebufferOperation>& operations) {
        if (operations.empty()) return;
        s.framebufferManager.recordOperations(worker, s.framebufferManager.texturePool, noSnapshots, library,
                                              s.references.textureCache, operations, s.renderTargetManager,
                                              {1.0f, 1.0f}, 0, w.serial, &w.framebufferChanges);
    }

    // Brings the rows of `fb` not yet taken from RDRAM into its target;
    // first clears or reinterprets what the target holds. `kind` is the
    // target's, `fmt` the image's format.
    bool prepareTarget(Framebuffer& fb, RenderTarget& target, bool modified, uint32_t kind, uint8_t fmt) {
        const uint32_t otherKind = kind == renderTargetUsageColor ? renderTargetUsageDepth : renderTargetUsageColor;
        const bool lastWrittenAsOther = fb.lastWriteType != 0 && fb.lastWriteType != kind;
        bool copied = false;
        if (modified) {
            fb.lastWriteType = 0;
        } else if (lastWrittenAsOther) {
            RenderTarget* source =
                s.renderTargetManager.find(RenderTargetKey(fb.addressStart, fb.width, fb.siz, otherKind));
            if (source != nullptr && !source->isNull()) {
                target.copyFromTarget(worker, source, 0, 0, static_cast<int32_t>(fb.width),
                                      static_cast<int32_t>(fb.height), &library);
                fb.lastWriteType = 0;
                copied = true;
            }
        }
        if ((fb.copiedHeight == 0 && !copied) || modified) {
            if (kind == renderTargetUsageColor) {
                target.clearColor(worker);
            } else {
                target.clearDepth(worker);
            }
            fb.copiedHeight = 0;
        }
        bool drawn = false;
        if (fb.copiedHeight < fb.height) {
            PooledTexture* pooled = fb.uploadDirect(worker, s.framebufferManager.texturePool, kind, fmt,
                                                    s.rdram + fb.addressStart, fb.height, library);
            if (pooled != nullptr) {
                target.copyFromTexture(worker, *pooled, fb.width, fb.height, fb.copiedHeight, &library);
                drawn = true;
            }
            fb.copiedHeight = fb.height;
        }
        return drawn;
    }

    // Records and runs the pairs from recordedPairs to n - 1, then writes
    // their pixels into RDRAM.
    void recordPairs(uint32_t n) {
        std::set<RenderTarget*> resized;
        for (uint32_t j = recordedPairs; j < n; j++) {
            FramebufferPair& pair = w.fbPairs[j];
            s.framebufferManager.setupOperations(worker, pair.operations, {1.0f, 1.0f}, s.renderTargetManager, resized);
            s.framebufferManager.setupOperations(worker, pair.postOperations, {1.0f, 1.0f}, s.renderTargetManager,
                                                 resized);
        }
        if (s.renderFramebuffers == nullptr) {
            s.renderFramebuffers = std::make_unique<RenderFramebufferManager>(s.references.device);
        }
        for (RenderTarget* target : resized) s.renderFramebuffers->destroyAllWithTarget(target);

        std::vector<uint32_t> recorded;
        for (uint32_t j = recordedPairs; j < n; j++) {
            PairFramebuffers f;
            if (!getPairFramebuffers(j, f) || targets[j].color == nullptr) continue;
            const FramebufferPair& pair = w.fbPairs[j];
            RenderTarget* color = targets[j].color;
            RenderTarget* depth = targets[j].depth;
            RenderFramebufferKey key;
            key.colorKey = RenderTargetKey(pair.colorAddress, pair.colorWidth, pair.colorSiz, renderTargetUsageColor);
            if (f.depth != nullptr) {
                key.depthKey = RenderTargetKey(pair.depthAddress, pair.colorWidth, 2, renderTargetUsageDepth);
            }
            FramebufferPairParams params;
            params.worker = worker;
            params.storage = &s.renderFramebuffers->get(key, color, depth);
            params.workload = &w;
            params.pairIndex = j;
            params.fbWidth = pair.colorWidth;
            params.scaledWidth = color->width;
            params.scaledHeight = color->height;
            params.rasterShaderCache = s.references.rasterShaderCache;
            if (s.references.emulatorConfig != nullptr) {
                params.ditherNoise = s.references.emulatorConfig->ditherNoise;
                params.negativeDitherNoise = s.references.emulatorConfig->ditherNoiseNegative;
            }
            s.framebufferRenderer->recordFramebufferPair(params);
            recorded.push_back(j);
        }

        // The draw tiles of the pairs replayed so far take their textures'
        // slots, marked used in this frame.
        if (TextureCache* cache = s.references.textureCache; cache != nullptr) {
            cache->waitForGPUUploads();
            s.framebufferRenderer->takeTextureSnapshot(*cache);
            const size_t tiles = std::min({size_t(tileCursor), w.drawCallTiles.size(), w.gpuTiles.size()});
            s.framebufferRenderer->resolveDrawTiles(w.drawCallTiles.data(), tiles, w.gpuTiles.data(),
                                                    s.framebufferManager, *cache, w.serial);
        }
        s.framebufferRenderer->submitDrawCallUploads(worker);
        std::vector<BufferUploader*> uploaders;
        VertexTransformPass* transform = nullptr;
        if (!drawDataRecorded) {
            if (s.references.drawDataUploader != nullptr) uploaders.push_back(s.references.drawDataUploader);
            transform = s.vertexProcessor.get();
            drawDataRecorded = true;
        }
        s.framebufferRenderer->recordBufferUploads(worker, uploaders, transform);

        struct Readback {
            Framebuffer* fb;
            uint32_t width, first, end;
        };
        std::vector<Readback> readbacks;
        size_t next = 0;
        for (uint32_t j = recordedPairs; j < n; j++) {
            FramebufferPair& pair = w.fbPairs[j];
            recordOperations(pair.operations);
            PairFramebuffers f;
            if (next < recorded.size() && recorded[next] == j && getPairFramebuffers(j, f)) {
                next++;
                RenderTarget& color = *targets[j].color;
                RenderTarget* depth = targets[j].depth;
                prepareTarget(*f.color, color, pair.colorModified, renderTargetUsageColor, pair.colorFmt);
                bool depthWasColor = false;
                bool depthRowsDrawn = false;
                if (f.depth != nullptr) {
                    depthWasColor = f.depth->lastWriteType == renderTargetUsageColor;
                    depthRowsDrawn = prepareTarget(*f.depth, *depth, pair.depthModified, renderTargetUsageDepth, 5);
                }

                s.framebufferRenderer->recordRenderPass(worker, passCounter++);
                const uint64_t stamp = s.framebufferManager.nextWriteTimestamp();
                f.color->lastWriteRect.merge(pair.drawnArea);
                f.color->lastWriteType = renderTargetUsageColor;
                f.color->fmt = pair.colorFmt;
                f.color->writeStamp = stamp;
                if (f.depth != nullptr && (depthWasColor || depthRowsDrawn || pair.depthWrite)) {
                    f.depth->lastWriteRect.merge(pair.depthDrawnArea);
                    f.depth->lastWriteType = renderTargetUsageDepth;
                    f.depth->fmt = 5;
                    f.depth->writeStamp = stamp;
                }

                const uint32_t colorEnd = std::min(f.color->height, f.drawnBottom);
                if (f.drawnTop < colorEnd) {
                    f.color->recordReadback(worker, color, f.colorWidth, f.drawnTop, colorEnd, pair.colorFmt,
                                            static_cast<uint32_t>(s.readbackCounter++), library);
                    readbacks.push_back({f.color, f.colorWidth, f.drawnTop, colorEnd});
                }
                if (f.depth != nullptr && f.depthWidth > 0) {
                    const uint32_t depthEnd = std::min(f.depth->height, f.depthBottom);
                    if (f.depthTop < depthEnd) {
                        f.depth->recordReadback(worker, *depth, f.depthWidth, f.depthTop, depthEnd, 5,
                                                static_cast<uint32_t>(s.readbackCounter++), library);
                        readbacks.push_back({f.depth, f.depthWidth, f.depthTop, depthEnd});
                    }
                }
            }
            recordOperations(pair.postOperations);
        }

        worker->commandList->end();
        s.framebufferRenderer->waitForUploaders();
        for (BufferUploader* uploader : uploaders) uploader->wait();
        worker->execute();
        worker->wait();
        for (const Readback& r : readbacks) r.fb->writeReadbackToRAM(s.rdram, r.width, r.first, r.end);
        for (const Readback& r : readbacks) {
            if (r.fb->storage != nullptr) r.fb->storage->endFrame();
        }
        recordedPairs = n;
    }

    State& s;
    Workload& w;
    RenderWorker* worker;
    ShaderLibrary& library;
    const RAMSnapshotStore noSnapshots;
    std::vector<PairTargets> targets;
    uint32_t loadCursor = 0;
    uint32_t tileCursor = 0;
    uint32_t recordedPairs = 0;
    uint32_t passCounter = 0;
    bool drawDataRecorded = false;
};

}  // namespace state_render_to_ram_detail

void State::renderToRAM(Workload& w) {
    RenderWorker* worker = references.directWorker;
    if (worker == nullptr || framebufferRenderer == nullptr || vertexProcessor == nullptr ||
        references.shaderLibrary == nullptr) {
        return;
    }
    // Render to RAM draws the game frame itself: the current frame, whole.
    vertexProcessor->setup(w, 0.0f, 1.0f);
    state_render_to_ram_detail::RenderToRAM(*this, w, worker, *references.shaderLibrary).run();
}

}  // namespace Lumo
