// The inspector's settings as the workload passes apply them, on lavapipe
// with the validation layer. One frame of three draw calls: a fill that
// clears the image to black, a green triangle and a blue triangle (its own
// call through another combiner), both seen through a perspective
// projection. The frame is rendered again with the settings an inspector
// stamps into a workload, and the picture is read back from the render target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "lumo/app/workload_queue.h"
#include "lumo/render/color_conversion.h"
#include "picture_fixture.h"

namespace picture_test {
namespace {

// Row-vector perspective: x and y scaled by 10 / 16, so that on the 32-pixel
// image a vertex at depth 10 moves one pixel per unit; w = -z; near 1, far
// 100.
constexpr double perspective[4][4] = {
    {10.0 / 16, 0, 0, 0}, {0, 10.0 / 16, 0, 0}, {0, 0, -101.0 / 99, -1}, {0, 0, -200.0 / 99, 0}};

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty() const { return left < 0; }
};

class InspectorWorkloadTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        // This test renders the slot itself, with the settings it stamps.
        rig.queue->stop();
        rig.emulator.renderToRAM = false;
        shared.framebufferManager = &state->framebufferManager;
        shared.renderTargetManager = &state->renderTargetManager;
        shared.sampleCount = state->renderTargetManager.multisampling.sampleCount;
        shared.emulatorConfig.renderToRAM = false;
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Workload Graphics",
                                                      prism::RenderCommandListType::DIRECT);
        deltaUploader = std::make_unique<Lumo::BufferUploader>(device.get());
        Lumo::WorkloadQueue& queue = *rig.queue;
        queue.ext.device = device.get();
        queue.ext.worker = worker.get();
        queue.ext.uploaderB = deltaUploader.get();
        queue.ext.sharedResources = &shared;
        queue.ext.rasterShaderCache = rig.shaderCache.get();
        queue.ext.shaderLibrary = rig.library.get();
        queue.ext.textureCache = rig.textureCache.get();
        queue.ext.rdram = rdram;
        queue.createGPUObjects();
        drawFrame();
    }

    void TearDown() override {
        if (rig.queue != nullptr) rig.queue.reset();
        deltaUploader.reset();
        worker.reset();
        PictureTest::TearDown();
    }

    void drawFrame() {
        writeMatrix(rdram, dataAddress, perspective);
        fillImage(colorAddress, 0x0001);
        // Green at x 1..5, y -6..0, blue at x -6..-2, depth 10.
        const uint32_t green = writeVertices(
            0, {{1, -6, -10, 0, 0xF8, 0, 0xFF}, {5, -6, -10, 0, 0xF8, 0, 0xFF}, {1, 0, -10, 0, 0xF8, 0, 0xFF}});
        const uint32_t blue = writeVertices(
            4, {{-6, -6, -10, 0, 0, 0xF8, 0xFF}, {-2, -6, -10, 0, 0, 0xF8, 0xFF}, {-6, 0, -10, 0, 0, 0xF8, 0xFF}});
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.otherModes(otherModeHigh(3), 0);
        list.fillColor(0x00010001);
        list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
        list.otherModes(otherModeHigh(0), 0);
        list.combine(combinerShade);
        list.geometryMode(0, 0x200004);
        list.vertices(green, 3, 0);
        list.triangle(0, 1, 2);
        constexpr uint32_t combinerShadeAlphaPrimitive[2] = {0xFCFFFFFF, 0xFFFE7B3D};
        list.combine(combinerShadeAlphaPrimitive);
        list.vertices(blue, 3, 0);
        list.triangle(0, 1, 2);
        list.fullSync();
        list.end();
        runTask();
        Lumo::WorkloadQueue& queue = *rig.queue;
        queue.selectTransformFrame(0);
        matched.currentFrame = &queue.transformFrames[queue.currentFrameIndex];
        matched.previousFrame = &queue.transformFrames[queue.previousFrameIndex];
        queue.matchTransformFrame(matched);
    }

    Lumo::Workload& workload() { return rig.queue->workloads[0]; }

    // The three calls in frame order.
    std::vector<Lumo::DrawCall*> calls() {
        std::vector<Lumo::DrawCall*> out;
        Lumo::Workload& w = workload();
        for (uint32_t p = 0; p < w.fbPairCount; p++) {
            for (uint32_t j = 0; j < w.fbPairs[p].projectionCount; j++) {
                for (Lumo::DrawCall& c : w.fbPairs[p].projections[j].drawCalls) out.push_back(&c);
            }
        }
        return out;
    }

    // Renders the slot and reads the colour target back (RGBA8 per pixel).
    void render() {
        rig.queue->renderWorkload(0, matched);
        Lumo::RenderTarget* target = state->renderTargetManager.find(
            Lumo::RenderTargetKey(colorAddress, imageWidth, 2, Lumo::renderTargetUsageColor));
        ASSERT_NE(target, nullptr);
        ASSERT_FALSE(target->isNull());
        width = target->width;
        pixels = readTexture(target->texture.get());
    }

    // The pixels whose colour passes `test`, as a bounding box.
    template <typename Test>
    Box find(Test test) const {
        Box b;
        for (uint32_t y = 0; 4 * (y * width + width - 1) + 3 < pixels.size(); y++) {
            for (uint32_t x = 0; x < width; x++) {
                const uint8_t* p = &pixels[4 * (y * width + x)];
                if (!test(p[0], p[1], p[2])) continue;
                if (b.empty()) b = {int(x), int(y), int(x), int(y)};
                b.left = std::min(b.left, int(x));
                b.right = std::max(b.right, int(x));
                b.top = std::min(b.top, int(y));
                b.bottom = std::max(b.bottom, int(y));
            }
        }
        return b;
    }
    Box green() const {
        return find([](uint8_t r, uint8_t g, uint8_t b) { return g > 0xC0 && r < 0x40 && b < 0x40; });
    }
    Box blue() const {
        return find([](uint8_t r, uint8_t g, uint8_t b) { return b > 0xC0 && r < 0x40 && g < 0x40; });
    }

    Lumo::SharedFrameResources shared;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::BufferUploader> deltaUploader;
    Lumo::FrameRender matched;
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
};

