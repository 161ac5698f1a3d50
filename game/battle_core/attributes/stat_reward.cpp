// The battle-end attribute reward: each of the player's six attributes earns
// progress from the opponent's strength in it against the player's, and an
// attribute whose progress passes its next thresholds gains levels, each level
// adding its increment, up to the level cap of the difficulty.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace stat_reward_detail {

// The level tables: per attribute (in the order offence, defence, speed,
// reflex, HP, stamina) an array of thresholds and one of increments, 99 u16
// entries each.
inline constexpr uint32_t kLevelEntries = 99;
inline constexpr uint32_t kArrayBytes = 2 * kLevelEntries;  // 0xC6
inline constexpr uint32_t kAttributeTables = 2 * kArrayBytes;

inline constexpr uint32_t kValueCap = 9999;
inline constexpr uint32_t kProgressCap = 0xFFFF;

// One attribute: its player fields, the opponent's value, the reward word of
// the stat row, its table slot and its result bit.
struct Attribute {
    uint32_t value;     // u16 in player_attributes
    uint32_t level;     // u8
    uint32_t progress;  // u16
    uint32_t opponent;  // field of combatant_b
    bool opponent_signed;
    uint32_t reward;  // u16 of the stat row
    uint32_t table;   // index of the attribute's tables
    uint32_t bit;
    bool stamina;
    bool hp;
};

// In the order the reward treats them: HP, stamina, offence, defence, reflex, speed.
inline constexpr Attribute kAttributes[] = {
    {0x00, 0x04, 0x06, combatant::kHpMax, true, 0x08, 4, 0x01, false, true},
    {0x08, 0x0A, 0x0C, combatant::kStaminaMax, true, 0x0A, 5, 0x02, true, false},
    {0x40, 0x52, 0x4A, combatant::kBaseOffence, false, 0x00, 0, 0x04, false, false},
    {0x42, 0x53, 0x4C, combatant::kBaseDefence, false, 0x02, 1, 0x08, false, false},
    {0x46, 0x55, 0x50, combatant::kBaseReflex, false, 0x06, 3, 0x10, false, false},
    {0x44, 0x54, 0x4E, combatant::kSpeed, false, 0x04, 2, 0x20, false, false},
};

// The gain of one battle: opponent x reward / player in single precision,
// rounded half up; its low 16 bits, at least 1. A player value of 0 takes the
// quotient as 0, so the gain is the minimum.
inline uint32_t gain(int32_t opponent, uint32_t reward, uint32_t player) {
    float quotient = 0.0f;
    if (player != 0) {
        const float product = static_cast<float>(opponent) * static_cast<float>(reward);
        quotient = product / static_cast<float>(player);
    }
    const double rounded = static_cast<double>(quotient) + 0.5;
    const uint32_t whole = rounded < 0.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(static_cast<int64_t>(rounded));
    const uint32_t low = whole & 0xFFFF;
    return low == 0 ? 1 : low;
}

}  // namespace stat_reward_detail

// () The level cap of the difficulty: 79 for 0, 89 for 1, 99 otherwise.
void stat_cap_for_difficulty(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t difficulty = g.u8(combatant::kDifficulty);
    g.ret(difficulty == 0 ? 79 : difficulty == 1 ? 89 : 99);
}

// () Raises the player's attributes from combatant_b's values and reward row;
// returns the mask of attributes that gained at least one level.
void battle_stat_reward(uint8_t* rdram, MipsContext* ctx) {
    using namespace stat_reward_detail;
    Guest g(rdram, ctx);
    const uint32_t player = sym::player_attributes;
    const uint32_t row = g.u32(sym::combatant_b + combatant::kStatRow);
    uint32_t mask = 0;
    for (const Attribute& a : kAttributes) {
        const uint32_t thresholds = sym::battle_core::battle_level_gain_tables + kAttributeTables * a.table;
        const uint32_t increments = thresholds + kArrayBytes;
        const int32_t opponent = a.opponent_signed ? g.s16(sym::combatant_b + a.opponent)
                                                   : static_cast<int32_t>(g.u16(sym::combatant_b + a.opponent));
        uint32_t progress = g.u16(player + a.progress) + gain(opponent, g.u16(row + a.reward), g.u16(player + a.value));
        if (progress > kProgressCap) progress = kProgressCap;
        g.w16(player + a.progress, progress);

        uint32_t level = g.u8(player + a.level);
        // Past the last level there is no threshold; the cap is never above it.
        if (level >= kLevelEntries || progress < g.u16(thresholds + 2 * level)) continue;
        if (static_cast<int32_t>(level) >=
            static_cast<int32_t>(call(rdram, ctx, sym::battle_core::stat_cap_for_difficulty)))
            continue;
        mask |= a.bit;
        for (;;) {
            uint32_t increment = g.u16(increments + 2 * level);
            if (a.stamina) {
                if (g.u16(thresholds + 2 * level) == 0) increment = 1;
            } else if (increment == 0) {
                increment = 1;
            }
            const uint32_t value = g.u16(player + a.value);
            uint32_t next = value + increment;
            if (next > kValueCap) {
                // A value already at or past the cap keeps it and rises no further.
                increment = value < kValueCap ? (kValueCap - value) & 0xFFFF : 0;
                next = value + increment;
            }
            if (a.hp) {
                g.w16(player + combatant::kAttrHp, g.u16(player + combatant::kAttrHp) + increment);
                g.w16(sym::combatant_a + combatant::kHpMax, g.u16(sym::combatant_a + combatant::kHpMax) + increment);
                g.w16(sym::combatant_a + combatant::kHp, g.u16(sym::combatant_a + combatant::kHp) + increment);
            }
            g.w16(player + a.value, next);
            level = (level + 1) & 0xFF;
            g.w8(player + a.level, level);
            if (level >= kLevelEntries || g.u16(player + a.progress) < g.u16(thresholds + 2 * level)) break;
            if (static_cast<int32_t>(level) >=
                static_cast<int32_t>(call(rdram, ctx, sym::battle_core::stat_cap_for_difficulty)))
                break;
        }
    }
    g.ret(mask);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(stat_cap_for_difficulty, 0x38),
    QV_FN(battle_stat_reward, 0xC34))
// clang-format on

}  // namespace game::battle_core
