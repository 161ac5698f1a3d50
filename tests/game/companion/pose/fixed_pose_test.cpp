// The fixed-spot pose: the watcher's trigger test, the camera shot that waits
// for a free camera, the placement at the spot and the held pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace fixed_pose_test {
namespace {

using game::f32_bits;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kWatcher = 0x80600000;
constexpr uint32_t kProcess = 0x80600100;
constexpr uint32_t kAnimation = 0x80600200;
constexpr uint32_t kList = 0x80600400;
constexpr uint32_t kPlayerObject = 0x80600500;
constexpr uint32_t kModel = 0x80600600;
constexpr uint32_t kCameraObject = 0x80600700;
constexpr uint32_t kCamera = 0x80600800;

constexpr uint32_t kStatus = sym::player_status_flags;
constexpr uint32_t kPose = 0x1680015, kOtherPose = 0x1680017, kStanding = 0x1680041;
constexpr float kTriggerY = 12.0f, kPlaceY = 11.5f;

namespace cp = sym::companion;

class FixedPoseTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xDC), kProcess);
        put32(kProcess + 0x24, kPlayerObject);
        put32(kProcess + 0x5C, kAnimation);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        put8(gs(0xF5), 1);
        putf(cp::fixed_pose_trigger_y, kTriggerY);
        putf(cp::fixed_pose_place_y, kPlaceY);
        for (uint32_t i = 0; i < 3; i++) {
            putf(cp::fixed_pose_eye + 4 * i, 100.0f + static_cast<float>(i));
            putf(cp::fixed_pose_look + 4 * i, 200.0f + static_cast<float>(i));
        }

        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        camera_mode_ = &fake(sym::common::camera_mode_set);
        destroy_ = &fake(sym::process_destroy);
        goto_ = &fake(sym::process_goto);
        shot_ = &fake(sym::camera_set_shot).records_stack(13).does([this](uint8_t*, MipsContext* c) {
            c->r2 = camera_busy_ ? 2 : 0;
        });
        sound_ = &fake(sym::sound_play);
        gauge_ = &fake(sym::field::field_status_gauge_disable);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        stance_ = &fake(sym::common::func_801C4A5C_108F5AC);
        animate_ = &fake(sym::model_animate).returns(0x10001);
        pose_step_ = &fake(sym::field::func_801E95D4_10B3694).records_stack(1);
    }

    void place_player(float x, float y, float z) {
        putf(kModel + 0x04, x);
        putf(kModel + 0x08, y);
        putf(kModel + 0x0C, z);
    }
    void step(uint32_t handler, uint32_t process = kProcess) {
        args({process, kList});
        run_at(handler);
    }

    bool camera_busy_ = false;
    testkit::Fake *sqrt_, *camera_mode_, *destroy_, *goto_, *shot_, *sound_, *gauge_, *parts_, *stance_;
    testkit::Fake *animate_, *pose_step_;
};

TEST_F(FixedPoseTest, WatcherTriggersOnlyInAHeldPoseWithinReachOfThePoint) {
    struct Case {
        const char* what;
        bool live, object, enabled;
        uint32_t pose;
        float dx, dy, dz;
        bool triggers;
    };
    const Case cases[] = {
        {"held pose, just within", true, true, true, kPose, 3.0f, 0.0f, 3.99f, true},
        {"other held pose, near", true, true, true, kOtherPose, 0.0f, 1.0f, -2.0f, true},
        {"exactly 5.0 away", true, true, true, kPose, 3.0f, 0.0f, 4.0f, false},
        {"just beyond", true, true, true, kPose, 0.0f, -5.01f, 0.0f, false},
        {"standing", true, true, true, kStanding, 0.0f, 0.0f, 0.0f, false},
        {"no player process", false, true, true, kPose, 0.0f, 0.0f, 0.0f, false},
        {"no display object", true, false, true, kPose, 0.0f, 0.0f, 0.0f, false},
        {"watch switched off", true, true, false, kPose, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t modes = camera_mode_->count(), destroyed = destroy_->count();
        put16(kStatus, 0x0081);
        put32(gs(0xDC), c.live ? kProcess : 0);
        put32(kProcess + 0x24, c.object ? kPlayerObject : 0);
        put8(gs(0xF5), c.enabled ? 1 : 0);
        put32(kAnimation + 0x1C, c.pose);
        place_player(37.0f + c.dx, kTriggerY + c.dy, 308.0f + c.dz);

        step(cp::fixed_pose_watch, kWatcher);

        EXPECT_EQ(get16(kStatus), c.triggers ? 0x4081 : 0x0081);
        ASSERT_EQ(camera_mode_->count() - modes, c.triggers ? 1u : 0u);
        ASSERT_EQ(destroy_->count() - destroyed, c.triggers ? 1u : 0u);
        if (c.triggers) {
            EXPECT_EQ(camera_mode_->calls().back().a[0], 0u);
            EXPECT_EQ(destroy_->calls().back().a[0], kWatcher);
        }
    }
}

TEST_F(FixedPoseTest, WatcherMeasuresInSinglePrecisionFromTheDataHeight) {
    put32(kAnimation + 0x1C, kPose);
    place_player(38.0f, kTriggerY + 2.0f, 306.0f);
    step(cp::fixed_pose_watch, kWatcher);
    ASSERT_EQ(sqrt_->count(), 1u);
    EXPECT_EQ(sqrt_->call().f12, 9.0f);
    EXPECT_EQ(get16(kStatus), 0x4000);
}

TEST_F(FixedPoseTest, ShotWaitsForAFreeCameraThenHidesTheGaugeAndPlaces) {
    camera_busy_ = true;
    step(cp::fixed_pose_shot);
    step(cp::fixed_pose_shot);
    EXPECT_EQ(shot_->count(), 2u);
    EXPECT_EQ(sound_->count() + gauge_->count() + goto_->count(), 0u);

    camera_busy_ = false;
    step(cp::fixed_pose_shot);
    ASSERT_EQ(shot_->count(), 3u);
    const auto& s = shot_->call(2);
    EXPECT_EQ(s.a[0], cp::fixed_pose_shot_tag);
    EXPECT_EQ(s.a[1], 540u);
    EXPECT_EQ(s.a[2], kProcess);
    EXPECT_EQ(s.a[3], 0u);
    const std::vector<uint32_t> stack = {1,
                                         f32_bits(1.0f),
                                         f32_bits(100.0f),
                                         f32_bits(101.0f),
                                         f32_bits(102.0f),
                                         f32_bits(1.0f),
                                         f32_bits(200.0f),
                                         f32_bits(201.0f),
                                         f32_bits(202.0f),
                                         f32_bits(0.0f),
                                         f32_bits(35.0f),
                                         0xFFFFFFFF,
                                         0xFFFFFFFF};
    EXPECT_EQ(s.stack, stack);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 8u);
    EXPECT_EQ(gauge_->count(), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], cp::fixed_pose_place);
}

