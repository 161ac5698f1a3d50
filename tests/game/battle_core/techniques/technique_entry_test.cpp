// The battle core's entry of a technique (the choice by move index, the
// effect process it keeps, the way back without a free process) and the
// technique pose: waiting for the first effect, the return step, the step
// list of the move, the stop request and the hand-back with the flag words.
#include <gtest/gtest.h>

#include "pose_fixture.h"

namespace {

using namespace pose_test;
using namespace game::combatant;

class EntryTest : public PoseTest {};

enum class Way { pose, hold, generic, back };

TEST_F(EntryTest, MoveIndexChoosesHowTheTechniqueIsShown) {
    struct Case {
        uint8_t move;
        Way way;
    };
    const Case cases[] = {
        {13, Way::pose},    {14, Way::pose},    {15, Way::pose},    {33, Way::pose},    {34, Way::pose},
        {19, Way::hold},    {35, Way::hold},    {36, Way::hold},    {37, Way::hold},    {1, Way::generic},
        {12, Way::generic}, {16, Way::generic}, {18, Way::generic}, {30, Way::generic}, {32, Way::generic},
        {0, Way::back},     {20, Way::back},    {29, Way::back},    {38, Way::back},    {77, Way::back},
        {255, Way::back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move));
        fresh();
        // Side B's fighter starts the technique: its record's move counts, not side A's.
        set_move(kB, c.move);
        set_move(kA, 13);
        put32(sym::battle_core::core_effect_process, 0);
        call(sym::battle_core::func_80359560_1314230, {kB.process, kList});

        const bool created = c.way == Way::pose || c.way == Way::hold;
        ASSERT_EQ(create_->count(), created ? 1u : 0u);
        if (created) {
            EXPECT_EQ(create_->call().a[0], kB.process);
            EXPECT_EQ(create_->call().a[1], sym::battle_core::technique_effect_descriptor);
            EXPECT_EQ(get32(sym::battle_core::core_effect_process), kEffects);
            EXPECT_EQ(get8(kEffects + 0x30), c.move);
        } else {
            EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0u);
        }
        EXPECT_EQ(generic_->count(), c.way == Way::generic ? 1u : 0u);
        if (c.way == Way::generic) {
            EXPECT_EQ(generic_->call().a[0], kB.process);
            EXPECT_EQ(generic_->call().a[1], kList);
        }
        const uint32_t expected = c.way == Way::pose   ? sym::battle_core::func_803596BC_131438C
                                  : c.way == Way::hold ? sym::battle_core::technique_hold_start
                                  : c.way == Way::back ? sym::battle_core::technique_end_return
                                                       : 0u;
        EXPECT_EQ(handed_to(kB.process), expected);
        EXPECT_EQ(goto_->count(), expected != 0 ? 1u : 0u);
    }
}

TEST_F(EntryTest, WithoutAFreeProcessTheTechniqueIsNotStartedAndNothingIsWrittenThroughZero) {
    for (uint8_t move : {15, 19}) {
        SCOPED_TRACE(testing::Message() << "move " << int(move));
        fresh();
        create_->returns(0);
        set_move(kA, move);
        put32(sym::battle_core::core_effect_process, kEffects);
        const auto before = snapshot();
        call(sym::battle_core::func_80359560_1314230, {kA.process, kList});
        expect_only_changed(before, {});
        EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_end_return);
        EXPECT_EQ(goto_->count(), 1u);
    }
}

class PoseStateTest : public PoseTest {
protected:
    void SetUp() override {
        PoseTest::SetUp();
        put32(kA.animation + kAnimId, 0x01900123);
        put16(kA.animation + kAnimParam, 7);
        put32(kA.animation + kStep, 0x80310000);
        put16(kA.animation + kSequencer, 2);
        put16(kA.animation + kBlend, 5);
    }
};

