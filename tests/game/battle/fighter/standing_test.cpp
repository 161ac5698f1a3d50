// The moving flags, the start and join of a linked action (with a menu process
// that cannot be created), and the standing states: what a pause leaves, the
// order of the fall, link, battle-core and stance tests, and the stand wait's
// way on to the end pose, the opening or the stance dispatch.
#include <gtest/gtest.h>

#include "fighter_fixture.h"

namespace {

using namespace fighter_test;
using namespace game::combatant;

constexpr uint32_t kHandler = 0x80234560;  // the fighter's current state handler

class StandingTest : public FighterTest {};

TEST_F(StandingTest, SideFlagStoreWritesTheFlagOfTheNodesSideWithTheLowByte) {
    struct Case {
        uint8_t side;
        uint32_t flag;
    };
    for (const Case& c :
         {Case{0, fighter::kSideMovingA}, Case{2, fighter::kSideMovingA}, Case{1, fighter::kSideMovingB},
          Case{3, fighter::kSideMovingB}, Case{4, fighter::kSideMovingB}}) {
        SCOPED_TRACE(c.side);
        put16(fighter::kSideMovingA, 0);
        put8(kNodeA + fighter::kNodeSide, c.side);
        const auto before = snapshot();
        call(sym::battle::battle_side_flag_store, {kFighterA, 0x1234501});
        EXPECT_EQ(get8(c.flag), 1u);
        expect_only_changed(before, {{c.flag, c.flag + 1}});
    }
}

TEST_F(StandingTest, LinkStartMakesTheFighterTheStarterAndAsksTheOtherToJoin) {
    struct Case {
        uint32_t process, own, other, node, input, acting;
    };
    for (const Case& c : {Case{kFighterA, sym::combatant_a, sym::combatant_b, kNodeA, kInputA, 0},
                          Case{kFighterB, sym::combatant_b, sym::combatant_a, kNodeB, kInputB, 1}}) {
        SCOPED_TRACE(c.acting);
        put32(c.node + fighter::kNodeParent, kNodeParentA);
        put32(c.process + fighter::kMainHandler, kHandler);
        set_flags(c.own, 0x12345678);
        set_flags(c.other, 0x9ABCDEF0);
        put32(c.own + kFlags2, 0x11111111);
        put32(c.other + kFlags2, 0x22222222);
        put8(sym::battle_acting_side, 7);
        call(sym::battle::battle_fighter_link_start, {c.process});

        EXPECT_EQ(get32(c.own + kSavedHandler), kHandler);
        EXPECT_EQ(get32(c.own + kFlagsAtLink), 0x12345678u);
        EXPECT_EQ(get32(c.other + kFlagsAtLink), 0x9ABCDEF0u);
        EXPECT_EQ(get32(c.own + kFlags2AtLink), 0x11111111u);
        EXPECT_EQ(get32(c.other + kFlags2AtLink), 0x22222222u);
        EXPECT_EQ(flags(c.own), (0x12345678u & ~kFlagLinkCodeMask) | (2u << 16));
        EXPECT_EQ(flags(c.other), (0x9ABCDEF0u & ~kFlagLinkCodeMask) | (5u << 16));
        EXPECT_EQ(get8(sym::battle_acting_side), c.acting);
        EXPECT_EQ(get32(kMenu + 0x90), c.node);
        EXPECT_EQ(get32(kMenu + 0x94), c.input);
        EXPECT_EQ(get32(kMenu + 0x98), c.own);
        EXPECT_EQ(get32(kMenu + 0x9C), c.other);
        const auto& child = faked(sym::process_create_child);
        EXPECT_EQ(child.call(child.count() - 1).a[0], kNodeParentA);
        EXPECT_EQ(child.call(child.count() - 1).a[1], sym::battle::battle_menu_descriptor);
        EXPECT_EQ(next_state(), sym::battle::func_802208B0_10EA7D0);
    }
    EXPECT_EQ(calls_of(sym::battle_addon::addon_menu_driver_spawn), 0u);  // no side byte 2
}

TEST_F(StandingTest, LinkOfADrivenFighterHandsTheMenuProcessToTheAddOnsDriver) {
    put8(kNodeA + fighter::kNodeSide, 2);
    call(sym::battle::battle_fighter_link_start, {kFighterA});
    ASSERT_EQ(calls_of(sym::battle_addon::addon_menu_driver_spawn), 1u);
    EXPECT_EQ(faked(sym::battle_addon::addon_menu_driver_spawn).call().a[0], kFighterA);
    EXPECT_EQ(get32(kDriver + 0x2C), kMenu);
    EXPECT_EQ(get8(fighter::kSideMovingA), 0u);
}

TEST_F(StandingTest, WithoutAMenuProcessTheLinkIsNotStartedAndTheCallerTriesAgain) {
    for (uint32_t routine : {sym::battle::battle_fighter_link_start, sym::battle::battle_fighter_link_join}) {
        SCOPED_TRACE(routine == sym::battle::battle_fighter_link_start ? "start" : "join");
        faked(sym::process_create_child).returns(0);
        put8(kNodeA + fighter::kNodeSide, 2);
        put32(kFighterA + fighter::kMainHandler, kHandler);
        put8(fighter::kSideMovingA, 1);
        set_flags(sym::combatant_a, 5u << 16);
        const auto before = snapshot();
        call(routine, {kFighterA});
        // Only the saved handler and the moving flag are written; the driver
        // that already exists is not given a menu process.
        expect_only_changed(before, {{sym::combatant_a + kSavedHandler, sym::combatant_a + kSavedHandler + 4},
                                     {fighter::kSideMovingA, fighter::kSideMovingA + 1}});
        EXPECT_EQ(get32(sym::combatant_a + kSavedHandler), kHandler);
        EXPECT_EQ(get8(fighter::kSideMovingA), 0u);
        EXPECT_EQ(next_state(), 0u);
    }
}

TEST_F(StandingTest, LinkJoinAsksForTheLinkAndLeavesTheOtherSideAlone) {
    set_flags(sym::combatant_b, kFlagLinkRunning | (5u << 16) | 0x3);
    set_flags(sym::combatant_a, 0x00420000);
    put8(sym::battle_acting_side, 0);
    call(sym::battle::battle_fighter_link_join, {kFighterB});
    EXPECT_EQ(get8(sym::battle_phase), control::kPhaseLinkRequested);
    EXPECT_EQ(flags(sym::combatant_b), kFlagBit31 | (4u << 16) | 0x3);
    EXPECT_EQ(flags(sym::combatant_a), 0x00420000u);
    EXPECT_EQ(get32(sym::combatant_b + kFlagsAtLink), 0u);
    EXPECT_EQ(get8(sym::battle_acting_side), 0u);
    EXPECT_EQ(get32(kMenu + 0x90), kNodeB);
    EXPECT_EQ(get32(kMenu + 0x94), kInputB);
    EXPECT_EQ(get32(kMenu + 0x98), sym::combatant_b);
    EXPECT_EQ(get32(kMenu + 0x9C), sym::combatant_a);
    EXPECT_EQ(next_state(), sym::battle::func_802208B0_10EA7D0);
}

TEST_F(StandingTest, PausedSettleOnlyClearsTheContactCode) {
    put8(sym::battle_phase, control::kPhasePaused);
    put8(sym::combatant_a + kBodyContactCode, 9);
    put16(sym::combatant_a + kHp, 0);
    const auto before = snapshot();
    call(sym::battle::battle_fighter_settle_to_stand, {kFighterA, kList, 6});
    expect_only_changed(before, {{sym::combatant_a + kBodyContactCode, sym::combatant_a + kBodyContactCode + 1}});
    EXPECT_EQ(get8(sym::combatant_a + kBodyContactCode), 0u);
}

TEST_F(StandingTest, SettleTestsTheFallFirstThenTheLinkThenTheBattleCoresStances) {
    struct Case {
        const char* name;
        int16_t hp;
        uint32_t flags;
        int16_t other_hp;
        uint32_t expect;  // routine reached
    };
    const uint32_t fall = sym::battle::battle_fighter_fall_play, join = sym::battle::func_802208B0_10EA7D0;
    const uint32_t core4 = sym::battle_core::fighter_start_hold_4,
                   core1 = sym::battle_core::fighter_start_hold_1;
    const uint32_t blend = sym::model_animate_ex;
    for (const Case& c : {
             Case{"gauge used up", 0, (5u << 16) | (4u << 25), 100, fall},
             Case{"down bits", 100, 0x20000000u | (5u << 16), 100, fall},
             Case{"link requested", 100, (5u << 16) | (4u << 25), 100, join},
             Case{"stance field 4", 100, 4u << 25, 100, core4},
             Case{"stance field 1", 100, 1u << 25, 100, core1},
             Case{"stance field 4, other down", 100, 4u << 25, 0, blend},
             Case{"stance field 1, other down", 100, 1u << 25, 0, blend},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put16(sym::combatant_a + kHp, c.hp);
        put16(sym::combatant_b + kHp, c.other_hp);
        set_flags(sym::combatant_a, c.flags);
        call(sym::battle::battle_fighter_settle_to_stand, {kFighterA, kList, 6});
        if (c.expect == fall || c.expect == join) {
            EXPECT_EQ(next_state(), c.expect);
        } else {
            EXPECT_EQ(calls_of(c.expect), 1u);
        }
        for (uint32_t other : {core4, core1, blend})
            if (other != c.expect) EXPECT_EQ(calls_of(other), 0u) << std::hex << other;
    }
}

TEST_F(StandingTest, SettleClearsItsBytesAndBlendsIntoTheStanceThenWaitsStanding) {
    put8(fighter::kSideMovingA, 1);
    for (uint32_t off : {kReactionMark, kSettleCleared1, kSettleCleared3, kGestureState, kBodyContactCode})
        put8(sym::combatant_a + off, 7);
    set_flags(sym::combatant_a, (2u << 25) | kFlagGaitMask | 0x1);
    put8(sym::combatant_a + kStanceBase, 1);
    call(sym::battle::battle_fighter_settle_to_stand, {kFighterA, kList, 0x10006});

    for (uint32_t off : {kReactionMark, kSettleCleared1, kSettleCleared3, kGestureState, kBodyContactCode})
        EXPECT_EQ(get8(sym::combatant_a + off), 0u) << std::hex << off;
    EXPECT_EQ(get8(fighter::kSideMovingA), 0u);
    // Stance field 2 and the gait are cleared; the unset stance becomes 3.
    EXPECT_EQ(flags(sym::combatant_a), (3u << 21) | 0x1);
    const auto& blend = faked(sym::model_animate_ex);
    ASSERT_EQ(blend.count(), 1u);
    EXPECT_EQ(blend.call().a[0], kList);
    EXPECT_EQ(blend.call().a[1], kNodeA);
    EXPECT_EQ(blend.call().a[2], kRoleIdBase);  // role 0: the stance
    EXPECT_EQ(blend.call().a[3], 0x10u);
    EXPECT_EQ(blend.call().stack[0], 0x3F800000u);
    EXPECT_EQ(blend.call().stack[1], 6u);  // the blend length's low 16 bits
    EXPECT_EQ(next_state(), 0u);           // still blending

    blend_done(true);
    call(sym::battle::battle_fighter_settle_to_stand, {kFighterA, kList, 6});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_stand_wait);
    ASSERT_EQ(calls_of(sym::kind_set_part19_vec3), 1u);
    EXPECT_EQ(faked(sym::kind_set_part19_vec3).call().a[2], 0u);
    ASSERT_EQ(calls_of(sym::kind_set_part_vec3), 1u);
    EXPECT_EQ(faked(sym::kind_set_part_vec3).call().a[2], 1u);
}

TEST_F(StandingTest, Kind285InItsSpecialStanceSettlesIntoItsOwnAnimation) {
    struct Case {
        uint32_t bits;
        uint8_t stance;
        uint32_t id;
    };
    for (const Case& c : {Case{1, 2, 0x0191009E}, Case{0, 2, kRoleIdBase}, Case{2, 5, kRoleIdBase}}) {
        SCOPED_TRACE(c.stance);
        TearDown();
        SetUp();
        put16(kFighterA + fighter::kKind, 285);
        set_flags(sym::combatant_a, c.bits << 3);
        put8(sym::combatant_a + kSpecialStance, c.stance);
        blend_done(true);
        call(sym::battle::battle_fighter_settle_to_stand, {kFighterA, kList, 6});
        EXPECT_EQ(faked(sym::model_animate_ex).call().a[2], c.id);
        EXPECT_EQ(calls_of(sym::kind_set_part_vec3), 0u);  // kind 285 keeps its part vectors
        EXPECT_EQ(next_state(), sym::battle::battle_fighter_stand_wait);
    }
}

TEST_F(StandingTest, StanceFixSetsAnUnsetStanceFromTheDefaultAndKeepsASetOne) {
    struct Case {
        uint8_t base;
        uint32_t stance_before, stance_after;
    };
    for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 3}, Case{3, 0, 1}, Case{1, 2, 2}, Case{0, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << int(c.base) << " " << c.stance_before);
        put8(sym::combatant_a + kStanceBase, c.base);
        set_flags(sym::combatant_a, c.stance_before << 21);
        put8(sym::battle_phase, control::kPhaseLinkRunning);  // the stand wait stops after the fix
        run_state(sym::battle::battle_fighter_stand_wait);
        EXPECT_EQ(flags(sym::combatant_a), c.stance_after << 21);
    }
}

