// Full sync: the end of a frame's display-list work. The workload is closed,
// its per-call GPU records filled and uploaded, rendered into RDRAM when asked,
// and handed to the workload thread.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <vector>

#include "lumo/app/configurations.h"
#include "lumo/app/frame_ring.h"
#include "lumo/app/user_configuration.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace state_full_sync_detail {

// The clamp modes of a GPU tile record in flag bits (cms, then cmt).
uint32_t clampBits(const RDPTile& tile) { return (tile.cms & 3) | ((tile.cmt & 3) << 2); }

}  // namespace state_full_sync_detail

uint32_t renderParamsFlags(const DrawCall& call, uint32_t projectionType, const Workload& workload,
                           const RenderFlagSettings& settings) {
    using state_full_sync_detail::clampBits;
    const bool rectangle = projectionType == projectionRectangle;
    const bool threeD = projectionType == projectionPerspective || projectionType == projectionOrthographic;
    const uint32_t cycleType = (call.otherModeH >> 20) & 3;
    const bool lod = (call.otherModeH & 0x10000) != 0;
    uint32_t flags = 0;
    if (rectangle) flags |= 1u << 0;
    if (!threeD || call.noNearClipping != 0) flags |= 1u << 1;
    if (threeD && (call.geometryMode & call.cullBothMask) != 0) flags |= 1u << 2;
    if (!threeD || (call.geometryMode & call.shadingSmoothMask) != 0) flags |= 1u << 3;
    const uint32_t bilinearMode = (call.extendedFlags >> 1) & 3;
    const bool bilinearForced = bilinearMode == 2 || (bilinearMode == 1 && ((call.otherModeH >> 12) & 3) == 2);
    if (!settings.threePointFiltering || bilinearForced) flags |= 1u << 4;
    const uint64_t otherMode = call.otherModeL | (uint64_t(call.otherModeH) << 32);
    flags |= (analyzeBlender(otherMode).fastMode & 3) << 5;

    // The tiles: the first, and the second or the first again.
    const bool hasTiles = call.tileCount > 0 && call.tileIndex + call.tileCount <= workload.rdpTiles.size() &&
                          call.tileIndex + call.tileCount <= workload.drawCallTiles.size();
    if (hasTiles) {
        const RDPTile& g0 = workload.rdpTiles[call.tileIndex];
        const RDPTile& g1 = workload.rdpTiles[call.tileIndex + (call.tileCount > 1 ? 1 : 0)];
        bool differ = false;
        bool exceeds = false;
        for (uint32_t i = 0; i < call.tileCount; i++) {
            const RDPTile& g = workload.rdpTiles[call.tileIndex + i];
            differ = differ || g.cms != g0.cms || g.cmt != g0.cmt || g.fmt != g0.fmt || g.siz != g0.siz;
            exceeds = exceeds || workload.drawCallTiles[call.tileIndex + i].exceedsTMEM != 0;
        }
        if (exceeds) flags |= 1u << 8;
        if (lod && call.tileCount >= 2 && differ) {
            flags |= 1u << 7;
        } else if (lod && call.tileCount >= 2) {
            flags |= clampBits(g0) << 9 | clampBits(g0) << 13;
            flags |= (g0.nativeSampler & 15) << 19 | (g0.nativeSampler & 15) << 23;
        } else {
            flags |= clampBits(g0) << 9 | clampBits(g1) << 13;
            flags |= (g0.nativeSampler & 15) << 19 | (g1.nativeSampler & 15) << 23;
        }
    }
    if (combinerUsesTexel(call.combineWord0, call.combineWord1, call.otherModeH, 0, cycleType == 0)) flags |= 1u << 17;
    if (combinerUsesTexel(call.combineWord0, call.combineWord1, call.otherModeH, 1, cycleType == 0)) flags |= 1u << 18;
    const bool upscale = !rectangle || settings.upscale2D == 2 || (call.extendedFlags & 1) != 0 ||
                         (settings.upscale2D == 1 && !isUnitTexRectScale(call));
    if (upscale) flags |= 1u << 27;
    if (lod && (settings.scaleLOD || (call.extendedFlags & 8) != 0)) flags |= 1u << 28;
    if (settings.highColor) flags |= 1u << 29;
    flags |= static_cast<uint32_t>(settings.msaaLevel & 3) << 30;
    return flags;
}

