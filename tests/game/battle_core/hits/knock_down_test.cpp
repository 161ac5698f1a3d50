// The knock-down chain: the start's tidy-up, the fall by turned state from
// the request template, the lying counter with the Z hold and the get-up
// phase, the get-up check's holds, the get-up sequences by turned state and
// the get-up's turned-state and facing fixes, and the ways out of each state.
#include <gtest/gtest.h>

#include <cstdint>

#include "after_reaction_fixture.h"

namespace {

using namespace after_reaction_test;

inline constexpr uint32_t kKnockedOut = sym::battle::battle_fighter_down_wait;

class KnockDownTest : public AfterReactionFixture {
protected:
    void SetUp() override {
        AfterReactionFixture::SetUp();
        // The fall template: its frame, flags and speed are kept.
        put32(sym::battle_core::fall_request_template, 0x0A0A0A0A);
        put32(sym::battle_core::fall_request_template + 4, 0x00020010);
        putf(sym::battle_core::fall_request_template + 8, 0.75f);
    }
    void press_z(bool held) { put16(kPad + 2, held ? 0x2000 | 0x0004 : 0x8004); }
};

TEST_F(KnockDownTest, StartDownClearsTheStanceAndActionBitsAndFalls) {
    put32(A + cb::kFlags, 0xFFFFFFFF);
    put32(A + cb::kFlags2, 0xFFFFFFFF);
    put8(A + 0x2FA, 2);
    put8(kPhase, 15);
    run_handler(sym::battle_core::fighter_start_down);
    EXPECT_EQ(get32(A + cb::kFlags), 0xFFFFFFFFu);  // frozen: nothing
    EXPECT_EQ(sent_to(), 0u);

    put8(kPhase, 3);
    run_handler(sym::battle_core::fighter_start_down);
    EXPECT_EQ(get8(A + 0x2FA), 0);
    EXPECT_EQ(get32(A + cb::kFlags2), 0x0FFFFFFFu);
    EXPECT_EQ(get32(A + cb::kFlags), 0xFF9FFFFFu);  // bits 21-22
    ASSERT_EQ(prepare->count(), 1u);
    EXPECT_EQ(prepare->call().a[0], kFighter);
    EXPECT_EQ(prepare->call().a[1], kList);
    ASSERT_EQ(reset_frames->count(), 1u);
    EXPECT_EQ(reset_frames->call().a[1], kModel);
    EXPECT_EQ(sent_to(), sym::battle_core::fighter_fall_handler);
}

TEST_F(KnockDownTest, FallBlendsIntoTheAnimationOfTheTurnedStateThenLiesDown) {
    const struct {
        uint32_t turned, animation;
    } cases[] = {{0, 0x0190001B}, {1, 0x0190001B}, {2, 0x0190001C}, {3, 0x0190001D}};
    for (const auto& c : cases) {
        fresh();
        turned(c.turned);
        run_handler(sym::battle_core::fighter_fall_handler);
        ASSERT_EQ(blend->count(), 1u);
        EXPECT_EQ(blend->call().a[0], kList);
        EXPECT_EQ(blend->call().a[1], kModel);
        EXPECT_EQ(blend->call().a[2], c.animation);
        EXPECT_EQ(blend->call().a[3], 0x00020010u);
        EXPECT_EQ(blend->call().stack[0], f32_bits(0.75f));
        EXPECT_EQ(blend->call().stack[1], 3u);
        EXPECT_EQ(set_parts->count() + animate->count(), 0u);
        EXPECT_EQ(sent_to(), 0u);

        blend->returns(1);
        run_handler(sym::battle_core::fighter_fall_handler);
        ASSERT_EQ(set_parts->count(), 1u);
        EXPECT_EQ(set_parts->call().a[0], kList);
        EXPECT_EQ(set_parts->call().a[1], c.animation);
        EXPECT_EQ(set_parts->call().a[2], 0x00020010u);
        EXPECT_EQ(set_parts->call().a[3], f32_bits(0.75f));
        EXPECT_EQ(animate->count(), 1u);
        EXPECT_EQ(sent_to(), sym::battle_core::fighter_down_handler);
        EXPECT_EQ(get32(sym::battle_core::fall_request_template), 0x0A0A0A0Au);  // the template is kept
    }
}

TEST_F(KnockDownTest, EveryStateSendsAnOutFighterAwayAndShortensTheChainWhenTheOpponentIsOut) {
    enum Out { kOwnHp, kOwnDown, kOtherOut, kMode5 };
    const uint32_t fall = sym::battle_core::fighter_fall_handler, lying = sym::battle_core::fighter_down_handler,
                   check = sym::battle_core::fighter_get_up_check_handler,
                   getting_up = sym::battle_core::fighter_get_up_handler;
    const struct {
        uint32_t handler;
        Out out;
        uint32_t next;  // 0: stays (or calls the mode-5 hand-over)
    } cases[] = {
        {fall, kOwnHp, kKnockedOut},       {fall, kOwnDown, kKnockedOut},
        {fall, kOtherOut, check},          {fall, kMode5, 0},
        {lying, kOwnHp, kKnockedOut},      {lying, kOwnDown, kKnockedOut},
        {lying, kOtherOut, check},         {lying, kMode5, 0},
        {check, kOwnHp, kKnockedOut},      {check, kOwnDown, kKnockedOut},
        {check, kOtherOut, getting_up},    {check, kMode5, 0},
        {getting_up, kOwnHp, kKnockedOut}, {getting_up, kOwnDown, 0},  // the get-up tests the gauge only
        {getting_up, kMode5, 0},
    };
    for (const auto& c : cases) {
        fresh();
        put8(kPhase, 5);
        switch (c.out) {
            case kOwnHp: put16(A + cb::kHp, 0); break;
            case kOwnDown: down(1); break;
            case kOtherOut: put16(B + cb::kHp, 0); break;
            case kMode5: mode(5); break;
        }
        run_handler(c.handler);
        EXPECT_EQ(sent_to(), c.next) << std::hex << c.handler << " " << c.out;
        EXPECT_EQ(mode5->count(), c.out == kMode5 ? 1u : 0u) << std::hex << c.handler;
        if (c.out == kMode5) EXPECT_EQ(blend->count() + animate->count() + sequence->count(), 0u);
    }
}

TEST_F(KnockDownTest, LyingCountsDownOnlyInTheGetUpPhaseAndZKeepsTheFighterDown) {
    put32(A + cb::kFlags, 0x8100E000);  // bits 31, 24 and the step mode
    put16(A + 0x312, 2);
    press_z(false);
    put8(kPhase, 4);
    run_handler(sym::battle_core::fighter_down_handler);
    EXPECT_EQ(get32(A + cb::kFlags), 0u);
    EXPECT_EQ(get16(A + 0x312), 2u);  // outside the get-up phase nothing runs
    EXPECT_EQ(animate->count(), 0u);

    put8(kPhase, 5);
    for (uint16_t left : {1, 0}) {
        run_handler(sym::battle_core::fighter_down_handler);
        EXPECT_EQ(get16(A + 0x312), left);
        EXPECT_EQ(get8(A + 0x392), 1);
        EXPECT_EQ(sent_to(), 0u);
    }
    EXPECT_EQ(animate->count(), 2u);
    EXPECT_EQ(animate->call().a[0], kList);
    EXPECT_EQ(animate->call().a[1], kModel);

    // Counter at 0 with Z held: hold mode 2, frame after frame.
    press_z(true);
    for (int i = 0; i < 2; i++) {
        run_handler(sym::battle_core::fighter_down_handler);
        EXPECT_EQ(hold_of(), 2u);
        EXPECT_EQ(sent_to(), 0u);
    }
    // Outside the get-up phase the fighter stays down even with Z released.
    press_z(false);
    put8(kPhase, 6);
    run_handler(sym::battle_core::fighter_down_handler);
    EXPECT_EQ(sent_to(), 0u);
    put8(kPhase, 5);
    run_handler(sym::battle_core::fighter_down_handler);
    EXPECT_EQ(hold_of(), 0u);
    EXPECT_EQ(sent_to(), sym::battle_core::fighter_get_up_check_handler);
}

TEST_F(KnockDownTest, LyingHoldModesStopTheCountOrTheAnimation) {
    const struct {
        uint32_t hold, phase, hold_after, animates;
        bool counts;
    } cases[] = {
        {3, 4, 0, 0, false},  // cleared even outside the get-up phase
        {3, 5, 0, 1, true},
        {4, 5, 4, 0, false},  // still: no animation, no count
        {1, 5, 1, 1, false},  // looping: animation, no count
    };
    for (const auto& c : cases) {
        fresh();
        hold(c.hold);
        put8(kPhase, c.phase);
        put16(A + 0x312, 5);
        run_handler(sym::battle_core::fighter_down_handler);
        EXPECT_EQ(hold_of(), c.hold_after) << c.hold;
        EXPECT_EQ(animate->count(), c.animates) << c.hold;
        EXPECT_EQ(get16(A + 0x312), c.counts ? 4u : 5u) << c.hold;
        EXPECT_EQ(get8(A + 0x392), c.phase == 5 ? 1u : 0u) << c.hold;
        EXPECT_EQ(sent_to(), 0u);
    }
}

TEST_F(KnockDownTest, GetUpCheckWaitsForThePhaseAndHoldsThenStartsTheSequenceOfTheTurnedState) {
    const struct {
        uint32_t phase, hold, bit31;
        bool gets_up;
    } waits[] = {
        {4, 0, 0, false}, {5, 4, 0, false}, {5, 1, 0, false}, {5, 0, 1, false}, {5, 2, 0, true}, {5, 0, 0, true},
    };
    for (const auto& c : waits) {
        fresh();
        put8(kPhase, c.phase);
        hold(c.hold);
        if (c.bit31) put32(A + cb::kFlags, get32(A + cb::kFlags) | 0x80000000);
        put8(A + 0x392, 1);
        run_handler(sym::battle_core::fighter_get_up_check_handler);
        EXPECT_EQ(get8(A + 0x392), 0);
        EXPECT_EQ(sent_to(), c.gets_up ? sym::battle_core::fighter_get_up_handler : 0u) << c.phase << c.hold;
    }
    // An opponent out: the get-up starts outside the phase and despite the holds.
    fresh();
    put8(kPhase, 4);
    hold(4);
    down(1, B);
    run_handler(sym::battle_core::fighter_get_up_check_handler);
    EXPECT_EQ(sent_to(), sym::battle_core::fighter_get_up_handler);

    const struct {
        uint32_t turned, sequence;
    } sequences[] = {{0, sym::battle_core::battle_end_pose_data_1},
                     {1, sym::battle_core::battle_end_pose_data_1},
                     {2, sym::battle_core::battle_end_pose_data_2},
                     {3, sym::battle_core::battle_end_pose_data_3}};
    for (const auto& c : sequences) {
        fresh();
        turned(c.turned);
        run_handler(sym::battle_core::fighter_get_up_check_handler);
        EXPECT_EQ(get32(kModel + 0x7C), c.sequence);
        EXPECT_EQ(get16(kModel + 0x80), 2u);
        ASSERT_EQ(side_flag->count(), 1u);
        EXPECT_EQ(side_flag->call().a[1], 1u);
        ASSERT_EQ(part_vec->count(), 1u);
        EXPECT_EQ(part_vec->call().a[0], kFighter);
        EXPECT_EQ(part_vec->call().a[1], kList);
        EXPECT_EQ(part_vec->call().a[2], 1u);
    }
}

TEST_F(KnockDownTest, GetUpFixesTurnedStateAndFacingBitAndEndsTheAction) {
    const struct {
        uint32_t animation, turned_before, turned_after;
    } turns[] = {{0x0190001A, 0, 3}, {0x01900075, 3, 0}, {0x01900077, 2, 0}, {0x01900076, 2, 2}};
    for (const auto& c : turns) {
        fresh();
        put32(kModel + 0x1C, c.animation);
        turned(c.turned_before);
        run_handler(sym::battle_core::fighter_get_up_handler);
        EXPECT_EQ(turned_of(), c.turned_after) << std::hex << c.animation;
    }

    const struct {
        uint32_t faces, row_flag, bit_before, bit_after;
    } facing[] = {{1, 1, 0x80, 0}, {0, 1, 0, 0x80}, {0, 0, 0x80, 0}};
    for (const auto& c : facing) {
        fresh();
        faces->returns(c.faces);
        row_flag->returns(c.row_flag);
        put32(A + cb::kFlags, c.bit_before);
        run_handler(sym::battle_core::fighter_get_up_handler);
        EXPECT_EQ(get32(A + cb::kFlags), c.bit_after);
        EXPECT_EQ(faces->call().a[0], kFighter);
        if (row_flag->count() != 0) EXPECT_EQ(row_flag->call().a[0], A);
        EXPECT_EQ(row_flag->count(), c.faces ? 0u : 1u);
    }

    fresh();
    put8(A + 0x392, 1);
    run_handler(sym::battle_core::fighter_get_up_handler);
    EXPECT_EQ(get8(A + 0x392), 0);
    ASSERT_EQ(sequence->count(), 1u);
    EXPECT_EQ(sequence->call().a[2], 0u);
    EXPECT_EQ(sent_to(), 0u);
    sequence->returns(1);
    run_handler(sym::battle_core::fighter_get_up_handler);
    ASSERT_EQ(side_flag->count(), 1u);
    EXPECT_EQ(side_flag->call().a[1], 0u);
    EXPECT_EQ(sent_to(), sym::battle_core::strike_return_neutral);
}

}  // namespace
