// The battle grade (score by difficulty, the per-move and end-state terms, the
// grade bands and the player's saturating counters), the move tally, the
// opponent's row flag and the move-19 kind test.
#include <gtest/gtest.h>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
constexpr uint32_t kActions = 0x2FC, kFullHits = 0x30C, kDrag = 0x30E;
constexpr uint32_t kCounters = sym::player_attributes + 0x8E;
constexpr uint32_t kDifficultyAt = sym::game_state + 0x1D;

uint32_t counter(uint32_t grade) { return kCounters + 2 * grade; }
uint32_t count_of(uint32_t move) { return A + kMoveSlots + kMoveSlotSize * move + 4; }

class GradeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    // Side A's counts; side B's status counter stays 0 (not out).
    void battle(uint32_t difficulty, uint32_t full_hits, uint32_t actions, uint32_t drag, uint32_t state = 0) {
        put8(kDifficultyAt, difficulty);
        put8(A + kFullHits, full_hits);
        put8(A + kActions, actions);
        put16(A + kDrag, drag);
        put8(A + kActionState, state);
    }
    // The grade, checking that only its counter rose by one.
    uint32_t grade() {
        const auto before = snapshot();
        const uint32_t g = call(sym::battle::battle_grade);
        EXPECT_LE(g, 6u);
        if (g > 6) return g;
        EXPECT_EQ(get16(counter(g)), 1u) << "grade " << g;
        expect_only_changed(before, {{counter(g), counter(g) + 2}});
        put16(counter(g), 0);
        return g;
    }
};

// Difficulty 1 with no hits and no actions scores 95 - drag / 10: each band's
// edges, 15 giving 5 and 14 giving 6, and a negative score giving 6.
TEST_F(GradeTest, BandsByScore) {
    const struct {
        int32_t score;
        uint32_t grade;
    } cases[] = {{95, 0}, {94, 1}, {85, 1}, {84, 2}, {70, 2}, {69, 3}, {50, 3},  {49, 4},
                 {30, 4}, {29, 5}, {15, 5}, {14, 6}, {0, 6},  {-1, 6}, {-300, 6}};
    for (const auto& c : cases) {
        battle(1, 0, 0, static_cast<uint32_t>((95 - c.score) * 10));
        EXPECT_EQ(grade(), c.grade) << "score " << c.score;
    }
}

// Each difficulty's base, with drag divisions that truncate (9 / 10 is 0).
TEST_F(GradeTest, BaseByDifficulty) {
    const struct {
        const char* what;
        uint32_t difficulty, full_hits, actions, drag, state;
        uint32_t grade;
    } cases[] = {
        // 0: 30 x 5 / 10 - 0 + 70 = 85; the drag of 9 counts nothing, of 10 one.
        {"0: 85", 0, 5, 10, 9, 0, 1},
        {"0: 84", 0, 5, 10, 10, 0, 2},
        // 30 x 22 / 45 = 14.67 truncates to 14: 84 -> 2; 30 x 4 / 7 = 17: 87 -> 1.
        {"0: 84 truncated", 0, 22, 45, 0, 0, 2},
        {"0: 87", 0, 4, 7, 0, 0, 1},
        // 1: 40 - 24 - 2 + 95 = 109 -> 0; in action state 5, 139 -> 0.
        {"1: 109", 1, 10, 12, 25, 0, 0},
        {"1: 139", 1, 10, 12, 25, 5, 0},
        // 1: 4 - 40 - 0 + 95 = 59 -> 3.
        {"1: 59", 1, 1, 20, 0, 0, 3},
        // 2: 6 - 20 + 95 = 81 -> 2; the drag divides by 5: 81 - 1 = 80, 81 - 12 = 69 -> 3.
        {"2: 81", 2, 3, 10, 0, 0, 2},
        {"2: 69", 2, 3, 10, 60, 0, 3},
    };
    for (const auto& c : cases) {
        battle(c.difficulty, c.full_hits, c.actions, c.drag, c.state);
        EXPECT_EQ(grade(), c.grade) << c.what;
    }
}

// Side A without an action of its own: the hit rate counts as 0 (score 70).
TEST_F(GradeTest, NoActionsAtDifficultyZeroCountsNoHitRate) {
    battle(0, 9, 0, 0);
    EXPECT_EQ(grade(), 2u);
    battle(0, 9, 0, 10);  // 69
    EXPECT_EQ(grade(), 3u);
}

