// The field camera's settle step: the countdown and its weight, the heading,
// the reach, the look-at drift, the wall probe, the eye heights of the
// distance modes and the zoom view, the lead re-based and the heading handed
// to the controls.
#include "field_camera_fixture.h"

namespace {

using namespace camera_test;

class FieldCameraSettleTest : public FieldCameraTest {
protected:
    void SetUp() override {
        FieldCameraTest::SetUp();
        settle_scene();
    }
    // The standard scene with the camera not following the player.
    void settle_scene() {
        standard_scene();
        put8(gs(0x230), 0);
    }
    void expect_eye_xz(int32_t heading, float reach) {
        EXPECT_EQ(eye(0), look(0) - reach * wave(heading, false));
        EXPECT_EQ(eye(2), look(2) - reach * wave(heading, true));
    }
};

TEST_F(FieldCameraSettleTest, WeightGrowsAsTheCountdownRunsOut) {
    struct Case {
        const char* name;
        int32_t count;
        uint16_t yaw;
        float eye_x, eye_y;
        int32_t count_after;
        int16_t heading;
        float reach, eye_y_after;
    };
    const Case cases[] = {
        // w = 0.01: the heading turns by T / 800, the eye height by 0.01.
        {"first frame", 10, 0x400, -60.0f, 30.0f, 9, 1, 61.875f, 30.0f - 0.01f},
        {"reach within w/2 snaps", 10, 0x800, -75.004f, 25.0f, 9, 0, 75.0f, 25.0f},
        // w = 1.0: the heading turns by T / 8 up to 128 a frame.
        {"last frame", 1, 0x400, -60.0f, 30.0f, 0, 128, 61.875f, 29.0f},
        {"turn capped", 0, 0x000, -60.0f, 24.5f, 0, 128, 61.875f, 25.0f},
        {"turn capped the other way", 0, 0x1000, -60.0f, 24.5f, 0, -128, 61.875f, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle_scene();
        put32(sym::settle_count, static_cast<uint32_t>(c.count));
        set_player_yaw(c.yaw);
        put16(kAngles, c.yaw);
        putf(kView + 0x30, c.eye_x);
        putf(kView + 0x34, c.eye_y);
        put8(gs(0x234), 9);
        frame();
        EXPECT_EQ(static_cast<int32_t>(get32(sym::settle_count)), c.count_after);
        expect_eye_xz(c.heading, c.reach);
        EXPECT_EQ(eye(1), c.eye_y_after);
        // The heading goes to the controls.
        EXPECT_EQ(s16_at(gs(0x232)), c.heading);
        EXPECT_EQ(get8(gs(0x234)), 0u);
        EXPECT_EQ(get16(kAngles), c.yaw);
    }
}

TEST_F(FieldCameraSettleTest, CountdownWaitsWhileApproachingOrHardToKeep) {
    struct Case {
        const char* name;
        uint8_t approach, view_state;
        uint16_t kept_yaw, yaw;
        int32_t count_after;
        uint8_t view_state_after;
    };
    const Case cases[] = {
        {"approach", 1, 0, 0x800, 0x800, 11, 0},
        {"hard to keep", 0, 2, 0x7F0, 0x800, 11, 2},
        {"turned 0x11", 0, 2, 0x7EF, 0x800, 4, 0},
        {"turned back across 0", 0, 2, 0x0008, 0x1FF7, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle_scene();
        put32(sym::settle_count, 5);
        put8(sym::approach_active, c.approach);
        put8(gs(0x2AC), c.view_state);
        put16(kAngles, c.kept_yaw);
        set_player_yaw(c.yaw);
        putf(kView + 0x34, 30.0f);
        put16(gs(0x232), 0x555);
        putf(sym::lead_distance, 7.0f);
        frame();
        EXPECT_EQ(static_cast<int32_t>(get32(sym::settle_count)), c.count_after);
        EXPECT_EQ(get8(gs(0x2AC)), c.view_state_after);
        const bool worked = c.count_after < 11;
        EXPECT_EQ(getf(sym::lead_distance) == 7.0f, !worked);
        EXPECT_EQ(eye(1) == 30.0f, !worked);
        EXPECT_EQ(get16(kAngles), c.yaw);
        EXPECT_NE(get16(gs(0x232)), 0x555u);
    }
}

TEST_F(FieldCameraSettleTest, LookAtDriftsBackToTheHead) {
    struct Case {
        float look_y, look_y_after;
    };
    for (const Case& c : {Case{31.0f, 30.0f}, Case{15.5f, 15.5f}}) {
        SCOPED_TRACE(c.look_y);
        settle_scene();
        put32(sym::settle_count, 1);
        putf(kView + 0x40, c.look_y);
        frame();
        EXPECT_EQ(look(1), c.look_y_after);
    }
    EXPECT_EQ(probe2_->count(), 2u);  // only the wall probes
}

TEST_F(FieldCameraSettleTest, ZoomViewStopsTheLookAtBeforeAWall) {
    struct Case {
        const char* name;
        bool contact;
        float wall_z, look_z_after;
    };
    const Case cases[] = {
        {"no wall", false, 0.0f, 20.0f},
        {"wall cleared by half the offset", true, 30.0f, 20.0f},
        {"wall not cleared", true, 5.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle_scene();
        put8(sym::zoom_active, 1);
        put16(gs(0x9E), 0x0010);
        put32(sym::settle_count, 1);
        set_view(-60.0f, 25.0f, 0.0f, 0.0f, 15.0f, 40.0f);
        const size_t first = probe2_->count();
        if (c.contact) {
            probe2_hits(0.0f, 15.0f, c.wall_z);
        } else {
            probe2_->does(nullptr).returns(0);
        }
        frame();
        EXPECT_EQ(look(0), 0.0f);
        EXPECT_EQ(look(1), 15.0f);
        EXPECT_EQ(look(2), c.look_z_after);
        ASSERT_EQ(probe2_->count(), first + 2);             // then the zoom view's wall check in front of the eye
        const testkit::FakeCall& p = probe2_->call(first);  // from the head to the look-at point
        EXPECT_EQ(p.f12, 0.0f);
        EXPECT_EQ(p.f14, 15.0f);
        EXPECT_EQ(game::bits_f32(p.a[2]), 0.0f);
        EXPECT_EQ(game::bits_f32(p.stack[1]), 40.0f);
    }
}

TEST_F(FieldCameraSettleTest, ZoomViewSetsTheEyeAtTheZoomDistanceAndRaisesIt) {
    const float rise1 = 2.7f, rise2 = -3.9f;
    putf(sym::zoom_rise, rise1);
    putf(sym::zoom_rise + 4, rise2);
    struct Case {
        uint32_t anim;
        float last_eye_x;
        double eye_y;  // from e = 25 and b = 29
    };
    const double e = 25.0, b = 29.0;
    const Case cases[] = {
        {0x48, -10.0f, e + 0.25 * (b - e)},
        {0x49, -30.0f, e + 0.25 * (b - e)},
        {0x4A, -10.0f, e + ((b - ((20.0 - 10.0) * rise1 + 20.0)) - e) * 0.125},
        {0x4A, -30.0f, e + ((b - 20.0) - e) * 0.25},
        {0x4B, -10.0f, e + ((10.0 + rise2 * (20.0 - 10.0) + b) - e) * 0.125},
        {0x4B, -30.0f, e + ((b + 10.0) - e) * 0.25},
        {0x10, -30.0f, 27.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.anim << " " << c.last_eye_x);
        settle_scene();
        set_player(0.0f, 4.0f, 0.0f);
        set_prev(0.0f, 4.0f, 0.0f);
        set_view(-60.0f, 27.0f, 0.0f, 0.0f, 19.0f, 0.0f);
        set_copies(c.last_eye_x, 25.0f, 0.0f, 0.0f, 19.0f, 0.0f);
        put8(sym::zoom_active, 1);
        put16(sym::heading_bias, 0x40);
        put16(gs(0x9E), 0x0010);
        set_anim(c.anim);
        set_player_yaw(0x400);  // T = 0x400 - 0x40
        put32(sym::settle_count, 1);
        putf(kAngles + 4, 37.5f);
        const size_t lines = printf_->count();
        frame();
        // w = 1: the heading reaches F - bias in one frame; the frame end then
        // blends the eye half-way with the last frame's.
        const float x = 0.0f - 37.5f * wave(0x3C0, false), z = 0.0f - 37.5f * wave(0x3C0, true);
        EXPECT_EQ(eye(0), static_cast<float>(c.last_eye_x + (x - c.last_eye_x) * 0.5));
        EXPECT_EQ(eye(2), static_cast<float>(0.0 + (z - 0.0) * 0.5));
        EXPECT_EQ(s16_at(gs(0x232)), 0x3C0);
        EXPECT_EQ(eye(1), static_cast<float>(c.eye_y));
        ASSERT_EQ(printf_->count(), lines + 1);
        const testkit::FakeCall& line = printf_->calls().back();
        EXPECT_EQ(line.a[0], 8u);
        EXPECT_EQ(line.a[1], 20u);
        EXPECT_EQ(line.a[2], 110u);
        EXPECT_EQ(line.a[3], sym::field_camera_zoom_format);
        EXPECT_EQ(line.stack[0], 2u);
        EXPECT_EQ(line.stack[1], static_cast<uint32_t>(-3));
    }
}

TEST_F(FieldCameraSettleTest, WallBehindTheLookAtPullsTheEyeIn) {
    struct Case {
        const char* name;
        float eye_x, wall_x;
        float reach;
    };
    const Case cases[] = {
        {"near the probe's end: blend", -60.0f, -64.875f, (2.0f * (60.0f + 0.5f) + (5.0f - 2.0f) * 61.875f) / 5.0f},
        {"far, at the wall reach", -60.0f, -30.0f, 75.0f},
        {"far, beyond the wall reach", -70.0f, -30.0f, 69.5f},
        {"far, short of the wall reach", -50.0f, -30.0f, 50.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle_scene();
        put32(sym::settle_count, 1);
        putf(kView + 0x30, c.eye_x);
        const size_t first = probe2_->count();
        probe2_hits(c.wall_x, 25.0f, 0.0f);
        frame();
        expect_eye_xz(0, c.reach);
        ASSERT_EQ(probe2_->count(), first + 1);
        const testkit::FakeCall& p = probe2_->call(first);
        const float w0 = -c.eye_x, w1 = static_cast<float>(w0 - (w0 - 75.0) * 0.125);
        EXPECT_EQ(p.f12, 0.0f);
        EXPECT_EQ(p.f14, 15.0f);
        EXPECT_EQ(game::bits_f32(p.a[3]), static_cast<float>(0.0f - 1.0f * (w1 + 5.0)));
        EXPECT_EQ(game::bits_f32(p.stack[0]), 25.0f);  // the eye height
    }
}

TEST_F(FieldCameraSettleTest, EyeMovesToTheHeightOfANewDistanceMode) {
    struct Case {
        float last_eye_y;
        float eye_y_after;
        uint8_t active_after;
    };
    // Distance mode 2: the eye height 15 above the usual 25. With w = 0.01
    // the distance-mode height then moves the eye by 0.01 more.
    const Case cases[] = {{33.0f, 33.875f + 0.01f, 1}, {39.95f, 40.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_eye_y);
        settle_scene();
        put8(sym::distance_mode, 2);
        put8(sym::height_change_active, 1);
        put32(sym::settle_count, 10);
        putf(kProcess + 0x94, c.last_eye_y);
        frame();
        EXPECT_EQ(eye(1), c.eye_y_after);
        EXPECT_EQ(get8(sym::height_change_active), c.active_after);
    }
}

TEST_F(FieldCameraSettleTest, LeadIsRebasedOnTheLookAt) {
    for (uint16_t yaw : {0x400, 0xC00}) {  // T > 0, T < 0
        SCOPED_TRACE(yaw);
        settle_scene();
        put32(sym::settle_count, 1);
        set_player_yaw(yaw);
        put16(kAngles, yaw);
        set_view(-60.0f, 25.0f, 0.0f, 3.0f, 15.0f, 4.0f);
        frame();
        EXPECT_EQ(look(0), 2.8125f);
        EXPECT_EQ(look(2), 3.75f);
        EXPECT_EQ(getf(sym::lead_offset), 2.8125f);
        EXPECT_EQ(getf(sym::lead_offset + 4), 3.75f);
        EXPECT_EQ(getf(sym::lead_distance), yaw == 0x400 ? -4.6875f : 4.6875f);
    }
}

}  // namespace
