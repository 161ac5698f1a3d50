// The states after an action: the stance and turn that the finished animation
// leaves, the way on by action state after facing the axis, the directed step
// by direction, the reaction index from the opponent's move, and the reaction
// held while the opponent's move lasts.
#include <gtest/gtest.h>

#include "reaction_fixture.h"

namespace {

using namespace reactions_test;

constexpr uint32_t kDirectionRole = 40;   // direction d plays role 40 + d
constexpr uint32_t kReactionId = 0xB000;  // reaction index r plays id 0xB000 + r

class ReactionStatesTest : public ReactionTest {
protected:
    void SetUp() override {
        ReactionTest::SetUp();
        for (uint32_t d = 0; d < 16; d++) put8(sym::battle::battle_move_roles + d, kDirectionRole + d);
        for (uint32_t r = 0; r < 8; r++) put32(sym::battle::battle_reaction_animations + 4 * r, kReactionId + r);
        set_flag(kOther, kFlagLinkRunning, true);
    }
    void set_stance_field(uint32_t k) {
        put32(kOwn + kFlags, (get32(kOwn + kFlags) & ~kFlagEffectStanceMask) | (k << 25));
    }
    // The request of the last blend: its id and flags word, and the blend length.
    uint32_t blend_id() { return f(sym::model_animate_ex).calls().back().a[2]; }
    uint32_t blend_flags() { return f(sym::model_animate_ex).calls().back().a[3]; }
    uint32_t blend_length() { return f(sym::model_animate_ex).calls().back().stack.at(1); }
};

TEST_F(ReactionStatesTest, ReactionIndexFollowsTheOpponentsMoveAndBothStances) {
    struct Case {
        uint32_t other_state, other_move, other_stance, own_stance, index;
    };
    const Case cases[] = {
        {2, 15, 2, 2, 7}, {20, 0, 2, 2, 7},  // the opponent is not attacking: 7
        {0, 3, 2, 2, 6},  {1, 27, 2, 3, 6},  // row 2 never flips
        {9, 15, 2, 2, 0}, {10, 15, 2, 3, 3}, {15, 16, 2, 2, 4}, {0, 17, 2, 2, 1}, {0, 14, 2, 2, 3},
        {0, 33, 2, 3, 0}, {0, 18, 2, 2, 5},  {0, 19, 2, 3, 5},  {0, 35, 3, 2, 2}, {0, 35, 2, 2, 5},
        {0, 36, 3, 2, 1}, {0, 36, 2, 2, 4},  {0, 82, 3, 3, 0},  // row 1 by the opponent's stance, flipped to 0 by the
                                                                // own
        {0, 82, 2, 2, 0}, {0, 82, 3, 2, 3},  {0, 84, 2, 3, 6},  {0, 83, 2, 2, 7}, {0, 85, 2, 2, 7},
        {0, 60, 2, 2, 7}, {0, 34, 2, 2, 7},  {0, 9, 2, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other_state << " " << c.other_move << " " << c.other_stance << " "
                                        << c.own_stance);
        put8(kOther + kActionState, c.other_state);
        put8(kOther + kMoveIndex, c.other_move);
        set_stance(kOther, c.other_stance);
        set_stance(kOwn, c.own_stance);
        put8(kOwn + kMoveIndex, 99);
        put8(kOwn + kBodyContactCode, 9);
        call(sym::battle::func_80221CA0_10EBBC0, {kFighter});
        EXPECT_EQ(get8(kOwn + kMoveIndex), c.index);
        EXPECT_EQ(get8(kOwn + kBodyContactCode), 0);
    }
}

TEST_F(ReactionStatesTest, DirectedStepPlaysTheDirectionOfItsMoveIndex) {
    put8(kOwn + kMoveIndex, 11);
    set_stance(kOwn, 3);
    f(sym::model_animate_ex).returns(0);
    run_handler(sym::battle::battle_fighter_directed_step);
    EXPECT_EQ(get8(kOwn + kMoveIndex), 3);                  // stored back within 0-7
    EXPECT_EQ(blend_id(), kRoleBase + kDirectionRole + 5);  // stance 3 mirrors direction 3
    EXPECT_EQ(blend_length(), 1u);
    EXPECT_EQ(last_goto(), 0u);

    f(sym::model_animate_ex).returns(1);
    run_handler(sym::battle::battle_fighter_directed_step);
    EXPECT_EQ(gait(), 1u);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_directed_step_end);

