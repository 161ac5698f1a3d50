// The door hooks of the main segment: the camera wait, the open-walk-close
// machine of each leaf variant frame by frame, the four-leaf gate on its
// signal handshake, and the lift that waits for action signal 4.
#include <gtest/gtest.h>

#include "door_fixture.h"

namespace door_test {
namespace {

constexpr uint32_t kMesh = 0x80600000;

class DoorHooksTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        walk_ = &fake(sym::player_action_start_2_at).returns(1);
        current_ = &fake(sym::common::player_action_current).returns(1);
        start_ = &fake(sym::common::player_action_start);
        follow_ = &fake(sym::door_camera_follow);
        place_ = &fake(sym::door_camera_place);
        sound_ = &fake(sym::sound_play);
        signal_ = &fake(sym::common::player_action_signal_take);
        put_row(5, 5, 2.0f, 0, 0);
        put_spawn(100, 0, 200);
        for (uint32_t i = 0; i < 4; i++) put_leaf(i, 10.0f, 0.0f, 20.0f, 0);
        putf(gs(0x198), 7.0f);
        putf(gs(0x1A0), -9.0f);
        put8(kDoor + 0x93, 1);
    }
    uint32_t hook(uint32_t vram) { return run_door(vram); }

    testkit::Fake *walk_, *current_, *start_, *follow_, *place_, *sound_, *signal_;
};

TEST_F(DoorHooksTest, CameraWaitPlacesTheCameraOnceThenWaitsForIt) {
    put8(kDoor + 0x93, 0);
    put32(sym::door_camera_busy, 1);
    EXPECT_EQ(hook(sym::door_cb_camera_wait), 1u);
    ASSERT_EQ(place_->count(), 1u);
    EXPECT_EQ(place_->call().a[0], kDoor);
    EXPECT_EQ(place_->call().a[1], kLeaves);
    EXPECT_EQ(hook(sym::door_cb_camera_wait), 1u);
    EXPECT_EQ(hook(sym::door_cb_camera_wait), 1u);
    EXPECT_EQ(place_->count(), 1u);
    EXPECT_EQ(state(), 0);
    put32(sym::door_camera_busy, 0);
    EXPECT_EQ(hook(sym::door_cb_camera_wait), 0u);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(place_->count(), 1u);
}

TEST_F(DoorHooksTest, GateClosedSetsState4) {
    hook(sym::door_cb_gate_closed);
    EXPECT_EQ(state(), 4);
}

