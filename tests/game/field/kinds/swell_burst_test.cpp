// The short-lived effect kinds: the swell with its two flashes, the colour
// pulse, and the expanding burst that hurts on contact while it fades.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80600000, kList = 0x80600200, kObjects = 0x80600400, kSlots = 0x80600800;
constexpr uint32_t kTimer = 0x3C, kState = 0x90, kKind = 0x91, kPos = 0x94, kFacing = 0xA2;
constexpr uint32_t kShown = 0x22, kSlotPos = 0x04, kScale = 0x18, kPrim = 0x48, kAlpha = 0x4B, kEnv = 0x4C;

class SwellBurstTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 3; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x30, slot(i));
            put8(object(i) + kShown, 1);
            for (uint32_t k = 0; k < 3; k++) putf(slot(i) + kScale + 4 * k, 1.0f);
        }
        putf(kProcess + kPos, 10.0f);
        putf(kProcess + kPos + 4, 20.0f);
        putf(kProcess + kPos + 8, 30.0f);
        flash_ = &fake(sym::spawn_positioned_process).records_stack(14);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((c->r4 & 0x1FFF) * (2.0 * M_PI / 8192.0)));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::cos((c->r4 & 0x1FFF) * (2.0 * M_PI / 8192.0)));
        });
        outside_ = &fake(sym::field::position_outside_bounds).returns(0);
        scene_ = &fake(sym::location_number_get).returns(23);
        fake(sym::field::field_value_for_difficulty).does([](uint8_t*, MipsContext* c) { c->f0.fl = 2.0f; });
        damage_ = &fake(sym::field::field_damage_on_contact).records_stack(4).returns(0);
        effect_ = &fake(sym::companion::field_spawn_effect).records_stack(3);
        bind_ = &fake(sym::object_bind_word44).records_stack(1);
    }
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x80 * i; }
    uint32_t run(uint32_t routine) {
        call(routine, {kProcess, kList});
        return v0();
    }
    testkit::Fake *flash_, *outside_, *scene_, *damage_, *effect_, *bind_;
};

TEST_F(SwellBurstTest, SwellGrowsFlashesTwiceAndEndsWhenShrunk) {
    putd(sym::field::field_swell_growth, 0.5);
    putd(sym::field::field_swell_full_size, 2.0);
    putd(sym::field::field_swell_flash_first, 5.0);
    putf(sym::field::field_swell_flash_first + 8, 0.25f);
    putf(sym::field::field_swell_flash_first + 12, 3.0f);
    putd(sym::field::field_swell_flash_second, 7.0);
    putf(sym::field::field_swell_flash_second + 8, 0.75f);
    putf(sym::field::field_swell_flash_second + 12, 6.0f);
    putd(sym::field::field_swell_shrink, 0.25);
    putd(sym::field::field_swell_end_size, 0.0);
    put8(kProcess + kState, 2);

    EXPECT_EQ(run(sym::field::field_swell_then_shrink), 1u);
    EXPECT_EQ(getf(slot(0) + kScale + 4), 1.5f);
    EXPECT_EQ(get8(kProcess + kState), 2u);
    EXPECT_TRUE(flash_->calls().empty());
    EXPECT_EQ(run(sym::field::field_swell_then_shrink), 1u);
    EXPECT_EQ(get8(kProcess + kState), 4u);
    ASSERT_EQ(flash_->calls().size(), 1u);
    const auto& first = flash_->calls()[0];
    EXPECT_EQ(first.f12, 10.0f);
    EXPECT_EQ(first.f14, 25.0f);
    EXPECT_EQ(bits_f32(first.a[2]), 30.0f);
    EXPECT_EQ(bits_f32(first.stack[0]), 0.25f);
    EXPECT_EQ(first.stack[3] & 0xFF, 255u);
    EXPECT_EQ(first.stack[9] & 0xFF, 140u);
    EXPECT_EQ(static_cast<int8_t>(first.stack[10]), -4);
    EXPECT_EQ(bits_f32(first.stack[11]), 3.0f);
    EXPECT_EQ(first.stack[12] & 0xFF, 8u);

    // Shrinking 2.0 by 0.25: the second flash on the fifth frame, the end at 0.
    uint32_t frames = 0;
    while (run(sym::field::field_swell_then_shrink) == 1) {
        ASSERT_LT(++frames, 20u);
        if (frames == 5) {
            ASSERT_EQ(flash_->calls().size(), 2u);
            EXPECT_EQ(flash_->calls()[1].f14, 27.0f);
            EXPECT_EQ(bits_f32(flash_->calls()[1].stack[11]), 6.0f);
        }
    }
    EXPECT_EQ(frames, 7u);
    EXPECT_EQ(getf(slot(0) + kScale), 0.0f);
    EXPECT_EQ(getf(slot(0) + kScale + 4), 0.0f);
    EXPECT_EQ(flash_->calls().size(), 2u);

    put8(kProcess + kState, 0);
    EXPECT_EQ(run(sym::field::field_swell_then_shrink), 1u);
    EXPECT_EQ(getf(slot(0) + kScale), 0.0f);
}

