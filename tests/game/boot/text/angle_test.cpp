// The angle routines over synthetic tables: the quarter-wave mapping of sine
// and cosine, the quadrants and table reads of the arctangent, and the
// thresholds and corrections of the arcsine and arccosine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "boot/text/utility.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using sym::angle_atan_table;
using sym::angle_sine_table;

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class AngleTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Sine entry i = i + 0.5, so each read shows its index; entry 0 is 0.
        for (uint32_t i = 0; i <= 0x800; i++) putf(sym::angle_sine_table + 4 * i, i == 0 ? 0.0f : i + 0.5f);
        // Arctangent entry i = i / 2, with a non-zero first entry so that
        // its reads show; the word after the table is a sentinel.
        for (uint32_t i = 0; i <= 0x800; i++) put16(sym::angle_atan_table + 2 * i, static_cast<uint16_t>(i / 2));
        put16(sym::angle_atan_table, 3);
        put16(sym::angle_atan_table + 2 * 0x801, 0x7FFF);
    }
    float trig(uint32_t fn, uint32_t angle) { return game::GuestCall(rdram(), ctx()).a(0, angle).call(fn).f0(); }
    int32_t atan2(float u, float v) {
        return static_cast<int32_t>(game::GuestCall(rdram(), ctx()).f12(u).f14(v).call(sym::angle_atan2).v0());
    }
    int32_t inverse(uint32_t fn, float x) {
        return static_cast<int32_t>(game::GuestCall(rdram(), ctx()).f12(x).call(fn).v0());
    }
};

TEST_F(AngleTest, SineAndCosineReadTheQuarterWaveWithTheSignBitFlipped) {
    struct Case {
        uint32_t angle;
        float sin, cos;
    };
    const Case cases[] = {
        {0, 0.0f, 2048.5f},
        {0x123, 0x123 + 0.5f, 0x800 - 0x123 + 0.5f},
        {0x800, 2048.5f, -0.0f},
        {0x923, 0x800 - 0x123 + 0.5f, -(0x123 + 0.5f)},
        {0x1000, -0.0f, -2048.5f},
        {0x1123, -(0x123 + 0.5f), -(0x800 - 0x123 + 0.5f)},
        {0x1800, -2048.5f, 0.0f},
        {0x1923, -(0x800 - 0x123 + 0.5f), 0x123 + 0.5f},
        {0x2123, 0x123 + 0.5f, 0x800 - 0x123 + 0.5f},         // a full turn more
        {0xFFFFF923, -(0x800 - 0x123 + 0.5f), 0x123 + 0.5f},  // -0x6DD: only 13 bits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits(trig(sym::angle_sin, c.angle)), bits(c.sin)) << std::hex << c.angle;
        EXPECT_EQ(bits(trig(sym::angle_cos, c.angle)), bits(c.cos)) << std::hex << c.angle;
    }
}

TEST_F(AngleTest, Atan2GivesTheQuadrantAndTheTableAngle) {
    // A[0] = 3, A[i] = i / 2; ratios 1/2 read A[1024] = 512, 1/3 A[682] = 341.
    struct Case {
        float u, v;
        int32_t angle;
    };
    const Case cases[] = {
        {0, 0, 1024},         {1, 1, 1024},
        {-1, -1, 5120},       {1, -1, 3072},
        {-1, 1, 7168},        {0, 1, 3},
        {-0.0f, 1, 3},        {0, -0.0f, 1024},  // negative zero counts as positive
        {1, 0, 2045},         {0, -1, 4093},
        {-1, 0, 6147},  // along the axes: A[0] shows
        {1, 2, 512},          {-1, 2, 8192 - 513},
        {1, -2, 4096 - 513},  {-1, -2, 4096 + 512},
        {2, 1, 1535},         {-2, 1, 8192 - 1536},
        {2, -1, 4096 - 1536}, {-2, -1, 4096 + 1535},
        {1, 3, 341},          {-3, 1, 8192 - (2048 - 341)},  // truncated ratio 682.67
        {1e-6f, 1, 3},        {-1e-6f, 1, 8192 - 3},         // index 0: no correction
    };
    for (const auto& c : cases) EXPECT_EQ(atan2(c.u, c.v), c.angle) << c.u << ", " << c.v;
}