namespace state_full_sync_detail {

uint32_t floatBits(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace state_full_sync_detail

void State::stampWorkload(Workload& workload, uint8_t paused) {
    workload.workloadId = ++workloadCounter;
    workload.presentId = presentCounter;
    workload.paused = paused != 0;
    if (inspector != nullptr) inspector->stamp(workload);
}

void State::fullSync() {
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
    const bool developer = references.userConfig != nullptr && references.userConfig->developerMode;

    checkTiles(w, developer);
    buildCallRecords(w, developer);
    w.gpuTiles.resize(w.drawCallTiles.size());

    RenderWorker* worker = references.directWorker;
    BufferUploader* uploader = references.drawDataUploader;
    const bool gpu = worker != nullptr && uploader != nullptr && references.device != nullptr;
    if (gpu) {
        w.updateListCounts();
        w.submitUploads(worker, uploader);
        w.sizeOutputBuffers(references.device);
        if (references.rasterShaderCache != nullptr && references.rasterShaderCache->getUbershader() != nullptr) {
            references.rasterShaderCache->getUbershader()->waitForPipelineCreation();
        }
        if (toRAM) {
            renderToRAM(w);
        } else {
            // The workload thread draws: only the textures are resolved here.
            uint32_t loadCursor = 0;
            uint32_t tileCursor = 0;
            for (uint32_t p = 0; p < w.fbPairCount; p++) replayLoads(w, p, loadCursor, tileCursor);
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
    if (references.textureCache != nullptr) {
        references.textureCache->waitForGPUUploads();
        // Textures unused for too long go; their keys are queued again when
        // a later load brings them back.
        std::vector<uint64_t> evicted;
        if (references.textureCache->evictTextures(workloadId, evicted)) textureLoadTracker.forgetHashes(evicted);
    }
    if (toRAM) {
        framebufferManager.storeRAMHashes(rdram);
        checkFramebuffersPending = true;
    }

    w.gameRate = refreshRateOverride != 0xFFFF ? refreshRateOverride : viHistory.refreshRate();
    const VI& shown = viHistory.current().registers;
    if (shown.isVisible()) {
        const VIOutputSize size = shown.outputSize();
        w.viOutputWidth = size.width;
        w.viOutputHeight = size.height;
    }

    displayListTimer.end();
    displayListTimer.log();
    screenUpdateTimer.log();
    screenUpdateTimer.reset();
    if (references.workloadQueue != nullptr) inspectedWorkload = references.workloadQueue->writeCursor;
    if (developer) inspect();

    buildMaterials(w);

    stampWorkload(w, 0);
    if (references.workloadQueue != nullptr) references.workloadQueue->publish();
    displayListTimer.reset();
    displayListTimer.start();

    // Presenting early: the image a pair of this workload drew is shown now
    // when the video interface showed it lately.
    if (presentsEarly() && w.fbPairCount > 0) {
        const int32_t entry = findEarlyPresent(w);
        if (entry >= 0) updateScreen(viHistory.entries[entry].registers, true);
    }

    // The next slot's serial is the frame counter its textures are created
    // and used under, so that the texture cache ages them by one clock.
    workloadId++;
    currentWorkload().reset(workloadId);
    // The frame's heights, dither votes and pooled textures go; tile copies
    // of the next frame are handed out anew.
    framebufferManager.clearFrameHeights();
    framebufferManager.resetFrame();

    if (interpreter != nullptr) interpreter->extendedCommandByte = 0;
    resetFrameOverrides();
    rsp->resetExtended();
    rdp->clearExtendedState();
}

void State::checkTiles(Workload& w, bool developer) {
    for (uint32_t i = 0; i < w.drawCallTiles.size(); i++) {
        DrawCallTile& t = w.drawCallTiles[i];
        if (t.used == 0) continue;
        const TileDescriptor& d = t.tile;
        const bool clampS = (d.cms & 2) != 0 || d.masks == 0;
        const bool clampT = (d.cmt & 2) != 0 || d.maskt == 0;
        if (developer && clampS && d.uls > d.lrs) {
            w.addMessage({1,
                          stringPrintf("Texture tile #%u: The tile uses horizontal clamp, but the left coordinate is "
                                       "a higher value than the right coordinate. Only one column of pixels can be "
                                       "used.",
                                       i),
                          {i, 0, 0}});
        }
        if (developer && clampT && d.ult > d.lrt) {
            w.addMessage({1,
                          stringPrintf("Texture tile #%u: The tile uses vertical clamp, but the top coordinate is a "
                                       "higher value than the bottom coordinate. Only one row of pixels can be used.",
                                       i),
                          {i, 0, 0}});
        }
        if (t.framebufferTexture != 0 || t.exceedsTMEM != 0) {
            // The texels the coordinates of the call's vertices can reach.
            const auto extent = [](int32_t minC, int32_t maxC, uint8_t shift, uint16_t ul, uint16_t lr, bool clamp,
                                   uint8_t mask, int64_t& low, int64_t& high) {
                if (minC > maxC) {
                    low = INT_MIN;
                    high = INT_MAX;
                } else {
                    const double k = tileShiftScale(shift);
                    low = static_cast<int64_t>(std::trunc(minC * k)) - (ul >> 2);
                    high = static_cast<int64_t>(std::ceil(maxC * k)) - (ul >> 2);
                }
                if (clamp) {
                    low = std::max<int64_t>(low, 0);
                    high = std::min<int64_t>(high, (static_cast<int64_t>(lr) - ul + 3) >> 2);
                }
                if (mask != 0) high = low < 0 ? (int64_t(1) << mask) : std::min<int64_t>(high, int64_t(1) << mask);
            };
            int64_t lowS = 0, highS = 0, lowT = 0, highT = 0;
            extent(t.minS, t.maxS, d.shifts, d.uls, d.lrs, clampS, d.masks, lowS, highS);
            extent(t.minT, t.maxT, d.shiftt, d.ult, d.lrt, clampT, d.maskt, lowT, highT);
            if (t.framebufferTexture != 0) {
                if (highS <= t.framebufferWidth && highT <= t.framebufferHeight) {
                    t.exceedsTMEM = 0;  // the copied framebuffer covers the area
                } else {
                    t.framebufferTexture = 0;  // back to TMEM
                }
            }
            if (t.exceedsTMEM != 0 && (t.sampleWidth > 4096 || t.sampleHeight > 4096)) {
                t.sampleWidth = static_cast<uint16_t>(highS);
                t.sampleHeight = static_cast<uint16_t>(highT);
                t.exceedsTMEM = exceedsTMEM(d, t.sampleWidth, t.sampleHeight, t.tlutMode) ? 1 : 0;
            }
        }
        if (developer && t.exceedsTMEM != 0) {
            w.addMessage({1,
                          stringPrintf("Texture tile #%u: The tile can sample more bytes than what TMEM can hold due "
                                       "to using a big mask or big clamp coordinates. Unable to provide a fast path "
                                       "for texture sampling.",
                                       i),
                          {i, 0, 0}});
        }
    }
}

void State::buildCallRecords(Workload& w, bool developer) {
    DrawData& d = w.drawData;
    uint32_t faceCounter = static_cast<uint32_t>(w.listCounts[DrawBufferFaceIndices].previous);
    uint32_t rectCounter = static_cast<uint32_t>(w.listCounts[DrawBufferRectPositions].previous / 4);
    RenderFlagSettings settings;
    if (references.userConfig != nullptr) {
        settings.threePointFiltering = references.userConfig->threePointFiltering;
        settings.upscale2D = static_cast<int32_t>(references.userConfig->upscale2D);
    }
    settings.scaleLOD = references.enhancementConfig != nullptr && references.enhancementConfig->scaleLOD;
    settings.highColor = references.shaderLibrary != nullptr && references.shaderLibrary->highColor;
    settings.msaaLevel = msaaLevel;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection& projection = pair.projections[j];
            for (uint32_t k = 0; k < projection.drawCalls.size(); k++) {
                DrawCall& call = projection.drawCalls[k];
                call.reservedStart = 0;
                call.interpolationEnabled = 1;
                if (projection.is3D()) {
                    call.faceIndicesStart = faceCounter;
                    faceCounter += 3 * call.triangleCount;
                } else {
                    call.rectVertexStart = rectCounter;
                    rectCounter += 3 * call.triangleCount;
                }
                call.renderParams = {call.combineWord0, call.combineWord1, call.otherModeL, call.otherModeH,
                                     renderParamsFlags(call, projection.type, w, settings)};
                for (uint32_t i = call.tileIndex; i < call.tileIndex + call.tileCount && i < w.drawCallTiles.size();
                     i++) {
                    const DrawCallTile& t = w.drawCallTiles[i];
                    if (t.fromFramebufferPartly != 0 && t.framebufferTexture == 0) pair.samplesFramebuffer = true;
                }
                const BlenderAnalysis blender = analyzeBlender(call.otherModeL | (uint64_t(call.otherModeH) << 32));
                if (developer && !blender.standard && blender.fastMode == 0) {
                    w.addMessage({2,
                                  "Unable to provide a fast rendering path for blender with non-standard behavior. "
                                  "The render mode might not be intentional.",
                                  {p, j, k}});
                }
                if (((call.otherModeH >> 20) & 3) != 3 && references.rasterShaderCache != nullptr) {
                    references.rasterShaderCache->submit(call.renderParams);
                }
                d.rdpParams.push_back(call.rdpParams);
                d.renderParams.push_back(call.renderParams);
            }
        }
    }
}

void State::buildMaterials(Workload& w) {
    appendPresetLights(presets.lightPresets, w.presetLights);
    PresetDrawCallLibrary& library = presets.drawCallLibrary;
    const float rspLightDiffuseMix = std::bit_cast<float>(callLightValue);
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection& projection = pair.projections[j];
            for (DrawCall& call : projection.drawCalls) {
                MaterialAttributes attributes =
                    drawCallDefaultAttributes(call.otherModeL, callLightOverride, rspLightDiffuseMix);
                for (const uint32_t index : library.findMaterials(makeDrawCallKey(call, w), presets.materialPresets)) {
                    const PresetMaterial& material = library.materials[index];
                    applyMaterialAttributes(attributes, material.description);
                    call.interpolationEnabled = material.interpolationEnabled ? 1 : 0;
                    appendMaterialLights(material, presets.lightPresets, call, w, w.presetLights);
                }
                packMaterialBlock(attributes, call.lightGroupValue, call.material);
                std::array<uint32_t, 26> block;
                block[0] = call.lightGroupValue;
                for (uint32_t v = 0; v < 25; v++) block[v + 1] = call.material[v];
                w.drawData.materials.push_back(block);
            }
            if (projection.type == projectionPerspective && projectionSunLight) {
                projection.addSceneLight(estimateSceneLight(projection.lightAccumulator, sunIntensity, sunDistance));
            }
        }
    }
}

int32_t State::findEarlyPresent(const Workload& w) const {
    std::vector<uint32_t> seen;
    for (uint32_t i = w.fbPairCount; i-- > 0;) {
        const FramebufferPair& pair = w.fbPairs[i];
        if (std::find(seen.begin(), seen.end(), pair.colorAddress) != seen.end()) continue;
        seen.push_back(pair.colorAddress);
        if (!pair.isNotBlendColorFill()) continue;
        for (int32_t e = 0; e < 3; e++) {
            const VI& vi = viHistory.entries[e].registers;
            if (vi.framebufferAddress() == pair.colorAddress && vi.outputSize().width == pair.colorWidth &&
                vi.pixelSizeCode() == pair.colorSiz) {
                return e;
            }
        }
    }
    return -1;
}

}  // namespace Lumo