TEST_F(StandingTest, StandDropsTheActionFlagsAndSettlesOverSixFrames) {
    put8(fighter::kSideMovingA, 1);
    set_flags(sym::combatant_a, kFlagBit31 | kFlagLinkRunning | kFlagLinkReady | 0x40000000u | 0x5);
    put32(sym::combatant_a + kFlags2, 0xF0000123);
    put16(sym::combatant_a + kHp, 0);  // falls from the settle
    run_state(sym::battle::battle_fighter_stand);
    EXPECT_EQ(get32(sym::combatant_a + kFlags2), 0x123u);
    // The fall then marks the fighter down and released again.
    EXPECT_EQ(flags(sym::combatant_a) & ~(kFlagDownMask | kFlagBit31 | kFlagLinkRunning), 0x5u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_fall_play);

    TearDown();
    SetUp();
    set_flags(sym::combatant_a, kFlagLinkReady);
    run_state(sym::battle::battle_fighter_stand);
    EXPECT_EQ(flags(sym::combatant_a), 2u << 21);
    EXPECT_EQ(faked(sym::model_animate_ex).call().stack[1], 6u);
}

TEST_F(StandingTest, StandWaitFallsBeforeAnyLinkOrActionTest) {
    put16(sym::combatant_a + kHp, 0);
    set_flags(sym::combatant_a, (5u << 16) | kFlagOpening);
    run_state(sym::battle::battle_fighter_stand_wait);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_fall_play);
    EXPECT_EQ(calls_of(sym::process_create_child), 0u);
    EXPECT_EQ(calls_of(sym::model_animate), 0u);
}

