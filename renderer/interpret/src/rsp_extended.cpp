// The signal processor's remaining data memory and the renderer's additions
// to it: lights, look-at directions, texture state, mode stacks, viewport
// alignment and stacks, the other vertex formats, vertex modification, the
// depth-conditional branches, transform groups, extra matrices and parallel
// vertex buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lumo/app/configurations.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/rsp.h"
#include "lumo/interpret/stack_levels.h"
#include "lumo/interpret/state.h"
#include "lumo/interpret/transform.h"

namespace Lumo {

namespace rsp_extended_detail {

uint8_t guestU8(const uint8_t* rdram, uint32_t offset) { return rdram[offset ^ 3]; }

int16_t guestS16(const uint8_t* rdram, uint32_t offset) {
    int16_t v;
    std::memcpy(&v, rdram + (offset ^ 2), 2);
    return v;
}

// Appends a copy of element n (of `width` values) of a stream to its end.
template <typename T>
void duplicate(std::vector<T>& stream, uint32_t n, uint32_t width) {
    for (uint32_t c = 0; c < width; c++) {
        const T value = stream[width * n + c];
        stream.push_back(value);
    }
}

}  // namespace rsp_extended_detail

// --- Vertex formats ---

void RSP::setVertexColorIndexed(uint32_t address, uint32_t count, uint32_t index) {
    using namespace rsp_extended_detail;
    if (index > 255 || index + count > 256) return;
    const uint32_t resolved = resolveSegmented(address, 0xFFFFFC);
    const uint8_t* rdram = state->rdram;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t record = resolved + 12 * i;
        std::array<uint32_t, 4>& slot = vertices[index + i];
        std::memcpy(&slot[0], rdram + record, 4);      // x, y
        std::memcpy(&slot[1], rdram + record + 4, 4);  // z, colour index
        std::memcpy(&slot[2], rdram + record + 8, 4);  // s, t
        const uint32_t color = vertexColorBase + guestU8(rdram, record + 7);
        slot[3] = static_cast<uint32_t>(guestU8(rdram, color)) << 24 |
                  static_cast<uint32_t>(guestU8(rdram, color + 1)) << 16 |
                  static_cast<uint32_t>(guestU8(rdram, color + 2)) << 8 | guestU8(rdram, color + 3);
    }
    processVertices(resolved, index, index + count, 12);
}

void RSP::loadExtendedVertices(uint32_t address, uint32_t count, uint32_t index) {
    using namespace rsp_extended_detail;
    if (index > 255 || index + count > 256) return;
    const uint32_t resolved = fromSegmented(address);
    const uint8_t* rdram = state->rdram;
    DrawData& d = state->currentWorkload().drawData;
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t record = resolved + extendedVertexStride * k;
        for (uint32_t c = 0; c < 3; c++) {
            const int32_t now = guestS16(rdram, record + 2 * c);
            const int32_t before = guestS16(rdram, record + 16 + 2 * c);
            d.velocities.push_back(static_cast<float>(now - before));
        }
        d.texcoordVelocities.insert(d.texcoordVelocities.end(), {0.0f, 0.0f});
        std::memcpy(vertices[index + k].data(), rdram + record, 16);
    }
    processVertices(resolved, index, index + count, extendedVertexStride);
}

void RSP::modifyVertex(uint16_t slot, uint16_t where, uint32_t value) {
    using rsp_extended_detail::duplicate;
    DrawData& d = state->currentWorkload().drawData;
    if (slot >= 256 || indices[slot] >= d.vertexCount()) return;
    uint32_t n = indices[slot];
    if (used.test(slot)) {
        const uint32_t m = d.vertexCount();
        duplicate(d.positions, n, 3);
        duplicate(d.velocities, n, 3);
        duplicate(d.colors, n, 4);
        duplicate(d.texcoords, n, 2);
        duplicate(d.texcoordVelocities, n, 2);
        duplicate(d.viewProjIndices, n, 1);
        duplicate(d.worldIndices, n, 1);
        duplicate(d.fogIndices, n, 1);
        duplicate(d.lightIndices, n, 1);
        duplicate(d.lightCounts, n, 1);
        duplicate(d.lookAtIndices, n, 1);
        duplicate(d.transformedPositions, n, 4);
        duplicate(d.screenPositions, n, 4);
        indices[slot] = m;
        used.reset(slot);
        n = m;
    }
    switch (where) {
        case 0x10:
            for (uint32_t c = 0; c < 4; c++) d.colors[4 * n + c] = static_cast<uint8_t>(value >> (24 - 8 * c));
            d.fogIndices[n] = 0;
            d.lightIndices[n] = 0;
            d.lightCounts[n] = 0;
            break;
        case 0x14:
            d.texcoords[2 * n] = static_cast<float>(static_cast<int16_t>(value >> 16)) / 32.0f;
            d.texcoords[2 * n + 1] = static_cast<float>(static_cast<int16_t>(value & 0xFFFF)) / 32.0f;
            d.lookAtIndices[n] = 0;
            break;
        case 0x18:
            d.modifyPositions.insert(d.modifyPositions.end(), {2 * n, value});
            d.screenPositions[4 * n] = static_cast<float>(static_cast<int16_t>(value >> 16)) * 0.25f;
            d.screenPositions[4 * n + 1] = static_cast<float>(static_cast<int16_t>(value & 0xFFFF)) * 0.25f;
            break;
        case 0x1C:
            d.modifyPositions.insert(d.modifyPositions.end(), {2 * n + 1, value});
            d.screenPositions[4 * n + 2] = static_cast<float>(value) * (1.0f / 65536.0f);
            break;
        default: break;
    }
}

