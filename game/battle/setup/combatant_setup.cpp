// Combatant set-up at battle start: the player-controlled records are filled
// from a player attribute block; in one-player battles the opponent's record
// starts as a copy of the player's and is then overwritten from its row of
// battle_stat_rows, most of its numbers being the player's own scaled by the
// row. Also the status-effect triggers, the level factor and the pulse value.
#include "dirura/log.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace combatant_setup_detail {

using namespace game::combatant;

// Constants of the set-up (offsets from sym::battle::combatant_setup_constants).
inline constexpr uint32_t kStyle2Factor = 0x00;  // f64
inline constexpr uint32_t kKind285TurnRate = 0x08;
inline constexpr uint32_t kKind328MotionRate = 0x0C, kKind328TurnRate = 0x10;
inline constexpr uint32_t kRateFarBelow = 0x14;
inline constexpr uint32_t kSlopeBelow100 = 0x18, kBaseBelow100 = 0x20, kOtherTurnBelow100 = 0x28;
inline constexpr uint32_t kSlopeBelow60 = 0x30, kOtherTurnBelow60 = 0x38;
inline constexpr uint32_t kSlopeAbove0 = 0x40, kBaseAbove0 = 0x48, kOwnTurnAbove0 = 0x50;
inline constexpr uint32_t kSlopeAbove60 = 0x58, kBaseAbove60 = 0x60, kOwnTurnAbove60 = 0x68;
inline constexpr uint32_t kRateFarAbove = 0x6C;
inline constexpr uint32_t kDifficulty1Factor = 0x70, kDifficulty1Bound = 0x78, kDifficulty1Floor = 0x80;
inline constexpr uint32_t kDifficulty2Factor = 0x88, kDifficulty2Bound = 0x90, kDifficulty2Floor = 0x98;
inline constexpr uint32_t kFacingDivisor = 0xA0;  // f64
inline constexpr uint32_t kPulseFactorA = 0xA8, kPulseFactorB = 0xAC;

inline constexpr uint32_t kKindFixedRates285 = 285, kKindFixedRates328 = 328;
inline constexpr uint32_t kEffectTemplateSize = 12;

inline double constant_d(const Guest& g, uint32_t off) { return g.D(sym::battle::combatant_setup_constants + off); }
inline float constant_f(const Guest& g, uint32_t off) { return g.F(sym::battle::combatant_setup_constants + off); }

inline void copy_bytes(const Guest& g, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(to + i, g.u8(from + i));
}
inline void fill_bytes(const Guest& g, uint32_t to, uint32_t n, uint32_t v) {
    for (uint32_t i = 0; i < n; i++) g.w8(to + i, v);
}

// Capping a value at c: a s16 field compares signed, a u16 field unsigned,
// both at the field's width.
inline int16_t cap_s16(int32_t value, uint16_t c) {
    const int16_t v = static_cast<int16_t>(value);
    const int16_t cs = static_cast<int16_t>(c);
    return cs < v ? cs : v;
}
inline uint16_t cap_u16(int32_t value, uint16_t c) {
    const uint16_t v = static_cast<uint16_t>(value);
    return c < v ? c : v;
}

inline uint32_t slot(uint32_t record, uint32_t move) { return record + kMoveSlots + kMoveSlotSize * move; }

// The move group counted by each of the 29 listed slots of a stat row.
inline constexpr uint8_t kListedSlotGroup[kRowListedSlots] = {0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3,  3,  4,  4, 4,
                                                              4, 5, 6, 6, 6, 7, 7, 8, 9, 9, 10, 10, 10, 10};
// Whether listed slot i with move m counts as usable (slots 23 and 24 never do).
inline bool listed_slot_counts(uint32_t i, uint32_t m) {
    if (i <= 16) return m <= 36;
    if (i <= 22) return m <= 78;
    if (i >= 25) return m >= 62;
    return false;
}

