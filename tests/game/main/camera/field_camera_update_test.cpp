// The field camera's frame entry: shots, the stop conditions, the vertical
// hold, the C-up distance modes, the R zoom switch and the choice of the step.
#include "field_camera_fixture.h"

namespace {

using namespace camera_test;

class FieldCameraUpdateTest : public FieldCameraTest {
protected:
    void SetUp() override {
        FieldCameraTest::SetUp();
        standard_scene();
    }
    testkit::Snapshot whole_state() const {
        return snapshot({{sym::approach_active, sym::r_toggle + 4},
                         {kAngles, kAngles + 0x10},
                         {gs(0), gs(0x400)},
                         {kView, kView + 0x60},
                         {kProcess, kProcess + 0xB4},
                         {kMarkerSlot, kMarkerSlot + 0x30},
                         {kMarker2Slot, kMarker2Slot + 0x30},
                         {kPlayer, kPlayer + 0x30}});
    }
};

TEST_F(FieldCameraUpdateTest, StoppedCameraTakesOnlyItsViewParametersAndShots) {
    struct Case {
        bool stopper_object;
        uint8_t actors_placed;
        uint32_t debug;
        uint32_t idle_after;
    };
    const Case cases[] = {{false, 1, 0, 5}, {true, 0, 0, 5}, {true, 0, 0x01000000, 6}, {false, 0, 0x01000000, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stopper_object << int(c.actors_placed) << c.debug);
        put32(kStopper + 0x24, c.stopper_object ? 0x80361000 : 0);
        put8(gs(0xF5), c.actors_placed);
        put32(sym::debug_switch_word, c.debug);
        put32(sym::idle_frames, 5);
        putf(kView + 0x24, 0.0f);
        pend(3);
        const auto before = whole_state();
        frame();
        expect_only_changed(before, {{kView + 0x24, kView + 0x2C},
                                     {gs(0x2AD), gs(0x2AE)},
                                     {gs(0x2B5), gs(0x2B6)},
                                     {sym::idle_frames, sym::idle_frames + 4}});
        EXPECT_EQ(getf(kView + 0x24), 0.25f);
        EXPECT_EQ(get8(gs(0x2AD)), 0u);
        EXPECT_EQ(get8(gs(0x2B5)), 0u);
        EXPECT_EQ(get32(sym::idle_frames), c.idle_after);
    }
    EXPECT_EQ(up_->count(), 0u);

    // Running again clears the count.
    put32(kStopper + 0x24, 0x80361000);
    put8(gs(0xF5), 1);
    frame();
    EXPECT_EQ(get32(sym::idle_frames), 0u);
    EXPECT_EQ(up_->count(), 1u);
}

TEST_F(FieldCameraUpdateTest, ShotsAtOnceGoOnAndByTransitionEndTheFrame) {
    // By transition: the frame ends before the stop conditions are looked at.
    put8(gs(0xF5), 0);
    put32(sym::debug_switch_word, 0x01000000);
    put32(sym::idle_frames, 3);
    pend(2);
    frame();
    ASSERT_EQ(transition_or_enter_->count(), 1u);
    EXPECT_EQ(transition_or_enter_->call().a[0], kProcess);
    EXPECT_EQ(transition_or_enter_->call().a[1], sym::field_camera_transition);
    EXPECT_EQ(transition_or_enter_->call().a[2], sym::field_camera_update);
    EXPECT_EQ(get32(sym::idle_frames), 3u);

    // At once: the target set goes onto the camera and the frame runs on.
    put8(gs(0xF5), 1);
    pend(1);
    frame();
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(apply_->call().a[0], 1u);
    EXPECT_EQ(finish_->count(), 1u);
    EXPECT_EQ(up_->count(), 1u);
}

TEST_F(FieldCameraUpdateTest, DebugRemnantOnlyReadsTheAnimation) {
    put32(kAnimRecord + 0x1C, 0x01680020);
    const auto before = whole_state();
    call(sym::func_801130D0_100B8A0);
    expect_only_changed(before, {});
    EXPECT_EQ(v0(), kAnimRecord);
}

TEST_F(FieldCameraUpdateTest, VerticalHoldFollowsThePlayerUntilItSettles) {
    put8(sym::follow_hold, 1);
    set_player(1.0f, 10.0f, 2.0f);  // 10 up: more than K_hold (3.0)
    set_player_yaw(0x234);
    putf(kProcess + 0xA0, 99.0f);
    const auto before = whole_state();
    frame();
    expect_only_changed(before, {{sym::player_prev, sym::player_prev + 12},
                                 {kProcess + 0xA0, kProcess + 0xA4},
                                 {kAngles, kAngles + 2},
                                 {kView + 0x24, kView + 0x2C}});
    EXPECT_EQ(getf(sym::player_prev), 1.0f);
    EXPECT_EQ(getf(sym::player_prev + 4), 10.0f);
    EXPECT_EQ(getf(sym::player_prev + 8), 2.0f);
    EXPECT_EQ(getf(kProcess + 0xA0), 15.0f);  // the view's look-at height
    EXPECT_EQ(get16(kAngles), 0x234u);
    EXPECT_EQ(get8(sym::follow_hold), 1u);

    // A move of exactly K_hold ends the hold, and that frame runs in full.
    set_player(1.0f, 7.0f, 2.0f);
    frame();
    EXPECT_EQ(get8(sym::follow_hold), 0u);
    EXPECT_EQ(up_->count(), 1u);
}

TEST_F(FieldCameraUpdateTest, CUpStepsThroughTheDistanceModes) {
    put8(sym::distance_mode, 1);
    put8(sym::distance_mode_prev, 0);
    const struct {
        uint8_t mode;
        float height;
    } presses[] = {{2, 15.0f}, {1, 0.0f}, {0, -10.0f}, {1, 0.0f}, {2, 15.0f}};
    for (const auto& p : presses) {
        put8(sym::height_change_active, 0);
        put16(gs(0xA0), 0x0008);
        frame();
        EXPECT_EQ(get8(sym::distance_mode), p.mode);
        EXPECT_EQ(getf(gs(0x320)), p.height);
        EXPECT_EQ(get8(sym::height_change_active), 1u);
    }
    // Without a press the mode stays; an unknown mode has no extra height.
    put16(gs(0xA0), 0);
    put8(sym::distance_mode, 7);
    put8(sym::height_change_active, 0);
    frame();
    EXPECT_EQ(get8(sym::distance_mode), 7u);
    EXPECT_EQ(getf(gs(0x320)), 0.0f);
    EXPECT_EQ(get8(sym::height_change_active), 0u);
}

TEST_F(FieldCameraUpdateTest, RZoomSwitchesOnOnceInALookingAnimation) {
    for (uint32_t a : {sym::approach_active, sym::eye_y_settling, sym::look_y_settling}) put8(a, 1);
    put8(gs(0x2AC), 2);
    put16(sym::heading_bias, 0x0FE0);
    put16(gs(0x9E), 0x0010);
    set_anim(0x10);  // not a looking animation: no switch
    frame();
    EXPECT_EQ(get8(sym::zoom_active), 0u);

    set_anim(0x4A);
    frame();
    EXPECT_EQ(get8(sym::zoom_active), 1u);
    EXPECT_EQ(s16_at(sym::heading_bias), -0x1000 + 0x20);  // 0x1020 taken as a signed 13-bit angle
    EXPECT_EQ(getf(kAngles + 4), 37.5f);
    EXPECT_EQ(get8(sym::approach_active), 0u);
    EXPECT_EQ(get8(sym::eye_y_settling), 0u);
    EXPECT_EQ(get8(sym::look_y_settling), 0u);
    EXPECT_EQ(get8(gs(0x2AC)), 0u);

    frame();  // still held: switched on once only
    EXPECT_EQ(get8(sym::zoom_active), 1u);
    EXPECT_EQ(s16_at(sym::heading_bias), -0x1000 + 0x20);

    // Letting R go in any animation switches it off and shows the player.
    put8(kPlayer + 0x22, 0);
    set_anim(0x10);
    put16(gs(0x9E), 0);
    frame();
    EXPECT_EQ(get8(sym::zoom_active), 0u);
    EXPECT_EQ(get16(sym::heading_bias), 0x0FE0u);
    EXPECT_EQ(getf(kAngles + 4), 75.0f);
    EXPECT_EQ(get8(kPlayer + 0x22), 1u);
}

TEST_F(FieldCameraUpdateTest, StepChosenByFollowingAnimationAndMove) {
    struct Case {
        const char* name;
        uint8_t following;
        uint32_t anim;
        float x, y;            // the player's position this frame (from the origin)
        int32_t settle_after;  // settle_count after the frame, from 5
    };
    const Case cases[] = {
        {"not following", 0, 0x10, 0.0f, 0.0f, 4}, {"looking", 1, 0x48, 0.0f, 0.0f, 4},
        {"moving", 1, 0x10, 0.5f, 0.0f, 10},       {"dropping", 1, 0x10, 0.0f, -0.5f, 10},
        {"standing", 1, 0x10, 0.05f, 0.05f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standard_scene();
        put8(gs(0x230), c.following);
        set_anim(c.anim);
        set_player(c.x, c.y, 0.0f);
        put32(sym::settle_count, 5);
        const size_t ups = up_->count();
        frame();
        EXPECT_EQ(static_cast<int32_t>(get32(sym::settle_count)), c.settle_after);
        EXPECT_EQ(up_->count(), ups + 1);  // the frame end runs in every case
        EXPECT_EQ(getf(sym::player_prev), c.x);
    }
}

}  // namespace
