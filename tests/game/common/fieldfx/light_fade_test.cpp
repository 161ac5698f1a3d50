// The field light fade: bytes and floats stepped toward their wanted values,
// never past them, and the answer whether all have arrived.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class LightFadeTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kState = sym::game_state;
    // The 19 bytes in argument order, then the two floats.
    static constexpr uint32_t kBytes[19] = {0xF20, 0xF21, 0xF22, 0xF23, 0xF24, 0xF25, 0xF26, 0xF27, 0xF28, 0xF29,
                                            0xF2A, 0xF2B, 0xF2C, 0xF2D, 0xF2E, 0xF32, 0xF33, 0xF34, 0xF35};

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }

    uint32_t int_step(int32_t now, int32_t wanted, int32_t step) {
        return call(sym::common::int_step_toward,
                    {static_cast<uint32_t>(now), static_cast<uint32_t>(wanted), static_cast<uint32_t>(step)});
    }
    float float_step(float now, float wanted, float step) {
        game::GuestCall c(rdram(), ctx());
        return c.f12(now).f14(wanted).a(2, f32_bits(step)).call(sym::common::float_step_toward).f0();
    }

    // One call with the wanted bytes (as words: only the low byte counts), the
    // two wanted floats and the steps.
    uint32_t fade(const std::vector<uint32_t>& bytes, float range0, float range1, uint32_t byte_step,
                  float float_step) {
        std::vector<uint32_t> w = bytes;
        w.push_back(f32_bits(range0));
        w.push_back(f32_bits(range1));
        w.push_back(byte_step);
        w.push_back(f32_bits(float_step));
        game::GuestCall c(rdram(), ctx());
        for (unsigned i = 0; i < w.size(); i++) c.a(i, w[i]);
        return c.call(sym::common::light_values_fade).v0();
    }
};

TEST_F(LightFadeTest, StepsMoveTowardTheWantedValueAndLandExactlyOnIt) {
    struct Case {
        int32_t now, wanted, step, want;
    };
    const Case ints[] = {
        {5, 10, 3, 8}, {8, 10, 3, 10},  {10, 10, 3, 10},      {10, 5, 3, 7},          {6, 5, 3, 5},
        {5, 10, 0, 5}, {5, 10, 99, 10}, {127, -128, 100, 27}, {-73, -128, 100, -128},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(testing::Message() << c.now << " -> " << c.wanted << " by " << c.step);
        EXPECT_EQ(static_cast<int32_t>(int_step(c.now, c.wanted, c.step)), c.want);
    }
    struct FloatCase {
        float now, wanted, step, want;
    };
    const FloatCase floats[] = {
        {1.0f, 2.0f, 0.25f, 1.25f}, {1.9f, 2.0f, 0.25f, 2.0f}, {1.0f, 2.0f, -0.25f, 1.25f},
        {3.0f, 2.0f, 0.5f, 2.5f},   {2.2f, 2.0f, -0.5f, 2.0f}, {2.0f, 2.0f, 5.0f, 2.0f},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(testing::Message() << c.now << " -> " << c.wanted << " by " << c.step);
        EXPECT_EQ(float_step(c.now, c.wanted, c.step), c.want);
    }
}

TEST_F(LightFadeTest, FadeAnswersOneOnTheCallThatMakesTheLastValueArrive) {
    std::vector<uint32_t> wanted;
    for (unsigned i = 0; i < 19; i++) {
        put8(kState + kBytes[i], static_cast<uint8_t>(100 + i));
        wanted.push_back(0xAB00 + 100 + i);  // only the low byte counts
    }
    put8(kState + kBytes[0], 0);  // ambient red: 0 -> 200
    wanted[0] = 200;
    put8(kState + kBytes[6], 0x7F);  // light 1 direction x: 127 -> -128 through 0
    wanted[6] = 0xFFFFFF80;
    put8(kState + kBytes[18], 250);  // further alpha: 250 -> 140
    wanted[18] = 140;
    putf(kState + 0x29C, 10.0f);
    putf(kState + 0x2A0, 0.0f);
    put_bytes(kState + 0xF2F, {0x11, 0x22, 0x33});

    // Bytes by 70: 0, 70, 140, 200 (3 calls); 127, 57, -13, -83, -128 (4 calls);
    // floats by 4.0: 10 -> 0 takes 3 calls, 0 -> 2.5 one.
    const uint32_t results[] = {fade(wanted, 0.0f, 2.5f, 0x146, -4.0f), fade(wanted, 0.0f, 2.5f, 0x146, -4.0f),
                                fade(wanted, 0.0f, 2.5f, 0x146, -4.0f)};
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_EQ(results[2], 0u);
    EXPECT_EQ(get8(kState + kBytes[0]), 200);
    EXPECT_EQ(static_cast<int8_t>(get8(kState + kBytes[6])), -83);
    EXPECT_EQ(getf(kState + 0x29C), 0.0f);
    EXPECT_EQ(fade(wanted, 0.0f, 2.5f, 0x146, -4.0f), 1u);
    for (unsigned i = 0; i < 19; i++) EXPECT_EQ(get8(kState + kBytes[i]), static_cast<uint8_t>(wanted[i])) << i;
    EXPECT_EQ(getf(kState + 0x2A0), 2.5f);
    EXPECT_EQ(get_bytes(kState + 0xF2F, 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(fade(wanted, 0.0f, 2.5f, 0x146, -4.0f), 1u);
}

TEST_F(LightFadeTest, AFloatStillOnItsWayHoldsTheAnswerAtZero) {
    std::vector<uint32_t> wanted(19, 0);
    putf(kState + 0x2A0, 1.0f);
    const uint32_t results[] = {fade(wanted, 0.0f, 0.0f, 5, 0.375f), fade(wanted, 0.0f, 0.0f, 5, 0.375f),
                                fade(wanted, 0.0f, 0.0f, 5, 0.375f)};
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_EQ(results[2], 1u);
    EXPECT_EQ(getf(kState + 0x2A0), 0.0f);
}

TEST_F(LightFadeTest, ByteStepZeroNeverArrivesAndFloatsStillMove) {
    std::vector<uint32_t> wanted(19, 0);
    put8(kState + kBytes[3], 9);
    putf(kState + 0x29C, 1.0f);
    for (int frame = 0; frame < 3; frame++) EXPECT_EQ(fade(wanted, 0.0f, 0.0f, 0x100, 1.0f), 0u);
    EXPECT_EQ(get8(kState + kBytes[3]), 9);
    EXPECT_EQ(getf(kState + 0x29C), 0.0f);
}

}  // namespace
