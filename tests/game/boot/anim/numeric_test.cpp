// The arctangent by continued fraction and the halfword read through a double.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

constexpr uint32_t kAboveOne = 0x8004C810;
constexpr uint32_t kBelowMinusOne = 0x8004C818;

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
    for (float x : {-1000.0f, -3.0f, -2.0f, -1.5f, -1.0f, -0.75f, -0.1f, 0.0f, 1e-6f, 0.3f, 0.5f, 1.0f, 1.0001f,
                    2.0f, 7.0f, 12345.0f, 1e30f}) {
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

}  // namespace
}  // namespace anim_test
