// Draw-call building and framebuffer pairs: the state captures the changed
// groups into its draw-call template before new geometry, and closes the
// template into the current pair when something changed.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "lumo/app/configurations.h"
#include "lumo/app/frame_ring.h"
#include "lumo/interpret/display_list_interpreter.h"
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

uint32_t decodeColorInputA(uint32_t raw) {
    if (raw <= 5) return raw;
    if (raw == 6) return C_ONE;
    if (raw == 7) return C_NOISE;
    return C_ZERO;
}

uint32_t decodeColorInputB(uint32_t raw) {
    if (raw <= 5) return raw;
    if (raw == 6) return C_KEY_CENTER;
    if (raw == 7) return C_K4;
    return C_ZERO;
}

uint32_t decodeColorInputC(uint32_t raw) {
    if (raw <= 5) return raw;
    if (raw <= 14) return raw + 1;  // key scale to primitive LOD fraction
    if (raw == 15) return C_K5;
    return C_ZERO;
}

uint32_t decodeColorInputD(uint32_t raw) {
    if (raw <= 5) return raw;
    return raw == 6 ? C_ONE : C_ZERO;
}

uint32_t decodeAlphaInput(uint32_t raw) {
    if (raw <= 5) return raw;
    return raw == 6 ? A_ONE : A_ZERO;
}

uint32_t decodeAlphaInputC(uint32_t raw) {
    if (raw == 0) return A_LOD_FRACTION;
    if (raw <= 5) return raw;
    return raw == 6 ? A_PRIM_LOD_FRAC : A_ZERO;
}

uint32_t decodeColorInput(uint64_t combine, uint32_t slot, bool secondCycle) {
    const uint32_t w0 = static_cast<uint32_t>(combine);
    const uint32_t w1 = static_cast<uint32_t>(combine >> 32);
    switch (slot) {
        case 0: return decodeColorInputA(secondCycle ? (w0 >> 5) & 0xF : (w0 >> 20) & 0xF);
        case 1: return decodeColorInputB(secondCycle ? (w1 >> 24) & 0xF : (w1 >> 28) & 0xF);
        case 2: return decodeColorInputC(secondCycle ? w0 & 0x1F : (w0 >> 15) & 0x1F);
        default: return decodeColorInputD(secondCycle ? (w1 >> 6) & 0x7 : (w1 >> 15) & 0x7);
    }
}

BlenderAnalysis analyzeBlender(uint64_t otherMode) {
    const uint32_t L = static_cast<uint32_t>(otherMode);
    const uint32_t H = static_cast<uint32_t>(otherMode >> 32);
    const uint32_t cycleType = (H >> 20) & 3;
    const bool forceBlend = (L & 0x4000) != 0;
    uint32_t cycles = 0;
    if (cycleType == 1) {
        cycles = forceBlend ? 2 : 1;
    } else if (cycleType == 0) {
        cycles = forceBlend ? 1 : 0;
    }
    BlenderAnalysis r;
    for (uint32_t c = 0; c < cycles; c++) {
        const uint32_t P = (L >> (c == 0 ? 30 : 28)) & 3;
        const uint32_t A = (L >> (c == 0 ? 26 : 24)) & 3;
        const uint32_t M = (L >> (c == 0 ? 22 : 20)) & 3;
        const uint32_t B = (L >> (c == 0 ? 18 : 16)) & 3;
        if (A == 3 || B == 3 || (P == M && B == 0)) {
            r.noBlend[c] = true;
        } else if (B != 0) {
            r.nonStandard[c] = true;
        }
        r.readsMemory[c] = P == 1 || M == 1;
    }
    r.standard = true;
    if (r.nonStandard[0] && r.readsMemory[0]) {
        r.standard = false;
    } else if (cycles >= 2 && ((r.readsMemory[0] && !r.noBlend[0]) || (r.nonStandard[1] && r.readsMemory[1]))) {
        r.standard = false;
    }
    if (!r.standard) {
        const auto field = [L](uint32_t shift) { return (L >> shift) & 3; };
        if (field(30) == 0 && field(22) == 1 && field(26) == 0 && field(28) == 0 && field(18) == 0 && field(20) == 1 &&
            field(24) == 0 && field(16) == 0) {
            r.fastMode = 1;
        } else if (field(30) != 1 && field(22) == 1 && field(28) == 0 && field(18) == 0 && field(20) == 1 &&
                   field(16) == 0) {
            r.fastMode = 2;
        }
    }
    return r;
}

