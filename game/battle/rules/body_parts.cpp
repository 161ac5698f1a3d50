// The body parts of a combatant record after a hit: the defender's share of
// the amount spread over its struck parts in inverse proportion to their
// defence values, the level of its reaction (and the fall state when the hit
// empties its gauge), the wear of the attacker's over-used parts, and whether
// a part is still intact. The conditions start from the part percentages of
// the gauge maximum at set-up (combatant_reset_status_effects) and only fall.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle {

namespace body_parts_detail {

using namespace game::combatant;

inline constexpr uint32_t kParts = 6;
inline constexpr uint32_t kPartAttack = kFirstLevels;    // 6 x u16, parts 0..5
inline constexpr uint32_t kPartDefence = kSecondLevels;  // 6 x u16, parts 0..5
inline constexpr uint32_t kCondition = kEffectTriggers;  // 6 x s16, below 0 = broken
inline constexpr uint32_t kStruckMask = kZoneMask;       // u8: bit i for part i
inline constexpr uint32_t kReactionLevel = kKnockOutMark;
inline constexpr uint32_t kHitMultiplier = kContactValue;  // f32
inline constexpr uint32_t kPowerPercent = kPowerAtLink;    // u16
inline constexpr uint32_t kOverUsedMask = 0x397;           // u8: bit n for part n (1..5)
inline constexpr uint32_t kRowPartUse = kMoveTallyZones;   // u8 of a battle_move_table row: bits 1..5

// The fall code of bits 29..30 in the flag word's first byte: 01 when a hit
// empties the gauge.
inline constexpr uint32_t kFallKeep = 0x9F, kFallEmptied = 0x20;
inline constexpr uint32_t kFullPower = 100;
inline constexpr uint32_t kOverUseMargin = 5;

inline uint32_t condition(uint32_t r, uint32_t i) { return r + kCondition + 2 * i; }

}  // namespace body_parts_detail

// (defender record, share): the share falls on the struck parts in inverse
// proportion to their defence values (a value below 1 counts as 1).
void combatant_spread_part_damage(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_parts_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t h = g.a1() & 0xFFFFu;
    const uint32_t mask = g.u8(r + kStruckMask);
    if (mask == 0) return;
    float w[kParts];
    float top = 0.0f;
    for (uint32_t i = 0; i < kParts; i++) {
        w[i] = static_cast<float>(g.u16(r + kPartDefence + 2 * i));
        if (w[i] < 1.0f) w[i] = 1.0f;
        if ((mask >> i & 1) != 0 && w[i] > top) top = w[i];
    }
    float total = 0.0f;
    for (uint32_t i = 0; i < kParts; i++) {
        w[i] = top / w[i];
        if ((mask >> i & 1) != 0) total += w[i];
    }
    const float q = static_cast<float>(h) / (total == 0.0f ? 1.0f : total);
    for (uint32_t i = 0; i < kParts; i++) {
        if ((mask >> i & 1) == 0) continue;
        const int32_t loss = static_cast<int16_t>(trunc_to_s32(w[i] * q));
        g.w16(condition(r, i), static_cast<uint32_t>(g.s16(condition(r, i)) - loss));
    }
}

// (hit amount, defender record): the reaction level 1..4 by the amount's
// share of the gauge maximum, 3 for a heavy full-power hit; a hit that
// empties the gauge sets the fall code.
void combatant_hit_reaction(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_parts_detail;
    Guest g(rdram, ctx);
    const int32_t amount = static_cast<int32_t>(g.a0() & 0xFFFFu);
    const uint32_t d = g.a1(), a = other_record(d);
    if (g.s16(d + kHp) - amount < 1) g.w8(d + kFlags, (g.u8(d + kFlags) & kFallKeep) | kFallEmptied);
    const int32_t m = g.s16(d + kHpMax);
    if (g.f32(a + kHitMultiplier) == 1.0f && g.u16(a + kPowerPercent) >= kFullPower &&
        static_cast<double>(amount) > m * g.D(sym::battle::heavy_hit_factor)) {
        g.w8(d + kReactionLevel, 3);
        return;
    }
    uint32_t level = 4;
    if (amount < 15 * m / 100)
        level = 1;
    else if (amount < m / 4)
        level = 2;
    else if (amount < 35 * m / 100)
        level = 3;
    g.w8(d + kReactionLevel, level);
}

// (record, amount): the parts 1..5 whose attack value is more than 5 above
// their average are over-used; when the current move uses one of them, each
// loses its own share of the amount. The mask of over-used parts is kept.
void combatant_apply_damage(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_parts_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t amount = g.a1() & 0xFFFFu;
    uint32_t sum = 0;
    for (uint32_t n = 1; n < kParts; n++) sum += g.u16(r + kPartAttack + 2 * n);
    const uint32_t limit = ((sum / 5) & 0xFFu) + kOverUseMargin;
    uint32_t mask = 0, count = 0;
    for (uint32_t n = 1; n < kParts; n++) {
        if (g.u16(r + kPartAttack + 2 * n) > limit) {
            mask |= 1u << n;
            count++;
        }
    }
    if (mask == 0) {
        g.w8(r + kOverUsedMask, 0);
        return;
    }
    if ((g.u8(move_row(g.u8(r + kMoveIndex)) + kRowPartUse) & mask) != 0) {
        // Signed 32-bit arithmetic that wraps like the game's.
        const int32_t divisor = static_cast<int32_t>(sum * count);
        for (uint32_t n = 1; n < kParts; n++) {
            if ((mask >> n & 1) == 0) continue;
            const int32_t loss = static_cast<int32_t>(g.u16(r + kPartAttack + 2 * n) * amount) / divisor;
            g.w16(condition(r, n), static_cast<uint32_t>(g.s16(condition(r, n)) - loss));
        }
    }
    g.w8(r + kOverUsedMask, mask);
}

// (record, part index) -> 1 while the part's condition is 0 or more.
void combatant_part_intact(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_parts_detail;
    Guest g(rdram, ctx);
    g.ret(g.s16(condition(g.a0(), g.a1() & 0xFF)) >= 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(combatant_spread_part_damage, 0x1DC),
    QV_FN(combatant_hit_reaction, 0x1B4),
    QV_FN(combatant_apply_damage, 0x18C),
    QV_FN(combatant_part_intact, 0x34))
// clang-format on

}  // namespace game::battle
