// The model-surface sparkle and rise: the random point on the model, the
// objects' turns in the 20-frame cycle, growth, rise and turn, the owner's
// hold and the end without a model two levels up.
#include <gtest/gtest.h>

#include <algorithm>

#include "behaviour_fixture.h"

namespace {

using behaviour_test::bits_f32;
using behaviour_test::f32_bits;

class SurfaceTest : public behaviour_test::BehaviourTest {
protected:
    static constexpr uint32_t kModel = 0x80261000, kTopPart = 0x80262000;

    void SetUp() override {
        BehaviourTest::SetUp();
        put32(kTop + 0x5C, kModel);
        put16(kModel + 0x0C, 40);
        for (uint16_t k = 0; k < 5; k++) put16(sym::common::model_point_extra_table + 2 * k, 30 + k);
        for (uint16_t n = 0; n < 40; n++) put16(sym::part_parent_table + 2 * n, n + 2);
        putf(kEffect + 0x60, 2.0f);
        put16(kEffect + 0x90, 100);
        // Listing a process fills the shared list with that process's objects.
        listing_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            const uint32_t p = static_cast<uint32_t>(c->r4);
            if (p == kEffect) {
                make_objects();
            } else {
                put32(kList, kTopPart);
                put32(kList + 4, 0);
            }
        });
        // Point n of the model lies at (n, 2n, -4n); the model's parts must be listed.
        point_ = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(get32(kList), kTopPart);
            const uint32_t out = static_cast<uint32_t>(c->r4);
            const float n = static_cast<float>(static_cast<uint32_t>(c->r7));
            putf(out, n);
            putf(out + 4, 2.0f * n);
            putf(out + 8, -4.0f * n);
        });
        fade_ = &fake(sym::common::effect_fade_step);
        animate_ = &fake(sym::model_sequence_step_all);
    }

    float blend(float from, float to, uint32_t r) const {
        return static_cast<float>(static_cast<double>(from) +
                                  static_cast<double>((to - from) * static_cast<float>(r)) / 100.0);
    }

    testkit::Fake* listing_ = nullptr;
    testkit::Fake* point_ = nullptr;
    testkit::Fake* fade_ = nullptr;
    testkit::Fake* animate_ = nullptr;
};

TEST_F(SurfaceTest, RandomPointLiesBetweenAPointAndItsPartnerAndNeverOnTheFirstTwo) {
    struct Case {
        uint16_t points;
        std::deque<uint32_t> draws;
        uint16_t n;  // the point taken
        uint32_t r[3];
    };
    const Case cases[] = {
        {40, {7, 50, 33, 99}, 7, {50, 33, 99}},
        {40, {1, 3, 0, 100, 1}, 33, {0, 100, 1}},  // 1 is replaced by extra entry 3
        {40, {0, 4, 10, 20, 30}, 34, {10, 20, 30}},
        {0, {0, 0, 7, 7, 7}, 30, {7, 7, 7}},  // no points: always an extra point
    };
    const uint32_t out = 0x80270000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        put16(kModel + 0x0C, c.points);
        script_ = c.draws;
        const size_t draws = random_->count(), points = point_->count();
        put32(kList, kTopPart);
        call(sym::common::effect_model_random_point, {out, kTop, kList});
        EXPECT_TRUE(script_.empty());
        EXPECT_EQ(random_->call(draws).a[0], c.points);
        EXPECT_EQ(random_->call(random_->count() - 1).a[0], 100u);
        ASSERT_EQ(point_->count(), points + 2);
        EXPECT_EQ(point_->call(points).a[1], kList);
        EXPECT_EQ(point_->call(points).a[2], kModel);
        EXPECT_EQ(point_->call(points).a[3], c.n);
        EXPECT_EQ(point_->call(points + 1).a[3], c.n + 2u);  // its partner
        const float n = static_cast<float>(c.n);
        EXPECT_EQ(getf(out), blend(n, n + 2.0f, c.r[0]));
        EXPECT_EQ(getf(out + 4), blend(2.0f * n, 2.0f * (n + 2.0f), c.r[1]));
        EXPECT_EQ(getf(out + 8), blend(-4.0f * n, -4.0f * (n + 2.0f), c.r[2]));
    }
}

