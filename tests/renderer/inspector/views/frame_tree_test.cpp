// The frame tree of the "Debugger" tab: the VI and framebuffer-operation
// lines, what a warning selects, and the tree of a synthetic workload drawn
// headless (its sections, pairs, projections and calls, and a selection that
// opens the way to one call).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless_interface.h"
#include "lumo/app/file_picker.h"
#include "lumo/inspector/frame_tree.h"
#include "lumo/inspector/inspector.h"
#include "lumo/inspector/texture_panel.h"
#include "lumo/interpret/vi.h"
#include "lumo/render/workload.h"

namespace {

using views_test::containsText;
using views_test::hasLine;

std::vector<std::string> joined(const Lumo::TextLines& lines) {
    std::vector<std::string> out;
    for (const Lumo::TextLine& line : lines) {
        if (line.sameLine && !out.empty()) {
            out.back() += (line.text.starts_with(" ") ? "" : " ") + line.text;
        } else {
            out.push_back(line.text);
        }
    }
    return out;
}

TEST(FrameTreeText, VIRegistersAreSplitIntoTheirFields) {
    Lumo::VI vi;
    vi.status = 0x0000310E;
    vi.origin = 0x00100280;
    vi.burst = 0x03E52239;
    vi.hSync = 0x00150C69;
    vi.leap = 0x0C6F0C6E;
    vi.hStart = 0x006C02EC;
    vi.vStart = 0x002501FF;
    vi.vBurst = 0x000E0204;
    vi.xScale = 0x01000200;
    vi.yScale = 0;
    const auto lines = joined(Lumo::viLines(vi));
    for (const char* line : {"Type: 16_BIT",
                             "Gamma Dither Enable: 1",
                             "Gamma Correction Enable: 1",
                             "Divot Enable: 0",
                             "Anti-Aliasing Mode: RESAMP_FETCH_IF_NEEDED",
                             "Pixel Advance: 3",
                             "Dither Filter: 0",
                             "Origin: 1049216 / 0x100280",
                             "H Sync Width: 57",
                             "Color Width: 34",
                             "V Sync Width: 5",
                             "Color Start: 62",
                             "H Sync: 3177",
                             "Leap: 21",
                             "Leap A: 3183",
                             "Leap B: 3182",
                             "H Start: 108",
                             "H End: 748",
                             "V Start: 37",
                             "V End: 511",
                             "Color Start: 0",
                             "X Scale: 2.000000",
                             "X Offset: 0.250000",
                             "Y Scale: inf",
                             "Y Offset: 0.000000"}) {
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
    }
    // The V burst register's fields come after its heading.
    const auto vBurst = std::find(lines.begin(), lines.end(), "V Burst:");
    ASSERT_NE(vBurst, lines.end());
    EXPECT_EQ(*(vBurst + 1), "H Sync Width: 4");
    EXPECT_EQ(*(vBurst + 2), "Color Width: 2");
    EXPECT_EQ(*(vBurst + 3), "V Sync Width: 14");
}

TEST(FrameTreeText, FramebufferOperationLinesByKind) {
    Lumo::FramebufferOperation write;
    write.type = Lumo::FramebufferOperation::typeWriteChanges;
    write.address = 0x80100000;
    write.id = 7;
    EXPECT_EQ(joined(Lumo::framebufferOperationLines(write)),
              (std::vector<std::string>{"WriteChanges", "Address: 0x80100000", "Tile ID: 7"}));

    Lumo::FramebufferOperation copy;
    copy.type = Lumo::FramebufferOperation::typeTileCopy;
    copy.address = 0x1000;
    copy.id = 9;
    copy.tile.address = 0x2000;
    copy.tile.left = 1;
    copy.tile.top = 2;
    copy.tile.right = 3;
    copy.tile.bottom = 4;
    copy.tile.siz = 2;
    copy.tile.format = 1;
    EXPECT_EQ(joined(Lumo::framebufferOperationLines(copy)),
              (std::vector<std::string>{"CreateTileCopy", "Address (Operation): 0x00001000", "Tile ID: 9",
                                        "Address (Tile): 0x00002000", "Left: 1", "Top: 2", "Right: 3", "Bottom: 4",
                                        "Pixel Size: G_IM_SIZ_16b", "Pixel Format: Unknown (1)"}));

    Lumo::FramebufferOperation reinterpret;
    reinterpret.type = Lumo::FramebufferOperation::typeReinterpret;
    reinterpret.sourceId = 3;
    reinterpret.sourceSiz = 2;
    reinterpret.destinationFmt = 4;
    reinterpret.ulScaleS = 1;
    reinterpret.texelShift[1] = 5;
    reinterpret.texelMask[0] = 0x1F;
    reinterpret.texelMask[1] = 0x3F;
    reinterpret.tlutHash = 0xDEADBEEF;
    const auto lines = joined(Lumo::framebufferOperationLines(reinterpret));
    EXPECT_EQ(lines.front(), "ReinterpretTile");
    for (const char* line :
         {"Source Tile ID: 3", "Source Pixel Size: G_IM_SIZ_16b", "Destination Pixel Format: G_IM_FMT_I",
          "UL Scale S: 1", "Texel Shift: 0 5", "Texel Mask: 0x1F 0x3F", "TLUT Hash: 0x00000000deadbeef"}) {
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
    }

    for (uint32_t kind : {0u, 4u}) {
        Lumo::FramebufferOperation other;
        other.type = kind;
        EXPECT_EQ(joined(Lumo::framebufferOperationLines(other)), std::vector<std::string>{"Unknown"});
    }
}

Lumo::DrawCall makeCall(uint32_t loadIndex, uint32_t loadCount, uint32_t tileIndex, uint32_t tileCount) {
    Lumo::DrawCall call;
    call.loadIndex = loadIndex;
    call.loadCount = loadCount;
    call.tileIndex = tileIndex;
    call.tileCount = tileCount;
    call.triangleCount = 1;
    return call;
}

Lumo::Projection makeProjection(uint32_t type, std::vector<Lumo::DrawCall> calls) {
    Lumo::Projection projection;
    projection.type = type;
    projection.drawCalls = std::move(calls);
    return projection;
}

// Pair 0: a perspective projection with two calls and one operation at its
// start. Pair 1: a rectangle projection with one call and a triangle
// projection with two, one operation at its end.
Lumo::Workload makeWorkload() {
    Lumo::Workload w;
    w.resetDrawData();
    w.fbPairs.resize(2);
    w.fbPairCount = 2;
    Lumo::FramebufferPair& first = w.fbPairs[0];
    first.colorAddress = 0x100000;
    first.colorSiz = 2;
    first.colorWidth = 320;
    first.endReason = 0;
    first.projections = {makeProjection(Lumo::projectionPerspective, {makeCall(0, 2, 0, 1), makeCall(2, 2, 1, 2)})};
    first.projectionCount = 1;
    Lumo::FramebufferOperation write;
    write.type = Lumo::FramebufferOperation::typeWriteChanges;
    first.operations.push_back(write);
    Lumo::FramebufferPair& second = w.fbPairs[1];
    second.endReason = 5;
    second.projections = {
        makeProjection(Lumo::projectionRectangle, {makeCall(3, 2, 3, 1)}),
        makeProjection(Lumo::projectionScreenTriangles, {makeCall(5, 0, 4, 0), makeCall(5, 0, 4, 0)})};
    second.projectionCount = 2;
    Lumo::FramebufferOperation reinterpret;
    reinterpret.type = Lumo::FramebufferOperation::typeReinterpret;
    second.postOperations.push_back(reinterpret);
    w.drawCallCount = 5;
    return w;
}

Lumo::WorkloadMessage message(uint32_t kind, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    Lumo::WorkloadMessage m;
    m.kind = kind;
    m.text = "warning " + std::to_string(kind) + " " + std::to_string(a);
    m.indices[0] = a;
    m.indices[1] = b;
    m.indices[2] = c;
    return m;
}

TEST(FrameTreeText, AWarningSelectsTheLastCallThatHoldsItsIndex) {
    Lumo::Workload w = makeWorkload();
    w.messages = {message(0, 1), message(0, 2),       message(0, 3), message(1, 2),
                  message(0, 9), message(2, 1, 1, 1), message(1, 4)};
    const struct {
        uint32_t warning;
        bool selects;
        Lumo::CallIndices call;
        int32_t load, tile;
    } cases[] = {
        {0, true, {0, 0, 0}, 1, -7},    // load 1 lies in [0, 2) of the first call only
        {1, true, {0, 0, 1}, 2, -7},    // ranges end before first + count
        {2, true, {1, 0, 0}, 3, -7},    // held by two calls: the later in tree order wins
        {3, true, {0, 0, 1}, -7, 2},    // tile ranges
        {4, false, {9, 9, 9}, -7, -7},  // held by no call: nothing changes
        {5, true, {1, 1, 1}, -1, -1},   // names a call
        {6, false, {9, 9, 9}, -7, -7},  // calls without tiles hold no index
    };
    for (const auto& c : cases) {
        Lumo::DebuggerState debugger;
        debugger.selected = {9, 9, 9};
        debugger.selectedLoadOperation = -7;
        debugger.selectedTextureTile = -7;
        EXPECT_EQ(Lumo::selectWarning(debugger, w, c.warning), c.selects) << c.warning;
        EXPECT_EQ(debugger.selected, c.call) << c.warning;
        EXPECT_EQ(debugger.selectionPending, c.selects) << c.warning;
        EXPECT_EQ(debugger.selectedLoadOperation, c.load) << c.warning;
        EXPECT_EQ(debugger.selectedTextureTile, c.tile) << c.warning;
    }
}

class FrameTree : public ::testing::Test {
protected:
    void draw() {
        Lumo::TextureReplacementPanel panel(nullptr, picker);
        Lumo::drawFrameTree(debugger, vi, workload, panel, [&](const Lumo::CallIndices& c) {
            bodies.push_back(c);
            ImGui::Text("body %u %u %u", c.pair, c.projection, c.call);
        });
    }
    // Opens every header of the tree for the following frames.
    void openEverything() {
        ui.frame([&] {
            for (const char* header : {"VI", "Warnings", "S2D Commands", "Fog", "Lights", "LookAt", "Modify"}) {
                ui.openHeader({}, header);
            }
            for (size_t k = 0; k < workload.trackedCalls.size(); k++) {
                ui.openHeader({int(k)}, "Command #" + std::to_string(k));
            }
            for (uint32_t p = 0; p < workload.fbPairCount; p++) {
                ui.openHeader({int(p)}, Lumo::framebufferPairLabel(p));
                const auto& projections = workload.fbPairs[p].projections;
                for (uint32_t j = 0; j < projections.size(); j++) {
                    ui.openHeader({int(p), int(j)}, Lumo::projectionLabel(workload, p, j));
                    for (uint32_t c = 0; c < projections[j].drawCalls.size(); c++) {
                        ui.openHeader({int(p), int(j), int(c)}, "Call #" + std::to_string(c));
                    }
                }
            }
        });
    }

