// The pulse, grow and follow effects and the owner wait.
#include <gtest/gtest.h>

#include <vector>

#include "motion_fixture.h"

namespace {

using motion_test::MotionEffectTest;

class SingleObjectTest : public MotionEffectTest {
protected:
    void SetUp() override {
        MotionEffectTest::SetUp();
        putd(sym::common::effect_grow_factor, 0.125);
        putf(kEffect + 0x60, 2.0f);
        for (uint32_t k = 0; k < 4; k++) {
            put8(kEffect + 0x78 + k, 200);  // colour 1 from 200 to 0
            put8(kEffect + 0x80 + k, 0);    // colour 2 from 0 to 80
            put8(kEffect + 0x84 + k, 80);
        }
    }
    void start(uint32_t init, uint16_t duration) {
        put8(kEffect + 0x94, 5);
        put16(kEffect + 0x90, duration);
        put16(kEffect + 0x92, 0);
        call(init, {kEffect, kList});
    }
};

TEST_F(SingleObjectTest, InitsMakeOneObjectAndHandOverUnlessItFails) {
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {sym::common::effect_pulse_init, sym::common::effect_pulse_main},
        {sym::common::effect_grow_init, sym::common::effect_grow_main},
        {sym::common::effect_follow_init, sym::common::effect_follow_main},
    };
    for (const auto& [init, main] : pairs) {
        SCOPED_TRACE(init);
        fail_ = false;
        start(init, 10);
        EXPECT_EQ(get8(kEffect + 0x94), 1);
        EXPECT_EQ(last_goto(), main);
        fail_ = true;
        const size_t gotos = goto_->count();
        start(init, 10);
        EXPECT_EQ(get8(kEffect + 0x94), 1);
        EXPECT_EQ(goto_->count(), gotos);
    }
}

TEST_F(SingleObjectTest, PulseRisesToTheStartAlphaAtMidDurationAndFallsBack) {
    struct Case {
        uint16_t duration;
        std::vector<uint8_t> alphas;  // the frames drawn before the end
    };
    const Case cases[] = {
        {2, {0, 200, 0}},
        {4, {0, 100, 200, 100, 0}},
        {3, {0, 133, 133, 0}},  // (1 - 1/3) * 200 = 133.3
        {0, {0}},               // no middle: 0 rather than a division by 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        start(sym::common::effect_pulse_init, c.duration);
        const size_t gotos = goto_->count();
        for (uint8_t want : c.alphas) {
            call(sym::common::effect_pulse_main, {kEffect, kList});
            EXPECT_EQ(get8(slot(0) + 0x4B), want);
            EXPECT_EQ(goto_->count(), gotos);
        }
        EXPECT_EQ(get8(slot(0) + 0x48), 0);  // the fade still runs: red at t = 1 is the end red
        EXPECT_EQ(frames_until_end(sym::common::effect_pulse_main), 1u);
    }
}

TEST_F(SingleObjectTest, GrowAddsTheStepEveryFrameAndSpins) {
    start(sym::common::effect_grow_init, 10);
    putf(slot(0) + 0x20, 1.0f);
    put16(slot(0) + 0x12, 0x1F00);
    for (uint32_t k = 1; k <= 3; k++) {
        call(sym::common::effect_grow_main, {kEffect, kList});
        for (uint32_t a = 0; a < 3; a++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * a), 1.0f + 0.25f * k) << k << a;
        EXPECT_EQ(get16(slot(0) + 0x12), (0x1F00 + 128 * k) & 0x1FFF) << k;
    }
    EXPECT_EQ(get8(slot(0) + 0x48), 145);  // faded, t = 3/11: 200 - 54.5
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_grow_main), 1u);
}

TEST_F(SingleObjectTest, FollowStaysOnItsOwnerUntilAskedAndFreezesInPhase6) {
    putf(kOwner + 0x6C, 4.0f);
    putf(kOwner + 0x70, 5.0f);
    putf(kOwner + 0x74, 6.0f);
    put16(slot(0) + 0x3E, 0x4);
    start(sym::common::effect_follow_init, 1);
    EXPECT_EQ(getf(slot(0) + 0x04), 4.0f);
    EXPECT_EQ(getf(slot(0) + 0x08), 5.0f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 6.0f);
    EXPECT_EQ(get16(slot(0) + 0x3E), 0x5);

    putf(kOwner + 0x6C, -4.0f);
    put8(slot(0) + 0x3B, 4);  // t = 0.5
    const uint16_t elapsed[] = {1, 2, 0, 1};
    for (uint16_t want : elapsed) {
        call(sym::common::effect_follow_main, {kEffect, kList});
        EXPECT_EQ(get16(kEffect + 0x92), want);
    }
    EXPECT_EQ(getf(slot(0) + 0x04), -4.0f);
    EXPECT_EQ(get8(slot(0) + 0x48), 100);
    EXPECT_EQ(get8(slot(0) + 0x4C), 40);
    ASSERT_EQ(step_->count(), 4u);
    EXPECT_EQ(step_->call().a[0], kEffect);
    EXPECT_EQ(step_->call().a[1], 0u);
    EXPECT_EQ(last_goto(), sym::common::effect_follow_main);

    // In phase 6 nothing happens, not even the end the owner asks for.
    put16(kOwner + 0x4C, 0x8000);
    put8(sym::battle_phase, 6);
    putf(kOwner + 0x6C, 9.0f);
    put8(slot(0) + 0x48, 7);
    call(sym::common::effect_follow_main, {kEffect, kList});
    EXPECT_EQ(get16(kEffect + 0x92), 1);
    EXPECT_EQ(getf(slot(0) + 0x04), -4.0f);
    EXPECT_EQ(get8(slot(0) + 0x48), 7);
    EXPECT_EQ(step_->count(), 4u);
    EXPECT_EQ(last_goto(), sym::common::effect_follow_main);
    put8(sym::battle_phase, 5);
    EXPECT_EQ(frames_until_end(sym::common::effect_follow_main), 1u);
    EXPECT_EQ(getf(slot(0) + 0x04), 9.0f);  // that frame's work is done first
}

TEST_F(SingleObjectTest, OwnerWaitGoesOnOnlyOnceTheOwnerIsReadyWithAnObject) {
    struct Case {
        uint8_t ready;
        uint32_t object;
        bool goes_on;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 0x80250000, false}, {1, 0x80250000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.ready} << " " << c.object);
        put8(kOwner + 0x63, c.ready);
        put32(kOwner + 0x24, c.object);
        const size_t gotos = goto_->count();
        call(sym::common::wait_owner_ready, {kEffect, 0});
        ASSERT_EQ(goto_->count(), gotos + (c.goes_on ? 1u : 0u));
        if (c.goes_on) {
            EXPECT_EQ(goto_->call(gotos).a[0], kEffect);
            EXPECT_EQ(last_goto(), sym::common::owner_ready_handler);
        }
    }
}

}  // namespace
