// Item counts: the count of each item a side holds, kept in the item table
// outside a battle and in the side's combatant record during one, and the
// item's name.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace item_counts_detail {
inline constexpr uint32_t kRowSize = 8;
inline constexpr uint32_t kRowCount = 4;          // u8: count held outside a battle
inline constexpr uint32_t kBattleCounts = 0x337;  // + item: battle count, bits 0-6
inline constexpr uint32_t kFirstItem = 1;
inline constexpr uint32_t kLastItem = 45;
inline constexpr uint32_t kCountCap = 99;

inline bool item_exists(uint32_t item) { return item >= kFirstItem && item <= kLastItem; }
inline uint32_t side_record(uint32_t side) { return side != 0 ? sym::combatant_b : sym::combatant_a; }
inline uint32_t table_count(uint32_t item) { return sym::item_table + kRowSize * item + kRowCount; }
inline bool in_battle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::battle_flag_get) == 1; }
}  // namespace item_counts_detail

// (item, side) -> the count; numbers outside the item range hold nothing.
void item_get_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_counts_detail;
    Guest g(rdram, ctx);
    const uint32_t item = g.a0() & 0xFF;
    const uint32_t side = g.a1() & 0xFF;
    if (!item_exists(item)) return g.ret(0);
    if (in_battle(rdram, ctx)) return g.ret(g.u8(side_record(side) + kBattleCounts + item) & 0x7F);
    g.ret(g.u8(table_count(item)));
}

// (item, signed amount in the low byte, side) -> 1 when the count outside a
// battle passed 99 and was held there, else 0.
void item_add_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_counts_detail;
    Guest g(rdram, ctx);
    const uint32_t item = g.a0() & 0xFF;
    const int32_t amount = static_cast<int8_t>(g.a1() & 0xFF);
    const uint32_t side = g.a2() & 0xFF;
    if (!item_exists(item)) return g.ret(0);
    if (in_battle(rdram, ctx)) {
        const uint32_t at = side_record(side) + kBattleCounts + item;
        g.w8(at, g.u8(at) + amount);
        return g.ret(0);
    }
    const uint32_t at = table_count(item);
    g.w8(at, g.u8(at) + amount);
    const int32_t count = static_cast<int32_t>(call(rdram, ctx, sym::item_get_count, item, side));
    if (count >= 100) {
        g.w8(at, kCountCap);
        return g.ret(1);
    }
    g.ret(0);
}

// (item) -> the guest address of the item's name text; 0 for no item.
void item_get_name(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_counts_detail;
    Guest g(rdram, ctx);
    const uint32_t item = g.a0() & 0xFF;
    if (!item_exists(item)) return g.ret(0);
    g.ret(g.u32(g.u32(sym::item_table + kRowSize * item)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(item_get_count, 0x80),
    QV_FN(item_add_count, 0xD4),
    QV_FN(item_get_name, 0x2C))
// clang-format on

}  // namespace game::main