    // Kind 285 plays one animation, mirrored for directions 5 to 7.
    struct Case {
        uint32_t move, stance;
        bool mirrored;
    };
    for (const Case& c : {Case{5, 2, true}, Case{4, 2, false}, Case{3, 3, true}, Case{0, 3, false}}) {
        SCOPED_TRACE(c.move);
        restart();
        put16(kFighter + actor::kFighterKind, 285);
        put8(kOwn + kMoveIndex, c.move);
        set_stance(kOwn, c.stance);
        run_handler(sym::battle::battle_fighter_directed_step);
        EXPECT_EQ(blend_id(), kRoleBase + 32);
        EXPECT_EQ((blend_flags() & actor::kAnimationMirrored) != 0, c.mirrored);
    }

    restart();
    set_flag(kOther, kFlagLinkRunning, false);
    run_handler(sym::battle::battle_fighter_directed_step);
    EXPECT_EQ(count(sym::model_animate_ex), 0u);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_release);
}

TEST_F(ReactionStatesTest, FinishedAnimationLeavesItsTurnAndStance) {
    struct Case {
        uint32_t index;
        bool mirrored;
        uint32_t stance_before, turn, stance_after;
    };
    const Case cases[] = {
        {4, false, 2, 0x1800, 2}, {4, true, 3, 0x800, 3},  {5, false, 2, 0x800, 2}, {5, true, 2, 0x1800, 2},
        {6, false, 2, 0x1000, 3}, {6, true, 3, 0x1000, 2},  // half a turn swaps stance 2 and 3
        {7, false, 3, 0, 2},      {9, true, 2, 0, 3},      {10, false, 2, 0, 3},    {12, true, 3, 0, 2},
        {3, true, 3, 0, 3},       {255, false, 3, 0, 3},  // an unlisted animation: no turn, no stance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        restart();
        set_stance(kOwn, c.stance_before);
        put16(kNode + actor::kNodeFlags, c.mirrored ? actor::kAnimationMirrored : 0);
        put16(kModel + actor::kModelYaw, 0x1900);
        reg(sym::battle::battle_actor_state_index).returns(c.index);
        f(sym::model_animate).returns(1);
        run_handler(sym::battle::battle_fighter_finish_animation);
        EXPECT_EQ(get16(kModel + actor::kModelYaw), (0x1900 + c.turn) & 0x1FFF);
        EXPECT_EQ(stance(kOwn), c.stance_after);
        EXPECT_EQ(f(sym::battle::battle_actor_rotate_boxes).call().a[1], c.turn);
        EXPECT_EQ(set_role(), c.turn != 0 ? 0 : -1);
        EXPECT_EQ(count(sym::model_animate), c.turn != 0 ? 2u : 1u);
        EXPECT_EQ(count(sym::model_blend_reset), 1u);
        EXPECT_EQ(count(sym::model_flags_set_0002), c.index >= 7 && c.index <= 9 ? 1u : 0u);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_face_axis);
    }
}

TEST_F(ReactionStatesTest, FinishedAnimationTakesTheSwitchStanceAtItsFrameMark) {
    struct Case {
        uint32_t index, frame;
        bool mirrored;
        uint32_t stance_after;
    };
    for (const Case& c : {Case{10, 4, false, 2}, Case{10, 5, false, 3}, Case{10, 9, true, 2}, Case{11, 7, false, 2},
                          Case{12, 8, false, 3}}) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.frame);
        restart();
        set_stance(kOwn, c.mirrored ? 3 : 2);
        putf(kNode + actor::kNodeSpeed, 1.0f);
        put16(kNode + actor::kNodeFrame, c.frame);
        put16(kNode + actor::kNodeFlags, c.mirrored ? actor::kAnimationMirrored : 0);
        reg(sym::battle::battle_actor_state_index).returns(c.index);
        run_handler(sym::battle::battle_fighter_finish_animation);  // still playing
        EXPECT_EQ(stance(kOwn), c.stance_after);
        EXPECT_EQ(last_goto(), 0u);
    }
}

