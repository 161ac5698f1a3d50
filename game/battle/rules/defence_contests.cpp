// The defence contests: before a hit is resolved the defender's defensive
// action state is matched against the attacker's, and one contest decides
// whether the defence works. Its outcome is the defender's guard flag and each
// side's go-through flag; the three skill contests (block, evade, counter) also
// move the defender's ease byte, easier after a failure and harder after a
// success. Also the level pick and the bell-shaped random draw they use, the
// escapes from a throw and the test whether either fighter refuses a grab.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle {

namespace defence_contests_detail {

using namespace game::combatant;

// Record fields of the contests.
inline constexpr uint32_t kThresholdBias = kPulse;     // s8: the block contest's own term
inline constexpr uint32_t kSelectorShift = 23;         // bits 23..25 of the second flag word
inline constexpr uint32_t kGoThrough = kHitMark;       // u8
inline constexpr uint32_t kGuard = kExchangeMark;      // u8
inline constexpr uint32_t kEase = kPlayerControlled;   // u8, 0..255
inline constexpr uint32_t kSlotKnown = kSlotUsable;    // u8 of a per-move entry
inline constexpr uint32_t kSlotCount = kSlotCleared4;  // u8 of a per-move entry
inline constexpr uint32_t kGuardMove = 1;
// battle_move_table row fields.
inline constexpr uint32_t kRowContestBase = 0x04;   // u8
inline constexpr uint32_t kRowAdjustments = 0x15;   // s8 x 8 by selector
inline constexpr uint32_t kRowFollowUpMove = 0x1A;  // u8
inline constexpr uint32_t kLevelPickEntries = 100;
inline constexpr float kThrowFarDistance = 30.0f;
// Fighter kinds that cannot be grabbed or cannot grab.
inline constexpr uint32_t kNoGrabKinds[] = {245, 246, 250, 251, 252, 253, 285, 326, 327, 328};

// The three skill contests differ in these.
enum class Extra { threshold_bias, none, follow_up_entry };
struct Contest {
    Extra extra;            // the defender's further term
    uint32_t divisor;       // of the bell-shaped draw
    int32_t negative_mult;  // applied to a negative per-move value of the defender
    int32_t count_weight;   // c: each use of the move weakens the attack by c percent
    bool tie_succeeds;      // V == T is a success
    uint32_t success_step;  // ease - step when ease > step
    uint32_t failure_step;  // ease + step, at most 255
};
inline constexpr Contest kBlock{Extra::threshold_bias, 1, 1, 2, false, 5, 20};
inline constexpr Contest kEvade{Extra::none, 2, 2, 10, true, 10, 40};
inline constexpr Contest kCounter{Extra::follow_up_entry, 3, 3, 10, false, 20, 80};

inline int32_t round_to_s32(float v) { return trunc_to_s32(static_cast<double>(v) + 0.5); }

// The move row of a record: a record without a row yet counts with move 0's.
inline uint32_t row_of(const Guest& g, uint32_t record) {
    const uint32_t row = g.u32(record + kMoveRow);
    return row != 0 ? row : move_row(0);
}
inline uint32_t entry(uint32_t record, uint32_t move) { return record + kMoveSlots + kMoveSlotSize * move; }

// Runs the shared scheme and answers whether the defence D works against A.
inline bool defence_works(uint8_t* rdram, MipsContext* ctx, uint32_t d, uint32_t a, const Contest& c) {
    Guest g(rdram, ctx);
    const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::battle::battle_bell_random, d, c.divisor) & 0xFFFFu);
    const uint32_t row = row_of(g, a);
    const uint32_t k = g.u8(row + kMoveScalingSlot);
    int32_t e = g.s16(entry(d, k) + kSlotValue);
    if (e < 0) e *= c.negative_mult;
    int32_t extra = 0;
    if (c.extra == Extra::threshold_bias) extra = g.s8(d + kThresholdBias);
    if (c.extra == Extra::follow_up_entry) {
        const uint32_t m = g.u8(row + kRowFollowUpMove);
        extra = g.u8(entry(d, m) + kSlotKnown) * g.s16(entry(d, m) + kSlotValue);
    }
    const int32_t grade = (g.s16(d + kPulseValue) & 0x3F00) >> 8;
    const int32_t speed_gap = static_cast<int16_t>(g.u16(d + kSpeed) - g.u16(a + kSpeed));
    const int32_t reflex_gap = static_cast<int32_t>(g.u16(d + kReflex)) - static_cast<int32_t>(g.u16(a + kReflex));
    const int32_t s = static_cast<int16_t>(r + speed_gap + reflex_gap + grade + e + extra);
    const int32_t threshold = static_cast<int16_t>(round_to_s32(static_cast<float>(g.u8(d + kEase) * s) / 100.0f));

    const int32_t level = static_cast<int32_t>(call(rdram, ctx, sym::battle::battle_level_pick, a) & 0xFFu);
    const uint32_t j = (g.u32(a + kFlags2) >> kSelectorShift) & 7;
    const int32_t uses = g.u8(entry(a, k) + kSlotCount);
    const int32_t value = g.s16(entry(a, k) + kSlotValue);
    const int32_t base =
        static_cast<int16_t>(g.u8(row + kRowContestBase) + g.s8(row + kRowAdjustments + j) + value * level);
    const int32_t attack =
        static_cast<int16_t>(trunc_to_s32(static_cast<float>(base * (100 - c.count_weight * uses)) / 100.0f));
    return c.tie_succeeds ? attack <= threshold : attack < threshold;
}

