// Matrix builders against hand-computed matrices, the fixed-point layout, the
// arctangent's quadrants and the range routines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "boot/gu/gu.h"
#include "boot/process/matrix.h"
#include "boot/text/utility.h"
#include "boot_fixture.h"

namespace boot_process_test {
namespace {
using Mat = std::array<float, 16>;

constexpr uint32_t kOut = 0x80280000;
constexpr uint32_t kOut2 = 0x80280100;
constexpr uint32_t kFixed = 0x80280200;

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class MatrixTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // Quarter-wave sine table: entry 0x800 is exactly 1.
        for (uint32_t i = 0; i <= 0x800; i++) {
            putf(sym::angle_sine_table + 4 * i, static_cast<float>(std::sin(i * (std::numbers::pi / 2) / 2048.0)));
        }
    }
    Mat get_mat(uint32_t a) const {
        Mat m;
        for (int i = 0; i < 16; i++) m[i] = getf(a + 4 * i);
        return m;
    }
    void put_mat(uint32_t a, const Mat& m) {
        for (int i = 0; i < 16; i++) putf(a + 4 * i, m[i]);
    }
    // Calls a builder with register words and stack words.
    void build(uint32_t fn, std::vector<uint32_t> words) {
        game::GuestCall c(rdram(), ctx());
        for (unsigned i = 0; i < words.size(); i++) c.a(i, words[i]);
        const gpr sp = ctx()->r29;
        c.call(fn);
        EXPECT_EQ(ctx()->r29, sp);
    }
    float callf(uint32_t fn, float x, float y = 0) {
        game::GuestCall c(rdram(), ctx());
        return c.f12(x).f14(y).call(fn).f0();
    }
    double calld(uint32_t fn, double x, uint32_t a2 = 0) {
        game::GuestCall c(rdram(), ctx());
        return c.d12(x).a(2, a2).call(fn).d0();
    }
    static uint32_t a16(int v) { return static_cast<uint32_t>(v); }
};