TEST_F(ReactionStatesTest, FinishedAnimationHandsTheStanceFieldsToTheirStates) {
    set_stance_field(1);
    run_handler(sym::battle::battle_fighter_finish_animation);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_release);

    restart();
    put8(kOwn + kActionState, 20);
    run_handler(sym::battle::battle_fighter_finish_animation);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_release);
    EXPECT_EQ(count(sym::model_animate), 0u);

    for (bool end_pose : {false, true}) {
        restart();
        set_stance_field(4);
        set_flag(kOwn, kFlagLinkRunning | kFlagBit31, true);
        set_flag(kOwn, end_pose ? 0x00100000u : 0u, true);
        put8(kOwn + kReactionMark, 1);
        run_handler(sym::battle::battle_fighter_finish_animation);
        EXPECT_EQ(get32(kOwn + kFlags) & (kFlagLinkRunning | kFlagBit31), 0u);
        EXPECT_EQ(get8(kOwn + kReactionMark), 0);
        EXPECT_EQ(count(sym::battle_core::fighter_start_hold_4), end_pose ? 0u : 1u);
        EXPECT_EQ(last_goto(), end_pose ? sym::battle_core::fighter_down_handler : 0u);
    }

    restart();
    put8(sym::battle_phase, 15);
    set_stance_field(1);
    put8(kOwn + kBodyContactCode, 9);
    run_handler(sym::battle::battle_fighter_finish_animation);
    EXPECT_EQ(get8(kOwn + kBodyContactCode), 0);
    EXPECT_EQ(last_goto(), 0u);
}

TEST_F(ReactionStatesTest, FacingTheAxisGoesOnByTheActionState) {
    struct Case {
        uint32_t state, handler;
    };
    const Case cases[] = {{14, sym::battle::battle_fighter_directed_step},
                          {13, sym::battle::battle_fighter_react_ready},
                          {15, 0},
                          {0, sym::battle::battle_fighter_stand}};
    for (const Case& c : cases) {
        for (uint32_t handler : {sym::battle::battle_fighter_face_axis, sym::battle::battle_fighter_turn_settle}) {
            SCOPED_TRACE(testing::Message() << c.state << " " << handler);
            restart();
            put8(kOwn + kActionState, c.state);
            run_handler(handler);
            EXPECT_EQ(last_goto(), c.handler);
            EXPECT_EQ(count(sym::battle_core::counter_begin), c.state == 15 ? 1u : 0u);
        }
    }

    // Still off the axis: the turn animation, then the settle state.
    restart();
    reg(sym::battle::battle_actor_turn_to_axis).returns(1);
    run_handler(sym::battle::battle_fighter_face_axis);
    EXPECT_EQ(count(sym::battle::func_80224BEC_10EEB0C), 1u);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_turn_settle);
    // The directed step does not turn; the blend has to finish first.
    restart();
    put8(kOwn + kActionState, 14);
    f(sym::model_animate_ex).returns(0);
    run_handler(sym::battle::battle_fighter_face_axis);
    EXPECT_EQ(count(sym::battle::battle_actor_turn_to_axis), 0u);
    EXPECT_EQ(blend_id(), kRoleBase + 0);
    EXPECT_EQ(blend_length(), 3u);
    EXPECT_EQ(last_goto(), 0u);

    // The settle state waits on the low 16 bits of the turn step; kind 285 does not turn.
    struct Settle {
        uint32_t kind, step;
        bool waits;
    };
    for (const Settle& s : {Settle{7, 1, true}, Settle{7, 0x10000, false}, Settle{285, 1, false}}) {
        SCOPED_TRACE(s.step);
        restart();
        put16(kFighter + actor::kFighterKind, s.kind);
        reg(sym::battle::battle_actor_axis_turn_step).returns(s.step);
        run_handler(sym::battle::battle_fighter_turn_settle);
        EXPECT_EQ(last_goto(), s.waits ? 0u : sym::battle::battle_fighter_stand);
        EXPECT_EQ(count(sym::battle::battle_actor_axis_turn_step), s.kind == 285 ? 0u : 1u);
    }
}

