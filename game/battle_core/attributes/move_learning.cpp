// Move proficiency and move learning: the points a move gains with use, the
// balance rule that keeps one move from running far ahead of the others, and
// the player's learning of a move the opponent performs. (The player's kept
// mastery of a move is battle_move_progress, with the record services.)
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_learning_detail {
using namespace game::combatant;

// Move progress entries: 6 bytes a move from +0xA8.
inline constexpr uint32_t kEntryState = kSlotUsable;   // u8: 0 not learned, 2 learned
inline constexpr uint32_t kEntryPoints = kSlotValue;   // s16
inline constexpr uint32_t kEntryUses = kSlotCleared4;  // u8
inline constexpr uint32_t kLearned = 2;
inline constexpr int32_t kPointsMax = 255;
inline constexpr uint32_t kUsesMax = 255;

// Game modes without training, and the mode in which learning adds 1 point.
inline constexpr uint32_t kModeVersusA = 10, kModeVersusB = 11, kModeNoControl = 15, kModeLearnOne = 5;
// The player's fractional progress counts to 100 per point; moves from 82 on
// have no fraction.
inline constexpr uint32_t kFractionStep = 100;
inline constexpr uint32_t kFractionMoves = 82;
// Action states that use no move.
inline constexpr uint32_t kStateNoUse9 = 9, kStateNoUse10 = 10;

// The balance groups: first move, number of moves.
struct Group {
    uint32_t first, count;
};
inline constexpr Group kGroups[3] = {{0, 14}, {14, 20}, {37, 40}};
inline constexpr int32_t kGroupLead = 21;    // refused from this lead over the group's average
inline constexpr int32_t kOverallLead = 51;  // refused from this lead over the overall average
inline constexpr int32_t kOverallMoves = 74;

// Learning: the moves that are never learned, the partner rule of the basic
// moves and the end of the learnable moves.
inline constexpr uint32_t kNotLearned35 = 35, kNotLearned36 = 36;
inline constexpr uint32_t kBasicMoves = 34, kLowMoves = 14, kLearnableMoves = 82;
inline constexpr uint32_t kGateStyle = 0x74;  // u8 of the learn gate record: 3 allows learning
inline constexpr uint32_t kGateLearns = 3;
inline constexpr uint32_t kProgress = sym::game_state + 0x04;  // u16: the global progress

// battle_result_tally: the learned move indices and their count.
inline constexpr uint32_t kTallyMoves = sym::battle::battle_hit_scratch;
inline constexpr uint32_t kTallyCount = sym::battle::battle_hit_scratch + 0x20;
inline constexpr uint32_t kTallyMax = 20;

inline uint32_t entry(uint32_t record, uint32_t move) { return record + kMoveSlots + kMoveSlotSize * move; }
inline bool no_training(uint32_t mode) {
    return mode == kModeVersusA || mode == kModeVersusB || mode == kModeNoControl;
}

// Lists a learned move; the list holds 20 indices, and a move learned when it
// is full is learned without being listed.
inline void tally_append(const Guest& g, uint32_t move) {
    const uint32_t n = g.u8(kTallyCount);
    if (n >= kTallyMax) return;
    g.w8(kTallyMoves + n, move);
    g.w8(kTallyCount, n + 1);
}
}  // namespace move_learning_detail

// (record, move) -> 1 when the move may gain a point: its points lead its
// group's average by less than 21 (moves 34-36 have no group) and the average
// of all 74 grouped moves by less than 51.
void move_proficiency_gain_allowed(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_learning_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t m = g.a1() & 0xFF;
    int16_t sums[3];
    for (uint32_t k = 0; k < 3; k++) {
        uint32_t s = 0;
        for (uint32_t i = 0; i < kGroups[k].count; i++) s += g.u16(entry(r, kGroups[k].first + i) + kEntryPoints);
        sums[k] = static_cast<int16_t>(s);
    }
    const int32_t points = g.s16(entry(r, m) + kEntryPoints);
    int group = -1;
    if (m < kGroups[1].first)
        group = 0;
    else if (m < kBasicMoves)
        group = 1;
    else if (m >= kGroups[2].first)
        group = 2;
    if (group >= 0) {
        const int16_t average = static_cast<int16_t>(sums[group] / static_cast<int32_t>(kGroups[group].count));
        if (points - average >= kGroupLead) {
            g.ret(0);
            return;
        }
    }
    const int16_t total = static_cast<int16_t>(sums[0] + sums[1] + sums[2]);
    const int16_t average = static_cast<int16_t>(total / kOverallMoves);
    g.ret(points - average < kOverallLead ? 1 : 0);
}

