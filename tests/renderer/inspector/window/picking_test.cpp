// Picking draw calls under a point of the picture, the popup that lists them
// and the selection it makes.
#include "lumo/inspector/picking.h"

#include <gtest/gtest.h>

#include "workload_fixture.h"

namespace {

using inspector_test::addPair;
using inspector_test::addProjection;
using inspector_test::addRect;
using inspector_test::addTriangles;
using Lumo::CallIndices;

TEST(InspectorPicking, BarycentricCoordinatesOfCornersAndOutside) {
    const float p0[2] = {0, 0}, p1[2] = {10, 0}, p2[2] = {0, 10};
    struct Case {
        float x, y, u, v;
    } cases[] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {0, 10, 0, 1}, {5, 5, 0.5f, 0.5f}, {-1, 2, -0.1f, 0.2f}};
    for (const Case& c : cases) {
        const float point[2] = {c.x, c.y};
        float u = 9, v = 9;
        Lumo::barycentricCoordinates(point, p0, p1, p2, u, v);
        EXPECT_NEAR(u, c.u, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(v, c.v, 1e-6f) << c.x << "," << c.y;
    }
    // A triangle without area covers no point.
    const float point[2] = {1, 0};
    float u = 0, v = 0;
    Lumo::barycentricCoordinates(point, p0, p1, p1, u, v);
    EXPECT_LT(u, 0.0f);
}

TEST(InspectorPicking, RectanglesListLaterDrawnFirstWithEdgesIncluded) {
    Lumo::Workload w;
    addPair(w);
    addProjection(w, Lumo::projectionRectangle);
    addRect(w, 0, 0, 100, 100);
    addRect(w, 50, 50, 60, 60);
    addRect(w, 70, 70, 80, 80);
    Lumo::DrawCall& empty = addRect(w, 0, 0, 100, 100);
    empty.rect = Lumo::FixedRect();  // an empty rectangle covers nothing

    const std::vector<CallIndices> order = Lumo::orderCandidates(Lumo::findDrawCallsAt(w, 60.0f, 60.0f));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], (CallIndices{0, 0, 1}));
    EXPECT_EQ(order[1], (CallIndices{0, 0, 0}));
    // The edge at 60 belongs to the second rectangle; one quarter pixel past
    // it does not.
    EXPECT_EQ(Lumo::findDrawCallsAt(w, 60.25f, 55.0f).size(), 1u);
    EXPECT_TRUE(Lumo::findDrawCallsAt(w, 200.0f, 10.0f).empty());
}

TEST(InspectorPicking, TrianglesGiveTheirDepthAndACallIsListedOnceAtItsFirstTriangle) {
    Lumo::Workload w;
    addPair(w);
    addProjection(w, Lumo::projectionPerspective);
    // Two triangles of one call under the point: the first at depth 0.8.
    addTriangles(w, {{0, 0, 0.8f, 100, 0, 0.8f, 0, 100, 0.8f}, {0, 0, 0.1f, 100, 0, 0.1f, 0, 100, 0.1f}});
    // A second call nearer; a third behind the far plane is not picked.
    addTriangles(w, {{0, 0, 0.5f, 100, 0, 0.5f, 0, 100, 0.5f}});
    addTriangles(w, {{0, 0, 1.5f, 100, 0, 1.5f, 0, 100, 1.5f}});
    // A fourth whose depth varies across it: 0.2 + u * 0.4 at the point.
    addTriangles(w, {{0, 0, 0.2f, 100, 0, 0.6f, 0, 100, 0.2f}});

    const std::vector<Lumo::PickCandidate> found = Lumo::findDrawCallsAt(w, 25.0f, 25.0f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].call, (CallIndices{0, 0, 0}));
    EXPECT_FLOAT_EQ(found[0].depth, 0.8f);
    EXPECT_NEAR(found[2].depth, 0.3f, 1e-6f);
    const std::vector<CallIndices> order = Lumo::orderCandidates(found);
    EXPECT_EQ(order, (std::vector<CallIndices>{{0, 0, 3}, {0, 0, 1}, {0, 0, 0}}));
    EXPECT_TRUE(Lumo::findDrawCallsAt(w, 90.0f, 90.0f).empty());
}

TEST(InspectorPicking, ScreenTrianglesReadTheRawTriangleList) {
    Lumo::Workload w;
    addPair(w);
    addProjection(w, Lumo::projectionScreenTriangles);
    Lumo::DrawCall call;
    call.triangleCount = 1;
    call.rectVertexStart = 1;
    w.drawData.rectPositions = {900, 900, 0, 1, 0, 0, 0.25f, 1, 40, 0, 0.25f, 1, 0, 40, 0.25f, 1};
    w.fbPairs[0].projections[0].drawCalls.push_back(call);
    w.drawCallCount = 1;
    const std::vector<Lumo::PickCandidate> found = Lumo::findDrawCallsAt(w, 10.0f, 10.0f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FLOAT_EQ(found[0].depth, 0.25f);
}

// The popup drawn headless: the right click opens it at the mouse, the mouse
// hovers and clicks its first line.
class InspectorPopup : public ::testing::Test {
protected:
    InspectorPopup() {
        addPair(w);
        addProjection(w, Lumo::projectionRectangle);
        addRect(w, 0, 0, 100, 100);
        addRect(w, 10, 10, 30, 30);
    }

    bool frame(float x, float y, bool down, bool pick = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        if (pick) debugger.pickDrawCalls(w, 20.0f, 20.0f);
        const bool selected = debugger.drawCallPopup(w);
        ImGui::Render();
        return selected;
    }

    inspector_test::ImGuiContextScope context;
    Lumo::Workload w;
    Lumo::DebuggerState debugger;
};

TEST_F(InspectorPopup, HoverHighlightsAndAClickSelectsTheNearestCall) {
    frame(100, 100, false, true);
    ASSERT_EQ(debugger.candidates, (std::vector<CallIndices>{{0, 0, 1}, {0, 0, 0}}));
    frame(112, 110, false);
    frame(112, 110, false);
    EXPECT_EQ(debugger.hovered, (CallIndices{0, 0, 1}));
    EXPECT_EQ(w.fbPairs[0].projections[0].drawCalls[1].highlightColor, Lumo::hoverHighlightColor());
    debugger.selectedLoadOperation = 3;
    frame(112, 110, true);
    EXPECT_TRUE(frame(112, 110, false));
    EXPECT_EQ(debugger.selected, (CallIndices{0, 0, 1}));
    EXPECT_EQ(debugger.selectedLoadOperation, -1);
    EXPECT_TRUE(debugger.selectionPending);
    // Closed: the list is dropped and the mouse hovers nothing.
    frame(112, 110, false);
    EXPECT_TRUE(debugger.candidates.empty());
    EXPECT_EQ(debugger.hovered, (CallIndices{}));
}

TEST_F(InspectorPopup, CandidatesTheCurrentFrameLacksAreSkipped) {
    frame(100, 100, false, true);
    // The next frame has only the first call: the popup's first line is now
    // the call that remains.
    w.fbPairs[0].projections[0].drawCalls.pop_back();
    frame(112, 110, false);
    frame(112, 110, true);
    frame(112, 110, false);
    EXPECT_EQ(debugger.selected, (CallIndices{0, 0, 0}));
}

TEST_F(InspectorPopup, APointThatHitsNothingOpensNoPopup) {
    ImGui::NewFrame();
    debugger.pickDrawCalls(w, 500.0f, 500.0f);
    EXPECT_FALSE(debugger.drawCallPopup(w));
    ImGui::Render();
    EXPECT_TRUE(debugger.candidates.empty());
}

}  // namespace
