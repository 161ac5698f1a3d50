// Framebuffer pairs: why a pair ended, and what its end tells the
// framebuffer manager about the RDRAM its images now cover.
#include <gtest/gtest.h>

#include "lumo/app/configurations.h"
#include "lumo/app/workload_queue.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t imageA = 0x100000;
constexpr uint32_t imageB = 0x140000;
constexpr uint32_t depthImage = 0x200000;

class FramebufferPairs : public lumo_test::LumoTest {
protected:
    FramebufferPairs() {
        rdp().setScissor(0, 0, 0, 320 * 4, 240 * 4);
        rdp().setColorImage(0, 2, 320, imageA);
        rdp().setDepthImage(depthImage);
        rdp().setOtherMode(3u << 20, 0);  // fill
    }
    RDP& rdp() { return *state.rdp; }
    Workload& workload() { return state.currentWorkload(); }
    FramebufferManager& manager() { return state.framebufferManager; }
    // A fill rectangle in pixels, edges inclusive.
    void fill(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        rdp().fillRect(left * 4, top * 4, right * 4, bottom * 4);
    }
};

TEST_F(FramebufferPairs, EachPairRecordsWhyItEnded) {
    WorkloadQueue queue;
    EmulatorConfiguration emulator;
    emulator.renderToRAM = false;
    state.references.workloadQueue = &queue;
    state.references.emulatorConfig = &emulator;
    fill(0, 0, 9, 9);
    rdp().setDepthImage(depthImage + 0x1000);  // depth only
    fill(0, 0, 9, 9);
    rdp().setColorImage(0, 2, 320, imageB);
    rdp().setDepthImage(depthImage);  // both: counted as a colour change
    fill(0, 0, 9, 9);
    state.displayListAddress = 0x1230;
    state.displayListCount = 7;
    state.fullSync();

    // Full sync handed the workload on.
    const Workload& w = queue.workloads[0];
    ASSERT_EQ(w.fbPairCount, 3u);
    EXPECT_EQ(w.submittedPairs, 3u);
    EXPECT_EQ(w.fbPairs[0].endReason, 4u);
    EXPECT_EQ(w.fbPairs[1].endReason, 3u);
    EXPECT_EQ(w.fbPairs[2].endReason, 5u);
    EXPECT_EQ(w.fbPairs[1].depthAddress, depthImage + 0x1000);
    EXPECT_EQ(w.fbPairs[2].colorAddress, imageB);
    EXPECT_EQ(w.fbPairs[2].displayListAddress, 0x1230u);
    EXPECT_EQ(w.fbPairs[2].displayListCount, 7u);
}

TEST_F(FramebufferPairs, APairIsSubmittedOnce) {
    fill(0, 0, 9, 9);
    state.flush();
    state.submitFramebufferPair(1);
    state.submitFramebufferPair(3);
    EXPECT_EQ(workload().currentFramebufferPair().endReason, 1u);
    EXPECT_EQ(workload().submittedPairs, 1u);
    // The next draw opens a new pair even with the same images.
    fill(0, 0, 9, 9);
    EXPECT_EQ(workload().fbPairCount, 2u);
    EXPECT_EQ(workload().fbPairs[1].colorAddress, imageA);
}

TEST_F(FramebufferPairs, ImageChangesWithoutDrawsLeaveOnePair) {
    fill(0, 0, 9, 9);
    rdp().setColorImage(0, 2, 320, imageB);
    rdp().setDepthImage(depthImage + 0x1000);
    // A pair is opened for B by the draw; an unused pair is taken over.
    state.flush();
    workload().addFramebufferPair(imageB, 0, 2, 320, depthImage);
    workload().addFramebufferPair(imageA, 0, 2, 160, depthImage);
    EXPECT_EQ(workload().fbPairCount, 2u);
    EXPECT_EQ(workload().fbPairs[1].colorAddress, imageA);
    EXPECT_EQ(workload().fbPairs[1].colorWidth, 160);
    EXPECT_FALSE(workload().fbPairs[1].lastProjectionIs(0, projectionRectangle));
}

TEST_F(FramebufferPairs, WrittenBytesFollowTheDrawnArea) {
    // Only the first row, up to x = 99: 100 pixels of every row of the image.
    manager().get(imageA, 2, 320, 240);
    fill(0, 0, 99, 0);
    state.flush();
    state.submitFramebufferPair(3);
    const Framebuffer* a = manager().find(imageA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ramBytes, 240u * 200);
    EXPECT_EQ(a->fmt, 0);
    const uint64_t stamp = a->writeStamp;
    EXPECT_NE(stamp, 0u);

    // Two rows: whole rows of the drawn height.
    rdp().setColorImage(0, 2, 320, imageB);
    fill(10, 0, 19, 1);
    state.flush();
    state.submitFramebufferPair(3);
    const Framebuffer* b = manager().find(imageB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->height, 2u);
    EXPECT_EQ(b->ramBytes, 2u * 640);
    EXPECT_GT(b->writeStamp, stamp);
}

