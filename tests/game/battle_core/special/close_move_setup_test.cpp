// The close-range move's set-up, turn, wind-up and second stage: what the
// set-up clears, which turn each kind takes, the wind-up's animation by kind
// and move index, the hold while the opponent is held, and the exits.
#include <gtest/gtest.h>

#include <cstdint>

#include "close_move_fixture.h"

namespace close_move_test {
namespace {

class CloseMoveSetup : public CloseMoveTest {
protected:
    void kind_move(uint16_t kind, uint8_t move) {
        put16(kA.process + 0x36, kind);
        put8(kA.record + cb::kMoveIndex, move);
    }
};

TEST_F(CloseMoveSetup, StartClearsTheBookkeepingAndGoesToTheTurn) {
    put32(sym::battle_core::hit_effect_director_ptr, 0x80301234);
    put32(kA.record + cb::kFlags, 0xFFFFFFFF);
    for (uint32_t off : {0x2E8u, 0x32Cu, 0x2DEu, 0x2F8u, 0x2FAu, 0x394u, 0x392u}) put8(kA.record + off, 7);
    put8(kB.record + 0x2F8, 7);
    put8(kB.record + 0x2FA, 7);
    putf(kA.record + 0x2EC, 3.0f);
    putf(kA.record + 0x2F4, 3.0f);
    put8(kA.node + 0x84, 7);
    run_handler(sym::battle_core::battle_core_state19_action);

    EXPECT_EQ(get32(sym::battle_core::hit_effect_director_ptr), 0u);
    EXPECT_EQ(get32(kA.record + cb::kFlags), 0xFFFF1FFFu);  // only bits 13-15
    for (uint32_t off : {0x2E8u, 0x32Cu, 0x2DEu, 0x2F8u, 0x2FAu, 0x394u}) EXPECT_EQ(get8(kA.record + off), 0) << off;
    EXPECT_EQ(get8(kA.record + 0x392), 7);
    EXPECT_EQ(get8(kB.record + 0x2F8), 0);
    EXPECT_EQ(get8(kB.record + 0x2FA), 7);
    EXPECT_EQ(getf(kA.record + 0x2EC), 1.0f);
    EXPECT_EQ(getf(kA.record + 0x2F4), 0.0f);
    EXPECT_EQ(get8(kA.node + 0x84), 0);
    EXPECT_EQ(calls_among({sym::battle_core::fighter_parts_clear_mark, sym::model_blend_reset,
                           sym::fighter_part_meshes_set, sym::process_goto}),
              (std::vector<uint32_t>{sym::battle_core::fighter_parts_clear_mark, sym::model_blend_reset,
                                     sym::fighter_part_meshes_set, sym::process_goto}));
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kA.node);
    EXPECT_EQ(faked(sym::fighter_part_meshes_set).call().a[2], 0u);
    EXPECT_EQ(sent_to(kA.process), sym::battle_core::close_move_face);
}

TEST_F(CloseMoveSetup, FaceTurnsByKindUntilSettled) {
    struct Case {
        uint16_t kind;
        uint8_t move;
        uint32_t turn;  // the routine that turns, 0 for none
    };
    const uint32_t axis = sym::battle::battle_actor_turn_to_axis, step = sym::battle::battle_actor_axis_turn_step;
    for (const Case c : {Case{285, 2, axis}, Case{285, 7, 0}, Case{328, 4, axis}, Case{328, 5, step},
                         Case{244, 1, step}, Case{1, 6, step}}) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << int{c.move});
        for (uint32_t result : {1u, 0x10000u}) {  // only the low 16 bits count
            fresh();
            kind_move(c.kind, c.move);
            put8(kA.record + cb::kBodyContactCode, 5);
            if (c.turn) faked(c.turn).returns(result);
            run_handler(sym::battle_core::close_move_face);
            EXPECT_EQ(get8(kA.record + cb::kBodyContactCode), 0);
            EXPECT_EQ(calls_of(axis), c.turn == axis ? 1u : 0u);
            EXPECT_EQ(calls_of(step), c.turn == step ? 1u : 0u);
            const bool settled = c.turn == 0 || result == 0x10000u;
            EXPECT_EQ(sent_to(kA.process), settled ? sym::battle_core::close_move_windup : 0u);
        }
    }
}