Workload& State::currentWorkload() {
    return references.workloadQueue != nullptr ? references.workloadQueue->current() : ownWorkload;
}

void State::accumulateLights(Projection& projection) {
    const uint32_t count = std::min<uint32_t>(rsp->lightCount, static_cast<uint32_t>(rsp->lights.size()) - 1);
    const bool pointLighting = interpreter != nullptr && interpreter->currentDescriptor != nullptr &&
                               interpreter->currentDescriptor->pointLighting != 0 &&
                               (rsp->geometryMode() & RSP::geometryPointLighting) != 0;
    // The records in the guest's byte order, the ambient light last.
    uint8_t table[8 * lightEntryBytes];
    for (uint32_t i = 0; i <= count; i++) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(rsp->lights[i].data());
        for (uint32_t b = 0; b < lightEntryBytes; b++) table[i * lightEntryBytes + b] = record[b ^ 3];
    }
    for (uint32_t i = 0; i < count; i++)
        accumulateDirectionalLight(projection.lightAccumulator, table, i, pointLighting);
    accumulateAmbientLight(projection.lightAccumulator, table, count);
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
    if (projectionLights) accumulateLights(pair.lastProjection());
    switch (drawCall.vertexTestMode) {
        case 1: vertexCountActive = true; break;
        case 2: vertexCountActive = false; break;
        default:
            if (vertexCountActive) w.vertexTestIndexCount += 3 * drawCall.triangleCount;
            break;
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
            // The record has no room of its own for the width: the scale lane
            // carries the scale register (bits 0-7) and the width (bits 8-19)
            // as a whole number, exact in a float.
            c.rdpParams.keyCenter[i] = r.keyCenter[i];
            const uint32_t scale = static_cast<uint32_t>(std::lround(r.keyScale[i] * 255.0f));
            c.rdpParams.keyScale[i] = static_cast<float>(scale | (r.keyWidth[i] & 0xFFF) << 8);
        }
    }
    if (has(flagScissor)) {
        c.scissor = r.currentScissor();
        c.scissorMode = r.scissorMode[r.scissorDepth - 1];
        c.scissorOriginLeft = r.scissorOriginLeft[r.scissorDepth - 1];
        c.scissorOriginRight = r.scissorOriginRight[r.scissorDepth - 1];
    }
    // Tile records live in the workload they were captured for: when the
    // template's lie outside the current one (the first call after a full
    // sync with the state unchanged), they are captured again.
    const bool tilesOfAnotherWorkload =
        c.tileCount > 0 && c.tileIndex + c.tileCount > currentWorkload().drawCallTiles.size();
    if (has(flagTexture) || has(flagCombine) || has(flagOtherMode) || tilesOfAnotherWorkload) captureTiles();
    if (has(flagLights)) projectionLights = rsp->lightCount > 0;
    if (has(flagObjRenderMode)) c.objRenderMode = rsp->objRenderMode;
    if (has(flagVertexTest)) {
        c.vertexTestMode = rsp->vertexTestZMode;
        c.vertexTestIndex = rsp->vertexTestZIndex;
    }
    if (has(flagExtendedFlags)) c.extendedFlags = r.extendedFlags;
    changeFlags = 0;
}

bool exceedsTMEM(const TileDescriptor& tile, uint16_t width, uint16_t height, uint32_t tlutMode) {
    const uint64_t limit = ((tile.siz == 3 && tile.fmt == 0) || tlutMode != 0) ? 2048 : 4096;
    const uint64_t rows = height == 0 ? 0 : static_cast<uint64_t>(height) - 1;
    const uint64_t bytes = static_cast<uint64_t>(tile.line) * 8 * rows +
                           ((static_cast<uint64_t>(width) << std::min<uint8_t>(tile.siz, 2)) >> 1);
    return limit < bytes;
}