    views_test::HeadlessInterface ui;
    Lumo::FilePicker picker;
    Lumo::DebuggerState debugger;
    Lumo::VI vi;
    Lumo::Workload workload = makeWorkload();
    std::vector<Lumo::CallIndices> bodies;
};

TEST_F(FrameTree, ASyntheticWorkloadShowsItsSectionsPairsProjectionsAndCalls) {
    workload.messages = {message(0, 1)};
    workload.drawData.rspFogVector = {{2.0f, 0.5f}};
    workload.drawData.modifyPositions = {7, 77};
    Lumo::TrackedCallRange command;
    command.operation = 0xABC;
    workload.trackedCalls = {command};
    openEverything();
    const auto lines = ui.logFrame([&] { draw(); });

    for (const char* header :
         {"VI", "Warnings", "S2D Commands", "Command #0", "Fog", "Modify", "Framebuffers #0", "Framebuffers #1",
          "Perspective #0", "Rectangle #0", "Triangle #1", "Call #0", "Call #1"}) {
        EXPECT_TRUE(containsText(lines, header)) << header;
    }
    for (const char* line : {"Type: BLANK", "Fog #0: Mul 2.000000 Offset 0.500000", "Modify Z #3: 77 (Raw value)",
                             "Flush Reason: No valid reason provided.",
                             "Flush Reason: All display lists were processed.", "Address: 1048576 / 0x100000",
                             "Pixel size: G_IM_SIZ_16b", "Width: 320", "Viewport Scale: 1.000000 1.000000 1.000000"}) {
        EXPECT_TRUE(hasLine(lines, line)) << line;
    }
    EXPECT_TRUE(containsText(lines, "warning 0 1"));
    EXPECT_TRUE(containsText(lines, "Hash: 0x0000000000000abc"));
    EXPECT_FALSE(containsText(lines, "Lights"));
    EXPECT_FALSE(containsText(lines, "LookAt"));
    // Each pair shows only its non-empty operation list.
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Framebuffer Operations(Start)"), 1);
    EXPECT_EQ(count("Framebuffer Operations(End)"), 1);
    EXPECT_TRUE(containsText(lines, "WriteChanges"));
    EXPECT_TRUE(containsText(lines, "ReinterpretTile"));
    // Only the perspective projection has viewport and matrix lines.
    EXPECT_EQ(count("Viewport Scale:"), 1);
    EXPECT_EQ(count("Merged projection (RSP):"), 1);

    const std::vector<Lumo::CallIndices> expected = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    EXPECT_EQ(bodies, expected);
    EXPECT_TRUE(hasLine(lines, "body 1 1 1"));
}

TEST_F(FrameTree, EmptyListsHideTheirHeaders) {
    workload = Lumo::Workload();
    openEverything();
    const auto lines = ui.logFrame([&] { draw(); });
    EXPECT_TRUE(containsText(lines, "VI"));
    for (const char* header : {"Warnings", "S2D Commands", "Fog", "Lights", "LookAt", "Modify", "Framebuffers #"}) {
        EXPECT_FALSE(containsText(lines, header)) << header;
    }
    EXPECT_TRUE(bodies.empty());
}

TEST_F(FrameTree, ASelectionOpensTheWayToItsCallAndClosesTheRest) {
    openEverything();
    ui.frame([&] { draw(); });
    EXPECT_EQ(bodies.size(), 5u);

    bodies.clear();
    debugger.selected = {1, 1, 1};
    debugger.selectionPending = true;
    ui.frame([&] { draw(); });
    EXPECT_EQ(bodies, (std::vector<Lumo::CallIndices>{{1, 1, 1}}));

    // The headers stay as the selection left them once it is over.
    bodies.clear();
    debugger.selectionPending = false;
    ui.frame([&] { draw(); });
    EXPECT_EQ(bodies, (std::vector<Lumo::CallIndices>{{1, 1, 1}}));
}

TEST_F(FrameTree, ClickingAWarningOfACallOpensAndScrollsToIt) {
    // The fog lines below the warning push the pairs out of the window.
    workload.messages = {message(2, 1, 1, 1)};
    workload.drawData.rspFogVector.resize(40);
    ui.windowSize = ImVec2(600, 150);
    ui.frame([&] {
        ui.openHeader({}, "Warnings");
        ui.openHeader({}, "Fog");
    });
    ui.frame([&] { draw(); });
    ImGuiWindow* window = ui.window;
    window->IDStack.push_back(window->GetIDNoKeepAlive(0));
    const ImGuiID warning = window->GetIDNoKeepAlive("warning 2 1");
    window->IDStack.pop_back();
    ImGui::ActivateItem(warning);
    ui.frame([&] { draw(); });
    ui.frame([&] { draw(); });

    EXPECT_EQ(debugger.selected, (Lumo::CallIndices{1, 1, 1}));
    EXPECT_EQ(bodies, (std::vector<Lumo::CallIndices>{{1, 1, 1}, {1, 1, 1}}));
    EXPECT_GT(ui.window->Scroll.y, 0.0f);
}

// Hovering a header (here by keyboard focus, which the interface counts as
// hovering) paints the draw calls beneath it with the hover colour.
TEST_F(FrameTree, HoveredHeadersHighlightTheCallsBeneathThem) {
    Lumo::TrackedCallRange command;
    command.pairIndex = 1;
    command.projectionIndex = 1;
    command.callIndex = 1;
    command.callCount = 1;
    command.operation = 0xABC;
    workload.trackedCalls = {command};
    const uint32_t hover = Lumo::hoverHighlightColor();
    // The highlighted calls, in tree order.
    const auto highlighted = [&] {
        std::vector<Lumo::CallIndices> calls;
        for (uint32_t p = 0; p < workload.fbPairCount; p++) {
            auto& projections = workload.fbPairs[p].projections;
            for (uint32_t j = 0; j < projections.size(); j++) {
                for (uint32_t c = 0; c < projections[j].drawCalls.size(); c++) {
                    if (projections[j].drawCalls[c].highlightColor == hover) calls.push_back({p, j, c});
                    projections[j].drawCalls[c].highlightColor = 0;
                }
            }
        }
        return calls;
    };
    const auto hoverOver = [&](std::initializer_list<int> scopes, const std::string& label) {
        ImGuiWindow* window = ui.window;
        for (int scope : scopes) window->IDStack.push_back(window->GetIDNoKeepAlive(scope));
        const ImGuiID id = window->GetIDNoKeepAlive(label.c_str());
        for (size_t i = 0; i < scopes.size(); i++) window->IDStack.pop_back();
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // The first frame after a change of focus settles it.
        for (int frame = 0; frame < 2; frame++) {
            highlighted();
            ImGui::SetFocusID(id, window);
            g.NavDisableMouseHover = true;
            g.NavDisableHighlight = false;
            ui.frame([&] { draw(); });
        }
        return highlighted();
    };
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = ' ';
    ui.frame([&] { draw(); });
    ASSERT_TRUE(highlighted().empty());

    using Calls = std::vector<Lumo::CallIndices>;
    EXPECT_EQ(hoverOver({}, "S2D Commands"), (Calls{{1, 1, 1}}));
    // A closed pair: all its calls.
    EXPECT_EQ(hoverOver({1}, "Framebuffers #1"), (Calls{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}));
    // An open pair: the calls of its closed projections only.
    ui.frame([&] { ui.openHeader({1}, "Framebuffers #1"); });
    ui.frame([&] { ui.openHeader({1, 1}, "Triangle #1"); });
    EXPECT_EQ(hoverOver({1}, "Framebuffers #1"), (Calls{{1, 0, 0}}));
    // An open projection: only the call whose header is hovered.
    EXPECT_EQ(hoverOver({1, 1}, "Triangle #1"), Calls{});
    EXPECT_EQ(hoverOver({1, 1, 1}, "Call #1"), (Calls{{1, 1, 1}}));
}

}  // namespace