TEST_F(AngleTest, Atan2WrapsAFullTurnToZeroAndNeverReadsPastTheTable) {
    put16(sym::angle_atan_table, 0);
    EXPECT_EQ(atan2(-1e-6f, 1), 0);  // 8192 - A[0]
    // A quotient that overflows single precision reads the last entry.
    EXPECT_EQ(atan2(1e38f, 2e38f), 1024);
    EXPECT_EQ(atan2(2e38f, 1e38f), 1023);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (auto [u, v] : {std::pair{nan, 1.0f}, {1.0f, nan}, {inf, 1.0f}, {1.0f, -inf}, {inf, inf}}) {
        const int32_t a = atan2(u, v);
        EXPECT_TRUE(a >= 0 && a < 0x2000) << u << ", " << v;
    }
}

class InverseTest : public AngleTest {
protected:
    void SetUp() override {
        AngleTest::SetUp();
        putd(sym::asin_zero_root, 1e-6);
        putd(sym::asin_zero_cosine, 1e-2);
        putd(sym::acos_zero_root, 1e-6);
        putd(sym::acos_zero_value, 1e-2);
        sqrtf_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        atan2_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = sext32(atan2_result_); });
    }
    testkit::Fake* sqrtf_ = nullptr;
    testkit::Fake* atan2_ = nullptr;
    uint32_t atan2_result_ = 0;
};

TEST_F(InverseTest, ArcsineEndsAtAQuarterTurnWhenTheCosineIsPracticallyZero) {
    auto& sqrtf = *sqrtf_;
    auto& atan = *atan2_;
    EXPECT_EQ(inverse(sym::angle_asin, 1.0f), 2048);
    EXPECT_EQ(inverse(sym::angle_asin, -1.0f), -2048);
    EXPECT_EQ(sqrtf.count(), 0u);  // 1 - x * x below the first threshold
    // 1 - x * x above the first threshold, its root below the second.
    EXPECT_EQ(inverse(sym::angle_asin, 0.99999f), 2048);
    EXPECT_EQ(inverse(sym::angle_asin, -0.99999f), -2048);
    EXPECT_EQ(sqrtf.count(), 2u);
    EXPECT_EQ(atan.count(), 0u);
}

TEST_F(InverseTest, ArcsineTakesTheAngleOfXOverTheCosineAndCorrectsIt) {
    auto& atan = *atan2_;
    auto& sqrtf = *sqrtf_;
    const float x = 0.6f;
    inverse(sym::angle_asin, x);
    ASSERT_EQ(sqrtf.count(), 1u);
    EXPECT_EQ(sqrtf.call().f12, static_cast<float>(1.0 - static_cast<double>(x) * x));  // in double, narrowed
    ASSERT_EQ(atan.count(), 1u);
    EXPECT_EQ(atan.call().f12, x);
    EXPECT_EQ(atan.call().f14, std::sqrt(sqrtf.call().f12));

    struct Case {
        uint32_t r;
        int32_t angle;
    };
    const Case cases[] = {{0, 0},     {1, 2},        {1023, 1024},  {1024, 1024},  {2048, 2048},
                          {8191, -1}, {7169, -1023}, {7168, -1023}, {6144, -2047}, {0x1000, -4096}};
    for (const auto& c : cases) {
        atan2_result_ = c.r;
        EXPECT_EQ(inverse(sym::angle_asin, x), c.angle) << c.r;
    }
}