// One level set of an opponent: entry 0 from the player's level, the other
// five from the average of the player's next five, each with the row's bonus,
// capped and at least 1.
inline void setup_level_set(const Guest& g, uint32_t record_levels, uint32_t attr_levels, uint32_t row_caps,
                            uint32_t row_bonuses, bool average_as_s16) {
    int32_t sum = 0;
    for (uint32_t i = 1; i < kSetEntries; i++) sum += g.u16(attr_levels + 2 * i);
    int32_t average = sum / 5;
    if (average_as_s16) average = static_cast<int16_t>(average);
    for (uint32_t i = 0; i < kSetEntries; i++) {
        int32_t v = (i == 0 ? g.u16(attr_levels) : average) + g.s8(row_bonuses + i);
        const int32_t c = g.u8(row_caps + i);
        if (c < v) v = c;
        if (v < 1) v = 1;
        g.w16(record_levels + 2 * i, static_cast<uint32_t>(v));
    }
}

// The opponent's motion and turn rates from the reflex difference d.
inline void setup_reflex_rates(const Guest& g, uint32_t r, uint32_t o) {
    const int32_t d = static_cast<int16_t>(g.u16(r + kReflex) - g.u16(o + kReflex));
    float rate = 1.0f, own_turn = 1.0f, other_turn = 1.0f;
    if (d < -100) {
        rate = constant_f(g, kRateFarBelow);
        other_turn = 0.5f;
    } else if (d <= -61) {
        rate = static_cast<float>(constant_d(g, kBaseBelow100) - (d + 60) * constant_d(g, kSlopeBelow100) / 40.0);
        other_turn = constant_f(g, kOtherTurnBelow100);
    } else if (d <= -1) {
        rate = static_cast<float>(1.0 - d * constant_d(g, kSlopeBelow60) / 60.0);
        other_turn = constant_f(g, kOtherTurnBelow60);
    } else if (d == 0) {
    } else if (d <= 59) {
        rate = static_cast<float>(d * constant_d(g, kSlopeAbove0) / 60.0 + constant_d(g, kBaseAbove0));
        own_turn = constant_f(g, kOwnTurnAbove0);
    } else if (d <= 99) {
        rate = static_cast<float>((100 - d) * constant_d(g, kSlopeAbove60) / 40.0 + constant_d(g, kBaseAbove60));
        own_turn = constant_f(g, kOwnTurnAbove60);
    } else {
        rate = constant_f(g, kRateFarAbove);
        own_turn = 0.5f;
    }
    g.wf32(r + kMotionRate, rate);
    g.wf32(r + kTurnRate, own_turn);
    g.wf32(o + kTurnRate, other_turn);
    g.wf32(r + kBaseMotionRate, rate);
    g.wf32(r + kEffectRate, rate);
    g.wf32(r + kStartRate, rate);

    // The difficulty scales the motion rate, with a floor below its bound.
    const uint32_t difficulty = g.u8(kDifficulty);
    if (difficulty == 1 || difficulty == 2) {
        const uint32_t factor = difficulty == 1 ? kDifficulty1Factor : kDifficulty2Factor;
        const uint32_t bound = difficulty == 1 ? kDifficulty1Bound : kDifficulty2Bound;
        const uint32_t floor = difficulty == 1 ? kDifficulty1Floor : kDifficulty2Floor;
        float scaled = static_cast<float>(static_cast<double>(g.F(r + kMotionRate)) * constant_d(g, factor));
        if (constant_d(g, bound) > static_cast<double>(scaled)) scaled = constant_f(g, floor);
        g.wf32(r + kMotionRate, scaled);
    }
    g.wf32(r + kBaseMotionRate, g.F(r + kMotionRate));
}

