// Scene lights: the colour table reads, the blend, the colour cycle's set,
// hold and blend frames over a looping chain, the stop from the parent, the
// set-up handlers and the pulse.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sym/battle_addon.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kColors = sym::game_state + 0xF20;
constexpr uint32_t kTripleA = kColors, kTripleB = kColors + 3, kSignedFirst = kColors + 6;
constexpr uint32_t kTripleC = kColors + 9, kSignedSecond = kColors + 12;
constexpr uint32_t kParent = 0x80300000, kChild = 0x80300100, kProcess = 0x80300200;
constexpr uint32_t kStep1 = 0x80301000, kStep2 = 0x80301010;
constexpr uint32_t kScratch = 0x80302000;

class SceneLightsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Entry n = (10n, 10n + 1, 10n + 2) for n = 0..8; entry 9 would be 90.
        for (uint32_t n = 0; n < 10; n++)
            put_bytes(sym::battle_addon::addon_color_table + 3 * n,
                      {uint8_t(10 * n), uint8_t(10 * n + 1), uint8_t(10 * n + 2)});
        create_ = &fake(sym::process_create_child).returns(kChild);
        goto_ = &fake(sym::process_goto);
        put32(kChild + 0x0C, kParent);
    }
    std::array<uint8_t, 3> triple(uint32_t a) const { return {get8(a), get8(a + 1), get8(a + 2)}; }
    testkit::Fake* create_ = nullptr;
    testkit::Fake* goto_ = nullptr;
};

TEST_F(SceneLightsTest, ColorGetReadsEntryAndTreatsNineAndAboveAsEntryZero) {
    struct Case {
        uint32_t n;
        std::array<uint8_t, 3> rgb;
    } cases[] = {{0, {0, 1, 2}}, {8, {80, 81, 82}}, {9, {0, 1, 2}}, {0x105, {50, 51, 52}}, {200, {0, 1, 2}}};
    for (const Case& c : cases) {
        call(sym::battle_addon::addon_color_get, {kScratch, kScratch + 1, kScratch + 2, c.n});
        EXPECT_EQ(triple(kScratch), c.rgb) << c.n;
    }
}

TEST_F(SceneLightsTest, ColorLerpTruncatesTowardZeroPerChannel) {
    put_bytes(sym::battle_addon::addon_color_table + 3 * 1, {100, 0, 255});
    put_bytes(sym::battle_addon::addon_color_table + 3 * 2, {0, 255, 0});
    struct Case {
        uint32_t from, to;
        float t;
        std::array<uint8_t, 3> rgb;
    } cases[] = {
        {1, 2, 0.0f, {100, 0, 255}},
        {1, 2, 1.0f, {0, 255, 0}},
        // 100 - 100/3 = 66.67 and 255/3 = 85 (float), 255 - 85 = 170.
        {1, 2, 1.0f / 3.0f, {66, 85, 170}},
        {1, 9, 0.5f, {50, 0, 128}},  // entry 9 reads entry 0: (0, 1, 2)
        {2, 1, 0.5f, {50, 127, 127}},
    };
    for (const Case& c : cases) {
        ctx()->r4 = kScratch;
        ctx()->r5 = kScratch + 1;
        ctx()->r6 = kScratch + 2;
        ctx()->r7 = c.from;
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        put32(sp + 0x10, c.to);
        putf(sp + 0x14, c.t);
        run_at(sym::battle_addon::addon_color_lerp);
        EXPECT_EQ(triple(kScratch), c.rgb) << c.from << "->" << c.to << " t " << c.t;
    }
}