TEST_F(InverseTest, ArccosineHandlesItsEndsAndTheQuarterTurnBeforeTheTable) {
    auto& atan = *atan2_;
    EXPECT_EQ(inverse(sym::angle_acos, 1.0f), 0);
    EXPECT_EQ(inverse(sym::angle_acos, -1.0f), 4096);
    EXPECT_EQ(inverse(sym::angle_acos, 0.99999f), 0);  // root below the second threshold
    EXPECT_EQ(inverse(sym::angle_acos, -0.99999f), 4096);
    EXPECT_EQ(inverse(sym::angle_acos, 0.0f), 2048);
    EXPECT_EQ(inverse(sym::angle_acos, -0.005f), 2048);  // |x| below the second threshold
    EXPECT_EQ(atan.count(), 0u);

    const float x = -0.6f;
    struct Case {
        uint32_t r, angle;
    };
    const Case cases[] = {{0, 0},       {1, 2},       {1023, 1024}, {1024, 1024}, {2048, 2048},
                          {2049, 2050}, {3071, 3072}, {3072, 3072}, {4096, 4096}, {0x2001, 2}};
    for (const auto& c : cases) {
        atan2_result_ = c.r;
        EXPECT_EQ(static_cast<uint32_t>(inverse(sym::angle_acos, x)), c.angle) << c.r;
    }
    ASSERT_EQ(atan.count(), std::size(cases));
    EXPECT_EQ(atan.call().f12, std::sqrt(static_cast<float>(1.0 - static_cast<double>(x) * x)));
    EXPECT_EQ(atan.call().f14, x);
}

// The routines over the true tables, computed here: sine and cosine agree with
// the library's at every angle, the inverse routines give back the angle to
// within a unit or two of the table's rounding.
class TrueTableTest : public testkit::GameTest {
protected:
    static constexpr double kPi = 3.14159265358979323846;
    static double radians(double a) { return a * 2.0 * kPi / 8192.0; }
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i <= 0x800; i++) {
            putf(sym::angle_sine_table + 4 * i, static_cast<float>(std::sin(radians(i))));
            const double a = std::atan(i / 2048.0) * 8192.0 / (2.0 * kPi);
            put16(sym::angle_atan_table + 2 * i, static_cast<uint16_t>(std::lround(a)));
        }
        putd(sym::asin_zero_root, 1e-6);
        putd(sym::asin_zero_cosine, 1e-3);
        putd(sym::acos_zero_root, 1e-6);
        putd(sym::acos_zero_value, 1e-3);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }
    float trig(uint32_t fn, uint32_t angle) { return game::GuestCall(rdram(), ctx()).a(0, angle).call(fn).f0(); }
    int32_t result(uint32_t fn, float u, float v = 0.0f) {
        return static_cast<int32_t>(game::GuestCall(rdram(), ctx()).f12(u).f14(v).call(fn).v0());
    }
    // The distance between two angles on the circle.
    static int32_t apart(int32_t a, int32_t b) {
        const int32_t d = ((a - b) % 8192 + 8192) % 8192;
        return d > 4096 ? 8192 - d : d;
    }
};

TEST_F(TrueTableTest, TrigonometryAgreesWithTheComputedTables) {
    for (uint32_t a = 0; a < 0x2000; a++) {
        EXPECT_NEAR(trig(sym::angle_sin, a), std::sin(radians(a)), 1e-6) << a;
        EXPECT_NEAR(trig(sym::angle_cos, a), std::cos(radians(a)), 1e-6) << a;
    }
    for (uint32_t a = 0; a < 0x2000; a += 7) {
        const float u = static_cast<float>(3.0 * std::sin(radians(a)));
        const float v = static_cast<float>(3.0 * std::cos(radians(a)));
        EXPECT_LE(apart(result(sym::angle_atan2, u, v), static_cast<int32_t>(a)), 2) << a;
    }
    for (int32_t a = -2000; a <= 2000; a += 37) {
        const float x = static_cast<float>(std::sin(radians(a)));
        EXPECT_LE(std::abs(result(sym::angle_asin, x) - a), 2) << a;
    }
    for (int32_t a = 10; a <= 4086; a += 37) {
        const float x = static_cast<float>(std::cos(radians(a)));
        EXPECT_LE(std::abs(result(sym::angle_acos, x) - a), 2) << a;
    }
}

}  // namespace