inline void ease_down(const Guest& g, uint32_t d, uint32_t step) {
    const uint32_t ease = g.u8(d + kEase);
    if (ease > step) g.w8(d + kEase, ease - step);
}
inline void ease_up(const Guest& g, uint32_t d, uint32_t step) {
    const uint32_t ease = g.u8(d + kEase) + step;
    g.w8(d + kEase, ease < 255 ? ease : 255);
}

// The outcome of a contest: a defence that works lets the defender go
// through and guard and lowers its ease by the success step (the attacker
// goes through too when `attacker_through`); a failed one lets only the
// attacker go through and raises the ease by the failure step.
inline void settle(const Guest& g, uint32_t d, uint32_t a, const Contest& c, bool works, bool attacker_through) {
    g.w8(d + kGoThrough, works ? 1 : 0);
    g.w8(d + kGuard, works ? 1 : 0);
    g.w8(a + kGoThrough, !works || attacker_through ? 1 : 0);
    if (works)
        ease_down(g, d, c.success_step);
    else
        ease_up(g, d, c.failure_step);
}

}  // namespace defence_contests_detail

// (defender, attacker): the defender in state 13 takes over the attacker's
// follow-up move; both sides go through. A record without a move row yet gets
// move 0's.
void battle_contest_follow_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), a = g.a1();
    if (g.u32(d + kMoveRow) == 0) g.w32(d + kMoveRow, move_row(0));
    if (g.u32(a + kMoveRow) == 0) g.w32(a + kMoveRow, move_row(0));
    g.w8(a + kGoThrough, 1);
    g.w8(d + kGoThrough, 1);
    g.w8(d + kMoveIndex, g.u8(g.u32(a + kMoveRow) + kRowFollowUpMove));
}

// (defender or 0 for combatant_a, attacker or 0 for combatant_b): the
// defender's chance to escape a throw by its state, better when the fighters
// stand 30 or more apart.
void battle_contest_throw(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0() != 0 ? g.a0() : sym::combatant_a;
    const uint32_t a = g.a1() != 0 ? g.a1() : sym::combatant_b;
    const uint32_t r = call(rdram, ctx, sym::battle::random_below_u16, 10) & 0xFFFFu;
    const bool far = g.f32(sym::battle_distance) >= kThrowFarDistance;
    switch (g.u8(d + kActionState)) {
        case 13:
            if (r >= 8 && far) {
                g.w8(d + kGuard, 0);
                g.w8(a + kGoThrough, 1);
            } else {
                g.w8(d + kMoveIndex, kGuardMove);
                g.w8(d + kGuard, 1);
                g.w8(a + kGoThrough, r == 0 && far ? 0 : 1);
            }
            break;
        case 14:
            if (r >= 5 && far) {
                g.w8(d + kGuard, 1);
                g.w8(a + kGoThrough, 0);
            } else {
                g.w8(d + kGuard, 0);
                g.w8(a + kGoThrough, 1);
            }
            break;
        case 15:
        case 20:
            g.w8(d + kGuard, 0);
            g.w8(a + kGoThrough, 1);
            break;
        default: break;
    }
}

