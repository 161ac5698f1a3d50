// The circle sparkle and the column: where the sprites go, when they jump,
// how their animation frame colours them and when they are revealed.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using motion_test::MotionEffectTest;

class CircleColumnTest : public MotionEffectTest {
protected:
    void SetUp() override {
        MotionEffectTest::SetUp();
        put_effect_pos(10.0f, 2.0f, 20.0f);
        for (uint32_t k = 0; k < 4; k++) {
            put8(kEffect + 0x7C + k, 200);  // colour 1 from 0 to 200
            put8(kEffect + 0x80 + k, 100);  // colour 2 from 100 to 20
            put8(kEffect + 0x84 + k, 20);
        }
    }
    void start(uint32_t init, uint8_t n, uint16_t duration) {
        put8(kEffect + 0x94, n);
        put16(kEffect + 0x90, duration);
        put_slots_at_pos();
        for (uint32_t i = 0; i < n; i++) {
            put16(slot(i) + 0x3E, 0x4);  // hide at the end: kept
            put8(object(i) + 0x22, 1);
        }
        call(init, {kEffect, kList});
    }
    void put_anim(uint32_t i, uint8_t frame, uint8_t countdown) {
        put8(slot(i) + 0x3B, frame);
        put8(slot(i) + 0x3C, countdown);
    }
    // Both colours of a slot, as colour 1's red and colour 2's red.
    std::pair<int, int> colours(uint32_t i) const { return {get8(slot(i) + 0x48), get8(slot(i) + 0x4C)}; }
};

TEST_F(CircleColumnTest, SparkleStartsOnTheCircleAtRandomHeightsAndFrames) {
    script_ = {0x0800, 57, 5, 0x1000, 0, 7};
    putf(kEffect + 0x6C, 1.0f);  // the builder's position counts, not the effect's later one
    start(sym::common::effect_circle_sparkle_init, 2, 10);
    EXPECT_EQ(last_goto(), sym::common::effect_circle_sparkle_main);
    ASSERT_EQ(random_->count(), 6u);
    const uint32_t ranges[] = {0x2000, 200, 8, 0x2000, 200, 8};
    for (uint32_t k = 0; k < 6; k++) EXPECT_EQ(random_->call(k).a[0], ranges[k]) << k;
    EXPECT_EQ(getf(slot(0) + 0x04), 1.0f + 1.25f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 20.0f + 3.75f);
    EXPECT_EQ(getf(slot(0) + 0x08), static_cast<float>(5.7 + 2.0));
    EXPECT_EQ(getf(slot(1) + 0x04), 1.0f + 2.5f);
    EXPECT_EQ(getf(slot(1) + 0x08), 2.0f);
    const uint8_t frames[] = {5, 7};
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(get8(slot(i) + 0x3B), frames[i]) << i;
        EXPECT_EQ(get8(slot(i) + 0x3D), 10) << i;
        EXPECT_EQ(get16(slot(i) + 0x3E), 0x5) << i;
    }
}

TEST_F(CircleColumnTest, SparkleJumpsOnItsFirstFrameAndColoursByFrame) {
    start(sym::common::effect_circle_sparkle_init, 4, 10);
    put_anim(0, 0, 0);   // on frame 0 with nothing left to count: stays
    put_anim(1, 0, 3);   // on frame 0: jumps, to frame 2
    put_anim(2, 3, 1);   // later frames stay
    put_anim(3, 10, 1);  // past the eighth frame: the colours run past their ends
    for (uint32_t i = 0; i < 4; i++) putf(slot(i) + 0x04, -1.0f);
    const size_t before = random_->count();
    script_ = {0x0800, 100, 2};
    call(sym::common::effect_circle_sparkle_main, {kEffect, kList});
    ASSERT_EQ(step_all_->count(), 1u);
    EXPECT_EQ(step_all_->call().a[0], kEffect);
    EXPECT_EQ(random_->count(), before + 3);
    EXPECT_EQ(random_->call(before + 2).a[0], 3u);
    EXPECT_EQ(getf(slot(0) + 0x04), -1.0f);
    EXPECT_EQ(getf(slot(1) + 0x04), 10.0f + 1.25f);
    EXPECT_EQ(getf(slot(1) + 0x0C), 20.0f + 3.75f);
    EXPECT_EQ(getf(slot(1) + 0x08), 12.0f);
    EXPECT_EQ(get8(slot(1) + 0x3B), 2);
    EXPECT_EQ(getf(slot(2) + 0x04), -1.0f);
    const std::pair<int, int> want[] = {{0, 100}, {50, 80}, {75, 70}, {250, 0}};  // t = 0, 2/8, 3/8, 10/8
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(colours(i), want[i]) << i;

    // A jump back onto frame 0 jumps again on the next frame.
    script_ = {0, 0, 0};
    put_anim(1, 0, 3);
    call(sym::common::effect_circle_sparkle_main, {kEffect, kList});
    script_ = {0, 0, 1};
    call(sym::common::effect_circle_sparkle_main, {kEffect, kList});
    EXPECT_EQ(random_->count(), before + 9);
    EXPECT_EQ(get8(slot(1) + 0x3B), 1);
}

