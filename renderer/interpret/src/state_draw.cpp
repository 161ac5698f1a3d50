// Draw-call building and framebuffer pairs: the state captures the changed
// groups into its draw-call template before new geometry, and closes the
// template into the current pair when something changed.
#include <cstdint>

#include "lumo/app/workload_queue.h"
#include "lumo/interpret/state.h"

namespace Lumo {

namespace state_draw_detail {
void copyColor(float (&out)[4], const RDPColor& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}
}  // namespace state_draw_detail

bool combinerUsesTexel(uint32_t combineWord0, uint32_t combineWord1, uint32_t otherModeH, uint8_t texel,
                       bool oneCycleAsSecond) {
    const uint32_t cycleType = (otherModeH >> 20) & 3;
    if (cycleType == 2) return texel == 0;
    if (cycleType == 3) return false;
    // A combiner slot: its word, lowest bit and width; colour C also names
    // the texels' alphas (raw 8 and 9).
    struct Slot {
        uint8_t word;
        uint8_t shift;
        uint8_t bits;
        bool colorC;
    };
    static constexpr Slot slots[2][8] = {
        {{0, 20, 4, false},
         {0, 15, 5, true},
         {1, 28, 4, false},
         {1, 15, 3, false},
         {0, 12, 3, false},
         {0, 9, 3, false},
         {1, 12, 3, false},
         {1, 9, 3, false}},
        {{0, 5, 4, false},
         {0, 0, 5, true},
         {1, 24, 4, false},
         {1, 6, 3, false},
         {1, 21, 3, false},
         {1, 18, 3, false},
         {1, 3, 3, false},
         {1, 0, 3, false}},
    };
    const auto cycleReads = [&](int cycle, uint32_t wanted) {
        for (const Slot& slot : slots[cycle]) {
            const uint32_t raw =
                ((slot.word == 0 ? combineWord0 : combineWord1) >> slot.shift) & ((1u << slot.bits) - 1);
            if (raw == 1 + wanted || (slot.colorC && raw == 8 + wanted)) return true;
        }
        return false;
    };
    if (cycleType == 0) {
        if (!oneCycleAsSecond) return texel == 0 && (cycleReads(1, 0) || cycleReads(1, 1));
        return cycleReads(1, texel);
    }
    // In the second cycle the texel inputs name the other texel.
    return cycleReads(0, texel) || cycleReads(1, 1u - texel);
}

Workload& State::currentWorkload() {
    return references.workloadQueue != nullptr ? references.workloadQueue->current() : ownWorkload;
}

bool State::flushOnChange() {
    if (changeFlags == 0) return false;
    flush();
    return true;
}

void State::flush() {
    if (drawCall.triangleCount == 0) return;
    Workload& w = currentWorkload();
    FramebufferPair& pair = w.currentFramebufferPair();
    drawCall.noNearClipping = rsp->noNearClipping;
    drawCall.cullBothMask = rsp->cullBothMask;
    drawCall.shadingSmoothMask = rsp->shadingSmoothMask;
    drawCall.changeFlagsAtFlush = changeFlags;
    drawCall.callIndex = w.drawCallCount++;
    pair.addDrawCall(drawCall);
    if (trackedCalls.operation != 0) {
        if (trackedCalls.callCount == 0) {
            trackedCalls.pairIndex = w.fbPairCount - 1;
            trackedCalls.projectionIndex = pair.projectionCount - 1;
            trackedCalls.callIndex = static_cast<uint32_t>(pair.lastProjection().drawCalls.size()) - 1;
        }
        trackedCalls.callCount++;
    }
    drawCall.rectDsdx = 0;
    drawCall.rectDtdy = 0;
    drawCall.loadIndex = 0;
    drawCall.loadCount = 0;
    drawCall.minWorldIndex = 0xFFFF;
    drawCall.maxWorldIndex = 0;
    drawCall.triangleCount = 0;
}

void State::updateDrawCall() {
    using state_draw_detail::copyColor;
    const auto has = [this](uint32_t bit) { return (changeFlags & (1u << bit)) != 0; };
    RDP& r = *rdp;
    DrawCall& c = drawCall;
    if (has(flagCombine)) {
        const uint64_t combine = r.currentCombine();
        c.combineWord0 = static_cast<uint32_t>(combine);
        c.combineWord1 = static_cast<uint32_t>(combine >> 32);
    }
    if (has(flagOtherMode)) {
        c.otherModeL = r.otherMode.L;
        c.otherModeH = r.otherMode.H;
    }
    if (has(flagGeometryMode)) c.geometryMode = rsp->geometryMode();
    if (has(flagPrimColor)) {
        copyColor(c.rdpParams.primColor, r.primColor[r.primDepthCounter - 1]);
        c.rdpParams.primLOD[0] = r.primLOD[r.primDepthCounter - 1].r;
        c.rdpParams.primLOD[1] = r.primLOD[r.primDepthCounter - 1].g;
    }
    if (has(flagPrimDepth)) {
        c.rdpParams.primDepth[0] = r.primDepth[r.primDepthDepth - 1].r;
        c.rdpParams.primDepth[1] = r.primDepth[r.primDepthDepth - 1].g;
    }
    if (has(flagEnvColor)) copyColor(c.rdpParams.envColor, r.envColor[r.envDepth - 1]);
    if (has(flagFogColor)) copyColor(c.rdpParams.fogColor, r.fogColor[r.fogDepth - 1]);
    if (has(flagFillColor)) c.fillColor = r.fillColor[r.fillDepth - 1];
    if (has(flagBlendColor)) copyColor(c.rdpParams.blendColor, r.blendColor[r.blendDepth - 1]);
    if (has(flagConvert)) {
        for (int i = 0; i < 6; i++) c.rdpParams.convertK[i] = r.convert[i];
    }
    if (has(flagKey)) {
        for (int i = 0; i < 3; i++) {
            c.rdpParams.keyCenter[i] = r.keyCenter[i];
            c.rdpParams.keyScale[i] = r.keyScale[i];
        }
    }
    if (has(flagScissor)) {
        c.scissor = r.currentScissor();
        c.scissorMode = r.scissorMode[r.scissorDepth - 1];
        c.scissorOriginLeft = r.scissorOriginLeft[r.scissorDepth - 1];
        c.scissorOriginRight = r.scissorOriginRight[r.scissorDepth - 1];
    }
    if (has(flagTexture) || has(flagCombine) || has(flagOtherMode)) captureTiles();
    if (has(flagLights)) projectionLights = rsp->lightCount > 0;
    if (has(flagObjRenderMode)) c.objRenderMode = rsp->objRenderMode;
    if (has(flagVertexTest)) {
        c.vertexTestMode = rsp->vertexTestZMode;
        c.vertexTestIndex = rsp->vertexTestZIndex;
    }
    if (has(flagExtendedFlags)) c.extendedFlags = r.extendedFlags;
    changeFlags = 0;
}

void State::captureTiles() {
    DrawCall& c = drawCall;
    uint32_t n = 0;
    if ((c.otherModeH & 0x10000) != 0) {
        n = c.textureLevels;
    } else if (combinerUsesTexel(c.combineWord0, c.combineWord1, c.otherModeH, 1, false)) {
        n = 2;
    } else if (combinerUsesTexel(c.combineWord0, c.combineWord1, c.otherModeH, 0, false)) {
        n = 1;
    }
    c.tileCount = n;
    if (n == 0) return;
    std::vector<DrawCallTile>& tiles = currentWorkload().drawCallTiles;
    c.tileIndex = static_cast<uint32_t>(tiles.size());
    tiles.resize(tiles.size() + n);
    for (uint32_t i = 0; i < n; i++) {
        const TileDescriptor& d = rdp->tiles[(c.textureTile + i) & 7];
        DrawCallTile& t = tiles[c.tileIndex + i];
        if (d.line == 0) continue;
        t.used = 1;
        t.tile = d;
        t.tlutMode = c.otherModeH & 0xC000;
        t.minS = INT32_MAX;
        t.minT = INT32_MAX;
        t.maxS = INT32_MIN;
        t.maxT = INT32_MIN;
        const uint32_t rgba32 = (d.siz == 3 && d.fmt == 0) ? 1 : 0;
        t.lineTexels = static_cast<uint16_t>(d.line << (4 - d.siz + rgba32));
    }
}

void State::beginTrackedCalls(uint64_t operation) {
    if (trackedCalls.operation == operation) return;
    flush();
    trackedCalls.callCount = 0;
    trackedCalls.operation = operation;
}

void State::endTrackedCalls() {
    if (trackedCalls.operation == 0) return;
    flush();
    if (trackedCalls.callCount > 0) {
        currentWorkload().trackedCalls.push_back({trackedCalls.pairIndex, trackedCalls.projectionIndex,
                                                  trackedCalls.callIndex, trackedCalls.callCount,
                                                  trackedCalls.operation});
    }
    trackedCalls.operation = 0;
}

void State::attachPendingOperations(FramebufferPair& pair) {
    for (uint32_t index : pendingOperationIndices) pair.operationIndices.push_back(index);
    for (const FramebufferOperation& op : pendingOperations) pair.operations.push_back(op);
    pendingOperationIndices.clear();
    pendingOperations.clear();
}

void State::submitFramebufferPair(uint32_t reason) {
    Workload& w = currentWorkload();
    if (w.submittedPairs >= w.fbPairCount) return;
    FramebufferPair& pair = w.currentFramebufferPair();
    pair.endReason = reason;
    attachPendingOperations(pair);
    if (!pair.drawnArea.isEmpty()) {
        const uint32_t h = static_cast<uint32_t>(pair.drawnArea.bottom(true));
        uint32_t width = pair.colorWidth;
        if (h < 2) width = std::min<uint32_t>(width, static_cast<uint32_t>(pair.drawnArea.right(true)));
        Framebuffer& color = framebufferManager.get(pair.colorAddress, pair.colorSiz, pair.colorWidth, h);
        pair.colorModified = color.modifiedBytes[0] != 0 || color.modifiedBytes[1] != 0 || color.overwritten;
        color.modifiedBytes[0] = color.modifiedBytes[1] = 0;
        color.overwritten = false;
        for (int i = 0; i < 4; i++) color.ditherVotes[i] += pair.ditherCallCounts[i];
        Framebuffer* depth = nullptr;
        uint32_t depthWidth = 0;
        if (pair.depthTest || pair.depthWrite) {
            if (!pair.depthDrawnArea.isNull()) {
                depthWidth = pair.colorWidth;
                if (h <= 1) {
                    depthWidth = std::min<uint32_t>(depthWidth, static_cast<uint32_t>(pair.depthDrawnArea.right(true)));
                }
            }
            depth = &framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, h);
            pair.depthModified = depth->modifiedBytes[0] != 0 || depth->modifiedBytes[1] != 0 || depth->overwritten;
            depth->modifiedBytes[0] = depth->modifiedBytes[1] = 0;
            depth->overwritten = false;
            if (w.fbPairCount >= 2) {
                FramebufferPair& previous = w.fbPairs[w.fbPairCount - 2];
                if (previous.fillOnly && previous.colorAddress == pair.depthAddress && previous.colorSiz == 2) {
                    previous.depthClearFlags |= 1;
                }
            }
        }
        if (pair.colorModified || pair.depthModified) pair.samplesFramebuffer = true;
        const uint64_t stamp = framebufferManager.nextWriteTimestamp();
        const auto registerWrite = [&](Framebuffer& fb, uint32_t writeWidth, uint8_t format) {
            const uint32_t size = fb.height * ((writeWidth << fb.siz) / 2);
            fb.ramBytes = std::max(fb.ramBytes, size);
            fb.ramChangedBytes = fb.ramChangedBytes > size ? fb.ramChangedBytes - size : 0;
            fb.fmt = format;
            fb.writeStamp = stamp;
        };
        registerWrite(color, width, pair.colorFmt);
        if (pair.depthWrite && depth != nullptr && depthWidth > 0) registerWrite(*depth, depthWidth, 5);
    }
    pair.displayListAddress = displayListAddress;
    pair.displayListCount = displayListCount;
    rdp->colorImageChanged = true;
    rdp->depthImageChanged = true;
    w.submittedPairs++;
}

}  // namespace Lumo
