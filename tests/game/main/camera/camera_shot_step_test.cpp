// A move toward the shot asked for, a step a frame, and the hand-over of the
// camera process once the shot has been reached.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

constexpr uint32_t kProcess = 0x80400000, kOwner = 0x80400200, kMoving = 0x80111110, kDone = 0x80111120;

class ShotStepTest : public CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
        // A move under way: from (0, 0, 0) looking along +x with a field of
        // view of 30 to an eye 3 higher and a field of view of 40.
        set_view({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
        set_up(0, 0, 0);
        putf(kFov, 30.0f);
        set_slot(1, {0.0f, 3.0f, 0.0f}, {10.0f, 3.0f, 0.0f}, 40.0f, -1);
        putf(kEyeStep, 1.0f);
        putf(kAtStep, 1.0f);
        putf(kFovStep, 5.0f);
        put16(kRollStep, 0xFFFF);
        put8(kShotActive, 1);
        put8(kShotMode, 2);
        put8(kShotLatched, 1);
        put32(kShotOwner, kOwner);
    }
    uint32_t step() { return call(sym::camera_shot_step); }
};

TEST_F(ShotStepTest, ShotSteppedToItsEndHandsTheProcessOn) {
    put16(kControlYaw, 0x1234);
    put8(kZoneBytes, 2);  // a recorded zone does not keep the heading here
    int frames = 0;
    while (goto_->count() == 0 && frames < 10) {
        call(sym::camera_shot_step_finish, {kProcess, kDone});
        frames++;
        if (frames == 1) {
            EXPECT_EQ(getf(kEye + 4), 1.0f);
            EXPECT_EQ(getf(kFov), 35.0f);
        }
    }
    // The eye needs three frames (1, 2, then the last unit); the field of view two.
    EXPECT_EQ(frames, 3);
    expect_near3(get3(kEye), {0.0f, 3.0f, 0.0f}, 0.0f);
    expect_near3(get3(kAt), {10.0f, 3.0f, 0.0f}, 0.0f);
    EXPECT_EQ(getf(kFov), 40.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], kDone);
    EXPECT_EQ(get8(kShotActive), 0);
    EXPECT_EQ(get8(kShotMode), 0);
    EXPECT_EQ(get16(kControlYaw), 0);  // looking along +x
    // The owner's next request sees the shot finished.
    EXPECT_EQ(get32(kShotOwner), kOwner);
    EXPECT_EQ(get8(kShotLatched), 1);
}

TEST_F(ShotStepTest, StepGotoMovesOnOrFinishes) {
    call(sym::camera_shot_step_goto, {kProcess, kMoving, kDone});
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call(0).a[1], kMoving);
    EXPECT_EQ(get8(kShotActive), 1);
    set_view({0.0f, 3.0f, 0.0f}, {10.0f, 3.0f, 0.0f});
    putf(kFov, 40.0f);
    call(sym::camera_shot_step_goto, {kProcess, kMoving, kDone});
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[1], kDone);
    EXPECT_EQ(get8(kShotActive), 0);
}

TEST_F(ShotStepTest, FieldOfViewStillChangingKeepsTheShotGoing) {
    set_view({0.0f, 3.0f, 0.0f}, {10.0f, 3.0f, 0.0f});
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(getf(kFov), 40.0f);
}

TEST_F(ShotStepTest, RollTurnsOnlyWithBothItsStepAndItsTarget) {
    set_view({0.0f, 3.0f, 0.0f}, {10.0f, 3.0f, 0.0f});
    putf(kFov, 40.0f);
    struct Case {
        uint16_t roll_step, slot_roll;
        uint32_t result;
        int16_t roll;
    };
    const Case cases[] = {{0xFFFF, 0x100, 0, 0}, {0x40, 0xFFFF, 0, 0}, {0x40, 0x100, 1, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll_step);
        set_up(0, 0, 0);
        put16(kRollStep, c.roll_step);
        put16(gs(0x31C), c.slot_roll);
        EXPECT_EQ(step(), c.result);
        EXPECT_EQ(present_roll(), c.roll);
    }
}

TEST_F(ShotStepTest, ShakeRaisesTheViewForOneFrame) {
    putf(kShake, 0.25f);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(getf(kEye + 4), 1.25f);
    EXPECT_EQ(getf(kAt + 4), 1.25f);
    EXPECT_EQ(getf(kShake), 0.0f);
    EXPECT_EQ(getf(sym::camera_shake_applied), 0.25f);
    // Taken off before the next move: the eye goes on from 1.0.
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(getf(kEye + 4), 2.0f);
    EXPECT_EQ(getf(sym::camera_shake_applied), 0.0f);
    // Arrival is tested on the heights without the shake.
    putf(kShake, 5.0f);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(getf(kEye + 4), 8.0f);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(getf(kEye + 4), 3.0f);
}

TEST_F(ShotStepTest, ZeroStepsFinishAtOnceWithoutMoving) {
    putf(kEyeStep, 0.0f);
    putf(kAtStep, 0.0f);
    putf(kFovStep, 0.0f);
    EXPECT_EQ(step(), 0u);
    expect_near3(get3(kEye), {0.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(getf(kFov), 30.0f);
}

TEST_F(ShotStepTest, PendingAnswersLikeTheStepWithoutWriting) {
    put16(kRollStep, 0x40);
    put16(gs(0x31C), 0x100);
    struct Case {
        V3 eye;
        float fov;
        uint16_t roll;
        uint32_t result;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 30.0f, 0x100, 1},  // eye, look-at and field of view still to go
        {{0.0f, 3.0f, 0.0f}, 40.0f, 0x000, 1},  // only the roll still to turn
        {{0.0f, 3.0f, 0.0f}, 40.0f, 0x100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        set_view(c.eye, {10.0f, c.eye.y, 0.0f});
        putf(kFov, c.fov);
        set_up(0, 0, c.roll);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::camera_shot_step_pending), c.result);
        expect_only_changed(before, {});
    }
}

}  // namespace
}  // namespace camera_shot_test
