// The scatter: the sprite count of a radius, the circles the layout puts the
// sprites on, the init's frames and white sprites, and the fade and end.
#include <gtest/gtest.h>

#include <vector>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;
using game::f32_bits;

class ScatterTest : public EffectHandlerTest {
protected:
    void SetUp() override {
        EffectHandlerTest::SetUp();
        animate_ = &fake(sym::model_sequence_step_all);
        constants(5.0, 10.0);
        putd(sym::common::effect_scatter_ring_spacing, 5.0);
        putd(sym::common::effect_scatter_size_factor, 0.01);
        putd(sym::common::effect_scatter_ring_step, 4.0);
        putd(sym::common::effect_scatter_white_divisor, 6.25);
    }

    void constants(double per_sprite, double step) {
        putd(sym::common::effect_scatter_count_divisor, per_sprite);
        putd(sym::common::effect_scatter_count_step, step);
    }

    uint32_t count(float radius) {
        ctx()->f12.fl = radius;
        return call(sym::common::effect_scatter_count);
    }

    void layout(float radius) {
        call(sym::common::effect_scatter_layout,
             {kEffect, kList, 0x100, f32_bits(radius), f32_bits(1.0f), f32_bits(2.0f), f32_bits(3.0f)});
    }

    void init(float radius) {
        putf(kEffect + 0x88, radius);
        put16(kEffect + 0x92, 7);
        call(sym::common::effect_scatter_init, {kEffect, kList});
    }

    testkit::Fake* animate_ = nullptr;
};

TEST_F(ScatterTest, CountAddsTheSmallerRadiiAndWrapsAtAByte) {
    struct Case {
        double per_sprite, step;
        float radius;
        uint32_t want;
    };
    const Case cases[] = {
        {5.0, 10.0, 25.0f, 9},      // 5 + 3 (radius 15) + 1 (radius 5)
        {5.0, 10.0, 10.0f, 2},      // 10 less 10 is not above 0
        {5.0, 10.0, 4.9f, 0},       //
        {1.0, 1000.0, 300.0f, 44},  // 300 modulo 256
        {1.0, 1000.0, -3.0f, 255},  // a negative conversion counts as all bits set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        constants(c.per_sprite, c.step);
        EXPECT_EQ(count(c.radius), c.want);
    }
}

TEST_F(ScatterTest, LayoutPutsTheSpritesOnShrinkingCirclesWithGrowingSizes) {
    effect_with(4, 20);
    script({0, 0, 0, 0, 0x800, 1});
    layout(10.0f);  // circles of radius 10 (2 sprites), 6 (1 sprite), then 2 (none)
    EXPECT_EQ(draws_, (std::vector<uint32_t>{0x800, 0, 0x800, 0, 0x1000, 2}));
    const float want[3][3] = {{1.0f, 2.0f, 13.0f}, {1.0f, 2.0f, -7.0f}, {7.0f, 2.0f, 3.0f}};
    const float scale[3] = {0.5f, 0.5f, static_cast<float>((1.0 + 10.0) * (0.01 * 54.0) / 10.0)};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(getf(slot(i) + 0x04 + 4 * k), want[i][k]);
            EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), scale[i]);
        }
    }
    EXPECT_EQ(getf(slot(3) + 0x18), 1.0f);  // no circle left for it
}

TEST_F(ScatterTest, LayoutStopsWhenTheSpritesRunOut) {
    effect_with(1, 20);
    layout(10.0f);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{0x800, 0}));
}

TEST_F(ScatterTest, InitEndsAtOnceWithoutSpritesOrWhenTheyCannotBeMade) {
    init(4.9f);
    EXPECT_EQ(get8(kEffect + 0x94), 0);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(switched_to(), sym::common::effect_end);

    fail_ = true;
    init(25.0f);
    EXPECT_EQ(get8(kEffect + 0x94), 9);
    EXPECT_EQ(create_->count(), 1u);
    EXPECT_EQ(goto_->count(), 1u);
    EXPECT_TRUE(draws_.empty());  // nothing laid out
}

TEST_F(ScatterTest, InitDrawsFramesForTheFramedKindAndWhitensEveryFourthOfType47) {
    struct Case {
        uint8_t kind, type;
        bool frames, whites;
    };
    const Case cases[] = {{16, 47, true, true}, {16, 3, true, false}, {2, 47, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.type));
        draws_.clear();
        put8(kEffect + 0x97, c.kind);
        put8(kEffect + 0x95, c.type);
        for (uint32_t i = 0; i < 9; i++) {
            for (uint32_t k = 0; k < 8; k++) put8(slot(i) + 0x48 + k, 0x11);
            put8(slot(i) + 0x3B, 0x22);
        }
        for (int d = 0; d < 18; d++) script({0});  // the layout's draws
        script({1, 2, 3, 4, 5, 6, 7, 0, 1});
        init(25.0f);  // 9 sprites: 5 on the circle of radius 25, 4 on 21
        EXPECT_EQ(switched_to(goto_->count() - 1), sym::common::effect_scatter_step);
        EXPECT_EQ(get16(kEffect + 0x92), 0);
        EXPECT_EQ(draws_.size(), c.frames ? 27u : 18u);
        for (uint32_t i = 0; i < 9; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(get8(slot(i) + 0x3B), c.frames ? (i + 1) % 8 : 0x22);
            const bool white = c.whites && (i == 4 || i == 8);  // from 25 / 6.25 = 4 on
            const uint8_t colour1 = white ? 0xFF : 0x11;
            const uint8_t colour2[3] = {static_cast<uint8_t>(white ? 0xFF : 0x11),
                                        static_cast<uint8_t>(white ? 0xA5 : 0x11),
                                        static_cast<uint8_t>(white ? 0x40 : 0x11)};
            for (uint32_t k = 0; k < 3; k++) {
                EXPECT_EQ(get8(slot(i) + 0x48 + k), colour1);
                EXPECT_EQ(get8(slot(i) + 0x4C + k), colour2[k]);
            }
            EXPECT_EQ(get8(slot(i) + 0x4B), 0x11);
            EXPECT_EQ(get8(slot(i) + 0x4F), 0x11);
        }
    }
}

TEST_F(ScatterTest, StepFadesTheStartAlphaOverTheLastTenFrames) {
    struct Case {
        uint16_t duration, count;
        uint8_t alpha;
    };
    const Case cases[] = {
        {12, 2, 0x77},   // before the fade
        {12, 3, 180},    // t = 0.1
        {12, 12, 0},     // t = 1.0
        {12, 13, 0xFF},  // t = 1.1: past the end the lerp gives all bits
        {5, 0, 100},     // a short effect fades from its first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        effect_with(2, c.duration);
        put8(kEffect + 0x7B, 200);
        put8(slot(0) + 0x4B, 0x77);
        put8(slot(1) + 0x4B, 0x77);
        put16(kEffect + 0x92, c.count);
        call(sym::common::effect_scatter_step, {kEffect, kList});
        EXPECT_EQ(get8(slot(0) + 0x4B), c.alpha);
        EXPECT_EQ(get8(slot(1) + 0x4B), c.alpha);
        EXPECT_EQ(get16(kEffect + 0x92), c.count + 1);
    }
}

TEST_F(ScatterTest, StepRunsDurationPlusTwoFramesOrUntilTheStop) {
    effect_with(2, 12);
    EXPECT_EQ(frames_until_end(sym::common::effect_scatter_step), 14u);
    EXPECT_EQ(animate_->count(), 14u);
    EXPECT_EQ(animate_->call().a[0], kEffect);

    effect_with(2, 12);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_scatter_step), 1u);
}

}  // namespace
