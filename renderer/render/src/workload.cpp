#include "lumo/render/workload.h"

#include <xxhash.h>

namespace Lumo {

uint64_t FramebufferTile::hash() const {
    const int32_t fields[9] = {static_cast<int32_t>(address),   siz,    left, top, right, bottom,
                               static_cast<int32_t>(lineWidth), format, 0};
    return XXH3_64bits(fields, sizeof(fields));
}

float tileShiftScale(uint8_t shift) {
    shift &= 15;
    return shift <= 10 ? 1.0f / static_cast<float>(1u << shift) : static_cast<float>(1u << (16 - shift));
}

void Projection::reset() {
    type = 0;
    transformIndex = 0;
    drawCalls.clear();
    sceneLights.clear();
    lightAccumulator.reset();
    rect.reset();
    scissor.reset();
}

void Projection::addDrawCall(const DrawCall& call) {
    drawCalls.push_back(call);
    if (!call.rect.isNull()) rect.merge(call.rect);
}

void FramebufferPair::reset() {
    depthClearFlags = 0;
    endReason = 0;
    displayListAddress = 0;
    displayListCount = 0;
    projectionCount = 0;
    drawCallCount = 0;
    depthTest = false;
    depthWrite = false;
    samplesFramebuffer = false;
    fillOnly = true;
    colorModified = false;
    depthModified = false;
    for (auto& c : ditherCallCounts) c = 0;
    operationIndices.clear();
    operations.clear();
    postOperations.clear();
    scissorArea.reset();
    drawnArea.reset();
    depthDrawnArea.reset();
}

bool FramebufferPair::isEmpty() const { return drawCallCount == 0 && operations.empty() && postOperations.empty(); }

bool FramebufferPair::isNotBlendColorFill() const {
    if (drawCallCount != 1) return true;
    for (uint32_t i = 0; i < projectionCount; i++) {
        const Projection& p = projections[i];
        if (p.type != projectionRectangle || p.drawCalls.empty()) continue;
        const uint32_t L = p.drawCalls[0].otherModeL;
        const uint32_t cycleType = (p.drawCalls[0].otherModeH >> 20) & 3;
        uint32_t cycles = cycleType == 1 ? 2 : (cycleType == 0 ? 1 : 0);
        if ((L & 0x4000) == 0 && cycles > 0) cycles--;
        for (uint32_t c = 0; c < cycles; c++) {
            const uint32_t a = (L >> (c == 0 ? 26 : 24)) & 3;
            const uint32_t m = (L >> (c == 0 ? 22 : 20)) & 3;
            const uint32_t b = (L >> (c == 0 ? 18 : 16)) & 3;
            if (a == 3 && m == 2 && b == 1) return false;
        }
    }
    return true;
}

uint32_t FramebufferPair::addProjection(uint32_t transformIndex, uint32_t type) {
    if (projectionCount >= projections.size()) projections.resize(projections.empty() ? 1 : projections.size() * 2);
    Projection& p = projections[projectionCount];
    p.reset();
    p.type = type;
    p.transformIndex = transformIndex;
    return projectionCount++;
}

bool FramebufferPair::lastProjectionIs(uint32_t transformIndex, uint32_t type) const {
    if (projectionCount == 0) return false;
    const Projection& p = projections[projectionCount - 1];
    return p.transformIndex == transformIndex && p.type == type;
}

void FramebufferPair::addDrawCall(const DrawCall& call) {
    Projection& p = lastProjection();
    p.addDrawCall(call);
    depthTest |= (call.otherModeL & 0x10) != 0;
    depthWrite |= (call.otherModeL & 0x20) != 0;
    fillOnly = fillOnly && p.type == projectionRectangle && ((call.otherModeH >> 20) & 3) == 3;
    drawCallCount++;
    ditherCallCounts[(call.otherModeH >> 6) & 3]++;
}

void Workload::reset(uint64_t id) {
    serial = id;
    ditherNoiseStrength = 1.0f;
    fbPairCount = 0;
    submittedPairs = 0;
    drawCallCount = 0;
    workloadId = 0;
    presentId = 0;
    paused = false;
    repeat = false;
    gameRate = 0;
    viOutputWidth = 0;
    viOutputHeight = 0;
    messages.clear();
    loadOperations.clear();
    drawCallTiles.clear();
    rdpTiles.clear();
    gpuTiles.clear();
    trackedCalls.clear();
    presetLights.clear();
    loadCountAtCapture = 0;
    vertexTestIndexCount = 0;
    fbPairs.resize(1);
    fbPairs[0].reset();
    resetDrawData();
    listCounts.fill(ListCount{});
    framebufferChanges.releaseAll();
    outputUsed.fill(0);
}

void Workload::resetDrawData() {
    DrawData& d = drawData;
    d.positions.clear();
    d.velocities.clear();
    d.texcoords.clear();
    d.texcoordVelocities.clear();
    d.colors.clear();
    d.viewProjIndices.clear();
    d.worldIndices.clear();
    d.fogIndices.clear();
    d.lightIndices.clear();
    d.lightCounts.clear();
    d.lookAtIndices.clear();
    d.transformedPositions.clear();
    d.screenPositions.clear();
    d.faceIndices.clear();
    d.worldTransforms.assign(1, DrawMatrix::identity());
    d.worldTransformGroupIndices.assign(1, 0);
    d.worldTransformSegmentedAddresses.assign(1, 0);
    d.worldTransformPhysicalAddresses.assign(1, 0);
    d.worldTransformVertexIndices.assign(1, 0);
    d.transformsByAddress.clear();
    d.viewTransforms.assign(1, DrawMatrix::identity());
    d.projTransforms.assign(1, DrawMatrix::identity());
    d.viewProjTransforms.assign(1, DrawMatrix::identity());
    d.projectionGroupIndices.assign(1, 0);
    RSPViewport viewport;
    viewport.scale[0] = viewport.scale[1] = viewport.scale[2] = 1.0f;
    d.rspViewportVector.assign(1, viewport);
    d.clipRatios = {1, 1, -1, -1};
    d.viewportOrigins.assign(1, 0);
    d.rspFogVector.clear();
    d.rspLightVector.clear();
    d.rspLookAtVector.clear();
    d.modifyPositions.clear();
    TransformGroup group;
    group.id = 0xFFFFFFFF;
    d.transformGroups.assign(1, group);
    d.rectPositions.clear();
    d.rectTexcoords.clear();
    d.rectColors.clear();
    d.rdpParams.clear();
    d.renderParams.clear();
    d.materials.clear();
}

bool Workload::addFramebufferPair(uint32_t colorAddress, uint8_t colorFmt, uint8_t colorSiz, uint16_t colorWidth,
                                  uint32_t depthAddress) {
    bool added = false;
    if (fbPairCount == 0 || !fbPairs[fbPairCount - 1].isEmpty()) {
        fbPairCount++;
        if (fbPairs.size() < fbPairCount) fbPairs.resize(fbPairCount);
        added = true;
    }
    FramebufferPair& pair = fbPairs[fbPairCount - 1];
    pair.reset();
    pair.colorAddress = colorAddress;
    pair.colorFmt = colorFmt;
    pair.colorSiz = colorSiz;
    pair.colorWidth = colorWidth;
    pair.depthAddress = depthAddress;
    return added;
}

}  // namespace Lumo
