// The debug free camera's frames: speed, turning, flying, the look-at point,
// the display pages, the wall probe, shots and the measurement.
#include "camera_mode_fixture.h"

namespace {

using namespace camera_test;

class FreeCameraTest : public CameraModeTest {
protected:
    static constexpr uint32_t kYaw = sym::free_camera_state, kPitch = sym::free_camera_state + 4,
                              kRollState = sym::free_camera_state + 8, kDistance = sym::free_camera_state + 0x10;

    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_marker();
        for (uint32_t i = 0; i < 7; i++) putf(sym::free_camera_speeds + 4 * i, 0.5f * static_cast<float>(i));
        put8(sym::free_camera_speed_index, 4);  // speed 2.0, turning step 32
        putf(kDistance, 10.0f);
        putf(sym::free_camera_fov_ceiling, 120.0f);
        set_view(100.0f, 5.0f, 200.0f, 110.0f, 5.0f, 200.0f);
        set_player(100.0f, 0.0f, 300.0f);
    }
    void frame(uint16_t pressed, uint16_t held = 0, uint16_t stick = 0) {
        put16(gs(0x80), pressed);
        put16(gs(0x7E), held);
        put16(gs(0x86), stick);
        run_handler(sym::free_camera_update);
    }
    int16_t s16_at(uint32_t a) const { return static_cast<int16_t>(get16(a)); }
    void expect_eye(float x, float y, float z) {
        EXPECT_EQ(getf(kView + 0x30), x);
        EXPECT_EQ(getf(kView + 0x34), y);
        EXPECT_EQ(getf(kView + 0x38), z);
    }
    void expect_look(float x, float y, float z) {
        EXPECT_EQ(getf(kView + 0x3C), x);
        EXPECT_EQ(getf(kView + 0x40), y);
        EXPECT_EQ(getf(kView + 0x44), z);
    }
};

TEST_F(FreeCameraTest, SpeedIndexStaysWithinTheTable) {
    struct Case {
        uint8_t index;
        uint16_t pressed;
        uint8_t expected;
    };
    const Case cases[] = {
        {6, 0x8000, 6}, {0, 0x4000, 0}, {3, 0xC000, 3}, {2, 0x8000, 3}, {2, 0x4000, 1}, {6, 0xC000, 5}, {0, 0xC000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.index) << " " << c.pressed);
        put8(sym::free_camera_speed_index, c.index);
        frame(c.pressed);
        EXPECT_EQ(get8(sym::free_camera_speed_index), c.expected);
    }
}

TEST_F(FreeCameraTest, TurningWrapsTheYawAndBoundsThePitch) {
    struct Case {
        int16_t yaw, pitch;
        uint16_t held;
        int16_t yaw_after, pitch_after;
    };
    const Case cases[] = {
        {0x1FF0, 0, 0x01, 0x0010, 0},  // right by 32 past a full turn
        {0, 0, 0x02, 0x1FE0, 0},       // left by 32 below 0
        {0x100, 0, 0x03, 0x100, 0},    // both: no turn
        {0, 2020, 0x08, 0, 2020},      // 2048 - 32 is not above 2020
        {0, 2000, 0x08, 0, 2032},     {0, -2020, 0x04, 0, -2020}, {0, -2000, 0x04, 0, -2032},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.held);
        put16(kYaw, static_cast<uint16_t>(c.yaw));
        put16(kPitch, static_cast<uint16_t>(c.pitch));
        frame(0, c.held);
        EXPECT_EQ(s16_at(kYaw), c.yaw_after);
        EXPECT_EQ(s16_at(kPitch), c.pitch_after);
    }
    // A step of 16: pitch 2040 with C-up stays (2048 - 16 is not above 2040).
    put8(sym::free_camera_speed_index, 2);
    put16(kPitch, 2040);
    frame(0, 0x08);
    EXPECT_EQ(s16_at(kPitch), 2040);
}

