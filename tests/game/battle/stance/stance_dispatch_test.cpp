// The stance dispatcher: who gets the frame (fall, end pose, pause, link,
// command, R actions, the battle core's special stances, the step, held-Z
// steering or steering) and the held-Z and C-down specials it keeps.
#include <gtest/gtest.h>

#include "stance_fixture.h"

namespace {

using namespace stance_test;
using namespace game::combatant;

class StanceDispatchTest : public StanceTest {
protected:
    void SetUp() override {
        StanceTest::SetUp();
        stub(sym::battle::battle_fighter_steer);
        stub(sym::battle::battle_fighter_hold_steer);
        put16(kOwn + kPower, 50);
        put16(kOwn + kStamina, 50);
    }
    void dispatch() { run(sym::battle::battle_fighter_stance_dispatch); }
    // The handlers the frame may go to; exactly `who` (0 for none) was called.
    void expect_only(uint32_t who) {
        for (uint32_t h :
             {sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
              sym::battle::battle_fighter_link_join, sym::battle::battle_fighter_link_start,
              sym::battle_core::fighter_grab_begin, sym::battle_core::guard_begin,
              sym::battle_core::func_8036E960_1329630, sym::battle::battle_fighter_step_start,
              sym::battle::battle_fighter_hold_steer, sym::battle::battle_fighter_steer, sym::process_goto}) {
            EXPECT_EQ(calls_of(h), h == who ? 1u : 0u) << std::hex << h;
        }
    }
};

TEST_F(StanceDispatchTest, FallEndPoseAndPauseComeFirst) {
    struct Case {
        const char* name;
        int16_t hp;
        uint32_t flags;
        uint8_t phase;
        uint32_t who;
    };
    for (const Case& c : {
             Case{"hp 0", 0, 0, control::kPhaseFighting, sym::battle::battle_fighter_fall},
             Case{"down bits", 100, 1u << 29, control::kPhasePaused, sym::battle::battle_fighter_fall},
             Case{"battle over", 100, 0, control::kPhasePlayerDefeated, sym::battle::battle_fighter_end_pose},
             Case{"paused", 100, 0, control::kPhasePaused, 0},
             Case{"not fighting", 100, 0, control::kPhaseLinkRequested, 0},
             Case{"bit 31", 100, kFlagBit31, control::kPhaseFighting, 0},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put16(kOwn + kHp, static_cast<uint16_t>(c.hp));
        set_flags(c.flags | (2u << 21));
        put8(sym::battle_phase, c.phase);
        dispatch();
        expect_only(c.who);
        if (c.who != sym::battle::battle_fighter_fall) EXPECT_EQ(calls_of(sym::battle::func_8022518C_10EF0AC), 0u);
    }
}

TEST_F(StanceDispatchTest, ACommandNeedsPowerAFreeOpponentWithHpAndNoTurnAnimation) {
    struct Case {
        const char* name;
        int16_t power, other_hp;
        uint32_t other_flags, role;
        bool starts;
    };
    for (const Case& c : {
             Case{"ready", 31, 5, 0, 0, true},
             Case{"role 10", 31, 5, 0, 10, true},
             Case{"power 30", 30, 5, 0, 0, false},
             Case{"other released", 31, 5, kFlagLinkRunning, 0, false},
             Case{"other hp 0", 31, 0, 0, 0, false},
             Case{"role 4", 31, 5, 0, 4, false},
             Case{"role 9", 31, 5, 0, 9, false},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put16(kOwn + kPower, static_cast<uint16_t>(c.power));
        put16(kOtherRecord + kHp, static_cast<uint16_t>(c.other_hp));
        put32(kOtherRecord + kFlags, c.other_flags);
        set_role(c.role);
        buttons(0, stance::kButtonA);
        dispatch();
        expect_only(c.starts ? sym::battle::battle_fighter_link_start : sym::battle::battle_fighter_steer);
    }
}

TEST_F(StanceDispatchTest, LinkRequestAndOpeningBitTakeTheFrameBeforeACommand) {
    set_flags((kLinkRequested << 16) | (2u << 21));
    buttons(0, stance::kButtonA);
    dispatch();
    expect_only(sym::battle::battle_fighter_link_join);

    TearDown();
    SetUp();
    set_flags(kFlagOpening | (2u << 21));
    put8(kOwn + kGestureState, 3);
    buttons(0, stance::kButtonA);
    dispatch();
    expect_only(sym::process_goto);
    EXPECT_EQ(faked(sym::process_goto).call().a[1], sym::battle::battle_fighter_faceoff);
    EXPECT_EQ(get8(kOwn + kGestureState), 0u);
}

TEST_F(StanceDispatchTest, RActionByTheOpponentsEndPoseBitsDistanceAndChance) {
    struct Case {
        const char* name;
        uint32_t other_flags;
        uint8_t side;
        float distance;
        uint32_t draw;
        bool r_action, close;
    };
    for (const Case& c : {
             Case{"plain R", 0, 0, 100.0f, 0, true, false},
             Case{"close, side 0 never draws", 1u << 19, 0, 20.0f, 9, false, true},
             Case{"close, side 2 draw 6", 1u << 20, 2, 10.0f, 6, false, true},
             Case{"close, side 3 draw 7", 1u << 19, 3, 10.0f, 7, false, false},
             Case{"too far", 1u << 19, 0, 20.5f, 0, false, false},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put32(kOtherRecord + kFlags, c.other_flags);
        put8(kNode + actor::kNodeSide, c.side);
        putf(sym::battle_distance, c.distance);
        faked(sym::random_below).returns(c.draw);
        faked(sym::battle::battle_actor_faces_axis_strict).returns(1);
        put8(kOwn + kGestureState, 2);
        buttons(0, stance::kButtonR);
        dispatch();
        EXPECT_EQ(get8(kOwn + kGestureState), 0u);
        EXPECT_EQ(calls_of(sym::battle_core::battle_core_close_r_action), c.close ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::random_below), (c.side == 2 || c.side == 3) ? 1u : 0u);
        if (c.r_action)
            expect_only(sym::battle_core::fighter_grab_begin);
        else
            EXPECT_EQ(calls_of(sym::battle::battle_fighter_steer), 1u);  // goes on to steer
    }
    // Not facing the axis: R does nothing and keeps the step request.
    TearDown();
    SetUp();
    put8(kOwn + kGestureState, 2);
    buttons(0, stance::kButtonR);
    dispatch();
    EXPECT_EQ(get8(kOwn + kGestureState), 2u);
    expect_only(sym::battle::battle_fighter_steer);
}

TEST_F(StanceDispatchTest, HeldZSpecialStancesByModel) {
    struct Case {
        const char* name;
        uint16_t model;
        bool z;
        uint8_t before, after;
        bool clears_bits;
    };
    for (const Case& c : {
             Case{"0x148 from 0", 0x148, true, 0, 4, false},
             Case{"0x148 from 1 stays", 0x148, true, 1, 1, false},
             Case{"0x148 release from 4", 0x148, false, 4, 0, true},
             Case{"0x148 release keeps 1", 0x148, false, 1, 1, false},
             Case{"0x11D held", 0x11D, true, 0, 2, false},
             Case{"0x11D released", 0x11D, false, 2, 0, true},
             Case{"other model", 0x100, true, 0, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put16(kNode + 0x0E, c.model);
        put8(kOwn + kSpecialStance, c.before);
        set_flags((2u << 21) | 0x18);
        buttons(c.z ? stance::kButtonZ : 0, 0);
        dispatch();
        EXPECT_EQ(get8(kOwn + kSpecialStance), c.after);
        EXPECT_EQ(flags() & 0x18, c.clears_bits ? 0u : 0x18u);
        expect_only(c.after != 0 ? sym::battle_core::func_8036E960_1329630 : sym::battle::battle_fighter_steer);
    }
}

TEST_F(StanceDispatchTest, CDownSpecialsInMode10) {
    struct Case {
        const char* name;
        uint16_t kind, mode;
        int16_t power, stamina;
        uint8_t mark_before, mark_after, special;
        int16_t power_loss, stamina_loss;
    };
    for (const Case& c : {
             Case{"0xF9", 0xF9, 10, 70, 20, 0, 0, 1, 70, 20},
             Case{"0xF9 low stamina", 0xF9, 10, 70, 19, 0, 0, 0, 0, 0},
             Case{"0xF9 other mode", 0xF9, 9, 70, 20, 0, 0, 0, 0, 0},
             Case{"0xFD", 0xFD, 10, 100, 100, 0, 1, 0, 100, 100},
             Case{"0xF1 retried after refusal", 0xF1, 10, 100, 100, 3, 1, 0, 100, 100},
             Case{"0xFD low power", 0xFD, 10, 99, 100, 0, 0, 0, 0, 0},
             Case{"0xFD while started: refused", 0xFD, 10, 100, 100, 1, 3, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put16(kFighter + actor::kFighterKind, c.kind);
        put16(kGameMode, c.mode);
        put16(kOwn + kPower, static_cast<uint16_t>(c.power));
        put16(kOwn + kStamina, static_cast<uint16_t>(c.stamina));
        put16(kOwn + kPendingPowerLoss, 5);
        put16(kOwn + kPendingStaminaLoss, 5);
        put8(kNode + 0x9C, c.mark_before);
        buttons(0, stance::kButtonCDown);
        dispatch();
        EXPECT_EQ(get8(kNode + 0x9C), c.mark_after);
        EXPECT_EQ(get8(kOwn + kSpecialStance), c.special);
        EXPECT_EQ(static_cast<int16_t>(get16(kOwn + kPendingPowerLoss)), 5 + c.power_loss);
        EXPECT_EQ(static_cast<int16_t>(get16(kOwn + kPendingStaminaLoss)), 5 + c.stamina_loss);
    }
}

TEST_F(StanceDispatchTest, LateChoicesLcActionSpecialStanceStepHeldZAndSteer) {
    struct Case {
        const char* name;
        uint8_t side;
        uint16_t held;
        uint8_t special, step;
        int16_t x;
        uint32_t who;
    };
    for (const Case& c : {
             Case{"L and C, side 2", 2, stance::kButtonL | 0x1, 1, 3, 0, sym::battle_core::guard_begin},
             Case{"L and C, side 0", 0, stance::kButtonL | 0x1, 0, 0, 0, sym::battle::battle_fighter_steer},
             Case{"special stance", 0, 0, 1, 3, 0, sym::battle_core::func_8036E960_1329630},
             Case{"step request", 0, stance::kButtonZ, 0, 3, 40, sym::battle::battle_fighter_step_start},
             Case{"Z and pushed", 0, stance::kButtonZ, 0, 2, 21, sym::battle::battle_fighter_hold_steer},
             Case{"Z, stick at 1.0", 0, stance::kButtonZ, 0, 0, 20, sym::battle::battle_fighter_steer},
             Case{"pushed without Z", 0, 0, 0, 0, 40, sym::battle::battle_fighter_steer},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put8(kNode + actor::kNodeSide, c.side);
        put8(kOwn + kSpecialStance, c.special);
        put8(kOwn + kGestureState, c.step);
        stick(c.x, 0);
        buttons(c.held, 0);
        dispatch();
        expect_only(c.who);
        EXPECT_EQ(calls_of(sym::battle::func_8022518C_10EF0AC), 1u);
        if (c.who == sym::battle_core::func_8036E960_1329630) EXPECT_EQ(get8(kOwn + kGestureState), 0u);
    }
}

}  // namespace
