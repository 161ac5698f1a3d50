// Steering, standing and walking, and the held-Z turns with the special idle:
// the direction codes by sector, stance and strength, the gait bits, the turns
// that end turn and stance animations, and the way back to the dispatcher.
#include <gtest/gtest.h>

#include <bit>

#include "stance_fixture.h"

namespace {

using namespace stance_test;
using namespace game::combatant;

class SteeringTest : public StanceTest {
protected:
    void walk(uint16_t direction, float m) {
        run(sym::battle::func_8021F184_10E90A4, {direction, std::bit_cast<uint32_t>(m)});
    }
};

TEST_F(SteeringTest, AStickAtTenRunsWithGait2AndJustOverOneWalks) {
    struct Case {
        int16_t x, y;
        uint32_t role, gait;
    };
    // Sector 0 (the stick straight along the yaw): code 0 walks (role 13),
    // code 8 runs (role 21).
    for (const Case& c : {Case{60, 20, 13 + 8, 2}, Case{20, 1, 13, 1}, Case{64, 0, 13 + 8, 2}, Case{63, 0, 13, 1}}) {
        SCOPED_TRACE(c.x);
        TearDown();
        SetUp();
        stick(c.x, c.y);
        set_angle(0);
        set_role(0);
        run(sym::battle::battle_fighter_steer);
        EXPECT_EQ(asked_role(), c.role);
        EXPECT_EQ(set_id(), kRoleIdBase + c.role);
        EXPECT_EQ(get32(kNode + actor::kNodeAnimation), kRoleIdBase + c.role);  // in the node's slot
        EXPECT_EQ(gait(), c.gait);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
        EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), 1u);
    }
}

TEST_F(SteeringTest, SteerPassesTheCameraRelativeDirectionAndStandsWhenReleased) {
    put16(stance::kCameraViewYaw, 0x900);  // base 0x1F00
    set_angle(0x300);                      // direction 0x2200 -> s16 0x2200
    stick(40, 0);
    set_yaw(0x200);
    set_role(0);
    put8(kOwn + kBodyContactCode, 9);
    run(sym::battle::battle_fighter_steer);
    // (0x2200 - 0x200 + 0x200) >> 10 = 8, & 7 = 0; m = 4.0 walks: code 0.
    EXPECT_EQ(asked_role(), 13u);
    EXPECT_FLOAT_EQ(faked(sym::angle_atan2).call().f12, -2.0f);
    EXPECT_EQ(get8(kOwn + kBodyContactCode), 0u);

    TearDown();
    SetUp();
    stick(20, 0);  // m = 1.0 exactly: standing
    set_role(0);
    put32(kNode + actor::kNodeAnimation, kRoleIdBase);
    run(sym::battle::battle_fighter_steer);
    EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 0u);
    EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), 0u);
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);  // already standing
}

TEST_F(SteeringTest, DirectionCodesBySectorAndStance) {
    struct Case {
        uint32_t stance;
        uint16_t direction, yaw;
        uint32_t code;
    };
    for (const Case& c : {
             Case{2, 0x400, 0, 1},
             Case{3, 0x400, 0, 7},
             Case{3, 0x1C00, 0, 1},
             Case{3, 0, 0, 0},
             Case{3, 0x1000, 0, 4},
             Case{2, 0x1FF, 0, 0},
             Case{2, 0x200, 0, 1},
             Case{2, 0xFF, 0x1F00, 0},
             Case{2, 0x100, 0x1F00, 1},
             Case{2, 0x1000, 0x1F00, 4},
         }) {
        SCOPED_TRACE(testing::Message() << c.stance << " " << c.direction << " " << c.yaw);
        TearDown();
        SetUp();
        set_stance(c.stance);
        set_yaw(c.yaw);
        set_role(0);
        walk(c.direction, 2.0f);
        EXPECT_EQ(asked_role(), 13 + c.code);
    }
}