namespace state_draw_detail {

// The sampler that matches the tile's wrap, mirror or clamp in both axes
// (1 to 9, s major), or 0 when a mask does not match its clamp box.
uint32_t nativeSamplerOf(const TileDescriptor& d) {
    const auto maskMatches = [](uint8_t mask, uint8_t mode, uint16_t lo, uint16_t hi) {
        return mask == 0 || (mode & 2) == 0 || (hi >> 2) + 1 - (lo >> 2) == (1 << mask);
    };
    if (!maskMatches(d.masks, d.cms, d.uls, d.lrs) || !maskMatches(d.maskt, d.cmt, d.ult, d.lrt)) return 0;
    const auto axisMode = [](uint8_t mode, uint8_t mask) {
        const uint32_t m = (mode & 3) | (mask == 0 ? 2u : 0u);
        return m >= 2 ? 2u : m;  // clamp, and mirror with clamp, both clamp
    };
    static constexpr uint32_t sBase[3] = {3, 6, 9};
    static constexpr uint32_t tLess[3] = {2, 1, 0};
    return sBase[axisMode(d.cms, d.masks)] - tLess[axisMode(d.cmt, d.maskt)];
}

// Texels an axis can sample: the clamp box when clamping, the mask's span
// when masking, the smaller of the two.
uint16_t sampleLimit(uint8_t mode, uint8_t mask, uint16_t lo, uint16_t hi) {
    const bool clamp = mask == 0 || (mode & 2) != 0;
    const int32_t box = clamp ? std::max(1, (static_cast<int32_t>(hi) - static_cast<int32_t>(lo) + 4) / 4) : 0xFFFF;
    const int32_t span = mask == 0 ? 0xFFFF : (1 << std::min<uint8_t>(mask, 15));
    return static_cast<uint16_t>(std::min(box, span));
}

}  // namespace state_draw_detail

