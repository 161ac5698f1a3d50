// A shot's whole life over the real routines: asked for by a process, cut to
// or stepped to by the camera process, and the camera free again afterwards.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

constexpr uint32_t kCaller = 0x80400000, kOther = 0x80400200, kCameraProcess = 0x80400400, kIdle = 0x80111120;

class ShotLifeTest : public CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
        putd(sym::camera_slot_min_distance, 1.0);
        putd(sym::camera_slot_fov_limit, 180.0);
        for (uint32_t t : {sym::camera_eye_step_min, sym::camera_eye_frames_min, sym::camera_at_step_min,
                           sym::camera_at_frames_min}) {
            putd(t, 0.001);
        }
        set_view({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
        set_up(0, 0, 0);
        putf(kFov, 30.0f);
    }
    // Asks for an eye at (0, 4, 0) looking at (0, 4, -10) with a field of
    // view of 50; a move leads with the eye at 1 a frame.
    uint32_t ask(uint32_t caller, uint32_t mode) {
        return call(sym::camera_set_shot,
                    {0x80500000, 275, caller, 0, mode, game::f32_bits(1.0f), 0, game::f32_bits(4.0f), 0,
                     game::f32_bits(kUnset), 0, game::f32_bits(4.0f), game::f32_bits(-10.0f), game::f32_bits(10.0f),
                     game::f32_bits(50.0f), 0xFFFF, 0xFFFF});
    }
};

TEST_F(ShotLifeTest, CutShot) {
    EXPECT_EQ(ask(kCaller, 1), 0u);
    EXPECT_EQ(ask(kOther, 1), 2u);
    // The camera process's idle frame: a cut, then the release.
    ASSERT_EQ(get8(kShotActive), 1);
    ASSERT_EQ(get8(kShotMode), 1);
    call(sym::camera_apply_slot, {1});
    call(sym::camera_shot_release);
    expect_near3(get3(kEye), {0.0f, 4.0f, 0.0f}, 0.0f);
    expect_near3(get3(kAt), {0.0f, 4.0f, -10.0f}, 0.0f);
    EXPECT_EQ(getf(kFov), 50.0f);
    EXPECT_EQ(get16(kControlYaw), 0x1800);
    EXPECT_EQ(get32(kShotOwner), 0u);
    EXPECT_EQ(ask(kOther, 1), 0u);  // the camera is free again
}

TEST_F(ShotLifeTest, SteppedShot) {
    set_view({0.0f, 0.0f, 0.0f}, {0.0f, -4.0f, -10.0f});
    EXPECT_EQ(ask(kCaller, 2), 1u);
    // The eye leads at 1 a frame over 4 units; the look-at covers its 8
    // units in as many frames.
    EXPECT_EQ(getf(kAtStep), 2.0f);
    int frames = 0;
    while (get8(kShotActive) != 0 && frames < 20) {
        call(sym::camera_shot_step_finish, {kCameraProcess, kIdle});
        frames++;
        if (get8(kShotActive) != 0) EXPECT_EQ(ask(kCaller, 2), 1u);  // still under way
        EXPECT_EQ(ask(kOther, 2), 2u);
    }
    EXPECT_EQ(frames, 4);
    expect_near3(get3(kEye), {0.0f, 4.0f, 0.0f}, 0.0f);
    expect_near3(get3(kAt), {0.0f, 4.0f, -10.0f}, 0.0f);
    EXPECT_EQ(getf(kFov), 50.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], kIdle);
    // The owner's next request frees the camera.
    EXPECT_EQ(ask(kCaller, 2), 0u);
    EXPECT_EQ(get32(kShotOwner), 0u);
    EXPECT_EQ(get8(kShotLatched), 0);
}

}  // namespace
}  // namespace camera_shot_test