TEST_F(SteeringTest, WalkingStanceFixAndBSwitch) {
    set_stance(0);
    put8(kOwn + kStanceBase, 1);
    set_role(0);
    walk(0, 2.0f);
    EXPECT_EQ(stance_bits(), 3u);
    EXPECT_EQ(asked_role(), 13u + 0);  // code 0 mirrors to 0

    TearDown();
    SetUp();
    set_role(3);
    buttons(0, stance::kButtonB);
    walk(0, 2.0f);
    EXPECT_EQ(calls_of(sym::model_flags_clear_0300), 1u);
    EXPECT_EQ(calls_of(sym::battle::battle_fighter_switch_start), 1u);
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
}

TEST_F(SteeringTest, BCutsAMovementAnimationOnlyForwardOrBack) {
    struct Case {
        uint32_t role;
        uint16_t direction;
        bool cuts;
    };
    for (const Case& c : {Case{13, 0x400, true}, Case{21, 0x1C00, true}, Case{13, 0x800, false}, Case{14, 0x1000, true},
                          Case{22, 0xC00, true}, Case{14, 0, false}, Case{15, 0, false}}) {
        SCOPED_TRACE(c.role);
        TearDown();
        SetUp();
        set_role(c.role);
        step_ends(false);
        buttons(0, stance::kButtonB);
        walk(c.direction, 2.0f);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_switch_start), c.cuts ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
    }
}

TEST_F(SteeringTest, TheEndOfATurnAnimationTurnsTheYawAndTheBoxes) {
    struct Case {
        uint32_t role, stance;
        uint16_t node_flags;
        uint32_t turn, stance_after;
    };
    for (const Case& c : {
             Case{4, 2, 0, 0x1800, 2},
             Case{4, 3, 0, 0x800, 3},
             Case{5, 2, 0, 0x800, 2},
             Case{5, 3, 0, 0x1800, 3},
             Case{6, 2, 0, 0x1000, 3},
             Case{6, 3, 0, 0x1000, 2},
             Case{8, 2, 0x10, 0, 3},
             Case{9, 3, 0, 0, 2},
             Case{20, 2, 0, 0, 2},
         }) {
        SCOPED_TRACE(c.role);
        for (const bool walking : {false, true}) {
            TearDown();
            SetUp();
            set_role(c.role);
            set_stance(c.stance);
            put16(kNode + actor::kNodeFlags, c.node_flags);
            set_yaw(0x1F00);
            set_gait(3);
            step_ends(true);
            if (walking)
                walk(0x1F00, 12.0f);
            else
                run(sym::battle::func_8021ECD4_10E8BF4);
            EXPECT_EQ(yaw(), (0x1F00 + c.turn) & 0x1FFF);
            EXPECT_EQ(stance_bits(), c.stance_after);
            EXPECT_EQ(faked(sym::battle::battle_actor_rotate_boxes).call().a[1], c.turn);
            EXPECT_EQ(calls_of(sym::model_flags_set_0002), c.role >= 7 && c.role <= 9 ? 1u : 0u);
            // Walking goes on in the movement animation of the new code; standing in role 0.
            EXPECT_EQ(gait(), walking ? 2u : 0u);
            if (!walking) EXPECT_EQ(set_id(), kRoleIdBase);
        }
    }
}

TEST_F(SteeringTest, AMovementAnimationPlaysOutAfterTheStickIsReleased) {
    set_role(17);
    set_gait(1);
    step_ends(false);
    run(sym::battle::func_8021ECD4_10E8BF4);
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
    EXPECT_EQ(gait(), 1u);
    step_ends(true);
    run(sym::battle::func_8021ECD4_10E8BF4);
    EXPECT_EQ(set_id(), kRoleIdBase);
    EXPECT_EQ(faked(sym::model_set_parts_vec3_18).call().a[2] & 0x100, 0x100u);
    EXPECT_EQ(gait(), 0u);
}

