// The debugger's state and its "Debugger" tab drawn headless: defaults, the
// statistics and highlight colours, the controls' limits, the free camera and
// the texts of one draw call.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "lumo/inspector/inspector.h"
#include "lumo/interpret/vi.h"
#include "lumo/presets/preset_records.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_manager.h"
#include "workload_fixture.h"

namespace {

using inspector_test::addPair;
using inspector_test::addProjection;
using inspector_test::addRect;
using inspector_test::addTriangles;
using Lumo::CallIndices;

uint32_t packed(float r, float g, float b) { return Lumo::packFloat4ToRGBA8({r, g, b, 0.5f}); }

TEST(InspectorDebugger, StartsWithNothingSelectedAndEverythingShown) {
    const Lumo::DebuggerState d;
    EXPECT_EQ(d.selectedLoadOperation, -1);
    EXPECT_EQ(d.selectedTextureTile, -1);
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.view.viewFramebuffer, -1);
    EXPECT_EQ(d.view.viewDrawCall, -1);
    EXPECT_FALSE(d.view.viewDepth);
    EXPECT_EQ(d.interpolationWeight, 1.0f);
    EXPECT_FALSE(d.camera.enabled);
    EXPECT_EQ(d.camera.nearZ, 1.0f);
    EXPECT_EQ(d.camera.farZ, 1000.0f);
    EXPECT_EQ(d.camera.fieldOfView, 0.75f);
}

TEST(InspectorDebugger, DebugRandomAndGroupColoursFollowTheirSeeds) {
    uint32_t state = 0;
    EXPECT_FLOAT_EQ(Lumo::nextDebugRandom(state), static_cast<float>(1013904223u & 0xFFFFFF) / 16777216.0f);
    EXPECT_EQ(state, 1013904223u);
    EXPECT_EQ(Lumo::transformGroupHighlightColor(0, 7), packed(0.25f, 0.25f, 0.25f));
    // Group 5: r1, r2 from seed 5; ungrouped: from the transform index.
    uint32_t seed = 5;
    float r1 = Lumo::nextDebugRandom(seed), r2 = Lumo::nextDebugRandom(seed);
    EXPECT_EQ(Lumo::transformGroupHighlightColor(5, 99), packed(0.25f + 0.75f * r2, 0.25f * r1, 0.0f));
    seed = 3;
    r1 = Lumo::nextDebugRandom(seed);
    r2 = Lumo::nextDebugRandom(seed);
    EXPECT_EQ(Lumo::transformGroupHighlightColor(0xFFFFFFFF, 3), packed(0.0f, 0.25f * r2, 0.25f + 0.75f * r1));
    EXPECT_EQ(Lumo::hoverHighlightColor(), packed(1, 0, 1));
}