TEST_F(CloseMoveSetup, WindupAnimationAndNextStateByKindAndMove) {
    struct Case {
        uint16_t kind;
        uint8_t move;
        uint32_t animation;
        bool turns;
        uint32_t next;
    };
    const Case cases[] = {
        {285, 2, 0x019100A1, true, sym::battle_core::close_move_strike},
        {285, 7, 0x019100A0, false, sym::battle_core::close_move_timed_strike},
        {328, 2, 0x03200063, true, sym::battle_core::close_move_second_stage},
        {328, 6, 0x01910003, true, sym::battle_core::close_move_timed_strike},
        {244, 4, 0x019100AF, true, sym::battle_core::close_move_strike},
        {246, 5, 0x01910003, true, sym::battle_core::close_move_timed_strike},
        {1, 0, 0x01910004, true, sym::battle_core::close_move_strike},
        {1, 9, 0x01910003, true, sym::battle_core::close_move_timed_strike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << int{c.move});
        fresh();
        kind_move(c.kind, c.move);
        put8(kA.record + cb::kStrikeRepeat, 4);
        faked(sym::model_animate_ex).returns(1);
        run_handler(sym::battle_core::close_move_windup);
        EXPECT_EQ(get8(kA.record + cb::kStrikeRepeat), 0);
        EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), c.turns ? 1u : 0u);
        EXPECT_EQ(get8(sym::battle_acting_side), 0);  // side A strikes
        ASSERT_EQ(calls_of(sym::battle::battle_fill_state_request), 1u);
        EXPECT_EQ(faked(sym::battle::battle_fill_state_request).call().a[2], c.animation);
        if (c.animation == 0x03200063) {
            EXPECT_EQ(calls_of(sym::model_animate_ex), 0u);
            ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 1u);
            const auto& s = faked(sym::model_set_parts_vec3_18).call();
            EXPECT_EQ(s.a[1], c.animation);
            EXPECT_EQ(s.a[3], f32_bits(2.0f));
        } else {
            ASSERT_EQ(calls_of(sym::model_animate_ex), 1u);
            const auto& b = faked(sym::model_animate_ex).call();
            EXPECT_EQ(b.a[2], c.animation);
            EXPECT_EQ(b.a[3], 0u);  // no repeat flag with repeat count 0
            EXPECT_EQ(b.stack[0], f32_bits(1.0f));
            EXPECT_EQ(b.stack[1], 10u);
        }
        EXPECT_EQ(sent_to(kA.process), c.next);
    }
}

TEST_F(CloseMoveSetup, WindupWaitsForBlendAndTurnAndSetsRepeatFlag) {
    struct Case {
        uint32_t blend_done, turn;
        bool leaves;
    };
    // Only the low 8 bits of the turn result count.
    for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{1, 0x100, true}, Case{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.blend_done << " " << c.turn);
        fresh();
        kind_move(1, 0);
        put8(kA.record + cb::kBlowRepeat, 0xFF);  // -1: any non-zero count repeats
        faked(sym::model_animate_ex).returns(c.blend_done);
        faked(sym::battle::battle_actor_turn_to_axis).returns(c.turn);
        run_handler(sym::battle_core::close_move_windup);
        EXPECT_EQ(faked(sym::model_animate_ex).call().a[3], 0x100u);
        EXPECT_EQ(sent_to(kA.process), c.leaves ? sym::battle_core::close_move_strike : 0u);
    }
}

TEST_F(CloseMoveSetup, WindupHoldsWhileTheOpponentIsHeld) {
    for (const pair_test::Side& s : {kA, kB}) {
        const pair_test::Side& o = s.process == kA.process ? kB : kA;
        for (bool held : {false, true}) {
            SCOPED_TRACE(testing::Message() << (s.process == kA.process ? "A" : "B") << " held " << held);
            fresh();
            put16(s.process + 0x36, 1);
            put32(s.process + 0x5C, s.node);
            put8(o.record + cb::kActionState, 12);
            put32(o.record + cb::kFlags, held ? cb::kFlagPartnerBit : 0);
            put8(sym::battle_acting_side, 7);
            faked(sym::model_animate_ex).returns(1);
            run_handler(sym::battle_core::close_move_windup, s);
            const bool a = s.process == kA.process;
            EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), 1u);
            EXPECT_EQ(get8(sym::battle_acting_side), held == a ? 1 : 0);
            EXPECT_EQ(calls_of(sym::battle::battle_fill_state_request), held ? 0u : 1u);
            EXPECT_EQ(sent_to(s.process), held ? 0u : sym::battle_core::close_move_strike);
        }
    }
}

TEST_F(CloseMoveSetup, SecondStageStartsTheSecondAnimationAtSpeed3) {
    put8(kA.record + cb::kBlowRepeat, 2);
    put8(kA.record + cb::kBodyContactCode, 5);
    run_handler(sym::battle_core::close_move_second_stage);
    EXPECT_EQ(get8(kA.record + cb::kBodyContactCode), 0);
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
    EXPECT_EQ(sent_to(kA.process), 0u);

    faked(sym::model_animate).returns(1);
    run_handler(sym::battle_core::close_move_second_stage);
    ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 1u);
    const auto& s = faked(sym::model_set_parts_vec3_18).call();
    EXPECT_EQ(s.a[0], kA.list);
    EXPECT_EQ(s.a[1], 0x03200064u);
    EXPECT_EQ(s.a[2], 0x100u);
    EXPECT_EQ(s.a[3], f32_bits(3.0f));
    EXPECT_EQ(sent_to(kA.process), sym::battle_core::close_move_strike);
}

}  // namespace
}  // namespace close_move_test
