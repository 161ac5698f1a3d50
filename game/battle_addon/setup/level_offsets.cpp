// The versus battles' level offsets: each side's record gains (or loses) the
// stat gains of its attribute levels moved by the side's signed offset, and
// the code maps that the battle overlay's command menus read.
#include <algorithm>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_addon {

namespace level_offsets_detail {

using namespace game::combatant;

// The side-B attribute block follows side A's.
inline constexpr uint32_t kSideBlockStride = 0x9E;
// The signed level offsets of side A and side B in the battle series block.
inline constexpr uint32_t kLevelOffsets = sym::battle_series_block + 0x0E;
// The overall level of an attribute block (only its low byte is compared).
inline constexpr uint32_t kOverallLevel = 0x48;
// One gain table: 99 u16 entries.
inline constexpr uint32_t kGainTableSize = 198;

struct GainSource {
    uint32_t level_byte;  // in the attribute block
    uint32_t table;       // gain table number
};
// By attribute number 0..5.
inline constexpr GainSource kGainSources[6] = {{0x04, 9}, {0x0A, 11}, {0x52, 1}, {0x53, 3}, {0x55, 7}, {0x54, 5}};

// Move slot bases of the menu positions: menu 0 rows 0 and 1+, menu 1 rows
// 0, 1 and 2+; by column 0, 1, 2 and any other.
inline constexpr uint8_t kBases[5][4] = {
    {0, 2, 6, 4}, {8, 10, 6, 12}, {26, 14, 32, 20}, {28, 16, 32, 22}, {30, 18, 32, 24}};

uint32_t side_block(uint32_t side) { return sym::player_attributes + (side != 0 ? kSideBlockStride : 0); }

}  // namespace level_offsets_detail

// (attribute, side, level offset) -> the s16 sum of the gain-table entries
// from the attribute's level up by the offset (below the difficulty's cap),
// or minus those below it down by the offset (not below level 0).
void func_80244174_110DED4(uint8_t* rdram, MipsContext* ctx) {
    using namespace level_offsets_detail;
    Guest g(rdram, ctx);
    const uint32_t attr = g.a0() & 0xFF, side = g.a1() & 0xFF;
    const int32_t d = static_cast<int8_t>(g.a2() & 0xFF);
    const GainSource& src = kGainSources[attr < 6 ? attr : 0];
    const int32_t level = g.u8(side_block(side) + src.level_byte);
    uint32_t p = sym::battle_core::battle_level_gain_tables + kGainTableSize * src.table + 2 * level;
    int16_t sum = 0;
    const int32_t n = d < 0 ? -d : d;
    for (int32_t k = 0; k < n; ++k) {
        if (d > 0) {
            const int32_t cap = static_cast<int32_t>(call(rdram, ctx, sym::battle_core::stat_cap_for_difficulty));
            if (level + k < cap) {
                sum = static_cast<int16_t>(sum + g.u16(p));
                p += 2;
            }
        } else if (level - k > 0) {
            p -= 2;
            sum = static_cast<int16_t>(sum - g.u16(p));
        }
    }
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(sum)));
}

// (record) In the versus battles: moves the record's HP, offence, defence,
// reflex and speed by its side's level offset, and, when the two sides'
// overall levels differ, both level sets by half the offset (a level that
// would reach 0 or wrap becomes 1); the status-effect triggers follow the new
// HP maximum. An offset of 0 changes nothing.
void addon_battle_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace level_offsets_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t side = record == sym::combatant_a ? 0 : 1;
    const int32_t d = g.s8(kLevelOffsets + side);
    const uint32_t own = side_block(side), other = side_block(side ^ 1);
    if (d == 0) return;

    auto gain = [&](uint32_t attr) {
        return call(rdram, ctx, sym::battle_addon::func_80244174_110DED4, attr, side, static_cast<uint32_t>(d));
    };
    g.w16(record + kHp, g.u16(record + kHp) + gain(0));
    g.w16(record + kHpMax, g.u16(record + kHp));
    g.w16(record + kOffence, g.u16(record + kOffence) + gain(2));
    g.w16(record + kDefence, g.u16(record + kDefence) + gain(3));
    g.w16(record + kReflex, g.u16(record + kReflex) + gain(4));
    g.w16(record + kSpeed, g.u16(record + kSpeed) + gain(5));
    g.w16(record + kBaseOffence, g.u16(record + kOffence));
    g.w16(record + kBaseDefence, g.u16(record + kDefence));

    if (g.u8(own + kOverallLevel + 1) != g.u8(other + kOverallLevel + 1)) {
        const int32_t h = d / 2;
        for (uint32_t i = 0; i < kSetEntries; ++i) {
            for (uint32_t set : {kFirstLevels, kSecondLevels}) {
                const uint32_t at = record + set + 2 * i;
                const uint16_t v = static_cast<uint16_t>(g.u16(at) + h);
                g.w16(at, (v == 0 || v >= 0x8000) ? 1 : v);
            }
        }
    }
    call(rdram, ctx, sym::battle::combatant_reset_status_effects, record);
}

// (menu, position, row, column) -> the move slot index of a menu position:
// the position XOR the base of the menu's row and column; 0 for menus above 1.
void addon_menu_position_to_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace level_offsets_detail;
    Guest g(rdram, ctx);
    const uint32_t menu = g.a0() & 0xFF, position = g.a1() & 0xFF, row = g.a2() & 0xFF;
    const uint32_t column = std::min<uint32_t>(g.a3() & 0xFF, 3);
    if (menu >= 2) {
        g.ret(0);
        return;
    }
    const uint32_t line = menu == 0 ? (row == 0 ? 0 : 1) : 2 + std::min<uint32_t>(row, 2);
    g.ret(position ^ kBases[line][column]);
}

// (code) -> the grid position (tens a row, units a column) of a menu code.
void func_8024402C_110DD8C(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.a0() & 0xFF;
    uint32_t r = 0;
    if (code >= 37 && code <= 40)
        r = code - 37;
    else if (code >= 41 && code <= 44)
        r = code - 31;
    else if (code >= 45 && code <= 48)
        r = code - 25;
    else if (code >= 49 && code <= 52)
        r = code - 19;
    else if (code >= 53 && code <= 56)
        r = code - 13;
    else if (code >= 57 && code <= 60)
        r = code - 57;
    else if (code == 61)
        r = 10;
    else if (code >= 62 && code <= 64)
        r = code - 62;
    else if (code == 66 || code == 70 || code == 72 || code == 76)
        r = 1;
    else if (code == 67 || code == 73)
        r = 2;
    else if (code == 74)
        r = 3;
    else if (code == 75)
        r = 10;
    g.ret(r);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_FN(addon_menu_position_to_move, 0x1DC),
    QV_FN(func_8024402C_110DD8C, 0x148),
    QV_FN(func_80244174_110DED4, 0x29C),
    QV_FN(addon_battle_setup, 0x210))
// clang-format on

}  // namespace game::battle_addon