TEST_F(SteeringTest, StandingTurnsToTheAxisOrSwitchesOnB) {
    set_role(0);
    faked(sym::battle::battle_actor_axis_turn_class).returns(2);
    run(sym::battle::func_8021ECD4_10E8BF4);
    EXPECT_EQ(calls_of(sym::battle::func_80224BEC_10EEB0C), 1u);
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
    EXPECT_EQ(calls_of(sym::model_flags_set_0100), 1u);

    buttons(0, stance::kButtonB);
    run(sym::battle::func_8021ECD4_10E8BF4);
    EXPECT_EQ(calls_of(sym::battle::battle_fighter_switch_start), 1u);
    EXPECT_EQ(calls_of(sym::battle::func_80224BEC_10EEB0C), 1u);

    // An unlisted role blends back into standing.
    buttons(0, 0);
    set_role(255);
    run(sym::battle::func_8021ECD4_10E8BF4);
    const auto& blend = faked(sym::model_animate_ex).call();
    EXPECT_EQ(blend.a[2], kRoleIdBase);
    EXPECT_EQ(blend.stack[1], 10u);
}

// Held Z.

TEST_F(SteeringTest, HeldZTurnInPlaceSnapsWithin256AndElseSteps256) {
    struct Case {
        uint16_t yaw, direction, after;
    };
    for (const Case& c : {Case{0x100, 0x000, 0x000}, Case{0x000, 0x1F00, 0x1F00}, Case{0x000, 0x101, 0x100},
                          Case{0x000, 0x1EFF, 0x1F00}, Case{0x1F80, 0x100, 0x80}}) {
        SCOPED_TRACE(c.direction);
        TearDown();
        SetUp();
        set_role(1);
        set_stance(3);  // not mirrored in place
        set_yaw(c.yaw);
        run(sym::battle::func_8022038C_10EA2AC, {c.direction});
        EXPECT_EQ(yaw(), c.after);
        EXPECT_EQ(gait(), 4u);
        EXPECT_EQ(calls_of(sym::model_flags_set_0100), 1u);
    }
}

TEST_F(SteeringTest, HeldZTurnAnimationByDifferenceStanceAndSpecialIdle) {
    struct Case {
        uint16_t direction;
        uint32_t stance, current, role, playing = 0;
    };
    for (const Case& c : {
             Case{0x1BFF, 2, 0, 7},
             Case{0x1C00, 2, 0, 1},
             Case{0x401, 2, 0, 8},
             Case{0x1BFF, 3, 0, 8},
             Case{0x401, 3, 0, 7},
             Case{0x1000, 2, 0, 9},
             Case{0xC01, 3, 0, 9},
             Case{0x1000, 2, stance::kSpecialIdle, 1},
             Case{0x401, 2, 0, 8, 255},
             Case{0x1BFF, 2, 0, 7, 40},
         }) {
        SCOPED_TRACE(c.direction);
        TearDown();
        SetUp();
        set_role(c.playing);
        set_stance(c.stance);
        put32(kNode + actor::kNodeAnimation, c.current);
        run(sym::battle::func_8022038C_10EA2AC, {c.direction});
        EXPECT_EQ(asked_role(), c.role);
        EXPECT_EQ(faked(sym::model_animate_ex).call().stack[1], 2u);
    }
}

