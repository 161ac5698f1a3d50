// The fall and the collapse with the flags they leave on both records, the
// impact cues at their frame marks, the down wait until the battle ends and
// who leaves finished or through the defeat effect, and the end pose and end
// animation of a fighter still standing.
#include <gtest/gtest.h>

#include "fighter_fixture.h"

namespace {

using namespace fighter_test;
using namespace game::combatant;

constexpr uint32_t kOwned = 0x80301000;
constexpr uint32_t kDownPattern = 0x20000000u | kFlagBit31;

class DownStatesTest : public FighterTest {
protected:
    void put_request(uint32_t a, uint32_t id) {
        put32(a, id);
        put32(a + 4, 0x0010);
        put32(a + 8, 0x3F000000);
    }
};

TEST_F(DownStatesTest, FallMarksBothRecordsAndPlaysTheFall) {
    set_flags(sym::combatant_a, 0x40000000u | kFlagGaitMask | 0x7);
    set_flags(sym::combatant_b, kFlagLinkRunning | 0x9);
    put8(kNodeA + fighter::kNodeHitMark, 2);
    run_state(sym::battle::battle_fighter_fall);
    EXPECT_EQ(flags(sym::combatant_a), kDownPattern | kFlagLinkRunning | 0x7);
    EXPECT_EQ(flags(sym::combatant_b), kFlagBit31 | 0x9);
    EXPECT_EQ(get8(kNodeA + fighter::kNodeHitMark), 3u);
    EXPECT_EQ(get8(fighter::kSideMovingA), 1u);
    EXPECT_EQ(faked(sym::model_flags_clear_0001).call().a[0], kList);
    EXPECT_EQ(faked(sym::model_flags_clear_0001).call().a[1], kNodeA + fighter::kNodeFlags);
    EXPECT_EQ(faked(sym::kind_set_part_vec3).call().a[2], 0u);
    EXPECT_EQ(faked(sym::kind_set_part19_fixed_with_sound).call().a[2], 2u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_fall_play);

    // Kind 285 falls through the battle core with the same marks.
    TearDown();
    SetUp();
    put16(kFighterA + fighter::kKind, 285);
    put8(kNodeA + fighter::kNodeHitMark, 4);
    run_state(sym::battle::battle_fighter_fall);
    EXPECT_EQ(flags(sym::combatant_a), kDownPattern | kFlagLinkRunning);
    EXPECT_EQ(get8(kNodeA + fighter::kNodeHitMark), 4u);
    EXPECT_EQ(calls_of(sym::battle_core::battle_core_fall_kind285), 1u);
    EXPECT_EQ(next_state(), 0u);
}

TEST_F(DownStatesTest, APauseFreezesTheFallAndCollapseStates) {
    put8(sym::battle_phase, control::kPhasePaused);
    blend_done(true);
    step_ends(true);
    put16(sym::combatant_a + kHp, 0);
    const auto before = snapshot();
    for (uint32_t s : {sym::battle::battle_fighter_fall, sym::battle::battle_fighter_fall_play,
                       sym::battle::battle_fighter_fall_land, sym::battle::battle_fighter_collapse,
                       sym::battle::battle_fighter_collapse_land, sym::battle::battle_fighter_lie_down,
                       sym::battle::battle_fighter_fade_out})
        run_state(s);
    expect_only_changed(before, {});
    EXPECT_EQ(call_log().size(), 0u);
}

TEST_F(DownStatesTest, FallPlayBlendsTheFallRequestThenLands) {
    put_request(sym::battle::battle_fall_request, 0x1234);
    run_state(sym::battle::battle_fighter_fall_play);
    const auto& blend = faked(sym::model_animate_ex).call();
    EXPECT_EQ(blend.a[2], 0x1234u);
    EXPECT_EQ(blend.a[3], 0x10u);
    EXPECT_EQ(blend.stack[0], 0x3F000000u);
    EXPECT_EQ(blend.stack[1], 3u);
    EXPECT_EQ(next_state(), 0u);
    blend_done(true);
    run_state(sym::battle::battle_fighter_fall_play);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_fall_land);
}