TEST_F(StandingTest, StandWaitWaitsOutsideTheFightWhileTheOtherIsUp) {
    struct Case {
        uint8_t phase;
        int16_t other_hp;
        uint32_t next;
    };
    const uint32_t dispatch = sym::battle::battle_fighter_stance_dispatch;
    for (const Case& c : {Case{control::kPhaseFighting, 100, dispatch}, Case{control::kPhaseReady, 100, 0},
                          Case{control::kPhasePaused, 100, 0}, Case{control::kPhaseReady, 0, dispatch},
                          Case{control::kPhasePaused, 0, dispatch},  // a pause ends nothing with the other down
                          Case{control::kPhaseOpponentDefeated, 0, sym::battle::battle_fighter_end_animation},
                          Case{control::kPhaseLeaving, 0, sym::battle::battle_fighter_end_animation}}) {
        SCOPED_TRACE(testing::Message() << int(c.phase) << " " << c.other_hp);
        TearDown();
        SetUp();
        put8(sym::battle_phase, c.phase);
        put16(sym::combatant_b + kHp, c.other_hp);
        set_flags(sym::combatant_a, kFlagBit31 | kFlagLinkRunning | kFlagLinkReady | kFlagGaitMask);
        run_state(sym::battle::battle_fighter_stand_wait);
        EXPECT_EQ(next_state(), c.next);
        EXPECT_EQ(calls_of(sym::model_animate), c.next == 0 ? 0u : 1u);
        EXPECT_EQ(flags(sym::combatant_a), 2u << 21);
    }
}

