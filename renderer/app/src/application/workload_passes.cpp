// One display frame of a workload on the GPU: every framebuffer pair resolved
// to colour and depth render targets (grown as needed, with the rows the GPU
// has not drawn brought from RDRAM), the vertex transform and every pair's
// draws recorded into one command list, run on the workload worker and
// waited for, with the CPU and GPU time of the frame measured.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "lumo/app/workload_queue.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace workload_passes_detail {

DrawMatrix cameraMatrix(const float (&m)[4][4]) {
    DrawMatrix r;
    std::memcpy(r.m, m, sizeof(r.m));
    return r;
}

// The inspector's free camera in place of the view and projection of the
// perspective projections of workload `index` that the frame's perspective
// group at the camera's target index holds.
void applyFreeCamera(const InspectorCamera& camera, const Workload& w, uint32_t index, const TransformFrame& frame,
                     ViewTransformLists& lists) {
    if (!camera.enabled || camera.targetIndex >= frame.perspectiveGroups.size()) return;
    const DrawMatrix view = cameraMatrix(camera.view);
    const DrawMatrix projection = cameraMatrix(camera.projection);
    const DrawMatrix viewProjection = toDrawMatrix(toFloat4x4(view) * toFloat4x4(projection));
    for (const ProjectionGroupEntry& e : frame.perspectiveGroups[camera.targetIndex]) {
        if (e.workloadIndex != index || e.pairIndex >= w.fbPairs.size()) continue;
        const FramebufferPair& pair = w.fbPairs[e.pairIndex];
        if (e.projectionIndex >= pair.projections.size()) continue;
        const uint32_t t = pair.projections[e.projectionIndex].transformIndex;
        if (t >= lists.views.size() || t >= lists.projections.size() || t >= lists.viewProjections.size() ||
            t >= lists.previousViews.size() || t >= lists.previousProjections.size() ||
            t >= lists.previousViewProjections.size()) {
            continue;
        }
        lists.views[t] = lists.previousViews[t] = view;
        lists.projections[t] = lists.previousProjections[t] = projection;
        lists.viewProjections[t] = lists.previousViewProjections[t] = viewProjection;
    }
}

}  // namespace workload_passes_detail

void WorkloadQueue::reinterpret(RenderTarget& target, Framebuffer& record) {
    // What the other kind drew last is brought over before drawing on.
    RenderTargetManager& targetManager = *ext.sharedResources->renderTargetManager;
    RenderTarget* source =
        targetManager.find(RenderTargetKey(record.addressStart, record.width, record.siz, record.lastWriteType));
    if (source != nullptr && !source->isNull()) {
        const FixedRect& r = record.lastWriteRect;
        target.copyFromTarget(ext.worker, source, r.left(false), r.top(false), r.width(false, true),
                              r.height(false, true), ext.shaderLibrary);
    }
    record.lastWriteType = 0;
    record.lastWriteRect.reset();
}

void WorkloadQueue::prepareTarget(RenderTarget& target, Framebuffer& record, bool cleared, uint8_t fmt) {
    const uint32_t kind = target.usage;
    if (cleared) {
        record.lastWriteType = 0;
        record.lastWriteRect.reset();
        if (kind == renderTargetUsageColor) {
            target.clearColor(ext.worker);
        } else {
            target.clearDepth(ext.worker);
        }
        record.copiedHeight = 0;
    } else if (record.needsReinterpretation(kind)) {
        reinterpret(target, record);
    }
    if (record.copiedHeight < record.height) {
        PooledTexture* pooled =
            record.uploadDirect(ext.worker, ext.sharedResources->framebufferManager->texturePool, kind, fmt,
                                ext.rdram + record.addressStart, record.height, *ext.shaderLibrary);
        if (pooled != nullptr) {
            target.copyFromTexture(ext.worker, *pooled, record.width, record.height, record.copiedHeight,
                                   ext.shaderLibrary);
        }
        record.copiedHeight = record.height;
    }
}

