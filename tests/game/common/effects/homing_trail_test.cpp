// The homing trail: its flight and arrival, the pulse, the trail effects it
// drops, the followed target point and the wait for its trail effects.
#include <gtest/gtest.h>

#include <cmath>

#include "behaviour_fixture.h"
#include "sym/boot.h"

namespace {

using behaviour_test::bits_f32;
using behaviour_test::f32_bits;

class HomingTest : public behaviour_test::BehaviourTest {
protected:
    static constexpr uint32_t kTarget = 0x80260000, kTargetModel = 0x80261000;

    void SetUp() override {
        BehaviourTest::SetUp();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        trail_ = &fake(sym::common::effect_spawn_at).records_stack(13);
        const uint8_t start[] = {10, 20, 30, 99}, end[] = {210, 220, 230, 255};
        for (uint32_t i = 0; i < 4; i++) {
            put8(kEffect + 0x78 + i, start[i]);
            put8(kEffect + 0x7C + i, end[i]);
        }
        putf(sym::common::effect_homing_trail_scale, 0.75f);
        put8(kEffect + 0x94, 9);
    }

    // Starts the effect at `from` aimed at the owner's start target `to`.
    void start(const float (&from)[3], const float (&to)[3]) {
        for (uint32_t k = 0; k < 3; k++) putf(kOwner + 0x80 + 4 * k, to[k]);
        call(sym::common::effect_homing_init, {kEffect, kList});
        for (uint32_t k = 0; k < 3; k++) putf(slot(0) + 0x04 + 4 * k, from[k]);
        put8(object(0) + 0x22, 1);
    }

    float pos(uint32_t k) const { return getf(slot(0) + 0x04 + 4 * k); }

    testkit::Fake* trail_ = nullptr;
};

TEST_F(HomingTest, TwelveFromAStillTargetArrivesInTheThirdFrameDroppingTrailsOnOddCounts) {
    start({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 15.0f});
    EXPECT_EQ(get8(kEffect + 0x94), 1);
    EXPECT_EQ(getf(kEffect + 0x5C), 15.0f);
    EXPECT_EQ(last_goto(), sym::common::effect_homing_main);

    EXPECT_EQ(frames_until_goto(sym::common::effect_homing_main), 3u);
    EXPECT_EQ(last_goto(), sym::common::effect_wait_children_main);
    EXPECT_EQ(get8(kOwner + 0x7D), 1);
    EXPECT_EQ(get8(object(0) + 0x22), 0);
    EXPECT_EQ(pos(2), 15.0f);
    EXPECT_EQ(get16(kEffect + 0x92), 3);
    // Only the frame with count 1 dropped a trail, 10.0 along, after its move.
    ASSERT_EQ(trail_->count(), 1u);
    const auto& c = trail_->call();
    EXPECT_EQ(c.a[0], kEffect);
    EXPECT_EQ(c.a[1], 28u);
    EXPECT_EQ(bits_f32(c.a[2]), 1.0f);
    EXPECT_EQ(bits_f32(c.a[3]), 2.0f);
    const std::vector<uint32_t> want = {f32_bits(13.0f), 10, 20, 30, 128, 10, 20, 30, 0, 1, 24, f32_bits(0.75f), 5};
    EXPECT_EQ(c.stack, want);
    EXPECT_EQ(finish_->count(), 0u);
}

TEST_F(HomingTest, FlightStepsExactlyFiveAndArrivalInAnOddFrameStillDropsATrail) {
    struct Case {
        float to[3];
        uint32_t frames;
        std::vector<uint16_t> trail_counts;  // counts (before the increment) of the frames that drop a trail
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 5.0f}, 2, {1}},  // exactly 5.0: steps onto it, arrives next frame
        {{0.0f, 4.0f, 3.0f}, 2, {1}},  // 5.0 along a slant
        {{3.0f, 0.0f, 4.0f}, 2, {1}},
        {{0.0f, 7.0f, 0.0f}, 2, {1}},  // arrives at count 1: the trail is at the target
        {{30.0f, 40.0f, 0.0f}, 11, {1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to[1] + c.to[2]);
        put16(kEffect + 0x92, 0);
        put8(kOwner + 0x7D, 0);
        const size_t trails = trail_->count();
        start({0.0f, 0.0f, 0.0f}, c.to);
        EXPECT_EQ(frames_until_goto(sym::common::effect_homing_main), c.frames);
        ASSERT_EQ(trail_->count() - trails, c.trail_counts.size());
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(pos(k), c.to[k]);
    }
    // The long flight's trails lie 10, 20, ... along the way.
    const auto& last = trail_->call(trail_->count() - 1);
    EXPECT_EQ(bits_f32(last.a[2]), 30.0f);
    EXPECT_EQ(bits_f32(last.a[3]), 40.0f);
    EXPECT_EQ(bits_f32(trail_->call(trail_->count() - 5).a[2]), 6.0f);
}