TEST_F(InspectorWorkloadTest, TheFrameHasAFillAndTwoTrianglesSeenInPerspective) {
    ASSERT_EQ(workload().drawCallCount, 3u);
    ASSERT_EQ(calls().size(), 3u);
    ASSERT_EQ(rig.queue->transformFrames[rig.queue->currentFrameIndex].perspectiveGroups.size(), 1u);
    render();
    EXPECT_FALSE(green().empty());
    EXPECT_FALSE(blue().empty());
}

// "View Draw Call" n records the frame's first n + 1 calls: the calls after
// it leave no pixels, also where the frame had drawn them before.
TEST_F(InspectorWorkloadTest, AViewedDrawCallLeavesTheLaterCallsUndrawn) {
    const struct {
        int32_t viewDrawCall;
        bool green, blue;
    } cases[] = {{-1, true, true}, {1, true, false}, {0, false, false}, {2, true, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "viewDrawCall " << c.viewDrawCall);
        workload().debugView.viewDrawCall = c.viewDrawCall;
        render();
        EXPECT_EQ(!green().empty(), c.green);
        EXPECT_EQ(!blue().empty(), c.blue);
    }
}

// A highlighted call is drawn mixed half and half with its highlight colour
// (the hover magenta); a highlighted fill clears to the highlight colour; the
// other calls keep their colours.
TEST_F(InspectorWorkloadTest, AHighlightedCallCarriesItsHighlightColour) {
    render();
    const Box plainGreen = green();
    ASSERT_FALSE(plainGreen.empty());
    const uint32_t magenta = Lumo::packFloat4ToRGBA8({1.0f, 0.0f, 1.0f, 0.5f});
    calls()[1]->highlightColor = magenta;
    render();
    EXPECT_TRUE(green().empty());
    const Box tinted =
        find([](uint8_t r, uint8_t g, uint8_t b) { return r > 0x60 && r < 0xA0 && g > 0x60 && b > 0x60 && b < 0xA0; });
    EXPECT_EQ(tinted.left, plainGreen.left);
    EXPECT_EQ(tinted.right, plainGreen.right);
    EXPECT_EQ(tinted.top, plainGreen.top);
    EXPECT_EQ(tinted.bottom, plainGreen.bottom);
    EXPECT_FALSE(blue().empty());

    // The fill highlighted: its area takes the colour itself (the clear has
    // no alpha blend), the triangles drawn over it stay as they are.
    calls()[1]->highlightColor = 0;
    calls()[0]->highlightColor = magenta;
    render();
    const Box fill = find([](uint8_t r, uint8_t g, uint8_t b) { return r > 0xF0 && g < 0x10 && b > 0xF0; });
    EXPECT_EQ(fill.left, 0);
    EXPECT_EQ(fill.top, 0);
    EXPECT_FALSE(green().empty());
    EXPECT_FALSE(blue().empty());
}

// With the free camera on, its view and projection replace those of the
// perspective group at its target index: moving the camera moves the
// triangles on the picture; an unknown target index changes nothing.
TEST_F(InspectorWorkloadTest, TheFreeCameraMatricesReachTheTransforms) {
    render();
    const Box before = green();
    ASSERT_FALSE(before.empty());

    Lumo::InspectorCamera& camera = workload().camera;
    camera.enabled = true;
    camera.targetIndex = 0;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) camera.projection[r][c] = static_cast<float>(perspective[r][c]);
    }
    const struct {
        float x;  // view translation: a pixel per unit at depth 10
        int shift;
    } moves[] = {{0.0f, 0}, {8.0f, 8}, {-8.0f, -8}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "camera x " << m.x);
        camera.view[3][0] = m.x;
        render();
        const Box now = green();
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now.left - before.left, m.shift * int(width / imageWidth));
        EXPECT_EQ(now.top, before.top);
        const Box b = blue();
        ASSERT_FALSE(b.empty());
    }

    camera.view[3][0] = 8.0f;
    camera.targetIndex = 1;
    render();
    EXPECT_EQ(green().left, before.left);
    camera.targetIndex = 0;
    camera.enabled = false;
    render();
    EXPECT_EQ(green().left, before.left);
}

}  // namespace
}  // namespace picture_test
