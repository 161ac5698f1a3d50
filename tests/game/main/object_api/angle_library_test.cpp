// The angle16 and angle10 library over tables generated from their rules.
#include <gtest/gtest.h>

#include <cmath>

#include "object_api_fixture.h"

namespace {

using object_api_test::kTwoPi;
using object_api_test::ObjectApiTest;

class AngleLibraryTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        put_angle_tables();
    }
    uint32_t atan16(float y, float x) {
        return game::GuestCall(rdram(), ctx()).f12(y).f14(x).call(sym::angle16_atan2).v0();
    }
    float float_result(uint32_t fn, uint32_t a) { return game::GuestCall(rdram(), ctx()).a(0, a).call(fn).f0(); }
};

TEST_F(AngleLibraryTest, Atan2QuadrantsAndItsSpecialVectors) {
    struct Case {
        float y, x;
        uint32_t angle;
    };
    const Case cases[] = {{0, 0, 0x2000}, {0, -1, 0x8000}, {-1, 0, 0xC000},  {1, 0, 0x4000},  {0, 1, 0},
                          {1, 1, 0x2000}, {1, -1, 0x6000}, {-1, -1, 0xA000}, {-1, 1, 0xE000}, {-0.0f, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        EXPECT_EQ(atan16(c.y, c.x), c.angle);
    }
    // Everywhere else within the table's rounding of the true angle.
    for (int k = 0; k < 64; k++) {
        const double t = k * kTwoPi / 64 + 0.05;
        const float y = static_cast<float>(3 * std::sin(t)), x = static_cast<float>(3 * std::cos(t));
        const double expected = std::fmod(std::atan2(y, x) + kTwoPi, kTwoPi) * 65536.0 / kTwoPi;
        double diff = std::fabs(static_cast<double>(atan16(y, x)) - expected);
        if (diff > 32768) diff = 65536 - diff;
        EXPECT_LE(diff, 2.0) << "k " << k;
    }
    EXPECT_EQ(call(sym::angle16_atan_ratio, {0x2000}), 0x2000u);
    EXPECT_EQ(call(sym::angle16_atan_ratio, {0}), 0u);
    EXPECT_EQ(call(sym::angle16_atan_ratio, {4096}),
              static_cast<uint32_t>(std::lround(std::atan(0.5) * 65536 / kTwoPi)));
}

TEST_F(AngleLibraryTest, Angle10Atan2RoundsAndWraps) {
    uint32_t result = 0;
    fake(sym::angle16_atan2).does([&](uint8_t*, MipsContext* c) { c->r2 = result; });
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x001F, 0}, {0x0020, 1}, {0xFFE0, 0}, {0x4000, 0x100}, {0xFFDF, 0x3FF}};
    for (const auto& [a16, a10] : cases) {
        result = a16;
        EXPECT_EQ(game::GuestCall(rdram(), ctx()).f12(1).f14(1).call(sym::angle10_atan2).v0(), a10) << a16;
    }
}

TEST_F(AngleLibraryTest, Angle10SineAndCosineByQuadrant) {
    for (uint32_t a = 0; a < 0x400; a += 7) {
        SCOPED_TRACE(a);
        const float s = float_result(sym::angle10_sin, a), c = float_result(sym::angle10_cos, a);
        EXPECT_NEAR(s, std::sin(a * kTwoPi / 1024), 1e-6);
        EXPECT_NEAR(c, std::cos(a * kTwoPi / 1024), 1e-6);
        EXPECT_EQ(float_result(sym::angle10_sin, a + 0x400), s);
        constexpr uint32_t kOut = 0x80300000;
        EXPECT_EQ(game::GuestCall(rdram(), ctx()).a(0, a).a(1, kOut).call(sym::angle10_sincos).f0(), s);
        EXPECT_EQ(getf(kOut), c);
    }
    // The negated table zeros, and the tangent where the cosine is zero.
    EXPECT_TRUE(std::signbit(float_result(sym::angle10_sin, 0x200)));
    const float c = float_result(sym::angle10_cos, 0x100);
    EXPECT_EQ(c, -static_cast<float>(std::cos(kTwoPi / 4)));
    putf(sym::sincos_table + 8 * 256 + 4, 0.0f);  // an exact zero cosine
    EXPECT_TRUE(std::signbit(float_result(sym::angle10_cos, 0x100)));
    EXPECT_EQ(float_result(sym::angle10_tan, 0x100), 0.0f);
    EXPECT_FLOAT_EQ(float_result(sym::angle10_tan, 0x80), 1.0f);
}

TEST_F(AngleLibraryTest, Angle16SinCosGoThroughTheLibraryInRadians) {
    auto& sin = fake(sym::float_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sin(c->f12.fl); });
    auto& cos = fake(sym::float_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::cos(c->f12.fl); });
    constexpr uint32_t kOut = 0x80300000;
    const float s = game::GuestCall(rdram(), ctx()).a(0, 0x12000).a(1, kOut).call(sym::angle16_sincos).f0();
    ASSERT_EQ(sin.count(), 1u);
    EXPECT_EQ(sin.call().f12, static_cast<float>(static_cast<double>(0.25f) * 3.141592653589793));
    EXPECT_EQ(cos.call().f12, sin.call().f12);
    EXPECT_EQ(s, std::sin(sin.call().f12));
    EXPECT_EQ(getf(kOut), std::cos(sin.call().f12));
    EXPECT_EQ(float_result(sym::angle16_tan, 0), 0.0f);
    fake(sym::float_cos).returns_f(0.0f);
    EXPECT_EQ(float_result(sym::angle16_tan, 0x4000), 0.0f) << "a zero cosine gives 0";
}

TEST_F(AngleLibraryTest, ArcsineEndsAndGeneralPath) {
    putf(sym::arcsine_limit, 1.5707964f);
    auto& atan = fake(sym::float_atan2).returns_f(0.5f);
    auto arcsine = [&](float x) { return game::GuestCall(rdram(), ctx()).f12(x).call(sym::arcsine_radians).f0(); };
    EXPECT_EQ(arcsine(1.0f), 1.5707964f);
    EXPECT_EQ(arcsine(-1.0f), 0.0f);
    EXPECT_EQ(atan.count(), 0u);
    EXPECT_EQ(arcsine(0.6f), 0.5f);
    ASSERT_EQ(atan.count(), 1u);
    EXPECT_EQ(atan.call().f12, 0.6f);
    EXPECT_EQ(atan.call().f14, std::sqrt(1.0f - 0.6f * 0.6f));
}

TEST_F(AngleLibraryTest, Vec2RotateTurnsBothCoordinatesFromTheOldValues) {
    constexpr uint32_t kX = 0x80300000, kY = 0x80300004;
    putf(kX, 2.0f), putf(kY, 1.0f);
    call(sym::vec2_rotate, {0x10800, kX, kY});  // a quarter turn; the high half ignored
    const float s = sin13(0x800), c = cos13(0x800);
    EXPECT_EQ(getf(kX), 2.0f * c - 1.0f * s);
    EXPECT_EQ(getf(kY), 2.0f * s + 1.0f * c);
    EXPECT_NEAR(getf(kX), -1.0f, 1e-6);
    EXPECT_NEAR(getf(kY), 2.0f, 1e-6);
}

}  // namespace