TEST_F(DownStatesTest, FallLandCuesAtItsFrameMarksAndLiesDownWhenTheFallEnds) {
    struct Case {
        float speed;
        uint16_t frame;
        int cue;  // -1: none
    };
    for (const Case& c : {Case{1.0f, 6, 0}, Case{1.0f, 18, 1}, Case{0.5f, 3, 0}, Case{0.5f, 9, 1}, Case{0.5f, 6, -1},
                          Case{0.75f, 4, 0},    // 4.5 truncates to 4
                          Case{0.0f, 0, 0}}) {  // both marks are 0: only the first cue
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.frame);
        TearDown();
        SetUp();
        putf(kNodeA + fighter::kNodeSpeed, c.speed);
        put16(kNodeA + fighter::kNodeFrame, c.frame);
        put8(sym::combatant_a + kBodyContactCode, 4);
        run_state(sym::battle::battle_fighter_fall_land);
        const auto& cue = faked(sym::battle_core::fighter_hit_sound_and_rumble);
        ASSERT_EQ(cue.count(), c.cue < 0 ? 0u : 1u);
        if (c.cue >= 0) EXPECT_EQ(cue.call().a[2], static_cast<uint32_t>(c.cue));
        EXPECT_EQ(get8(sym::combatant_a + kBodyContactCode), 0u);
        EXPECT_EQ(next_state(), 0u);
    }
    set_flags(sym::combatant_a, kDownPattern | kFlagLinkRunning);
    step_ends(true);
    run_state(sym::battle::battle_fighter_fall_land);
    EXPECT_EQ(flags(sym::combatant_a), kDownPattern);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_down_wait);
}

TEST_F(DownStatesTest, CollapseLiesDownThroughTheLyingAnimation) {
    put_request(sym::battle::battle_collapse_request, 0x2222);
    put_request(sym::battle::battle_lying_request, 0x0190006F);
    set_flags(sym::combatant_a, kFlagGaitMask | 0x40000000u);
    run_state(sym::battle::battle_fighter_collapse);
    EXPECT_EQ(flags(sym::combatant_a), kDownPattern | kFlagLinkRunning);
    EXPECT_EQ(get8(fighter::kSideMovingA), 1u);
    EXPECT_EQ(faked(sym::model_animate_ex).call().a[2], 0x2222u);
    EXPECT_EQ(faked(sym::model_animate_ex).call().stack[1], 3u);
    EXPECT_EQ(calls_of(sym::model_flags_clear_0001), 1u);
    EXPECT_EQ(next_state(), 0u);
    blend_done(true);
    run_state(sym::battle::battle_fighter_collapse);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_collapse_land);

    run_state(sym::battle::battle_fighter_collapse_land);  // the collapse has not ended
    EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
    step_ends(true);
    run_state(sym::battle::battle_fighter_collapse_land);
    EXPECT_EQ(get32(kNodeA + fighter::kNodeAnimation), 0x0190006Fu);
    EXPECT_EQ(get32(kNodeA + fighter::kNodeAnimation + 4), 0x10u);
    EXPECT_EQ(get32(kNodeA + fighter::kNodeAnimation + 8), 0x3F000000u);
    const auto& set = faked(sym::model_set_parts_vec3_18).call();
    EXPECT_EQ(set.a[0], kList);
    EXPECT_EQ(set.a[1], 0x0190006Fu);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_lie_down);
}