// The opponent's move slots: the template everywhere, the row's value for
// moves 0-33, then the row's listed moves with their values and group counts.
inline void setup_listed_moves(const Guest& g, uint32_t r, uint32_t row) {
    for (uint32_t k = 0; k < kMoveCount; k++) {
        copy_bytes(g, slot(r, k), sym::battle::move_slot_template, kMoveSlotSize);
        if (k < 34) g.w16(slot(r, k) + kSlotValue, g.u8(row + kRowLowMoveValue));
    }
    fill_bytes(g, r + kMoveGroupCounts, kMoveGroups, 0);
    for (uint32_t i = 0; i < kRowListedSlots; i++) {
        const uint32_t m = g.u8(row + kRowListedMoves + i);
        const uint32_t v = g.u8(row + kRowListedValues + i);
        if (m == kEmptyListedMove) continue;
        // A listed index past the record's slots would write outside it.
        if (m >= kMoveCount) continue;
        if (listed_slot_counts(i, m) && v < kUnusableValueBase) {
            const uint32_t group = r + kMoveGroupCounts + kListedSlotGroup[i];
            g.w8(group, g.u8(group) + 1);
            g.w8(slot(r, m) + kSlotUsable, 1);
            g.w16(slot(r, m) + kSlotValue, v);
        } else {
            g.w16(slot(r, m) + kSlotValue, v < kUnusableValueBase ? v : kUnusableValueBase - v);
        }
    }
}

}  // namespace combatant_setup_detail

// (record) -> the level factor +0x308 from the record's levels and the other
// side's, 1.0 to 2.0, scaled for fighting style 2.
void combatant_set_level_factor(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t o = other_record(r);
    const uint32_t node = g.u32(r == sym::combatant_a ? kPlayerActorRef : kOpponentActorRef);
    const int32_t s = g.u16(r + kSecondLevels + 2) + g.u16(r + kSecondLevels + 4) + g.u16(r + kSecondLevels + 6) +
                      (stance(g, r) == 2 ? 1 : 0);
    int32_t h;
    if (s != 0) {
        h = g.s16(r + kFirstLevels + 10);
    } else {
        const int32_t e = g.u16(r + kFirstLevels + 8) - g.u16(o + kSecondLevels + 4) - g.u16(o + kSecondLevels + 6) -
                          g.u16(o + kSecondLevels + 2);
        const int32_t b = stance(g, o) == 2 ? 1 : 0;
        h = e == b ? g.s16(o + kFirstLevels + 8) : g.s16(o + kFirstLevels + 10);
    }
    float factor = h > 0 ? static_cast<float>(h / 10 + 1) : 1.0f;
    // Without an animation node yet the side has no style.
    if (node != 0 && g.u8(node + kNodeStyle) == 2)
        factor = static_cast<float>(static_cast<double>(factor) * constant_d(g, kStyle2Factor));
    if (factor > 2.0f) factor = 2.0f;
    g.wf32(r + kLevelFactor, factor);
}

// (record) -> the player's move slots from the side's move table, with the
// usable moves counted by move index.
void combatant_load_player_moves(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t table = r == sym::combatant_a ? sym::ability_table : sym::ability_table_second;
    g.w8(r + kMoveGroupCounts + 0, 0);
    g.w8(r + kMoveGroupCounts + 3, 0);
    g.w8(r + kMoveGroupCounts + 6, 0);
    for (uint32_t k = 0; k < kMoveCount; k++) {
        copy_bytes(g, slot(r, k), table + kMoveSlotSize * k, kMoveSlotSize);
        g.w8(slot(r, k) + kSlotCleared4, 0);
        if (g.u8(slot(r, k) + kSlotUsable) == 0) continue;
        uint32_t group;
        if (k <= 13)
            group = 0;
        else if (k <= 33)
            group = 3;
        else if (k <= 56)
            group = 6;
        else if (k <= 61)
            group = 9;
        else if (k <= 77)
            group = 10;
        else
            continue;
        g.w8(r + kMoveGroupCounts + group, g.u8(r + kMoveGroupCounts + group) + 1);
    }
}

// (record) -> the status-effect triggers from the levels and the HP maximum,
// the effect timers from their template, the link flags byte cleared.
void combatant_reset_status_effects(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    for (uint32_t i = 0; i < kEffectCount; i++)
        g.w16(r + kEffectTriggers + 2 * i,
              static_cast<uint32_t>(g.s16(r + kEffectLevels + 2 * i) * g.s16(r + kHpMax) / 100));
    copy_bytes(g, r + kEffectTimers, sym::battle::status_effect_timer_template, kEffectTemplateSize);
    g.w8(r + kLinkFlagsByte, 0);
}

