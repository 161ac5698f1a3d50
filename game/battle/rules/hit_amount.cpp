// The amount of a resolved hit: the defender's second-gauge loss, the
// attacker's attack value from its body parts and the move's value bonus, the
// defender's defence value from its struck parts, and the hit amount with all
// of its modifiers (power, strike multiplier with weak, full and critical
// hits, flank, power-up, opponent resistances, kind classes, repetition,
// random bonus, damage scale, guard and cap), which it records, classifies,
// shows and spreads over the struck parts. Also the test whether a fighter
// faces along the battle axis, which doubles as the flank test.
#include <cmath>

#include "battle/rules/real_convert.h"
#include "boot/process/display_object.h"
#include "boot/process/model_record.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle {

namespace hit_amount_detail {

using namespace game::combatant;

// Record fields as the hit rules use them.
inline constexpr uint32_t kHitAmount = kPendingHpLoss;        // u16: the amount of the last hit taken
inline constexpr uint32_t kImpactLoss = kPendingStaminaLoss;  // u16: the pending second-gauge loss
inline constexpr uint32_t kPartAttack = kFirstLevels;         // 6 x u16, parts 0..5
inline constexpr uint32_t kPartDefence = kSecondLevels;       // 6 x u16, parts 0..5
inline constexpr uint32_t kAttackValue = kDamageLeft;         // u16: attacker's attack value, defender's last amount
inline constexpr uint32_t kDefenceValue = kOtherDamageLeft;   // u16
inline constexpr uint32_t kGuard = kExchangeMark;             // u8: set by the defence contests
inline constexpr uint32_t kPowerUp = kLinkCleared;            // u8
inline constexpr uint32_t kStruckSegments = kZoneCount;       // u8
inline constexpr uint32_t kStruckMask = kZoneMask;            // u8: bit i for part i
inline constexpr uint32_t kHitMultiplier = kContactValue;     // f32
inline constexpr uint32_t kPowerPercent = kPowerAtLink;       // u16, 100 = full power
inline constexpr uint32_t kCriticalGate = kStaminaAtLink;     // u16: below 20 criticals come twice as often
inline constexpr uint32_t kFullHits = kClearedAtStart;        // u8
inline constexpr uint32_t kCriticalByte = kPulse;             // s8
inline constexpr uint32_t kParts = 6;

// battle_move_table row fields.
inline constexpr uint32_t kRowPartShare = 0x05;       // u8 percent of the amount for the struck parts
inline constexpr uint32_t kRowAttackBonus = 0x07;     // u8
inline constexpr uint32_t kRowImpactBase = 0x08;      // u8, 0 = no second-gauge loss
inline constexpr uint32_t kRowMoveEntry = 0x0A;       // u8: the move whose per-move entry counts
inline constexpr uint32_t kRowBonusFactor = 0x0D;     // u8
inline constexpr uint32_t kRowBonusThreshold = 0x0E;  // u8
inline constexpr uint32_t kRowBonusCurve = 0x11;      // u8, 0..4

// A fighter's model record: the side code and kind class bytes.
inline constexpr uint32_t kModelSideCode = 0x74;
inline constexpr uint32_t kModelKindClass = kNodeStyle;
inline constexpr uint32_t kResistingSideCode = 3;

// The damage-number process's work bytes.
inline constexpr uint32_t kNumberAmount = 0x94, kNumberSide = 0x96, kNumberClear = 0x97, kNumberShown = 0x98;
// The hit flash process's kind: 1 weak, 0 critical.
inline constexpr uint32_t kFlashKind = 0x90;
inline constexpr uint32_t kCriticalSound = 0x21B;

inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kPowerLimitedMoves = 82;  // moves from here on ignore the power percentage
inline constexpr int32_t kAmountCap = 9999;
inline constexpr uint32_t kScaleBits = 0x07, kNoDamageToA = 0x08;

// The part weights of move classes 5 to 10, in order in the battle overlay's data.
inline constexpr uint32_t kWeight5 = 0x00, kWeight6 = 0x08, kWeight7a = 0x10, kWeight7b = 0x18, kWeight8b = 0x20,
                          kWeight8a = 0x28, kWeight9 = 0x30, kWeight10c = 0x38, kWeight10b = 0x40, kWeight10a = 0x48;

inline uint32_t move_entry_value(const Guest& g, uint32_t record, uint32_t row) {
    const int32_t v = g.s16(record + kMoveSlots + kMoveSlotSize * g.u8(row + kRowMoveEntry) + kSlotValue);
    return static_cast<uint32_t>(std::abs(v));
}

// round(x) of the game: add 0.5, truncate toward zero, keep 16 bits signed.
inline int32_t round_s16(double x) { return static_cast<int16_t>(trunc_to_s32(x + 0.5)); }
inline int32_t trunc_s16(double x) { return static_cast<int16_t>(trunc_to_s32(x)); }
inline float single(double x) { return static_cast<float>(x); }

inline uint32_t fighter_of(const Guest& g, uint32_t record) {
    return g.u32(record == sym::combatant_a ? kLivePtr : kOpponentFighterPtr);
}
inline uint32_t model_of(const Guest& g, uint32_t record) {
    return g.u32(record == sym::combatant_a ? kPlayerActorRef : kOpponentActorRef);
}

// The composite part value of a move class (P = the six part attack values).
inline uint32_t composite(const Guest& g, uint32_t record, uint32_t cls) {
    uint32_t p[kParts];
    for (uint32_t i = 0; i < kParts; i++) p[i] = g.u16(record + kPartAttack + 2 * i);
    const uint32_t w = sym::battle::attack_part_weights;
    // Single-precision term: the double product rounded to single.
    auto t = [&](uint32_t k, uint32_t part) { return single(g.D(w + k) * p[part]); };
    const float p1 = static_cast<float>(p[1]);
    const double d1 = p[1];
    const bool alt = stance(g, record) == 2;
    switch (cls) {
        case 0: return real_to_u16(d1 + 1.5 * p[2] + 0.5 * p[alt ? 4 : 5] + 0.5);
        case 1: return real_to_u16(d1 + 1.5 * p[3] + 0.5 * p[alt ? 4 : 5] + 0.5);
        case 2: return real_to_u16(d1 / 2.0 + 1.5 * p[4] + 0.5 * p[5] + 0.5);
        case 3: return real_to_u16(d1 / 2.0 + 0.5 * p[4] + 1.5 * p[5] + 0.5);
        case 4: {
            const float s = p1 + static_cast<float>(p[2] + p[3]) / 2.0f + static_cast<float>(p[4] + p[5]) / 2.0f;
            return real_to_u16(s + 0.5f);
        }
        case 5: return real_to_u16(p1 + t(kWeight5, 2) + t(kWeight5, 3) + 0.5f);
        case 6: {
            const float s =
                p1 + static_cast<float>(p[2] / 2) + static_cast<float>(p[3] / 2) + t(kWeight6, 4) + t(kWeight6, 5);
            return real_to_u16(s + 0.5f);
        }
        case 7: return real_to_u16(p1 + t(kWeight7a, 2) + t(kWeight7a, 3) + t(kWeight7b, 4) + t(kWeight7b, 5) + 0.5f);
        case 8: return real_to_u16(p1 + t(kWeight8a, 2) + t(kWeight8b, 3) + 0.5f);
        case 9: return real_to_u16(p1 + t(kWeight9, 4) + t(kWeight9, 5));
        case 10:
            return real_to_u16(p1 + t(kWeight10a, 2) + t(kWeight10b, 3) + t(kWeight10c, 4) + t(kWeight10c, 5) + 0.5f);
        case 11: return p[0];
        default: return p[2];
    }
}

// The value bonus of the move's curve, in 32-bit arithmetic that wraps; a
// curve above 4 gives none.
inline int32_t value_bonus(uint32_t curve, uint32_t f, uint32_t x) {
    switch (curve) {
        case 0: return static_cast<int32_t>(f * x);
        case 1: return trunc_to_s32(static_cast<float>(f) * std::sqrt(static_cast<float>(110 * x)));
        case 2: return static_cast<int32_t>(f * (x / 10) * (x / 10));
        case 3: return trunc_to_s32(static_cast<float>(f) * std::sqrt(static_cast<float>(220 * x)));
        case 4: return static_cast<int32_t>(f * (x / 14) * (x / 14));
        default: return 0;
    }
}

// The byte of an opponent's stat row that holds its resistance to a move.
inline uint32_t resistance_byte(uint32_t move) {
    switch (move) {
        case 0:
        case 1:
        case 8:
        case 9:
        case 85: return 0x5B;
        case 2:
        case 3:
        case 10:
        case 11: return 0x5C;
        case 6:
        case 7: return 0x5D;
        case 4:
        case 5:
        case 12:
        case 13:
        case 84: return 0x5E;
        default: break;
    }
    if (move >= 26 && move <= 31) return 0x5F;
    if ((move >= 14 && move <= 19) || move == 80 || move == 81) return 0x60;
    if ((move >= 32 && move <= 36 && move != 34) || move == 82 || move == 83) return 0x61;
    if (move >= 20 && move <= 25) return 0x62;
    if (move >= 57 && move <= 61) return 0x64;
    if (move == 56 || (move >= 65 && move <= 76)) return 0x65;
    return 0x63;
}

// The move group of the kind-class factors: 0 (A), 1 (B) or 2 (C).
inline uint32_t kind_group(uint32_t move) {
    if (move < 14 || move == 84 || move == 85) return 0;
    if ((move >= 14 && move <= 36) || (move >= 80 && move <= 83)) return 1;
    return 2;
}

}  // namespace hit_amount_detail

