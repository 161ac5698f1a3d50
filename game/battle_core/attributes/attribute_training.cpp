// Attribute training during a fight: each record's six action and six defence
// attributes have a training counter that grows with the fighter's own actions
// and with its defences against the opponent's; when a counter reaches the
// threshold of its level the level rises, up to the difficulty's cap plus one,
// and the player's level-ups are tallied for the battle results. Also the
// counters' set-up at battle start and the level of a composed value.
#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace attribute_training_detail {

namespace rec = ::game::combatant;

inline constexpr uint32_t kAttributes = 6;
// Counters grow only while below this; a sum past 16 bits stays at the top.
inline constexpr uint32_t kCounterLimit = 0xFFFD, kCounterMax = 0xFFFF;
// attribute_threshold_tables: 99 u16 thresholds a table, the action tables
// then the defence tables; entry L - 1 is what leaving level L needs.
inline constexpr uint32_t kThresholdTableSize = 198;
inline constexpr uint32_t kDefenceTables = sym::battle_core::attribute_threshold_tables + 6 * kThresholdTableSize;
// battle_result_tally: level-ups by attribute and in total.
inline constexpr uint32_t kTally = sym::battle::battle_hit_scratch;
inline constexpr uint32_t kTallyAction = kTally + 0x14, kTallyDefence = kTally + 0x1A;
inline constexpr uint32_t kTallyActionTotal = kTally + 0x21, kTallyDefenceTotal = kTally + 0x22;
// battle_move_table row bytes: the attributes a move trains.
inline constexpr uint32_t kRowActionMask = 0x0B, kRowDefenceMask = 0x0C;
// The gauge word taken when the move started: below 80 trains nothing
// except in action state 10.
inline constexpr uint32_t kGaugeAtStartMin = 80, kStateAlwaysTrains = 10;
inline constexpr uint32_t kGameMode = rec::kGameMode;
inline constexpr uint32_t kComposedBase = 100;

inline uint32_t action_threshold(const Guest& g, uint32_t k, uint32_t level) {
    return g.u16(sym::battle_core::attribute_threshold_tables + kThresholdTableSize * k + 2 * (level - 1));
}
inline uint32_t defence_threshold(const Guest& g, uint32_t k, uint32_t level) {
    return g.u16(kDefenceTables + kThresholdTableSize * k + 2 * (level - 1));
}
inline void add_to_counter(const Guest& g, uint32_t at, uint32_t increment) {
    const uint32_t counter = g.u16(at);
    if (counter >= kCounterLimit) return;
    const uint32_t sum = counter + increment;
    g.w16(at, sum > kCounterMax ? kCounterMax : sum);
}
inline void tally(const Guest& g, uint32_t at) { g.w8(at, g.u8(at) + 1); }
inline int32_t level_cap(uint8_t* rdram, MipsContext* ctx) {
    return static_cast<int32_t>(call(rdram, ctx, sym::battle_core::stat_cap_for_difficulty));
}

// The action attributes a move trains: the row's mask, moved by the stance
// field (bits 21-22 of the flag word) for the moves that use either side.
// Stance fields 0 and 1 of those moves train as any other move does.
uint32_t action_mask(const Guest& g, uint32_t record) {
    const uint32_t move = g.u8(record + rec::kMoveIndex);
    const uint32_t row_mask = g.u8(g.u32(record + rec::kMoveRow) + kRowActionMask);
    const uint32_t field = rec::stance(g, record);
    switch (move) {
        case 62:
        case 63:
        case 82:
        case 84:
        case 85: return field == 3 ? (row_mask << 1) & 0xFF : row_mask;
        case 83:
            if (field == 2) return 0x20;
            if (field == 3) return 0x10;
            return row_mask;
        default: return row_mask;
    }
}

// The defence attribute a hit code trains.
uint32_t defence_attribute_of_code(uint32_t code) {
    if (code < 6) return 1;
    if (code == 6) return 0;
    if (code <= 9) return 3;
    if (code <= 12) return 2;
    if (code <= 15) return 5;
    return 4;
}

}  // namespace attribute_training_detail

