// The cylinder drift: where the init puts each sprite, the radial drift and
// the scale step, and the lifetime.
#include <gtest/gtest.h>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;

class CylinderDriftTest : public EffectHandlerTest {
protected:
    void expect_pos(uint32_t i, float x, float y, float z) {
        EXPECT_EQ(getf(slot(i) + 0x04), x) << i;
        EXPECT_EQ(getf(slot(i) + 0x08), y) << i;
        EXPECT_EQ(getf(slot(i) + 0x0C), z) << i;
    }
};

TEST_F(CylinderDriftTest, InitPutsEachSpriteOnTheCylinderAtARandomHeight) {
    effect_with(2, 10, 1.0f, 2.0f, 3.0f);
    // Radius 4.0 at heading 0 and 5.0 higher; radius 4.5 at heading 0x1800
    // and 17.9 higher.
    script({0, 0, 50, 10, 0x1800, 179});
    call(sym::common::effect_cylinder_init, {kEffect, kList});
    EXPECT_EQ(draws_, (std::vector<uint32_t>{20, 0x2000, 180, 20, 0x2000, 180}));
    expect_pos(0, 5.0f, 7.0f, 3.0f);
    expect_pos(1, 1.0f, static_cast<float>(2.0 + 17.9), -1.5f);
    EXPECT_EQ(switched_to(), sym::common::effect_cylinder_drift_main);
}

TEST_F(CylinderDriftTest, AFailedInitEndsTheEffectWithoutPlacing) {
    effect_with(2, 10, 1.0f, 2.0f, 3.0f);
    fail_ = true;
    call(sym::common::effect_cylinder_init, {kEffect, kList});
    EXPECT_TRUE(draws_.empty());
    expect_pos(0, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(switched_to(), sym::common::effect_end);
}

TEST_F(CylinderDriftTest, SpritesDriftRadiallyAndScaleWhileTheColoursFade) {
    putd(sym::common::effect_cylinder_drift_factor, 0.5);
    putd(sym::common::effect_cylinder_scale_factor, 2.0);
    for (uint32_t i = 0; i < 4; i++) put8(kEffect + 0x7C + i, 100);
    effect_with(2, 1, 1.0f, 2.0f, 3.0f);
    put_pos(0, 3.0f, 7.0f, 1.0f);  // offset (2, -2) from the axis
    put_pos(1, 1.0f, 9.0f, 3.0f);  // on the axis
    putf(slot(0) + 0x20, 3.0f);
    call(sym::common::effect_cylinder_drift_main, {kEffect, kList});
    expect_pos(0, 4.0f, 7.0f, 0.0f);
    expect_pos(1, 1.0f, 9.0f, 3.0f);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), 6.0f) << k;
    EXPECT_EQ(get8(slot(1) + 0x48), 50);  // t = 1/2

    EXPECT_EQ(frames_until_end(sym::common::effect_cylinder_drift_main), 2u);
    expect_pos(0, 7.75f, 7.0f, -3.75f);  // the offset grew by half each frame
    EXPECT_EQ(getf(slot(1) + 0x20), 8.0f);
    EXPECT_EQ(destroy_->count(), 2u);
}

TEST_F(CylinderDriftTest, TheOwnersRequestEndsTheDriftAtOnce) {
    effect_with(1, 40);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_cylinder_drift_main), 1u);
    EXPECT_EQ(get16(kEffect + 0x92), 1);
}

}  // namespace