std::array<float, 2> WorkloadQueue::pairScale(uint32_t index) {
    if (prepareFramebufferPair(index)) return {pairTargets.resolutionScale[0], pairTargets.resolutionScale[1]};
    return {frameParameters.resolutionScale[0], frameParameters.resolutionScale[1]};
}

bool WorkloadQueue::prepareFramebufferPair(uint32_t index) {
    Workload& workload = workloads[renderingSlot];
    const FramebufferPair& pair = workload.fbPairs[index];
    SharedFrameResources& shared = *ext.sharedResources;
    FramebufferManager& fbManager = *shared.framebufferManager;
    RenderTargetManager& targetManager = *shared.renderTargetManager;
    PairTargets& t = pairTargets;
    t = PairTargets();
    t.resolutionScale = frameParameters.resolutionScale;
    if (pair.drawnArea.isEmpty()) return false;
    t.colorWidth = pair.colorWidth;
    t.colorHeight = static_cast<uint32_t>(std::max(pair.drawnArea.bottom(true), 0));

    // A framebuffer much taller than the picture (an interlaced or
    // high-resolution image) renders at half the scale.
    const uint32_t viHeight = workload.viOutputHeight == 0 ? 240 : workload.viOutputHeight;
    uint32_t downsample = std::max<uint32_t>(1, frameParameters.downsampleMultiplier);
    if (2 * t.colorHeight >= 3 * viHeight && t.resolutionScale[1] >= 2.0f) {
        t.resolutionScale[0] = std::max(1.0f, t.resolutionScale[0] / 2.0f);
        t.resolutionScale[1] = std::max(1.0f, t.resolutionScale[1] / 2.0f);
        downsample = std::max<uint32_t>(1, downsample / 2);
    }

    if (pair.depthTest || pair.depthWrite) {
        t.depthFb = &fbManager.get(pair.depthAddress, 2, t.colorWidth, t.colorHeight);
        t.depthFb->hasDepth = true;
    }
    t.colorFb = &fbManager.get(pair.colorAddress, pair.colorSiz, t.colorWidth, t.colorHeight);
    t.fbKey.colorKey = RenderTargetKey(pair.colorAddress, t.colorWidth, pair.colorSiz, renderTargetUsageColor);
    t.colorTarget = &targetManager.get(t.fbKey.colorKey);

    const std::array<float, 2> fixed =
        RenderTarget::fixResolutionScale(t.colorWidth, {t.resolutionScale[0], t.resolutionScale[1]});
    t.resolutionScale[0] = fixed[0];
    const RenderTarget::ScaledSize scaled =
        RenderTarget::computeScaledSize(t.colorWidth, t.colorHeight, {t.resolutionScale[0], t.resolutionScale[1]});
    t.scaledWidth = scaled.width;
    t.scaledHeight = scaled.height;
    t.misalignmentX = scaled.misalignX;
    t.targetWidth = scaled.width;
    t.targetHeight = scaled.height;
    if (t.depthFb != nullptr) {
        t.fbKey.depthKey = RenderTargetKey(pair.depthAddress, t.colorWidth, 2, renderTargetUsageDepth);
        t.depthTarget = &targetManager.get(t.fbKey.depthKey);
        t.depthTarget->resolutionScale = {t.resolutionScale[0], t.resolutionScale[1]};
        t.targetWidth = std::max(t.targetWidth, t.depthTarget->width);
        t.targetHeight = std::max(t.targetHeight, t.depthTarget->height);
    }
    t.targetWidth = std::max(t.targetWidth, t.colorTarget->width);
    t.targetHeight = std::max(t.targetHeight, t.colorTarget->height);
    RenderTarget* main = t.colorTarget != nullptr ? t.colorTarget : t.depthTarget;
    main->resolutionScale = {t.resolutionScale[0], t.resolutionScale[1]};
    main->downsampleMultiplier = downsample;
    main->misalignX = t.misalignmentX;
    return true;
}

