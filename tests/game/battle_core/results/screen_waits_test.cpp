// The dimmed screen's start, the alpha fade with its callback, the drift
// callback, and the waits on the message file and on 101 frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "results_fixture.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

class DimScreenTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        pause_ = &fake(sym::pause_enable);
        slot_spawn_ = &fake(sym::kind_slot_spawn);
        panel_ = &fake(sym::battle_core::dim_panel_create).records_stack(11);
        random_ = &fake(sym::battle::random_below_u16).does([](uint8_t*, MipsContext* ctx) {
            ctx->r2 = ctx->r4 - 1;  // the largest pick
        });
        rumble_ = &fake(sym::rumble_request_stop);
        own_objects(kProcess, 0, 1);
    }
    testkit::Fake *pause_, *slot_spawn_, *panel_, *random_, *rumble_;
};

TEST_F(DimScreenTest, FreezesDimsPicksAndStopsRumbleBeforeItsMenu) {
    struct Case {
        uint8_t side;
        int16_t pick_value;  // s16 +0x04 of the side's record
        uint8_t menu;
        uint32_t first_range;
        uint32_t next;
    };
    const Case cases[] = {
        {0, 100, 0, 6, sym::battle_core::dim_screen_menu_a},
        {0, 101, 1, 7, sym::battle_core::dim_screen_menu_b},
        {1, 100, 0, 6, sym::battle_core::dim_screen_menu_a},
        {1, -5, 2, 6, sym::battle_core::dim_screen_menu_b},
    };
    for (const Case& c : cases) {
        SetUp();
        // The other side's value would give the other range.
        const uint32_t own = c.side != 0 ? sym::combatant_b : sym::combatant_a;
        const uint32_t other = c.side != 0 ? sym::combatant_a : sym::combatant_b;
        put16(own + 0x04, static_cast<uint16_t>(c.pick_value));
        put16(other + 0x04, static_cast<uint16_t>(c.pick_value > 100 ? 0 : 500));
        put8(kProcess + 0x90, c.side);
        put8(kProcess + 0x91, 9);
        put8(kProcess + 0x94, c.menu);
        handle(sym::battle_core::dim_screen_start);

        EXPECT_EQ(pause_->count(), 1u);
        ASSERT_EQ(slot_spawn_->count(), 1u);
        EXPECT_EQ(slot_spawn_->call().a[0], 128u);
        ASSERT_EQ(panel_->count(), 1u);
        const testkit::FakeCall& p = panel_->call();
        EXPECT_EQ(p.a[0], kProcess);
        EXPECT_EQ(p.a[2], 0u);
        EXPECT_EQ(p.a[3], 0u);
        EXPECT_EQ(p.stack, (std::vector<uint32_t>{320, 256, 32, 32, 32, 128, 0, 0, 0, 0, 0}));
        ASSERT_EQ(random_->count(), 2u);
        EXPECT_EQ(random_->call(0).a[0], c.first_range) << c.pick_value;
        EXPECT_EQ(random_->call(1).a[0], 3u);
        EXPECT_EQ(get8(kProcess + 0x92), c.first_range - 1);
        EXPECT_EQ(get8(kProcess + 0x93), 2u);
        EXPECT_EQ(get8(kProcess + 0x91), 0u);
        ASSERT_EQ(rumble_->count(), 4u);
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(rumble_->call(i).a[0], i);
        EXPECT_EQ(next_handler(), c.next);
        // The fight is frozen before anything else happens.
        EXPECT_EQ(call_log().front(), sym::pause_enable);
        TearDown();
    }
}

class FadeTest : public ResultsTest {
protected:
    static constexpr uint32_t kCallback = 0x80640000;
    void SetUp() override {
        ResultsTest::SetUp();
        own_objects(kProcess, 0, 1);
        // The first object's slot record is the fade's own colour.
        put32(kList, object(0));
    }
    void fade(uint8_t alpha, int16_t step, uint32_t flags = 0) {
        put8(slot(0) + 75, alpha);
        put16(kProcess + 0x92, static_cast<uint16_t>(step));
        put32(kProcess + 0x30, flags);
        handle(sym::battle_core::fade_object_update);
    }
};