TEST_F(FramebufferPairs, AnEmptyPairRegistersNoWriteButKeepsItsRecords) {
    state.pendingOperations.push_back(FramebufferOperation{});
    state.pendingOperationIndices.push_back(4);
    workload().addFramebufferPair(imageA, 0, 2, 320, depthImage);
    state.displayListAddress = 0x800;
    state.submitFramebufferPair(5);
    const FramebufferPair& pair = workload().currentFramebufferPair();
    EXPECT_EQ(pair.endReason, 5u);
    EXPECT_EQ(pair.operations.size(), 1u);
    ASSERT_EQ(pair.operationIndices.size(), 1u);
    EXPECT_EQ(pair.operationIndices[0], 4u);
    EXPECT_EQ(pair.displayListAddress, 0x800u);
    EXPECT_TRUE(state.pendingOperations.empty());
    EXPECT_EQ(manager().find(imageA), nullptr);
    EXPECT_TRUE(rdp().colorImageChanged);
    EXPECT_TRUE(rdp().depthImageChanged);
}

TEST_F(FramebufferPairs, DepthClearDrawnAsColourIsMarkedForTheNextPair) {
    // Clear the depth image as a 16-bit colour image, then draw with depth.
    rdp().setColorImage(0, 2, 320, depthImage);
    fill(0, 0, 319, 239);
    rdp().setColorImage(0, 2, 320, imageA);
    rdp().setOtherMode(3u << 20, 0x30);  // depth compare and update
    fill(0, 0, 9, 9);
    state.flush();
    state.submitFramebufferPair(5);
    ASSERT_EQ(workload().fbPairCount, 2u);
    EXPECT_EQ(workload().fbPairs[0].depthClearFlags, 1);
    EXPECT_EQ(workload().fbPairs[1].depthClearFlags, 0);
    const Framebuffer* depth = manager().find(depthImage);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->fmt, 5);
}

TEST_F(FramebufferPairs, APairReadingFramebufferMemoryTakesTheTmemMarks) {
    // TMEM holds texels loaded from drawn pixels of a tracked framebuffer.
    constexpr uint32_t tracked = 0x400000;
    manager().get(tracked, 2, 320, 240).writeStamp = manager().nextWriteTimestamp();
    EmulatorConfiguration emulator;
    state.references.emulatorConfig = &emulator;
    const auto loadFromTracked = [this] {
        rdp().setTextureImage(0, 2, 320, tracked);
        rdp().setTile(7, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
        rdp().loadTile(7, 0, 0, 124, 124);
    };
    const auto marked = [this] {
        bool any = false;
        for (const TMEMRegion& e : manager().getTMEMRegions()) any = any || e.overlapped;
        return any;
    };
    rdp().setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().setTileSize(0, 0, 0, 124, 124);
    rdp().setOtherMode(0, 0);  // one cycle
    for (const bool samples : {false, true}) {
        SCOPED_TRACE(samples ? "texel 0 read from RDRAM" : "no texel read");
        emulator.copyWithGPU = true;
        loadFromTracked();
        ASSERT_TRUE(marked());
        emulator.copyWithGPU = !samples;
        rdp().setCombine(samples ? 1u << 5 : 0);
        fill(0, 0, 9, 9);
        state.flush();
        state.submitFramebufferPair(3);
        EXPECT_EQ(workload().currentFramebufferPair().samplesFramebuffer, samples);
        EXPECT_EQ(marked(), !samples);
    }
}

TEST_F(FramebufferPairs, DrawingOverAnotherImageMarksItModified) {
    // B lies inside A's rows; A's pair covers it.
    const uint32_t inside = imageA + 100 * 640;
    rdp().setColorImage(0, 2, 320, inside);
    fill(0, 0, 9, 9);
    rdp().setColorImage(0, 2, 320, imageA);
    fill(0, 0, 319, 239);
    rdp().setColorImage(0, 2, 320, inside);
    fill(0, 0, 9, 9);
    rdp().setColorImage(0, 2, 320, imageA);
    fill(0, 0, 9, 9);
    ASSERT_EQ(workload().fbPairCount, 4u);
    EXPECT_FALSE(workload().fbPairs[0].colorModified);
    EXPECT_FALSE(workload().fbPairs[1].colorModified);
    // The third pair draws into memory A's pair wrote over: it must start
    // from RDRAM.
    EXPECT_TRUE(workload().fbPairs[2].colorModified);
    EXPECT_TRUE(workload().fbPairs[2].samplesFramebuffer);
    // B's pair drew over A's memory in turn.
    state.flush();
    state.submitFramebufferPair(5);
    EXPECT_TRUE(workload().fbPairs[3].colorModified);
}

}  // namespace