// (acting fighter process, attacker record): the defender's pending
// second-gauge loss from the move's impact base and the attacker's move value,
// halved on a guard, scaled by the attacker's power, at most the defender's
// current second gauge.
void battle_hit_stamina_cost(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_amount_detail;
    Guest g(rdram, ctx);
    const uint32_t a = g.a1(), d = other_record(a);
    const uint32_t row = g.u32(a + kMoveRow);
    const uint32_t base = g.u8(row + kRowImpactBase);
    if (base == 0) return;
    const double e = move_entry_value(g, a, row);
    uint32_t y = real_to_u16(base * (1.5 * e + 1.0) / g.D(sym::battle::impact_divisor));
    if (g.u8(d + kGuard) != 0) y >>= 1;
    const uint32_t p = g.u16(a + kPowerPercent);
    if (p < kFullPower) y = (p * y / 100) & 0xFFFFu;
    const int32_t cap = g.s16(d + kStamina);
    g.w16(d + kImpactLoss, static_cast<int32_t>(y) < cap ? y : static_cast<uint32_t>(cap));
}

// (attacker record) -> the attack value: the move class's composite of the
// part attack values, a multiplier from it on the composed offence, the
// move's flat bonus and its value bonus.
void func_8022DB40_10F7A60(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_amount_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t row = g.u32(r + kMoveRow);
    const uint32_t c = composite(g, r, g.u8(row + kMoveClass));
    g.w16(r + kAttackValue, c);

    const float m1 = single(g.D(sym::battle::offence_multiplier_slope) * c);
    const float m = single(m1 + g.D(sym::battle::offence_multiplier_base));

    int32_t x = static_cast<int16_t>(move_entry_value(g, r, row) - g.u8(row + kRowBonusThreshold));
    if (x < 0) x = 0;
    int32_t b = static_cast<int16_t>(
        value_bonus(g.u8(row + kRowBonusCurve), g.u8(row + kRowBonusFactor), static_cast<uint32_t>(x)));
    if (b < 0) b = 0;
    const int32_t bonus = static_cast<int16_t>(b / 100);

    const float scaled = static_cast<float>(g.u16(r + kOffence)) * m;
    const float sum = scaled + static_cast<float>(static_cast<int32_t>(g.u8(row + kRowAttackBonus)) + bonus);
    const uint32_t value = real_to_u16(sum + 0.5f);
    g.w16(r + kAttackValue, value);
    g.ret(value);
}

