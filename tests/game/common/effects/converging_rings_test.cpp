// The converging rings: the sprites' phases at the start and each frame,
// their size, colour, yaw and place, the cycling count, the battle freeze and
// the owner's stop request.
#include <gtest/gtest.h>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;

class ConvergingRingsTest : public EffectHandlerTest {
protected:
    static constexpr uint32_t kGrand = 0x80234000, kGrandObject = 0x80235000, kGrandModel = 0x80236000;

    void SetUp() override {
        EffectHandlerTest::SetUp();
        put32(kOwner + 0x0C, kGrand);
        put32(kGrand + 0x24, kGrandObject);
        put32(kGrandObject + 0x2C, kGrandModel);
        put16(kGrandModel + 0x12, 0x0345);
        putf(kOwner + 0x6C, 3.0f);
        putf(kOwner + 0x70, -4.0f);
        putf(kOwner + 0x74, 5.5f);
        putf(kEffect + 0x60, 2.0f);
        for (uint32_t k = 0; k < 4; k++) {
            put8(kEffect + 0x78 + k, 0);  // colour 1 from 0 to 200
            put8(kEffect + 0x7C + k, 200);
            put8(kEffect + 0x80 + k, 100);  // colour 2 stays 100
            put8(kEffect + 0x84 + k, 100);
        }
    }

    // Sprite i shows phase t: its scale, both colours, yaw and place.
    void expect_phase(uint32_t i, float t) {
        SCOPED_TRACE(i);
        const float s = static_cast<float>((1.0 - t) * 2.0);
        EXPECT_EQ(getf(slot(i) + 0x18), s);
        EXPECT_EQ(getf(slot(i) + 0x1C), s);
        EXPECT_EQ(getf(slot(i) + 0x20), s);
        EXPECT_EQ(get8(slot(i) + 0x48), static_cast<uint8_t>(200.0f * t));
        EXPECT_EQ(get8(slot(i) + 0x4C), 100);
        EXPECT_EQ(get16(slot(i) + 0x12), 0x0345);
        EXPECT_EQ(getf(slot(i) + 0x04), 3.0f);
        EXPECT_EQ(getf(slot(i) + 0x08), -4.0f);
        EXPECT_EQ(getf(slot(i) + 0x0C), 5.5f);
    }

    void step() { call(sym::common::effect_rings_step, {kEffect, kList}); }
};

TEST_F(ConvergingRingsTest, InitLaysTheSpritesFlatAtPhasesIOverN) {
    put8(kEffect + 0x94, 4);
    call(sym::common::effect_rings_init, {kEffect, kList});
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(get16(slot(i) + 0x10), 0x800);
        expect_phase(i, i / 4.0f);
    }
    EXPECT_EQ(switched_to(), sym::common::effect_rings_step);
}

TEST_F(ConvergingRingsTest, InitWithoutObjectsTouchesNothing) {
    put8(kEffect + 0x94, 4);
    fail_ = true;
    const auto before = snapshot({{0x80230000, 0x80250000}});
    call(sym::common::effect_rings_init, {kEffect, kList});
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(ConvergingRingsTest, StepShiftsThePhasesByTheCountAndWrapsPastOne) {
    // p = (0 + 1) / (3 + 1) = 0.25; sprite i sits at (i + 1) / 4 + 0.25: the
    // third reaches 1.0 exactly, which is phase 0 at full size.
    effect_with(3, 3);
    step();
    expect_phase(0, 0.5f);
    expect_phase(1, 0.75f);
    expect_phase(2, 0.0f);
}

TEST_F(ConvergingRingsTest, CountRunsToDurationPlusOneThenStartsAgain) {
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 1}, {2, 3}, {3, 4}, {4, 0}};  // count before, after (D = 3)
    for (const auto& [before, after] : cases) {
        effect_with(0, 3);
        put16(kEffect + 0x92, before);
        step();
        EXPECT_EQ(get16(kEffect + 0x92), after) << before;
    }
    EXPECT_EQ(goto_->count(), 0u);  // no end of its own
}

TEST_F(ConvergingRingsTest, StopRequestEndsEvenWithoutSprites) {
    effect_with(0, 3);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_rings_step), 1u);
    EXPECT_EQ(get16(kEffect + 0x92), 1);
}

TEST_F(ConvergingRingsTest, BattlePhaseSixFreezesEverythingAndIgnoresTheStop) {
    effect_with(2, 3);
    put8(sym::battle_phase, 6);
    put16(kOwner + 0x4C, 0x8000);
    const auto before = snapshot({{0x80230000, 0x80250000}});
    step();
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);
}

}  // namespace
