// Rectangles: two triangles each, placed in screen space from the draw call's
// rectangle by the rendering side.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lumo/app/configurations.h"

#include "lumo/interpret/rdp.h"
#include "lumo/interpret/state.h"

namespace Lumo {

namespace rdp_rect_detail {
// Upper-left, upper-right, lower-left; lower-right, upper-right, lower-left.
constexpr float rectCorners[6][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1},
                                     {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}};
}  // namespace rdp_rect_detail

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    fillRectWithAlignment(ulx, uly, lrx, lry, rectAlignment);
}

void RDP::fillRectWithAlignment(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment& a) {
    if (lrx < ulx || lry < uly) return;
    if (cycleType() >= 2) {
        // Copy and fill cycles include the last column and row.
        lrx |= 3;
        lry |= 3;
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, a);
}

void RDP::texRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t, int16_t dsdx,
                  int16_t dtdy, bool flip) {
    texRectWithAlignment(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, rectAlignment);
}

void RDP::texRectWithAlignment(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                               int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment& a) {
    setTextureSettings(1, tile & 7, 1);
    if (cycleType() == 2) {
        // Copy cycle: the last column and row are included, and the four
        // texels a pixel step covers on hardware become one.
        lrx |= 3;
        lry |= 3;
        dsdx = static_cast<int16_t>(dsdx >> 2);
    }
    drawRect(ulx, uly, lrx, lry, s, t, dsdx, dtdy, flip, a);
}

void RDP::drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int32_t s, int32_t t, int16_t dsdx, int16_t dtdy,
                   bool flip, const ExtendedAlignment& a) {
    if (cycleType() >= 2) {
        ulx &= ~3;
        uly &= ~3;
    }
    int32_t left = ulx + a.offsetLeft;
    const int32_t top = uly + a.offsetTop;
    int32_t right = lrx + a.offsetRight;
    int32_t bottom = lry + a.offsetBottom;
    // A rectangle ending within a pixel of the scissor's edge is stretched to it.
    const FixedRect& edges = currentScissor();
    const EnhancementConfiguration* enhancements = state->references.enhancementConfig;
    if (!edges.isNull() && enhancements != nullptr && enhancements->fixLRWithScissor) {
        if (std::abs(edges.lrx - right) <= 4 && left < edges.lrx) right = edges.lrx;
        if (std::abs(edges.lry - bottom) <= 4 && top < edges.lry) bottom = edges.lry;
    }
    right = applyOrigin(right, a.originRight);
    left = applyOrigin(left, a.originLeft);
    const FixedRect rect(left, top, right, bottom);
    if (rect.isEmpty()) return;

    checkImageChanges();
    state->flush();
    Workload& workload = state->currentWorkload();
    FramebufferPair& pair = workload.currentFramebufferPair();
    if (!pair.lastProjectionIs(0, projectionRectangle)) pair.addProjection(0, projectionRectangle);

    const FixedRect& sc = currentScissor();
    if (!sc.isNull()) {
        pair.scissorArea.merge(sc);
        const FixedRect inside = sc.intersection(rect);
        if (!inside.isNull()) {
            pair.drawnArea.merge(inside);
            if ((otherMode.L & 0x20) != 0) pair.depthDrawnArea.merge(inside);
        }
    }

    const bool changed = state->flushOnChange();
    DrawCall& call = state->drawCall;
    call.minWorldIndex = 0;
    call.maxWorldIndex = 0;
    call.rect = rect;
    call.rectDsdx = static_cast<uint16_t>(dsdx);
    call.rectDtdy = dtdy;
    call.rectOriginLeft = a.originLeft;
    call.rectOriginRight = a.originRight;
    call.rectFlags = rectFlags;
    if (changed) state->updateDrawCall();

    DrawData& d = workload.drawData;
    for (const auto& corner : rdp_rect_detail::rectCorners) {
        d.rectPositions.insert(d.rectPositions.end(), corner, corner + 4);
        d.rectColors.insert(d.rectColors.end(), {0.0f, 0.0f, 0.0f, 0.0f});
    }

    // Texture coordinates in S10.5 across the rectangle's rounded-up size.
    const int32_t w = rect.width(true, true);
    const int32_t h = rect.height(true, true);
    const int64_t s0 = int64_t(s) * 128;
    const int64_t t0 = int64_t(t) * 128;
    const int64_t sEnd = (s0 + int64_t(flip ? h : w) * 4 * dsdx) >> 7;
    const int64_t tEnd = (t0 + int64_t(flip ? w : h) * 4 * dtdy) >> 7;
    const float yOffset = (top & 3) != 0 ? static_cast<float>(dtdy >> 5) * 0.03125f : 0.0f;
    const float S0 = static_cast<float>(s) * 0.03125f;
    const float T0 = static_cast<float>(t) * 0.03125f + yOffset;
    const float S1 = static_cast<float>(sEnd) * 0.03125f;
    const float T1 = static_cast<float>(tEnd) * 0.03125f + yOffset;
    const float upperRight[2] = {flip ? S0 : S1, flip ? T1 : T0};
    const float lowerLeft[2] = {flip ? S1 : S0, flip ? T0 : T1};
    d.rectTexcoords.insert(d.rectTexcoords.end(), {S0, T0, upperRight[0], upperRight[1], lowerLeft[0], lowerLeft[1], S1,
                                                   T1, upperRight[0], upperRight[1], lowerLeft[0], lowerLeft[1]});
    call.triangleCount += 2;

    if (sc.isNull() || sc.fullyInside(rect)) {
        extendTextureBounds(S0, T0);
        extendTextureBounds(S1, T1);
        return;
    }
    // Partly outside the scissor: only the visible part's coordinates count.
    const FixedRect visible = sc.intersection(rect);
    if (visible.isNull()) return;
    const int64_t dxL = visible.left(true) - rect.left(true);
    const int64_t dyT = visible.top(true) - rect.top(true);
    const int64_t dxR = visible.right(true) - rect.left(true);
    const int64_t dyB = visible.bottom(true) - rect.top(true);
    const int64_t sA = (s0 + (flip ? dyT : dxL) * 4 * dsdx) >> 7;
    const int64_t tA = (t0 + (flip ? dxL : dyT) * 4 * dtdy) >> 7;
    const int64_t sB = (s0 + (flip ? dyB : dxR) * 4 * dsdx) >> 7;
    const int64_t tB = (t0 + (flip ? dxR : dyB) * 4 * dtdy) >> 7;
    extendTextureBounds(static_cast<float>(sA) * 0.03125f, static_cast<float>(tA) * 0.03125f + yOffset);
    extendTextureBounds(static_cast<float>(sB) * 0.03125f, static_cast<float>(tB) * 0.03125f + yOffset);
}