TEST_F(PoseStateTest, WaitsInThePoseUntilTheFirstEffectIsOut) {
    set_counter(0);
    const auto before = snapshot();
    call(sym::battle_core::func_803596BC_131438C, {kA.process, kList});
    expect_only_changed(before, {});
    ASSERT_EQ(pose_on_->count(), 1u);
    EXPECT_EQ(pose_on_->call().a[0], kA.process);
    EXPECT_EQ(pose_on_->call().a[1], kList);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(PoseStateTest, StartsTheStepListOfTheMoveAfterTheReturnStep) {
    struct Case {
        uint8_t move;
        uint16_t flags;
        uint32_t steps;
    };
    const Case cases[] = {
        {15, 0x0010, sym::common::technique_default_steps},
        {13, 0x0011, sym::common::technique_default_steps},
        {33, 0x0000, sym::common::move_sequence_a},
        {34, 0x0001, sym::common::move_sequence_a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move));
        fresh();
        set_counter(1);
        set_effect_move(c.move);
        put16(kA.animation + kAnimFlags, c.flags);
        call(sym::battle_core::func_803596BC_131438C, {kA.process, kList});

        // The sequencer as it was is kept.
        EXPECT_EQ(get32(kA.animation + kSavedStep), 0x80310000u);
        EXPECT_EQ(get16(kA.animation + kSavedSequencer), 2u);
        EXPECT_EQ(get16(kA.animation + kSavedBlend), 5u);
        // The return step replays the current animation with the pending-pose bit set.
        const uint32_t r = sym::common::replay_step;
        EXPECT_EQ(get32(r + 0x00), 0x01900123u);
        EXPECT_EQ(get16(r + 0x04), c.flags | 1u);
        EXPECT_EQ(get16(r + 0x06), 0x0123u);
        EXPECT_EQ(get32(r + 0x08), 0u);
        EXPECT_EQ(get16(r + 0x0C), 7u);
        ASSERT_EQ(rewind_->count(), 1u);
        EXPECT_EQ(rewind_->call().a[0], kList);
        EXPECT_EQ(rewind_->call().a[1], kA.animation);
        ASSERT_EQ(refresh_->count(), (c.flags & 1) ? 1u : 0u);
        if (c.flags & 1) EXPECT_EQ(refresh_->call().a[1], kA.animation + kAnimFlags);
        // The move's list blends in over 3 frames.
        EXPECT_EQ(get32(kA.animation + kStep), c.steps);
        EXPECT_EQ(get16(kA.animation + kBlend), 3u);
        EXPECT_EQ(get16(kA.animation + kSequencer), 3u);
        EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_pose_wait);
    }
}

TEST_F(PoseStateTest, AsksTheEffectsToStopOnceTheReturnStepAnimates) {
    put8(kTechniqueGo, 1);
    set_counter(2);
    // Not yet on the return step, and on it while it still blends in.
    for (uint16_t state : {0, 3}) {
        put32(kA.animation + kStep, state == 0 ? 0x80310000 : sym::common::replay_step);
        put16(kA.animation + kSequencer, state);
        call(sym::battle_core::technique_pose_wait, {kA.process, kList});
        EXPECT_EQ(counter(), 2u);
        EXPECT_EQ(goto_->count(), 0u);
    }
    ASSERT_EQ(sequence_->count(), 2u);
    EXPECT_EQ(sequence_->call().a[0], kA.process);
    EXPECT_EQ(sequence_->call().a[1], kList);
    EXPECT_EQ(sequence_->call().a[2], 0u);

    put16(kA.animation + kSequencer, 0);
    call(sym::battle_core::technique_pose_wait, {kA.process, kList});
    EXPECT_EQ(counter(), 0x8002u);
    EXPECT_EQ(get8(kTechniqueGo), 0u);
    EXPECT_EQ(handed_to(kA.process), sym::battle_core::technique_end_return);
}

TEST_F(PoseStateTest, EndReturnRestoresFlagsAndSequencerAndHandsBack) {
    // Side B's fighter: its own record is combatant_b.
    put32(kB.record + kFlags, 0x12345678);
    put32(kB.record + kFlagsAtLink, 0xFFFFFFFF);
    put32(kB.record + kFlags2AtLink, 0xA5A5A5A5);
    put32(kB.record + kSavedHandler, kHandlerBack);
    put32(kB.animation + kSavedStep, 0x80320000);
    put16(kB.animation + kSavedSequencer, 1);
    put16(kB.animation + kSavedBlend, 9);
    call(sym::battle_core::technique_end_return, {kB.process, kList});

    // Every bit of the saved copy but 31, 24, 23 and 18..16.
    EXPECT_EQ(get32(kB.record + kFlags), 0x7E78FFFFu);
    EXPECT_EQ(get32(kB.record + kFlags2), 0xA5A5A5A5u);
    EXPECT_EQ(get32(kA.record + kFlags), 0u);
    EXPECT_EQ(get32(kB.animation + kStep), 0x80320000u);
    EXPECT_EQ(get16(kB.animation + kSequencer), 1u);
    EXPECT_EQ(get16(kB.animation + kBlend), 9u);
    ASSERT_EQ(pose_off_->count(), 1u);
    EXPECT_EQ(pose_off_->call().a[0], kB.process);
    EXPECT_EQ(pose_off_->call().a[1], kList);
    ASSERT_EQ(refresh_->count(), 1u);
    EXPECT_EQ(refresh_->call().a[0], kList);
    EXPECT_EQ(refresh_->call().a[1], kB.animation + kAnimFlags);
    EXPECT_EQ(handed_to(kB.process), kHandlerBack);
}

}  // namespace