TEST_F(ReactionStatesTest, ReactionIsPickedOnceStandingAndPlayedAtTheOwnSpeed) {
    put8(kOwn + kReactionMark, 1);
    put8(kOwn + 0x365, 1);
    putf(kOwn + 0x368, 2.0f);
    putf(kOwn + 0x36C, 2.0f);
    putf(kOwn + 0x370, 2.0f);
    put8(kOther + kActionState, 0);
    put8(kOther + kMoveIndex, 16);
    run_handler(sym::battle::battle_fighter_react_ready);
    EXPECT_EQ(get8(kOwn + kReactionMark), 0);
    EXPECT_EQ(get8(kOwn + 0x365), 0);
    EXPECT_EQ(getf(kOwn + 0x368), 0.0f);
    EXPECT_EQ(getf(kOwn + 0x36C), 0.0f);
    EXPECT_EQ(getf(kOwn + 0x370), 0.0f);
    EXPECT_EQ(get8(kOwn + kMoveIndex), 4);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_play);

    struct Case {
        float speed, part_time;
        uint32_t mark, length;
    };
    for (const Case& c : {Case{1.0f, 3.0f, 1, 7}, Case{1.0f, 2.9f, 0, 7}, Case{0.5f, 1.5f, 1, 3}}) {
        SCOPED_TRACE(c.speed);
        restart();
        put8(kOwn + kMoveIndex, 4);
        putf(kOwn + kMotionRate, c.speed);
        putf(kSecondModel + 0x50, c.part_time);
        run_handler(sym::battle::battle_fighter_react_play);
        EXPECT_EQ(get8(kOwn + kReactionMark), c.mark);
        EXPECT_EQ(blend_id(), kReactionId + 4);
        EXPECT_EQ(blend_length(), c.length);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_hold);
    }

    for (uint32_t handler : {sym::battle::battle_fighter_react_ready, sym::battle::battle_fighter_react_play}) {
        restart();
        set_flag(kOther, kFlagLinkRunning, false);
        run_handler(handler);
        EXPECT_EQ(count(sym::model_animate_ex), 0u);
        EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_release);
    }
}

TEST_F(ReactionStatesTest, ReactionIsHeldWhileTheOpponentsMoveLasts) {
    struct Case {
        uint32_t other_state, link_end;
        bool released, leaves;
    };
    for (const Case& c :
         {Case{3, 0, true, false}, Case{3, 0, false, true}, Case{9, 0, false, false}, Case{10, 1, true, true}}) {
        SCOPED_TRACE(c.other_state);
        restart();
        put32(kOwn + kFlags, get32(kOwn + kFlags) | (2u << kFlagGaitShift));
        put8(kOwn + kReactionMark, 1);
        put8(kOther + kActionState, c.other_state);
        put8(kOther + kLinkEndMark, c.link_end);
        set_flag(kOther, kFlagLinkRunning, c.released);
        run_handler(sym::battle::battle_fighter_react_hold);
        EXPECT_EQ(gait(), 0u);
        EXPECT_EQ(count(sym::battle_core::battle_core_react_hold_step), 1u);
        EXPECT_EQ(count(sym::battle::battle_actor_rumble_stop), c.leaves ? 1u : 0u);
        EXPECT_EQ(last_goto(), c.leaves ? sym::battle::battle_fighter_react_release : 0u);
        EXPECT_EQ(get8(kOwn + kReactionMark), c.other_state == 10 ? 0 : 1);
    }

    // A down fighter still runs the core's hold step; the release it leaves for replaces the collapse.
    restart();
    put16(kOwn + kHp, 0);
    set_flag(kOther, kFlagLinkRunning, false);
    run_handler(sym::battle::battle_fighter_react_hold);
    EXPECT_EQ(f(sym::process_goto).calls().front().a[1], sym::battle::battle_fighter_collapse);
    EXPECT_EQ(count(sym::battle_core::battle_core_react_hold_step), 1u);
    EXPECT_EQ(last_goto(), sym::battle::battle_fighter_react_release);

    // The release plays out, then collapses a down fighter or stands.
    for (int16_t hp : {0, 5}) {
        restart();
        put16(kOwn + kHp, hp);
        f(sym::model_animate).returns(1);
        run_handler(sym::battle::battle_fighter_react_release);
        EXPECT_EQ(count(sym::model_flags_clear_0300), 1u);
        EXPECT_EQ(count(sym::model_flags_clear_0001), 1u);
        EXPECT_EQ(last_goto(), hp == 0 ? sym::battle::battle_fighter_collapse : sym::battle::battle_fighter_stand);
    }
}

}  // namespace
