// The look modes' shared routines: the look state taken from the camera, the
// stick turning the yaw and easing the pitch, the first-person points, and
// the animation steps with the timed status countdown.
#include "look_fixture.h"

namespace {

using camera_test::gs;

class LookStateTest : public camera_test::LookTest {
protected:
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint32_t kTimer = sym::field::player_status_timer;
    static constexpr uint32_t kFlags = sym::player_status_flags;
    static constexpr uint32_t kPoints = 0x80380000;  // eye x, y, z, target x, y, z

    void SetUp() override {
        LookTest::SetUp();
        putd(sym::look_pitch_divisor, 40.0);
        put8(gs(0x18), 1);
        animate_ = &fake(sym::model_animate);
        animate_ex_ = &fake(sym::model_animate_ex).records_stack(2);
    }
    void stick(int16_t x, int16_t y) {
        put16(gs(0xA2), static_cast<uint16_t>(x));
        put16(gs(0xA4), static_cast<uint16_t>(y));
    }
    void eye_and_target(uint32_t yaw, uint32_t pitch) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, yaw).a(1, pitch).a(2, kPoints).a(3, kPoints + 4).stack(4, kPoints + 8);
        c.stack(5, kPoints + 12).stack(6, kPoints + 16).stack(7, kPoints + 20).call(sym::look_eye_and_target);
    }

    testkit::Fake *animate_ = nullptr, *animate_ex_ = nullptr;
};

TEST_F(LookStateTest, CaptureCopiesTheCameraAndItsDistance) {
    set_view(1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 15.0f);
    call(sym::look_capture_camera);
    EXPECT_EQ(get16(kLook + 0x00), kYaw);
    EXPECT_EQ(get16(kLook + 0x02), kPitch);
    EXPECT_EQ(get16(kLook + 0x04), kRoll);
    EXPECT_EQ(get16(kLook + 0x06), kYaw);
    EXPECT_EQ(get16(kLook + 0x08), kPitch);
    const std::array<float, 3> eye = {1.0f, 2.0f, 3.0f}, at = {4.0f, 6.0f, 15.0f};
    EXPECT_EQ(floats3(kLook + 0x0C), eye);
    EXPECT_EQ(floats3(kLook + 0x18), at);
    EXPECT_EQ(getf(kLook + 0x24), 13.0f);
    ASSERT_EQ(angles_->count(), 2u);
    EXPECT_EQ(angles_->call(0).a[0], kLook);
    EXPECT_EQ(angles_->call(0).a[1], kLook + 2);
    EXPECT_EQ(angles_->call(1).a[0], kLook + 6);
    EXPECT_EQ(angles_->call(1).a[1], kLook + 8);
    EXPECT_EQ(roll_->call().a[0], kLook + 4);
}

TEST_F(LookStateTest, TheStickTurnsTheYawAndEasesThePitch) {
    struct Case {
        const char* what;
        int16_t stick_x, stick_y;
        int8_t sign;
        int16_t yaw, pitch, base;
        int16_t new_yaw, new_pitch;
    };
    const Case cases[] = {
        // Within the dead zone: the pitch eases one eighth back to its base.
        {"centred", 10, -10, 1, 100, 800, 0, 100, 700},
        {"sideways", 11, 0, 1, 100, 800, 0, 108, 800},
        {"sideways wraps", 11, 0, 1, 0x1FFE, 0, 0, 6, 0},
        {"left truncates toward zero", -11, 0, 1, 5, 0, 0, 0x1FFD, 0},
        {"up", 0, 80, 1, 100, 0, 0, 100, 512},
        {"up reversed", 0, 80, -1, 100, 0, 0, 100, -512},
        {"mostly sideways", 50, 20, 1, 100, 300, 0, 140, 300},
        {"mostly up", 20, 50, 1, 100, 0, 0, 100, 320},
        {"diagonal", 20, 20, 1, 100, 300, 0, 100, 300},
        // A step that would reach a quarter turn is dropped.
        {"reaches 2048", 0, 20, 1, 0, 2040, 1080, 0, 2040},
        {"beyond 2048", 0, 80, 1, 0, 2040, 0, 0, 2040},
        {"reaches -2048", 0, -20, 1, 0, -2040, -1080, 0, -2040},
        {"stops at 2047", 0, 20, 1, 0, 2046, 1030, 0, 2047},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stick(c.stick_x, c.stick_y);
        put8(gs(0x18), static_cast<uint8_t>(c.sign));
        put16(kLook + 8, static_cast<uint16_t>(c.base));
        put16(kPoints, static_cast<uint16_t>(c.yaw));
        put16(kPoints + 2, static_cast<uint16_t>(c.pitch));
        const auto before = snapshot();
        call(sym::look_angles_from_stick, {kPoints, kPoints + 2});
        EXPECT_EQ(static_cast<int16_t>(get16(kPoints)), c.new_yaw);
        EXPECT_EQ(static_cast<int16_t>(get16(kPoints + 2)), c.new_pitch);
        expect_only_changed(before, {{kPoints, kPoints + 8}});
        // The raw stick goes to text slot 8.
        const testkit::FakeCall& p = printf_->calls().back();
        EXPECT_EQ(p.a[0], 8u);
        EXPECT_EQ(p.a[1], 20u);
        EXPECT_EQ(p.a[2], 110u);
        EXPECT_EQ(p.a[3], sym::look_stick_format);
        EXPECT_EQ(static_cast<int32_t>(p.stack[0]), c.stick_x);
        EXPECT_EQ(static_cast<int32_t>(p.stack[1]), c.stick_y);
    }
}

