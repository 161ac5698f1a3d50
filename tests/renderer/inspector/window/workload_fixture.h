// Synthetic workloads for the inspector's tests: pairs of projections whose
// calls are rectangles (quarter pixels) or triangles (screen positions
// through face indices), and an interface context without back ends.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "lumo/render/workload.h"
#include "testkit/imgui_context.h"

namespace inspector_test {

inline void addPair(Lumo::Workload& w, uint32_t colorAddress = 0x100000, uint32_t depthAddress = 0x200000) {
    if (w.fbPairs.size() < w.fbPairCount + 1) w.fbPairs.resize(w.fbPairCount + 1);
    Lumo::FramebufferPair& pair = w.fbPairs[w.fbPairCount++];
    pair.colorAddress = colorAddress;
    pair.depthAddress = depthAddress;
}

inline Lumo::Projection& addProjection(Lumo::Workload& w, uint32_t type, uint32_t transformIndex = 0) {
    Lumo::FramebufferPair& pair = w.fbPairs[w.fbPairCount - 1];
    if (pair.projections.size() < pair.projectionCount + 1) pair.projections.resize(pair.projectionCount + 1);
    Lumo::Projection& p = pair.projections[pair.projectionCount++];
    p.type = type;
    p.transformIndex = transformIndex;
    return p;
}

// A rectangle call in pixels (stored in quarter pixels).
inline Lumo::DrawCall& addRect(Lumo::Workload& w, int left, int top, int right, int bottom) {
    Lumo::Projection& p = w.fbPairs[w.fbPairCount - 1].projections.back();
    Lumo::DrawCall call;
    call.rect = Lumo::FixedRect(left * 4, top * 4, right * 4, bottom * 4);
    call.triangleCount = 2;
    p.drawCalls.push_back(call);
    w.drawCallCount++;
    return p.drawCalls.back();
}

// A call of `triangles` screen triangles, each corner (x, y, z).
inline Lumo::DrawCall& addTriangles(Lumo::Workload& w, const std::vector<std::array<float, 9>>& triangles) {
    Lumo::Projection& p = w.fbPairs[w.fbPairCount - 1].projections.back();
    Lumo::DrawData& d = w.drawData;
    Lumo::DrawCall call;
    call.faceIndicesStart = static_cast<uint32_t>(d.faceIndices.size());
    call.triangleCount = static_cast<uint32_t>(triangles.size());
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; k++) {
            d.faceIndices.push_back(static_cast<uint32_t>(d.screenPositions.size() / 4));
            d.screenPositions.insert(d.screenPositions.end(), {t[k * 3], t[k * 3 + 1], t[k * 3 + 2], 1.0f});
        }
    }
    p.drawCalls.push_back(call);
    w.drawCallCount++;
    return p.drawCalls.back();
}

// An interface context of its own with a display of 1280 x 800 and the
// font atlas built; no layout file.
using testkit::ImGuiContextScope;

// The text the interface's Text calls print between begin and end.
inline void beginTextCapture() { ImGui::LogToBuffer(); }
inline std::string endTextCapture() {
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    return text;
}

}  // namespace inspector_test