void WorkloadQueue::renderWorkload(uint32_t index, const FrameRender& frame) {
    SharedFrameResources* shared = ext.sharedResources;
    RenderWorker* worker = ext.worker;
    if (shared == nullptr || worker == nullptr || framebufferRenderer == nullptr ||
        shared->framebufferManager == nullptr || shared->renderTargetManager == nullptr || ext.rdram == nullptr) {
        return;
    }
    {
        // Render to RAM drew the workload on the display-list thread already.
        std::lock_guard<std::mutex> lock(shared->configMutex);
        if (shared->emulatorConfig.renderToRAM) return;
    }
    std::lock_guard<std::mutex> targets(shared->targetMutex);
    FramebufferManager& fbManager = *shared->framebufferManager;
    RenderTargetManager& targetManager = *shared->renderTargetManager;
    ShaderLibrary& library = *ext.shaderLibrary;
    const uint32_t sampleCount = shared->sampleCount;
    renderTimer.start();
    renderingSlot = index;
    Workload& workload = workloads[index];

    if (frame.frameTarget != nullptr && sampleCount < 2) targetManager.setOverride(frame.displayKey, frame.frameTarget);

    // The per-draw data between the two game frames, computed on the CPU and
    // on its way to the workload's GPU copies before the vertices are
    // transformed.
    const bool previousHasData = frame.previousFrame != nullptr && frame.previousFrame->hasData;
    InterpolationInputs inputs;
    inputs.worker = worker;
    inputs.workloads = workloads.data();
    inputs.currentFrame = frame.currentFrame;
    inputs.previousFrame = frame.previousFrame;
    inputs.currentWeight = frame.currentWeight;
    inputs.previousWeight = frame.previousWeight;
    inputs.aspectScale = frameParameters.aspectScale;
    const bool matched = frame.currentFrame != nullptr;
    const auto run = [&](InterpolatedUpload& upload, bool wanted) {
        if (!wanted || !matched) return false;
        upload.process(inputs);
        if (&upload == &transformUpload) {
            workload_passes_detail::applyFreeCamera(workload.camera, workload, index, *frame.currentFrame,
                                                    slotEntry(transformUpload.lists, index));
        }
        return upload.submit(inputs);
    };
    // The camera, the target's aspect, and the inspector's free camera.
    const bool transformsUploaded = run(transformUpload, std::fabs(frameParameters.aspectScale - 1.0f) > 0.000001f ||
                                                             previousHasData || workload.camera.enabled);
    const bool worldMatricesUploaded = run(worldTransformUpload, previousHasData);
    const bool tilesUploaded = run(tileUpload, frame.tilesChanged);
    const bool lookAtsUploaded = run(lookAtUpload, frame.vectorsChanged);
    std::vector<BufferUploader*> uploaders;
    if (frame.uploadsPending && ext.uploaderB != nullptr) uploaders.push_back(ext.uploaderB);
    const std::pair<InterpolatedUpload*, bool> interpolated[] = {{&transformUpload, transformsUploaded},
                                                                 {&worldTransformUpload, worldMatricesUploaded},
                                                                 {&tileUpload, tilesUploaded},
                                                                 {&lookAtUpload, lookAtsUploaded}};
    for (const auto& [upload, ran] : interpolated) {
        if (ran) uploaders.push_back(upload->uploader.get());
    }

    // Every generated frame transforms all of the workload's vertices again,
    // at its own weights.
    workload.outputUsed.fill(0);
    // Tiles and look-at pairs the matching moved between the two game frames.
    const std::vector<RDPTile>* movedTiles = matched && frame.tilesChanged ? tileUpload.tilesFor(index) : nullptr;
    const bool tilesCopied = tilesUploaded && movedTiles != nullptr && !movedTiles->empty();
    framebufferRenderer->setInterpolatedTiles(
        movedTiles, tilesCopied ? &workload.drawBuffers[DrawBufferInterpolatedTiles] : nullptr);
    const bool movedLookAts = lookAtsUploaded && lookAtUpload.uploadedFor(index);
    vertexTransformPass->setup(workload, frame.previousWeight, frame.currentWeight,
                               movedLookAts ? &workload.drawBuffers[DrawBufferInterpolatedLookAts] : nullptr);
    // The world-space vertices, with the weights the other way round.
    WorldVertexProcessor* worldVertices = worldMatricesUploaded ? worldVertexProcessor.get() : nullptr;
    if (worldVertices != nullptr) {
        for (OutputBuffer b : {OutputBufferWorldPositions, OutputBufferWorldNormals, OutputBufferWorldVelocities}) {
            workload.outputUsed[b] = 0;
        }
        worldVertices->setup(workload, frame.currentWeight, frame.previousWeight);
    }
    std::set<RenderTarget*> resized;
    // The inspector's "View Framebuffer" renders pairs 0..n only.
    const int32_t viewed = workload.debugView.viewFramebuffer;
    const uint32_t pairCount =
        viewed >= 0 ? std::min(workload.fbPairCount, static_cast<uint32_t>(viewed) + 1) : workload.fbPairCount;
    for (uint32_t p = 0; p < pairCount; p++) {
        if (!prepareFramebufferPair(p)) continue;
        PairTargets& t = pairTargets;
        if (t.colorTarget->resize(worker, t.targetWidth, t.targetHeight)) {
            resized.insert(t.colorTarget);
            t.colorFb->copiedHeight = 0;
        }
        if (t.depthTarget == nullptr) {
            if (dummyDepthTarget == nullptr) {
                dummyDepthTarget = std::make_unique<RenderTarget>(0, renderTargetUsageDepth,
                                                                  targetManager.multisampling, targetManager.usesHDR);
                dummyDepthTarget->setupDepth(worker, t.targetWidth, t.targetHeight);
            }
            if (dummyDepthTarget->resize(worker, t.colorTarget->width, t.colorTarget->height)) {
                resized.insert(dummyDepthTarget.get());
            }
        } else if (t.depthTarget->resize(worker, std::max(t.targetWidth, t.colorTarget->width),
                                         std::max(t.targetHeight, t.colorTarget->height))) {
            resized.insert(t.depthTarget);
            t.depthFb->copiedHeight = 0;
        }
    }
    // Every pair's framebuffer operations, whether it drew or not.
    for (uint32_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.fbPairs[p];
        const std::array<float, 2> scale = pairScale(p);
        fbManager.setupOperations(worker, pair.operations, scale, targetManager, resized);
        fbManager.setupOperations(worker, pair.postOperations, scale, targetManager, resized);
    }
    for (RenderTarget* target : resized) renderFramebufferManager->destroyAllWithTarget(target);

    framebufferRenderer->createDummyTargets(worker, ubershadersVisible ? 1 : 0, workload.ditherNoiseStrength,
                                            targetManager.multisampling);
    // The inspector's "View Draw Call" records the frame's first n + 1 calls.
    const int32_t viewedCall = workload.debugView.viewDrawCall;
    const uint32_t frameCallLimit = viewedCall >= 0 ? static_cast<uint32_t>(viewedCall) + 1 : UINT32_MAX;
    for (uint32_t p = 0; p < pairCount; p++) {
        if (prepareFramebufferPair(p)) {
            PairTargets& t = pairTargets;
            RenderTarget* depth = t.depthTarget != nullptr ? t.depthTarget : dummyDepthTarget.get();
            FramebufferPairParams params;
            params.worker = worker;
            params.storage = &renderFramebufferManager->get(t.fbKey, t.colorTarget, depth);
            params.workload = &workload;
            params.pairIndex = p;
            params.fbWidth = t.colorWidth;
            params.scaledWidth = t.scaledWidth;
            params.scaledHeight = t.scaledHeight;
            params.rasterShaderCache = ext.rasterShaderCache;
            params.resScale = t.resolutionScale;
            params.nativeAspect = frameParameters.nativeAspect;
            params.targetAspect = frameParameters.targetAspect;
            params.extOrigin = frameParameters.extendedAspectPercentage;
            params.misalign = static_cast<float>(t.misalignmentX);
            params.ubershadersOnly = ubershadersOnly;
            params.ditherNoise = frameParameters.ditherNoise;
            params.negativeDitherNoise = frameParameters.negativeDitherNoise;
            params.frameCallLimit = frameCallLimit;
            framebufferRenderer->recordFramebufferPair(params);
        }
    }

    // No texture the draws sample is freed until they ran.
    if (ext.textureCache != nullptr) {
        ext.textureCache->waitForGPUUploads();
        ext.textureCache->lockTextures();
        framebufferRenderer->takeTextureSnapshot(*ext.textureCache);
        const size_t tileCount = std::min(workload.drawCallTiles.size(), workload.gpuTiles.size());
        framebufferRenderer->resolveDrawTiles(workload.drawCallTiles.data(), tileCount, workload.gpuTiles.data(),
                                              fbManager, *ext.textureCache, workload.serial);
    }
    std::unique_lock<std::mutex> idleWork(idleWorkMutex);
    prism::RenderCommandList& list = *worker->commandList;
    list.begin();
    if (queryPool != nullptr) {
        list.resetQueryPool(queryPool.get(), 0, 2);
        list.writeTimestamp(queryPool.get(), 0);
    }
    framebufferRenderer->submitDrawCallUploads(worker);
    framebufferRenderer->recordBufferUploads(worker, uploaders, vertexTransformPass.get(), worldVertices);
    const RAMSnapshotStore noSnapshots;
    const auto recordOperations = [&](const std::vector<FramebufferOperation>& operations, uint32_t p) {
        if (operations.empty()) return;
        fbManager.recordOperations(worker, fbManager.texturePool, noSnapshots, library, ext.textureCache, operations,
                                   targetManager, pairScale(p), p, workload.serial, &workload.framebufferChanges);
    };
    uint32_t pairCounter = 0;
    for (uint32_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.fbPairs[p];
        recordOperations(pair.operations, p);
        if (!prepareFramebufferPair(p)) {
            recordOperations(pair.postOperations, p);
            continue;
        }
        PairTargets& t = pairTargets;
        Framebuffer& color = *t.colorFb;
        prepareTarget(*t.colorTarget, color, pair.colorModified, pair.colorFmt);
        if (t.depthFb != nullptr) prepareTarget(*t.depthTarget, *t.depthFb, pair.depthModified, 5);
        framebufferRenderer->recordRenderPass(worker, pairCounter++);
        if (sampleCount >= 2 && frame.frameTarget != nullptr && static_cast<int32_t>(p) == frame.selectedPair) {
            frame.frameTarget->resize(worker, t.colorTarget->width, t.colorTarget->height);
            frame.frameTarget->resolveFromTarget(worker, t.colorTarget, &library);
        }
        const uint64_t stamp = fbManager.nextWriteTimestamp();
        const float sx = t.resolutionScale[0];
        const float sy = t.resolutionScale[1];
        color.lastWriteRect.merge(pair.drawnArea.scaled(sx, sy));
        color.lastWriteType = renderTargetUsageColor;
        color.fmt = pair.colorFmt;
        color.writeStamp = stamp;
        if (t.depthFb != nullptr && !pair.depthDrawnArea.isEmpty() && pair.depthWrite) {
            t.depthFb->lastWriteRect.merge(pair.depthDrawnArea.scaled(sx, sy));
            t.depthFb->lastWriteType = renderTargetUsageDepth;
            t.depthFb->fmt = 5;
            t.depthFb->writeStamp = stamp;
        }
        recordOperations(pair.postOperations, p);
    }
    if (queryPool != nullptr) list.writeTimestamp(queryPool.get(), 1);
    list.end();
    framebufferRenderer->waitForUploaders();
    worker->execute();
    worker->wait();
    fbManager.texturePool.releaseAll();
    idleWork.unlock();
    if (ext.textureCache != nullptr) ext.textureCache->unlockTextures();

    if (queryPool != nullptr) {
        queryPool->queryResults();
        const uint64_t* results = queryPool->getResults();
        if (results != nullptr) gpuTimer.logValue(static_cast<double>(results[1] - results[0]) / 1000000.0);
    }
    if (frame.frameTarget != nullptr && sampleCount < 2) targetManager.removeOverride(frame.displayKey);
    framebufferRenderer->advanceWorkloadCounter();
    renderTimer.end();
    renderTimer.log();
    renderTimer.reset();
}

}  // namespace Lumo
