// The light table's colours and direction, and the float vector routines.
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

class LightsTest : public UiTest {
protected:
    uint32_t record(uint32_t n) const { return sym::light_table + 24 * n; }
};

TEST_F(LightsTest, SettersWriteBothCopiesAndNoPadding) {
    for (uint32_t i = 0; i < 24; i++) put8(record(3) + i, 0xAA);
    call(sym::light_set_ambient, {0x103, 0x101, 0x02, 0x303});
    call(sym::light_set_color, {3, 4, 5, 6});
    call(sym::light_set_direction, {3, 0xFF, 0x80, 0x7F});
    EXPECT_EQ(get_bytes(record(3), 24),
              (std::vector<uint8_t>{1, 2, 3, 0xAA, 1,    2,    3,    0xAA, 4,    5,    6,    0xAA,
                                    4, 5, 6, 0xAA, 0xFF, 0x80, 0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(get8(record(2) + 23), 0u);
    EXPECT_EQ(get8(record(4)), 0u);
}

TEST_F(LightsTest, AddsStartFromTheCopyAndWrap) {
    put_bytes(record(0), {9, 9, 9, 0xAA, 0, 100, 250, 0xAA, 9, 9, 9, 0xAA, 10, 20, 30, 0xAA});
    call(sym::light_add_ambient, {0, 0xFF, 0x80, 10});   // -1, -128, +10
    call(sym::light_add_color, {0x100, 0x7F, 0, 0xF6});  // +127, 0, -10
    EXPECT_EQ(get_bytes(record(0), 16),
              (std::vector<uint8_t>{255, 228, 4, 0xAA, 255, 228, 4, 0xAA, 137, 20, 20, 0xAA, 137, 20, 20, 0xAA}));
}

class VectorsTest : public UiTest {
protected:
    static constexpr uint32_t kV = 0x80360000, kW = 0x80360010, kR = 0x80360030;
    void SetUp() override {
        UiTest::SetUp();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }
    void put_vec(uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    std::vector<float> vec(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }
};

TEST_F(VectorsTest, ToUnit) {
    struct Case {
        std::vector<float> in, out;
        uint32_t result;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{1, 0, 0}, {1, 0, 0}, 1},
        {{3, 4, 0}, {3 * (1.0f / 5.0f), 4 * (1.0f / 5.0f), 0}, 1},
        {{0, -2, 0}, {0, -1, 0}, 1},
        {{1e-30f, 0, 0}, {1e-30f, 0, 0}, 0},  // the square underflows: taken as a zero vector
    };
    for (const Case& c : cases) {
        put_vec(kV, c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(call(sym::vec3_to_unit, {kV}), c.result) << c.in[0];
        EXPECT_EQ(vec(kV), c.out) << c.in[0];
    }
    put_vec(kV, 3, 4, 0);
    call(sym::vec3_to_unit, {kV});
    EXPECT_NEAR(getf(kV), 0.6f, 1e-7);
    EXPECT_NEAR(getf(kV + 4), 0.8f, 1e-7);
}

TEST_F(VectorsTest, SetLengthScaleAddAndDistance) {
    put_vec(kV, 0, 2, 0);
    EXPECT_EQ(call(sym::vec3_set_length, {kV, game::f32_bits(5.0f)}), 1u);
    EXPECT_EQ(vec(kV), (std::vector<float>{0, 5, 0}));
    put_vec(kV, 0, 0, 0);
    EXPECT_EQ(call(sym::vec3_set_length, {kV, game::f32_bits(5.0f)}), 0u);
    EXPECT_EQ(vec(kV), (std::vector<float>{0, 0, 0}));
    put_vec(kV, 1, -2, 0.5f);
    call(sym::vec3_scale, {kV, game::f32_bits(-4.0f)});
    EXPECT_EQ(vec(kV), (std::vector<float>{-4, 8, -2}));
    put_vec(kW, 1, 1, 1);
    call(sym::vec3_add, {kV, kW, kR});
    EXPECT_EQ(vec(kR), (std::vector<float>{-3, 9, -1}));
    call(sym::vec3_add, {kV, kW, kW});  // into one of its inputs
    EXPECT_EQ(vec(kW), (std::vector<float>{-3, 9, -1}));
    put_vec(kV, 1, 2, 3);
    put_vec(kW, 4, -2, 15);
    game::GuestCall c(rdram(), ctx());
    EXPECT_EQ(c.a(0, kV).a(1, kW).call(sym::vec3_distance_between).f0(), 13.0f);
}

}  // namespace