// (defender record) -> the defence value: the composed defence times a
// multiplier from the defence values of the struck parts per struck segment.
// Without struck segments the quotient counts as 0.
void combatant_zone_defence(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_amount_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t mask = g.u8(r + kStruckMask);
    int32_t s = 0;
    for (uint32_t i = 0; i < kParts; i++)
        if ((mask >> i & 1) != 0) s = static_cast<int16_t>(s + g.u16(r + kPartDefence + 2 * i));
    const uint32_t n = g.u8(r + kStruckSegments);
    const double quotient = n != 0 ? s * g.D(sym::battle::defence_multiplier_slope) / n : 0.0;
    const float f = single(quotient + g.D(sym::battle::defence_multiplier_base));
    const float scaled = single(static_cast<double>(g.u16(r + kDefence)) * f);
    const uint32_t value = real_to_u16(static_cast<double>(scaled) + 0.5);
    g.w16(r + kDefenceValue, value);
    g.ret(value);
}

// (fighter process) -> 1 when the fighter's model faces along the battle axis
// (a half turn more for side B) closer than its record's facing tolerance.
void battle_fighter_faces_axis(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_amount_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t object = g.u32(fighter + boot::process_record::first_object);
    const uint32_t model = g.u32(object + boot::display_object::model);
    const uint32_t yaw = g.u16(model + boot::model_record::angle_y);
    const bool side_a = fighter == g.u32(kLivePtr);
    const uint32_t record = side_a ? sym::combatant_a : sym::combatant_b;
    const uint32_t axis = g.u16(sym::battle_axis) + (side_a ? 0 : 0x1000);
    const int32_t d = static_cast<int16_t>(axis - yaw) & 0x1FFF;
    const int32_t magnitude = d < 0x1000 ? d : 0x2000 - d;
    g.ret(magnitude < g.s16(record + kFacingTolerance) ? 1 : 0);
}