// --- Viewports ---

void RSP::setViewport(uint32_t address) { loadViewport(address, viewportOrigin, viewportOffsetX, viewportOffsetY); }

void RSP::setViewportAligned(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY) {
    loadViewport(address, origin, offsetX, offsetY);
}

void RSP::loadViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY) {
    using rsp_extended_detail::guestS16;
    const uint32_t a = fromSegmented(address);
    const uint8_t* rdram = state->rdram;
    RSPViewport& v = viewportStack[viewportStackSize - 1];
    v.scale[0] = static_cast<float>(guestS16(rdram, a + 0)) * 0.25f;
    v.scale[1] = static_cast<float>(guestS16(rdram, a + 2)) * 0.25f;
    v.scale[2] = static_cast<float>(guestS16(rdram, a + 4)) / 1024.0f;
    v.translate[0] = static_cast<float>(state->rdp->applyOrigin(guestS16(rdram, a + 8), origin) + offsetX) * 0.25f;
    v.translate[1] = static_cast<float>(guestS16(rdram, a + 10) + offsetY) * 0.25f;
    v.translate[2] = static_cast<float>(guestS16(rdram, a + 12)) / 1024.0f;
    viewportOrigins[viewportStackSize - 1] = origin;
    viewportChanged = true;
}

void RSP::setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY) {
    viewportOrigin = origin;
    viewportOffsetX = offsetX;
    viewportOffsetY = offsetY;
}

void RSP::pushViewport() { pushStackLevel(viewportStackSize, stackLimit, viewportStack, viewportOrigins); }

void RSP::popViewport() {
    if (popStackLevel(viewportStackSize)) viewportChanged = true;
}

void RSP::setClipRatioElement(uint32_t index, int16_t value) {
    if (index >= clipRatios.size()) return;
    clipRatios[index] = value;
    viewportChanged = true;
}

// --- Lights, look-at and texture ---

void RSP::setLight(uint32_t slot, uint32_t address) {
    if (slot >= lights.size()) return;
    std::memcpy(lights[slot].data(), state->fromRDRAM(fromSegmented(address)), 16);
    lightsChanged = true;
}

void RSP::setLightColor(uint32_t slot, uint32_t value) {
    if (slot >= lights.size()) return;
    lights[slot][0] = value;
    lights[slot][1] = value;
    lightsChanged = true;
}

void RSP::setLightCount(uint8_t count) {
    lightCount = count;
    lightsChanged = true;
}

void RSP::setLookAt(uint32_t which, uint32_t address) {
    using rsp_extended_detail::guestU8;
    const uint32_t a = fromSegmented(address);
    float3 v;
    for (int c = 0; c < 3; c++) v[c] = static_cast<float>(static_cast<int8_t>(guestU8(state->rdram, a + 8 + c)));
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        for (int c = 0; c < 3; c++) v[c] = v[c] / length;
    }
    (which == 1 ? lookAt.y : lookAt.x) = v;
    lookAtChanged = true;
}

void RSP::setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT) {
    textureTile = tile;
    textureLevels = static_cast<uint8_t>(level + 1);
    textureOn = on;
    textureScaleS = scaleS;
    textureScaleT = scaleT;
}

// --- Mode stacks ---

void RSP::pushOtherMode() { pushStackLevel(otherModeStackSize, stackLimit, otherModeStack); }

