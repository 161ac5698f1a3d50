// Right-click picking of draw calls on the picture and the popup that lists
// them, nearest first.
#include "lumo/inspector/picking.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "lumo/inspector/gbi_text.h"
#include "lumo/render/workload.h"

namespace Lumo {

namespace picking_detail {

constexpr const char* popupName = "##popupCallindices";

// The corners of triangle t of a call: screen positions through the face
// indices (3D projections) or the raw triangle positions; false when the
// lists do not hold them.
bool triangleCorners(const Workload& w, const Projection& projection, const DrawCall& call, uint32_t t,
                     float (&corner)[3][3]) {
    const DrawData& d = w.drawData;
    for (uint32_t k = 0; k < 3; k++) {
        const float* p = nullptr;
        if (projection.is3D()) {
            const size_t face = static_cast<size_t>(call.faceIndicesStart) + 3 * t + k;
            if (face >= d.faceIndices.size()) return false;
            const size_t v = d.faceIndices[face];
            if (v * 4 + 3 >= d.screenPositions.size()) return false;
            p = &d.screenPositions[v * 4];
        } else {
            const size_t v = static_cast<size_t>(call.rectVertexStart) + 3 * t + k;
            if (v * 4 + 3 >= d.rectPositions.size()) return false;
            p = &d.rectPositions[v * 4];
        }
        corner[k][0] = p[0];
        corner[k][1] = p[1];
        corner[k][2] = p[2];
    }
    return true;
}

}  // namespace picking_detail

void barycentricCoordinates(const float point[2], const float p0[2], const float p1[2], const float p2[2], float& u,
                            float& v) {
    const float e1x = p1[0] - p0[0];
    const float e1y = p1[1] - p0[1];
    const float e2x = p2[0] - p0[0];
    const float e2y = p2[1] - p0[1];
    const float px = point[0] - p0[0];
    const float py = point[1] - p0[1];
    const float det = e1x * e2y - e2x * e1y;
    if (det == 0.0f) {
        // A triangle without area covers nothing.
        u = -1.0f;
        v = -1.0f;
        return;
    }
    u = (px * e2y - e2x * py) / det;
    v = (e1x * py - px * e1y) / det;
}

std::vector<PickCandidate> findDrawCallsAt(const Workload& w, float x, float y) {
    using namespace picking_detail;
    std::vector<PickCandidate> found;
    const long qx = std::lroundf(x * 4.0f);
    const long qy = std::lroundf(y * 4.0f);
    const float total = static_cast<float>(w.drawCallCount);
    const float point[2] = {x, y};
    uint32_t n = 0;
    for (uint32_t p = 0; p < w.fbPairCount && p < w.fbPairs.size(); p++) {
        const FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount && j < pair.projections.size(); j++) {
            const Projection& projection = pair.projections[j];
            for (uint32_t c = 0; c < projection.drawCalls.size(); c++, n++) {
                const DrawCall& call = projection.drawCalls[c];
                if (projection.type == projectionRectangle) {
                    const FixedRect& r = call.rect;
                    if (!r.isNull() && r.ulx <= qx && qx <= r.lrx && r.uly <= qy && qy <= r.lry) {
                        const float depth = total > 0.0f ? 1.0f - static_cast<float>(n) / total : 1.0f;
                        found.push_back({{p, j, c}, depth});
                    }
                    continue;
                }
                for (uint32_t t = 0; t < call.triangleCount; t++) {
                    float corner[3][3];
                    if (!triangleCorners(w, projection, call, t, corner)) break;
                    float u = 0.0f;
                    float v = 0.0f;
                    barycentricCoordinates(point, corner[0], corner[1], corner[2], u, v);
                    if (u < 0.0f || v < 0.0f || u + v > 1.0f) continue;
                    const float z =
                        corner[0][2] + u * (corner[1][2] - corner[0][2]) + v * (corner[2][2] - corner[0][2]);
                    if (z >= 0.0f && z <= 1.0f) {
                        found.push_back({{p, j, c}, z});
                        break;
                    }
                }
            }
        }
    }
    return found;
}

std::vector<CallIndices> orderCandidates(std::vector<PickCandidate> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PickCandidate& a, const PickCandidate& b) { return a.depth < b.depth; });
    std::vector<CallIndices> ordered;
    for (const PickCandidate& c : candidates) {
        if (std::find(ordered.begin(), ordered.end(), c.call) == ordered.end()) ordered.push_back(c.call);
    }
    return ordered;
}

void DebuggerState::pickDrawCalls(Workload& workload, float x, float y) {
    std::vector<PickCandidate> found = findDrawCallsAt(workload, x, y);
    if (found.empty()) return;
    candidates = orderCandidates(std::move(found));
    ImGui::OpenPopup(picking_detail::popupName);
}

bool DebuggerState::drawCallPopup(Workload& workload) {
    hovered = {};
    hovering = false;
    if (!ImGui::BeginPopup(picking_detail::popupName)) {
        candidates.clear();
        return selectionPending;
    }
    for (const CallIndices& c : candidates) {
        DrawCall* call = findDrawCall(workload, c);
        if (call == nullptr) continue;
        const std::string label = framebufferPairLabel(c.pair) + " - " +
                                  projectionLabel(workload, c.pair, c.projection) + " - Call #" +
                                  std::to_string(c.call);
        const bool clicked = ImGui::Selectable(label.c_str());
        if (ImGui::IsItemHovered()) {
            call->highlightColor = hoverHighlightColor();
            hovered = c;
            hovering = true;
        }
        if (clicked) {
            selected = c;
            selectedLoadOperation = -1;
            selectedTextureTile = -1;
            selectionPending = true;
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            return true;
        }
    }
    ImGui::EndPopup();
    return selectionPending;
}

}  // namespace Lumo
