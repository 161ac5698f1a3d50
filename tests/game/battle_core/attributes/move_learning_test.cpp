// Move proficiency and move learning: the gain of points with use, the balance
// rule between moves, and the player's learning of the opponent's moves.
#include <gtest/gtest.h>

#include <cstdint>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kProgress = sym::game_state + 0x04;
constexpr uint32_t kGateWord = sym::game_state + 0x448;
constexpr uint32_t kGateRecord = 0x80301000;
constexpr uint32_t kTally = sym::battle::battle_hit_scratch;
constexpr uint32_t kTallyCount = sym::battle::battle_hit_scratch + 0x20;

uint32_t entry(uint32_t record, uint32_t move) { return record + 0xA8 + 6 * move; }
uint32_t row(uint32_t move) { return sym::battle_move_table + 28 * move; }

class MoveLearningTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    int16_t points(uint32_t record, uint32_t move) const {
        return static_cast<int16_t>(get16(entry(record, move) + 2));
    }
    void set_points(uint32_t record, uint32_t move, int16_t p) {
        put16(entry(record, move) + 2, static_cast<uint16_t>(p));
    }
    uint32_t uses(uint32_t record, uint32_t move) const { return get8(entry(record, move) + 4); }
    uint32_t allowed(uint32_t record, uint32_t move) {
        return call(sym::battle_core::move_proficiency_gain_allowed, {record, move});
    }
};

// ---- proficiency gain ----

// The opponent gains whole points; 255 stops the points but not the uses;
// states 9 and 10 use no move; the balance rule is asked with (record, move).
TEST_F(MoveLearningTest, OpponentGainsWholePointsUntil255AndCountsUses) {
    auto& gate = fake(sym::battle_core::move_proficiency_gain_allowed).returns(1);
    put8(sym::battle_acting_side, 1);
    const uint32_t b = sym::combatant_b;
    put8(b + rec::kMoveIndex, 40);
    put16(b + rec::kMoveGaugeAtStart, 10);  // no fraction for the opponent
    set_points(b, 40, 254);
    put8(entry(b, 40) + 4, 253);
    for (int i = 0; i < 3; i++) call(sym::battle_core::move_proficiency_gain);
    EXPECT_EQ(points(b, 40), 255);
    EXPECT_EQ(uses(b, 40), 255u);
    ASSERT_GE(gate.count(), 1u);
    EXPECT_EQ(gate.call().a[0], b);
    EXPECT_EQ(gate.call().a[1], 40u);
    EXPECT_EQ(get8(sym::ability_row_bytes + 40), 0u);

    for (uint32_t state : {9u, 10u}) {
        put8(b + rec::kActionState, state);
        set_points(b, 40, 3);
        put8(entry(b, 40) + 4, 7);
        call(sym::battle_core::move_proficiency_gain);
        EXPECT_EQ(points(b, 40), 4) << state;
        EXPECT_EQ(uses(b, 40), 7u) << state;
    }
}

// The player's move started at 30 percent: fractions 30, 60, 90, then 120
// gives the first point and keeps 20. Moves from 82 and a start of 100 or
// more gain whole points without a fraction.
TEST_F(MoveLearningTest, PlayerGainsTheStartGaugeAsAFractionOfAPoint) {
    fake(sym::battle_core::move_proficiency_gain_allowed).returns(1);
    put8(sym::battle_acting_side, 0);
    const uint32_t a = sym::combatant_a;
    put8(a + rec::kMoveIndex, 20);
    put16(a + rec::kMoveGaugeAtStart, 30);
    const uint32_t fractions[] = {30, 60, 90, 20};
    const int16_t expected_points[] = {0, 0, 0, 1};
    for (int use = 0; use < 4; use++) {
        call(sym::battle_core::move_proficiency_gain);
        EXPECT_EQ(get8(sym::ability_row_bytes + 20), fractions[use]) << use;
        EXPECT_EQ(points(a, 20), expected_points[use]) << use;
    }
    EXPECT_EQ(uses(a, 20), 4u);

    struct Case {
        uint32_t move, percent;
    } whole[] = {{82, 30}, {20, 100}, {20, 250}};
    for (const auto& c : whole) {
        put8(a + rec::kMoveIndex, c.move);
        put16(a + rec::kMoveGaugeAtStart, c.percent);
        set_points(a, c.move, 5);
        put8(sym::ability_row_bytes + c.move, 50);
        call(sym::battle_core::move_proficiency_gain);
        EXPECT_EQ(points(a, c.move), 6) << c.move << " " << c.percent;
        EXPECT_EQ(get8(sym::ability_row_bytes + c.move), 50u) << c.move;
    }
}

