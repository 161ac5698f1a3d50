// Draw-call and framebuffer-pair bookkeeping of the state, without a GPU: what
// splits a draw call, which vertex loads are taken, how pairs open and end,
// and the conversions the write-back into guest memory relies on.
#include <gtest/gtest.h>

#include "display_list_writer.h"
#include "lumo/app/configurations.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_renderer.h"
#include "lumo_fixture.h"

namespace picture_test {
namespace {

class DrawCalls : public lumo_test::LumoTest {
protected:
    DrawCalls() {
        writeScreenSpaceTransforms(rdram, dataAddress);
        writeVertexRecords(rdram, dataAddress + 0x100,
                           {{1, 1, 0, 255, 0, 0, 255}, {9, 1, 0, 255, 0, 0, 255}, {1, 9, 0, 255, 0, 0, 255}});
        selectFamily(Lumo::GBITypeF3DEX2);
    }
    // A list that loads the three vertices and draws them after `between`.
    void drawTwice(const std::function<void(ListWriter&)>& between) {
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.matrix(dataAddress, true);
        list.matrix(dataAddress + 0x40, false);
        list.viewport(dataAddress + 0x80);
        list.colorImage(colorAddress, 2, imageWidth);
        list.combine(combinerPrimitive);
        list.primColor(0xFF0000FF);
        list.vertices(dataAddress + 0x100, 3, 0);
        list.triangle(0, 1, 2);
        between(list);
        list.triangle(0, 1, 2);
        list.end();
        run(listAddress);
        state.flush();
    }
    uint32_t callCount() {
        Lumo::Workload& w = state.currentWorkload();
        uint32_t calls = 0;
        for (uint32_t p = 0; p < w.fbPairCount; p++) calls += w.fbPairs[p].drawCallCount;
        return calls;
    }
};

TEST_F(DrawCalls, OnlyARealChangeOfStateSplitsTheCall) {
    struct Case {
        const char* name;
        std::function<void(ListWriter&)> between;
        uint32_t calls;
    };
    const Case cases[] = {
        {"nothing", [](ListWriter&) {}, 1},
        {"the same combiner again", [](ListWriter& l) { l.combine(combinerPrimitive); }, 1},
        {"another primitive colour", [](ListWriter& l) { l.primColor(0x00FF00FF); }, 2},
        {"another combiner", [](ListWriter& l) { l.combine(combinerShade); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.fullSync();  // a fresh workload
        drawTwice(c.between);
        EXPECT_EQ(callCount(), c.calls);
        EXPECT_EQ(state.currentWorkload().drawData.faceIndices.size(), 6u);
    }
}

TEST_F(DrawCalls, VertexLoadsPastTheLastSlotAreIgnored) {
    const struct { uint32_t index, count, appended; } cases[] = {{250, 16, 0}, {250, 6, 6}, {0, 3, 3}};
    for (const auto& c : cases) {
        state.currentWorkload().reset(0);
        state.rsp->setVertex(dataAddress + 0x100, c.count, c.index);
        EXPECT_EQ(state.currentWorkload().drawData.vertexCount(), c.appended) << c.index << "+" << c.count;
    }
}

TEST_F(DrawCalls, TwoImageChangesWithoutADrawLeaveOnePair) {
    Lumo::Workload& w = state.currentWorkload();
    state.rdp->setColorImage(0, 2, 320, 0x100000);
    state.rdp->checkImageChanges();
    state.rdp->setColorImage(0, 2, 320, 0x200000);
    state.rdp->checkImageChanges();
    ASSERT_EQ(w.fbPairCount, 1u);
    EXPECT_EQ(w.fbPairs[0].colorAddress, 0x200000u);
}

TEST_F(DrawCalls, APairEndsOnceWithItsFirstReason) {
    Lumo::Workload& w = state.currentWorkload();
    state.rdp->setColorImage(0, 2, 320, 0x100000);
    state.rdp->checkImageChanges();
    state.submitFramebufferPair(3);
    state.submitFramebufferPair(5);
    EXPECT_EQ(w.fbPairs[0].endReason, 3u);
    EXPECT_EQ(w.submittedPairs, 1u);
}

TEST_F(DrawCalls, AnInvertedFillRectangleDrawsNothing) {
    state.rdp->setColorImage(0, 2, 32, colorAddress);
    state.rdp->fillRect(40, 40, 20, 60);
    state.flush();
    EXPECT_EQ(callCount(), 0u);
    EXPECT_TRUE(state.currentWorkload().drawData.rectPositions.empty());
}

TEST_F(DrawCalls, FullSyncRaisesTheDPInterruptAndResetsTheFrameOverrides) {
    state.setDrawOffset(40, 80);
    state.setExtendedAddressing(true);
    ListWriter list(rdram, listAddress);
    list.fullSync();
    list.end();
    run(listAddress);
    EXPECT_NE(miRegister & Lumo::State::interruptDP, 0u);
    EXPECT_EQ(interpreterChecks(), 1);
    EXPECT_EQ(state.drawOffsetX, 8092.0f);
    EXPECT_FALSE(state.extendedAddressing);
    EXPECT_EQ(state.workloadId, 1u);
}

TEST_F(DrawCalls, ARectangleEndingNearTheScissorEdgeIsStretchedToIt) {
    Lumo::EnhancementConfiguration enhancements;
    Lumo::StateSetup setup = state.references;
    setup.enhancementConfig = &enhancements;
    state.setup(setup);
    state.rdp->setColorImage(0, 2, 32, colorAddress);
    state.rdp->setScissor(0, 0, 0, 40, 40);
    const struct {
        int32_t lrx;
        bool fix;
        int32_t right;
    } cases[] = {{38, true, 40}, {36, true, 40}, {35, true, 35}, {38, false, 38}};
    for (const auto& c : cases) {
        enhancements.fixLRWithScissor = c.fix;
        state.rdp->fillRect(0, 0, c.lrx, 20);
        EXPECT_EQ(state.drawCall.rect.lrx, c.right) << c.lrx << (c.fix ? " with" : " without") << " the fix";
    }
}

TEST(BufferUploader, CapacityGrowsByHalfInWholeBlocks) {
    const struct { uint64_t needed, capacity; } cases[] = {{0, 256}, {171, 256}, {172, 512}, {1000, 1536}};
    for (const auto& c : cases) EXPECT_EQ(Lumo::BufferUploader::capacityFor(c.needed), c.capacity) << c.needed;
}

// Every depth word (its two low bits aside) survives the trip to a depth
// value and back; the extremes are 0 and 1.
TEST(DepthWords, RoundTripThroughTheDepthValue) {
    for (uint32_t word = 0; word < 0x10000; word += 4) {
        const uint16_t w = static_cast<uint16_t>(word);
        ASSERT_EQ(Lumo::FramebufferStorage::depthToN64(Lumo::n64DepthToFloat(w)), w) << word;
    }
    EXPECT_EQ(Lumo::n64DepthToFloat(0x0000), 0.0f);
    EXPECT_EQ(Lumo::n64DepthToFloat(0xFFFF), 1.0f);
    EXPECT_EQ(Lumo::n64DepthToFloat(0x0004), 64.0f / 262143.0f);
}

}  // namespace
}  // namespace picture_test
