// The rasteriser's framebuffer checks: image changes open framebuffer pairs,
// loads of what the pair drew end it, and loads from tracked framebuffers are
// served by GPU copies.
#include <gtest/gtest.h>

#include "lumo/app/configurations.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t tracked = 0x100000;
constexpr uint32_t colorImage = 0x200000;
constexpr uint32_t depthImage = 0x300000;

class FramebufferChecks : public lumo_test::LumoTest {
protected:
    RDP& rdp() { return *state.rdp; }
    FramebufferManager& manager() { return state.framebufferManager; }
    Workload& workload() { return state.currentWorkload(); }
    // A 32 x 32 16-bit load tile at texel (x, y) of a 320-wide image.
    void loadFrom(uint32_t address, uint32_t x, uint32_t y, uint32_t rows = 32) {
        rdp().setTextureImage(0, 2, 320, address);
        rdp().setTile(7, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
        rdp().loadTile(7, x * 4, y * 4, (x + 31) * 4, (y + rows - 1) * 4);
    }
    void trackFramebuffer() {
        Framebuffer& fb = manager().get(tracked, 2, 320, 240);
        fb.writeStamp = manager().nextWriteTimestamp();
    }
    // Rows 0 to 9 of the colour image drawn, depth written when asked.
    void drawTopRows(bool depthUpdate) {
        rdp().setColorImage(0, 2, 320, colorImage);
        rdp().setDepthImage(depthImage);
        rdp().setOtherMode(0, depthUpdate ? 0x20 : 0);
        rdp().fillRect(0, 0, 1276, 36);
    }
};

TEST_F(FramebufferChecks, LoadFromATrackedFramebufferQueuesOneCopyPerTile) {
    trackFramebuffer();
    loadFrom(tracked, 16, 10);
    const auto& entries = manager().getTMEMRegions();
    ASSERT_EQ(entries.size(), 1u);
    const TMEMRegion& e = entries.front();
    EXPECT_EQ(e.tile.address, tracked);
    EXPECT_EQ(e.start, 0u);
    EXPECT_EQ(e.end, (64u + 31 * 64) / 8);
    EXPECT_TRUE(e.overlapped);
    EXPECT_EQ(e.tile.left, 16);
    EXPECT_EQ(e.tile.top, 10);
    EXPECT_EQ(e.tile.right, 48);
    EXPECT_EQ(e.tile.bottom, 42);
    ASSERT_EQ(state.pendingOperations.size(), 1u);
    EXPECT_EQ(state.pendingOperations[0].type, FramebufferOperation::typeTileCopy);
    EXPECT_EQ(state.pendingOperations[0].id, e.tileCopyId);
    EXPECT_NE(e.tileCopyId, 0u);
    const uint64_t id = e.tileCopyId;

    // The same tile again: the TMEM words are re-marked, the copy reused.
    loadFrom(tracked, 16, 10);
    ASSERT_EQ(manager().getTMEMRegions().size(), 1u);
    EXPECT_EQ(manager().getTMEMRegions().front().tileCopyId, id);
    EXPECT_EQ(state.pendingOperations.size(), 1u);

    // A load from plain RDRAM over the same words clears them.
    loadFrom(0x400000, 0, 0);
    EXPECT_TRUE(manager().getTMEMRegions().empty());
}

TEST_F(FramebufferChecks, WithoutGpuCopiesNothingIsQueuedButOldTmemDataIsDropped) {
    EmulatorConfiguration emulator;
    state.references.emulatorConfig = &emulator;
    trackFramebuffer();
    loadFrom(tracked, 0, 0);
    ASSERT_EQ(manager().getTMEMRegions().size(), 1u);
    emulator.copyWithGPU = false;
    loadFrom(tracked, 0, 0);
    EXPECT_TRUE(manager().getTMEMRegions().empty());
    EXPECT_EQ(state.pendingOperations.size(), 1u);  // only the first load's
    EXPECT_FALSE(rdp().findFramebufferTexture(7, 0, 0, 124, 124));
}

TEST_F(FramebufferChecks, TmemWordsOfALoadAreCappedAt512) {
    trackFramebuffer();
    loadFrom(tracked, 0, 0, 100);
    uint32_t words = 0;
    for (const auto& e : manager().getTMEMRegions()) words += e.end - e.start;
    EXPECT_EQ(words, 512u);
}

TEST_F(FramebufferChecks, FindFramebufferTextureAnswersForTrackedMemoryOnly) {
    rdp().setTextureImage(0, 2, 320, tracked);
    rdp().setTile(7, 0, 2, 80, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(rdp().findFramebufferTexture(7, 0, 0, 1276, 956));
    trackFramebuffer();
    EXPECT_TRUE(rdp().findFramebufferTexture(7, 0, 0, 1276, 956));
    EXPECT_FALSE(rdp().findFramebufferTexture(7, 8, 0, 4, 956));  // lrs before uls
}

TEST_F(FramebufferChecks, LoadOfTheDrawnRowsEndsThePair) {
    drawTopRows(false);
    loadFrom(colorImage, 0, 20);  // below the drawn rows
    EXPECT_EQ(workload().submittedPairs, 0u);
    loadFrom(colorImage, 0, 5);
    EXPECT_EQ(workload().submittedPairs, 1u);
    EXPECT_EQ(workload().fbPairs[0].endReason, 1u);
}

TEST_F(FramebufferChecks, DepthLoadEndsThePairOnlyWhenItWritesDepth) {
    for (bool writes : {false, true}) {
        SCOPED_TRACE(writes);
        state.flush();
        workload().reset(1);
        rdp().colorImageChanged = true;  // a fresh workload opens its pair at the first draw
        drawTopRows(true);
        workload().currentFramebufferPair().depthWrite = writes;
        loadFrom(depthImage, 0, 0);
        EXPECT_EQ(workload().submittedPairs, writes ? 1u : 0u);
        if (writes) EXPECT_EQ(workload().fbPairs[0].endReason, 2u);
    }
}

TEST_F(FramebufferChecks, ImageChangesEndThePairAtTheNextDraw) {
    drawTopRows(false);
    ASSERT_EQ(workload().fbPairCount, 1u);
    rdp().setColorImage(0, 2, 320, colorImage);  // the same values
    rdp().fillRect(0, 0, 40, 40);
    EXPECT_EQ(workload().submittedPairs, 0u);
    rdp().setDepthImage(depthImage + 0x1000);
    EXPECT_EQ(workload().submittedPairs, 0u);  // not at the command
    rdp().fillRect(0, 0, 40, 40);
    EXPECT_EQ(workload().submittedPairs, 1u);
    EXPECT_EQ(workload().fbPairs[0].endReason, 4u);
    EXPECT_EQ(workload().fbPairCount, 2u);
    EXPECT_EQ(workload().fbPairs[1].depthAddress, depthImage + 0x1000);
}

}  // namespace
