// The four-way step: its quadrant around the facing (swapped in the mirrored
// stance), the mirrored single animation of kind 285, the power it costs and
// the state that plays it out; the stance switch: its animation by the stick
// and the stance it flips when it ends.
#include <gtest/gtest.h>

#include "reaction_fixture.h"

namespace {

using namespace reactions_test;

constexpr uint32_t kCameraForNoBase = 0x800;  // (0x2800 - yaw) & 0x1FFF = 0
constexpr uint32_t kStepRoles[4] = {20, 21, 22, 23};

class StepSwitchTest : public ReactionTest {
protected:
    void SetUp() override {
        ReactionTest::SetUp();
        for (uint32_t q = 0; q < 4; q++) put8(sym::battle::battle_step_animations + q, kStepRoles[q]);
        put16(sym::camera_view_yaw, kCameraForNoBase);
        put16(kFighter + actor::kFighterKind, 7);
    }
};

TEST_F(StepSwitchTest, StepStartPicksTheQuadrantAroundTheFacing) {
    struct Case {
        uint32_t stance, camera, angle, yaw, quadrant;
    };
    const Case cases[] = {
        {2, kCameraForNoBase, 0, 0, 0},
        {2, kCameraForNoBase, 0x3FF, 0, 0},
        {2, kCameraForNoBase, 0x400, 0, 1},   // exactly +0x400: quadrant 1
        {2, kCameraForNoBase, 0x1C00, 0, 0},  // exactly -0x400: quadrant 0
        {2, kCameraForNoBase, 0x1BFF, 0, 3},
        {2, kCameraForNoBase, 0x1000, 0, 2},
        {3, kCameraForNoBase, 0x400, 0, 3},  // stance 3 swaps 1 and 3
        {3, kCameraForNoBase, 0x1BFF, 0, 1},
        {3, kCameraForNoBase, 0x1000, 0, 2},
        {3, kCameraForNoBase, 0, 0, 0},
        {2, 0x900, 0x500, 0, 1},                  // the camera turns the stick's angle back by 0x100
        {2, kCameraForNoBase, 0x300, 0x1F00, 1},  // a facing across the wrap: 0x400 ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stance << " " << c.angle << " " << c.yaw);
        restart();
        set_stance(kOwn, c.stance);
        put16(sym::camera_view_yaw, c.camera);
        put16(kOwn + kGestureAngle, c.angle);
        put16(kModel + actor::kModelYaw, c.yaw);
        put16(kOwn + kPendingPowerLoss, 5);
        put8(kOwn + kBodyContactCode, 9);
        run_handler(sym::battle::battle_fighter_step_start);
        EXPECT_EQ(get32(kNode + actor::kNodeAnimation), kRoleBase + kStepRoles[c.quadrant]);
        EXPECT_EQ(set_role(), static_cast<int>(kStepRoles[c.quadrant]));
        EXPECT_EQ(get16(kNode + actor::kNodeFlags), 0);
        // Every step costs 10 power, whatever its direction.
        EXPECT_EQ(get16(kOwn + kPendingPowerLoss), 15);
        EXPECT_EQ(get8(kOwn + kGestureState), 4);
        EXPECT_EQ(gait(), 3u);
        EXPECT_EQ(f(sym::battle::battle_side_flag_store).call().a[1], 1u);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_step);
        EXPECT_EQ(get8(kOwn + kBodyContactCode), 0);
    }
}

TEST_F(StepSwitchTest, StepStartOfKind285PlaysOneAnimationMirroredForHalfTheDirections) {
    struct Case {
        uint32_t angle;
        bool mirrored;
    };
    for (const Case& c : {Case{0, false}, Case{0x7FF, false}, Case{0x800, true}, Case{0x1000, true}, Case{0x17FF, true},
                          Case{0x1800, false}}) {
        SCOPED_TRACE(c.angle);
        restart();
        put16(kFighter + actor::kFighterKind, 285);
        set_stance(kOwn, 3);
        put16(kOwn + kGestureAngle, c.angle);
        run_handler(sym::battle::battle_fighter_step_start);
        EXPECT_EQ(get32(kNode + actor::kNodeAnimation), kRoleBase + 31);
        EXPECT_EQ(set_role(), 31);
        EXPECT_EQ((get16(kNode + actor::kNodeFlags) & actor::kAnimationMirrored) != 0, c.mirrored);
        EXPECT_EQ(get16(kOwn + kPendingPowerLoss), 10);
    }
}

