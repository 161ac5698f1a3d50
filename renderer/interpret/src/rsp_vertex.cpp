// Vertices, viewports, projection records and triangles of the signal
// processor: vertex loads append raw attributes to the workload's draw data
// with the indices of the matrices and viewport in force; the GPU transforms
// them later. The CPU keeps each vertex's combined-matrix and screen position
// for the walk's own needs (screen areas, face test).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/gbi.h"
#include "lumo/interpret/rsp.h"
#include "lumo/interpret/state.h"
#include "lumo/interpret/transform.h"
#include "lumo/render/viewport_rect.h"

namespace Lumo {

namespace rsp_vertex_detail {

DrawMatrix toDraw(const float4x4& m) {
    DrawMatrix d;
    std::memcpy(d.m, m.m, sizeof(d.m));
    return d;
}

// A guest halfword at an RDRAM offset (console byte order).
int16_t guestS16(const uint8_t* rdram, uint32_t offset) {
    int16_t v;
    std::memcpy(&v, rdram + (offset ^ 2), 2);
    return v;
}

uint8_t guestU8(const uint8_t* rdram, uint32_t offset) { return rdram[offset ^ 3]; }

}  // namespace rsp_vertex_detail

void RSP::setVertex(uint32_t address, uint32_t count, uint32_t index) {
    if (index > 255 || index + count > 256) return;
    const uint32_t resolved = fromSegmented(address);
    for (uint32_t i = 0; i < count; i++) {
        std::memcpy(vertices[index + i].data(), state->fromRDRAM(resolved + i * 16), 16);
    }
    processVertices(resolved, index, index + count);
}

void RSP::processVertices(uint32_t address, uint32_t first, uint32_t end, uint32_t stride) {
    using namespace rsp_vertex_detail;
    Workload& w = state->currentWorkload();
    DrawData& d = w.drawData;
    const uint32_t gm = geometryMode();

    if (modelViewGroupChanged) {
        modelViewGroupIndex = static_cast<uint32_t>(d.transformGroups.size());
        d.transformGroups.push_back(modelViewGroupStack[modelViewGroupStackSize - 1]);
        modelViewGroupChanged = false;
    }
    if (modelViewProjChanged || modelViewProjInserted) {
        if (modelViewProjChanged) {
            computeCombinedMatrix();
            curWorldIndex = static_cast<uint16_t>(d.worldTransforms.size());
            d.worldTransforms.push_back(toDraw(modelViewTop() * extraMatrixAB));
        } else {
            modelViewProjInserted = false;
            float4x4& inverse = invViewProjMatrixStack[projectionMatrixStackSize - 1];
            if (!invViewProjValid) {
                inverse = inverseMatrix(viewProjTop());
                invViewProjValid = true;
            }
            curWorldIndex = static_cast<uint16_t>(d.worldTransforms.size());
            d.worldTransforms.push_back(toDraw((modelViewProjMatrix * inverse) * extraMatrixAB));
        }
        const int top = modelViewStackSize - 1;
        d.transformsByAddress.emplace(modelViewPhysicalAddresses[top],
                                      static_cast<uint32_t>(d.worldTransformGroupIndices.size()));
        d.worldTransformGroupIndices.push_back(modelViewGroupIndex);
        d.worldTransformSegmentedAddresses.push_back(modelViewSegmentedAddresses[top]);
        d.worldTransformPhysicalAddresses.push_back(modelViewPhysicalAddresses[top]);
        d.worldTransformVertexIndices.push_back(d.vertexCount());
    }
    if (curProjectionIndex < 0 || projectionMatrixChanged || viewportChanged) {
        state->flush();
        pushProjection(projectionType());
    }
    if ((gm & geometryLighting) != 0) {
        if (lightsChanged) {
            lightsIndex = static_cast<uint32_t>(d.rspLightVector.size());
            const bool pointLights =
                state->interpreter != nullptr && state->interpreter->currentDescriptor != nullptr &&
                state->interpreter->currentDescriptor->pointLighting != 0 && (gm & geometryPointLighting) != 0;
            // The ambient light follows the last light; counts past the
            // eighth slot end at it.
            const uint32_t last = std::min<uint32_t>(lightCount, static_cast<uint32_t>(lights.size()) - 1);
            for (uint32_t i = 0; i <= last; i++) d.rspLightVector.push_back(buildLight(i, pointLights));
            lightsCount = last + 1;
            state->markChanged(State::flagLights);
            lightsChanged = false;
        }
        curLightIndex = static_cast<uint16_t>(lightsIndex);
        curLightCount = static_cast<uint8_t>(lightsCount);
    } else {
        curLightIndex = 0;
        curLightCount = 0;
    }
    if ((gm & geometryFog) != 0) {
        if (fogChanged) {
            fogIndex = static_cast<uint32_t>(d.rspFogVector.size());
            d.rspFogVector.push_back(fog);
            fogChanged = false;
        }
        curFogIndex = static_cast<uint16_t>(fogIndex + 1);
    } else {
        curFogIndex = 0;
    }
    const bool textureGeneration = (gm & geometryTextureGeneration) == geometryTextureGeneration;
    if (textureGeneration) {
        if (lookAtChanged) {
            lookAtIndex = static_cast<uint32_t>(d.rspLookAtVector.size());
            RSPLookAt record;
            const float3 x = direction(lookAt.x), y = direction(lookAt.y);
            for (int c = 0; c < 3; c++) {
                record.x[c] = x[c];
                record.y[c] = y[c];
            }
            d.rspLookAtVector.push_back(record);
            lookAtChanged = false;
        }
        curLookAtIndex = static_cast<uint16_t>(1u | ((gm >> 18) & 2u) | (lookAtIndex << 2));
    } else {
        curLookAtIndex = 0;
    }

    const uint32_t base = d.vertexCount();
    for (uint32_t i = first; i < end; i++) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(vertices[i].data());
        d.positions.push_back(static_cast<float>(guestS16(record, 0)));
        d.positions.push_back(static_cast<float>(guestS16(record, 2)));
        d.positions.push_back(static_cast<float>(guestS16(record, 4)));
        for (uint32_t b = 12; b < 16; b++) d.colors.push_back(guestU8(record, b));
        d.viewProjIndices.push_back(curViewProjIndex);
        d.worldIndices.push_back(curWorldIndex);
        d.fogIndices.push_back(curFogIndex);
        d.lightIndices.push_back(curLightIndex);
        d.lightCounts.push_back(curLightCount);
        d.lookAtIndices.push_back(curLookAtIndex);
        indices[i] = base + (i - first);
        used.reset(i);
        if (stride != extendedVertexStride) {
            d.velocities.insert(d.velocities.end(), {0.0f, 0.0f, 0.0f});
            d.texcoordVelocities.insert(d.texcoordVelocities.end(), {0.0f, 0.0f});
        }
    }
    copyParallelVertexData(address, first, end, base, 0, d.positions, stride);
    copyParallelVertexData(address, first, end, base, 1, d.velocities, stride);

