// Full sync: the end of a frame's display-list work. The workload is closed,
// its per-call GPU records filled and uploaded, rendered into RDRAM when asked,
// and handed to the workload thread.
#include <algorithm>

#include "lumo/app/configurations.h"
#include "lumo/app/user_configuration.h"
#include "lumo/app/workload_queue.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace state_full_sync_detail {

// The RenderParams flags this path sets: the projection kind, near clipping,
// culling, smooth shading, no three-point filtering, high colour and the
// sample-count level.
uint32_t renderFlags(const DrawCall& call, uint32_t projectionType, bool highColor, int32_t msaaLevel) {
    const bool rectangle = projectionType == projectionRectangle;
    const bool threeD = projectionType == projectionPerspective || projectionType == projectionOrthographic;
    uint32_t flags = 0;
    if (rectangle) flags |= 1u << 0;
    if (!threeD || call.noNearClipping != 0) flags |= 1u << 1;
    if (threeD && (call.geometryMode & call.cullBothMask) != 0) flags |= 1u << 2;
    if (!threeD || (call.geometryMode & call.shadingSmoothMask) != 0) flags |= 1u << 3;
    flags |= 1u << 4;
    if (highColor) flags |= 1u << 29;
    flags |= static_cast<uint32_t>(msaaLevel & 3) << 30;
    return flags;
}

// Draws the framebuffer's RDRAM image into the target through a pooled
// texture of the target's kind (1 colour, 2 depth).
void uploadIntoTarget(RenderWorker* worker, Framebuffer& fb, RenderTarget& target, uint32_t kind, uint8_t fmt,
                      const uint8_t* rdram, FramebufferTexturePool& pool, ShaderLibrary& library) {
    PooledTexture* pooled = fb.uploadDirect(worker, pool, kind, fmt, rdram + fb.addressStart, fb.height, library);
    if (pooled != nullptr) target.copyFromTexture(worker, *pooled, fb.width, fb.height, 0, &library);
}

}  // namespace state_full_sync_detail

void State::stampWorkload(Workload& workload, uint8_t paused) {
    workload.workloadId = ++workloadCounter;
    workload.presentId = presentCounter;
    workload.paused = paused != 0;
}

void State::fullSync() {
    using namespace state_full_sync_detail;
    Workload& w = currentWorkload();
    flush();
    submitFramebufferPair(5);
    if (!pendingOperations.empty() || !pendingOperationIndices.empty()) {
        if (w.fbPairCount == 0) {
            w.addFramebufferPair(rdp->colorImage.address, rdp->colorImage.fmt, rdp->colorImage.siz,
                                 rdp->colorImage.width, rdp->depthImageAddress);
        }
        attachPendingOperations(w.fbPairs[w.fbPairCount - 1]);
    }
    w.ditherNoiseStrength = ditherNoiseStrength;
    w.drawOffsetX = drawOffsetX;
    w.drawOffsetY = drawOffsetY;
    const bool toRAM = renderToRAMOverride == 0xFF
                           ? (references.emulatorConfig == nullptr || references.emulatorConfig->renderToRAM)
                           : renderToRAMOverride != 0;

    // Per-call records, in pair, projection and call order.
    DrawData& d = w.drawData;
    uint32_t faceCounter = static_cast<uint32_t>(w.uploadedCounts[DrawBufferFaceIndices]);
    uint32_t rectCounter = static_cast<uint32_t>(w.uploadedCounts[DrawBufferRectPositions] / 4);
    const bool highColor = references.shaderLibrary != nullptr && references.shaderLibrary->highColor;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection& projection = pair.projections[j];
            const bool threeD = projection.type == projectionPerspective || projection.type == projectionOrthographic;
            for (DrawCall& call : projection.drawCalls) {
                call.reservedStart = 0;
                call.interpolationEnabled = 1;
                if (threeD) {
                    call.faceIndicesStart = faceCounter;
                    faceCounter += 3 * call.triangleCount;
                } else {
                    call.rectVertexStart = rectCounter;
                    rectCounter += 3 * call.triangleCount;
                }
                call.renderParams = {call.combineWord0, call.combineWord1, call.otherModeL, call.otherModeH,
                                     renderFlags(call, projection.type, highColor, msaaLevel)};
                d.rdpParams.push_back(call.rdpParams);
                d.renderParams.push_back(call.renderParams);
            }
        }
    }

    RenderWorker* worker = references.directWorker;
    BufferUploader* uploader = references.drawDataUploader;
    const bool gpu = worker != nullptr && uploader != nullptr && references.device != nullptr;
    if (gpu) {
        w.submitUploads(worker, uploader);
        w.sizeOutputBuffers(references.device);
        if (toRAM) {
            renderToRAM(w);
        } else {
            worker->commandList->begin();
            uploader->recordBarriersBefore(worker);
            uploader->recordCopies(worker);
            uploader->recordBarriersAfter(worker);
            worker->commandList->end();
            uploader->wait();
            worker->execute();
            worker->wait();
        }
        w.commitListCounts();
    }
    if (toRAM) {
        framebufferManager.storeRAMHashes(rdram);
        checkFramebuffersPending = true;
    }

    displayListTimer.end();
    displayListTimer.log();
    screenUpdateTimer.log();
    screenUpdateTimer.reset();
    if (references.workloadQueue != nullptr) inspectedWorkload = references.workloadQueue->writeCursor;

    stampWorkload(w, 0);
    if (references.workloadQueue != nullptr) references.workloadQueue->publishWorkload();
    displayListTimer.reset();
    displayListTimer.start();

    currentWorkload().reset(workloadId);
    workloadId++;

    if (interpreter != nullptr) interpreter->extendedCommandByte = 0;
    resetFrameOverrides();
    rsp->resetExtended();
    rdp->clearExtendedState();
}