TEST_F(SurfaceTest, SparkleInitPlacesSizesAndHidesAllButTheFirstTwo) {
    put8(kEffect + 0x94, 4);
    // Each object: point, three hundredths, size draw, frame draw.
    for (uint32_t i = 0; i < 4; i++) {
        for (uint32_t d : {10 + i, 0u, 0u, 0u, i * 3, 7 - i}) script_.push_back(d);
    }
    call(sym::common::effect_model_sparkle_init, {kEffect, kList});
    EXPECT_TRUE(script_.empty());
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get32(kList + 4 * i), object(i));  // the effect's own list again
        EXPECT_EQ(getf(slot(i) + 0x04), static_cast<float>(10 + i));
        EXPECT_EQ(getf(slot(i) + 0x08), static_cast<float>(20 + 2 * i));
        const float s = static_cast<float>((static_cast<double>(i * 3) + 5.0) * 2.0 / 10.0);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), s);
        EXPECT_EQ(get8(slot(i) + 0x3B), 7 - i);
        EXPECT_EQ(get8(object(i) + 0x22), i < 2 ? 1 : 0);
    }
    EXPECT_EQ(last_goto(), sym::common::effect_model_sparkle_main);

    // The rise places and hides the same way, without sizes or frames.
    put8(object(2) + 0x22, 1);
    putf(slot(0) + 0x18, 9.0f);
    for (uint32_t i = 0; i < 4; i++) {
        for (uint32_t d : {20 + i, 0u, 0u, 0u}) script_.push_back(d);
    }
    call(sym::common::effect_model_rise_init, {kEffect, kList});
    EXPECT_TRUE(script_.empty());
    EXPECT_EQ(getf(slot(3) + 0x04), 23.0f);
    EXPECT_EQ(getf(slot(0) + 0x18), 9.0f);
    EXPECT_EQ(get8(object(2) + 0x22), 0);
    EXPECT_EQ(last_goto(), sym::common::effect_model_rise_main);
}

TEST_F(SurfaceTest, PairsTakeTheirTurnsAndGrowInTheFirstHalfOfTheCycle) {
    put8(kEffect + 0x94, 6);
    make_objects();
    for (uint32_t i = 0; i < 6; i++) put8(object(i) + 0x22, i < 2 ? 1 : 0);
    // The owner holds the effect at 1: hidden pairs stay hidden, nothing ends.
    put16(kOwner + 0x3E, 1);
    put16(kEffect + 0x90, 5);
    for (int frame = 0; frame < 30; frame++) call(sym::common::effect_model_sparkle_main, {kEffect, kList});
    EXPECT_EQ(goto_->count(), 0u);
    for (uint32_t i = 2; i < 6; i++) EXPECT_EQ(get8(object(i) + 0x22), 0) << i;

    put16(kOwner + 0x3E, 0);
    put16(kEffect + 0x90, 100);
    put16(kEffect + 0x92, 0);
    const float half = 1.0f;  // scale_x * 0.5
    for (uint16_t e = 0; e < 40; e++) {
        SCOPED_TRACE(e);
        call(sym::common::effect_model_sparkle_main, {kEffect, kList});
        // Pair k is first shown at elapsed 20 - k.
        EXPECT_EQ(get8(object(2) + 0x22), e >= 19 ? 1 : 0);
        EXPECT_EQ(get8(object(5) + 0x22), e >= 18 ? 1 : 0);
        const uint32_t phase = e % 20;
        const float want = static_cast<float>((std::min(phase, 9u) / 20.0 + 1.0) * half);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), want);
    }
    EXPECT_EQ(getf(slot(0) + 0x18), 1.45f);  // the phase-9 size, 0.725 times scale_x
    EXPECT_EQ(animate_->count(), 70u);
    EXPECT_EQ(fade_->count(), 70u);
    // Pair 0 was re-placed at elapsed 0 and 20, pair 1 at 19 and 39, pair 2 at 18 and 38.
    EXPECT_EQ(point_->count(), 2u * 12);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(SurfaceTest, RiseSlowsIntoASinkAndFlipsByOddQuarterTurns) {
    put8(kEffect + 0x94, 3);
    make_objects();
    putd(sym::common::effect_model_rise_slowing, 0.125);
    struct Case {
        uint16_t elapsed;
        float rise;
    };
    const Case cases[] = {{1, 0.875f}, {8, 0.0f}, {10, -0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        put16(kEffect + 0x92, c.elapsed);
        putf(slot(1) + 0x08, 5.0f);
        call(sym::common::effect_model_rise_main, {kEffect, kList});
        EXPECT_EQ(getf(slot(1) + 0x08), 5.0f + c.rise);
    }
    // Offsets (i - 1 - 0.5) quarter turns: -1.5, -0.5, +0.5 turns of 4096.
    struct Turn {
        uint16_t before[3], after[3];
    };
    const Turn turns[] = {{{0, 0, 0}, {0x800, 0x1800, 0x800}},
                          {{0x800, 0x1800, 0x800}, {0x1000, 0x1000, 0x1000}},
                          {{0x7FFF, 0x8000, 0x10}, {0x7FF, 0x1800, 0x810}}};
    for (const Turn& t : turns) {
        for (uint32_t i = 0; i < 3; i++) put16(slot(i) + 0x14, t.before[i]);
        call(sym::common::effect_model_rise_main, {kEffect, kList});
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get16(slot(i) + 0x14), t.after[i]) << i;
    }
    EXPECT_EQ(animate_->count(), 0u);
}