TEST_F(SceneLightsTest, CycleSetsHoldsBlendsAndLoopsThroughTheChain) {
    // Step 1: entries 1, 2, 3, hold 1, blend 3 -> step 2: entries 5, 6, 7, hold 0, blend 0 -> step 1.
    put_bytes(kStep1, {1, 2, 3, 1, 3, 0, 0, 0});
    put32(kStep1 + 8, kStep2);
    put_bytes(kStep2, {5, 6, 7, 0, 0, 0, 0, 0});
    put32(kStep2 + 8, kStep1);
    put32(kChild + 0x2C, kStep1);
    put8(kChild + 0x34, 9);
    put8(kChild + 0x35, 2);
    args({kChild});
    run_at(sym::battle_addon::addon_color_cycle_start);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call(0).a[1], sym::battle_addon::addon_color_cycle_run);
    EXPECT_EQ(get32(kChild + 0x30), kStep1);

    // Red of triple A per frame: step 1 shows 10 for hold + 1 = 2 frames, blends
    // toward 50 with t = 1/4, 2/4, 3/4, step 2 shows 50 for one frame, blends to
    // 10 with t = 1 (blend 0), then step 1 again.
    const std::vector<uint8_t> expected = {10, 10, 20, 30, 40, 50, 10, 10, 10, 20};
    std::vector<uint8_t> red;
    for (size_t i = 0; i < expected.size(); i++) {
        args({kChild});
        run_at(sym::battle_addon::addon_color_cycle_run);
        red.push_back(get8(kTripleA));
    }
    EXPECT_EQ(red, expected);
    // The other triples follow their own entries: frame 10 is step 1's first blend frame.
    EXPECT_EQ(triple(kTripleB), (std::array<uint8_t, 3>{30, 31, 32}));
    EXPECT_EQ(triple(kTripleC), (std::array<uint8_t, 3>{40, 41, 42}));
    EXPECT_EQ(goto_->count(), 1u);  // never stopped
}

TEST_F(SceneLightsTest, ParentStopByteSendsTheChildToItsRelease) {
    put_bytes(kStep1, {1, 2, 3, 5, 5, 0, 0, 0});
    put32(kStep1 + 8, kStep1);
    put32(kChild + 0x30, kStep1);
    put8(kParent + 0x6C, 1);
    args({kChild});
    run_at(sym::battle_addon::addon_color_cycle_run);
    EXPECT_EQ(get8(kTripleA), 10);  // the frame's work is still done
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call(0).a[0], kChild);
    EXPECT_EQ(goto_->call(0).a[1], sym::battle_addon::func_802415B8_110B318);
}

TEST_F(SceneLightsTest, LightSetupsWriteSignedTriplesAndStartTheirCycle) {
    struct Case {
        uint32_t handler, steps;
        uint8_t depth;
    } cases[] = {{sym::battle_addon::addon_scene_light_a, sym::battle_addon::addon_color_steps_a, 0xF1},
                 {sym::battle_addon::addon_scene_light_b, sym::battle_addon::addon_color_steps_b, 0xE6},
                 {sym::battle_addon::addon_scene_light_c, sym::battle_addon::addon_color_steps_c, 0xE6}};
    size_t n = 0;
    for (const Case& c : cases) {
        args({kProcess});
        run_at(c.handler);
        EXPECT_EQ(triple(kSignedFirst), (std::array<uint8_t, 3>{0x40, 0x40, c.depth}));
        EXPECT_EQ(triple(kSignedSecond), (std::array<uint8_t, 3>{0xC0, 0xC0, c.depth}));
        ASSERT_EQ(create_->count(), n + 1);
        EXPECT_EQ(create_->call(n).a[0], kProcess);
        EXPECT_EQ(create_->call(n).a[1], sym::battle_addon::addon_color_cycle_descriptor);
        EXPECT_EQ(get32(kChild + 0x2C), c.steps);
        EXPECT_EQ(goto_->call(n).a[1], sym::battle_addon::func_80241640_110B3A0);
        n++;
    }
}

TEST_F(SceneLightsTest, WithoutAChildTheSetupGoesIdleWithoutACycle) {
    create_->returns(0);
    EXPECT_EQ(call(sym::battle_addon::addon_color_cycle_spawn, {kProcess, kStep1}), 0u);
    args({kProcess});
    run_at(sym::battle_addon::addon_scene_light_a);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call(0).a[1], sym::battle_addon::func_80241640_110B3A0);
}

TEST_F(SceneLightsTest, PulseRisesByFourAndNeverLeaves16To108) {
    put_bytes(kSignedFirst, {1, 2, 3});
    args({kProcess});
    run_at(sym::battle_addon::addon_light_pulse_start);
    EXPECT_EQ(triple(kSignedFirst), (std::array<uint8_t, 3>{16, 0, 0}));
    EXPECT_EQ(goto_->call(0).a[1], sym::battle_addon::addon_light_pulse_run);
    std::vector<uint8_t> seen;
    for (int i = 0; i < 50; i++) {
        args({kProcess});
        run_at(sym::battle_addon::addon_light_pulse_run);
        seen.push_back(get8(kSignedFirst));
        EXPECT_GE(seen.back(), 16);
        EXPECT_LE(seen.back(), 108);
    }
    EXPECT_EQ(seen[0], 20);
    EXPECT_EQ(seen[22], 108);
    EXPECT_EQ(seen[23], 16);
    EXPECT_EQ(seen[24], 20);
}

}  // namespace
