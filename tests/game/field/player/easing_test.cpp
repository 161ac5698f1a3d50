// The player's easing toward a point and the status and button predicate.
#include <gtest/gtest.h>

#include "free_control_fixture.h"

namespace free_control_test {
namespace {

class ButtonTestTest : public FreeControlTest {};

TEST_F(ButtonTestTest, CompanionBitOrBWhileIdleOrMoving) {
    struct Case {
        uint16_t status, pressed;
        uint32_t result;
    };
    const Case cases[] = {
        {0x0020, 0x0000, 1}, {0xFFFF, 0x0000, 1}, {0x0080, 0x4000, 1}, {0x0800, 0xC000, 1},
        {0x0880, 0x8000, 0}, {0x0000, 0x4000, 0}, {0x775F, 0x4000, 0}, {0x0080, 0x0000, 0},
    };
    for (const Case& c : cases) {
        put16(kStatus, c.status);
        pad(0x4000, c.pressed);
        EXPECT_EQ(call(sym::field::player_status_button_test), c.result) << std::hex << c.status << " " << c.pressed;
    }
}

class EaseTest : public FreeControlTest {
protected:
    // Eases toward (x, z) at distance d behind the angle given in the low half
    // of the stack word.
    void ease(float x, float z, float d, uint32_t angle_word) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = 99.0f;
        args({0, 0, f32_bits(z), f32_bits(d)});
        ctx()->f12.fl = x;
        put32(static_cast<uint32_t>(ctx()->r29) + 0x10, angle_word);
        run_at(sym::field::player_ease_toward_point);
    }
};

TEST_F(EaseTest, MovesAQuarterOfTheWayAndTurnsAQuarter) {
    place(1.0f, 5.0f, 3.0f);
    put16(kModel + 0x12, 0x100);
    auto& sin = fake(sym::angle_sin).returns_f(0.5f);
    auto& cos = fake(sym::angle_cos).returns_f(0.75f);
    const auto before = snapshot();
    ease(10.0f, 20.0f, 1.0f, 0xABCD0400);
    ASSERT_EQ(sin.count(), 1u);
    ASSERT_EQ(cos.count(), 1u);
    EXPECT_EQ(sin.call().a[0], 0x400u);
    EXPECT_EQ(cos.call().a[0], 0x400u);
    EXPECT_EQ(getf(kModel + 4), 3.125f);    // 1 + (9.5 - 1) / 4
    EXPECT_EQ(getf(kModel + 12), 7.0625f);  // 3 + (19.25 - 3) / 4
    EXPECT_EQ(get16(kModel + 0x12), 0x1C0);
    expect_only_changed(before, {{kModel + 4, kModel + 8}, {kModel + 12, kModel + 0x14}});
}

TEST_F(EaseTest, YawTakesTheSignedShortWayAndIsNotWrapped) {
    struct Case {
        uint16_t yaw, angle, result;
    };
    const Case cases[] = {
        {0x0000, 0x1000, 0xFC00},  // half a turn counts as -0x1000
        {0x1F00, 0x0100, 0x1F80},  // across the wrap
        {0x1FF0, 0x0030, 0x2000},  // leaves the 13-bit range
        {0x0010, 0x000F, 0x000F},  // 15.75 truncates toward zero
        {0xFFF0, 0xFFF1, 0xFFF1},  // -15.75 truncates toward zero
        {0x0800, 0x0800, 0x0800},
    };
    trig(0.0f, 0.0f);
    for (const Case& c : cases) {
        put16(kModel + 0x12, c.yaw);
        ease(0.0f, 0.0f, 0.0f, c.angle);
        EXPECT_EQ(get16(kModel + 0x12), c.result) << std::hex << c.yaw << " -> " << c.angle;
    }
}

TEST_F(EaseTest, ThePointLiesDistanceDBehindTheAngle) {
    place(0.0f, 0.0f, 0.0f);
    trig(0.6f, -0.8f);
    ease(2.0f, -1.0f, 5.0f, 0);
    EXPECT_EQ(getf(kModel + 4), static_cast<float>(static_cast<double>(2.0f - 5.0f * 0.6f) * 0.25));
    EXPECT_EQ(getf(kModel + 12), static_cast<float>(static_cast<double>(-1.0f - 5.0f * -0.8f) * 0.25));
    EXPECT_EQ(getf(kModel + 8), 0.0f);
}

}  // namespace
}  // namespace free_control_test