    const RSPViewport& viewport = viewportStack[viewportStackSize - 1];
    const float4x4& m = modelViewProjMatrix;
    for (uint32_t k = 0; k < end - first; k++) {
        const float* p = &d.positions[3 * (base + k)];
        float t[4];
        for (int c = 0; c < 4; c++) t[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
        d.transformedPositions.insert(d.transformedPositions.end(), {t[0], t[1], t[2], t[3]});
        d.screenPositions.insert(d.screenPositions.end(),
                                 {t[0] / t[3] * viewport.scale[0] + viewport.translate[0],
                                  t[1] / -t[3] * viewport.scale[1] + viewport.translate[1],
                                  t[2] / t[3] * viewport.scale[2] + viewport.translate[2], 0.0f});
    }
    for (uint32_t i = first; i < end; i++) {
        if (textureGeneration) {
            d.texcoords.push_back(static_cast<float>(textureScaleS));
            d.texcoords.push_back(static_cast<float>(textureScaleT));
            continue;
        }
        const uint8_t* record = reinterpret_cast<const uint8_t*>(vertices[i].data());
        const int32_t s = guestS16(record, 8);
        const int32_t t = guestS16(record, 10);
        d.texcoords.push_back(static_cast<float>(s * static_cast<int32_t>(textureScaleS)) * (1.0f / 2097152.0f));
        d.texcoords.push_back(static_cast<float>(t * static_cast<int32_t>(textureScaleT)) * (1.0f / 2097152.0f));
    }
}

void RSP::copyParallelVertexData(uint32_t address, uint32_t first, uint32_t end, uint32_t base, uint32_t slot,
                                 std::vector<float>& stream, uint32_t stride) {
    if (parallelBufferEnabled[slot] == 0 || first >= end) return;
    const uint32_t buffer = fromSegmented(parallelBufferAddresses[slot]);
    const uint32_t vertexArray = fromSegmented(parallelVertexAddresses[slot]);
    // A load before the start of the array it parallels has no entries in the buffer.
    if (address < vertexArray) return;
    const uint32_t start = (address - vertexArray) / stride;
    for (uint32_t k = 0; k < end - first; k++) {
        const uint32_t source = buffer + 12 * (start + k);
        for (uint32_t c = 0; c < 3; c++) {
            uint32_t bits;
            std::memcpy(&bits, state->fromRDRAM(source + 4 * c), 4);
            std::memcpy(&stream[3 * (base + k) + c], &bits, 4);
        }
    }
}

float3 RSP::direction(const float3& v) const {
    const float3x4& m = extraDirMatrix;
    float3 r;
    for (int c = 0; c < 3; c++) r[c] = v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c];
    return r;
}