void RDP::drawScreenTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                              uint8_t tile, uint8_t levels) {
    setTextureSettings(1, tile & 7, static_cast<uint8_t>(levels + 1));
    checkImageChanges();
    Workload& workload = state->currentWorkload();
    FramebufferPair& pair = workload.currentFramebufferPair();
    if (!pair.lastProjectionIs(0, projectionScreenTriangles)) {
        state->flush();
        pair.addProjection(0, projectionScreenTriangles);
    }
    const bool changed = state->flushOnChange();
    DrawCall& call = state->drawCall;
    call.minWorldIndex = 0;
    call.maxWorldIndex = 0;
    if (changed) state->updateDrawCall();

    DrawData& d = workload.drawData;
    const uint32_t vertices = count * 3;
    d.rectPositions.insert(d.rectPositions.end(), positions, positions + vertices * 4);
    d.rectTexcoords.insert(d.rectTexcoords.end(), texcoords, texcoords + vertices * 2);
    d.rectColors.insert(d.rectColors.end(), colors, colors + vertices * 4);
    call.triangleCount += count;

    const FixedRect& sc = currentScissor();
    if (sc.isNull()) return;
    pair.scissorArea.merge(sc);
    FixedRect bounds;
    for (uint32_t v = 0; v < vertices; v++) {
        const float x = positions[v * 4];
        const float y = positions[v * 4 + 1];
        bounds.ulx = std::min(bounds.ulx, static_cast<int32_t>(x * 4.0f));
        bounds.uly = std::min(bounds.uly, static_cast<int32_t>(y * 4.0f));
        bounds.lrx = std::max(bounds.lrx, static_cast<int32_t>(std::ceil(x) * 4.0f));
        bounds.lry = std::max(bounds.lry, static_cast<int32_t>(std::ceil(y) * 4.0f));
    }
    const FixedRect inside = sc.intersection(bounds);
    if (inside.isNull()) return;
    pair.drawnArea.merge(inside);
    if ((otherMode.L & 0x20) != 0) pair.depthDrawnArea.merge(inside);
}

void RDP::extendTextureBounds(float s, float t) {
    const DrawCall& call = state->drawCall;
    std::vector<DrawCallTile>& tiles = state->currentWorkload().drawCallTiles;
    if (call.tileCount == 0 || call.tileIndex + call.tileCount > tiles.size()) return;
    const int32_t s0 = static_cast<int32_t>(s);
    const int32_t t0 = static_cast<int32_t>(t);
    const int32_t s1 = static_cast<int32_t>(std::ceil(s));
    const int32_t t1 = static_cast<int32_t>(std::ceil(t));
    for (uint32_t i = call.tileIndex; i < call.tileIndex + call.tileCount; i++) {
        DrawCallTile& tile = tiles[i];
        tile.minS = std::min(tile.minS, s0);
        tile.minT = std::min(tile.minT, t0);
        tile.maxS = std::max(tile.maxS, s1);
        tile.maxT = std::max(tile.maxT, t1);
    }
}

void RDP::setTextureSettings(uint8_t on, uint8_t tile, uint8_t levels) {
    DrawCall& call = state->drawCall;
    if (call.textureOn == on && call.textureTile == tile && call.textureLevels == levels) return;
    // The pending call keeps the settings its primitives were drawn with.
    state->flush();
    call.textureOn = on;
    call.textureTile = tile;
    call.textureLevels = levels;
    state->markChanged(State::flagTexture);
}

}  // namespace Lumo
