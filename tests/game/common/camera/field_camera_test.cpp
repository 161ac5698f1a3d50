// The field camera controller: its entry checks, and the modes' shots,
// probes and transitions.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera_fixture.h"
#include "sym/field.h"

namespace camera_test {
namespace {

TEST_F(FieldCameraTest, NothingHappensWithoutAPlacedPlayer) {
    battle_->returns(1);
    zone_->returns(1);
    const uint32_t fields[3] = {gs(0xDC), kLive + 0x24, gs(0xF5)};
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(c);
        const uint32_t held = get32(fields[c] & ~3u);
        if (c == 2)
            put8(fields[c], 0);
        else
            put32(fields[c], 0);
        frame(3);
        EXPECT_EQ(mode(), 3);
        EXPECT_EQ(shot_count(), 0u);
        EXPECT_EQ(zone_->count(), 0u);
        put32(fields[c] & ~3u, held);
    }
}

TEST_F(FieldCameraTest, ZoneHoldAndBattleClearTheMode) {
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(c);
        zone_->returns(c == 0 ? 5 : 0);
        put8(gs(0xBA2), c == 1 ? 1 : 0);
        battle_->returns(c == 2 ? 1 : 0);
        frame(1);
        EXPECT_EQ(mode(), 0);
        EXPECT_EQ(shot_count(), 0u);
    }
    // A mode past the table is left alone.
    battle_->returns(0);
    frame(16);
    EXPECT_EQ(mode(), 16);
    EXPECT_EQ(shot_count(), 0u);
}

TEST_F(FieldCameraTest, HoldTheViewUntilTheShotIsTaken) {
    view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    shot_result_ = 2;
    frame(1);
    EXPECT_EQ(mode(), 1);
    ASSERT_EQ(shot_count(), 1u);
    const Shot s = shot(0);
    EXPECT_EQ(s.tag, sym::common::camera_mode1_tag);
    EXPECT_EQ(s.id, 172u);
    EXPECT_EQ(s.holder, kProcess);
    EXPECT_EQ(s.mode, 2u);
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.eye_speed, 10.0f);
    EXPECT_EQ(s.look_speed, 10.0f);
    EXPECT_EQ(s.view, 35.0f);
    EXPECT_EQ(s.last1, 0xFFFFFFFFu);
    expect_point(s.eye, 1.0f, 2.0f, 3.0f);
    expect_point(s.look, 4.0f, 5.0f, 6.0f);
    shot_result_ = 0;
    call(sym::common::func_801BF1C0_1089D10, {kProcess});
    EXPECT_EQ(mode(), 0);
}