void State::renderToRAM(Workload& w) {
    using namespace state_full_sync_detail;
    RenderWorker* worker = references.directWorker;
    BufferUploader* uploader = references.drawDataUploader;
    if (framebufferRenderer == nullptr || vertexProcessor == nullptr || references.shaderLibrary == nullptr) return;
    ShaderLibrary& library = *references.shaderLibrary;
    FramebufferTexturePool& pool = framebufferManager.texturePool;

    framebufferRenderer->startFrame();
    vertexProcessor->setup(w);
    prism::RenderCommandList& list = *worker->commandList;
    list.begin();
    uploader->recordBarriersBefore(worker);
    uploader->recordCopies(worker);
    uploader->recordBarriersAfter(worker);
    vertexProcessor->record(worker);
    bool uploadsPending = true;

    // Every pair is recorded and run on its own, so that a pair reading an
    // earlier pair's framebuffer finds its pixels in RDRAM.
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        if (pair.drawnArea.isEmpty() || pair.colorSiz < 2) continue;
        const uint32_t h = static_cast<uint32_t>(pair.drawnArea.bottom(true));
        uint32_t width = pair.colorWidth;
        if (h < 2) width = std::min<uint32_t>(width, static_cast<uint32_t>(pair.drawnArea.right(true)));
        Framebuffer& color = framebufferManager.get(pair.colorAddress, pair.colorSiz, pair.colorWidth, h);
        RenderTarget& colorTarget = renderTargetManager.get(
            RenderTargetKey(pair.colorAddress, pair.colorWidth, pair.colorSiz, renderTargetUsageColor));
        if (colorTarget.resize(worker, color.width, color.height)) color.copiedHeight = 0;
        // What the other kind of target last drew is in RDRAM already.
        if (color.lastWriteType != 1 || pair.colorModified) color.copiedHeight = 0;
        if (color.copiedHeight < color.height) {
            uploadIntoTarget(worker, color, colorTarget, renderTargetUsageColor, pair.colorFmt, rdram, pool, library);
            color.copiedHeight = color.height;
        }

        const bool usesDepth = pair.depthTest || pair.depthWrite;
        Framebuffer* depth = nullptr;
        RenderTarget* depthTarget = nullptr;
        if (usesDepth) {
            depth = &framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, h);
            depthTarget = &renderTargetManager.get(
                RenderTargetKey(pair.depthAddress, pair.colorWidth, 2, renderTargetUsageDepth));
            if (depthTarget->resize(worker, std::max(depth->width, colorTarget.width),
                                    std::max(depth->height, colorTarget.height))) {
                depth->copiedHeight = 0;
            }
            if (depth->lastWriteType != 2 || pair.depthModified) depth->copiedHeight = 0;
            if (depth->copiedHeight < depth->height) {
                uploadIntoTarget(worker, *depth, *depthTarget, renderTargetUsageDepth, 5, rdram, pool, library);
                depth->copiedHeight = depth->height;
            }
        } else {
            if (dummyDepthTarget == nullptr) {
                dummyDepthTarget =
                    std::make_unique<RenderTarget>(0, renderTargetUsageDepth, renderTargetManager.multisampling, false);
            }
            dummyDepthTarget->resize(worker, colorTarget.width, colorTarget.height);
            depthTarget = dummyDepthTarget.get();
        }

        framebufferRenderer->recordFramebufferPair(worker, w, p, &colorTarget, depthTarget);
        color.lastWriteType = 1;
        color.lastWriteRect.merge(pair.drawnArea);
        const bool depthWritten = depth != nullptr && pair.depthWrite && !pair.depthDrawnArea.isEmpty();
        if (depthWritten) {
            depth->lastWriteType = 2;
            depth->lastWriteRect.merge(pair.depthDrawnArea);
        }

        const uint32_t colorFirst = static_cast<uint32_t>(std::max(pair.drawnArea.top(false), 0));
        const uint32_t colorEnd = std::min<uint32_t>(color.height, h);
        color.recordReadback(worker, colorTarget, width, colorFirst, colorEnd, pair.colorFmt,
                             uint32_t(readbackCounter++), library);
        uint32_t depthFirst = 0;
        uint32_t depthEnd = 0;
        if (depthWritten) {
            depthFirst = static_cast<uint32_t>(std::max(pair.depthDrawnArea.top(false), 0));
            depthEnd = std::min<uint32_t>(depth->height, static_cast<uint32_t>(pair.depthDrawnArea.bottom(true)));
            depth->recordReadback(worker, *depthTarget, width, depthFirst, depthEnd, 5, uint32_t(readbackCounter++),
                                  library);
        }

        list.end();
        if (uploadsPending) {
            uploader->wait();
            uploadsPending = false;
        }
        worker->execute();
        worker->wait();
        color.writeReadbackToRAM(rdram, width, colorFirst, colorEnd);
        if (color.storage != nullptr) color.storage->endFrame();
        if (depth != nullptr) {
            if (depthWritten) depth->writeReadbackToRAM(rdram, width, depthFirst, depthEnd);
            if (depth->storage != nullptr) depth->storage->endFrame();
        }
        pool.releaseAll();
        list.begin();
    }
    list.end();
    if (uploadsPending) uploader->wait();
    worker->execute();
    worker->wait();
}

}  // namespace Lumo
