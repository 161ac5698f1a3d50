// The spiral and the orbit: how the objects are laid out, how they turn,
// spin, flip and fade, and when the effects end.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using motion_test::MotionEffectTest;

class SpiralOrbitTest : public MotionEffectTest {
protected:
    void SetUp() override {
        MotionEffectTest::SetUp();
        putd(sym::common::effect_spiral_radius_setup, 2.0);
        putd(sym::common::effect_spiral_scale_factor, 0.5);
        putd(sym::common::effect_spiral_alpha_setup, 200.0);
        putd(sym::common::effect_spiral_radius_factor, 4.0);
        putd(sym::common::effect_spiral_alpha_factor, 200.0);
        put_effect_pos(1.0f, 2.0f, 3.0f);
        putf(kEffect + 0x60, 1.5f);
    }
    void start(uint32_t init, uint8_t n, uint16_t duration) {
        put8(kEffect + 0x94, n);
        put16(kEffect + 0x90, duration);
        put_slots_at_pos();
        for (uint32_t i = 0; i < n; i++) {
            for (uint32_t k = 0; k < 3; k++) putf(slot(i) + 0x18 + 4 * k, 0.75f);
        }
        call(init, {kEffect, kList});
    }
};

TEST_F(SpiralOrbitTest, SpiralOfOneSitsMidwayUpTheSpiral) {
    start(sym::common::effect_spiral_init, 1, 3);
    EXPECT_EQ(last_goto(), sym::common::effect_spiral_main);
    // rf = 0.5: 9.0 higher, angle 2048, radius 2.0 * 0.5 + 1.0 = 2.0.
    ASSERT_EQ(sin_->count(), 1u);
    EXPECT_EQ(sin_->call().a[0], 2048u);
    EXPECT_EQ(getf(slot(0) + 0x08), 11.0f);
    EXPECT_EQ(getf(slot(0) + 0x04), 1.0f + 2.0f * 0.25f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 3.0f + 2.0f * 0.75f);
    EXPECT_EQ(get16(slot(0) + 0x12), 0);
    EXPECT_EQ(getf(slot(0) + 0x18), 1.5f);  // radius 2.0 times scale 1.5 times 0.5
    EXPECT_EQ(getf(slot(0) + 0x20), 1.5f);
    EXPECT_EQ(getf(slot(0) + 0x1C), 0.75f);  // as the builder left it
    EXPECT_EQ(get8(slot(0) + 0x4B), 100);    // (1 - 0.5) * 200

    // Each frame: radius 4.0 * 0.5 + 1.0 = 3.0 about the effect position, the
    // spiral 48 further round, the alpha from 100 toward 0 over the duration.
    struct Frame {
        uint32_t angle;
        uint8_t alpha;
    };
    const Frame frames[] = {{2048, 75}, {2096, 50}, {2144, 25}, {2192, 0}};
    for (uint32_t f = 0; f < 4; f++) {
        SCOPED_TRACE(f);
        call(sym::common::effect_spiral_main, {kEffect, kList});
        EXPECT_EQ(sin_->call(sin_->count() - 1).a[0], frames[f].angle);
        const float s = static_cast<float>(frames[f].angle) / 8192.0f;
        EXPECT_EQ(getf(slot(0) + 0x04), 3.0f * s + 1.0f);
        EXPECT_EQ(getf(slot(0) + 0x0C), 3.0f * (1.0f - s) + 3.0f);
        EXPECT_EQ(getf(slot(0) + 0x08), 11.0f);
        EXPECT_EQ(get8(slot(0) + 0x4B), frames[f].alpha);
        EXPECT_EQ(get16(slot(0) + 0x12), 128 * (f + 1));
    }
    EXPECT_EQ(last_goto(), sym::common::effect_spiral_main);
    EXPECT_EQ(frames_until_end(sym::common::effect_spiral_main), 1u);
    EXPECT_EQ(finish_->count(), 1u);
}

TEST_F(SpiralOrbitTest, SpiralObjectsRiseSpaceAndSpinByTheirPlace) {
    start(sym::common::effect_spiral_init, 3, 10);
    // rf = 0.25, 0.5, 0.75.
    const float rise[] = {4.5f, 9.0f, 13.5f};
    const uint32_t angle[] = {1024, 2048, 3072};
    const uint8_t alpha[] = {150, 100, 50};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(slot(i) + 0x08), 2.0f + rise[i]) << i;
        EXPECT_EQ(sin_->call(i).a[0], angle[i]) << i;
        EXPECT_EQ(get16(slot(i) + 0x12), 256 * i) << i;
        EXPECT_EQ(get8(slot(i) + 0x4B), alpha[i]) << i;
    }
    // The spin step is the whole part of rf * 256, the sum kept within a turn.
    put8(kEffect + 0x94, 2);
    put16(slot(0) + 0x12, 0x1FF0);
    put16(slot(1) + 0x12, 0);
    call(sym::common::effect_spiral_main, {kEffect, kList});
    EXPECT_EQ(get16(slot(0) + 0x12), (0x1FF0 + 85) & 0x1FFF);  // 85.33
    EXPECT_EQ(get16(slot(1) + 0x12), 170);                     // 170.67

    // A negative alpha product gives 255.
    putd(sym::common::effect_spiral_alpha_setup, -100.0);
    start(sym::common::effect_spiral_init, 1, 10);
    EXPECT_EQ(get8(slot(0) + 0x4B), 255);
}