// (record) -> a player-controlled record filled from its attribute block.
void combatant_setup_from_attributes(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t b = r == sym::combatant_a ? sym::player_attributes : sym::player_attributes_second;
    const uint32_t mode = g.u16(kGameMode);
    const bool two_players = mode == 10 || mode == 11;

    g.w16(r + kHpMax, g.u16(b + kAttrHpMax));
    const uint32_t hp = g.u16(b + (two_players ? kAttrHpMax : kAttrHp));
    g.w16(r + kHp, hp);
    g.w16(r + kShownHp, hp);

    g.w16(r + kPowerAtLink, 0);
    g.w16(r + kPendingHpLoss, 0);
    g.w16(r + kShownPower, 0);
    g.w16(r + kPowerMax, g.u16(b + kAttrPowerLevel) * 100);
    g.w16(r + kPower, 0);
    g.w16(r + kPendingPowerLoss, 0);
    g.w16(r + kStaminaAtLink, 0);
    g.w16(r + kStaminaMax, g.u16(b + kAttrStaminaMax));
    g.w16(r + kStamina, g.u16(b + kAttrStaminaMax));
    g.w16(r + kStaminaBarValue, 0);
    g.w16(r + kPendingStaminaLoss, 0);

    g.w16(r + kBaseOffence, g.u16(b + kAttrOffence));
    g.w16(r + kOffence, g.u16(b + kAttrOffence));
    g.w16(r + kBaseDefence, g.u16(b + kAttrDefence));
    g.w16(r + kDefence, g.u16(b + kAttrDefence));
    g.w16(r + kBaseReflex, g.u16(b + kAttrReflex));
    g.w16(r + kReflex, g.u16(b + kAttrReflex));
    g.w16(r + kSpeed, g.u16(b + kAttrSpeed));

    g.w16(r + kPowerGained, 0);
    g.w16(r + kStaminaGained, 0);
    g.w16(r + kPowerRecoveryRate, 10);
    g.w16(r + kStaminaRecoveryRate, 10);
    g.w16(r + kPowerRecoveryRemainder, 0);
    g.w16(r + kStaminaRecoveryRemainder, 0);
    g.w16(r + kStatusCounter, 0);
    g.w16(r + kRateBoost, 0);
    g.w8(r + kBehaviourByte, 100);
    g.w8(r + kAttributeLowByte, g.u8(b + kAttrLevel + 1));

    // Both level sets, then both value sets.
    copy_bytes(g, r + kFirstLevels, b + kAttrLevels, 4 * kSetEntries);
    copy_bytes(g, r + kFirstValues, b + kAttrValues, 4 * kSetEntries);

    g.w8(r + kKnockOutMark, 0);
    for (uint32_t rate : {kStartRate, kEffectRate, kTurnRate, kMotionRate, kBaseMotionRate}) g.wf32(r + rate, 1.0f);

    fill_bytes(g, r + kLinksBoth, 5, 0);
    g.w8(r + kStatusBits, 0);
    fill_bytes(g, r + kMoveGroupCounts, kMoveGroups, 0);
    g.w8(r + kStanceBase, g.u8(b + kAttrStanceBase));

    copy_bytes(g, r + kEffectLevels, b + kAttrEffectLevels, 2 * kEffectCount);
    GuestCall(rdram, ctx).a(0, r).call(sym::battle::combatant_reset_status_effects);

    g.w16(r + kFacingTolerance, 0x1000);
    g.w8(r + kClearedAtStart, 0);
    g.w16(r + kFullPowerFrames, 0);
    g.w16(r + kShownStamina, g.u16(r + kStaminaMax));

    for (uint32_t i = 0; i < 3; i++) g.w8(r + kBehaviourBytes + i, g.u8(b + kAttrBehaviourBytes + i));
    g.w8(r + kPlayerControlled, 100);
    g.w8(r + kBehaviourBytes + 3, g.u8(b + kAttrBehaviourBytes + 3));

    GuestCall(rdram, ctx).a(0, r).call(sym::battle::combatant_set_level_factor);
    GuestCall(rdram, ctx).a(0, r).call(sym::battle::combatant_load_player_moves);

    // In a series the item counts already in the record stay.
    if (g.u8(sym::battle_series_block + kSeriesMode) == 0)
        GuestCall(rdram, ctx).a(0, r).a(1, 1).call(sym::battle_core::battle_items_sync);
}