TEST(InspectorDebugger, ColourPassCountsTheFrameAndPaintsByNativeSamplers) {
    Lumo::Workload w;
    addPair(w, 0x1000, 0x2000);
    addProjection(w, Lumo::projectionRectangle);
    addRect(w, 0, 0, 1, 1).triangleCount = 3;
    addRect(w, 0, 0, 1, 1);
    addPair(w, 0x3000, 0x4000);
    addProjection(w, Lumo::projectionRectangle);
    addRect(w, 0, 0, 1, 1);
    Lumo::DrawCall& noTiles = addRect(w, 0, 0, 1, 1);
    noTiles.highlightColor = 77;
    // Tiles: call 0 all native, call 1 one of two, call 2 none.
    w.drawCallTiles.resize(5);
    w.rdpTiles.resize(5);
    w.rdpTiles[0].nativeSampler = 1;
    w.rdpTiles[1].nativeSampler = 4;
    w.rdpTiles[3].nativeSampler = 2;
    auto& calls0 = w.fbPairs[0].projections[0].drawCalls;
    auto& calls1 = w.fbPairs[1].projections[0].drawCalls;
    calls0[0].tileIndex = 0, calls0[0].tileCount = 2;
    calls0[1].tileIndex = 2, calls0[1].tileCount = 2;
    calls1[0].tileIndex = 4, calls1[0].tileCount = 1;
    w.fbPairs[0].samplesFramebuffer = true;

    Lumo::DebuggerState d;
    d.viewNativeSamplers = true;
    d.view.viewFramebuffer = 1;
    d.view.viewDepth = true;
    d.hovered = {1, 0, 1};
    d.hovering = true;
    const Lumo::FrameStatistics stats = d.colorPass(w);
    EXPECT_EQ(stats.drawCalls, 4u);
    EXPECT_EQ(stats.triangles, 9u);
    EXPECT_EQ(stats.framebufferPairs, 2u);
    EXPECT_EQ(stats.rdramSynchronizations, 2u);  // the flagged pair and the last
    EXPECT_EQ(d.view.viewFramebufferAddress, 0x4000u);
    EXPECT_EQ(calls0[0].highlightColor, packed(0.25f, 0.75f, 0.25f));
    EXPECT_EQ(calls0[1].highlightColor, packed(0.25f, 0.25f, 0.75f));
    EXPECT_EQ(calls1[0].highlightColor, packed(0.75f, 0.25f, 0.25f));
    EXPECT_EQ(calls1[1].highlightColor, 77u);  // hovered: left alone

    d.hovering = false;
    d.viewNativeSamplers = false;
    d.view.viewDepth = false;
    d.colorPass(w);
    EXPECT_EQ(calls1[1].highlightColor, 0u);
    EXPECT_EQ(d.view.viewFramebufferAddress, 0x3000u);
}

// The first call of a frame sits at the popup's "nothing hovered" indices
// (0, 0, 0): it is painted like the others unless the popup really hovers it.
TEST(InspectorDebugger, TransformGroupColoursAreSharedByAGroupAndGreyForGroupZero) {
    Lumo::Workload w;
    addPair(w);
    addProjection(w, Lumo::projectionPerspective);
    for (int i = 0; i < 3; i++) addTriangles(w, {});
    Lumo::DrawData& d = w.drawData;
    d.transformGroups.resize(2);
    d.transformGroups[0].id = 0;
    d.transformGroups[1].id = 42;
    d.worldTransformGroupIndices = {1, 1, 0};
    auto& calls = w.fbPairs[0].projections[0].drawCalls;
    for (uint16_t i = 0; i < 3; i++) calls[i].minWorldIndex = i;
    Lumo::DebuggerState debugger;
    debugger.viewTransformGroups = true;
    debugger.colorPass(w);
    EXPECT_EQ(calls[0].highlightColor, calls[1].highlightColor);
    EXPECT_EQ(calls[0].highlightColor, Lumo::transformGroupHighlightColor(42, 0));
    EXPECT_EQ(calls[2].highlightColor, packed(0.25f, 0.25f, 0.25f));
}

// One frame of the tab inside a window, with F4 down when asked.
class InspectorTab : public ::testing::Test {
protected:
    void frame(bool f4 = false, const std::function<void()>& inside = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[SDL_SCANCODE_F4] = f4;
        ImGui::NewFrame();
        ImGui::Begin("Game editor");
        Lumo::DebuggerTabContext context;
        context.vi = &vi;
        context.workload = &w;
        context.framebufferManager = &framebuffers;
        context.drawCallKey = &key;
        context.createMod = &createMod;
        if (inside) {
            inside();
        } else {
            debugger.drawDebuggerTab(context);
        }
        ImGui::End();
        ImGui::Render();
    }

    inspector_test::ImGuiContextScope context;
    Lumo::VI vi;
    Lumo::Workload w;
    Lumo::FramebufferManager framebuffers;
    Lumo::DrawCallKey key;
    bool createMod = true;
    Lumo::DebuggerState debugger;
};