// (record) -> the mask of the action attributes whose level rose. The acting
// record's trained attributes gain 1 (when the opponent's outcome byte +0x2DB
// is set or its hit level is 1) or 2, doubled for side B, except those in the
// skip mask +0x397; then every counter at its level's threshold raises the
// level while the level is within the cap (attribute 0 even when skipped).
// Side A's level-ups are tallied. Nothing happens in game modes 10, 11 and 15,
// nor when the move started with its gauge word below 80 outside state 10.
void func_8037797C_133264C(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_training_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t o = rec::other_record(r);
    const uint32_t mode = g.u16(kGameMode);
    if (mode == 10 || mode == 11 || mode == 15) {
        g.ret(0);
        return;
    }
    if (g.u16(r + rec::kMoveGaugeAtStart) < kGaugeAtStartMin && g.u8(r + rec::kActionState) != kStateAlwaysTrains) {
        g.ret(0);
        return;
    }
    uint32_t increment = g.u8(o + rec::kExchangeMark) != 0 || g.u8(o + rec::kHitLevel) == 1 ? 1 : 2;
    if (r == sym::combatant_b) increment *= 2;
    const uint32_t mask = action_mask(g, r);
    const uint32_t skip = g.u8(r + rec::kTrainingSkipMask);
    for (uint32_t k = 0; k < kAttributes; k++) {
        const uint32_t bit = 1u << k;
        if ((mask & bit) != 0 && (skip & bit) == 0) add_to_counter(g, r + rec::kActionTraining + 2 * k, increment);
    }
    uint32_t risen = 0;
    for (uint32_t k = 0; k < kAttributes; k++) {
        const uint32_t bit = 1u << k;
        const uint32_t level = g.u16(r + rec::kActionLevels + 2 * k);
        if (g.u16(r + rec::kActionTraining + 2 * k) < action_threshold(g, k, level)) continue;
        if (k != 0 && (g.u8(r + rec::kTrainingSkipMask) & bit) != 0) continue;
        if (static_cast<int32_t>(level) > level_cap(rdram, ctx)) continue;
        g.w16(r + rec::kActionLevels + 2 * k, level + 1);
        risen |= bit;
        if (r == sym::combatant_a) {
            tally(g, kTallyAction + k);
            tally(g, kTallyActionTotal);
        }
    }
    g.ret(risen);
}

// () -> the mask of the defence attributes whose level rose. The defending
// record (side A while the hit side byte is set, else side B) trains by its
// action state (13-18; any other trains nothing) with 2, or 1 when the state's
// outcome reduces it; the attributes are those of the acting record's hit
// codes for its action states 0, 1 and 10, else of its move's defence mask,
// each once. Counters at their level's threshold raise the level within the
// cap, tallied for either side. Nothing happens in game modes 10 and 11.
void func_80378020_1332CF0(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_training_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.u8(sym::battle_acting_side) != 0 ? sym::combatant_a : sym::combatant_b;
    const uint32_t k_rec = rec::other_record(d);
    const uint32_t mode = g.u16(kGameMode);
    if (mode == 10 || mode == 11) {
        g.ret(0);
        return;
    }
    uint32_t reduction;
    switch (g.u8(d + rec::kActionState)) {
        case 13: reduction = g.u8(d + rec::kExchangeMark) == 0 ? 1 : 0; break;
        case 14:
        case 15:
        case 17: reduction = 1; break;
        case 16: reduction = g.u8(d + rec::kHitMark) != 0 ? 1 : 0; break;
        case 18: reduction = g.u8(d + rec::kHitMark) == 0 ? 1 : 0; break;
        default: g.ret(0); return;
    }
    const uint32_t increment = 2 - reduction;
    uint32_t increments[kAttributes] = {};
    const uint32_t acting_state = g.u8(k_rec + rec::kActionState);
    if (acting_state == 0 || acting_state == 1 || acting_state == 10) {
        const uint32_t n = g.u8(k_rec + rec::kHitCodeCount);
        for (uint32_t i = 0; i < n; i++)
            increments[defence_attribute_of_code(g.u8(k_rec + rec::kHitCodes + i))] = increment;
    } else {
        const uint32_t mask = g.u8(g.u32(k_rec + rec::kMoveRow) + kRowDefenceMask);
        for (uint32_t k = 0; k < kAttributes; k++)
            if ((mask & (1u << k)) != 0) increments[k] = increment;
    }
    for (uint32_t k = 0; k < kAttributes; k++) add_to_counter(g, d + rec::kDefenceTraining + 2 * k, increments[k]);
    uint32_t risen = 0;
    for (uint32_t k = 0; k < kAttributes; k++) {
        const uint32_t level = g.u16(d + rec::kDefenceLevels + 2 * k);
        if (g.u16(d + rec::kDefenceTraining + 2 * k) < defence_threshold(g, k, level)) continue;
        if (static_cast<int32_t>(level) > level_cap(rdram, ctx)) continue;
        g.w16(d + rec::kDefenceLevels + 2 * k, level + 1);
        risen |= 1u << k;
        tally(g, kTallyDefence + k);
        tally(g, kTallyDefenceTotal);
    }
    g.ret(risen);
}

// (record) -> the level of the composed value u16 +0x52: how many steps from
// 100 it takes to reach it, at most the cap; 0 for a value of 100 or less or a
// cap that is not positive.
void combatant_composed_level(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_training_detail;
    Guest g(rdram, ctx);
    const uint32_t value = g.u16(g.a0() + rec::kSpeed);
    if (value <= kComposedBase) {
        g.ret(0);
        return;
    }
    if (level_cap(rdram, ctx) <= 0) {
        g.ret(0);
        return;
    }
    uint32_t sum = kComposedBase, n = 0;
    do {
        sum = (sum + g.u16(sym::battle_core::composed_level_steps + 2 * n)) & 0xFFFF;
        n = (n + 1) & 0xFF;
    } while (sum < value && static_cast<int32_t>(n) < level_cap(rdram, ctx));
    g.ret(n);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8037797C_133264C, 0x6A4),
    QV_FN(func_80378020_1332CF0, 0x63C),
    QV_FN(combatant_composed_level, 0xA8))
// clang-format on

}  // namespace game::battle_core
