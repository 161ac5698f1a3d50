// Special action 5: the start's sequence set-up, the guard with the turn
// between its steps, the fall-back to the dispatcher, the power move's four
// conditions, the sequence step with its mirror flag, and the stance phase
// rewritten from the model each frame, the end only on a phase of 3 that
// survives the frame.
#include <gtest/gtest.h>

#include "special_fixture.h"

namespace {

using namespace special_test;

constexpr uint32_t kActiveId = 0x03200062;

class SequencedStanceTest : public SpecialTest {
protected:
    void SetUp() override {
        SpecialTest::SetUp();
        also_fake({sym::common::actor_anim_step, sym::battle_core::func_8036E960_1329630,
                   sym::battle::battle_fighter_stance_dispatch});
        put8(kA.record + cr::kSpecialStance, 5);
        put16(kA.record + cr::kPower, 31);
        set_anim(kA, kActiveId);
    }
    size_t steps() { return calls_of(sym::common::actor_anim_step); }
};

TEST_F(SequencedStanceTest, StartGivesTheModelTheSequence) {
    put8(kA.node + 0x76, 0);
    run(sym::battle_core::special_action5_start);
    EXPECT_EQ(
        calls_among({sym::model_blend_reset, sym::battle::battle_actor_turn_to_axis, sym::process_goto}),
        (std::vector<uint32_t>{sym::model_blend_reset, sym::battle::battle_actor_turn_to_axis, sym::process_goto}));
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kA.node);
    EXPECT_EQ(faked(sym::battle::battle_actor_turn_to_axis).call().a[1], 0u);
    EXPECT_EQ(get32(kA.node + 0x7C), sym::battle_core::special_action5_sequence);
    EXPECT_EQ(get16(kA.node + 0x80), 3u);
    EXPECT_EQ(get16(kA.node + 0x82), 5u);
    EXPECT_EQ(next_handler(), sym::battle_core::special_action5_update);
}

TEST_F(SequencedStanceTest, GuardTurnsBeforeTheLinkedMode) {
    struct Case {
        const char* name;
        int16_t gauge;
        uint32_t phase, mode;
        size_t turns;
        uint32_t handed;
    };
    for (const Case& c : {Case{"down", 0, 15, 0, 0, sym::battle::battle_fighter_fall}, Case{"frozen", 10, 15, 5, 0, 0},
                          Case{"linked", 10, 5, 5, 1, sym::battle::battle_fighter_link_join}}) {
        SCOPED_TRACE(c.name);
        fresh();
        put16(kA.record + cr::kHp, static_cast<uint16_t>(c.gauge));
        put8(sym::battle_phase, c.phase);
        set_mode(kA.record, c.mode);
        run(sym::battle_core::special_action5_update);
        EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), c.turns);
        EXPECT_EQ(hand_overs(), c.handed ? 1u : 0u);
        if (c.handed) {
            EXPECT_EQ(faked(c.handed).call().a[1], kA.list);
        }
        EXPECT_EQ(steps(), 0u);
    }
}

TEST_F(SequencedStanceTest, ChangedSpecialActionFallsBackToTheDispatcher) {
    put8(kA.record + cr::kSpecialStance, 1);
    set_phase(kA.record, 2);
    put8(kA.record + cr::kGestureState, 9);
    put8(kA.record + cr::kBodyContactCode, 7);
    run(sym::battle_core::special_action5_update);
    ASSERT_EQ(calls_of(sym::battle_core::func_8036E960_1329630), 1u);
    EXPECT_EQ(faked(sym::battle_core::func_8036E960_1329630).call().a[0], kA.process);
    EXPECT_EQ(faked(sym::battle_core::func_8036E960_1329630).call().a[1], kA.list);
    EXPECT_EQ(phase_of(kA.record), 0u);
    EXPECT_EQ(get8(kA.record + cr::kGestureState), 0u);
    EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 7u);  // the frame ended early
    EXPECT_EQ(steps(), 0u);
}

TEST_F(SequencedStanceTest, PowerMoveNeedsAllFourConditions) {
    struct Case {
        const char* name;
        uint16_t pressed;
        bool opponent_linked;
        uint32_t animation;
        int16_t power;
        bool starts;
    };
    for (const Case& c : {Case{"all met", 0x8000, false, kActiveId, 31, true},
                          Case{"A with others", 0xC000, false, kActiveId, 500, true},
                          Case{"power exactly 30", 0x8000, false, kActiveId, 30, false},
                          Case{"no A", 0x4000, false, kActiveId, 31, false},
                          Case{"opponent linked", 0x8000, true, kActiveId, 31, false},
                          Case{"other animation", 0x8000, false, kActiveId + 1, 31, false}}) {
        SCOPED_TRACE(c.name);
        fresh();
        press(kA, c.pressed, c.pressed);
        if (c.opponent_linked) put32(kB.record + cr::kFlags, cr::kFlagLinkRunning);
        set_anim(kA, c.animation);
        put16(kA.record + cr::kPower, static_cast<uint16_t>(c.power));
        run(sym::battle_core::special_action5_update);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_start), c.starts ? 1u : 0u);
        EXPECT_EQ(steps(), c.starts ? 0u : 1u);  // an ignored press still steps the sequence
        if (c.starts) {
            EXPECT_EQ(faked(sym::battle::battle_fighter_link_start).call().a[1], kA.list);
        }
    }
}

TEST_F(SequencedStanceTest, SequenceStepsAtRateFourMirroredInStanceThree) {
    for (uint32_t stance : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(stance);
        fresh();
        set_flag_field(kA.record, cr::kFlagStanceMask, cr::kFlagStanceShift, stance);
        run(sym::battle_core::special_action5_update);
        ASSERT_EQ(steps(), 1u);
        const auto& step = faked(sym::common::actor_anim_step).call();
        EXPECT_EQ(step.a[0], kA.process);
        EXPECT_EQ(step.a[1], kA.list);
        EXPECT_EQ(step.a[2], 0x40800000u);
        EXPECT_EQ(step.a[3], stance == 3 ? 1u : 0u);
    }
}

TEST_F(SequencedStanceTest, PhaseFollowsTheModelAndThreeEndsTheStance) {
    struct Case {
        const char* name;
        uint32_t phase_before, animation, seq_state;
        uint32_t phase_after;
        bool ends;
    };
    for (const Case& c :
         {Case{"active animation", 1, kActiveId, 0, 2, false}, Case{"other animation", 2, 0x03200063, 0, 1, false},
          Case{"entry switch, other animation", 1, 0x03200063, 2, 1, false},
          Case{"end requested", 3, kActiveId, 0, 0, true},
          Case{"end requested, other animation", 3, 0x03200063, 1, 0, true},
          Case{"end request lost to an entry switch", 3, 0x03200063, 2, 1, false}}) {
        SCOPED_TRACE(c.name);
        fresh();
        press(kA, 0x8000);  // power 31 but not the active animation in most rows
        put16(kA.record + cr::kPower, 0);
        set_phase(kA.record, c.phase_before);
        set_anim(kA, c.animation);
        put16(kA.node + 0x80, static_cast<uint16_t>(c.seq_state));
        put8(kA.record + cr::kBodyContactCode, 7);
        run(sym::battle_core::special_action5_update);
        EXPECT_EQ(steps(), 1u);
        EXPECT_EQ(phase_of(kA.record), c.phase_after);
        EXPECT_EQ(get8(kA.record + cr::kSpecialStance), c.ends ? 0u : 5u);
        EXPECT_EQ(next_handler(), c.ends ? sym::battle::battle_fighter_stance_dispatch : 0u);
        EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);
    }
}

}  // namespace