TEST_F(FieldCameraTest, FollowBehindEasesTowardTheGroundWithoutContact) {
    player(0.0f, 40.0f, 0.0f, 0);
    view(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    put16(gs(0x04), 12);  // even scene: a = yaw - 0x300
    frame(3);
    ASSERT_EQ(probes(false), 1u);
    const Segment p = segment(false, 0);
    expect_point(p.a, 0.0f, 70.0f, -30.0f);
    expect_point(p.b, 0.0f, 10.0f, -30.0f);
    ASSERT_EQ(shot_count(), 1u);
    const Shot s = shot(0);
    EXPECT_EQ(s.tag, sym::common::camera_mode3_tag);
    EXPECT_EQ(s.eye[1], 3.125f);  // eased toward 0.0 + 25
    EXPECT_EQ(s.look[1], 7.25f);  // eased toward 40 + 18
    EXPECT_EQ(mode(), 3);
}

TEST_F(FieldCameraTest, CutBehindNeedsItsFlag) {
    player(0.0f, 0.0f, 0.0f, 0);
    frame(5);
    EXPECT_EQ(mode(), 12);
    EXPECT_EQ(shot_count(), 0u);

    flags(0x0100);
    frame(5);
    EXPECT_EQ(mode(), 6);
    ASSERT_EQ(shot_count(), 1u);
    expect_point(shot(0).eye, 0.0f, 8.0f, -30.0f);
    expect_point(shot(0).look, 0.0f, 4.0f, 0.0f);

    // Mode 6 without the flag falls back by the rear choice.
    flags(0);
    for (uint8_t choice : {0, 1}) {
        call(sym::common::camera_rear_choice_set, {choice});
        frame(6);
        EXPECT_EQ(mode(), choice == 0 ? 13 : 12);
    }
    EXPECT_EQ(shot_count(), 1u);
}

TEST_F(FieldCameraTest, FollowAroundWallsTriesBehindThenDiagonalsThenHigh) {
    player(0.0f, 0.0f, 0.0f, 0);
    flags(0x0100);
    const Hit wall{1, 3, 9.0f, 9.0f, 9.0f}, glass{1, 26, 9.0f, 9.0f, 9.0f};
    struct Case {
        std::vector<Hit> hits;
        size_t probes;
        float eye[3], look[3];
    };
    const std::vector<Case> cases = {
        {{}, 1, {0.0f, 1.0f, -3.75f}, {0.0f, 0.5f, 0.0f}},                    // behind, eased
        {{glass}, 1, {0.0f, 1.0f, -3.75f}, {0.0f, 0.5f, 0.0f}},               // kind 26 never blocks
        {{wall, wall, wall}, 3, {0.0f, 3.125f, -1.25f}, {0.0f, 0.5f, 0.0f}},  // high, eased
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probes);
        view(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        const size_t before = probes(true), shots = shot_count();
        script(true, c.hits);
        frame(6);
        ASSERT_EQ(probes(true), before + c.probes);
        ASSERT_EQ(shot_count(), shots + 1);
        expect_point(shot(shots).eye, c.eye[0], c.eye[1], c.eye[2]);
        expect_point(shot(shots).look, c.look[0], c.look[1], c.look[2]);
        EXPECT_EQ(mode(), 6);
    }

    // A blocked rear and front-left leave the front-right diagonal, taken exactly.
    view(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const size_t before = probes(true), shots = shot_count();
    script(true, {wall, wall});
    frame(6);
    ASSERT_EQ(probes(true), before + 3);
    const Segment behind = segment(true, before), left = segment(true, before + 1), right = segment(true, before + 2);
    expect_point(behind.a, 0.0f, 4.0f, 0.0f);
    expect_point(behind.b, 0.0f, 8.0f, -30.0f);
    EXPECT_GT(left.b[0], 0.0f);  // yaw + 0x400 first
    EXPECT_LT(right.b[0], 0.0f);
    EXPECT_EQ(left.b[1], 25.0f);
    expect_point(shot(shots).eye, right.b[0], right.b[1], right.b[2]);
    expect_point(shot(shots).look, 0.0f, 4.0f, 0.0f);
}

TEST_F(FieldCameraTest, TimedMoveBehindHandsOverToHoldOnItsFlags) {
    player(0.0f, 0.0f, 0.0f, 0);
    putd(sym::common::camera_move_probe_distance, 40.0);
    putd(sym::common::camera_move_back_x, 35.0);
    putd(sym::common::camera_move_back_z, 36.0);
    putf(sym::common::camera_move_look_speed, 2.5f);
    shot_result_ = 1;
    frame(12);
    EXPECT_EQ(mode(), 12);  // the move runs on
    ASSERT_EQ(shot_count(), 1u);
    Shot s = shot(0);
    EXPECT_EQ(s.kind, 2u);
    EXPECT_EQ(s.mode, 0u);
    EXPECT_EQ(s.eye_speed, 1.5f);
    EXPECT_EQ(s.look_speed, 2.5f);
    expect_point(s.eye, 0.0f, 25.0f, -36.0f);
    expect_point(s.look, 0.0f, 15.0f, 0.0f);
    expect_point(segment(true, 0).b, 0.0f, 25.0f, -40.0f);

    // A wall puts the eye at the contact; the flags switch to hold at once.
    flags(0x0800);
    script(true, {{1, 0, 1.0f, 2.0f, 3.0f}});
    frame(12);
    EXPECT_EQ(mode(), 1);
    expect_point(shot(1).eye, 1.0f, 2.0f, 3.0f);
}

TEST_F(FieldCameraTest, LevelShiftRaisesOrLowersTheView) {
    player(0.0f, 0.0f, 0.0f, 0);
    putd(sym::common::camera_level_up_eye, 6.0);
    putd(sym::common::camera_level_up_look, 3.0);
    putd(sym::common::camera_level_down_eye, 5.0);
    putd(sym::common::camera_level_down_look, 2.0);
    struct Case {
        uint8_t shift;
        std::vector<Hit> hits;
        float eye_y, look_y;
    };
    const std::vector<Case> cases = {
        {0, {}, 10.0f, 20.0f}, {1, {}, 16.0f, 23.0f},
        {2, {}, 5.0f, 18.0f},  {2, {{1, 0, 0.0f, 40.0f, 0.0f}}, 15.0f, 18.0f},
        {3, {}, 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shift));
        view(1.0f, 10.0f, 2.0f, 3.0f, 20.0f, 4.0f);
        put8(sym::field::camera_level_shift, c.shift);
        script(false, c.hits);
        const size_t shots = shot_count();
        frame(2);
        ASSERT_EQ(shot_count(), shots + 1);
        expect_point(shot(shots).eye, 1.0f, c.eye_y, 2.0f);
        expect_point(shot(shots).look, 3.0f, c.look_y, 4.0f);
        EXPECT_EQ(mode(), 2);
    }
}

TEST_F(FieldCameraTest, ModesMoveOnByFlagsAndResults) {
    player(0.0f, 0.0f, 0.0f, 0);
    struct Case {
        uint8_t mode;
        uint16_t flags, scene;
        uint32_t result;
        uint8_t next;
        size_t shots;
    };
    const Case cases[] = {
        {4, 0, 0, 0, 4, 1},        {8, 0, 0, 0, 8, 1},        {8, 0x0080, 0, 2, 1, 1}, {8, 0x0800, 0, 2, 1, 1},
        {9, 0, 0, 0, 13, 0},       {9, 0x0004, 0, 2, 9, 1},   {10, 0, 0, 0, 13, 0},    {10, 0x0200, 0, 2, 10, 1},
        {11, 0x0800, 0, 0, 13, 0}, {11, 0x0004, 0, 2, 11, 1}, {13, 0, 0, 2, 13, 1},    {13, 0, 0, 0, 0, 1},
        {6, 0x0100, 14, 0, 0, 0},  {6, 0x0100, 13, 2, 6, 1},  {12, 0, 0, 0, 1, 1},     {7, 0, 0, 2, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << std::hex << c.flags << " " << c.result);
        flags(c.flags);
        put16(gs(0x04), c.scene);
        shot_result_ = c.result;
        const size_t before = shot_count();
        frame(c.mode);
        EXPECT_EQ(mode(), c.next);
        EXPECT_EQ(shot_count(), before + c.shots);
        if (c.mode == 13 && c.shots == 1) {
            EXPECT_EQ(shot(before).mode, 2u);
            EXPECT_EQ(shot(before).kind, 1u);
        }
    }
}

TEST_F(FieldCameraTest, CutInFrontTurnsAwayFromWalls) {
    player(0.0f, 0.0f, 0.0f, 0);
    const Hit wall{1, 0, 0.0f, 0.0f, 0.0f};
    for (size_t walls = 0; walls <= 2; walls++) {
        SCOPED_TRACE(walls);
        script(true, std::vector<Hit>(walls, wall));
        const size_t before = probes(true), shots = shot_count();
        frame(7);
        EXPECT_EQ(mode(), 8);
        ASSERT_EQ(probes(true), before + std::min<size_t>(walls + 1, 2));
        const Shot taken = shot(shots);
        const float* eye = taken.eye;
        EXPECT_EQ(eye[1], 8.0f);
        if (walls == 0) expect_point(eye, 0.0f, 8.0f, 50.0f);
        if (walls == 1) expect_point(eye, segment(true, before + 1).b[0], 8.0f, segment(true, before + 1).b[2]);
        if (walls >= 1) EXPECT_GT(eye[2], 0.0f);  // yaw +- 0x600 stays in front
        if (walls == 1) EXPECT_GT(eye[0], 0.0f);  // yaw + 0x600 first
        if (walls == 2) EXPECT_LT(eye[0], 0.0f);  // then yaw - 0x600, not probed
        expect_point(taken.look, 0.0f, 8.0f, 0.0f);
        expect_point(segment(true, before).a, 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(FieldCameraTest, OverTheShoulderBySideAndAroundWalls) {
    player(0.0f, 0.0f, 0.0f, 0);
    flags(0x0004);
    putd(sym::common::camera_shoulder_back_x, 30.0);
    putd(sym::common::camera_shoulder_back_z, 40.0);
    struct Case {
        uint8_t side;
        std::vector<Hit> hits;
        float eye[3], look[3];
    };
    const std::vector<Case> cases = {
        {1, {}, {0.0f, 3.125f, -5.0f}, {2.5f, 1.875f, 0.0f}},
        {2, {}, {0.0f, 3.125f, -5.0f}, {-2.5f, 1.875f, 0.0f}},
        {0, {}, {0.0f, 3.125f, -5.0f}, {0.0f, 1.875f, 0.0f}},
        // The look-at held at a wall beside the player.
        {1, {{1, 0, 1.5f, 7.0f, -0.5f}}, {0.0f, 3.125f, -5.0f}, {1.5f, 1.875f, -0.5f}},
        // A wall between look-at and eye: the eye at the wall, the look-at closer in.
        {1, {{0, 0, 0, 0, 0}, {1, 3, 9.0f, 9.0f, 9.0f}}, {9.0f, 9.0f, 9.0f}, {1.0f, 1.875f, 0.0f}},
        {1, {{0, 0, 0, 0, 0}, {1, 26, 9.0f, 9.0f, 9.0f}}, {0.0f, 3.125f, -5.0f}, {2.5f, 1.875f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        view(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        put8(kMode + 1, c.side);
        script(true, c.hits);
        const size_t shots = shot_count();
        frame(9);
        EXPECT_EQ(mode(), 9);
        ASSERT_EQ(shot_count(), shots + 1);
        expect_point(shot(shots).eye, c.eye[0], c.eye[1], c.eye[2]);
        expect_point(shot(shots).look, c.look[0], c.look[1], c.look[2]);
    }
}

}  // namespace
}  // namespace camera_test