// A refused move gains nothing (not even a fraction) but still counts its use;
// the modes without training change nothing at all.
TEST_F(MoveLearningTest, RefusedMovesAndModesWithoutTraining) {
    auto& gate = fake(sym::battle_core::move_proficiency_gain_allowed).returns(0);
    put8(sym::battle_acting_side, 0);
    const uint32_t a = sym::combatant_a;
    put8(a + rec::kMoveIndex, 3);
    put16(a + rec::kMoveGaugeAtStart, 80);
    call(sym::battle_core::move_proficiency_gain);
    EXPECT_EQ(points(a, 3), 0);
    EXPECT_EQ(get8(sym::ability_row_bytes + 3), 0u);
    EXPECT_EQ(uses(a, 3), 1u);

    gate.returns(1);
    for (uint16_t mode : {10, 11, 15}) {
        put16(kGameMode, mode);
        const auto before = snapshot();
        call(sym::battle_core::move_proficiency_gain);
        expect_only_changed(before, {});
    }
}

// ---- balance rule ----

TEST_F(MoveLearningTest, AMoveMayNotRunFarAheadOfItsGroupOrOfAllMoves) {
    const uint32_t r = sym::combatant_b;
    // Group 0 (moves 0-13) sums to 140: average 10. A lead of 20 passes, 21
    // is refused although the overall average (140 / 74 = 1) would pass.
    for (uint32_t m = 0; m < 14; m++) set_points(r, m, 10);
    set_points(r, 0, 30);
    set_points(r, 1, -10);         // negative points count in the sums
    EXPECT_EQ(allowed(r, 0), 1u);  // 30 - 10 = 20
    set_points(r, 0, 31);
    EXPECT_EQ(allowed(r, 0), 0u);  // 31 - 10 = 21 (sum 141 / 14 = 10)

    // Group 1 (moves 14-33) by its own average of 20 entries.
    set_points(r, 20, 21);  // sum 21, average 1: lead 20
    EXPECT_EQ(allowed(r, 20), 1u);
    set_points(r, 20, 22);  // sum 22, average 1: lead 21
    EXPECT_EQ(allowed(r, 20), 0u);

    // Move 35 belongs to no group: only the overall average (141 + 22) / 74
    // = 2 holds it back, from a lead of 51.
    set_points(r, 35, 52);
    EXPECT_EQ(allowed(r, 35), 1u);
    set_points(r, 35, 53);
    EXPECT_EQ(allowed(r, 35), 0u);
}

TEST_F(MoveLearningTest, OverallAverageAndGroupTwo) {
    const uint32_t r = sym::combatant_a;
    struct Case {
        uint32_t move;
        int16_t p;
        uint32_t result;
    } cases[] = {
        {35, 50, 1},                            // no group; overall average 0: lead 50
        {35, 51, 0},                            // lead 51
        {34, 51, 0}, {36, 50, 1}, {50, 20, 1},  // group 2 sum 20 / 40 = 0: lead 20
        {50, 21, 0},                            // lead 21
        {80, 21, 0},                            // beyond the group, still measured by group 2's average
        {80, 20, 1},
    };
    for (const auto& c : cases) {
        for (uint32_t m = 0; m < rec::kMoveCount; m++) set_points(r, m, 0);
        set_points(r, c.move, c.p);
        EXPECT_EQ(allowed(r, c.move), c.result) << c.move << " " << c.p;
    }
    // With every grouped move at 40 (sum 2960, average 40) move 35 may lead by 50.
    for (uint32_t m = 0; m < rec::kMoveCount; m++) set_points(r, m, 40);
    set_points(r, 35, 90);
    EXPECT_EQ(allowed(r, 35), 1u);
    set_points(r, 35, 91);
    EXPECT_EQ(allowed(r, 35), 0u);
}

// ---- learning ----

class LearnTest : public MoveLearningTest {
protected:
    static constexpr uint32_t kOpponentMove = 50;
    void SetUp() override {
        MoveLearningTest::SetUp();
        put8(sym::battle_acting_side, 1);
        put32(kGateWord, kGateRecord);
        put8(kGateRecord + 0x74, 3);
        put32(sym::combatant_b + rec::kMoveRow, row(kOpponentMove));
    }
    // The opponent's move teaches j with the given threshold; the learning
    // difficulty lies in the row j rows after the opponent's.
    void teaches(uint32_t j, uint8_t threshold, uint8_t difficulty = 0) {
        put8(row(kOpponentMove) + 0x0A, static_cast<uint8_t>(j));
        put8(row(kOpponentMove) + 0x0E, threshold);
        put8(row(kOpponentMove) + 28 * j + 0x14, difficulty);
    }
    uint32_t learn() { return call(sym::battle_core::player_learn_opponent_move); }
    uint32_t state(uint32_t move) const { return get8(entry(sym::combatant_a, move)); }
};