TEST_F(SpiralOrbitTest, OrbitSharesOutATurnAtRandomHeightsAndSizes) {
    script_ = {57, 1, 0, 0, 199, 0, 3, 1};
    start(sym::common::effect_orbit_init, 4, 10);
    EXPECT_EQ(last_goto(), sym::common::effect_orbit_main);
    ASSERT_EQ(random_->count(), 8u);
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(random_->call(k).a[0], k % 2 == 0 ? 200u : 2u) << k;
    const float rise[] = {5.7f, 0.0f, 19.9f, 0.3f};
    const float size[] = {1.5f, 0.75f, 0.75f, 1.5f};
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sin_->call(i).a[0], 2048 * i);
        const double s = i / 4.0;
        EXPECT_EQ(getf(slot(i) + 0x04), static_cast<float>(1.0 + s * 5.0));
        EXPECT_EQ(getf(slot(i) + 0x0C), static_cast<float>(3.0 + (1.0 - s) * 5.0));
        EXPECT_EQ(getf(slot(i) + 0x08), static_cast<float>(static_cast<double>(rise[i]) + 2.0));
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), size[i]) << k;
    }
    // One object starts straight along +z.
    start(sym::common::effect_orbit_init, 1, 10);
    EXPECT_EQ(sin_->call(sin_->count() - 1).a[0], 0u);
    EXPECT_EQ(getf(slot(0) + 0x04), 1.0f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 8.0f);
}

TEST_F(SpiralOrbitTest, OrbitCirclesFastAndFlipsEveryObject) {
    script_ = {57, 0, 57, 0, 57, 0};
    start(sym::common::effect_orbit_init, 3, 1);
    for (uint32_t k = 0; k < 4; k++) put8(kEffect + 0x7C + k, 210);  // colour 1 fades from 0 to 210
    put_effect_pos(10.0f, 2.0f, 20.0f);
    const size_t before = sin_->count();
    call(sym::common::effect_orbit_main, {kEffect, kList});
    call(sym::common::effect_orbit_main, {kEffect, kList});
    // Turn shares 0, 2730, 5461, plus 384 a frame; flips (i - 1 - 0.5) * 4096.
    const uint32_t angles[2][3] = {{0, 2730, 5461}, {384, 3114, 5845}};
    const uint16_t flips[2][3] = {{2048, 6144, 2048}, {4096, 4096, 4096}};
    for (uint32_t f = 0; f < 2; f++) {
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(sin_->call(before + 3 * f + i).a[0], angles[f][i]) << f << i;
    }
    for (uint32_t i = 0; i < 3; i++) {
        const float s = static_cast<float>(angles[1][i]) / 8192.0f;
        EXPECT_EQ(getf(slot(i) + 0x04), static_cast<float>(10.0 + static_cast<double>(s) * 5.0)) << i;
        EXPECT_EQ(getf(slot(i) + 0x0C), static_cast<float>(20.0 + static_cast<double>(1.0f - s) * 5.0)) << i;
        EXPECT_EQ(getf(slot(i) + 0x08), static_cast<float>(5.7 + 2.0)) << i;  // kept from the set-up
        EXPECT_EQ(get16(slot(i) + 0x14), flips[1][i]) << i;
        EXPECT_EQ(get8(slot(i) + 0x48), 210) << i;  // the fade's t = 2 / 2
    }
    EXPECT_EQ(frames_until_end(sym::common::effect_orbit_main), 1u);  // elapsed 2 is past duration 1
}

TEST_F(SpiralOrbitTest, InitsStopWithoutObjectsAndMainsStopWhenTheOwnerAsks) {
    fail_ = true;
    start(sym::common::effect_spiral_init, 2, 10);
    start(sym::common::effect_orbit_init, 2, 10);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(sin_->count(), 0u);
    EXPECT_EQ(random_->count(), 0u);

    put16(kOwner + 0x4C, 0x8000);
    for (uint32_t main : {sym::common::effect_spiral_main, sym::common::effect_orbit_main}) {
        put16(kEffect + 0x92, 0);
        EXPECT_EQ(frames_until_end(main), 1u);
    }
    EXPECT_EQ(finish_->count(), 2u);
}

}  // namespace
