// The hold techniques: the victim taken into the pose, its first reaction
// list by kind and stance, the pacing by the effect counter, the final hold's
// release with the victim's removal wait, the follow-up list with its marked
// step, and the end that gives both fighters back. The attacker is side A's
// fighter unless a case says otherwise; the victim is then side B's.
#include <gtest/gtest.h>

#include "pose_fixture.h"

namespace {

using namespace pose_test;
using namespace game::combatant;

constexpr uint32_t kKept = 0x80303000;

class HoldTest : public PoseTest {
protected:
    void SetUp() override {
        PoseTest::SetUp();
        set_effect_move(19);
        put32(kB.animation + kAnimId, 0x01900200);
        put16(kB.animation + kAnimParam, 4);
        put32(kB.animation + kStep, 0x80310000);
        put16(kB.animation + kSequencer, 0);
        put16(kB.animation + kBlend, 6);
    }
    void run(uint32_t handler, const Side& attacker = kA) { call(handler, {attacker.process, kList}); }
    // The shared list holds the attacker's objects when a state returns.
    void expect_attacker_listed_last(const Side& attacker = kA) {
        ASSERT_FALSE(listed().empty());
        EXPECT_EQ(listed().back(), attacker.process);
    }
};

TEST_F(HoldTest, StartKeepsTheVictimInThePoseUntilTheFirstEffectIsOut) {
    set_counter(0);
    const auto before = snapshot();
    run(sym::battle_core::technique_hold_start);
    expect_only_changed(before, {});
    ASSERT_EQ(pose_on_->count(), 1u);
    EXPECT_EQ(pose_on_->call().a[0], kB.process);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{kB.process, kA.process}));
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(HoldTest, MovesOtherThan19LeaveTheVictimsAnimationAlone) {
    for (uint8_t move : {35, 36, 37}) {
        fresh();
        set_counter(1);
        set_effect_move(move);
        const auto before = snapshot();
        run(sym::battle_core::technique_hold_start);
        expect_only_changed(before, {});
        EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_finish);
        EXPECT_EQ(rewind_->count(), 0u);
    }
}

TEST_F(HoldTest, FirstReactionListFollowsTheVictimsKindAndStance) {
    struct Case {
        uint16_t kind;
        uint8_t special;  // record byte +0x390
        uint32_t flags;   // record word +0x30
        uint32_t steps;
    };
    const Case cases[] = {
        {285, 0, 0x00000000, sym::battle_core::hold_first_steps_kind285},
        {285, 1, 0x00180000, sym::battle_core::hold_first_steps_kind285},
        // A kind-285 victim in its special stance, or with bits 3-4 set, uses the stance table.
        {285, 2, 0x00080000, sym::battle_core::hold_first_steps_stance1},
        {285, 0, 0x00000008, sym::battle_core::hold_first_steps_stance0},
        {12, 0, 0x00000000, sym::battle_core::hold_first_steps_stance0},
        {12, 0, 0x00080000, sym::battle_core::hold_first_steps_stance1},
        {12, 0, 0x00100000, sym::battle_core::hold_first_steps_stance2},
        {12, 0, 0x00180018, sym::battle_core::hold_first_steps_stance3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << std::hex << c.flags);
        fresh();
        set_counter(1);
        put16(kB.process + 0x36, c.kind);
        put8(kB.record + kSpecialStance, c.special);
        put32(kB.record + kFlags, c.flags);
        run(sym::battle_core::technique_hold_start);
        EXPECT_EQ(get32(kB.animation + kStep), c.steps);
        EXPECT_EQ(get16(kB.animation + kBlend), 10u);
        EXPECT_EQ(get16(kB.animation + kSequencer), 3u);
        EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_wait);
    }
}

TEST_F(HoldTest, StartSavesTheVictimsSequencerAndBuildsItsReturnStep) {
    set_counter(1);
    put16(kB.animation + kAnimFlags, 0x0001);
    put8(kB.animation + kAnimHitMark, 2);
    run(sym::battle_core::technique_hold_start);
    EXPECT_EQ(get32(kB.animation + kSavedStep), 0x80310000u);
    EXPECT_EQ(get16(kB.animation + kSavedBlend), 6u);
    EXPECT_EQ(get32(sym::common::replay_step), 0x01900200u);
    EXPECT_EQ(get16(sym::common::replay_step + 0x04), 1u);
    EXPECT_EQ(get16(sym::common::replay_step + 0x0C), 4u);
    ASSERT_EQ(rewind_->count(), 1u);
    EXPECT_EQ(rewind_->call().a[1], kB.animation);
    ASSERT_EQ(refresh_->count(), 1u);
    EXPECT_EQ(refresh_->call().a[1], kB.animation + kAnimFlags);
    EXPECT_EQ(get8(kB.animation + kAnimHitMark), 3u);
    expect_attacker_listed_last();

    // Marks other than 1 and 2 stay.
    for (uint8_t mark : {0, 3, 4}) {
        fresh();
        set_counter(1);
        put8(kB.animation + kAnimHitMark, mark);
        run(sym::battle_core::technique_hold_start);
        EXPECT_EQ(get8(kB.animation + kAnimHitMark), mark);
    }
}