// () The acting record's move gains proficiency (outside the modes without
// training): the opponent, the moves from 82 on and a move started at a gauge
// of 100 or more gain a point; the player's other moves gain the start gauge
// as a percentage of a point. The move's use counter rises unless the action
// state is 9 or 10.
void move_proficiency_gain(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_learning_detail;
    Guest g(rdram, ctx);
    if (no_training(g.u16(kGameMode))) return;
    const uint32_t r = acting_record(g);
    const uint32_t m = g.u8(r + kMoveIndex);
    const uint32_t e = entry(r, m);
    const int32_t points = g.s16(e + kEntryPoints);
    if (points < kPointsMax && call(rdram, ctx, sym::battle_core::move_proficiency_gain_allowed, r, m) == 1) {
        const uint32_t percent = g.u16(r + kMoveGaugeAtStart);
        if (r == sym::combatant_b || m >= kFractionMoves || percent >= kFractionStep) {
            g.w16(e + kEntryPoints, static_cast<uint32_t>(points + 1));
        } else {
            uint32_t fraction = (g.u8(sym::ability_row_bytes + m) + percent) & 0xFF;
            if (fraction >= kFractionStep) {
                fraction -= kFractionStep;
                g.w16(e + kEntryPoints, static_cast<uint32_t>(points + 1));
            }
            g.w8(sym::ability_row_bytes + m, fraction);
        }
    }
    const uint32_t state = g.u8(r + kActionState);
    if (state != kStateNoUse9 && state != kStateNoUse10) {
        const uint32_t uses = g.u8(e + kEntryUses);
        if (uses < kUsesMax) g.w8(e + kEntryUses, uses + 1);
    }
}

// () -> 1 when the player learned the move that the opponent's current move
// teaches: the move gains learning points (1 in mode 5, else more the further
// the global progress lies above the move's difficulty) and is learned once
// they reach the move's threshold. A basic move is learned with its partner.
void player_learn_opponent_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_learning_detail;
    Guest g(rdram, ctx);
    const uint32_t mode = g.u16(kGameMode);
    const uint32_t row = g.u32(sym::combatant_b + kMoveRow);
    const uint32_t j = g.u8(row + kMoveLearnIndex);
    if (mode == kModeVersusA || mode == kModeVersusB || j == kNotLearned35 || j == kNotLearned36 ||
        g.u8(sym::battle_acting_side) == 0 || g.u8(g.u32(records::kLearnGateRecord) + kGateStyle) != kGateLearns) {
        g.ret(0);
        return;
    }
    const uint32_t a = sym::combatant_a;
    const uint32_t e = entry(a, j);
    if (g.u8(e + kEntryState) != 0) {
        g.ret(0);
        return;
    }
    uint32_t amount = 1;
    if (mode != kModeLearnOne) {
        const uint32_t q = g.u16(kProgress) / 10;
        const uint32_t d = g.u8(row + kMoveTableRowSize * j + kMoveLearnDifficulty);
        if (d < q) amount = (q - d + 1) & 0xFF;
    }
    int32_t points = g.s16(e + kEntryPoints) + static_cast<int32_t>(amount);
    if (points > kPointsMax) points = kPointsMax;
    g.w16(e + kEntryPoints, static_cast<uint32_t>(points));
    if (points < static_cast<int32_t>(g.u8(row + kMoveLearnThreshold)) || j >= kLearnableMoves) {
        g.ret(0);
        return;
    }
    if (j < kBasicMoves) {
        const uint32_t partner = j ^ 1;
        g.w8(e + kEntryState, kLearned);
        g.w8(entry(a, partner) + kEntryState, kLearned);
        tally_append(g, j);
        tally_append(g, partner);
        const uint32_t counter = j < kLowMoves ? kLearnedLow : kLearnedMiddle;
        g.w8(a + counter, g.u8(a + counter) + 2);
    } else {
        g.w8(e + kEntryState, kLearned);
        tally_append(g, j);
        g.w8(a + kLearnedHigh, g.u8(a + kLearnedHigh) + 1);
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(player_learn_opponent_move, 0x24C),
    QV_FN(move_proficiency_gain_allowed, 0x198),
    QV_FN(move_proficiency_gain, 0x1A8))
// clang-format on

}  // namespace game::battle_core
