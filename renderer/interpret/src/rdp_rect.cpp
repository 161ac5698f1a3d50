// Rectangles: two triangles each, placed in screen space from the draw call's
// rectangle by the rendering side.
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
    if (lrx < ulx || lry < uly) return;
    if (cycleType() >= 2) {
        // Copy and fill cycles include the last column and row.
        lrx |= 3;
        lry |= 3;
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, rectAlignment);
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
    }
}

void RDP::extendTextureBounds(float, float) {
    // The call's tiles carry the bounds; calls without tiles have none.
}

}  // namespace Lumo
