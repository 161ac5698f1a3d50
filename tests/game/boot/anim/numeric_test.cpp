// The arctangent by continued fraction and the halfword read through a double.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "anim_fixture.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace anim_test {
namespace {

constexpr uint32_t kAboveOne = sym::arctan_above_one;
constexpr uint32_t kBelowMinusOne = sym::arctan_below_minus_one;

class NumericTest : public AnimTest {
protected:
    float arctan(float x) {
        ctx()->f12.fl = x;
        run(game::boot::float_arctan);
        return ctx()->f0.fl;
    }
};

TEST_F(NumericTest, ArctanOverNegativesIntegersAndFractions) {
    putd(kAboveOne, std::numbers::pi / 2);
    putd(kBelowMinusOne, -std::numbers::pi / 2);
    for (float x : {-1000.0f, -3.0f, -2.0f, -1.5f, -1.0f, -0.75f, -0.1f, 0.0f, 1e-6f, 0.3f, 0.5f, 1.0f, 1.0001f, 2.0f,
                    7.0f, 12345.0f, 1e30f}) {
        EXPECT_FLOAT_EQ(arctan(x), static_cast<float>(std::atan(static_cast<double>(x)))) << x;
    }
    // +-1 take the direct path: the result is the continued fraction at 1.
    EXPECT_EQ(arctan(1.0f), -arctan(-1.0f));
    EXPECT_EQ(arctan(1.0f), static_cast<float>(std::numbers::pi / 4));
    // Zero keeps its sign; a NaN stays a NaN.
    EXPECT_TRUE(std::signbit(arctan(-0.0f)));
    EXPECT_EQ(arctan(-0.0f), 0.0f);
    EXPECT_FALSE(std::signbit(arctan(0.0f)));
    EXPECT_TRUE(std::isnan(arctan(std::nanf(""))));
}

TEST_F(NumericTest, ArctanBeyondOneTakesTheConstantsFromTheData) {
    putd(kAboveOne, 10.0);
    putd(kBelowMinusOne, -20.0);
    EXPECT_FLOAT_EQ(arctan(2.0f), static_cast<float>(10.0 - std::atan(0.5)));
    EXPECT_FLOAT_EQ(arctan(-2.0f), static_cast<float>(-20.0 - std::atan(-0.5)));
    EXPECT_FLOAT_EQ(arctan(0.5f), static_cast<float>(std::atan(0.5)));
}

TEST_F(NumericTest, HalfwordComesBackUnchanged) {
    const uint32_t rec = 0x80200000;
    put16(rec + 2, 0xAAAA);
    put16(rec + 6, 0xBBBB);
    for (uint32_t v : {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFEu, 0xFFFFu}) {
        put16(rec + 4, static_cast<uint16_t>(v));
        args({rec});
        run(game::boot::halfword_at_4_through_double);
        EXPECT_EQ(v0(), v);
    }
}

// The range routines the keyframe players use for their angle steps
// (float_wrap_centered and the period wrap it calls) and the floor and modf of the
// same library, with the bounds of a degree range [-180, 180) and a period of
// 360, over negative values and exact integers.
TEST_F(NumericTest, WrapFloorAndModfOverNegativesAndExactIntegers) {
    constexpr uint32_t kWrapPeriod = sym::float_wrap_period, kWrapDelta = sym::float_wrap_centered;
    constexpr uint32_t kModf = sym::double_modf, kFloor = sym::double_floor;
    const double bounds[] = {360, 360, -180, 180, 360, 180, 360};  // wrap_period_limit .. wrap_centered_shift
    for (uint32_t i = 0; i < 7; i++) putd(sym::wrap_period_limit + 8 * i, bounds[i]);
    auto wrap = [&](uint32_t fn, float x) { return game::GuestCall(rdram(), ctx()).f12(x).call(fn).f0(); };

    struct WrapCase {
        float x, period, delta;
    };
    const WrapCase wraps[] = {
        {0, 0, 0},
        {90, 90, 90},
        {-90, 270, -90},
        {180, 180, -180},
        {-180, 180, -180},
        {270, 270, -90},
        {-270, 90, 90},
        {360, 0, 0},
        {-360, 360, 0},
        {540, 180, -180},
        {-190, 170, 170},
        {1080, 0, 0},
        {-0.5f, 359.5f, -0.5f},
        {719.5f, 359.5f, -0.5f},
    };
    for (const auto& c : wraps) {
        EXPECT_EQ(wrap(kWrapPeriod, c.x), c.period) << c.x;
        EXPECT_EQ(wrap(kWrapDelta, c.x), c.delta) << c.x;
    }

    struct ModfCase {
        double x, floor, whole, fraction;
    };
    const ModfCase cases[] = {
        {-2.5, -3, -2, -0.5}, {-3, -3, -3, 0}, {-0.25, -1, 0, -0.25},      {0, 0, 0, 0},
        {2.75, 2, 2, 0.75},   {3, 3, 3, 0},    {1e6 + 0.5, 1e6, 1e6, 0.5},
    };
    const uint32_t out = 0x80280000;
    for (const auto& c : cases) {
        EXPECT_EQ(game::GuestCall(rdram(), ctx()).d12(c.x).call(kFloor).d0(), c.floor) << c.x;
        EXPECT_EQ(game::GuestCall(rdram(), ctx()).d12(c.x).a(2, out).call(kModf).d0(), c.fraction) << c.x;
        EXPECT_EQ(getd(out), c.whole) << c.x;
    }
    // Exact negative integers: the whole part keeps the sign, the fraction is -0.
    game::GuestCall(rdram(), ctx()).d12(-3.0).a(2, out).call(kModf);
    EXPECT_TRUE(std::signbit(ctx()->f0.d));
}

}  // namespace
}  // namespace anim_test