void State::captureTiles() {
    using namespace state_draw_detail;
    DrawCall& c = drawCall;
    Workload& w = currentWorkload();
    uint32_t n = 0;
    if ((c.otherModeH & 0x10000) != 0) {
        n = c.textureLevels;
    } else if (combinerUsesTexel(c.combineWord0, c.combineWord1, c.otherModeH, 1, false)) {
        n = 2;
    } else if (combinerUsesTexel(c.combineWord0, c.combineWord1, c.otherModeH, 0, false)) {
        n = 1;
    }
    c.tileCount = n;
    if (n > 0) {
        c.tileIndex = static_cast<uint32_t>(w.rdpTiles.size());
        w.rdpTiles.resize(w.rdpTiles.size() + n);
        w.drawCallTiles.resize(w.drawCallTiles.size() + n);
    }
    const bool copyWithGPU = references.emulatorConfig == nullptr || references.emulatorConfig->copyWithGPU;
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t descriptor = (c.textureTile + i) & 7;
        const TileDescriptor& d = rdp->tiles[descriptor];
        DrawCallTile& t = w.drawCallTiles[c.tileIndex + i];
        RDPTile& g = w.rdpTiles[c.tileIndex + i];
        if (d.line == 0) continue;
        t.used = 1;
        t.tile = d;
        t.tlutMode = c.otherModeH & 0xC000;
        t.minS = INT32_MAX;
        t.minT = INT32_MAX;
        t.maxS = INT32_MIN;
        t.maxT = INT32_MIN;
        const bool rgba32 = d.siz == 3 && d.fmt == 0;
        t.lineTexels = static_cast<uint16_t>(d.line << (4 - d.siz + (rgba32 ? 1 : 0)));
        t.sampleWidth = sampleLimit(d.cms, d.masks, d.uls, d.lrs);
        t.sampleHeight = sampleLimit(d.cmt, d.maskt, d.ult, d.lrt);
        t.exceedsTMEM = exceedsTMEM(d, t.sampleWidth, t.sampleHeight, t.tlutMode) ? 1 : 0;

        g.fmt = d.fmt;
        g.siz = d.siz;
        g.stride = d.line * 8u;
        g.address = d.tmem * 8u;
        g.palette = d.palette;
        g.masks = d.masks == 0 ? 0 : (1u << d.masks);
        g.maskt = d.maskt == 0 ? 0 : (1u << d.maskt);
        g.shifts = tileShiftScale(d.shifts);
        g.shiftt = tileShiftScale(d.shiftt);
        g.uls = static_cast<float>(d.uls);
        g.ult = static_cast<float>(d.ult);
        if (c.textureOn != 0) {
            g.lrs = static_cast<float>(d.lrs);
            g.lrt = static_cast<float>(d.lrt);
            g.cms = d.cms | (d.masks == 0 ? 2u : 0u);
            g.cmt = d.cmt | (d.maskt == 0 ? 2u : 0u);
        } else {
            g.lrs = g.uls;
            g.lrt = g.ult;
            g.cms = d.cms | 2u;
            g.cmt = d.cmt | 2u;
        }

        // Whether the TMEM words the tile samples hold framebuffer contents.
        const bool tlut = t.tlutMode != 0;
        const uint32_t limit = rgba32 ? 256 : 512;
        uint32_t start = (rgba32 || tlut) ? (d.tmem & 0xFF) : d.tmem;
        uint64_t end = start + (static_cast<uint64_t>(t.sampleHeight) - 1) * d.line +
                       ((static_cast<uint64_t>(t.sampleWidth) << std::min<uint8_t>(d.siz, 2)) >> 4);
        if (end > limit) {
            start = 0;
            end = limit;
        }
        const TMEMFramebufferTile answer = framebufferManager.findTMEMFramebufferTile(
            start, static_cast<uint32_t>(end), t.lineTexels, d.siz, d.fmt, tlut, d.palette);
        t.fromFramebufferPartly = answer.overlap ? 1 : 0;
        if (copyWithGPU && answer.width != 0) {
            t.framebufferTexture = 1;
            t.textureHash = answer.tileCopyId;
            t.framebufferWidth = static_cast<uint16_t>(answer.width);
            t.framebufferHeight = static_cast<uint16_t>(answer.height);
            t.framebufferTLUT = (answer.reinterpret || tlut) ? 1 : 0;
            t.framebufferFormats[0] = answer.siz;
            t.framebufferFormats[1] = answer.fmt;
            g.nativeSampler = 0;
        } else {
            t.framebufferTexture = 0;
            t.textureHash = rdp->tileReplacements[descriptor];
            if (answer.overlap) w.currentFramebufferPair().samplesFramebuffer = true;
            g.nativeSampler = nativeSamplerOf(d);
        }
    }

    // The loads since the last capture; captures without a flush between
    // them extend the range.
    const uint32_t previous = w.loadCountAtCapture;
    const uint32_t loads = static_cast<uint32_t>(w.loadOperations.size());
    const uint32_t pending = c.loadCount;
    c.loadCount = pending + (loads - previous);
    c.loadIndex = previous - pending;
    w.loadCountAtCapture = loads;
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

namespace state_draw_detail {

// Whether the framebuffer was changed outside the pairs drawing into it (by
// the CPU or by a pair drawing over its memory); the marks are taken.
bool takeModification(Framebuffer& fb) {
    const bool modified = fb.modifiedBytes[0] != 0 || fb.modifiedBytes[1] != 0 || fb.overwritten || fb.overlapped;
    fb.modifiedBytes[0] = fb.modifiedBytes[1] = 0;
    fb.overwritten = false;
    fb.overlapped = false;
    return modified;
}

}  // namespace state_draw_detail

void State::submitFramebufferPair(uint32_t reason) {
    using state_draw_detail::takeModification;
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
        pair.colorModified = takeModification(color);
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
            pair.depthModified = takeModification(*depth);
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
            framebufferManager.markOverlapped(fb, fb.addressStart, fb.addressStart + size);
        };
        registerWrite(color, width, pair.colorFmt);
        if (pair.depthWrite && depth != nullptr && depthWidth > 0) registerWrite(*depth, depthWidth, 5);
        // What the tiles read from framebuffer memory has been accounted for.
        if (pair.samplesFramebuffer) framebufferManager.clearTMEMOverlapFlags();
    }
    pair.displayListAddress = displayListAddress;
    pair.displayListCount = displayListCount;
    rdp->colorImageChanged = true;
    rdp->depthImageChanged = true;
    w.submittedPairs++;
}

}  // namespace Lumo