TEST_F(HoldTest, WaitPacesTheReactionByTheEffectCounter) {
    // The list has not ended, or the first effect has not ended: nothing moves on.
    for (auto [ended, count] : {std::pair{0u, 5u}, std::pair{1u, 1u}}) {
        fresh();
        sequence_->returns(ended);
        set_counter(count);
        const auto before = snapshot();
        run(sym::battle_core::technique_hold_wait);
        expect_only_changed(before, {});
        EXPECT_EQ(goto_->count(), 0u);
        ASSERT_EQ(sequence_->count(), 1u);
        EXPECT_EQ(sequence_->call().a[0], kB.process);
        expect_attacker_listed_last();
    }
}

TEST_F(HoldTest, WaitReleasesAFinalHold) {
    sequence_->returns(1);
    set_counter(2);
    put8(kA.record + kHitMark, 1);
    run(sym::battle_core::technique_hold_wait);
    EXPECT_EQ(counter(), 3u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_release);
    EXPECT_EQ(get32(kB.animation + kStep), 0x80310000u);
    expect_attacker_listed_last();
}

TEST_F(HoldTest, WaitStartsTheFollowUpOfTheCurrentList) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {sym::battle_core::hold_first_steps_kind285, sym::battle_core::hold_follow_steps_kind285},
        {sym::battle_core::hold_first_steps_stance1, sym::battle_core::hold_follow_steps_stance1},
        {sym::battle_core::hold_first_steps_stance2, sym::battle_core::hold_follow_steps_stance2},
        {sym::battle_core::hold_first_steps_stance3, sym::battle_core::hold_follow_steps_stance3},
        {sym::battle_core::hold_first_steps_stance0, sym::battle_core::hold_follow_steps_other},
        {0x80310000, sym::battle_core::hold_follow_steps_other},
    };
    for (auto [current, follow] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << current);
        fresh();
        sequence_->returns(1);
        set_counter(2);
        put32(kB.animation + kStep, current);
        run(sym::battle_core::technique_hold_wait);
        EXPECT_EQ(get32(kB.animation + kStep), follow);
        EXPECT_EQ(get16(kB.animation + kBlend), 10u);
        EXPECT_EQ(get16(kB.animation + kSequencer), 3u);
        EXPECT_EQ(counter(), 2u);
        EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_react);
    }
}

TEST_F(HoldTest, ReleaseRemovesTheVictimsKeptProcessAndSendsItToTheRemovalWait) {
    put8(kTechniqueGo, 1);
    put32(kB.process + 0x64, kKept);
    set_counter(3);
    run(sym::battle_core::technique_hold_release);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);

    set_counter(4);
    run(sym::battle_core::technique_hold_release);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kKept);
    EXPECT_EQ(get32(kB.process + 0x64), 0u);
    EXPECT_EQ(counter(), 0x8004u);
    EXPECT_EQ(get8(kTechniqueGo), 0u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_end);
    EXPECT_EQ(get32(kB.record + kSavedHandler), sym::battle_core::hold_victim_out_wait);

    // Without a kept process nothing is removed.
    fresh();
    set_counter(4);
    run(sym::battle_core::technique_hold_release);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_end);
}

