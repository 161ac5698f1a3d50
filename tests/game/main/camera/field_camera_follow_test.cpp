// The field camera's follow step: jumps, the look-at and eye heights, the
// lead, the reach, the turn-around push-out, the swing and the heading hold.
#include "field_camera_fixture.h"

namespace {

using namespace camera_test;

class FieldCameraFollowTest : public FieldCameraTest {
protected:
    void SetUp() override {
        FieldCameraTest::SetUp();
        standard_scene();
    }
    // The player moved from prev to its position: S and D of the frame.
    void move(float from_x, float from_y, float x, float y) {
        set_prev(from_x, from_y, 0.0f);
        set_player(x, y, 0.0f);
    }
    float cos_of(uint32_t a) const { return static_cast<float>(std::cos((a & 0x1FFF) * 6.283185307179586 / 8192.0)); }
    float sin_of(uint32_t a) const { return static_cast<float>(std::sin((a & 0x1FFF) * 6.283185307179586 / 8192.0)); }
};

TEST_F(FieldCameraFollowTest, JumpAnimationWithARiseOfTwoStartsTheJump) {
    struct Case {
        uint32_t anim;
        float rise;
        uint8_t view_state, jump, view_state_after;
        float look_y;
    };
    const Case cases[] = {
        {0x3F, 2.0f, 2, 1, 0, 15.5f},                                                       // rises by 0.5
        {0x3E, 1.99f, 2, 0, 0, static_cast<float>(15.0 + ((1.99f + 15.0f) - 15.0) / 2.0)},  // half-way
        {0x10, 2.0f, 2, 0, 2, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.anim << " " << c.rise);
        standard_scene();
        putd(sym::K_look_rate, 0.0);
        put8(sym::jump_active, 0);
        put8(gs(0x2AC), c.view_state);
        set_anim(c.anim);
        move(0.0f, 0.0f, 0.0f, c.rise);
        frame();
        EXPECT_EQ(get8(sym::jump_active), c.jump);
        EXPECT_EQ(get8(gs(0x2AC)), c.view_state_after);
        EXPECT_EQ(look(1), c.look_y);
    }
}

TEST_F(FieldCameraFollowTest, JumpRaisesTheLookAtByHalfAUnitAFrameAndFallsAreFollowed) {
    putd(sym::K_look_rate, 0.0);
    set_anim(0x40);
    const float expected[] = {15.5f, 16.0f, 16.5f, 17.0f, 17.5f, 18.0f, 18.5f};
    float x = 0.0f;
    set_prev(x, 0.0f, 0.0f);
    for (float y : expected) {
        x += 1.0f;
        set_player(x, 4.0f, 0.0f);
        frame();
        EXPECT_EQ(look(1), y);
    }
    EXPECT_EQ(get8(sym::jump_active), 0u);  // half the rise left was 0.5
    EXPECT_EQ(get8(sym::look_y_settling), 0u);
    set_player(x + 1.0f, 0.0f, 0.0f);
    frame();
    EXPECT_EQ(look(1), 16.75f);
}

TEST_F(FieldCameraFollowTest, EyeHeightEasesLimitsOrSnapsToItsTarget) {
    struct Case {
        const char* name;
        uint32_t anim;
        float from_x, y;  // the player moves from (from_x, 0) to (0, y)
        float eye_y, last_eye_y;
        uint8_t settling, height_change, approach;
        float eye_y_after;
        uint8_t settling_after, height_change_after;
    };
    const double eased = 33.0 + (25.0 - 33.0) * 0.125;
    const Case cases[] = {
        {"animation 0x11 eases", 0x11, 0.0f, -0.5f, 40.0f, 33.0f, 1, 0, 0,
         static_cast<float>(33.0 + (24.5 - 33.0) * 0.125), 0, 0},
        {"no step: no rate", 0x10, 0.0f, -0.5f, 30.0f, 30.0f, 0, 0, 0, 30.0f, 0, 0},
        {"no step, on target", 0x10, 0.0f, -0.5f, 24.5f, 30.0f, 1, 0, 0, 24.5f, 0, 0},
        {"rate", 0x10, -1.0f, 0.0f, 30.0f, 30.0f, 0, 0, 0, 30.0f - 0.8f, 0, 0},
        {"approach rate", 0x10, -1.0f, 0.0f, 30.0f, 30.0f, 0, 0, 1, 30.0f - 0.4f, 0, 0},
        {"crossed while settling", 0x10, -1.0f, 0.5f, 25.2f, 30.0f, 1, 0, 0, 25.5f, 0, 0},
        {"far while settling", 0x10, -1.0f, 0.0f, 40.0f, 30.0f, 1, 1, 0, 40.0f, 0, 1},
        {"height change", 0x10, -1.0f, 0.0f, 30.0f, 33.0f, 1, 1, 0, static_cast<float>(eased), 1, 1},
        {"height change done", 0x10, -1.0f, 0.0f, 30.0f, 25.05f, 1, 1, 0,
         static_cast<float>(25.05f + (25.0 - 25.05f) * 0.125), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standard_scene();
        set_anim(c.anim);
        move(c.from_x, 0.0f, 0.0f, c.y);
        putf(kView + 0x34, c.eye_y);
        putf(kProcess + 0x94, c.last_eye_y);
        put8(sym::eye_y_settling, c.settling);
        put8(sym::height_change_active, c.height_change);
        put8(sym::approach_active, c.approach);
        frame();
        EXPECT_EQ(eye(1), c.eye_y_after);
        EXPECT_EQ(get8(sym::eye_y_settling), c.settling_after);
        EXPECT_EQ(get8(sym::height_change_active), c.height_change_after);
    }
}

TEST_F(FieldCameraFollowTest, LookAtHeightIsRateLimitedAndEndsTheApproach) {
    // S = 1: the look-at height moves by at most 0.5 after its half-way step.
    struct Case {
        float last_look_y, eye_y;
        float look_y_after;
        uint8_t approach_after;
    };
    const Case cases[] = {{25.0f, 30.0f, 19.5f, 1}, {5.0f, 30.0f, 10.5f, 1}, {15.5f, 25.0f, 15.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_look_y);
        standard_scene();
        move(-1.0f, 0.0f, 0.0f, 0.0f);
        putf(kProcess + 0xA0, c.last_look_y);
        put8(sym::approach_active, 1);
        put8(sym::eye_y_settling, 1);
        put8(sym::look_y_settling, 1);
        putf(kView + 0x34, c.eye_y);
        frame();
        EXPECT_EQ(look(1), c.look_y_after);
        EXPECT_EQ(get8(sym::approach_active), c.approach_after);
    }
}

TEST_F(FieldCameraFollowTest, LeadStepGrowsWithTheRun) {
    // F = H = 0: the lead target is 0, the lead distance -100 steps toward
    // it; S = 2.
    putd(sym::K_lead_rate, 0.3);
    struct Case {
        const char* name;
        int32_t sign, run;
        uint16_t debug_held;
        float ld;
        float ld_after;
        int32_t run_after;
    };
    const Case cases[] = {
        {"run starts", -1, 7, 0, -100.0f, -100.0f, 0},
        {"frame 5", 1, 4, 0, -100.0f, -99.5f, 5},
        {"frame 19", 1, 18, 0, -100.0f, static_cast<float>(-100.0f + 19 / 10.0 * 2.0 * 0.5), 19},
        {"frame 20", 1, 19, 0, -100.0f, static_cast<float>(-100.0f + 0.3 * 2.0), 20},
        {"fixed step", 1, 3, 0x8000, -100.0f, -99.25f, 4},
        {"near: half the gap", 1, 30, 0, -0.2f, -0.2f + 0.2f * 0.5f, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standard_scene();
        move(-2.0f, 0.0f, 0.0f, 0.0f);
        put32(sym::lead_sign, static_cast<uint32_t>(c.sign));
        put32(sym::lead_run, static_cast<uint32_t>(c.run));
        put16(gs(0x7E), c.debug_held);
        putf(sym::lead_distance, c.ld);
        frame();
        EXPECT_EQ(getf(sym::lead_distance), c.ld_after);
        EXPECT_EQ(static_cast<int32_t>(get32(sym::lead_run)), c.run_after);
        EXPECT_EQ(get32(sym::lead_sign), 1u);
        // The lead lies across the view (heading H - 0x800), and the look-at
        // point goes a quarter of the way to the player plus the lead.
        EXPECT_EQ(getf(sym::lead_offset), 0.0f);
        EXPECT_EQ(getf(sym::lead_offset + 4), -c.ld_after);
        EXPECT_EQ(look(2), -c.ld_after * 0.25f);
    }
}

TEST_F(FieldCameraFollowTest, MarkerTwoShowsTheLeadPoint) {
    set_player_yaw(0x400);  // F = 0x400
    move(-1.0f, 0.0f, 0.0f, 0.0f);
    unrotate_->does([this](uint8_t* r, MipsContext* c) {
        putf(static_cast<uint32_t>(c->r7), 3.0f);
        putf(dirura::mem_u32(r, static_cast<uint32_t>(c->r29) + 16), -4.0f);
    });
    frame();
    ASSERT_EQ(unrotate_->count(), 1u);
    const testkit::FakeCall& u = unrotate_->call();
    EXPECT_EQ(u.a[0], 0x800u);  // 0x800 - H
    EXPECT_EQ(game::bits_f32(u.a[1]), static_cast<float>(60.0 / 75.0 * 18.0 * cos_of(0xC00)));
    EXPECT_EQ(game::bits_f32(u.a[2]), 0.0f);
    EXPECT_EQ(getf(kMarker2Slot + 0x04), 3.0f);
    EXPECT_EQ(getf(kMarker2Slot + 0x08), look(1));
    EXPECT_EQ(getf(kMarker2Slot + 0x0C), -4.0f);
}

TEST_F(FieldCameraFollowTest, LongReachIsPulledInAndAFarOneSkipsTheEyeClearing) {
    struct Case {
        float eye_x, eye_x_after;
        size_t clears;
    };
    for (const Case& c : {Case{-120.0f, -112.5f, 1}, Case{-160.0f, -142.5f, 0}, Case{-90.0f, -90.0f, 1}}) {
        SCOPED_TRACE(c.eye_x);
        standard_scene();
        move(-1.0f, 0.0f, 0.0f, 0.0f);
        putf(kView + 0x30, c.eye_x);
        const size_t clears = clear_->count();
        frame();
        EXPECT_EQ(eye(0), c.eye_x_after);
        EXPECT_EQ(eye(2), 0.0f);
        EXPECT_EQ(clear_->count() - clears, c.clears);
    }
}

TEST_F(FieldCameraFollowTest, PlayerRunningAtTheCameraPushesAndSwingsTheEye) {
    // F = 0x1000 (facing the camera), S = 0.5, W = 30 with the stick pushed.
    set_player_yaw(0x1800);
    move(0.5f, 0.0f, 0.0f, 0.0f);
    putf(kView + 0x30, -30.0f);
    put16(gs(0xA4), 80);
    frame();
    // Pushed a quarter of the way out to 60 - 20 = 40, then swung along
    // F - 0x800 by S × q × gain = 0.25.
    EXPECT_EQ(eye(0), -32.5f);
    EXPECT_EQ(eye(2), 0.25f);
    EXPECT_EQ(getf(sym::swing_offset), 0.0f);
    EXPECT_EQ(getf(sym::swing_offset + 4), 0.25f);
    EXPECT_EQ(getf(sym::swing_offset + 8), 0.25f);
    // Hold count 24 / S = 48, run down by one at the frame end.
    EXPECT_EQ(get8(gs(0x234)), 47u);

    // A hold count above 255 keeps its low byte: 24 / 0.0625 = 384.
    standard_scene();
    set_player_yaw(0x1800);
    putd(sym::K_hold_speed, 0.01);
    putd(sym::K_turn_speed, 0.01);
    putd(sym::K_moving, 0.01);
    move(0.0625f, 0.0f, 0.0f, 0.0f);
    putf(kView + 0x30, -30.0f);
    put8(gs(0x234), 0);
    frame();
    EXPECT_EQ(get8(gs(0x234)), 0x80u - 1u);

    // A short reach with the hold count run out clears the swing.
    standard_scene();
    putf(kView + 0x30, -40.0f);
    move(-1.0f, 0.0f, 0.0f, 0.0f);
    put8(gs(0x234), 0);
    putf(sym::swing_offset + 8, 3.0f);
    frame();
    EXPECT_EQ(getf(sym::swing_offset + 8), 0.0f);
}

TEST_F(FieldCameraFollowTest, SwingIsTakenBackWhileThePlayerRunsAway) {
    set_player_yaw(0x400);  // F = 0x400, T2 = 0x400
    move(-1.0f, 0.0f, 0.0f, 0.0f);
    put16(gs(0xA4), 80);
    put8(gs(0x234), 5);
    putf(sym::swing_offset, 3.0f);
    putf(sym::swing_offset + 4, 4.0f);
    putf(sym::swing_offset + 8, 5.0f);
    frame();
    const float back_x = 1.0f * (cos_of(0xC00) * 0.5f) * 0.5f, back_z = 1.0f * (0.5f * sin_of(0xC00)) * 0.5f;
    EXPECT_EQ(getf(sym::swing_offset), 3.0f - back_x);
    EXPECT_EQ(getf(sym::swing_offset + 4), 4.0f - back_z);
    EXPECT_EQ(getf(sym::swing_offset + 8),
              std::sqrt((3.0f - back_x) * (3.0f - back_x) + (4.0f - back_z) * (4.0f - back_z)));
    EXPECT_EQ(eye(0), -60.0f - back_x);
    EXPECT_EQ(eye(2), 0.0f - back_z);

    // Without the hold count nothing is taken back.
    standard_scene();
    set_player_yaw(0x400);
    move(-1.0f, 0.0f, 0.0f, 0.0f);
    put8(gs(0x234), 0);
    putf(sym::swing_offset, 3.0f);
    frame();
    EXPECT_EQ(getf(sym::swing_offset), 3.0f);
}

}  // namespace
