// The camera's yaw, pitch and roll read from the view and the up vector built
// from them, and the roll turned by steps.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

class OrientationTest : public CameraShotTest {
protected:
    static constexpr uint32_t kOut = 0x80500000;

    std::pair<uint16_t, uint16_t> angles() {
        call(sym::camera_get_angles, {kOut, kOut + 2});
        return {get16(kOut), get16(kOut + 2)};
    }
    uint16_t roll_from_up(uint16_t yaw, uint16_t pitch) {
        call(sym::camera_roll_from_up, {yaw, pitch, get32(kUp), get32(kUp + 4), get32(kUp + 8), kOut});
        return get16(kOut);
    }
    uint32_t turn_roll(uint32_t target, uint32_t step) {
        return call(sym::camera_roll_approach, {kUp, kUp + 4, kUp + 8, target, step});
    }
};

TEST_F(OrientationTest, YawAndSignedPitchOfTheView) {
    struct Case {
        V3 at;
        uint16_t yaw, pitch;
    };
    const Case cases[] = {
        {{10.0f, 0.0f, 0.0f}, 0x000, 0x000},    {{0.0f, 0.0f, 10.0f}, 0x800, 0x000},
        {{-10.0f, 10.0f, 0.0f}, 0x1000, 0x400}, {{10.0f, -10.0f, 0.0f}, 0x000, 0xFC00},
        {{0.0f, 10.0f, 0.0f}, 0x400, 0x800},  // straight up: the zero vector's yaw
        {{0.0f, -10.0f, 0.0f}, 0x400, 0xF800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        set_view({1.0f, 2.0f, 3.0f}, {1.0f + c.at.x, 2.0f + c.at.y, 3.0f + c.at.z});
        const auto [yaw, pitch] = angles();
        EXPECT_EQ(yaw, c.yaw);
        EXPECT_EQ(pitch, c.pitch);
    }
}

TEST_F(OrientationTest, UpVectorOfYawPitchAndRoll) {
    struct Case {
        uint16_t yaw, pitch, roll;
        V3 up;
    };
    const Case cases[] = {
        {0, 0, 0, {0.0f, 1.0f, 0.0f}},
        {0, 0, 0x800, {0.0f, 0.0f, 1.0f}},
        {0x800, 0, 0x800, {-1.0f, 0.0f, 0.0f}},
        {0, 0x800, 0, {-1.0f, 0.0f, 0.0f}},  // looking straight up, the up vector points back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        set_up(c.yaw, c.pitch, c.roll);
        expect_near3(get3(kUp), c.up, 1e-6f);
    }
}

TEST_F(OrientationTest, RollComesBackFromTheUpVector) {
    const uint16_t yaws[] = {0, 0x345, 0x1C00}, pitches[] = {0, 0x200, 0xFE00}, rolls[] = {0, 0x155, 0x1F00, 0x0FFF};
    for (uint16_t yaw : yaws) {
        for (uint16_t pitch : pitches) {
            for (uint16_t roll : rolls) {
                SCOPED_TRACE(testing::Message() << yaw << " " << pitch << " " << roll);
                set_up(yaw, pitch, roll);
                EXPECT_EQ(roll_from_up(yaw, pitch), roll);
            }
        }
    }
}

TEST_F(OrientationTest, PresentRollIsMeasuredAlongTheView) {
    // Looking along +z and a little down: yaw 0x800, pitch -0x200.
    const float down = static_cast<float>(std::tan(0x200 * 6.283185307179586 / 8192.0));
    set_view({0.0f, 0.0f, 0.0f}, {0.0f, -10.0f * down, 10.0f});
    set_up(0x800, 0xFE00, 0x0123);
    EXPECT_EQ(present_roll(), 0x0123);
}

TEST_F(OrientationTest, RollTurnsByStepsOntoItsTarget) {
    set_view({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    set_up(0, 0, 0x100);
    EXPECT_EQ(turn_roll(0x200, 0x40), 1u);
    EXPECT_EQ(present_roll(), 0x140);
    EXPECT_EQ(turn_roll(0x200, 0x100), 0u);  // a step past the target ends on it
    EXPECT_EQ(present_roll(), 0x200);
    // Bits above the 13-bit angle do not count.
    EXPECT_EQ(turn_roll(0x2200, 0x40), 0u);
    EXPECT_EQ(present_roll(), 0x200);

    const auto before = snapshot();
    EXPECT_EQ(turn_roll(0x400, 0), 0u);
    expect_only_changed(before, {});
}

TEST_F(OrientationTest, StepOfTheWrongSignTurnsTheLongWay) {
    set_view({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    set_up(0, 0, 0x100);
    EXPECT_EQ(turn_roll(0x200, 0xFFC0), 1u);  // -0x40
    EXPECT_EQ(present_roll(), 0x0C0);
    int calls = 1;
    while (turn_roll(0x200, 0xFFC0) != 0 && calls < 200) calls++;
    // 0x1F00 the long way at 0x40 a call: 123 turning calls, then the one
    // that ends on the target.
    EXPECT_EQ(calls, 123);
    EXPECT_EQ(present_roll(), 0x200);
}

}  // namespace
}  // namespace camera_shot_test