// () -> combatant_b becomes a copy of combatant_a.
void combatant_copy_a_to_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecordSize; i += 4) g.w32(sym::combatant_b + i, g.u32(sym::combatant_a + i));
}

// (fighter process) -> the opponent's record overwritten from its stat row.
void battle_setup_combatant(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t r = record_of(g, fighter);
    const uint32_t o = other_record(r);
    const uint32_t a = sym::player_attributes;

    // The first row of the fighter's kind; a kind without a row takes the last.
    const uint32_t kind = g.u16(fighter + 0x36);
    uint32_t n = 0;
    while (n < kStatRowCount && g.u16(sym::battle::battle_stat_rows + kStatRowSize * n + kRowFighterKind) != kind) n++;
    if (n == kStatRowCount) {
        log_printf("[battle] fighter kind %u has no stat row: the last row is used\n", kind);
        n = kStatRowCount - 1;
    }
    const uint32_t w = sym::battle::battle_stat_rows + kStatRowSize * n;
    g.w32(r + kStatRow, w);
    g.w8(r + kStatRowIndex, n);

    const int16_t hp = cap_s16(g.s16(w + kRowHpPercent) * g.u16(a + kAttrHpMax) / 100, g.u16(w + kRowHpCap));
    g.w16(r + kHpMax, static_cast<uint16_t>(hp));
    g.w16(r + kHp, static_cast<uint16_t>(hp));
    g.w16(r + kShownHp, static_cast<uint16_t>(hp));

    const int16_t stamina =
        cap_s16(g.s16(w + kRowStaminaBonus) + g.u16(a + kAttrStaminaMax), g.u16(w + kRowStaminaCap));
    g.w16(r + kStaminaMax, static_cast<uint16_t>(stamina));
    g.w16(r + kStamina, static_cast<uint16_t>(stamina));

    int32_t power = g.s8(w + kRowPowerLevelBonus) + g.u16(a + kAttrPowerLevel);
    if (static_cast<int32_t>(g.u8(w + kRowPowerLevelCap)) < power) power = g.u8(w + kRowPowerLevelCap);
    g.w16(r + kPowerMax, static_cast<uint32_t>(power * 100));

    // The opponent's offence follows the player's defence and the reverse.
    const uint16_t offence =
        cap_u16(g.u16(a + kAttrDefence) * g.u8(w + kRowOffencePercent) / 100, g.u16(w + kRowOffenceCap));
    g.w16(r + kBaseOffence, offence);
    g.w16(r + kOffence, offence);
    const uint16_t defence =
        cap_u16(g.u16(a + kAttrOffence) * g.u8(w + kRowDefencePercent) / 100, g.u16(w + kRowDefenceCap));
    g.w16(r + kBaseDefence, defence);
    g.w16(r + kDefence, defence);
    const uint16_t reflex = cap_u16(g.u16(a + kAttrReflex) + g.s16(w + kRowReflexBonus), g.u16(w + kRowReflexCap));
    g.w16(r + kBaseReflex, reflex);
    g.w16(r + kReflex, reflex);
    g.w16(r + kSpeed, cap_u16(g.u16(a + kAttrSpeed) + g.s16(w + kRowSpeedBonus), g.u16(w + kRowSpeedCap)));

    // The opponent's first set comes from the player's second and the reverse.
    setup_level_set(g, r + kFirstLevels, a + kAttrLevels + 2 * kSetEntries, w + kRowFirstCaps, w + kRowFirstBonuses,
                    true);
    setup_level_set(g, r + kSecondLevels, a + kAttrLevels, w + kRowSecondCaps, w + kRowSecondBonuses, false);
    GuestCall(rdram, ctx).a(0, r).call(sym::battle_core::combatant_init_training_counters);

    copy_bytes(g, r + kEffectLevels, w + kRowEffectLevels, 2 * kEffectCount);
    GuestCall(rdram, ctx).a(0, r).call(sym::battle::combatant_reset_status_effects);

    const uint32_t row_kind = g.u16(w + kRowFighterKind);
    if (row_kind == kKindFixedRates285) {
        for (uint32_t rate : {kBaseMotionRate, kMotionRate, kStartRate, kEffectRate}) g.wf32(r + rate, 1.0f);
        g.wf32(r + kTurnRate, constant_f(g, kKind285TurnRate));
    } else if (row_kind == kKindFixedRates328) {
        g.wf32(r + kBaseMotionRate, constant_f(g, kKind328MotionRate));
        g.wf32(r + kMotionRate, constant_f(g, kKind328MotionRate));
        g.wf32(r + kStartRate, 1.0f);
        g.wf32(r + kEffectRate, 1.0f);
        g.wf32(r + kTurnRate, constant_f(g, kKind328TurnRate));
    } else {
        setup_reflex_rates(g, r, o);
    }

    setup_listed_moves(g, r, w);

    // Recovery rates, faster on the higher difficulties.
    g.w16(r + kPowerRecoveryRate, static_cast<uint32_t>(g.s8(w + kRowPowerRecovery)));
    g.w16(r + kStaminaRecoveryRate, static_cast<uint32_t>(g.s8(w + kRowStaminaRecovery)));
    const uint32_t difficulty = g.u8(kDifficulty);
    if (difficulty == 1 || difficulty == 2) {
        const double factor = difficulty == 1 ? 1.5 : 2.0;
        for (uint32_t field : {kPowerRecoveryRate, kStaminaRecoveryRate})
            g.w16(r + field, static_cast<uint32_t>(trunc_to_s32(g.u16(r + field) * factor)));
    }

    g.w16(r + kShownStamina, g.u16(r + kStaminaMax));
    const int16_t tolerance =
        static_cast<int16_t>(trunc_to_s32(g.s16(w + kRowFacingTolerance) / constant_d(g, kFacingDivisor)));
    g.w16(r + kFacingTolerance, static_cast<uint32_t>(tolerance / 2));
    g.w8(r + kZoneSwapMode, g.u8(w + kRowZoneSwapMode));

    GuestCall(rdram, ctx).a(0, r).call(sym::battle::combatant_set_level_factor);

    g.w8(r + kBehaviourByte, g.u8(w + kRowBehaviourByte));
    for (uint32_t i = 0; i < 4; i++) g.w8(r + kBehaviourBytes + i, g.u8(w + kRowBehaviourBytes + i));
}

// (record) -> v0 the record's pulse value: a sine of the frame counter,
// side B's a quarter turn ahead and faster.
void combatant_pulse_value(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t f = g.u16(kFrameCounter);
    const bool side_a = g.a0() == sym::combatant_a;
    const int16_t angle = side_a ? static_cast<int16_t>((f & 0x1FF) << 7) : static_cast<int16_t>(f * 0x80 + 0x1000);
    const float factor = constant_f(g, side_a ? kPulseFactorA : kPulseFactorB);
    const float sine =
        GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(static_cast<int32_t>(angle))).call(sym::angle_sin).f0();
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(trunc_to_s32(sine * factor)))));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(combatant_set_level_factor, 0x164),
    QV_FN(combatant_load_player_moves, 0x134),
    QV_FN(combatant_reset_status_effects, 0x1F8),
    QV_FN(combatant_setup_from_attributes, 0x318),
    QV_FN(combatant_copy_a_to_b, 0x40),
    QV_FN(battle_setup_combatant, 0xE58),
    QV_FN(combatant_pulse_value, 0x98))
// clang-format on

}  // namespace game::battle