TEST_F(InspectorTab, F4TogglesPauseAndStoredIndicesArePulledBackToTheFrame) {
    addPair(w);
    addProjection(w, Lumo::projectionRectangle);
    addRect(w, 0, 0, 1, 1);
    debugger.view.viewFramebuffer = 5;
    debugger.view.viewDrawCall = 9;
    debugger.selectionPending = true;
    frame(true);
    EXPECT_TRUE(debugger.paused);
    EXPECT_FALSE(createMod);
    EXPECT_FALSE(debugger.selectionPending);
    EXPECT_EQ(debugger.view.viewFramebuffer, 0);
    EXPECT_EQ(debugger.view.viewDrawCall, 1);  // the count itself is allowed
    frame(false);
    frame(true);
    EXPECT_FALSE(debugger.paused);

    // An empty frame: the ranges end at -1 and 0.
    w = Lumo::Workload();
    w.fbPairCount = 0;
    w.drawCallCount = 0;
    debugger.view.viewDrawCall = 4;
    frame(false);
    EXPECT_EQ(debugger.view.viewFramebuffer, -1);
    EXPECT_EQ(debugger.view.viewDrawCall, 0);
}

TEST_F(InspectorTab, FreeCameraStartsFromThePerspectiveProjection) {
    addPair(w);
    addProjection(w, Lumo::projectionOrthographic, 0);
    // No perspective projection: only the flag changes.
    debugger.enableFreeCamera(w, 0, 5);
    EXPECT_FALSE(debugger.camera.enabled);
    addProjection(w, Lumo::projectionPerspective, 1);
    Lumo::DrawMatrix view = Lumo::DrawMatrix::identity();
    view.m[3][0] = 10.0f;
    Lumo::DrawMatrix projection;
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 1.0f;
    projection.m[2][2] = -1.0f;
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = -2.0f;
    w.drawData.viewTransforms = {Lumo::DrawMatrix::identity(), view};
    w.drawData.projTransforms = {Lumo::DrawMatrix::identity(), projection};
    debugger.camera.nearZ = 123.0f;
    debugger.enableFreeCamera(w, 0, 1);
    EXPECT_TRUE(debugger.camera.enabled);
    EXPECT_EQ(debugger.camera.targetIndex, 0u);
    EXPECT_EQ(debugger.camera.view[3][0], 10.0f);
    EXPECT_FLOAT_EQ(debugger.camera.invView[3][0], -10.0f);
    EXPECT_EQ(std::memcmp(debugger.camera.projection, projection.m, sizeof(projection.m)), 0);
    EXPECT_GE(debugger.camera.nearZ, 1e-5f);
    EXPECT_NE(debugger.camera.nearZ, 123.0f);
    EXPECT_GE(debugger.camera.fieldOfView, 0.01f);

    Lumo::Workload stamped;
    debugger.interpolationWeight = 0.25f;
    debugger.view.viewDrawCall = 3;
    debugger.stamp(stamped);
    EXPECT_EQ(stamped.pausedWeight, 0.25f);
    EXPECT_EQ(stamped.debugView.viewDrawCall, 3);
    EXPECT_TRUE(stamped.camera.enabled);
}