const Mat kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(MatrixTest, QuarterTurnsGiveExactRotations) {
    struct Case {
        uint32_t fn;
        int a, b, c;
        Mat want;
    };
    const Case cases[] = {
        {sym::mtxf_rotate_xyz, 0, 0, 0, kIdentity},
        {sym::mtxf_rotate_zyx, 0, 0, 0, kIdentity},
        {sym::mtxf_rotate_xyz, 0x2000, -0x2000, 0x12000, kIdentity},  // only the low 13 bits count
        {sym::mtxf_rotate_xyz, 0x800, 0, 0, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {sym::mtxf_rotate_xyz, 0, 0, 0x800, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {sym::mtxf_rotate_xyz, 0, 0x1000, 0, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
        {sym::mtxf_rotate_zyx, 0, 0x800, 0, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {sym::mtxf_rotate_zyx, 0x800, 0, 0, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // X then Y (xyz): a point on +Y goes to +Z, then to +X.
        {sym::mtxf_rotate_xyz, 0x800, 0x800, 0, {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // Z then Y then X (zyx) of the same angles is a different matrix.
        {sym::mtxf_rotate_zyx, 0x800, 0x800, 0, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        put_mat(kOut, Mat{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        build(c.fn, {kOut, a16(c.a), a16(c.b), a16(c.c)});
        EXPECT_EQ(get_mat(kOut), c.want) << std::hex << c.fn << " " << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(MatrixTest, XyzAndNegatedZyxAreInverses) {
    std::mt19937 rng(7);
    for (int n = 0; n < 50; n++) {
        const int a = static_cast<int16_t>(rng()), b = static_cast<int16_t>(rng()), c = static_cast<int16_t>(rng());
        build(sym::mtxf_rotate_xyz, {kOut, a16(a), a16(b), a16(c)});
        build(sym::mtxf_rotate_zyx, {kOut2, a16(-a), a16(-b), a16(-c)});
        const Mat m = get_mat(kOut), r = get_mat(kOut2);
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                float s = 0;
                for (int k = 0; k < 3; k++) s += m[4 * i + k] * r[4 * k + j];
                ASSERT_NEAR(s, i == j ? 1.0f : 0.0f, 2e-6f) << a << " " << b << " " << c;
            }
        }
    }
}

// Arbitrary angles against the product of the three elementary rotations,
// multiplied out here in double: Rx·Ry·Rz for xyz, Rz·Ry·Rx for zyx.
TEST_F(MatrixTest, RotationsEqualTheProductOfTheirElementaryRotations) {
    using M3 = std::array<std::array<double, 3>, 3>;
    auto sc = [&](int angle) {
        game::GuestCall c(rdram(), ctx());
        const double s = c.a(0, a16(angle)).call(sym::angle_sin).f0();
        const double co = c.a(0, a16(angle)).call(sym::angle_cos).f0();
        return std::pair<double, double>{s, co};
    };
    auto rx = [&](int t) {
        auto [s, c] = sc(t);
        return M3{{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    };
    auto ry = [&](int t) {
        auto [s, c] = sc(t);
        return M3{{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    };
    auto rz = [&](int t) {
        auto [s, c] = sc(t);
        return M3{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
    };
    auto mul = [](const M3& a, const M3& b) {
        M3 r{};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) r[i][j] += a[i][k] * b[k][j];
        return r;
    };
    auto expect = [&](const Mat& got, const M3& want, const char* name, int a, int b, int c) {
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++)
                EXPECT_NEAR(got[4 * i + j], want[i][j], 2e-6) << name << " " << a << " " << b << " " << c;
            EXPECT_EQ(got[4 * i + 3], 0.0f);
        }
        EXPECT_EQ((std::array<float, 4>{got[12], got[13], got[14], got[15]}), (std::array<float, 4>{0, 0, 0, 1}));
    };
    const int angles[][3] = {{0x155, 0x2AB, 0x3C1}, {-0x7A3, 0x1234, 0x0999}, {0x0C00, -0x0321, 0x1F00}};
    for (const auto& t : angles) {
        build(sym::mtxf_rotate_xyz, {kOut, a16(t[0]), a16(t[1]), a16(t[2])});
        expect(get_mat(kOut), mul(mul(rx(t[0]), ry(t[1])), rz(t[2])), "xyz", t[0], t[1], t[2]);
        build(sym::mtxf_rotate_zyx, {kOut, a16(t[0]), a16(t[1]), a16(t[2])});
        expect(get_mat(kOut), mul(mul(rz(t[2]), ry(t[1])), rx(t[0])), "zyx", t[0], t[1], t[2]);
    }
}

TEST_F(MatrixTest, TranslateRotateLeavesTheYTranslationUnrotated) {
    struct Case {
        int u, v, w;
        float x, y, z;
        std::array<float, 4> row3;
    };
    const Case cases[] = {
        {0, 0, 0, 1.5f, -2, 3, {1.5f, -2, 3, 1}},
        {0x800, 0, 0, 0, 5, 0, {0, 5, 5, 1}},  // fully rotated the point would be (0, 0, 5)
        {0, 0x800, 0, 1, 2, 3, {3, 2, -1, 1}},
    };
    for (const auto& c : cases) {
        build(sym::mtxf_translate_rotate_zyx, {kOut, bits(c.x), bits(c.y), bits(c.z), a16(c.u), a16(c.v), a16(c.w)});
        build(sym::mtxf_rotate_zyx, {kOut2, a16(c.u), a16(c.v), a16(c.w)});
        const Mat m = get_mat(kOut), r = get_mat(kOut2);
        for (int i = 0; i < 12; i++) EXPECT_EQ(m[i], r[i]) << i;
        EXPECT_EQ((std::array<float, 4>{m[12], m[13], m[14], m[15]}), c.row3) << c.u << " " << c.v;
    }
    // The stack angles are the low halfwords of their slots.
    build(sym::mtxf_translate_rotate_zyx, {kOut, bits(0), bits(5), bits(0), 0xABCD0800u, 0x12340000u, 0});
    EXPECT_EQ(getf(kOut + 0x38), 5.0f);
}

TEST_F(MatrixTest, FixedPointTruncatesTowardZeroAndSplitsHalves) {
    struct Case {
        float f;
        uint16_t hi, lo;
    };
    const Case cases[] = {
        {1.0f, 0x0001, 0x0000},
        {-0.5f, 0xFFFF, 0x8000},
        {-1.5f, 0xFFFE, 0x8000},
        {1.5f, 0x0001, 0x8000},
        {-1.0f - 1.0f / 131072, 0xFFFF, 0x0000},  // -65536.5 truncates to -65536, not -65537
        {-1.0f / 131072, 0x0000, 0x0000},
        {1.0f / 65536, 0x0000, 0x0001},
        {-1.0f / 65536, 0xFFFF, 0xFFFF},
        {32767.0f, 0x7FFF, 0x0000},
        {-32768.0f, 0x8000, 0x0000},
        {40000.0f, 0x7FFF, 0xFFFF},  // out of range
    };
    Mat m{};
    for (size_t i = 0; i < std::size(cases); i++) m[i] = cases[i].f;
    put_mat(kOut, m);
    build(sym::mtxf_to_fixed, {kOut, kFixed});
    for (size_t i = 0; i < 16; i++) {
        const uint16_t hi = i < std::size(cases) ? cases[i].hi : 0, lo = i < std::size(cases) ? cases[i].lo : 0;
        EXPECT_EQ(get16(kFixed + 2 * i), hi) << i;
        EXPECT_EQ(get16(kFixed + 0x20 + 2 * i), lo) << i;
    }
    // Each word holds two consecutive elements, the first in its upper half.
    EXPECT_EQ(get32(kFixed), 0x0001FFFFu);
    EXPECT_EQ(get32(kFixed + 0x20), 0x00008000u);
}

TEST_F(MatrixTest, ScaleRowsAndColumnsInPlace) {
    const Mat m{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    put_mat(kOut, m);
    build(sym::mtxf_scale_rows, {kOut, kOut2, bits(2), bits(3), bits(4), bits(4)});
    EXPECT_EQ(get_mat(kOut2), (Mat{2, 4, 6, 8, 15, 18, 21, 24, 36, 40, 44, 48, 13, 14, 15, 16}));
    build(sym::mtxf_scale_columns, {kOut, kOut, bits(2), bits(3), bits(4), bits(4)});
    EXPECT_EQ(get_mat(kOut), (Mat{2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 26, 42, 60, 16}));
    put_mat(kOut, m);
    build(sym::mtxf_scale_rows, {kOut, kOut, bits(1), bits(1), bits(1), bits(1)});
    EXPECT_EQ(get_mat(kOut), m);
}

TEST_F(MatrixTest, ScaleRotateTranslateInFloatAndFixedLayout) {
    // Scale, then a quarter turn about X, then move.
    build(sym::mtxf_scale_rotate_translate,
          {kOut, a16(0x800), 0, 0, bits(2), bits(0.5f), bits(-1.25f), bits(10), bits(-3.5f), bits(0.25f)});
    EXPECT_EQ(get_mat(kOut), (Mat{2, 0, 0, 0, 0, 0, 0.5f, 0, 0, 1.25f, 0, 0, 10, -3.5f, 0.25f, 1}));

    build(sym::mtx_scale_rotate_translate,
          {kFixed, 0, 0, 0, bits(2), bits(0.5f), bits(-1.25f), bits(10), bits(-3.5f), bits(0.25f)});
    const uint16_t want_hi[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFE, 0, 10, 0xFFFC, 0, 1};
    const uint16_t want_lo[16] = {0, 0, 0, 0, 0, 0x8000, 0, 0, 0, 0, 0xC000, 0, 0, 0x8000, 0x4000, 0};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(get16(kFixed + 2 * i), want_hi[i]) << i;
        EXPECT_EQ(get16(kFixed + 0x20 + 2 * i), want_lo[i]) << i;
    }

    // The same from a transform record.
    const uint32_t rec = 0x80281000;
    putf(rec + 0x04, 10);
    putf(rec + 0x08, -3.5f);
    putf(rec + 0x0C, 0.25f);
    put16(rec + 0x10, 0);
    put16(rec + 0x12, 0);
    put16(rec + 0x14, 0);
    putf(rec + 0x18, 2);
    putf(rec + 0x1C, 0.5f);
    putf(rec + 0x20, -1.25f);
    const uint32_t other = kFixed + 0x100;
    build(sym::mtx_from_transform, {other, rec});
    EXPECT_EQ(get_bytes(other, 64), get_bytes(kFixed, 64));

    // And the fixed translate-rotate is the float one converted.
    build(sym::mtx_translate_rotate_zyx, {other, bits(1), bits(2), bits(3), a16(0x800), a16(0x800), 0});
    build(sym::mtxf_translate_rotate_zyx, {kOut, bits(1), bits(2), bits(3), a16(0x800), a16(0x800), 0});
    build(sym::mtxf_to_fixed, {kOut, kFixed});
    EXPECT_EQ(get_bytes(other, 64), get_bytes(kFixed, 64));
}

TEST_F(MatrixTest, Atan2PicksTheTableEntryAndTheQuadrant) {
    for (uint32_t i = 0; i <= 512; i++) putf(sym::atan_table + 4 * i, std::atan(i / 512.0f));
    const double pi = std::numbers::pi;
    putd(sym::atan_complement, pi / 2);
    putf(sym::atan_diagonal, static_cast<float>(pi / 4));
    putd(sym::atan_quadrant_xpos_yneg, pi);
    putd(sym::atan_quadrant_xneg_yneg, pi);
    putd(sym::atan_quadrant_xneg_ypos, 2 * pi);
    auto t = [&](int i) { return getf(sym::atan_table + 4 * i); };
    const float diag = static_cast<float>(pi / 4);
    struct Case {
        float x, y, want;
    };
    const Case cases[] = {
        {1, 2, t(256)},
        {1, 3, t(170)},  // 170.67 truncated
        {2, 1, static_cast<float>(pi / 2 - t(256))},
        {-1, 2, static_cast<float>(2 * pi - t(256))},
        {1, -2, static_cast<float>(pi - t(256))},
        {-1, -2, static_cast<float>(t(256) + pi)},
        {3, 3, diag},
        {0, 0, diag},
        {-3, 3, static_cast<float>(2 * pi - diag)},
        {0, 5, t(0)},
    };
    for (const auto& c : cases) EXPECT_EQ(callf(sym::float_atan2, c.x, c.y), c.want) << c.x << " " << c.y;
}

TEST_F(MatrixTest, WrapPeriodAndWrapCentered) {
    putd(sym::wrap_period_limit, 8.0);
    putd(sym::wrap_period, 8.0);
    putd(sym::wrap_centered_low, -4.0);
    putd(sym::wrap_centered_high, 4.0);
    putd(sym::wrap_centered_reduce, 8.0);
    putd(sym::wrap_centered_shift_from, 4.0);
    putd(sym::wrap_centered_shift, 8.0);
    struct Case {
        float x, want;
    };
    const Case period[] = {
        {3.3f, 3.3f},        {-8, 8}, {-4, 4}, {20, 4}, {8, 0}, {-0.5f, 7.5f},
        {8e6f, 7864320.0f},   // quotient 1000000 wraps to 16960
        {320000, 524288.0f},  // quotient 40000 wraps to -25536
    };
    for (const auto& c : period) EXPECT_EQ(callf(sym::float_wrap_period, c.x), c.want) << c.x;
    EXPECT_EQ(bits(callf(sym::float_wrap_period, -0.0f)), 0x80000000u);  // in range: returned as it is

    const Case centered[] = {{3, 3}, {-4, -4}, {5, -3}, {-5, 3}, {13, -3}, {4, -4}, {-12, -4}};
    for (const auto& c : centered) EXPECT_EQ(callf(sym::float_wrap_centered, c.x), c.want) << c.x;
}

TEST_F(MatrixTest, DoubleModfFloorAndCeil) {
    const uint32_t out = 0x80282000;
    EXPECT_EQ(calld(sym::double_modf, -2.5, out), -0.5);
    EXPECT_EQ(getd(out), -2.0);
    EXPECT_EQ(calld(sym::double_modf, 7.25, out), 0.25);
    EXPECT_EQ(getd(out), 7.0);
    struct Case {
        uint32_t fn;
        double x, want;
    };
    const Case cases[] = {
        {sym::double_floor, -2.5, -3.0}, {sym::double_floor, -3.0, -3.0},  {sym::double_floor, 2.5, 2.0},
        {sym::double_floor, 0.0, 0.0},   {sym::double_ceil, 2.5, 3.0},     {sym::double_ceil, -2.5, -2.0},
        {sym::double_ceil, 3.0, 3.0},    {sym::double_floor, -0.25, -1.0},
    };
    for (const auto& c : cases) {
        const auto before = snapshot();
        EXPECT_EQ(calld(c.fn, c.x), c.want) << std::hex << c.fn << " " << c.x;
        expect_only_changed(before, {});  // only its own stack frame
    }
}

}  // namespace
}  // namespace boot_process_test