TEST_F(HoldTest, ReactCountsEveryFrameOfTheMarkedStep) {
    struct Case {
        uint32_t steps;
        uint16_t param;
        uint16_t sequencer;
        uint32_t added;  // per frame
    };
    const Case cases[] = {
        {sym::battle_core::hold_follow_steps_kind285, 3, 0, 1},
        {sym::battle_core::hold_follow_steps_kind285, 39, 0, 0},
        {sym::battle_core::hold_follow_steps_stance1, 39, 0, 1},
        {sym::battle_core::hold_follow_steps_other, 3, 0, 0},
        {sym::battle_core::hold_follow_steps_other, 39, 2, 0},  // not animating yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.steps << std::dec << " param " << c.param);
        fresh();
        set_counter(2);
        put32(kB.animation + kStep, c.steps);
        put16(kB.animation + kAnimParam, c.param);
        put16(kB.animation + kSequencer, c.sequencer);
        run(sym::battle_core::technique_hold_react);
        run(sym::battle_core::technique_hold_react);
        EXPECT_EQ(counter(), 2u + 2u * c.added);
        EXPECT_EQ(mesh_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
        EXPECT_EQ(sequence_->count(), 2u);
        expect_attacker_listed_last();
    }
}

TEST_F(HoldTest, ReactSetsTheMeshCodeOnAStepWithoutParameter) {
    set_counter(2);
    put16(kB.animation + kAnimParam, 0);
    run(sym::battle_core::technique_hold_react);
    ASSERT_EQ(mesh_->count(), 1u);
    EXPECT_EQ(mesh_->call().a[0], kB.process);
    EXPECT_EQ(mesh_->call().a[1], kList);
    EXPECT_EQ(mesh_->call().a[2], 0u);
    EXPECT_EQ(counter(), 2u);
}

TEST_F(HoldTest, ReactRestoresTheVictimsSequencerWhenTheReturnStepAnimates) {
    set_counter(5);
    put16(kB.animation + kAnimParam, 1);
    put32(kB.animation + kStep, sym::common::replay_step);
    put32(kB.animation + kSavedStep, 0x80320000);
    put16(kB.animation + kSavedSequencer, 2);
    put16(kB.animation + kSavedBlend, 8);
    run(sym::battle_core::technique_hold_react);
    EXPECT_EQ(get32(kB.animation + kStep), 0x80320000u);
    EXPECT_EQ(get16(kB.animation + kSequencer), 2u);
    EXPECT_EQ(get16(kB.animation + kBlend), 8u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_finish);
    expect_attacker_listed_last();
}

TEST_F(HoldTest, FinishStopsTheEffectsAboveFour) {
    put8(kTechniqueGo, 1);
    set_counter(4);
    run(sym::battle_core::technique_hold_finish);
    EXPECT_EQ(counter(), 4u);
    EXPECT_EQ(goto_->count(), 0u);
    set_counter(5);
    run(sym::battle_core::technique_hold_finish);
    EXPECT_EQ(counter(), 0x8005u);
    EXPECT_EQ(get8(kTechniqueGo), 0u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_hold_end);
}

TEST_F(HoldTest, EndRestoresTheAttackerAndEndsTheVictimsPose) {
    // Side B attacks: the victim is side A's fighter.
    put32(kB.record + kFlagsAtLink, 0x81870001);
    put32(kB.record + kFlags2AtLink, 0x12345678);
    put32(kB.record + kSavedHandler, kHandlerBack);
    put32(kA.record + kFlags, 0x00000040);
    run(sym::battle_core::technique_hold_end, kB);
    EXPECT_EQ(get32(kB.record + kFlags), 0x00000001u);
    EXPECT_EQ(get32(kB.record + kFlags2), 0x12345678u);
    EXPECT_EQ(get32(kA.record + kFlags), 0x00000040u);
    ASSERT_EQ(pose_off_->count(), 1u);
    EXPECT_EQ(pose_off_->call().a[0], kA.process);
    ASSERT_EQ(refresh_->count(), 1u);
    EXPECT_EQ(refresh_->call().a[1], kA.animation + kAnimFlags);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{kA.process, kB.process}));
    EXPECT_EQ(handed_to(kB.process), kHandlerBack);
}

TEST_F(HoldTest, RemovedVictimWaitsForPhase14) {
    for (uint8_t phase : {5, 13, 15}) {
        put8(sym::battle_phase, phase);
        call(sym::battle_core::hold_victim_out_wait, {kB.process, kList});
    }
    EXPECT_EQ(goto_->count(), 0u);
    put8(sym::battle_phase, 14);
    call(sym::battle_core::hold_victim_out_wait, {kB.process, kList});
    EXPECT_EQ(handed_to(kB.process), sym::actor_release_deferred);
}

// Move 19 through its follow-up path, with the effect counter raised as the
// effect process would: the attacker passes start, wait, react and finish and
// sets the stop request once the marked step has counted past 4.
TEST_F(HoldTest, FollowUpPathRunsToTheEndWithTheCounter) {
    // A sequencer stand-in: the victim's list ends on the 2nd frame; the
    // follow-up's marked step plays 3 frames, then the return step.
    int frame = 0;
    sequence_->does([&](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        frame++;
        const uint32_t anim = kB.animation;
        if (g.u32(anim + kStep) != sym::common::replay_step && g.u16(anim + kSequencer) == 3) {
            g.w16(anim + kSequencer, 0);
            g.w16(anim + kAnimParam, 39);
        }
        g.ret(frame == 2 ? 1 : 0);
    });
    goto_->does([&](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        g.w32(g.a0() + 0x1C, g.a1());
    });
    put32(kA.process + 0x1C, sym::battle_core::technique_hold_start);
    put32(kA.record + kSavedHandler, kHandlerBack);
    put8(kTechniqueGo, 1);
    set_counter(1);  // the first effect is out
    for (int i = 0; i < 12 && get32(kA.process + 0x1C) != kHandlerBack; i++) {
        if (i == 2) set_counter(counter() + 1);  // the first effect has ended
        if (get32(kA.process + 0x1C) == sym::battle_core::technique_hold_react && counter() >= 5)
            put32(kB.animation + kStep, sym::common::replay_step);
        call(get32(kA.process + 0x1C), {kA.process, kList});
    }
    EXPECT_EQ(get32(kA.process + 0x1C), kHandlerBack);
    EXPECT_EQ(counter() & 0x8000u, 0x8000u);
    EXPECT_GT(counter() & 0x7FFFu, 4u);
    EXPECT_EQ(get8(kTechniqueGo), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(pose_off_->count(), 1u);
}

}  // namespace