TEST_F(FixedPoseTest, PlacementPutsThePlayerStillAtTheSpotInThePose) {
    // The player arrives in the other held pose, moving and turned away.
    put32(kAnimation + 0x1C, kOtherPose);
    put16(kAnimation + 0x20, 7);
    put16(kAnimation + 0x22, 0x300);
    putf(kAnimation + 0x24, 0.5f);
    put32(kProcess + 0x2C, 0x0301);
    for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 2.0f);
    put16(kModel + 0x12, 0x1234);
    put16(kStatus, 0x4181);
    putf(kCamera + 0x24, 8.0f);
    place_player(1.0f, 2.0f, 3.0f);

    step(cp::fixed_pose_place);

    EXPECT_EQ(get32(kProcess + 0x2C), 0x03E1u);
    EXPECT_EQ(getf(kModel + 0x04), 34.0f);
    EXPECT_EQ(getf(kModel + 0x08), kPlaceY);
    EXPECT_EQ(getf(kModel + 0x0C), 308.0f);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kProcess + 0x40 + 4 * i), 0.0f);
    EXPECT_EQ(get32(kAnimation + 0x1C), kPose);
    EXPECT_EQ(get32(kAnimation + 0x20), 0u);
    EXPECT_EQ(getf(kAnimation + 0x24), 1.0f);
    ASSERT_EQ(parts_->count(), 1u);
    EXPECT_EQ(parts_->call().a[0], kList);
    EXPECT_EQ(parts_->call().a[1], kPose);
    EXPECT_EQ(parts_->call().a[2], 0u);
    EXPECT_EQ(parts_->call().a[3], f32_bits(1.0f));
    EXPECT_EQ(get16(kStatus), 0x4081);
    EXPECT_EQ(get16(kModel + 0x12), 0x1E);
    EXPECT_EQ(get32(kProcess + 0x54), 0x181u);
    ASSERT_EQ(stance_->count(), 1u);
    EXPECT_EQ(stance_->call().a[0], kProcess);
    EXPECT_EQ(stance_->call().a[1], 0u);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[0], kList);
    EXPECT_EQ(animate_->call().a[1], kAnimation);
    EXPECT_EQ(getf(kCamera + 0x24), 1.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], cp::fixed_pose_hold);
    // The pose goes on the parts before the stance is applied and the model
    // is animated.
    const std::vector<uint32_t> order = {sym::model_set_parts_vec3_18, sym::common::func_801C4A5C_108F5AC,
                                         sym::model_animate, sym::process_goto};
    EXPECT_EQ(call_log(), order);
}

TEST_F(FixedPoseTest, HoldKeepsTheYawAndCameraAndHandsTheFrameToTheAnimationStep) {
    for (int frame = 0; frame < 3; frame++) {
        // Other code turns the player and moves the camera between frames.
        put16(kModel + 0x12, 0x0800 + frame);
        putf(kCamera + 0x24, 4.0f);
        step(cp::fixed_pose_hold);
        EXPECT_EQ(get16(kModel + 0x12), 0x1E);
        EXPECT_EQ(getf(kCamera + 0x24), 1.0f);
    }
    ASSERT_EQ(pose_step_->count(), 3u);
    const auto& s = pose_step_->call(2);
    EXPECT_EQ(s.a[0], kProcess);
    EXPECT_EQ(s.a[1], kList);
    EXPECT_EQ(s.a[2], kAnimation);
    EXPECT_EQ(s.a[3], 1u);  // the end flag, cut to 16 bits
    EXPECT_EQ(s.stack.at(0), 1u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
}  // namespace fixed_pose_test