// (acting fighter process, attack value, defence value, defender record) ->
// the part share of the hit amount. Records the amount in the defender,
// classifies its reaction, starts the damage number and spreads the share
// over the struck parts.
void func_80230DD4_10FACF4(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_amount_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t d = g.a3(), a = other_record(d);
    const uint32_t state = g.u8(a + kActionState);
    const uint32_t move = g.u8(a + kMoveIndex);

    int32_t v = static_cast<int16_t>((g.a1() & 0xFFFFu) - (g.a2() & 0xFFFFu));
    if (v < 0) v = 0;

    const uint32_t p = g.u16(a + kPowerPercent);
    if (p < kFullPower && move < kPowerLimitedMoves) v = round_s16(single(static_cast<int32_t>(p) * v / 100.0));

    if (state == 0 || state == 1) {
        const float m = g.f32(a + kHitMultiplier);
        v = round_s16(m * static_cast<float>(v));
        if (m <= g.D(sym::battle::weak_hit_limit)) {
            const uint32_t flash =
                call(rdram, ctx, sym::process_create_child, process, sym::battle_core::hit_flash_descriptor);
            if (flash != 0) g.w8(flash + kFlashKind, 1);
            v /= 2;
        } else if (m >= 1.0f) {
            g.w8(a + kFullHits, g.u8(a + kFullHits) + 1);
            if (p >= kFullPower) {
                const int32_t limit = g.u16(a + kCriticalGate) < 20 ? 32 : 64;
                if (g.s8(a + kCriticalByte) % limit == 0) {
                    v = round_s16(2.0 * v);
                    const uint32_t flash =
                        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::hit_flash_descriptor);
                    if (flash != 0) g.w8(flash + kFlashKind, 0);
                    call(rdram, ctx, sym::sound_play, kCriticalSound);
                }
            }
        }
        if (call(rdram, ctx, sym::battle::battle_fighter_faces_axis, fighter_of(g, d)) == 0) v = round_s16(1.5 * v);
    } else if (g.u8(d + kGuard) == 0) {
        g.w8(a + kFullHits, g.u8(a + kFullHits) + 1);
    }

    if (g.u8(a + kPowerUp) != 0 && (state == 0 || state == 1)) {
        v = trunc_s16(1.5 * v);
        g.w8(d + kGuard, 0);
    }

    if (d == sym::combatant_b && g.u8(g.u32(kOpponentActorRef) + kModelSideCode) == kResistingSideCode) {
        const int32_t r = g.u8(g.u32(d + kStatRow) + resistance_byte(move));
        v = round_s16(single(r * v / 100.0));
    }

    if (state < 11) {
        const uint32_t cls = g.u8(model_of(g, d) + kModelKindClass);
        if (cls >= 1 && cls <= 3) {
            const uint32_t k = sym::battle::kind_class_factors + 8 * (3 * (cls - 1) + kind_group(move));
            v = round_s16(v * g.D(k));
        }
    }

    const int32_t q = static_cast<int32_t>(call(rdram, ctx, sym::chain_link_bonus, a));
    v = static_cast<int16_t>(v * (100 - q) / 100);
    v = static_cast<int16_t>(v +
                             static_cast<int32_t>(call(rdram, ctx, sym::battle::random_below_u16, (v / 10) & 0xFFFF)));

    const uint32_t scale = g.u8(sym::battle_damage_scale);
    const int32_t s = static_cast<int32_t>(scale & kScaleBits);
    if (s != 0) v = static_cast<int16_t>((8 - s) * v / 8);

    if (g.u8(d + kGuard) != 0) {
        switch (g.u8(d + kActionState)) {
            case 13: v = round_s16(single(v / 3.0)); break;
            case 18: v = round_s16(v * g.D(sym::battle::guard_factor_state_18)); break;
            case 14:
            case 20: break;
            default:
                if (state != 16) v = 0;
                break;
        }
    }

    if (v >= 10000) v = kAmountCap;
    if ((scale & kNoDamageToA) != 0 && d == sym::combatant_a) v = 0;

    call(rdram, ctx, sym::battle::combatant_hit_reaction, v & 0xFFFF, d);
    g.w16(d + kHitAmount, v);
    g.w16(d + kAttackValue, v);

    const uint32_t number = call(rdram, ctx, sym::process_create_child, process, sym::field::hit_amount_descriptor);
    if (number != 0) {
        g.w16(number + kNumberAmount, v);
        g.w8(number + kNumberSide, d == sym::combatant_a ? 0 : 1);
        g.w8(number + kNumberClear, 0);
        g.w8(number + kNumberShown, 1);
    }

    const uint32_t row = move_row(move);
    const uint32_t h = real_to_u16(static_cast<double>(single(g.u8(row + kRowPartShare) * v / 100.0)) + 0.5);
    call(rdram, ctx, sym::battle::combatant_spread_part_damage, d, h);
    g.ret(h);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_faces_axis, 0xC4),
    QV_FN(func_8022DB40_10F7A60, 0x133C),
    QV_FN(battle_hit_stamina_cost, 0x264),
    QV_FN(combatant_zone_defence, 0x168),
    QV_FN(func_80230DD4_10FACF4, 0xD54))
// clang-format on

}  // namespace game::battle