RSPLight RSP::buildLight(uint32_t slot, bool pointLights) const {
    using namespace rsp_vertex_detail;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(lights[slot].data());
    RSPLight light;
    for (uint32_t c = 0; c < 3; c++) {
        light.col[c] = static_cast<float>(guestU8(record, c)) / 255.0f;
        light.colc[c] = static_cast<float>(guestU8(record, 4 + c)) / 255.0f;
    }
    if (pointLights && guestU8(record, 3) != 0) {
        for (uint32_t c = 0; c < 3; c++) light.posDir[c] = static_cast<float>(guestS16(record, 8 + 2 * c));
        light.kc = guestU8(record, 3);
        light.kl = guestU8(record, 7);
        light.kq = guestU8(record, 14);
    } else {
        const float3 dir = direction({static_cast<float>(static_cast<int8_t>(guestU8(record, 8))),
                                      static_cast<float>(static_cast<int8_t>(guestU8(record, 9))),
                                      static_cast<float>(static_cast<int8_t>(guestU8(record, 10)))});
        for (int c = 0; c < 3; c++) light.posDir[c] = dir[c];
    }
    return light;
}

void RSP::pushProjection(int type) {
    using rsp_vertex_detail::toDraw;
    Workload& w = state->currentWorkload();
    DrawData& d = w.drawData;
    if (projectionGroupChanged) {
        projectionGroupIndex = static_cast<uint32_t>(d.transformGroups.size());
        d.transformGroups.push_back(projectionGroupStack[projectionGroupStackSize - 1]);
        projectionGroupChanged = false;
    }
    if (projectionMatrixChanged || viewportChanged) {
        const int n = projectionMatrixStackSize - 1;
        curViewProjIndex = static_cast<uint16_t>(d.viewTransforms.size());
        d.transformsByAddress.emplace(projectionPhysicalAddresses[n],
                                      static_cast<uint32_t>(d.projectionGroupIndices.size()));
        d.viewTransforms.push_back(toDraw(invExtraMatrixA * viewMatrixStack[n]));
        d.projTransforms.push_back(toDraw(invExtraMatrixB * projMatrixStack[n]));
        d.viewProjTransforms.push_back(toDraw(invExtraMatrixAB * viewProjMatrixStack[n]));
        d.projectionGroupIndices.push_back(projectionGroupIndex);
        d.rspViewportVector.push_back(viewportStack[viewportStackSize - 1]);
        d.viewportOrigins.push_back(viewportOrigins[viewportStackSize - 1]);
        d.clipRatios.insert(d.clipRatios.end(), clipRatios.begin(), clipRatios.end());
        projectionMatrixChanged = false;
        viewportChanged = false;
    }
    curProjectionIndex =
        static_cast<int32_t>(w.currentFramebufferPair().addProjection(curViewProjIndex, static_cast<uint32_t>(type)));
}

FixedRect RSP::computeViewportRect(const RSPViewport& v, const std::array<int16_t, 4>& ratios) {
    return viewportRectangle(v, ratios.data());
}

