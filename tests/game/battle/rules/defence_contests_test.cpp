// The defence contests: the level pick and the bell-shaped draw; the block,
// evasion and counter thresholds against the attack value (ties, negative
// per-move values, the extra terms) with their flags and ease steps; the
// follow-up move, the escapes from a throw and the grab refusal by kind.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t D = sym::combatant_b, A = sym::combatant_a;
constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200;
constexpr uint32_t kGo = 0x2DA, kGuard = 0x2DB, kEase = 0x399;
// The attacker's move 40: per-move entry 12, follow-up move 45.
constexpr uint32_t kMove = 40, kEntry = 12, kFollowUp = 45;

uint32_t entry(uint32_t record, uint32_t move) { return record + kMoveSlots + kMoveSlotSize * move; }

class ContestTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::battle::battle_bell_random).does([this](uint8_t*, MipsContext* x) { x->r2 = r_; });
        fake(sym::battle::battle_level_pick).returns(5);
        // The attacker: base 30, adjustment -5 for selector 2, its entry's
        // value 4 at level 5 and 3 uses: 45 weakened by 2 or 10 percent per use.
        const uint32_t row = move_row(kMove);
        put32(A + kMoveRow, row);
        put8(row + 0x04, 30);
        put8(row + 0x0A, kEntry);
        put8(row + 0x15 + 2, 0xFB);
        put8(row + 0x1A, kFollowUp);
        put32(A + kFlags2, (2u << 23) | 0x80000000u);
        put16(entry(A, kEntry) + 2, 4);
        put8(entry(A, kEntry) + 4, 3);
        // The defender: speed +10, reflex -10, grade 3 (bits 8-13 of +0x56),
        // its entry 12 at 7, block bias -2, its follow-up entry known at 6.
        put16(D + 0x52, 150), put16(A + 0x52, 140);
        put16(D + 0x54, 90), put16(A + 0x54, 100);
        put16(D + 0x56, 0xC3FF);
        put16(entry(D, kEntry) + 2, 7);
        put8(D + 0x2D, 0xFE);
        put8(entry(D, kFollowUp), 1);
        put16(entry(D, kFollowUp) + 2, 6);
    }
    // Runs a contest with the given ease; true when the defence worked (the
    // defender's guard flag).
    bool contest(uint32_t fn, uint32_t ease, uint32_t draw = 20) {
        r_ = draw;
        put8(D + kEase, ease);
        put8(D + kGuard, 0x55), put8(D + kGo, 0x55), put8(A + kGo, 0x55), put8(A + kGuard, 0x55);
        call(fn, {D, A});
        return get8(D + kGuard) == 1;
    }
    uint32_t r_ = 20;
};