TEST_F(CircleColumnTest, ColumnStacksItsSpritesAndHidesAllButTheFirst) {
    script_ = {0x0800, 0, 0x1000, 14, 0, 7};
    start(sym::common::effect_column_init, 3, 10);
    EXPECT_EQ(last_goto(), sym::common::effect_column_main);
    const uint32_t ranges[] = {0x2000, 15, 0x2000, 15, 0x2000, 15};
    for (uint32_t k = 0; k < 6; k++) EXPECT_EQ(random_->call(k).a[0], ranges[k]) << k;
    const float heights[] = {static_cast<float>(0.0 + (-0.7 + 2.0)), static_cast<float>(1.0 + (0.7 + 2.0)), 4.0f};
    const float xs[] = {11.25f, 12.5f, 10.0f};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(slot(i) + 0x08), heights[i]) << i;
        EXPECT_EQ(getf(slot(i) + 0x04), xs[i]) << i;
        EXPECT_EQ(get8(object(i) + 0x22), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(get16(slot(i) + 0x3E), 0x5) << i;
        EXPECT_EQ(get8(slot(i) + 0x3D), 1) << i;  // 3 * 10 / 24
    }
    // The rate grows with the count: none below 3 sprites, 10 for 24.
    for (const auto& [n, rate] : {std::pair<uint8_t, uint8_t>{2, 0}, {24, 10}}) {
        start(sym::common::effect_column_init, n, 10);
        EXPECT_EQ(get8(slot(n - 1) + 0x3D), rate) << static_cast<int>(n);
    }
}

TEST_F(CircleColumnTest, ColumnRevealsOneSpriteAFrameAndClimbsAfterTheEighthFrame) {
    start(sym::common::effect_column_init, 3, 1);
    for (uint32_t i = 0; i < 3; i++) put_anim(i, 7, 1);
    const float y0 = getf(slot(0) + 0x08);
    const size_t before = random_->count();
    call(sym::common::effect_column_main, {kEffect, kList});  // elapsed 0: nothing yet
    EXPECT_EQ(step_->count(), 0u);
    EXPECT_EQ(random_->count(), before);
    call(sym::common::effect_column_main, {kEffect, kList});  // elapsed 1: the first sprite
    ASSERT_EQ(step_->count(), 1u);
    EXPECT_EQ(step_->call().a[0], kEffect);
    EXPECT_EQ(step_->call().a[1], 0u);
    EXPECT_EQ(random_->count(), before + 1);
    EXPECT_EQ(getf(slot(0) + 0x08), y0 + 3.0f);
    EXPECT_EQ(colours(0), (std::pair<int, int>{175, 30}));  // t = 7/8
    EXPECT_EQ(get8(object(1) + 0x22), 0);
    // Not on the last tick of frame 7: no jump.
    put_anim(1, 7, 2);
    EXPECT_EQ(frames_until_end(sym::common::effect_column_main), 1u);  // ends with elapsed 2 past duration 1
    EXPECT_EQ(random_->count(), before + 2);
    EXPECT_EQ(step_->count(), 3u);
    EXPECT_EQ(get8(object(2) + 0x22), 0);  // index 2 >= duration: never drawn
}

TEST_F(CircleColumnTest, InitsStopWithoutObjectsAndMainsStopWhenTheOwnerAsks) {
    fail_ = true;
    start(sym::common::effect_circle_sparkle_init, 2, 10);
    start(sym::common::effect_column_init, 2, 10);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(random_->count(), 0u);

    put16(kOwner + 0x4C, 0x8000);
    for (uint32_t main : {sym::common::effect_circle_sparkle_main, sym::common::effect_column_main}) {
        put16(kEffect + 0x92, 0);
        EXPECT_EQ(frames_until_end(main), 1u);
    }
    EXPECT_EQ(finish_->count(), 2u);
}

}  // namespace
