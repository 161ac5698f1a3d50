// The swell effects: the one sprite and its orientation, the geometric growth
// with equal axes, the alpha-only fade and the lifetime.
#include <gtest/gtest.h>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;

class SwellTest : public EffectHandlerTest {
protected:
    void SetUp() override {
        EffectHandlerTest::SetUp();
        putd(sym::common::effect_swell_growth, 1.5);
        putd(sym::common::effect_swell_alpha_growth, 2.0);
        putd(sym::common::effect_swell_alpha_yaw_growth, 0.5);
        const uint8_t start[] = {10, 20, 30, 200}, end[] = {100, 110, 120, 0};
        for (uint32_t i = 0; i < 4; i++) {
            put8(kEffect + 0x78 + i, start[i]);
            put8(kEffect + 0x7C + i, end[i]);
            put8(kEffect + 0x80 + i, 0);
            put8(kEffect + 0x84 + i, 0);
        }
    }

    void scales(uint32_t i, float x, float y, float z) {
        putf(slot(i) + 0x18, x);
        putf(slot(i) + 0x1C, y);
        putf(slot(i) + 0x20, z);
    }
    void expect_scales(uint32_t i, float s) {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), s) << k;
    }
};

TEST_F(SwellTest, InitsBuildOneSpriteTurnItAndHandOver) {
    struct Case {
        uint32_t init;
        uint16_t angle_x, angle_y;
        uint32_t main;
    };
    const Case cases[] = {
        {sym::common::effect_swell_init, 0, 0, sym::common::effect_swell_main},
        {sym::common::effect_swell_flat_init, 0x800, 0, sym::common::effect_swell_main},
        {sym::common::effect_swell_alpha_flat_init, 0x800, 0, sym::common::effect_swell_alpha_main},
        {sym::common::effect_swell_alpha_yaw_init, 0, 0x1000, sym::common::effect_swell_alpha_yaw_main},
        {sym::common::effect_single_init_b, 0, 0, sym::common::effect_animate_main},
    };
    put16(kEffect + 0x98, 0x1000);  // faces the opposite way
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        for (bool fail : {true, false}) {
            put8(kEffect + 0x94, 5);
            put16(slot(0) + 0x10, 0);
            put16(slot(0) + 0x12, 0);
            fail_ = fail;
            const size_t before = goto_->count();
            call(c.init, {kEffect, kList});
            EXPECT_EQ(get8(kEffect + 0x94), 1);
            EXPECT_EQ(get16(slot(0) + 0x10), fail ? 0 : c.angle_x);
            EXPECT_EQ(get16(slot(0) + 0x12), fail ? 0 : c.angle_y);
            if (fail) {
                EXPECT_EQ(goto_->count(), before);
            } else {
                EXPECT_EQ(switched_to(before), c.main);
            }
        }
    }
}

TEST_F(SwellTest, ScaleGrowsByTheFactorOnAllAxesFromZ) {
    struct Case {
        uint32_t main;
        float first, last;  // after one frame, and at the end
    };
    // Duration 1: three steps in all.
    const Case cases[] = {
        {sym::common::effect_swell_main, 6.0f, 13.5f},
        {sym::common::effect_swell_alpha_main, 8.0f, 32.0f},
        {sym::common::effect_swell_alpha_yaw_main, 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        effect_with(1, 1);
        scales(0, 2.0f, 3.0f, 4.0f);
        call(c.main, {kEffect, kList});
        expect_scales(0, c.first);
        EXPECT_EQ(frames_until_end(c.main), 2u);
        expect_scales(0, c.last);
        EXPECT_EQ(destroy_->calls().back().a[0], object(0));
    }
}

TEST_F(SwellTest, AlphaFadeKeepsTheEndColourAndMovesOnlyTheAlpha) {
    effect_with(1, 3);
    put32(slot(0) + 0x4C, 0x01020304);
    const uint8_t alphas[] = {150, 100, 50, 0};  // t = 1/4 .. 4/4 from 200 to 0
    for (uint8_t alpha : alphas) {
        call(sym::common::effect_swell_alpha_main, {kEffect, kList});
        EXPECT_EQ(get32(slot(0) + 0x48), 0x646E7800u | alpha);
    }
    EXPECT_EQ(get32(slot(0) + 0x4C), 0x01020304u);  // colour 2 stays
    EXPECT_EQ(goto_->count(), 0u);

    // Duration 0: t = 1.0 and then 2.0, which runs past 0 and clips to 255.
    effect_with(1, 0);
    call(sym::common::effect_swell_alpha_yaw_main, {kEffect, kList});
    EXPECT_EQ(get8(slot(0) + 0x4B), 0);
    EXPECT_EQ(frames_until_end(sym::common::effect_swell_alpha_yaw_main), 1u);
    EXPECT_EQ(get8(slot(0) + 0x4B), 255);
}

TEST_F(SwellTest, BothColoursFadeAndTheOwnerEndsTheSwell) {
    effect_with(1, 9);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_swell_main), 1u);
    EXPECT_EQ(get16(kEffect + 0x92), 1);
    EXPECT_EQ(get8(slot(0) + 0x48), 19);  // colour 1 at t = 0.1
    EXPECT_EQ(get8(slot(0) + 0x4B), 180);
}

}  // namespace