TEST_F(DownStatesTest, LieDownCuesOnlyInTheLyingAnimation) {
    struct Case {
        uint32_t animation;
        uint16_t frame;
        bool ends, cue;
    };
    for (const Case& c :
         {Case{0x0190006F, 6, false, true}, Case{0x0190006F, 5, true, false}, Case{0x01900070, 6, true, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.animation << " " << c.frame);
        TearDown();
        SetUp();
        put32(kNodeA + fighter::kNodeAnimation, c.animation);
        put16(kNodeA + fighter::kNodeFrame, c.frame);
        step_ends(c.ends);
        run_state(sym::battle::battle_fighter_lie_down);
        EXPECT_EQ(flags(sym::combatant_a), kDownPattern | kFlagLinkRunning);
        EXPECT_EQ(get8(fighter::kSideMovingA), 1u);
        ASSERT_EQ(calls_of(sym::battle_core::fighter_hit_sound_and_rumble), c.cue ? 1u : 0u);
        if (c.cue) EXPECT_EQ(faked(sym::battle_core::fighter_hit_sound_and_rumble).call().a[2], 2u);
        EXPECT_EQ(next_state(), c.ends ? sym::battle::battle_fighter_down_wait : 0u);
    }
}

TEST_F(DownStatesTest, DownWaitHoldsTheDownFlagsUntilTheBattleEnds) {
    for (uint8_t phase : {control::kPhaseFighting, control::kPhaseResuming, control::kPhasePaused}) {
        SCOPED_TRACE(int(phase));
        put8(sym::battle_phase, phase);
        set_flags(sym::combatant_b, 0x40000000u | kFlagLinkRunning | 0x3);
        run_state(sym::battle::battle_fighter_down_wait, kFighterB);
        EXPECT_EQ(flags(sym::combatant_b), kDownPattern | 0x3);
        EXPECT_EQ(call_log().size(), 0u);
    }
}

TEST_F(DownStatesTest, DownWaitFinishesTheFighterOrStartsTheDefeatEffect) {
    struct Case {
        const char* name;
        uint16_t mode, kind;
        uint8_t side;
        bool fades;
    };
    for (const Case& c : {Case{"side B in a battle", 4, 7, 3, true}, Case{"versus mode", 10, 7, 3, false},
                          Case{"versus mode, side A", 10, 7, 0, false}, Case{"side byte 1", 4, 7, 1, false},
                          Case{"kind 285", 4, 285, 3, false}, Case{"kind 286", 4, 286, 3, false},
                          Case{"kind 328", 5, 328, 3, false}, Case{"second versus mode", 11, 7, 3, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put8(sym::battle_phase, control::kPhaseOpponentDefeated);
        put16(control::kGameMode, c.mode);
        put16(kFighterB + fighter::kKind, c.kind);
        put8(kNodeB + fighter::kNodeSide, c.side);
        put8(fighter::kSideMovingB, 1);
        put8(fighter::kSideMovingA, 1);
        put16(fighter::kDefeatStep, 2);
        run_state(sym::battle::battle_fighter_down_wait, kFighterB);
        const uint32_t moving = c.side == 0 ? fighter::kSideMovingA : fighter::kSideMovingB;
        EXPECT_EQ(get8(moving), 0u);
        EXPECT_EQ(faked(sym::kind_set_part_vec3).call().a[2], 0u);
        EXPECT_EQ(faked(sym::kind_set_part19_fixed_with_sound).call().a[2], 3u);
        if (c.fades) {
            EXPECT_EQ(flags(sym::combatant_b), kDownPattern);
            EXPECT_EQ(get16(fighter::kDefeatStep), 0u);
            EXPECT_EQ(next_state(), sym::battle::battle_fighter_fade_out);
        } else {
            EXPECT_EQ(flags(sym::combatant_b), 0x60000000u | kFlagBit31);
            EXPECT_EQ(get16(fighter::kDefeatStep), 2u);
            EXPECT_EQ(next_state(), sym::battle::func_80222FCC_10ECEEC);
        }
    }
}

TEST_F(DownStatesTest, FadeOutWaitsForTheOtherAndEndsThroughTheDefeatEffectOfItsModel) {
    struct Case {
        uint16_t model;
        bool core;
    };
    for (const Case& c : {Case{0x03F4, true}, Case{0x00F6, true}, Case{0x00F3, false}, Case{0x01F7, false}}) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        put8(sym::battle_phase, control::kPhaseOpponentDefeated);
        put16(kNodeB + fighter::kNodeModelId, c.model);
        put32(kFighterB + fighter::kOwnedProcess, kOwned);
        set_flags(sym::combatant_b, kDownPattern);
        set_flags(sym::combatant_a, kFlagLinkRunning);
        put8(fighter::kSideMovingB, 1);
        run_state(sym::battle::battle_fighter_fade_out, kFighterB);
        EXPECT_EQ(get8(fighter::kSideMovingB), 0u);
        EXPECT_EQ(calls_of(sym::battle_core::battle_core_defeat_effect) + calls_of(sym::func_80129554_1021D24), 0u);

        set_flags(sym::combatant_a, 0);
        run_state(sym::battle::battle_fighter_fade_out, kFighterB);  // effect not done yet
        EXPECT_EQ(next_state(), 0u);
        const uint32_t effect = c.core ? sym::battle_core::battle_core_defeat_effect : sym::func_80129554_1021D24;
        ASSERT_EQ(calls_of(effect), 1u);
        EXPECT_EQ(faked(effect).call().a[0], kFighterB);
        if (!c.core) {
            EXPECT_EQ(faked(effect).call().a[1], 255u);
            EXPECT_EQ(faked(effect).call().a[2], 64u);
        }
        faked(effect).returns(0x100);  // only the low byte counts
        run_state(sym::battle::battle_fighter_fade_out, kFighterB);
        EXPECT_EQ(next_state(), 0u);

        faked(effect).returns(1);
        run_state(sym::battle::battle_fighter_fade_out, kFighterB);
        EXPECT_EQ(flags(sym::combatant_b), 0x60000000u | kFlagBit31);
        ASSERT_EQ(calls_of(sym::process_destroy), 1u);
        EXPECT_EQ(faked(sym::process_destroy).call().a[0], kOwned);
        EXPECT_EQ(get32(kFighterB + fighter::kOwnedProcess), 0u);
        EXPECT_EQ(next_state(), sym::actor_release_deferred);
    }
    // Without an owned process nothing is destroyed.
    put32(kFighterB + fighter::kOwnedProcess, 0);
    run_state(sym::battle::battle_fighter_fade_out, kFighterB);
    EXPECT_EQ(calls_of(sym::process_destroy), 1u);
}

TEST_F(DownStatesTest, EndPoseRestartsThePartsAndPlaysThePoseOfItsKind) {
    struct Case {
        uint32_t pose, data;
    };
    for (const Case& c :
         {Case{1, sym::battle_core::battle_end_pose_data_1}, Case{2, sym::battle_core::battle_end_pose_data_2},
          Case{3, sym::battle_core::battle_end_pose_data_3}}) {
        SCOPED_TRACE(c.pose);
        TearDown();
        SetUp();
        put8(sym::battle_phase, control::kPhasePaused);  // no phase test in the end states
        set_flags(sym::combatant_a, c.pose << 19);
        run_state(sym::battle::battle_fighter_end_pose);
        EXPECT_EQ(faked(sym::model_blend_reset).call().a[0], kList);
        EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kNodeA);
        EXPECT_EQ(get8(fighter::kSideMovingA), 1u);
        EXPECT_EQ(get32(kNodeA + fighter::kNodeEndPoseData), c.data);
        EXPECT_EQ(get16(kNodeA + fighter::kNodeEndPoseStep), 2u);
        EXPECT_EQ(next_state(), sym::battle::battle_fighter_end_pose_wait);

        run_state(sym::battle::battle_fighter_end_pose_wait);
        EXPECT_EQ(faked(sym::common::fighter_sequence_step).call().a[2], 0u);
        EXPECT_EQ(get8(fighter::kSideMovingA), 1u);
        faked(sym::common::fighter_sequence_step).returns(1);
        run_state(sym::battle::battle_fighter_end_pose_wait);
        EXPECT_EQ(get8(fighter::kSideMovingA), 0u);
        EXPECT_EQ(next_state(), sym::battle::battle_fighter_end_animation);
    }
    // Without an end-pose kind: straight to the end animation, the node untouched.
    set_flags(sym::combatant_a, 0);
    put32(kNodeA + fighter::kNodeEndPoseData, 0x5555);
    put16(kNodeA + fighter::kNodeEndPoseStep, 7);
    put8(fighter::kSideMovingA, 0);
    run_state(sym::battle::battle_fighter_end_pose);
    EXPECT_EQ(get32(kNodeA + fighter::kNodeEndPoseData), 0x5555u);
    EXPECT_EQ(get16(kNodeA + fighter::kNodeEndPoseStep), 7u);
    EXPECT_EQ(get8(fighter::kSideMovingA), 0u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_end_animation);
}

TEST_F(DownStatesTest, EndAnimationBlendsTheKindsEndAnimationAndParks) {
    struct Case {
        uint16_t kind;
        uint32_t id;
    };
    for (const Case& c : {Case{41, 0x01680041}, Case{284, 0x01680041}, Case{89, 0x01680041}, Case{42, kRoleIdBase},
                          Case{285, kRoleIdBase}}) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        put16(kFighterA + fighter::kKind, c.kind);
        run_state(sym::battle::battle_fighter_end_animation);
        EXPECT_EQ(faked(sym::model_animate_ex).call().a[2], c.id);
        EXPECT_EQ(faked(sym::model_animate_ex).call().stack[1], 5u);
        EXPECT_EQ(calls_of(sym::model_animate), 0u);
        EXPECT_EQ(next_state(), 0u);
        blend_done(true);
        run_state(sym::battle::battle_fighter_end_animation);
        EXPECT_EQ(faked(sym::model_set_parts_vec3_18).call().a[1], c.id);
        EXPECT_EQ(calls_of(sym::model_animate), 1u);
        EXPECT_EQ(next_state(), sym::battle::func_802233A4_10ED2C4);
    }
    // The first versus mode hands the end to the add-on's poses.
    put16(control::kGameMode, control::kModeVersus);
    run_state(sym::battle::battle_fighter_end_animation);
    ASSERT_EQ(calls_of(sym::battle_addon::addon_pose_start), 1u);
    EXPECT_EQ(faked(sym::battle_addon::addon_pose_start).call().a[1], kList);
    EXPECT_EQ(calls_of(sym::model_animate_ex), 2u);
}

TEST_F(DownStatesTest, ParkedFightersStayAsTheyAre) {
    const auto before = snapshot();
    run_state(sym::battle::func_80222FCC_10ECEEC);
    run_state(sym::battle::func_802233A4_10ED2C4);
    expect_only_changed(before, {});
}

}  // namespace
