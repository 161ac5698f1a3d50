// The player's field handler: hand-overs, the pause, hits, the frame's
// controls, the dispatch by animation and the free movement.
#include <gtest/gtest.h>

#include "field_handler_fixture.h"

namespace free_control_test {
namespace {

bool logged(const std::vector<uint32_t>& log, uint32_t routine) {
    return std::find(log.begin(), log.end(), routine) != log.end();
}

// ---------------------------------------------------------------- hand-overs

class HandOverTest : public FieldHandlerTest {};

TEST_F(HandOverTest, WhileThePauseIsOpenOnlyThePauseResultIsActedOn) {
    put16(kStatus, 0x10);
    put8(gs(0x1035), 1);
    frame();
    EXPECT_EQ(f(sym::common::move_sequence_start).count(), 0u);
    put8(gs(0x1035), 2);
    frame();
    ASSERT_EQ(f(sym::common::move_sequence_start).count(), 1u);
    EXPECT_EQ(f(sym::common::move_sequence_start).call().a[0], kLive);
    EXPECT_EQ(f(sym::common::move_sequence_start).call().a[1], kList);
    EXPECT_EQ(get8(gs(0x230)), 1);
    EXPECT_EQ(went_to(), 0u);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

TEST_F(HandOverTest, SecondCompanionHandlerAfterTheCameraShot) {
    put16(kStatus, 0x8001);  // before the freeze
    velocity(1.0f, 2.0f, 3.0f);
    for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, 10.0f * static_cast<float>(i + 1));
    frame();
    ASSERT_EQ(f(sym::field::live_word54_apply).count(), 1u);
    EXPECT_EQ(f(sym::field::live_word54_apply).call().a[0], 30u);
    ASSERT_EQ(f(sym::camera_set_shot).count(), 1u);
    const auto& shot = f(sym::camera_set_shot).call();
    EXPECT_EQ(shot.a[0], sym::field::companion_camera_shot);
    EXPECT_EQ(shot.a[1], 255u);
    EXPECT_EQ(shot.a[2], kLive);
    EXPECT_EQ(shot.a[3], 0u);
    const std::vector<uint32_t> words = {1,
                                         f32_bits(10.0f),
                                         f32_bits(10.0f),
                                         f32_bits(20.0f),
                                         f32_bits(30.0f),
                                         f32_bits(10.0f),
                                         f32_bits(41.0f),
                                         f32_bits(52.0f),
                                         f32_bits(63.0f),
                                         f32_bits(0.0f),
                                         f32_bits(35.0f),
                                         0xFFFFFFFF,
                                         0xFFFFFFFF};
    EXPECT_EQ(shot.stack, words);
    EXPECT_EQ(went_to(), sym::companion::field_fallout_start);
}

TEST_F(HandOverTest, NoCameraShotInScene56) {
    put16(kStatus, 0x8000);
    put16(gs(0x04), 56);
    frame();
    EXPECT_EQ(f(sym::camera_set_shot).count(), 0u);
    EXPECT_EQ(went_to(), sym::companion::field_fallout_start);
}

TEST_F(HandOverTest, FreezeComesBeforeTheThirdCompanionHandler) {
    put16(kStatus, 0x4001);
    frame();
    ASSERT_EQ(f(sym::field::live_word54_apply).count(), 1u);
    EXPECT_EQ(f(sym::field::live_word54_apply).call().a[0], 0u);
    EXPECT_EQ(went_to(), 0u);
    put16(kStatus, 0x4000);
    frame();
    EXPECT_EQ(went_to(), sym::companion::fixed_pose_shot);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

TEST_F(HandOverTest, CompanionWordHandsThePlayerOverUnlessSliding) {
    put32(gs(0xEF8), 1);
    put16(kStatus, 0x0E80);
    frame();
    EXPECT_EQ(status(), 0x00E0);
    EXPECT_EQ(went_to(), sym::companion::func_8037BE10_1305420);
    EXPECT_EQ(f(sym::field::func_801EF6F8_10B97B8).count(), 0u);
}

TEST_F(HandOverTest, ASlidingPlayerSettlesFirst) {
    put16(kStatus, 0x0140);
    frame();
    ASSERT_EQ(f(sym::field::func_801EF6F8_10B97B8).count(), 1u);
    EXPECT_EQ(f(sym::field::func_801EF6F8_10B97B8).call().a[2], kAnimation);
    EXPECT_EQ(went_to(), 0u);
    EXPECT_EQ(status(), 0x0140);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
    f(sym::field::func_801EF6F8_10B97B8).returns(1);
    frame();
    EXPECT_EQ(went_to(), sym::companion::func_8037BE10_1305420);
}

TEST_F(HandOverTest, CompanionWordIgnoredDuringATakeOver) {
    put32(gs(0xEF8), 1);
    put16(gs(0x190), 2);
    frame();
    EXPECT_EQ(went_to(), 0u);
    EXPECT_EQ(status() & 0x40, 0);
    EXPECT_TRUE(logged(call_log(), sym::model_animate));
}

TEST_F(HandOverTest, TakeOverRequestWaitsForTheSettle) {
    put16(gs(0x18E), 1);
    put8(gs(0x230), 0);
    frame();
    ASSERT_EQ(f(sym::model_flags_clear_0001).count(), 1u);
    EXPECT_EQ(f(sym::model_flags_clear_0001).call().a[0], kList);
    EXPECT_EQ(f(sym::model_flags_clear_0001).call().a[1], kAnimation + 0x22);
    EXPECT_EQ(get16(gs(0x18E)), 1);
    EXPECT_EQ(get8(gs(0x230)), 1);
    EXPECT_EQ(went_to(), 0u);

    f(sym::field::func_801EF6F8_10B97B8).returns(1);
    frame();
    ASSERT_EQ(f(sym::common::camera_mode_set).count(), 1u);
    EXPECT_EQ(f(sym::common::camera_mode_set).call().a[0], 0u);
    EXPECT_EQ(get16(gs(0x18E)), 2);
    EXPECT_EQ(went_to(), sym::common::func_801C1970_108C4C0);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

TEST_F(HandOverTest, RequestsThreeAndFourDropAPendingHit) {
    for (uint16_t request : {3, 4}) {
        put16(gs(0x18E), request);
        put16(kStatus, 0x1000);
        frame();
        EXPECT_EQ(get16(gs(0x18E)), 0);
        EXPECT_EQ(status() & 0x1000, 0);
    }
    EXPECT_EQ(f(sym::common::player_posture_reset).count(), 1u);
    EXPECT_EQ(f(sym::process_goto).count(), 0u);
    EXPECT_EQ(f(sym::field::func_801E6BCC_10B0C8C).count(), 2u);
}

TEST_F(HandOverTest, Scene95OrSuspendedControlOnlyClearsTheRequest) {
    buttons(0, 0x1000);
    for (int i = 0; i < 2; i++) {
        put16(gs(0x04), i == 0 ? 95 : 94);
        put8(gs(0xBA4), i == 0 ? 0 : 1);
        put16(gs(0x18E), 4);
        frame();
        EXPECT_EQ(get16(gs(0x18E)), 0);
    }
    EXPECT_EQ(f(sym::process_create_child).count(), 0u);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

// ---------------------------------------------------------------- pause

class PauseTest : public FieldHandlerTest {};

TEST_F(PauseTest, StartWithAnyBusyBitRunsTheFrameAsWithoutStart) {
    buttons(0, 0x1000);
    for (uint16_t bit : {0x02, 0x04, 0x08, 0x40, 0x200, 0x400, 0x1000}) {
        put16(kStatus, bit | 0x2000);  // immune: a pending hit goes on with the frame
        const size_t steps = step_count();
        frame();
        // 0x40 hands the player to the companion before START is looked at.
        EXPECT_EQ(step_count(), steps + (bit == 0x40 ? 0 : 1)) << std::hex << bit;
        EXPECT_EQ(status() & 0x10, 0) << std::hex << bit;
    }
    EXPECT_EQ(f(sym::process_goto).count(), 1u);
    put16(kStatus, 0x10);
    frame();
    EXPECT_EQ(f(sym::process_create_child).count(), 0u);
    EXPECT_EQ(f(sym::pause_enable).count(), 0u);
}

TEST_F(PauseTest, StartWithoutBusyBitsOpensThePause) {
    buttons(0, 0x1000);
    put16(kStatus, 0x28A0);  // none of them counted
    put8(gs(0x230), 0);
    frame();
    EXPECT_EQ(status(), 0x28B0);
    ASSERT_EQ(f(sym::process_create_child).count(), 1u);
    EXPECT_EQ(f(sym::process_create_child).call().a[0], kLive);
    EXPECT_EQ(f(sym::process_create_child).call().a[1], sym::pause_menu_descriptor);
    EXPECT_EQ(f(sym::pause_enable).count(), 1u);
    EXPECT_EQ(get8(gs(0x230)), 1);
    const auto& stops = f(sym::rumble_request_stop).calls();
    ASSERT_EQ(stops.size(), 4u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(stops[i].a[0], i);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

TEST_F(PauseTest, WhileSlidingOnlyTheCrawlsPause) {
    buttons(0, 0x1000);
    const std::pair<uint32_t, bool> cases[] = {{0x1680015, true}, {0x1680017, true}, {0x168002B, false}};
    for (const auto& [id, pauses] : cases) {
        put16(kStatus, 0x100);
        animation(id);
        const size_t opened = f(sym::process_create_child).count();
        frame();
        EXPECT_EQ(f(sym::process_create_child).count(), opened + (pauses ? 1 : 0)) << std::hex << id;
    }
    EXPECT_EQ(f(sym::field::player_slide_step).count(), 1u);
}

TEST_F(PauseTest, BlockingBytesRefuseThePauseAndEndTheFrame) {
    buttons(0, 0x1000);
    for (uint32_t byte : {0x182u, 0x187u}) {
        put8(gs(0x182), 0);
        put8(gs(0x187), 0);
        put8(gs(byte), 1);
        frame();
    }
    EXPECT_EQ(f(sym::process_create_child).count(), 0u);
    EXPECT_EQ(status() & 0x10, 0);
    EXPECT_FALSE(logged(call_log(), sym::model_animate));
}

// ---------------------------------------------------------------- hits

class HitTest : public FieldHandlerTest {};

TEST_F(HitTest, APendingHitGoesToTheHitHandlerUnlessImmune) {
    put16(kStatus, 0x1000);
    frame();
    EXPECT_EQ(went_to(), sym::companion::func_80379970_1302F80);
    EXPECT_EQ(step_count(), 0u);
}

TEST_F(HitTest, ImmunityCountsDownAndEnds) {
    struct Case {
        uint16_t status, timer, status_after, timer_after;
    };
    const Case cases[] = {
        {0x3000, 5, 0x2000, 4},
        {0x2000, 1, 0x0000, 0},
        {0x2000, 0xFFFF, 0x0000, 0},  // -1 counts as run out
        {0x0000, 9, 0x0000, 0},
    };
    animation(0x1900074);  // a step that leaves the status alone
    for (const Case& c : cases) {
        put16(kStatus, c.status);
        put16(sym::field::player_status_timer, c.timer);
        frame();
        EXPECT_EQ(status(), c.status_after) << std::hex << c.status << " " << c.timer;
        EXPECT_EQ(get16(sym::field::player_status_timer), c.timer_after);
    }
    EXPECT_EQ(f(sym::process_goto).count(), 0u);
}

// ---------------------------------------------------------------- controls

class ControlsTest : public FieldHandlerTest {};

TEST_F(ControlsTest, TheAnimationNeverMovesTheModelAndItsResultGoesToTheStep) {
    animation_result_ = 0x10005;
    animation(0x1900074);
    frame();
    EXPECT_EQ(getf(kModel + 4), 1.0f);
    EXPECT_EQ(getf(kModel + 8), 2.0f);
    EXPECT_EQ(getf(kModel + 12), 3.0f);
    EXPECT_EQ(only_step(sym::field::player_special_sequence_step).a[3], 5u);
}

TEST_F(ControlsTest, StickLevelIsCappedAt16) {
    const std::tuple<int16_t, int16_t, float> cases[] = {
        {0, 0, 0.0f}, {20, 0, 1.0f}, {-20, 20, 2.0f}, {0, -60, 9.0f}, {80, 80, 16.0f}, {-128, 0, 16.0f},
    };
    animation(0x1900074);
    for (const auto& [x, y, level] : cases) {
        stick(x, y);
        frame();
        EXPECT_EQ(getf(sym::field::stick_magnitude_sq), level) << x << " " << y;
    }
}

TEST_F(ControlsTest, HeadingComesFromTheCameraUnlessRunning) {
    animation(0x1680030);  // keeps the stick's yaw
    put32(kCamera + 0x2C, kCameraRecord);
    putf(kCameraRecord + 0x30, 1.0f);
    putf(kCameraRecord + 0x38, 5.0f);
    putf(kCameraRecord + 0x3C, 4.0f);
    putf(kCameraRecord + 0x44, 2.0f);
    stick(0, 80);
    atan_answers_ = {0x100, 0x200};
    frame();
    ASSERT_EQ(atan_args_.size(), 2u);
    EXPECT_EQ(atan_args_[0], std::make_pair(3.0f, 3.0f));  // (eye z - look z, look x - eye x)
    EXPECT_EQ(atan_args_[1], std::make_pair(-0.0f, 4.0f));
    EXPECT_EQ(get16(kModel + 0x12), 0x200 + 0x900);

    // Moving last frame at a running level: the heading of game_state +0x232.
    put16(kStatus, 0x800);
    put16(gs(0x232), 0x300);
    put16(kModel + 0x12, 0);
    atan_args_.clear();
    atan_answers_ = {0x200};
    frame();
    EXPECT_EQ(atan_args_.size(), 1u);
    EXPECT_EQ(get16(kModel + 0x12), 0x200 + 0x500);

    // A walking level uses the camera again.
    stick(0, 60);
    atan_args_.clear();
    atan_answers_ = {0x100, 0x200};
    frame();
    EXPECT_EQ(atan_args_.size(), 2u);
}

TEST_F(ControlsTest, CountersAreKeptOnlyInTheirAnimationsAndFrameBitsAreCleared) {
    struct Case {
        uint32_t id;
        bool fall_kept, idle_kept;
    };
    const Case cases[] = {
        {0x168004C, true, false}, {0x1680050, true, false}, {0x1680053, true, false}, {0x168004D, false, false},
        {0x1680041, false, true}, {0x1680054, false, true}, {0x1680058, false, true}, {0x1680059, false, false},
    };
    for (const Case& c : cases) {
        animation(c.id);
        put16(sym::field::jump_fall_frames, 7);
        put16(sym::field::player_idle_frames, 9);
        frame();
        EXPECT_EQ(get16(sym::field::jump_fall_frames), c.fall_kept ? 7 : 0) << std::hex << c.id;
        EXPECT_EQ(get16(sym::field::player_idle_frames), c.idle_kept ? 9 : 0) << std::hex << c.id;
    }
    animation(0x1900074);
    put16(kStatus, 0x0EA0);
    frame();
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(get8(gs(0x230)), 1);
}

// ---------------------------------------------------------------- dispatch

struct DispatchCase {
    uint32_t id, routine;
    uint16_t status;
    int64_t fifth;  // -1: none passed
};

class DispatchTest : public FieldHandlerTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, RunsTheStepOfTheAnimation) {
    const DispatchCase& c = GetParam();
    animation(c.id);
    animation_result_ = 3;
    frame();
    const auto& call = only_step(c.routine);
    EXPECT_EQ(call.a[3], 3u);
    if (c.fifth >= 0) EXPECT_EQ(call.stack[0], static_cast<uint32_t>(c.fifth));
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(probe_->count(), 0u);
}

constexpr int64_t kPadWord = 0x80233000;  // the fixture's pad record

INSTANTIATE_TEST_SUITE_P(
    Animations, DispatchTest,
    ::testing::Values(DispatchCase{0x1680007, sym::field::player_turn_back_step, 0x0800, 0},
                      DispatchCase{0x168000D, sym::field::func_801EACA4_10B4D64, 0x0400, 0},
                      DispatchCase{0x1680011, sym::field::func_801EACA4_10B4D64, 0x0400, 0},
                      DispatchCase{0x1680012, sym::field::func_801E95D4_10B3694, 0x0000, 0},
                      DispatchCase{0x1680016, sym::field::func_801E95D4_10B3694, 0x0000, 0},
                      DispatchCase{0x1680017, sym::field::func_801E95D4_10B3694, 0x0000, 0},
                      DispatchCase{0x1680021, sym::field::player_turn_back_step, 0x0800, 0},
                      DispatchCase{0x1680022, sym::field::player_turn_back_finish, 0x0800, -1},
                      DispatchCase{0x1680023, sym::field::func_801ED72C_10B77EC, 0x0400, -1},
                      DispatchCase{0x1680026, sym::field::func_801ED72C_10B77EC, 0x0400, -1},
                      DispatchCase{0x168002A, sym::field::player_air_step, 0x0200, -1},
                      DispatchCase{0x168002B, sym::field::player_slide_step, 0x0100, -1},
                      DispatchCase{0x168002E, sym::field::player_slide_step, 0x0100, -1},
                      DispatchCase{0x1680031, sym::field::func_801ED72C_10B77EC, 0x2500, -1},
                      DispatchCase{0x1680032, sym::field::func_801E95D4_10B3694, 0x0200, 0},
                      DispatchCase{0x1680033, sym::field::func_801E95D4_10B3694, 0x0200, 0},
                      DispatchCase{0x168004C, sym::field::field_player_run_jump, 0x0200, -1},
                      DispatchCase{0x168004E, sym::field::field_player_run_jump, 0x0200, -1},
                      DispatchCase{0x168004F, sym::field::field_player_stand_jump, 0x0200, kPadWord},
                      DispatchCase{0x1680050, sym::field::field_player_stand_jump, 0x0200, kPadWord},
                      DispatchCase{0x1680051, sym::field::player_air_step, 0x0200, -1},
                      DispatchCase{0x1680053, sym::field::player_air_step, 0x0200, -1},
                      DispatchCase{0x1900018, sym::field::player_special_sequence_step, 0x0000, -1},
                      DispatchCase{0x1900075, sym::field::player_special_sequence_step, 0x0000, -1},
                      DispatchCase{0x3480010, sym::field::player_special_sequence_step, 0x0000, -1}));

TEST_F(FieldHandlerTest, UnlistedIdsInsideTheRangeTakeTheFreeMovement) {
    for (uint32_t id : {0x1680008u, 0x1680018u, 0x168002Cu, 0x1680030u, 0x1680034u}) {
        animation(id);
        frame();
    }
    EXPECT_EQ(f(sym::field::func_801E6BCC_10B0C8C).count(), 5u);
    EXPECT_EQ(step_count(), 5u);
}

// ---------------------------------------------------------------- direction codes

class DirectionTest : public FieldHandlerTest {
protected:
    // One frame with the stick pushed and atan2 answering `stick_angle`.
    uint32_t code_for(uint32_t routine, uint32_t stick_angle, int16_t yaw) {
        put16(kModel + 0x12, static_cast<uint16_t>(yaw));
        atan_answers_ = {kCameraAhead, stick_angle};
        frame();
        EXPECT_EQ(get16(kModel + 0x12), static_cast<uint16_t>(yaw));
        return f(routine).calls().back().stack[0];
    }
};

TEST_F(DirectionTest, TurnBackLatchesWhenTheStickPointsBackward) {
    animation(0x1680007);
    stick(0, 40);
    const std::tuple<uint32_t, int16_t, uint32_t> cases[] = {
        {0x0BFF, 0, 0}, {0x0C00, 0, 1}, {0x13FF, 0, 1}, {0x1400, 0, 0}, {0x0100, 0x1100, 1}, {0x1F00, 0x0F00, 1},
    };
    for (const auto& [angle, yaw, code] : cases) {
        EXPECT_EQ(code_for(sym::field::player_turn_back_step, angle, yaw), code) << std::hex << angle << " " << yaw;
    }
    stick(0, 20);  // level 1.0 is not active
    EXPECT_EQ(code_for(sym::field::player_turn_back_step, 0x1000, 0), 0u);
}

TEST_F(DirectionTest, HangCodesBySector) {
    animation(0x168000F);
    stick(0, 40);
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x0000, 3}, {0x03FF, 3}, {0x0400, 1}, {0x0BFF, 1}, {0x0C00, 0},
        {0x13FF, 0}, {0x1400, 2}, {0x1BFF, 2}, {0x1C00, 3}, {0x1FFF, 3},
    };
    for (const auto& [d, code] : cases) {
        EXPECT_EQ(code_for(sym::field::func_801EACA4_10B4D64, (0x0200 + d) & 0x1FFF, 0x0200), code) << std::hex << d;
    }
    buttons(0, 0x8000);
    EXPECT_EQ(code_for(sym::field::func_801EACA4_10B4D64, 0x0C00, 0), 4u);
    EXPECT_EQ(f(sym::common::camera_mode_set).count(), 0u);
}

TEST_F(DirectionTest, CDownTogglesTheHangCameraState) {
    animation(0x168000D);
    buttons(0, 0x0004);
    const std::pair<uint8_t, uint32_t> cases[] = {{10, 9}, {9, 10}, {0, 10}};
    for (const auto& [state, next] : cases) {
        put8(sym::common::camera_control_block, state);
        frame();
        EXPECT_EQ(f(sym::common::camera_mode_set).calls().back().a[0], next);
    }
}

TEST_F(DirectionTest, CrawlTurnsSlowlyTowardTheStick) {
    animation(0x1680015);
    stick(0, 40);
    struct Case {
        uint32_t q;
        int16_t yaw;
        uint16_t yaw_after;
        uint32_t command;
    };
    const Case cases[] = {
        {0x0080, 0x100, 0x102, 1},   {0x0870, 0x100, 0x121, 1},  {0x0871, 0x100, 0x100, 0}, {0x0A37, 0x100, 0x100, 0},
        {0x0A38, 0x100, 0x0E8, 2},   {0x15C6, 0x100, 0x117, 2},  {0x15C7, 0x100, 0x100, 0}, {0x178D, 0x100, 0x100, 0},
        {0x178E, 0x100, 0x0DE, 1},   {0x0A38, 0x010, 0x1FF9, 2},  // -7.125 truncates toward zero
        {0x0040, 0x1FFF, 0x0000, 1},                              // masked to 13 bits
    };
    for (const Case& c : cases) {
        put16(kModel + 0x12, static_cast<uint16_t>(c.yaw));
        atan_answers_ = {0x0555, c.q};  // any camera: the crawl is not camera-relative
        frame();
        EXPECT_EQ(get16(kModel + 0x12), c.yaw_after) << std::hex << c.q;
        EXPECT_EQ(f(sym::field::func_801E95D4_10B3694).calls().back().stack[0], c.command) << std::hex << c.q;
    }
    buttons(0, 0x2000);
    put16(kModel + 0x12, 0x100);
    atan_answers_ = {0, 0x80};
    frame();
    EXPECT_EQ(get16(kModel + 0x12), 0x100);
    EXPECT_EQ(f(sym::field::func_801E95D4_10B3694).calls().back().stack[0], 3u);
}

TEST_F(DirectionTest, AFloorCurrentTakesTheCrawlersFrame) {
    animation(0x1680017);
    f(sym::field::player_floor_current_step).returns(1);
    frame();
    EXPECT_EQ(step_count(), 0u);
}

// ---------------------------------------------------------------- free movement

class FreeMovementTest : public FieldHandlerTest {
protected:
    void SetUp() override {
        FieldHandlerTest::SetUp();
        animation(0x1680030);
    }
    std::vector<float> segment(size_t i) {
        const auto& c = probe_->call(i);
        return {c.f12, c.f14, bits_f32(c.a[2]), bits_f32(c.a[3]), bits_f32(c.stack[0]), bits_f32(c.stack[1])};
    }
};

TEST_F(FreeMovementTest, ASlideFloorBelowStartsTheSlide) {
    put16(kStatus, 0x100);
    probe_answers_ = {{1, 24}};
    frame();
    only_step(sym::field::player_slide_step);
    EXPECT_EQ(segment(0), (std::vector<float>{1, 2, 3, 1, -16, 3}));
    EXPECT_EQ(status(), 0);
}

TEST_F(FreeMovementTest, NoFloorBelowStartsTheFall) {
    probe_answers_ = {{1, 0}, {0, 0}, {0, 0}};
    velocity(4.0f, 1.0f, -6.0f);
    put32(gs(0xEFC), 0x12340F01);
    put32(kLive + 0x2C, 0x100);
    frame();
    ASSERT_EQ(probe_->count(), 3u);
    EXPECT_EQ(segment(1), (std::vector<float>{1, 2, 3, 1, -3, 3}));
    EXPECT_EQ(segment(2), (std::vector<float>{1, 4, 3, 1, -13, 3}));
    EXPECT_EQ(get32(kAnimation + 0x1C), 0x1680053u);
    EXPECT_EQ(get16(kAnimation + 0x20), 0);
    EXPECT_EQ(get16(kAnimation + 0x22), 1);
    EXPECT_EQ(getf(kAnimation + 0x24), 1.5f);
    ASSERT_EQ(f(sym::model_set_parts_vec3_18).count(), 1u);
    const auto& parts = f(sym::model_set_parts_vec3_18).call();
    EXPECT_EQ(parts.a[0], kList);
    EXPECT_EQ(parts.a[1], 0x1680053u);
    EXPECT_EQ(parts.a[2], 0x00000001u);
    EXPECT_EQ(parts.a[3], f32_bits(1.5f));
    EXPECT_EQ(getf(kLive + 0x40), 2.0f);
    EXPECT_EQ(getf(kLive + 0x44), 1.0f);
    EXPECT_EQ(getf(kLive + 0x48), -3.0f);
    EXPECT_EQ(f(sym::field::live_word54_apply).call().a[0], 0x0F0Du);
    EXPECT_EQ(status(), 0x0208);
    EXPECT_EQ(get32(kLive + 0x2C), 0x160u);
    EXPECT_EQ(step_count(), 0u);
}

TEST_F(FreeMovementTest, NoFallOnGroundOrWithAFloorWithinReach) {
    probe_answers_ = {{1, 0}, {0, 0}, {1, 0}};
    frame();
    EXPECT_EQ(get32(kLive + 0x2C), 0x60u);
    put32(kLive + 0x2C, 0);
    put32(kLive + 0x30, 4);
    probe_answers_ = {{1, 0}, {0, 0}};
    frame();
    EXPECT_EQ(get32(kLive + 0x2C), 0u);
    EXPECT_EQ(probe_->count(), 5u);
    EXPECT_EQ(f(sym::field::func_801E6BCC_10B0C8C).count(), 2u);
    EXPECT_EQ(f(sym::field::live_word54_apply).count(), 0u);
}

TEST_F(FreeMovementTest, AnArmedAPressIsRecordedInsteadOfJumping) {
    put8(gs(0xEF4), 0x10);
    buttons(0, 0x8000);
    frame();
    EXPECT_EQ(get8(gs(0xEF4)), 0x11);
    EXPECT_EQ(step_count(), 0u);
    EXPECT_EQ(f(sym::field::func_801ED72C_10B77EC).count(), 0u);
}

TEST_F(FreeMovementTest, RHeldGoesToAiming) {
    buttons(0x0010, 0);
    velocity(1.0f, 2.0f, 3.0f);
    frame();
    EXPECT_EQ(went_to(), sym::field::player_aim_update);
    EXPECT_EQ(getf(kLive + 0x40), 0.0f);
    EXPECT_EQ(getf(kLive + 0x44), 2.0f);
    EXPECT_EQ(getf(kLive + 0x48), 0.0f);
    EXPECT_EQ(step_count(), 0u);
}

TEST_F(FreeMovementTest, ViewModesByCButtonAndLocation) {
    struct Case {
        uint16_t button;
        uint32_t location, kind, handler;
    };
    const Case cases[] = {
        {0x4, 0, 0, sym::look_mode_down_start},
        {0x4, 1, 2, sym::look_mode_down_start},
        {0x4, 1, 0, 0},
        {0x2, 0, 2, sym::look_mode_left_start},
        {0x2, 0, 0, 0},
        {0x2, 1, 2, 0},
        {0x1, 0, 2, sym::look_mode_right_start},
        {0x1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        buttons(c.button, 0);
        f(sym::camera_zone_code).returns(c.location);
        f(sym::camera_kind_current_get).returns(c.kind);
        put32(kLive + 0x2C, 0x81);
        velocity(1.0f, 2.0f, 3.0f);
        const size_t gone = f(sym::process_goto).count(), steps = step_count();
        frame();
        SCOPED_TRACE(testing::Message() << c.button << " " << c.location << " " << c.kind);
        if (c.handler == 0) {
            EXPECT_EQ(f(sym::process_goto).count(), gone);
            EXPECT_EQ(step_count(), steps + 1);
            continue;
        }
        ASSERT_EQ(f(sym::process_goto).count(), gone + 1);
        EXPECT_EQ(f(sym::process_goto).calls().back().a[1], c.handler);
        EXPECT_EQ(get32(kLive + 0x2C), 0x01u);
        EXPECT_EQ(getf(kLive + 0x40), 0.0f);
        EXPECT_EQ(getf(kLive + 0x48), 0.0f);
    }
}

// ---------------------------------------------------------------- moving

class MovingTest : public FreeMovementTest {
protected:
    // Stick forward with the camera heading 0: the stick's answer is the new yaw.
    void push(int16_t y, uint32_t angle) {
        put16(kStatus, 0);
        stick(0, y);
        atan_answers_ = {kCameraAhead, angle};
    }
    // The ground probes, then the wall probe ahead.
    void wall(bool hit) { probe_answers_ = {{1, 0}, {1, 0}, {hit ? 1u : 0u, 0}}; }
};

TEST_F(MovingTest, StepByStickLevel) {
    const std::pair<int16_t, uint32_t> cases[] = {
        {30, sym::field::player_walk_slow_step}, {48, sym::field::player_walk_slow_step},
        {49, sym::field::player_walk_step},      {74, sym::field::player_walk_step},
        {75, sym::field::player_run_step},       {127, sym::field::player_run_step},
    };
    for (const auto& [y, routine] : cases) {
        push(y, 0);
        const size_t before = f(routine).count();
        frame();
        EXPECT_EQ(f(routine).count(), before + 1) << y;
    }
    EXPECT_EQ(step_count(), 6u);
    EXPECT_EQ(status(), 0x0800);
}

TEST_F(MovingTest, WallProbeAheadAtKneeHeight) {
    auto& sin = fake(sym::angle_sin).returns_f(0.5f);
    fake(sym::angle_cos).returns_f(-0.25f);
    push(60, 0x0123);
    wall(false);
    frame();
    ASSERT_EQ(probe_->count(), 3u);
    ASSERT_EQ(sin.count(), 1u);
    EXPECT_EQ(sin.call().a[0], 0x123u);
    EXPECT_EQ(segment(2), (std::vector<float>{1, 10, 3, 6, 10, 0.5f}));
}

TEST_F(MovingTest, APressJumpsOrClimbsByTheWall) {
    buttons(0, 0x8000);
    push(60, 0);
    wall(false);
    frame();
    only_step(sym::field::field_player_run_jump);
    EXPECT_EQ(f(sym::field::func_801ED72C_10B77EC).count(), 0u);

    push(60, 0);
    wall(true);
    frame();
    ASSERT_EQ(f(sym::field::func_801ED72C_10B77EC).count(), 1u);
    EXPECT_EQ(f(sym::field::func_801ED72C_10B77EC).call().a[3], 0u);
    ASSERT_EQ(f(sym::field::field_player_stand_jump).count(), 1u);
    EXPECT_EQ(f(sym::field::field_player_stand_jump).call().stack[0], kPad);

    f(sym::field::func_801ED72C_10B77EC).returns(1);
    push(60, 0);
    wall(true);
    frame();
    EXPECT_EQ(f(sym::field::field_player_stand_jump).count(), 1u);
    EXPECT_EQ(f(sym::field::func_801ED72C_10B77EC).count(), 2u);
}

TEST_F(MovingTest, ASmallTurnAsksTheNearbyActorTest) {
    constexpr int32_t kNotAsked = 0x7FFF;
    const std::tuple<int16_t, uint32_t, int32_t> cases[] = {
        {0x100, 0x03FF, 0x2FF},     {0x100, 0x0400, kNotAsked}, {0x100, 0x1E01, -0x2FF},
        {0x100, 0x1E00, kNotAsked}, {0x1F00, 0x0010, 0x110},
    };
    for (const auto& [yaw, angle, turn] : cases) {
        put16(kModel + 0x12, static_cast<uint16_t>(yaw));
        const size_t before = f(sym::field::field_nearby_actor_test).count();
        push(40, angle);
        frame();
        const bool asked = turn != kNotAsked;
        ASSERT_EQ(f(sym::field::field_nearby_actor_test).count(), before + (asked ? 1 : 0)) << std::hex << angle;
        if (!asked) continue;
        const auto& c = f(sym::field::field_nearby_actor_test).calls().back();
        EXPECT_EQ(static_cast<int32_t>(c.a[0]), turn) << std::hex << angle;
        EXPECT_EQ(c.a[1], static_cast<uint32_t>(yaw));
    }
    EXPECT_EQ(f(sym::process_goto).count(), 0u);
    f(sym::field::field_nearby_actor_test).returns(1);
    push(40, 0x100);
    frame();
    EXPECT_EQ(went_to(), sym::companion::pickup_begin);
    EXPECT_EQ(step_count(), 5u);
}

TEST_F(MovingTest, WalkStartsClampTheTurnAndSlowTheLevel) {
    struct Case {
        uint32_t id;
        int16_t yaw, stick_y;
        uint32_t angle;
        uint16_t yaw_after;
        float level_after;
        uint32_t routine;
    };
    const Case cases[] = {
        {0x168003F, 0x100, 76, 0x0400, 0x0200, 12.5f, sym::field::player_walk_step},
        {0x168003E, 0x050, 76, 0x1F00, 0x1F50, 12.5f, sym::field::player_walk_step},
        {0x168003E, 0x100, 60, 0x0400, 0x0200, 9.0f, sym::field::player_walk_step},
        {0x168003F, 0x100, 76, 0x0200, 0x0200, 14.44f, sym::field::player_run_step},
        {0x1680040, 0x100, 76, 0x0400, 0x0200, 14.44f, sym::field::player_run_step},
        {0x1680030, 0x100, 76, 0x0400, 0x0400, 14.44f, sym::field::player_run_step},
    };
    for (const Case& c : cases) {
        animation(c.id);
        put16(kModel + 0x12, static_cast<uint16_t>(c.yaw));
        push(c.stick_y, c.angle);
        const size_t before = f(c.routine).count();
        frame();
        EXPECT_EQ(get16(kModel + 0x12), c.yaw_after) << std::hex << c.id << " " << c.angle;
        EXPECT_FLOAT_EQ(getf(sym::field::stick_magnitude_sq), c.level_after) << std::hex << c.id;
        EXPECT_EQ(f(c.routine).count(), before + 1) << std::hex << c.id;
    }
}

TEST_F(MovingTest, StandingTurnsOnTheSpotBeforeWalking) {
    animation(0x1680041);
    put32(kLive + 0x2C, 0x80);
    put16(kModel + 0x12, 0x100);
    velocity(1.0f, 2.0f, 3.0f);
    push(40, 0x800);
    frame();
    EXPECT_EQ(get16(kModel + 0x12), 0x200);
    EXPECT_EQ(get32(kAnimation + 0x1C), 0x1680002u);
    EXPECT_EQ(get16(kAnimation + 0x22), 0);
    EXPECT_EQ(getf(kAnimation + 0x24), 1.5f);
    EXPECT_EQ(f(sym::model_set_parts_vec3_18).count(), 1u);
    EXPECT_EQ(getf(kLive + 0x40), 0.0f);
    EXPECT_EQ(getf(kLive + 0x48), 0.0f);
    EXPECT_EQ(step_count(), 0u);

    // Still turning: the turn animation plays on until its end.
    push(40, 0x800);
    frame();
    EXPECT_EQ(f(sym::model_set_parts_vec3_18).count(), 1u);
    animation_result_ = 1;
    push(40, 0x800);
    frame();
    EXPECT_EQ(get32(kAnimation + 0x1C), 0x168003Eu);
    EXPECT_EQ(get16(kAnimation + 0x22), 0x1000);
    EXPECT_EQ(getf(kAnimation + 0x24), 1.0f);
    EXPECT_EQ(get32(kLive + 0x2C), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 0x400);
}

TEST_F(MovingTest, AFacedTurnBlendsIntoTheWalk) {
    animation(0x1680041);
    put32(kLive + 0x2C, 0x80);
    put16(kModel + 0x12, 0x100);
    for (uint32_t i = 0; i < 3; i++) put32(sym::field::walk_blend_request + 4 * i, 0xB000 + i);
    trig(0.6f, 0.8f);
    push(40, 0x180);
    frame();
    EXPECT_EQ(get16(kModel + 0x12), 0x180);
    EXPECT_EQ(get32(kLive + 0x2C), 0u);
    ASSERT_EQ(f(sym::model_animate_ex).count(), 1u);
    const auto& blend = f(sym::model_animate_ex).call();
    EXPECT_EQ(blend.a[0], kList);
    EXPECT_EQ(blend.a[1], kAnimation);
    EXPECT_EQ(blend.a[2], 0xB000u);
    EXPECT_EQ(blend.a[3], 0xB001u);
    EXPECT_EQ(blend.stack[0], 0xB002u);
    EXPECT_EQ(blend.stack[1], 8u);
    EXPECT_EQ(getf(kLive + 0x40), static_cast<float>(static_cast<double>(0.6f) * 3.0 / 40.0));
    EXPECT_EQ(getf(kLive + 0x48), static_cast<float>(static_cast<double>(0.8f) * 3.0 / 40.0));
    EXPECT_EQ(step_count(), 0u);

    buttons(0, 0x8000);
    push(40, 0x180);
    wall(false);
    frame();
    only_step(sym::field::field_player_run_jump);
}

TEST_F(MovingTest, AFidgetGivesWayToStanding) {
    animation(0x1680056);
    put16(kModel + 0x12, 0x100);
    push(40, 0x180);
    frame();
    const auto& parts = f(sym::model_set_parts_vec3_18).call();
    EXPECT_EQ(parts.a[1], 0x1680041u);
    EXPECT_EQ(parts.a[3], f32_bits(1.0f));
    EXPECT_EQ(f(sym::model_animate_ex).count(), 1u);  // then turned on the spot
}

// ---------------------------------------------------------------- idle

class IdleTest : public FreeMovementTest {};

TEST_F(IdleTest, StandingStepAndIdleBit) {
    for (uint32_t id : {0x1680041u, 0x1680030u}) {
        animation(id);
        put8(gs(0x230), 1);
        frame();
        EXPECT_EQ(get8(gs(0x230)), id == 0x1680041u ? 0 : 1) << std::hex << id;
        EXPECT_EQ(status(), 0x80);
    }
    EXPECT_EQ(f(sym::field::func_801E6BCC_10B0C8C).count(), 2u);
}

TEST_F(IdleTest, APressClimbsOrJumpsFromStanding) {
    animation(0x1680057);
    buttons(0, 0x8000);
    frame();
    EXPECT_EQ(get8(gs(0x230)), 0);
    EXPECT_EQ(f(sym::field::func_801ED72C_10B77EC).call().a[3], 0u);
    ASSERT_EQ(f(sym::field::field_player_stand_jump).count(), 1u);
    EXPECT_EQ(f(sym::field::field_player_stand_jump).call().stack[0], kPad);
    EXPECT_EQ(f(sym::field::field_player_stand_jump).call().a[2], kAnimation);
    EXPECT_EQ(step_count(), 2u);  // the climb asked first
    f(sym::field::func_801ED72C_10B77EC).returns(1);
    frame();
    EXPECT_EQ(f(sym::field::field_player_stand_jump).count(), 1u);
}

TEST_F(IdleTest, ZCrouchesOnlyOnAFloorWithRoom) {
    struct Case {
        uint32_t hit;
        uint8_t floor;
        uint32_t room;
        bool crouches;
    };
    const Case cases[] = {
        {1, 0, 1, true}, {1, 17, 1, false}, {1, 40, 1, false}, {1, 0, 0, false}, {0, 0, 1, false},
    };
    buttons(0x2000, 0);
    for (const Case& c : cases) {
        probe_answers_ = {{1, 0}, {1, 0}, {c.hit, c.floor}};
        f(sym::common::player_has_clearance).returns(c.room);
        put8(gs(0x230), 1);
        const size_t crouches = f(sym::field::func_801E95D4_10B3694).count();
        frame();
        EXPECT_EQ(f(sym::field::func_801E95D4_10B3694).count(), crouches + (c.crouches ? 1 : 0)) << int(c.floor);
        EXPECT_EQ(get8(gs(0x230)), c.crouches ? 1 : 0);
    }
    EXPECT_EQ(segment(2), (std::vector<float>{1, 3, 3, 1, -1, 3}));
    EXPECT_EQ(f(sym::field::func_801E95D4_10B3694).call().stack[0], 0u);
    EXPECT_EQ(f(sym::common::player_has_clearance).call().a[0], kLive);
    EXPECT_EQ(f(sym::field::func_801E6BCC_10B0C8C).count(), 4u);
    EXPECT_EQ(status() & 0x80, 0);
}

}  // namespace
}  // namespace free_control_test