TEST_F(StepSwitchTest, StepFallsBeforeThePhaseTestAndWaitsOutsidePhase5) {
    put8(sym::battle_phase, 3);
    run_handler(sym::battle::battle_fighter_step);
    EXPECT_EQ(count(sym::model_animate), 0u);
    EXPECT_EQ(count(sym::battle::battle_fighter_fall), 0u);

    put16(kOwn + kHp, 0);
    run_handler(sym::battle::battle_fighter_step);
    EXPECT_EQ(count(sym::battle::battle_fighter_fall), 1u);
    EXPECT_EQ(count(sym::model_animate), 0u);

    put16(kOwn + kHp, 100);
    put8(sym::battle_phase, 5);
    put32(kOwn + kFlags, get32(kOwn + kFlags) | (5u << kFlagLinkCodeShift));
    run_handler(sym::battle::battle_fighter_step);
    EXPECT_EQ(count(sym::battle::battle_fighter_link_join), 1u);
    EXPECT_EQ(count(sym::model_animate), 0u);
    EXPECT_EQ(last_goto(), 0u);
}

TEST_F(StepSwitchTest, StepEndsStandingInTheStanceDispatcher) {
    put8(kOwn + kGestureState, 4);
    put32(kOwn + kFlags, get32(kOwn + kFlags) | (3u << kFlagGaitShift));
    put8(kOwn + kBodyContactCode, 9);
    run_handler(sym::battle::battle_fighter_step);  // still playing
    EXPECT_EQ(f(sym::battle::battle_side_flag_store).call().a[1], 1u);
    EXPECT_EQ(get8(kOwn + kGestureState), 4);
    EXPECT_EQ(last_goto(), 0u);
    EXPECT_EQ(get8(kOwn + kBodyContactCode), 0);

    f(sym::model_animate).returns(1);
    run_handler(sym::battle::battle_fighter_step);
    EXPECT_EQ(get8(kOwn + kGestureState), 0);
    EXPECT_EQ(gait(), 0u);
    EXPECT_EQ(get32(kNode + actor::kNodeAnimation), kRoleBase + 0);
    EXPECT_EQ(set_role(), 0);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_stance_dispatch);
}

TEST_F(StepSwitchTest, SwitchStartPicksItsAnimationByTheStick) {
    struct Case {
        int16_t stick_x, stick_y;
        uint32_t atan, yaw;
        int role;
    };
    const Case cases[] = {
        {0, 63, 0, 0, 10},                                                            // m = 9.9225: at rest, in place
        {0, 0, 0x1000, 0, 10},                                                        // stick at rest, any angle
        {0, 64, 0, 0, 12},                                                            // m = 10.24 toward the facing
        {-64, 0, 0x3FF, 0, 12}, {0, 64, 0x1C01, 0, 12}, {0, 64, 0x1000, 0, 11},       // away from the facing
        {0, 64, 0xC01, 0, 11},  {0, 64, 0x13FF, 0, 11}, {0, 64, 0x400, 0, 10},        // across the facing: in place
        {0, 64, 0xC00, 0, 10},  {0, 64, 0x1C00, 0, 10}, {0, 64, 0x1000, 0x1000, 12},  // relative to the model's yaw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick_x << " " << c.stick_y << " " << c.atan);
        restart();
        put16(kInput + actor::kInputStickX, static_cast<uint16_t>(c.stick_x));
        put16(kInput + actor::kInputStickY, static_cast<uint16_t>(c.stick_y));
        put16(kModel + actor::kModelYaw, c.yaw);
        reg(sym::angle_atan2).returns(c.atan);
        run_handler(sym::battle::battle_fighter_switch_start);
        EXPECT_FLOAT_EQ(f(sym::angle_atan2).call().f12, -c.stick_x / 20.0f);
        EXPECT_FLOAT_EQ(f(sym::angle_atan2).call().f14, c.stick_y / 20.0f);
        EXPECT_EQ(set_role(), c.role);
        EXPECT_EQ(gait(), 1u);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_switch);
    }
}

TEST_F(StepSwitchTest, SwitchStopsOutsidePhase5BeforeItsDownTestAndFlipsTheStanceWhenItEnds) {
    put16(kOwn + kHp, 0);
    put8(sym::battle_phase, 3);
    put8(kOwn + kBodyContactCode, 9);
    run_handler(sym::battle::battle_fighter_switch);
    EXPECT_EQ(get8(kOwn + kBodyContactCode), 0);
    EXPECT_EQ(count(sym::battle::battle_fighter_fall), 0u);
    put8(sym::battle_phase, 5);
    run_handler(sym::battle::battle_fighter_switch);
    EXPECT_EQ(count(sym::battle::battle_fighter_fall), 1u);
    EXPECT_EQ(count(sym::model_animate), 0u);

    for (uint32_t from : {2u, 3u}) {
        restart();
        set_stance(kOwn, from);
        put32(kOwn + kFlags, get32(kOwn + kFlags) | (1u << kFlagGaitShift));
        run_handler(sym::battle::battle_fighter_switch);
        EXPECT_EQ(stance(kOwn), from);
        f(sym::model_animate).returns(1);
        run_handler(sym::battle::battle_fighter_switch);
        EXPECT_EQ(stance(kOwn), from ^ 1u);
        EXPECT_EQ(gait(), 0u);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_stand);
    }
}

}  // namespace