TEST_F(LookStateTest, EyeAndTargetFromTheModelsHead) {
    struct Case {
        uint32_t yaw, pitch;
        std::array<float, 3> eye, target;
    };
    // The model at (10, 1, -20): the head point is 18 above it.
    const Case cases[] = {
        {0x0000, 0x0000, {7.0f, 19.0f, -20.0f}, {11.0f, 19.0f, -20.0f}},
        {0x0800, 0x0000, {10.0f, 19.0f, -23.0f}, {10.0f, 19.0f, -19.0f}},
        {0xFFFFF000, 0x0000, {13.0f, 19.0f, -20.0f}, {9.0f, 19.0f, -20.0f}},
        {0x0000, 0x0800, {10.0f, 16.0f, -20.0f}, {10.0f, 20.0f, -20.0f}},
        {0x0000, 0xFFFFF800, {10.0f, 22.0f, -20.0f}, {10.0f, 18.0f, -20.0f}},
    };
    set_player(10.0f, 1.0f, -20.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch);
        eye_and_target(c.yaw, c.pitch);
        EXPECT_EQ(floats3(kPoints), c.eye);
        EXPECT_EQ(floats3(kPoints + 12), c.target);
    }
}

TEST_F(LookStateTest, EyeAndTargetSumInDoublePrecision) {
    // 3 * cos 0x100 and its sum with x are rounded once, on the store.
    set_player(1.1f, 0.0f, 0.0f);
    eye_and_target(0x100, 0);
    const double c = static_cast<float>(std::cos(0x100 * 6.283185307179586 / 8192.0));
    EXPECT_EQ(getf(kPoints), static_cast<float>(static_cast<double>(1.1f) - c * (1.0 * 3.0)));
    EXPECT_EQ(getf(kPoints + 12), static_cast<float>(static_cast<double>(1.1f) + c * 1.0));
}

TEST_F(LookStateTest, AnimationStepsCountTheTimedStatusDown) {
    struct Case {
        const char* what;
        uint16_t flags;
        int16_t timer;
        uint16_t new_flags;
        int16_t new_timer;
    };
    const Case cases[] = {
        {"runs on", 0x2081, 5, 0x2081, 4},     {"last frame", 0x2081, 1, 0x0081, 0},
        {"already out", 0x2000, 0, 0x0000, 0}, {"below zero", 0x3000, -4, 0x1000, 0},
        {"no status", 0x0081, 7, 0x0081, 0},
    };
    put32(kAnim + 0x1C, 0x01680051);
    for (uint32_t routine : {sym::player_anim_run_to_end, sym::player_anim_step}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            put16(kFlags, c.flags);
            put16(kTimer, static_cast<uint16_t>(c.timer));
            call(routine, {kProcess, kList});
            EXPECT_EQ(get16(kFlags), c.new_flags);
            EXPECT_EQ(static_cast<int16_t>(get16(kTimer)), c.new_timer);
        }
    }
}

TEST_F(LookStateTest, AnimationStepsAndTheirAnswers) {
    put32(sym::field::field_offset_vector, 0x11111111);
    put32(sym::field::field_offset_vector + 4, 0x22222222);
    put32(sym::field::field_offset_vector + 8, 0x33333333);
    put32(kAnim + 0x1C, 0x01680051);
    // Short of the end: 1; in the frame the end is reached: 0.
    EXPECT_EQ(call(sym::player_anim_run_to_end, {kProcess, kList}), 1u);
    animate_ex_->returns(1);
    EXPECT_EQ(call(sym::player_anim_run_to_end, {kProcess, kList}), 0u);
    ASSERT_EQ(animate_ex_->count(), 2u);
    const testkit::FakeCall& ex = animate_ex_->call(0);
    const std::array<uint32_t, 6> want = {kList, kAnim, 0x11111111, 0x22222222, 0x33333333, 5};
    EXPECT_EQ((std::array<uint32_t, 6>{ex.a[0], ex.a[1], ex.a[2], ex.a[3], ex.stack[0], ex.stack[1]}), want);

    // The plain step answers what the animation routine answered; the plain
    // animation goes without the offset.
    animate_ex_->returns(7);
    EXPECT_EQ(call(sym::player_anim_step, {kProcess, kList}), 7u);
    EXPECT_EQ(animate_ex_->count(), 3u);
    put32(kAnim + 0x1C, 0x01680041);
    animate_->returns(3);
    EXPECT_EQ(call(sym::player_anim_step, {kProcess, kList}), 3u);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[0], kList);
    EXPECT_EQ(animate_->call().a[1], kAnim);
    EXPECT_EQ(animate_ex_->count(), 3u);
}

}  // namespace