TEST_F(StandingTest, StandWaitJoinsARequestedLinkAndOpensOnItsOpeningBit) {
    set_flags(sym::combatant_a, (5u << 16) | kFlagOpening);
    run_state(sym::battle::battle_fighter_stand_wait);
    EXPECT_EQ(get8(sym::battle_phase), control::kPhaseLinkRequested);
    EXPECT_EQ(next_state(), sym::battle::func_802208B0_10EA7D0);

    TearDown();
    SetUp();
    set_flags(sym::combatant_a, kFlagOpening);
    run_state(sym::battle::battle_fighter_stand_wait);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening);

    TearDown();
    SetUp();
    set_flags(sym::combatant_a, kFlagOpening);
    put16(sym::combatant_b + kHp, 0);  // no opening against a fighter that is down
    run_state(sym::battle::battle_fighter_stand_wait);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_stance_dispatch);
}

TEST_F(StandingTest, StandWaitSettlesTheHoldBitsAndTheSpecialStances) {
    struct Case {
        uint16_t kind;
        uint32_t bits;
        uint8_t stance;
        uint32_t bits_after;
        uint8_t stance_after;
        bool core;
    };
    for (const Case& c : {Case{285, 2, 2, 1, 2, true}, Case{328, 1, 5, 0, 5, false}, Case{285, 3, 5, 0, 0, false},
                          Case{328, 2, 2, 0, 0, false}, Case{285, 0, 2, 0, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.bits << " " << int(c.stance));
        TearDown();
        SetUp();
        put16(kFighterA + fighter::kKind, c.kind);
        set_flags(sym::combatant_a, (c.bits << 3) | 0xF00 | (2u << 21));
        put8(sym::combatant_a + kSpecialStance, c.stance);
        run_state(sym::battle::battle_fighter_stand_wait);
        EXPECT_EQ(flags(sym::combatant_a), (c.bits_after << 3) | 0x200 | (2u << 21));
        EXPECT_EQ(get8(sym::combatant_a + kSpecialStance), c.stance_after);
        EXPECT_EQ(calls_of(sym::battle_core::battle_core_special_stance_kind285), c.core ? 1u : 0u);
        EXPECT_EQ(next_state(), c.core ? 0u : sym::battle::battle_fighter_stance_dispatch);
    }
}

TEST_F(StandingTest, StandWaitOfASideBKind283SoundsWhileTheOtherHasAnEndPose) {
    struct Case {
        uint16_t kind;
        uint8_t side;
        uint32_t pose;
        bool sound;
    };
    for (const Case& c :
         {Case{283, 3, 1, true}, Case{283, 3, 0, false}, Case{283, 1, 2, false}, Case{284, 3, 3, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << int(c.side) << " " << c.pose);
        TearDown();
        SetUp();
        put16(kFighterB + fighter::kKind, c.kind);
        put8(kNodeB + fighter::kNodeSide, c.side);
        set_flags(sym::combatant_a, c.pose << 19);
        run_state(sym::battle::battle_fighter_stand_wait, kFighterB);
        ASSERT_EQ(calls_of(sym::battle::battle_actor_sound_at), c.sound ? 1u : 0u);
        if (c.sound) {
            const auto& s = faked(sym::battle::battle_actor_sound_at).call();
            EXPECT_EQ(s.a[0], kFighterB);
            EXPECT_EQ(s.a[1], 1289u);
            EXPECT_EQ(s.a[2], 0x3F800000u);
        }
        EXPECT_EQ(next_state(), sym::battle::battle_fighter_stance_dispatch);
    }
}

}  // namespace