TEST_F(FreeCameraTest, FlyingMovesTheEyeAndTheLookAtFollows) {
    put16(kYaw, 0);
    put16(kPitch, 0);
    frame(0, 0, 0x800);  // forward along yaw 0: +x
    expect_eye(102.0f, 5.0f, 200.0f);
    expect_look(112.0f, 5.0f, 200.0f);

    frame(0, 0x20, 0x100);  // right (yaw + 0x800: +z) and up
    expect_eye(102.0f, 7.0f, 202.0f);
    frame(0, 0x10, 0x600);  // down (back, -x) and left (-z)
    expect_eye(100.0f, 5.0f, 200.0f);

    // Pitched a quarter turn up, the look-at point is straight above.
    put16(kPitch, 0x800);
    frame(0);
    expect_look(100.0f, 15.0f, 200.0f);
    // The control heading follows the view.
    atan2_answers_ = {0x0456};
    frame(0);
    EXPECT_EQ(get16(gs(0x232)), 0x0456u);
    const testkit::FakeCall& heading = atan2_->calls().back();
    EXPECT_EQ(heading.f12, 0.0f);
}

TEST_F(FreeCameraTest, PagesCycleAndAdjust) {
    const uint8_t pages[] = {1, 2, 3, 1};
    for (uint8_t page : pages) {
        frame(0x400);
        EXPECT_EQ(get8(sym::free_camera_page), page);
    }

    // Page 1: the field of view, within 1 and the ceiling.
    putf(kView + 0x1C, 119.5f);
    frame(0, 0x200);
    EXPECT_EQ(getf(kView + 0x1C), 120.5f);
    frame(0, 0x200);
    EXPECT_EQ(getf(kView + 0x1C), 120.5f);
    putf(kView + 0x1C, 1.0f);
    frame(0, 0x100);
    EXPECT_EQ(getf(kView + 0x1C), 1.0f);
    auto lines = prints_in_slot(7);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()->a[1], 20u);
    EXPECT_EQ(lines.back()->a[2], 100u);
    EXPECT_EQ(lines.back()->a[3], sym::free_camera_fov_format);
    EXPECT_EQ(lines.back()->stack[0], 1u);

    // Page 2: the roll by the turning step, and the up vector in thousandths.
    put8(sym::free_camera_page, 2);
    put16(kRollState, 0x10);
    putf(kView + 0x48, -0.5f);
    putf(kView + 0x4C, 0.8666f);
    putf(kView + 0x50, 0.0f);
    frame(0, 0x200);
    EXPECT_EQ(get16(kRollState), 0x1FF0u);
    lines = prints_in_slot(7);
    EXPECT_EQ(lines.back()->a[3], sym::free_camera_up_format);
    EXPECT_EQ(lines.back()->stack[0], static_cast<uint32_t>(-500));
    EXPECT_EQ(lines.back()->stack[1], 866u);
    EXPECT_EQ(lines.back()->stack[2], 0u);
    EXPECT_EQ(lines.back()->stack[3], 0x1FF0u);
    EXPECT_EQ(up_->calls().back().a[2], 0x1FF0u);

    // Page 3: the marker.
    put8(sym::free_camera_page, 3);
    frame(0, 0x100);
    EXPECT_EQ(marker_visible(), 1u);
    EXPECT_EQ(prints_in_slot(7).back()->stack[0], sym::free_camera_marker_shown);
    frame(0, 0x200);
    EXPECT_EQ(marker_visible(), 0u);
    EXPECT_EQ(prints_in_slot(7).back()->stack[0], sym::free_camera_marker_hidden);

    // Any other page prints nothing there.
    put8(sym::free_camera_page, 0);
    const size_t printed = prints_in_slot(7).size();
    frame(0, 0x300);
    EXPECT_EQ(prints_in_slot(7).size(), printed);
}

TEST_F(FreeCameraTest, MarkerAndPlayerAngleLine) {
    frame(0);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kMarkerSlot + 0x04 + 4 * i), getf(kView + 0x3C + 4 * i));
    // The player is a quarter turn off the view: the cosine is 0.
    ASSERT_EQ(acos_->count(), 1u);
    EXPECT_EQ(acos_->call().f12, 0.0f);
    const auto lines = prints_in_slot(8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->a[1], 20u);
    EXPECT_EQ(lines[0]->a[2], 110u);
    EXPECT_EQ(lines[0]->a[3], sym::free_camera_angle_format);
    EXPECT_EQ(lines[0]->stack[0], 0xFFFFF800u);  // the angle as a signed halfword
}