// (record): guard flag set and the guard move taken, as after an escape from
// a throw in state 13.
void combatant_set_guard_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    g.w8(g.a0() + kGuard, 1);
    g.w8(g.a0() + kMoveIndex, kGuardMove);
}

// (record) -> the level-pick table's byte at the record's stat level (at most 99).
void battle_level_pick(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    uint8_t table[kLevelPickEntries];
    for (uint32_t i = 0; i < kLevelPickEntries; i++) table[i] = g.u8(sym::battle::battle_level_pick_table + i);
    uint32_t level = call(rdram, ctx, sym::battle_core::combatant_composed_level, g.a0()) & 0xFFFFu;
    if (level > kLevelPickEntries - 1) level = kLevelPickEntries - 1;
    g.ret(table[level]);
}

// (record, divisor) -> round(sum / divisor) of n draws below 200 / n, n the
// record's stat level: spread over about 0..199 and gathered around its
// middle the more levels the record has; 0 at level 0.
void battle_bell_random(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t record = g.a0(), divisor = g.a1() & 0xFFu;
    const uint32_t n = call(rdram, ctx, sym::battle_core::combatant_composed_level, record) & 0xFFFFu;
    uint32_t sum = 0;
    if (n != 0) {
        const uint32_t step = 200 / n;
        for (uint32_t i = 0; i < n; i++) sum = (sum + call(rdram, ctx, sym::battle::random_below_u16, step)) & 0xFFFFu;
    }
    const float share = static_cast<float>(sum) / static_cast<float>(divisor);
    g.ret(static_cast<uint32_t>(defence_contests_detail::round_to_s32(share)) & 0xFFFFu);
}

// (defender, attacker): the block of a defender in state 18.
void battle_contest_block(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), a = g.a1();
    settle(g, d, a, kBlock, defence_works(rdram, ctx, d, a, kBlock), true);
}

// (defender, attacker): the evasion of a defender in state 17 (or 14).
void battle_contest_evade(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), a = g.a1();
    settle(g, d, a, kEvade, defence_works(rdram, ctx, d, a, kEvade), false);
}

// (defender, attacker): the counter of a defender in state 16 (or 15): on
// success the defender's move becomes the attacker's follow-up move.
void battle_contest_counter(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), a = g.a1();
    const bool works = defence_works(rdram, ctx, d, a, kCounter);
    if (works) {
        const uint32_t m = g.u8(row_of(g, a) + kRowFollowUpMove);
        g.w32(d + kMoveRow, move_row(m));
        g.w8(d + kMoveIndex, m);
    }
    settle(g, d, a, kCounter, works, false);
    if (works) g.w8(a + kGuard, 0);
}

// () -> 1 when neither fighter is of a kind that refuses a grab, else 0.
void battle_grab_allowed(uint8_t* rdram, MipsContext* ctx) {
    using namespace defence_contests_detail;
    Guest g(rdram, ctx);
    uint32_t allowed = 1;
    for (uint32_t fighter : {g.u32(kLivePtr), g.u32(kOpponentFighterPtr)}) {
        if (fighter == 0) continue;  // no fighter, no kind to refuse
        const uint32_t kind = g.u16(fighter + battle::actor::kFighterKind);
        for (uint32_t k : kNoGrabKinds)
            if (kind == k) allowed = 0;
    }
    g.ret(allowed);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_contest_follow_up, 0x48),
    QV_FN(battle_contest_throw, 0x16C),
    QV_FN(combatant_set_guard_move, 0x10),
    QV_FN(battle_level_pick, 0x6C),
    QV_FN(battle_bell_random, 0x228),
    QV_FN(battle_contest_block, 0x208),
    QV_FN(battle_contest_evade, 0x228),
    QV_FN(battle_contest_counter, 0x27C),
    QV_FN(battle_grab_allowed, 0xD4))
// clang-format on

}  // namespace game::battle