TEST_F(DoorHooksTest, EachVariantMovesItsLeaves) {
    // The yaw comes from the door's first display object, here an object of
    // its own with a quarter turn: out is -z, in is +z.
    put32(kDoor + 0x24, object(3));
    put_leaf(3, 0.0f, 0.0f, 0.0f, 0x800);
    putf(row() + 0x08, 3.0f);
    struct Case {
        uint32_t hook;
        float dz[3], dy[3];  // per leaf-array entry after one opening step
        bool first_object;   // the hook moves the first display object instead
    };
    const Case cases[] = {
        {sym::door_cb_slide, {-3, 0, 0}, {0, 0, 0}, true},      {sym::door_cb_slide_plain, {-3, 0, 0}, {0, 0, 0}, true},
        {sym::door_cb_lift, {0, 0, 0}, {3, 0, 0}, true},        {sym::door_cb_slide_pair, {-3, 3, 0}, {0, 0, 0}, false},
        {sym::door_cb_lift_three, {0, 0, 0}, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        for (uint32_t i = 0; i < 3; i++) put_leaf(i, 10.0f, 0.0f, 20.0f, 0);
        put_leaf(3, 0.0f, 0.0f, 0.0f, 0x800);
        for (int dir : {1, -1}) {
            put8(kDoor + 0x93, dir == 1 ? 1 : 3);
            putf(kDoor + 0x94, 0.0f);
            EXPECT_EQ(hook(c.hook), 1u);
            EXPECT_EQ(timer(), 3.0f);
            for (uint32_t i = 0; i < 3; i++) {
                const uint32_t leaf = c.first_object && i == 0 ? 3 : i;
                const float base_z = leaf == 3 ? 0.0f : 20.0f;
                EXPECT_FLOAT_EQ(leaf_z(leaf), dir == 1 ? base_z + c.dz[i] : base_z) << i;
                EXPECT_FLOAT_EQ(leaf_y(leaf), dir == 1 ? c.dy[i] : 0.0f) << i;
                EXPECT_EQ(leaf_x(leaf), leaf == 3 ? 0.0f : 10.0f) << i;
            }
        }
    }
}

TEST_F(DoorHooksTest, SlideOpensWalksAndJumpsHome) {
    put_leaf(0, 10.0f, 0.0f, 20.0f, 0x400);
    // Opening: ceil(5 / 2) = 3 steps, the walk asked for on the third.
    for (int i = 0; i < 2; i++) EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    EXPECT_EQ(walk_->count(), 0u);
    EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    ASSERT_EQ(walk_->count(), 1u);
    EXPECT_EQ(walk_->call().f12, 7.0f);
    EXPECT_EQ(walk_->call().f14, -9.0f);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(timer(), 0.0f);
    const double s = 2.0 * table_sin(0x400);
    EXPECT_NEAR(leaf_x(0), 10.0 + 3 * s, 1e-5);
    EXPECT_NEAR(leaf_z(0), 20.0 - 3 * s, 1e-5);

    // Walking until the player's action ends; the camera follows on the sixth
    // walking frame.
    for (int i = 0; i < 8; i++) EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    ASSERT_EQ(follow_->count(), 1u);
    EXPECT_EQ(follow_->call().a[0], kDoor);
    EXPECT_EQ(start_->count(), 0u);
    current_->returns(0);
    EXPECT_EQ(hook(sym::door_cb_slide), 0u);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 1u);
    EXPECT_EQ(start_->call().a[1], 0u);
    EXPECT_EQ(leaf_x(0), 10.0f);
    EXPECT_EQ(leaf_z(0), 20.0f);
}

TEST_F(DoorHooksTest, CloseAfterTheWalkSlidesBackAndSnapsHome) {
    put8(kDoor + 0x91, 0x01);
    put_leaf(0, 10.0f, 0.0f, 20.0f, 0x2AB);
    for (int i = 0; i < 3; i++) hook(sym::door_cb_slide);
    current_->returns(0);
    EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_NE(leaf_x(0), 10.0f);
    EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    EXPECT_EQ(hook(sym::door_cb_slide), 1u);
    EXPECT_NE(leaf_x(0), 10.0f);
    EXPECT_EQ(hook(sym::door_cb_slide), 0u);
    EXPECT_EQ(leaf_x(0), 10.0f);
    EXPECT_EQ(leaf_z(0), 20.0f);
    // Any other state only reports busy.
    put8(kDoor + 0x93, 7);
    EXPECT_EQ(hook(sym::door_cb_slide), 1u);
}

TEST_F(DoorHooksTest, CameraFollowsOnlyOnTheSixthWalkingFrame) {
    struct Case {
        uint32_t hook;
        int frames;  // walking frames, the last one finding the action ended
        size_t follows;
    };
    const Case cases[] = {{sym::door_cb_slide, 5, 0},      {sym::door_cb_slide, 6, 1},
                          {sym::door_cb_lift, 9, 1},       {sym::door_cb_slide_pair, 6, 1},
                          {sym::door_cb_lift_three, 6, 1}, {sym::door_cb_slide_plain, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hook << " " << c.frames);
        const size_t before = follow_->count();
        put8(kDoor + 0x93, 2);
        putf(kDoor + 0x94, 0.0f);
        current_->returns(1);
        for (int i = 0; i < c.frames - 1; i++) EXPECT_EQ(hook(c.hook), 1u);
        current_->returns(0);
        EXPECT_EQ(hook(c.hook), 0u);
        EXPECT_EQ(follow_->count() - before, c.follows);
    }
    EXPECT_EQ(timer(), 0.0f) << "the plain slide keeps no walking timer";
}

TEST_F(DoorHooksTest, ARefusedWalkKeepsOpeningAndRetries) {
    walk_->returns(0);
    for (int i = 0; i < 5; i++) EXPECT_EQ(hook(sym::door_cb_lift), 1u);
    EXPECT_EQ(walk_->count(), 3u);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(timer(), 10.0f);
    EXPECT_EQ(leaf_y(0), 10.0f);
    walk_->returns(1);
    hook(sym::door_cb_lift);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(leaf_y(0), 12.0f);
}