void RSP::popOtherMode() {
    if (!popStackLevel(otherModeStackSize)) return;
    const OtherModePair& top = otherModeStack[otherModeStackSize - 1];
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::pushGeometryMode() { pushStackLevel(geometryModeStackSize, stackLimit, geometryModeStack); }

void RSP::popGeometryMode() {
    if (popStackLevel(geometryModeStackSize)) state->markChanged(State::flagGeometryMode);
}

void RSP::setNoNearClipping(uint8_t flag) {
    if (flag == noNearClipping) return;
    state->flush();
    noNearClipping = flag;
}

void RSP::setObjRenderMode(uint32_t mode) {
    objRenderMode = mode;
    state->markChanged(State::flagObjRenderMode);
}

// --- Vertex depth test and depth-conditional branches ---

void RSP::vertexTestZ(uint32_t slot) {
    vertexTestZMode = 1;
    vertexTestZIndex = indices[slot & 0xFF];
    state->markChanged(State::flagVertexTest);
    drawTriangle(slot, slot, slot, false);
    vertexTestZMode = 0;
    state->markChanged(State::flagVertexTest);
}

void RSP::endVertexTestZ() {
    vertexTestZMode = 2;
    state->markChanged(State::flagVertexTest);
    drawTriangle(vertexTestZIndex, vertexTestZIndex, vertexTestZIndex, true);
    vertexTestZMode = 0;
    state->markChanged(State::flagVertexTest);
}

bool RSP::branchForced() const {
    const EnhancementConfiguration* enhancements = state->references.enhancementConfig;
    return forceBranch != 0 || (enhancements != nullptr && enhancements->forceBranch);
}

void RSP::branchZ(uint32_t address, uint16_t slot, uint32_t value, DisplayListCursor& cursor) {
    if (!branchForced()) {
        // Slots past the vertex buffer, or not loaded in this workload, never branch.
        const DrawData& d = state->currentWorkload().drawData;
        if (slot >= indices.size() || indices[slot] >= d.vertexCount()) return;
        const float z = d.screenPositions[4 * indices[slot] + 2];
        if (!(static_cast<float>(value) / 65536.0f > z * 1024.0f)) return;
    }
    cursor = reinterpret_cast<DisplayListCursor>(state->fromRDRAM(fromSegmented(address))) - 2;
}

void RSP::branchZInt(uint32_t address, uint16_t slot, uint32_t value, DisplayListCursor& cursor) {
    if (!branchForced()) {
        const DrawData& d = state->currentWorkload().drawData;
        if (slot >= indices.size() || indices[slot] >= d.vertexCount()) return;
        const float w = d.transformedPositions[4 * indices[slot] + 3];
        if (!(static_cast<float>(value) > w)) return;
    }
    cursor = reinterpret_cast<DisplayListCursor>(state->fromRDRAM(fromSegmented(address))) - 2;
}

// --- Transform groups ---

namespace rsp_extended_detail {

void copyFields(TransformGroup& to, const TransformGroup& from) {
    const uint32_t id = to.id;
    to = from;
    to.id = id;
}

}  // namespace rsp_extended_detail

void RSP::setTransformGroup(uint32_t idOrAddress, bool push, bool projection, const TransformGroup& fields, bool edit) {
    if (edit) {
        DrawData& d = state->currentWorkload().drawData;
        const auto range = d.transformsByAddress.equal_range(fromSegmented(idOrAddress));
        for (auto it = range.first; it != range.second; ++it) {
            const uint32_t v = it->second;
            uint32_t g;
            if (projection && v < d.projectionGroupIndices.size()) {
                g = d.projectionGroupIndices[v];
            } else if (v < d.worldTransformGroupIndices.size()) {
                g = d.worldTransformGroupIndices[v];
            } else {
                continue;
            }
            if (g < d.transformGroups.size() && d.transformGroups[g].edit == 1)
                rsp_extended_detail::copyFields(d.transformGroups[g], fields);
        }
        return;
    }
    auto& stack = projection ? projectionGroupStack : modelViewGroupStack;
    uint32_t& size = projection ? projectionGroupStackSize : modelViewGroupStackSize;
    if (push && size < transformGroupLimit) size++;
    TransformGroup& top = stack[size - 1];
    top = fields;
    top.id = idOrAddress;
    (projection ? projectionGroupChanged : modelViewGroupChanged) = true;
}

void RSP::popTransformGroups(uint32_t count, bool projection) {
    uint32_t& size = projection ? projectionGroupStackSize : modelViewGroupStackSize;
    for (; count > 0 && size > 1; count--) {
        size--;
        (projection ? projectionGroupChanged : modelViewGroupChanged) = true;
    }
}

// --- Extra matrices and parallel buffers ---

void RSP::loadExtraMatrix(uint32_t address, float4x4& m, float4x4& inverse) {
    const uint8_t* source = state->fromRDRAM(fromSegmented(address));
    for (int i = 0; i < 16; i++) std::memcpy(&m.m[i / 4][i % 4], source + 4 * i, 4);
    inverse = inverseMatrix(m);
    extraMatrixAB = extraMatrixA * extraMatrixB;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) extraDirMatrix[r][c] = extraMatrixAB[r][c];
    }
    invExtraMatrixAB = inverseMatrix(extraMatrixAB);
    projectionMatrixChanged = true;
    modelViewProjChanged = true;
    lightsChanged = true;
    lookAtChanged = true;
}

void RSP::setParallelVertexBuffer(uint8_t enabled, uint32_t slot, uint32_t buffer, uint32_t vertices) {
    // Slots past the second do not exist.
    if (slot >= parallelBufferEnabled.size()) return;
    parallelBufferEnabled[slot] = enabled;
    parallelBufferAddresses[slot] = buffer;
    parallelVertexAddresses[slot] = vertices;
}

}  // namespace Lumo
