// The hold states: the twin starts that tidy the record and rewind the
// parts, the looping hold's 5-frame blend and its stand-still outside the
// get-up phase, hold 4's wait for the get-up phase, and the ways out (resume
// with kind state 5, the fall of a fighter that is out, the mode-5 hand-over).
#include <gtest/gtest.h>

#include <cstdint>

#include "after_reaction_fixture.h"

namespace {

using namespace after_reaction_test;

class HoldStatesTest : public AfterReactionFixture {
protected:
    // The frame ended without any way out being taken.
    void expect_stays() {
        EXPECT_EQ(resume->count(), 0u);
        EXPECT_EQ(down_start->count(), 0u);
        EXPECT_EQ(sent_to(), 0u);
    }
};

TEST_F(HoldStatesTest, StartsTidyTheRecordRewindThePartsAndEnterTheirHold) {
    const struct {
        uint32_t start, next;
    } cases[] = {{sym::battle_core::fighter_start_hold_1, sym::battle_core::fighter_hold_1_enter_handler},
                 {sym::battle_core::fighter_start_hold_4, sym::battle_core::fighter_hold_4_handler}};
    for (const auto& c : cases) {
        fresh();
        put32(A + cb::kFlags, 0xFFFFFFFF);
        put32(A + cb::kFlags2, 0xFFFFFFFF);
        put8(A + 0x2F1, 7);
        put8(A + 0x391, 7);
        put8(A + 0x393, 7);
        put8(A + 0x392, 7);
        run_handler(c.start);
        ASSERT_EQ(side_flag->count(), 1u);
        EXPECT_EQ(side_flag->call().a[0], kFighter);
        EXPECT_EQ(side_flag->call().a[1], 0u);
        EXPECT_EQ(get32(A + cb::kFlags), 0xFFFFFFFFu & ~0x81800000u);  // bits 31, 24, 23
        EXPECT_EQ(get32(A + cb::kFlags2), 0x0FFFFFFFu);
        EXPECT_EQ(get8(A + 0x2F1), 0);
        EXPECT_EQ(get8(A + 0x391), 0);
        EXPECT_EQ(get8(A + 0x393), 0);
        EXPECT_EQ(get8(A + 0x392), 7);  // kept
        ASSERT_EQ(reset_frames->count(), 1u);
        EXPECT_EQ(reset_frames->call().a[0], kList);
        EXPECT_EQ(reset_frames->call().a[1], kModel);
        EXPECT_EQ(sent_to(), c.next);
    }
}

TEST_F(HoldStatesTest, HoldOneBlendsIntoTheLoopingHoldAndPlaysItOnlyInTheGetUpPhase) {
    hold(1);
    put32(A + cb::kFlags, get32(A + cb::kFlags) | (3u << kStanceShift));
    put8(A + 0x392, 4);
    run_handler(sym::battle_core::fighter_hold_1_enter_handler);
    ASSERT_EQ(fill->count(), 1u);
    EXPECT_EQ(fill->call().a[1], kFighter);
    EXPECT_EQ(fill->call().a[2], 0x01900073u);
    ASSERT_EQ(blend->count(), 1u);
    EXPECT_EQ(blend->call().a[0], kList);
    EXPECT_EQ(blend->call().a[1], kModel);
    EXPECT_EQ(blend->call().a[2], 0x01900073u);
    EXPECT_EQ(blend->call().a[3], 0x0110u);  // the request's own flags and the loop bit
    EXPECT_EQ(blend->call().stack[0], 0x3F800000u);
    EXPECT_EQ(blend->call().stack[1], 5u);
    EXPECT_EQ(get8(A + 0x392), 0);
    expect_stays();
    blend->returns(1);
    run_handler(sym::battle_core::fighter_hold_1_enter_handler);
    EXPECT_EQ(sent_to(), sym::battle_core::fighter_hold_1_handler);

    // The hold plays in phase 5 and stands still in any other, without ending.
    for (uint8_t phase : {5, 4, 6}) {
        fresh();
        hold(1);
        put8(kPhase, phase);
        run_handler(sym::battle_core::fighter_hold_1_handler);
        EXPECT_EQ(animate->count(), phase == 5 ? 1u : 0u) << int(phase);
        if (phase == 5) EXPECT_EQ(animate->call().a[1], kModel);
        expect_stays();
    }
}

TEST_F(HoldStatesTest, HoldOneEndsWhenItsModeChangesTheOpponentGoesOutOrTheFighterIsOut) {
    enum Way { kResume, kDown, kMode5, kNothing };
    const struct {
        uint32_t hold, own_hp, own_down, other_hp, other_down, mode, phase;
        Way way;
    } cases[] = {
        {0, 100, 0, 100, 0, 0, 5, kResume},  // the hold mode was cleared
        {4, 100, 0, 100, 0, 0, 5, kResume},  // another hold mode
        {1, 100, 0, 0, 0, 0, 5, kResume},    // the opponent's gauge is out
        {1, 100, 0, 100, 1, 0, 5, kResume},  // the opponent is down
        {1, 0, 0, 100, 0, 0, 5, kDown},      // own gauge out
        {1, 100, 2, 100, 0, 0, 5, kDown},    // own down bits
        {1, 100, 0, 100, 0, 5, 5, kMode5},   // mode 5 hands over first
        {1, 0, 0, 100, 0, 0, 15, kNothing},  // frozen: nothing at all
    };
    for (uint32_t handler :
         {sym::battle_core::fighter_hold_1_enter_handler, sym::battle_core::fighter_hold_1_handler}) {
        for (const auto& c : cases) {
            fresh();
            hold(c.hold);
            put16(A + cb::kHp, c.own_hp);
            down(c.own_down);
            put16(B + cb::kHp, c.other_hp);
            down(c.other_down, B);
            mode(c.mode);
            put8(kPhase, c.phase);
            put8(A + 0x392, 4);
            run_handler(handler);
            EXPECT_EQ(get8(A + 0x392), 0);
            EXPECT_EQ(resume->count(), c.way == kResume ? 1u : 0u);
            if (c.way == kResume) {
                EXPECT_EQ(resume->call().a[0], kFighter);
                EXPECT_EQ(resume->call().a[1], kList);
                EXPECT_EQ(resume->call().a[2], 5u);
            }
            EXPECT_EQ(down_start->count(), c.way == kDown ? 1u : 0u);
            if (c.way == kDown) EXPECT_EQ(down_start->call().a[1], kList);
            EXPECT_EQ(mode5->count(), c.way == kMode5 ? 1u : 0u);
            EXPECT_EQ(blend->count() + animate->count(), 0u);
            EXPECT_EQ(sent_to(), 0u);
        }
    }
}

TEST_F(HoldStatesTest, HoldFourWaitsForTheGetUpPhaseAndEndsOnItsModeOrTheOpponent) {
    // The hold goes on while the mode is 4 and the opponent has gauge.
    hold(4);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    expect_stays();

    // Cleared outside the get-up phase: the fighter stays until phase 5.
    hold(0);
    put8(kPhase, 4);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    expect_stays();
    put8(kPhase, 5);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    ASSERT_EQ(resume->count(), 1u);
    EXPECT_EQ(resume->call().a[2], 5u);

    // An opponent out clears the hold and its request byte, so that no later
    // reaction holds through it; the resume waits for the get-up phase.
    fresh();
    hold(4);
    put8(A + 0x396, 3);
    down(1, B);
    put8(kPhase, 6);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    EXPECT_EQ(hold_of(), 0u);
    EXPECT_EQ(get8(A + 0x396), 0);
    expect_stays();

    // An opponent whose gauge ran out (down bits still clear) ends it in phase 5.
    fresh();
    hold(4);
    put16(B + cb::kHp, 0);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    EXPECT_EQ(resume->count(), 1u);

    // Own out: down at once, in any phase but the frozen one.
    fresh();
    hold(4);
    put16(A + cb::kHp, 0);
    put8(kPhase, 3);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    EXPECT_EQ(down_start->count(), 1u);
    EXPECT_EQ(resume->count(), 0u);

    // Mode 5 hands over in the get-up phase before the hold is tested.
    fresh();
    hold(0);
    mode(5);
    put8(A + 0x392, 4);
    run_handler(sym::battle_core::fighter_hold_4_handler);
    EXPECT_EQ(mode5->count(), 1u);
    EXPECT_EQ(resume->count(), 0u);
    EXPECT_EQ(get8(A + 0x392), 0);
}

}  // namespace