TEST_F(InspectorTab, DrawCallBodyPrintsValuesAndUnknownNames) {
    addPair(w);
    w.fbPairs[0].colorSiz = 2;
    addProjection(w, Lumo::projectionRectangle);
    Lumo::DrawCall& call = addRect(w, 1, 2, 3, 4);
    call.rectDsdx = 0xFC00;       // -1.0
    call.fillColor = 0xFFFFF801;  // its low half as 5-5-5-1: red and alpha
    call.changeFlagsAtFlush = 1u << 7 | 1u << 3;
    call.loadIndex = 0;
    call.loadCount = 1;
    call.tileIndex = 0;
    call.tileCount = 2;
    Lumo::LoadOperation load;
    load.type = 7;
    load.texture.fmt = 5;
    load.texture.address = 0x123456;
    w.loadOperations.push_back(load);
    w.drawCallTiles.resize(2);
    w.drawCallTiles[0].tile.cms = 9;
    w.drawCallTiles[0].minS = 5;
    w.drawCallTiles[0].maxS = 4;  // below the minimum: no texcoord lines
    w.drawCallTiles[1].minS = 1, w.drawCallTiles[1].minT = 2, w.drawCallTiles[1].maxS = 3, w.drawCallTiles[1].maxT = 4;
    w.drawCallTiles[1].textureHash = 0xABC;
    w.drawCallTiles[1].framebufferTexture = 1;  // a tile copy no longer known

    std::string text;
    frame(false, [&] {
        Lumo::DebuggerTabContext c;
        c.workload = &w;
        c.framebufferManager = &framebuffers;
        c.drawCallKey = &key;
        c.createMod = &createMod;
        inspector_test::beginTextCapture();
        debugger.drawCallBody(c, {0, 0, 0});
        text = inspector_test::endTextCapture();
    });
    for (const char* expected :
         {"Draw Attributes Changed", "Combine", "Unknown", "Rect: 4 8 12 16 (1.00 2.00 3.00 4.00)",
          "Dsdx: 4294966272 (-1.000000)", "Address: 0x00123456", "Color format: Unknown (5)",
          "Type:", "Addressing S Unknown (9)", "Min Texcoord: 1 2", "Max Texcoord: 3 4",
          "Fill color: 1.000000 0.000000 0.000000 1.000000", "Scissor Mode: 0"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find("Min Texcoord: 5"), std::string::npos);
    EXPECT_EQ(text.find("Tile #"), std::string::npos);  // the unknown load kind prints nothing more
    EXPECT_EQ(text.find("Tile Copy ID"), std::string::npos);
}

TEST_F(InspectorTab, CreateDrawCallModFillsTheKeyFromTheCall) {
    addPair(w);
    addProjection(w, Lumo::projectionRectangle);
    Lumo::DrawCall& call = addRect(w, 0, 0, 1, 1);
    call.tileIndex = 0;
    call.tileCount = 9;
    w.drawCallTiles.resize(9);
    for (uint64_t i = 0; i < 9; i++) w.drawCallTiles[i].textureHash = 100 + i;
    call.combineWord0 = 1, call.combineWord1 = 2, call.otherModeL = 3, call.otherModeH = 4, call.geometryMode = 5;
    Lumo::DebuggerState::fillDrawCallKey(w, call, key);
    EXPECT_EQ(key.tmemHashes[0], 100u);
    EXPECT_EQ(key.tmemHashes[7], 107u);
    EXPECT_EQ(key.combineL, 1u);
    EXPECT_EQ(key.combineH, 2u);
    EXPECT_EQ(key.otherModeL, 3u);
    EXPECT_EQ(key.otherModeH, 4u);
    EXPECT_EQ(key.geometryMode, 5u);
}

TEST(InspectorSession, WindowPositionsMapIntoTheVIOutputThroughTheShownRectangle) {
    Lumo::VI vi;
    vi.status = 0x3202;
    vi.width = 320;
    vi.hStart = (108 << 16) | 748;
    vi.vStart = (37 << 16) | 511;
    vi.xScale = 512;
    vi.yScale = 1024;
    const Lumo::VIOutputSize size = vi.outputSize();
    ASSERT_GT(size.width, 0u);
    // A window twice as wide as the picture's aspect: bars left and right.
    const float height = 480.0f;
    const float shownWidth = height * size.width / size.height;
    const float left = (2.0f * shownWidth - shownWidth) / 2.0f;
    float x = 0, y = 0;
    ASSERT_TRUE(Lumo::InspectorSession::windowToVIOutput(vi, 2.0f * shownWidth, height, left + shownWidth / 2.0f,
                                                         height / 4.0f, x, y));
    EXPECT_NEAR(x, size.width / 2.0f, 1e-3f);
    EXPECT_NEAR(y, size.height / 4.0f, 1e-3f);
    EXPECT_FALSE(Lumo::InspectorSession::windowToVIOutput(vi, 2.0f * shownWidth, height, 1.0f, 10.0f, x, y));
}

}  // namespace