TEST_F(HomingTest, ColoursPulseOverNineFrames) {
    start({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1000.0f});
    struct Case {
        uint16_t elapsed;
        uint8_t red;
    };
    // t = |count mod 9 - 4| / 4: 1.0, 0.5, 0.0, 0.75, 1.0 again
    const Case cases[] = {{0, 210}, {2, 110}, {4, 10}, {7, 160}, {9, 210}, {13, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        put16(kEffect + 0x92, c.elapsed);
        call(sym::common::effect_homing_main, {kEffect, kList});
        EXPECT_EQ(get8(slot(0) + 0x48), c.red);
        EXPECT_EQ(get8(slot(0) + 0x4C), 0);  // colour 2 runs from 0 to 0
    }
}

TEST_F(HomingTest, TargetFollowsPointTwentySixOfTheTargetModelOnlyWhileAsked) {
    start({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f});
    put8(kOwner + 0x7C, 1);
    put32(kOwner + 0x90, kTarget);
    put32(kTarget + 0x5C, kTargetModel);
    auto& listing = fake(sym::process_list_objects);
    auto& point = fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
        const uint32_t out = static_cast<uint32_t>(c->r4);
        putf(out, 0.0f);
        putf(out + 4, 20.0f);
        putf(out + 8, 0.0f);
    });
    call(sym::common::effect_homing_main, {kEffect, kList});
    ASSERT_EQ(point.count(), 1u);
    EXPECT_EQ(point.call().a[1], kList);
    EXPECT_EQ(point.call().a[2], kTargetModel);
    EXPECT_EQ(point.call().a[3], 26u);
    ASSERT_EQ(listing.count(), 2u);
    EXPECT_EQ(listing.call(0).a[0], kTarget);
    EXPECT_EQ(listing.call(1).a[0], kEffect);
    EXPECT_EQ(getf(kEffect + 0x58), 20.0f);
    EXPECT_EQ(pos(1), 5.0f);  // flew toward the followed point
    EXPECT_EQ(pos(2), 0.0f);

    // Without the request the target stays where it was.
    put8(kOwner + 0x7C, 0);
    putf(kOwner + 0x84, -99.0f);
    call(sym::common::effect_homing_main, {kEffect, kList});
    EXPECT_EQ(point.count(), 1u);
    EXPECT_EQ(getf(kEffect + 0x58), 20.0f);
    EXPECT_EQ(pos(1), 10.0f);
}

TEST_F(HomingTest, StopRequestOrAnotherArrivalEndsTheFlight) {
    start({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f});
    // A sibling's arrival: leave for the wait, the sprite still shown.
    put8(kOwner + 0x7D, 2);
    EXPECT_EQ(frames_until_goto(sym::common::effect_homing_main), 1u);
    EXPECT_EQ(last_goto(), sym::common::effect_wait_children_main);
    EXPECT_EQ(get8(object(0) + 0x22), 1);
    EXPECT_EQ(pos(2), 5.0f);

    put8(kOwner + 0x7D, 0);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_goto(sym::common::effect_homing_main), 1u);
    EXPECT_EQ(last_goto(), sym::common::effect_end);
    EXPECT_EQ(get8(kOwner + 0x7D), 1);
    ASSERT_EQ(finish_->count(), 1u);
    EXPECT_EQ(finish_->call().a[1], kList);
}

TEST_F(HomingTest, WaitEndsOnceEveryTrailEffectHasEnded) {
    struct Case {
        uint16_t ended, spawned, owner;
        bool ends;
    };
    const Case cases[] = {
        {2, 3, 0, false}, {3, 3, 0, true}, {4, 3, 0, true}, {0, 0, 0, true}, {0, 5, 0x8000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ended * 100 + c.spawned);
        put16(kEffect + 0x4C, c.ended);
        put16(kEffect + 0x4E, c.spawned);
        put16(kOwner + 0x4C, c.owner);
        const size_t gotos = goto_->count(), destroyed = finish_->count();
        call(sym::common::effect_wait_children_main, {kEffect, kList});
        EXPECT_EQ(goto_->count(), gotos + (c.ends ? 1 : 0));
        EXPECT_EQ(finish_->count(), destroyed + (c.ends ? 1 : 0));
        if (c.ends) {
            EXPECT_EQ(last_goto(), sym::common::effect_end);
        }
    }
}

TEST_F(HomingTest, InitStopsWhenTheSpriteCannotBeMade) {
    fail_ = true;
    call(sym::common::effect_homing_init, {kEffect, kList});
    EXPECT_EQ(create_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);
}

}  // namespace