TEST_F(SteeringTest, HeldZTurnEndsWithTheTurnTheBoxesAndTheNextRequestsFlags) {
    struct Case {
        uint32_t role;
        uint16_t w;
        uint32_t turn, flags;
    };
    for (const Case& c : {Case{7, 0x10, 0x800, 0x10}, Case{7, 0, 0x1800, 0}, Case{8, 0x10, 0x1800, 0},
                          Case{8, 0x02, 0x800, 0x12}, Case{9, 0x10, 0x1000, 0x10}}) {
        SCOPED_TRACE(c.role);
        for (const uint32_t fn : {sym::battle::func_8022038C_10EA2AC, sym::battle::func_8021FF78_10E9E98}) {
            TearDown();
            SetUp();
            set_role(c.role);
            set_yaw(0x100);
            set_gait(2);
            put16(kNode + actor::kNodeFlags, c.w);
            step_ends(true);
            run(fn, {0});
            EXPECT_EQ(stance_bits(), 0u);
            EXPECT_EQ(calls_of(sym::model_flags_clear_0002), 1u);
            EXPECT_EQ(yaw(), (0x100 + c.turn) & 0x1FFF);
            EXPECT_EQ(faked(sym::battle::battle_actor_rotate_boxes).call().a[1], c.turn);
            EXPECT_EQ(get32(kNode + actor::kNodeAnimation), kRoleIdBase + 1);
            EXPECT_EQ(get32(kNode + actor::kNodeAnimation + 4) & 0xFFFF, c.flags);
            EXPECT_EQ(gait(), fn == sym::battle::func_8022038C_10EA2AC ? 4u : 2u);
        }
    }
}

TEST_F(SteeringTest, SpecialIdleKeepsPlayingOrBlendsIn) {
    put32(kNode + actor::kNodeAnimation, stance::kSpecialIdle);
    set_gait(3);
    run(sym::battle::func_8021FF78_10E9E98);
    EXPECT_EQ(gait(), 0u);
    EXPECT_EQ(calls_of(sym::model_animate), 1u);
    EXPECT_EQ(calls_of(sym::model_animate_ex), 0u);

    struct Case {
        uint32_t role, blend, gait;
    };
    for (const Case& c : {Case{1, 2, 1}, Case{0, 5, 3}, Case{255, 5, 3}, Case{12, 5, 3}}) {
        SCOPED_TRACE(c.role);
        TearDown();
        SetUp();
        set_role(c.role);
        set_gait(3);
        run(sym::battle::func_8021FF78_10E9E98);
        const auto& b = faked(sym::model_animate_ex).call();
        EXPECT_EQ(b.a[2], stance::kSpecialIdle);
        EXPECT_EQ(b.a[3] & 0x100, 0x100u);
        EXPECT_EQ(b.stack[1], c.blend);
        EXPECT_EQ(gait(), c.gait);
    }
}

TEST_F(SteeringTest, HoldSteerTurnsOrIdlesOrStandsAndReturnsToTheDispatcher) {
    stub(sym::battle::func_8022038C_10EA2AC);
    stub(sym::battle::func_8021FF78_10E9E98);
    stub(sym::battle::func_8021ECD4_10E8BF4);
    put16(stance::kCameraViewYaw, 0x900);
    set_angle(0x300);
    stick(0, 21);
    put8(kOwn + kBodyContactCode, 9);
    run(sym::battle::battle_fighter_hold_steer);
    EXPECT_EQ(faked(sym::battle::func_8022038C_10EA2AC).call().a[2], 0x2200u);
    EXPECT_EQ(get8(kOwn + kBodyContactCode), 0u);
    EXPECT_EQ(calls_of(sym::process_goto), 0u);

    for (const uint8_t special : {4, 2}) {
        SCOPED_TRACE(special);
        TearDown();
        SetUp();
        stub(sym::battle::func_8021FF78_10E9E98);
        stub(sym::battle::func_8021ECD4_10E8BF4);
        put8(kOwn + kSpecialStance, special);
        stick(0, 20);
        run(sym::battle::battle_fighter_hold_steer);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 0u);
        EXPECT_EQ(calls_of(sym::battle::func_8021FF78_10E9E98), special == 4 ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::battle::func_8021ECD4_10E8BF4), special == 4 ? 0u : 1u);
        EXPECT_EQ(calls_of(sym::process_goto), special == 4 ? 0u : 1u);
        if (special != 4) EXPECT_EQ(faked(sym::process_goto).call().a[1], sym::battle::battle_fighter_stance_dispatch);
    }
}

}  // namespace