TEST_F(FreeCameraTest, WallProbeStopsTheEyeButNotTheLookAt) {
    put16(kYaw, 0);
    put16(kPitch, 0);
    frame(0x800, 0, 0x800);  // switch the probe on while flying forward
    EXPECT_EQ(get8(sym::free_camera_wall_probe), 1u);
    ASSERT_EQ(probe_->count(), 1u);
    EXPECT_EQ(probe_->call().f12, 100.0f);
    EXPECT_EQ(game::bits_f32(probe_->call().a[3]), 102.0f);
    expect_eye(102.0f, 5.0f, 200.0f);  // no contact

    probe_->does([this](uint8_t*, MipsContext* c) {
        putf(gs(0x374), 103.0f);
        putf(gs(0x378), 5.0f);
        putf(gs(0x37C), 200.0f);
        c->r2 = 1;
    });
    frame(0, 0, 0x800);
    expect_eye(103.0f, 5.0f, 200.0f);
    expect_look(114.0f, 5.0f, 200.0f);  // from the eye before the probe

    frame(0x800);
    EXPECT_EQ(get8(sym::free_camera_wall_probe), 0u);
    EXPECT_EQ(probe_->count(), 2u);
}

TEST_F(FreeCameraTest, ShotsAreTakenAndMeasured) {
    auto& measure = fake(sym::free_camera_measure);
    pend(3);
    frame(0);
    EXPECT_EQ(get8(gs(0x2AD)), 0u);
    EXPECT_EQ(get8(gs(0x2B5)), 0u);
    expect_eye(100.0f, 5.0f, 200.0f);
    EXPECT_EQ(measure.count(), 0u);

    pend(1);
    frame(0);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(apply_->call().a[0], 1u);
    EXPECT_EQ(measure.count(), 1u);
    EXPECT_EQ(finish_->count(), 1u);

    pend(2);
    const size_t printed = printf_->count();
    frame(0, 0, 0x800);
    EXPECT_EQ(transition_or_enter_->count(), 1u);
    EXPECT_EQ(printf_->count(), printed);  // the frame ends at once
    expect_eye(100.0f, 5.0f, 200.0f);

    // The transition measures on arrival only.
    step_->returns(1);
    run_handler(sym::free_camera_transition);
    EXPECT_EQ(measure.count(), 1u);
    EXPECT_EQ(enter_->count(), 0u);
    step_->returns(0);
    run_handler(sym::free_camera_transition);
    EXPECT_EQ(measure.count(), 2u);
    ASSERT_EQ(enter_->count(), 1u);
    EXPECT_EQ(enter_->call().a[1], sym::free_camera_update);
}

TEST_F(FreeCameraTest, MeasureTakesYawPitchAndDistances) {
    set_view(0.0f, 0.0f, 0.0f, 3.0f, -12.0f, 4.0f);
    atan2_answers_ = {0x0333, 0x1F00};
    run_at(sym::free_camera_measure);
    ASSERT_EQ(atan2_->count(), 2u);
    EXPECT_EQ(atan2_->call(0).f12, 4.0f);  // (dz, dx)
    EXPECT_EQ(atan2_->call(0).f14, 3.0f);
    EXPECT_EQ(atan2_->call(1).f12, -12.0f);  // (dy, horizontal)
    EXPECT_EQ(atan2_->call(1).f14, 5.0f);
    EXPECT_EQ(get16(kYaw), 0x0333u);
    EXPECT_EQ(s16_at(kPitch), static_cast<int16_t>(0xFF00));  // 0x1F00 taken as negative
    EXPECT_EQ(getf(sym::free_camera_state + 0x0C), 5.0f);
    EXPECT_EQ(getf(kDistance), 13.0f);
}

TEST_F(FreeCameraTest, NoMarkerIsLeftAlone) {
    put32(kCamera + 0x10, 0);
    put8(sym::free_camera_page, 3);
    const auto before = snapshot({{kMarker, kMarker + 0x200}});
    frame(0, 0x100);
    expect_only_changed(before, {});
    EXPECT_EQ(prints_in_slot(7).back()->stack[0], sym::free_camera_marker_hidden);
}

}  // namespace