TEST_F(LearnTest, NothingIsLearnedBehindAClosedGate) {
    const char* cases[] = {"mode 10", "mode 11", "move 35", "move 36", "player acting", "gate record", "learned"};
    for (int c = 0; c < 7; c++) {
        SCOPED_TRACE(cases[c]);
        SetUp();
        teaches(40, 1);
        switch (c) {
            case 0: put16(kGameMode, 10); break;
            case 1: put16(kGameMode, 11); break;
            case 2: teaches(35, 1); break;
            case 3: teaches(36, 1); break;
            case 4: put8(sym::battle_acting_side, 0); break;
            case 5: put8(kGateRecord + 0x74, 2); break;
            default: put8(entry(sym::combatant_a, 40), 2); break;
        }
        const auto before = snapshot();
        EXPECT_EQ(learn(), 0u);
        expect_only_changed(before, {});
    }
}

// Points: 1 in mode 5; else progress / 10 - difficulty + 1 when the
// difficulty lies below progress / 10, else 1; the total stops at 255.
TEST_F(LearnTest, LearningPointsByProgressAndDifficulty) {
    struct Case {
        uint16_t mode, progress;
        uint8_t difficulty;
        int16_t start, expected;
        uint32_t learned;
    } cases[] = {
        {0, 125, 5, 0, 8, 0},      // 12 - 5 + 1
        {0, 125, 12, 0, 1, 0},     // difficulty not below 12
        {0, 129, 11, 10, 12, 0},   // 12 - 11 + 1 on top of 10
        {5, 900, 0, 0, 1, 0},      // mode 5 adds 1
        {0, 999, 0, 250, 255, 1},  // 99 + 1 capped, which reaches a threshold of 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        put16(kGameMode, c.mode);
        put16(kProgress, c.progress);
        teaches(60, 255, c.difficulty);
        set_points(sym::combatant_a, 60, c.start);
        EXPECT_EQ(learn(), c.learned);
        EXPECT_EQ(points(sym::combatant_a, 60), c.expected);
        EXPECT_EQ(state(60), 2 * c.learned);
    }
}

// A basic move is learned with its partner and counts two in its group's
// counter; a move from 34 on is learned alone.
TEST_F(LearnTest, ReachingTheThresholdLearnsTheMove) {
    const uint32_t a = sym::combatant_a;
    struct Case {
        uint32_t j, partner, counter, added;
    } cases[] = {
        {5, 4, rec::kLearnedLow, 2},
        {20, 21, rec::kLearnedMiddle, 2},
        {60, 60, rec::kLearnedHigh, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.j);
        SetUp();
        put8(a + rec::kLearnedLow, 1);
        put8(a + rec::kLearnedMiddle, 1);
        put8(a + rec::kLearnedHigh, 1);
        put8(kTallyCount, 3);
        teaches(c.j, 4);
        set_points(a, c.j, 2);
        EXPECT_EQ(learn(), 0u);  // 3 points: below 4
        EXPECT_EQ(state(c.j), 0u);
        EXPECT_EQ(learn(), 1u);
        EXPECT_EQ(points(a, c.j), 4);
        EXPECT_EQ(state(c.j), 2u);
        EXPECT_EQ(state(c.partner), 2u);
        EXPECT_EQ(get8(kTally + 3), c.j);
        EXPECT_EQ(get8(kTallyCount), 3 + c.added);
        if (c.added == 2) EXPECT_EQ(get8(kTally + 4), c.partner);
        for (uint32_t counter : {rec::kLearnedLow, rec::kLearnedMiddle, rec::kLearnedHigh})
            EXPECT_EQ(get8(a + counter), counter == c.counter ? 1 + c.added : 1u) << counter;
    }
}

TEST_F(LearnTest, MovesFrom82OnKeepTheirPointsButAreNotLearned) {
    teaches(82, 1);
    const auto before = snapshot();
    EXPECT_EQ(learn(), 0u);
    EXPECT_EQ(points(sym::combatant_a, 82), 1);
    EXPECT_EQ(state(82), 0u);
    const uint32_t e = entry(sym::combatant_a, 82);
    expect_only_changed(before, {{e + 2, e + 4}});
}

// The tally list holds 20 indices: a full list takes no more and its count
// stays 20, one free place takes the first of a pair; the moves are learned.
TEST_F(LearnTest, TheTallyListStopsAtTwentyIndices) {
    const uint32_t a = sym::combatant_a;
    for (uint32_t i = 0; i < 0x20; i++) put8(kTally + i, 0xEE);
    put8(kTallyCount, 19);
    teaches(8, 1);
    EXPECT_EQ(learn(), 1u);
    EXPECT_EQ(get8(kTally + 19), 8u);
    EXPECT_EQ(get8(kTallyCount), 20u);
    EXPECT_EQ(state(9), 2u);
    EXPECT_EQ(get8(a + rec::kLearnedLow), 2u);

    teaches(70, 1);
    const auto before = snapshot({{kTally, kTally + 0x23}});
    EXPECT_EQ(learn(), 1u);
    EXPECT_EQ(state(70), 2u);
    EXPECT_EQ(get8(a + rec::kLearnedHigh), 1u);
    expect_only_changed(before, {});
    EXPECT_EQ(get8(kTally + 0x14), 0xEE);  // the attribute level-ups after the list
}

}  // namespace
