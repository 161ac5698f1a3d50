#include "lumo/interpret/rsp.h"

#include <cmath>
#include <cstring>

#include "lumo/interpret/gbi.h"
#include "lumo/interpret/state.h"
#include "lumo/interpret/transform.h"

namespace Lumo {

RSP::RSP(State* state) : state(state) {
    modelViewStack.fill(float4x4::zero());
    modelViewSegmentedAddresses.fill(0);
    modelViewPhysicalAddresses.fill(0);
    viewMatrixStack.fill(float4x4::zero());
    projMatrixStack.fill(float4x4::zero());
    viewProjMatrixStack.fill(float4x4::zero());
    invViewProjMatrixStack.fill(float4x4::zero());
    projectionSegmentedAddresses.fill(0);
    projectionPhysicalAddresses.fill(0);
    modelViewProjMatrix = float4x4::zero();
    used.reset();
    modelViewGroupStack.fill(TransformGroup());
    projectionGroupStack.fill(TransformGroup());
    extraMatrixA = extraMatrixB = extraMatrixAB = float4x4::zero();
    invExtraMatrixA = invExtraMatrixB = invExtraMatrixAB = float4x4::zero();
    extraDirMatrix = float3x4();
    noNearClipping = 0;
    reset();
}

void RSP::reset() {
    modelViewStackSize = 1;
    projectionMatrixStackSize = 1;
    viewportStackSize = 1;
    geometryModeStackSize = 1;
    otherModeStackSize = 1;

    fillModelViewStack(float4x4::zero());
    modelViewSegmentedAddresses.fill(0);
    modelViewPhysicalAddresses.fill(0);

    viewMatrixStack[0] = float4x4::zero();
    projMatrixStack[0] = float4x4::zero();
    viewProjMatrixStack[0] = float4x4::zero();
    invViewProjMatrixStack[0] = float4x4::zero();

    for (auto& v : vertices) v.fill(0);
    indices.fill(0);
    used.reset();
    for (auto& l : lights) l.fill(0);
    segments.fill(0);

    viewportStack[0] = RSPViewport();
    clipRatios = {1, 1, -1, -1};

    textureTile = 0;
    textureLevels = 0;
    textureOn = 0;
    textureScaleS = 0;
    textureScaleT = 0;

    curProjectionIndex = -1;
    curViewProjIndex = curWorldIndex = curFogIndex = curLightIndex = curLookAtIndex = 0;
    curLightCount = 0;
    projectionMatrixChanged = false;
    invViewProjValid = false;
    viewportChanged = false;

    modelViewProjMatrix = float4x4::zero();
    modelViewProjChanged = false;
    modelViewProjInserted = false;

    lightCount = 0;
    fogIndex = lightsIndex = lightsCount = lookAtIndex = 0;
    vertexColorBase = 0;

    fogChanged = true;
    lightsChanged = false;
    lookAtChanged = true;
    lookAt.x = {};
    lookAt.y = {};
    fog = RSPFog();

    otherModeStack[0] = {0, 0x00080CFF};
    geometryModeStack[0] = 0x800000;

    resetExtended();
}

void RSP::resetExtended() {
    vertexTestZMode = 0;
    vertexTestZIndex = 0;

    viewportOrigin = 0x800;
    viewportOffsetX = 0;
    viewportOffsetY = 0;
    viewportOrigins[0] = 0x800;

    modelViewGroupStack[0] = TransformGroup();
    modelViewGroupStackSize = 1;
    modelViewGroupChanged = false;
    modelViewGroupIndex = 0;
    projectionGroupStack[0] = TransformGroup();
    projectionGroupStackSize = 1;
    projectionGroupChanged = false;
    projectionGroupIndex = 0;

    extraMatrixA = extraMatrixB = extraMatrixAB = identity4x4();
    invExtraMatrixA = invExtraMatrixB = invExtraMatrixAB = identity4x4();
    extraDirMatrix = identity3x4();

    parallelBufferAddresses.fill(0);
    parallelVertexAddresses.fill(0);
    parallelBufferEnabled.fill(0);
    forceBranch = 0;
}

void RSP::setGBI(GBIDescriptor& descriptor) {
    noNearClipping = descriptor.flags[1];
    cullBothMask = descriptor.constantMap[GBIConstantCullBoth];
    cullFrontMask = descriptor.constantMap[GBIConstantCullFront];
    projectionMask = descriptor.constantMap[GBIConstantMtxProjection];
    loadMask = descriptor.constantMap[GBIConstantMtxLoad];
    pushMask = descriptor.constantMap[GBIConstantMtxPush];
    shadingSmoothMask = descriptor.constantMap[GBIConstantShadingSmooth];
}

uint32_t RSP::fromSegmented(uint32_t address) const { return resolveSegmented(address, 0xFFFFF8u); }

uint32_t RSP::resolveSegmented(uint32_t address, uint32_t mask) const {
    const bool extended = state->extendedAddressing;
    if (extended && (address & 0x80000000u) != 0) return address + 0x80000000u;
    const uint32_t resolved = (address & 0xFFFFFFu) + segments[(address >> 24) & 0xF];
    if (extended && (resolved & 0x80000000u) != 0) return resolved + 0x80000000u;
    return resolved & mask;
}

uint32_t RSP::fromSegmentedUnmasked(uint32_t address) const {
    if (state->extendedAddressing && (address & 0x80000000u) != 0) return address;
    return (address & 0xFFFFFFu) + segments[(address >> 24) & 0xF];
}

void RSP::setLookAtVectors(const float3& x, const float3& y) {
    lookAt.x = x;
    lookAt.y = y;
    lookAtChanged = true;
}

void RSP::setFog(int16_t mul, int16_t offset) {
    fog = {static_cast<float>(mul), static_cast<float>(offset)};
    fogChanged = true;
}

void RSP::setClipRatio(int16_t ratio) {
    clipRatios = {ratio, ratio, static_cast<int16_t>(-ratio), static_cast<int16_t>(-ratio)};
    viewportChanged = true;
}

}  // namespace Lumo