TEST_F(DoorHooksTest, GateOpensAndClosesOnTheSignal) {
    put_row(5, 4, 2.0f, 0, 33);
    put32(kDoor + 0x74, kMesh);
    hook(sym::door_cb_gate_closed);
    EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(state(), 4);

    put8(gs(0x434), 1);
    EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(get8(gs(0x434)), 2);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(get32(kDoor + 0x74), 0u);
    EXPECT_EQ(get32(kDoor + 0x98), kMesh);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 33u);

    // Opening: the first pair travels T + 6, the second pair T from 6 on.
    for (int i = 0; i < 4; i++) EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(leaf_x(0), 18.0f);
    EXPECT_EQ(leaf_x(1), 2.0f);
    EXPECT_EQ(leaf_x(2), 12.0f);
    EXPECT_EQ(leaf_x(3), 8.0f);
    EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(get8(gs(0x434)), 3);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(leaf_x(0), 20.0f);
    EXPECT_EQ(leaf_x(1), 0.0f);
    EXPECT_EQ(leaf_x(2), 14.0f);
    EXPECT_EQ(leaf_x(3), 6.0f);

    EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(state(), 2);
    put8(gs(0x434), 4);
    EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(get8(gs(0x434)), 5);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(get32(kDoor + 0x74), kMesh);
    EXPECT_EQ(sound_->count(), 2u);

    // Closing: the second pair stops 6 early.
    for (int i = 0; i < 4; i++) EXPECT_EQ(hook(sym::door_cb_gate_four), 1u);
    EXPECT_EQ(leaf_x(0), 12.0f);
    EXPECT_EQ(leaf_x(1), 8.0f);
    EXPECT_EQ(leaf_x(2), 10.0f);
    EXPECT_EQ(leaf_x(3), 10.0f);
    put_leaf(2, 10.5f, 0.0f, 19.0f);
    EXPECT_EQ(hook(sym::door_cb_gate_four), 0u);
    EXPECT_EQ(get8(gs(0x434)), 0);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(timer(), 0.0f);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(leaf_x(i), 10.0f);
        EXPECT_EQ(leaf_z(i), 20.0f);
    }
}

TEST_F(DoorHooksTest, LiftSignalWalksUntilSignal4) {
    put_leaf(0, 10.0f, 0.0f, 20.0f);
    for (int i = 0; i < 3; i++) EXPECT_EQ(hook(sym::door_cb_lift_signal), 1u);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(leaf_y(0), 6.0f);
    // Signals other than 4 are taken and ignored; the camera follows on the
    // sixth walking frame, which also brings signal 4.
    const uint32_t signals[] = {0, 3, 5, 0, 1, 4};
    for (size_t i = 0; i < 6; i++) {
        signal_->returns(signals[i]);
        EXPECT_EQ(hook(sym::door_cb_lift_signal), i < 5 ? 1u : 0u) << i;
    }
    EXPECT_EQ(signal_->count(), 6u);
    EXPECT_EQ(follow_->count(), 1u);
    EXPECT_EQ(current_->count(), 0u);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 1u);
    EXPECT_EQ(leaf_y(0), 0.0f);
}

TEST_F(DoorHooksTest, LiftSignalClosesWhenAsked) {
    put8(kDoor + 0x91, 0x01);
    put8(kDoor + 0x93, 2);
    putf(kDoor + 0x94, 2.0f);
    put_leaf(0, 10.0f, 6.0f, 20.0f);
    signal_->returns(4);
    EXPECT_EQ(hook(sym::door_cb_lift_signal), 1u);
    EXPECT_EQ(follow_->count(), 0u);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(hook(sym::door_cb_lift_signal), 1u);
    EXPECT_EQ(leaf_y(0), 4.0f);
    EXPECT_EQ(hook(sym::door_cb_lift_signal), 1u);
    putf(slot(0) + 0x08, 0.5f);
    EXPECT_EQ(hook(sym::door_cb_lift_signal), 0u);
    EXPECT_EQ(leaf_y(0), 0.0f);
}

}  // namespace
}  // namespace door_test