TEST_F(SwellBurstTest, ColourPulseFadesInHoldsFadesOutAndCyclesColours) {
    putd(sym::field::field_colour_pulse_growth, 0.125);
    EXPECT_EQ(run(sym::field::field_colour_pulse_fade), 1u);
    // t = 0: sin 0 = 0, cos 0 = 1.
    EXPECT_EQ(get8(slot(0) + kAlpha), 20u);
    EXPECT_EQ(get8(slot(0) + kEnv), 128u);
    EXPECT_EQ(get8(slot(0) + kEnv + 1), 64u);
    EXPECT_EQ(get8(slot(0) + kEnv + 2), 255u);
    EXPECT_EQ(get8(slot(0) + kPrim), (128u + 255u) >> 1);
    EXPECT_EQ(get8(slot(0) + kPrim + 2), 255u);
    EXPECT_EQ(getf(slot(0) + kScale + 4), 1.125f);
    EXPECT_EQ(getf(slot(0) + kSlotPos + 8), 30.0f);

    uint32_t calls = 1;
    while (run(sym::field::field_colour_pulse_fade) == 1) ASSERT_LT(++calls, 100u);
    // 200 after the fade-in, held to t = 17, then 6 a frame: 33 drops to 2.
    EXPECT_EQ(calls, 18u + 33u - 1u);
    EXPECT_EQ(get8(slot(0) + kAlpha), 2u);

    put16(kProcess + kTimer, 12);
    put8(slot(0) + kAlpha, 200);
    putf(slot(0) + kSlotPos, -1.0f);
    outside_->returns(1);
    EXPECT_EQ(run(sym::field::field_colour_pulse_fade), 0u);
    EXPECT_EQ(getf(slot(0) + kSlotPos), -1.0f);
}

TEST_F(SwellBurstTest, BurstHurtsWiderFirstAndEndsWhenFaded) {
    putd(sym::field::field_burst_height_limit, 1.5);
    putd(sym::field::field_burst_height_step, 0.25);
    putd(sym::field::field_burst_width_shrink, 0.0078125);
    putd(sym::field::field_burst_ring_growth, 0.5);
    putd(sym::field::field_burst_flat_growth, 0.25);
    put8(kProcess + kKind, 3);
    put16(kProcess + kFacing, 0x456);
    put8(slot(1) + kAlpha, 100);
    put8(object(2) + kShown, 0);
    damage_->returns(1);

    EXPECT_EQ(run(sym::field::field_expanding_burst), 1u);
    ASSERT_EQ(damage_->calls().size(), 1u);
    const auto& hit = damage_->calls()[0];
    EXPECT_EQ(bits_f32(hit.a[3]), 12.0f);
    EXPECT_EQ(hit.stack[0], 0x456u);
    EXPECT_EQ(bits_f32(hit.stack[1]), 1.0f);
    EXPECT_EQ(hit.stack[3], 70u);  // (15 * 2 + 5) * 2.0 in scene 23
    ASSERT_EQ(effect_->calls().size(), 1u);
    EXPECT_EQ(effect_->calls()[0].stack[2] & 0xFF, 2u);
    ASSERT_EQ(bind_->calls().size(), 1u);
    EXPECT_EQ(bind_->calls()[0].a[1], 0x4B5u);
    EXPECT_EQ(bind_->calls()[0].a[2], 1u);
    EXPECT_EQ(getf(slot(0) + kScale + 4), 1.25f);
    EXPECT_EQ(getf(slot(0) + kSlotPos + 4), 20.0f + 125.0f);
    EXPECT_EQ(get8(slot(0) + kAlpha), 0x37u);
    EXPECT_EQ(getf(slot(1) + kScale + 8), 1.5f);
    EXPECT_EQ(get8(slot(1) + kAlpha), 95u);
    // A hidden object keeps growing but no longer fades.
    EXPECT_EQ(getf(slot(2) + kScale), 1.25f);
    EXPECT_EQ(getf(slot(2) + kScale + 4), 1.0f);
    EXPECT_EQ(get8(slot(2) + kAlpha), 0u);

    damage_->returns(0);
    uint32_t frames = 1;
    while (run(sym::field::field_expanding_burst) == 1) ASSERT_LT(++frames, 200u);
    // From 0xDC, 4 a frame from t = 21: below 8 at t = 74.
    EXPECT_EQ(frames, 74u);
    EXPECT_EQ(damage_->calls().size(), 75u);
    EXPECT_EQ(bits_f32(damage_->calls()[1].a[3]), 3.0f);
    EXPECT_EQ(effect_->calls().size(), 1u);
    EXPECT_EQ(getf(slot(0) + kScale + 4), 1.5f);  // stopped at the limit
    EXPECT_EQ(getf(slot(0) + kSlotPos + 4), 20.0f + 150.0f);
    EXPECT_EQ(get8(object(1) + kShown), 0u);
    // The last frame skips the bind.
    EXPECT_EQ(bind_->calls().size(), 74u);
}

TEST_F(SwellBurstTest, BurstFlatPieceFadesInThenOutAndHides) {
    putd(sym::field::field_burst_height_limit, 1.0);
    putd(sym::field::field_burst_flat_growth, 0.0);
    put8(slot(2) + kAlpha, 0);
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 6; i++) {
        ASSERT_EQ(run(sym::field::field_expanding_burst), 1u);
        alphas.push_back(get8(slot(2) + kAlpha));
    }
    EXPECT_EQ(alphas, (std::vector<uint32_t>{0x3C, 0x78, 0xB4, 0xF0, 0xF0, 0xEB}));
    put8(slot(2) + kAlpha, 14);
    EXPECT_EQ(run(sym::field::field_expanding_burst), 1u);
    EXPECT_EQ(get8(object(2) + kShown), 1u);
    EXPECT_EQ(run(sym::field::field_expanding_burst), 1u);
    EXPECT_EQ(get8(object(2) + kShown), 0u);
    EXPECT_EQ(get8(slot(2) + kAlpha), 4u);
}

}  // namespace