// Moves 0..33 used three times or more take 10 each; the end state adds 30 for
// states 2..8 and takes 30 for state 12 or side B out (once for both).
TEST_F(GradeTest, MoveUsesAndEndState) {
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint8_t>> counts;
        uint32_t state;
        bool b_out;
        uint32_t grade;
    } cases[] = {
        // Difficulty 2, 3 hits, 10 actions: 81.
        {"two moves at 3: 61", {{0, 3}, {33, 3}}, 0, false, 3},
        {"counts of 2 and move 34 do not count: 81", {{5, 2}, {34, 3}, {40, 200}}, 0, false, 2},
        {"state 2: 111", {}, 2, false, 0},
        {"state 8: 111", {}, 8, false, 0},
        {"state 9: 81", {}, 9, false, 2},
        {"state 12: 51", {}, 12, false, 3},
        {"side B out: 51", {}, 0, true, 3},
        {"state 12 and side B out: 51", {}, 12, true, 3},
        {"state 5 and side B out: 81", {}, 5, true, 2},
    };
    for (const auto& c : cases) {
        for (uint32_t m = 0; m < kMoveCount; m++) put8(count_of(m), 0);
        for (const auto& [move, count] : c.counts) put8(count_of(move), count);
        put16(B + kStatusCounter, c.b_out ? 0xFFFF : 0xFFFE);
        battle(2, 3, 10, 0, c.state);
        EXPECT_EQ(grade(), c.grade) << c.what;
    }
}

TEST_F(GradeTest, CounterSaturates) {
    battle(1, 0, 0, 0);  // 95: grade 0
    put16(counter(0), 0xFFFE);
    EXPECT_EQ(call(sym::battle::battle_grade), 0u);
    EXPECT_EQ(get16(counter(0)), 0xFFFFu);
    EXPECT_EQ(call(sym::battle::battle_grade), 0u);
    EXPECT_EQ(get16(counter(0)), 0xFFFFu);
}

class MoveRulesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        progress_ = &fake(sym::battle_core::battle_move_progress);
    }
    testkit::Fake* progress_ = nullptr;
};

// The tally of the move (low 8 bits of the argument) rises and the progress
// step follows; a full tally stays and skips the step.
TEST_F(MoveRulesTest, TallyRisesToFull) {
    const uint32_t row = sym::ability_table + 6 * 40;
    put8(row + 4, 253);
    const auto before = snapshot();
    call(sym::battle::battle_move_tally, {0x1200 + 40});
    call(sym::battle::battle_move_tally, {40});
    call(sym::battle::battle_move_tally, {40});
    EXPECT_EQ(get8(row + 4), 255u);
    EXPECT_EQ(progress_->count(), 2u);
    expect_only_changed(before, {{row, row + 8}});
}

TEST_F(MoveRulesTest, OpponentRowFlagOnlyForSideBOfSideCodeThree) {
    constexpr uint32_t kModel = 0x80300000, kRow = 0x80300200;
    put32(kOpponentActorRef, kModel);
    put32(B + kStatRow, kRow), put32(A + kStatRow, kRow);
    put8(kRow + 0x56, 0x5A);
    put8(kModel + 0x74, 3);
    EXPECT_EQ(call(sym::battle::battle_opponent_row_flag, {B}), 0x5Au);
    EXPECT_EQ(call(sym::battle::battle_opponent_row_flag, {A}), 0u);
    put8(kModel + 0x74, 2);
    EXPECT_EQ(call(sym::battle::battle_opponent_row_flag, {B}), 0u);
}

// Move 19 is refused by the listed kinds of the other fighter (side A's other
// is side B's fighter and the reverse); any other move goes through.
TEST_F(MoveRulesTest, Move19AgainstKinds) {
    constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200;
    put32(kLivePtr, kFighterA), put32(kOpponentFighterPtr, kFighterB);
    const struct {
        uint32_t record, move, other_kind;
        uint32_t go_through;
    } cases[] = {
        {A, 19, 249, 0}, {A, 19, 46, 0},  {A, 19, 329, 0}, {A, 19, 247, 1},
        {A, 18, 249, 1}, {B, 19, 285, 0}, {B, 19, 284, 1}, {B, 20, 285, 1},
    };
    for (const auto& c : cases) {
        put16(kFighterA + 0x36, 1), put16(kFighterB + 0x36, 1);
        put16((c.record == A ? kFighterB : kFighterA) + 0x36, c.other_kind);
        put8(c.record + kMoveIndex, c.move);
        put8(c.record + kHitMark, 0x55);
        call(sym::battle::combatant_check_move19_target, {c.record});
        EXPECT_EQ(get8(c.record + kHitMark), c.go_through) << c.record << " " << c.move << " " << c.other_kind;
    }
}

}  // namespace