// Attack values: block 45 x 94% = 42, evasion and counter 45 x 70% = 31.5 -> 31.
// Thresholds round(ease x S / 100) with S = 20 + 10 - 10 + 3 + 7 + extra:
// block extra -2 (S 28), evasion none (S 30), counter 1 x 6 (S 36).
TEST_F(ContestTest, ThresholdAgainstAttackValueWithTiesByContest) {
    struct Case {
        const char* what;
        uint32_t fn, ease;
        bool works;
    };
    const Case cases[] = {
        {"block tie 42", sym::battle::battle_contest_block, 150, false},
        {"block 42.84 -> 43", sym::battle::battle_contest_block, 153, true},
        {"evade tie 30.9 -> 31", sym::battle::battle_contest_evade, 103, true},
        {"evade 30.3 -> 30", sym::battle::battle_contest_evade, 101, false},
        {"counter tie 30.96 -> 31", sym::battle::battle_contest_counter, 86, false},
        {"counter 31.68 -> 32", sym::battle::battle_contest_counter, 88, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(contest(c.fn, c.ease), c.works);
    }
}

TEST_F(ContestTest, DrawAndLevelComeFromTheirOwnRecords) {
    auto& bell = fake(sym::battle::battle_bell_random).returns(0);
    auto& pick = fake(sym::battle::battle_level_pick).returns(5);
    const uint32_t fns[] = {sym::battle::battle_contest_block, sym::battle::battle_contest_evade,
                            sym::battle::battle_contest_counter};
    for (uint32_t i = 0; i < 3; i++) {
        call(fns[i], {D, A});
        ASSERT_EQ(bell.count(), i + 1);
        EXPECT_EQ(bell.call(i).a[0], D);
        EXPECT_EQ(bell.call(i).a[1], i + 1);  // divisors 1, 2, 3
        ASSERT_EQ(pick.count(), i + 1);
        EXPECT_EQ(pick.call(i).a[0], A);
    }
}

TEST_F(ContestTest, NegativeDefenderValueCountsOnceTwiceOrThreeTimes) {
    // Entry value -4, attack value = the row's base alone (no adjustment, no uses).
    put16(entry(D, kEntry) + 2, 0xFFFC);
    put8(move_row(kMove) + 0x15 + 2, 0);
    put16(entry(A, kEntry) + 2, 0);
    put8(entry(A, kEntry) + 4, 0);
    struct Case {
        const char* what;
        uint32_t fn, base;
        bool works;
    };
    // S at ease 100: block 20 + 3 - 4 - 2 = 17, evade 20 + 3 - 8 = 15, counter 20 + 3 - 12 + 6 = 17.
    const Case cases[] = {
        {"block 16 < 17", sym::battle::battle_contest_block, 16, true},
        {"block 17", sym::battle::battle_contest_block, 17, false},
        {"evade 15 <= 15", sym::battle::battle_contest_evade, 15, true},
        {"evade 16", sym::battle::battle_contest_evade, 16, false},
        {"counter 16 < 17", sym::battle::battle_contest_counter, 16, true},
        {"counter 17", sym::battle::battle_contest_counter, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(move_row(kMove) + 0x04, c.base);
        EXPECT_EQ(contest(c.fn, 100), c.works);
    }
}

TEST_F(ContestTest, CounterExtraNeedsTheKnownFlag) {
    put8(entry(D, kFollowUp), 0);  // S 30: 103 -> 31 ties with 31, 107 -> 32 wins
    EXPECT_FALSE(contest(sym::battle::battle_contest_counter, 103));
    EXPECT_TRUE(contest(sym::battle::battle_contest_counter, 107));
}

TEST_F(ContestTest, AttackerWithoutAMoveRowCountsWithMoveZerosRow) {
    put32(A + kMoveRow, 0);
    const uint32_t row0 = move_row(0);
    put8(row0 + 0x04, 10);  // attack value (10 + 4 x 5) x 94% = 28 against the block's 42 at ease 150
    put8(row0 + 0x0A, kEntry);
    EXPECT_TRUE(contest(sym::battle::battle_contest_block, 150));
    EXPECT_EQ(get32(A + kMoveRow), 0u);
}

TEST_F(ContestTest, FlagsAndEaseStepsOfEachOutcome) {
    // A draw of 1000 makes every defence work even at ease 5, a draw of 0 fails each.
    struct Case {
        const char* what;
        uint32_t fn, draw, ease;
        bool works;
        uint32_t d_go, a_go, a_guard, ease_after;
    };
    const uint32_t block = sym::battle::battle_contest_block, evade = sym::battle::battle_contest_evade,
                   counter = sym::battle::battle_contest_counter;
    const Case cases[] = {
        {"block works", block, 1000, 6, true, 1, 1, 0x55, 1},
        {"block works, ease 5 kept", block, 1000, 5, true, 1, 1, 0x55, 5},
        {"block fails", block, 0, 100, false, 0, 1, 0x55, 120},
        {"block fails from 250", block, 0, 250, false, 0, 1, 0x55, 255},
        {"evade works from 11", evade, 1000, 11, true, 1, 0, 0x55, 1},
        {"evade works, ease 10 kept", evade, 1000, 10, true, 1, 0, 0x55, 10},
        {"evade fails", evade, 0, 200, false, 0, 1, 0x55, 240},
        {"evade fails from 216", evade, 0, 216, false, 0, 1, 0x55, 255},
        {"counter works from 21", counter, 1000, 21, true, 1, 0, 0, 1},
        {"counter works, ease 20 kept", counter, 1000, 20, true, 1, 0, 0, 20},
        {"counter fails from 174", counter, 0, 174, false, 0, 1, 0x55, 254},
        {"counter fails from 175", counter, 0, 175, false, 0, 1, 0x55, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(D + kMoveIndex, 3);
        put32(D + kMoveRow, move_row(3));
        EXPECT_EQ(contest(c.fn, c.ease, c.draw), c.works);
        EXPECT_EQ(get8(D + kGo), c.d_go);
        EXPECT_EQ(get8(A + kGo), c.a_go);
        EXPECT_EQ(get8(A + kGuard), c.a_guard);
        EXPECT_EQ(get8(D + kEase), c.ease_after);
        // Only a successful counter takes over the attacker's follow-up move.
        const bool taken = c.fn == counter && c.works;
        EXPECT_EQ(get8(D + kMoveIndex), taken ? kFollowUp : 3u);
        EXPECT_EQ(get32(D + kMoveRow), move_row(taken ? kFollowUp : 3u));
    }
}

class LevelAndDrawTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(LevelAndDrawTest, LevelPickReadsTheTableAtTheLevelUpTo99) {
    for (uint32_t i = 0; i < 100; i++) put8(sym::battle::battle_level_pick_table + i, 2 * i + 1);
    uint32_t level = 0;
    auto& stat = fake(sym::battle_core::combatant_composed_level).does([&](uint8_t*, MipsContext* x) { x->r2 = level; });
    struct Case {
        uint32_t level, pick;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 11}, Case{99, 199}, Case{100, 199}, Case{0x10005, 11}}) {
        SCOPED_TRACE(c.level);
        level = c.level;
        EXPECT_EQ(call(sym::battle::battle_level_pick, {D}), c.pick);
        EXPECT_EQ(stat.call(stat.count() - 1).a[0], D);
    }
}

TEST_F(LevelAndDrawTest, BellDrawSumsOneDrawPerLevelAndRoundsTheShare) {
    uint32_t level = 0;
    fake(sym::battle_core::combatant_composed_level).does([&](uint8_t*, MipsContext* x) { x->r2 = level; });
    std::vector<uint32_t> draws;
    size_t next = 0;
    auto& random = fake(sym::battle::random_below_u16).does([&](uint8_t*, MipsContext* x) {
        x->r2 = next < draws.size() ? draws[next++] : 0;
    });
    struct Case {
        uint32_t level, divisor;
        std::vector<uint32_t> draws;
        uint32_t step, result;
    };
    const Case cases[] = {
        {0, 1, {}, 0, 0},                  // level 0: no draw
        {3, 1, {10, 20, 31}, 66, 61},      //
        {3, 2, {10, 20, 31}, 66, 31},      // 30.5 rounds up
        {3, 3, {10, 20, 31}, 66, 20},      // 20.33
        {3, 0x103, {10, 20, 31}, 66, 20},  // only the low 8 bits of the divisor
        {2, 3, {50, 50}, 100, 33},         // 33.33
        {250, 1, {}, 0, 0},                // levels above 200: draws below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " / " << c.divisor);
        level = c.level;
        draws = c.draws;
        next = 0;
        const size_t before = random.count();
        EXPECT_EQ(call(sym::battle::battle_bell_random, {D, c.divisor}), c.result);
        ASSERT_EQ(random.count() - before, c.level);
        if (c.level != 0) {
            EXPECT_EQ(random.call(before).a[0], c.step);
        }
    }
}

TEST_F(LevelAndDrawTest, FollowUpTakesTheAttackersFollowUpMove) {
    put8(move_row(kMove) + 0x1A, kFollowUp);
    put8(move_row(0) + 0x1A, 9);
    put32(A + kMoveRow, move_row(kMove));
    call(sym::battle::battle_contest_follow_up, {D, A});
    EXPECT_EQ(get32(D + kMoveRow), move_row(0));  // a defender without a row gets move 0's
    EXPECT_EQ(get8(D + kMoveIndex), kFollowUp);
    EXPECT_EQ(get8(D + kGo), 1);
    EXPECT_EQ(get8(A + kGo), 1);
    // An attacker without a row follows move 0's.
    put32(A + kMoveRow, 0);
    call(sym::battle::battle_contest_follow_up, {D, A});
    EXPECT_EQ(get32(A + kMoveRow), move_row(0));
    EXPECT_EQ(get8(D + kMoveIndex), 9);
}

TEST_F(LevelAndDrawTest, ThrowEscapesByStateDrawAndDistance) {
    uint32_t draw = 0;
    auto& random = fake(sym::battle::random_below_u16).does([&](uint8_t*, MipsContext* x) { x->r2 = draw; });
    struct Case {
        const char* what;
        uint32_t d_arg, a_arg, state, draw;
        float distance;
        uint32_t guard, a_go, move;  // 0x55 untouched
    };
    const Case cases[] = {
        {"13 far, 8", D, A, 13, 8, 30.0f, 0, 1, 0x55},
        {"13 near, 9", D, A, 13, 9, 29.9f, 1, 1, 1},
        {"13 far, 0", D, A, 13, 0, 30.0f, 1, 0, 1},
        {"13 near, 0", D, A, 13, 0, 29.0f, 1, 1, 1},
        {"13 far, 7", D, A, 13, 7, 40.0f, 1, 1, 1},
        {"14 far, 5", D, A, 14, 5, 30.0f, 1, 0, 0x55},
        {"14 near, 9", D, A, 14, 9, 29.99f, 0, 1, 0x55},
        {"14 far, 4", D, A, 14, 4, 100.0f, 0, 1, 0x55},
        {"15", D, A, 15, 9, 100.0f, 0, 1, 0x55},
        {"20", D, A, 20, 9, 100.0f, 0, 1, 0x55},
        {"16: nothing", D, A, 16, 9, 100.0f, 0x55, 0x55, 0x55},
        // Zero arguments stand for combatant_a as defender and combatant_b as attacker.
        {"defaults", 0, 0, 14, 9, 100.0f, 1, 0, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t d = c.d_arg != 0 ? c.d_arg : A, a = c.a_arg != 0 ? c.a_arg : D;
        put8(d + kActionState, c.state);
        for (uint32_t r : {d, a}) put8(r + kGuard, 0x55), put8(r + kGo, 0x55), put8(r + kMoveIndex, 0x55);
        draw = c.draw;
        putf(sym::battle_distance, c.distance);
        call(sym::battle::battle_contest_throw, {c.d_arg, c.a_arg});
        EXPECT_EQ(random.call(random.count() - 1).a[0], 10u);
        EXPECT_EQ(get8(d + kGuard), c.guard);
        EXPECT_EQ(get8(a + kGo), c.a_go);
        EXPECT_EQ(get8(d + kMoveIndex), c.move);
        EXPECT_EQ(get8(d + kGo), 0x55);
        EXPECT_EQ(get8(a + kGuard), 0x55);
    }
}

TEST_F(LevelAndDrawTest, GrabRefusedByEitherFightersKind) {
    put32(kLivePtr, kFighterA);
    put32(kOpponentFighterPtr, kFighterB);
    struct Case {
        uint16_t a, b;
        uint32_t allowed;
    };
    for (const Case& c :
         {Case{1, 2, 1}, Case{245, 2, 0}, Case{1, 246, 0}, Case{250, 1, 0}, Case{1, 253, 0}, Case{285, 1, 0},
          Case{1, 328, 0}, Case{326, 327, 0}, Case{247, 249, 1}, Case{254, 284, 1}, Case{329, 325, 1}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        put16(kFighterA + 0x36, c.a);
        put16(kFighterB + 0x36, c.b);
        EXPECT_EQ(call(sym::battle::battle_grab_allowed), c.allowed);
    }
}

}  // namespace