TEST_F(SurfaceTest, EndsAfterItsDurationOrAtOnceOnTheOwnersRequest) {
    put8(kEffect + 0x94, 1);
    make_objects();
    for (uint32_t handler : {sym::common::effect_model_sparkle_main, sym::common::effect_model_rise_main}) {
        SCOPED_TRACE(handler);
        put16(kEffect + 0x90, 2);
        put16(kEffect + 0x92, 0);
        put16(kOwner + 0x4C, 0);
        EXPECT_EQ(frames_until_goto(handler), 4u);
        EXPECT_EQ(last_goto(), sym::common::effect_end);
        // Held at 1, the request still ends it in the same frame.
        put16(kOwner + 0x3E, 1);
        put16(kOwner + 0x4C, 0x8000);
        EXPECT_EQ(frames_until_goto(handler), 1u);
        put16(kOwner + 0x3E, 0);
    }
    EXPECT_EQ(finish_->count(), 4u);
}

TEST_F(SurfaceTest, WithoutAModelTwoLevelsUpTheEffectEndsAtOnce) {
    struct Case {
        const char* missing;
        uint32_t at;
    };
    const Case cases[] = {{"owner's owner", kOwner + 0x0C}, {"model", kTop + 0x5C}};
    put8(kEffect + 0x94, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        put32(c.at, 0);
        for (uint32_t init : {sym::common::effect_model_sparkle_init, sym::common::effect_model_rise_init}) {
            const size_t destroyed = finish_->count();
            call(init, {kEffect, kList});
            EXPECT_EQ(last_goto(), sym::common::effect_end);
            EXPECT_EQ(finish_->count(), destroyed);  // nothing was built
        }
        put16(kEffect + 0x92, 0);  // phase 0 would look for a point
        for (uint32_t main : {sym::common::effect_model_sparkle_main, sym::common::effect_model_rise_main}) {
            const size_t destroyed = finish_->count();
            call(main, {kEffect, kList});
            EXPECT_EQ(last_goto(), sym::common::effect_end);
            EXPECT_EQ(finish_->count(), destroyed + 1);
        }
        put32(kOwner + 0x0C, kTop);
        put32(kTop + 0x5C, kModel);
    }
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(listing_->count(), 0u);
    EXPECT_EQ(point_->count(), 0u);
    EXPECT_EQ(random_->count(), 0u);
}

TEST_F(SurfaceTest, InitsStopWhenTheObjectsCannotBeMade) {
    fail_ = true;
    put8(kEffect + 0x94, 3);
    call(sym::common::effect_model_sparkle_init, {kEffect, kList});
    call(sym::common::effect_model_rise_init, {kEffect, kList});
    EXPECT_EQ(create_->count(), 2u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(random_->count(), 0u);
}

}  // namespace