void RSP::drawTriangle(uint32_t a, uint32_t b, uint32_t c, bool raw) {
    const uint32_t gm = geometryMode();
    if (cullBothMask != 0 && (gm & cullBothMask) == cullBothMask) return;
    // Slots not loaded since the workload's draw data began (a triangle
    // before any vertex, or after a full sync) name no vertex: nothing is drawn.
    const uint32_t vertexCount = state->currentWorkload().drawData.vertexCount();
    for (uint32_t v : {a, b, c}) {
        if ((raw ? v : indices[v & 0xFF]) >= vertexCount) return;
    }
    state->rdp->checkImageChanges();
    Workload& w = state->currentWorkload();
    FramebufferPair& pair = w.currentFramebufferPair();
    const int type = projectionType();
    if (!pair.lastProjectionIs(curViewProjIndex, static_cast<uint32_t>(type))) {
        state->flush();
        pushProjection(type);
    }
    DrawCall& call = state->drawCall;
    if (call.textureOn != textureOn || call.textureTile != textureTile || call.textureLevels != textureLevels) {
        call.textureOn = textureOn;
        call.textureTile = textureTile;
        call.textureLevels = textureLevels;
        state->markChanged(State::flagTexture);
    }
    if (state->flushOnChange()) state->updateDrawCall();
    if ((gm & cullBothMask) == cullFrontMask && cullFrontMask != 0) std::swap(a, c);

    DrawData& d = w.drawData;
    uint32_t corners[3];
    if (raw) {
        corners[0] = a;
        corners[1] = b;
        corners[2] = c;
    } else {
        corners[0] = indices[a & 0xFF];
        corners[1] = indices[b & 0xFF];
        corners[2] = indices[c & 0xFF];
        used.set(c & 0xFF);
        used.set(b & 0xFF);
        used.set(a & 0xFF);
    }
    for (uint32_t n : corners) {
        state->rdp->extendTextureBounds(d.texcoords[2 * n], d.texcoords[2 * n + 1]);
        d.faceIndices.push_back(n);
        call.minWorldIndex = std::min(call.minWorldIndex, d.worldIndices[n]);
        call.maxWorldIndex = std::max(call.maxWorldIndex, d.worldIndices[n]);
    }

    bool keep = true;
    if ((gm & cullBothMask) != 0) {
        const float* p = &d.screenPositions[4 * corners[0]];
        const float* q = &d.screenPositions[4 * corners[1]];
        const float* r = &d.screenPositions[4 * corners[2]];
        const float d1x = q[0] - p[0], d1y = q[1] - p[1];
        const float d2x = r[0] - p[0], d2y = r[1] - p[1];
        keep = d1y * d2x - d2y * d1x >= 0.0f;
    }
    const FixedRect& scissor = state->rdp->currentScissor();
    if (keep && !scissor.isNull()) {
        pair.scissorArea.merge(scissor);
        // Quarter-pixel bounds; coordinates beyond the 32-bit range saturate.
        auto quarter = [](float v) {
            const double q = static_cast<double>(v) * 4.0;
            if (!(q > -2147483648.0)) return INT32_MIN;
            if (!(q < 2147483647.0)) return INT32_MAX;
            return static_cast<int32_t>(q);
        };
        FixedRect bounds;
        for (uint32_t n : corners) {
            const float x = d.screenPositions[4 * n];
            const float y = d.screenPositions[4 * n + 1];
            bounds.ulx = std::min(bounds.ulx, quarter(x));
            bounds.uly = std::min(bounds.uly, quarter(y));
            bounds.lrx = std::max(bounds.lrx, quarter(std::ceil(x)));
            bounds.lry = std::max(bounds.lry, quarter(std::ceil(y)));
        }
        const FixedRect viewportRect = computeViewportRect(viewportStack[viewportStackSize - 1], clipRatios);
        const FixedRect area = viewportRect.intersection(scissor.intersection(bounds));
        if (!area.isNull()) {
            pair.drawnArea.merge(area);
            if ((otherModeStack[otherModeStackSize - 1].L & 0x20) != 0) pair.depthDrawnArea.merge(area);
        }
    }
    call.triangleCount++;
}

void RSP::setGeometryMode(uint32_t bits) {
    geometryModeStack[geometryModeStackSize - 1] |= bits;
    state->markChanged(State::flagGeometryMode);
}

void RSP::clearGeometryMode(uint32_t bits) {
    geometryModeStack[geometryModeStackSize - 1] &= ~bits;
    state->markChanged(State::flagGeometryMode);
}

void RSP::modifyGeometryMode(uint32_t keep, uint32_t bits) {
    uint32_t& mode = geometryModeStack[geometryModeStackSize - 1];
    mode = (mode & keep) | bits;
    state->markChanged(State::flagGeometryMode);
}

void RSP::setOtherMode(uint32_t high, uint32_t low) {
    OtherModePair& top = otherModeStack[otherModeStackSize - 1];
    top.L = low;
    top.H = high;
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::setOtherModeH(uint32_t length, uint32_t shift, uint32_t data) {
    OtherModePair& top = otherModeStack[otherModeStackSize - 1];
    const uint32_t mask = static_cast<uint32_t>(((uint64_t(1) << length) - 1) << shift);
    top.H = (top.H & ~mask) | data;
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::setOtherModeL(uint32_t length, uint32_t shift, uint32_t data) {
    OtherModePair& top = otherModeStack[otherModeStackSize - 1];
    const uint32_t mask = static_cast<uint32_t>(((uint64_t(1) << length) - 1) << shift);
    top.L = (top.L & ~mask) | data;
    state->rdp->setOtherMode(top.H, top.L);
}

void RSP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setColorImage(fmt, siz, width, fromSegmentedUnmasked(address));
}

void RSP::setDepthImage(uint32_t address) { state->rdp->setDepthImage(fromSegmentedUnmasked(address)); }

}  // namespace Lumo