TEST_F(FadeTest, StepsTheAlphaWithinAByteAndEndsAtZeroOrOnTheFlag) {
    struct Case {
        uint8_t alpha;
        int16_t step;
        uint32_t flags;
        uint8_t result;
        bool destroyed;
    };
    const Case cases[] = {
        {250, 10, 0, 255, false},   // clamped at the top, kept
        {5, -10, 0, 0, true},       // clamped at 0, destroyed the same frame
        {100, -30, 0, 70, false},   // a plain step
        {10, -10, 0, 0, true},      // exactly 0
        {100, 5, 0x20, 105, true},  // the end flag: one step, then ended
        {0, 0, 0x1F, 0, true},      // other flags do not keep a faded object
    };
    for (const Case& c : cases) {
        SetUp();
        auto& callback = fake(kCallback);
        put32(sym::battle_core::fade_callback, kCallback);
        fade(c.alpha, c.step, c.flags);
        EXPECT_EQ(get8(slot(0) + 75), c.result) << int{c.alpha} << " " << c.step;
        ASSERT_EQ(callback.count(), 1u);
        EXPECT_EQ(callback.call().a[0], kProcess);
        EXPECT_EQ(callback.call().a[1], kList);
        ASSERT_EQ(destroy_->count(), c.destroyed ? 1u : 0u) << int{c.alpha} << " " << c.step;
        if (c.destroyed) {
            EXPECT_EQ(destroy_->call().a[0], kProcess);
            // The callback runs before the end.
            EXPECT_EQ(call_log().back(), sym::process_destroy);
        }
        TearDown();
    }
}

TEST_F(FadeTest, WithoutACallbackOnlyTheAlphaChanges) {
    put32(sym::battle_core::fade_callback, 0);
    const auto before = snapshot();
    fade(40, -8);
    EXPECT_EQ(get8(slot(0) + 75), 32u);
    EXPECT_TRUE(call_log().empty());
    expect_only_changed(before, {{slot(0), slot(0) + 0x80}, {kProcess, kProcess + 0x100}});
}

TEST_F(FadeTest, TheDriftCallbackAddsItsRateAndDarkensTheRedToZero) {
    struct Case {
        uint8_t red, result;
    };
    for (const Case c : {Case{200, 195}, Case{5, 0}, Case{3, 0}, Case{0, 0}}) {
        put8(slot(0) + 72, c.red);
        putf(kProcess + 0x44, 1.5f);
        putf(kProcess + 0x94, 0.25f);
        handle(sym::battle_core::fade_object_drift);
        EXPECT_EQ(get8(slot(0) + 72), c.result) << int{c.red};
        EXPECT_EQ(getf(kProcess + 0x44), 1.75f);
    }
}

TEST_F(ResultsTest, TheMessageWaitRetriesUntilFile193IsLoaded) {
    uint32_t loaded = 0;
    auto& load = fake(sym::resource_load_gated).does([&](uint8_t*, MipsContext* ctx) { ctx->r2 = loaded; });
    handle(sym::battle_core::message_file_wait);
    EXPECT_EQ(goto_->count(), 0u);
    loaded = 1;
    handle(sym::battle_core::message_file_wait);
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call(1).a[0], kProcess);
    EXPECT_EQ(load.call(1).a[1], 193u);
    EXPECT_EQ(load.call(1).a[2], 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(next_handler(), sym::battle_core::item_message_start);
}

TEST_F(ResultsTest, TheMenuDelayLasts101FramesAndResetsItsCounter) {
    put16(kProcess + 0xB0, 0);
    for (int frame = 1; frame <= 100; frame++) handle(sym::battle_core::menu_delay_wait);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 100u);
    handle(sym::battle_core::menu_delay_wait);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(next_handler(), sym::battle_core::delayed_menu_start);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
}

}  // namespace
