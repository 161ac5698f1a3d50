// Item page table and item rules: the cell index, the table look-ups, the two
// item classes the windows treat apart, and whether the selected item may be
// used now.
#include "menu_window.h"

namespace game::main::menu_window {

// v0 = (column + 4 * row) & 0xFF.
void item_cell_index(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(((g.a0() & 0xFF) + 4 * (g.a1() & 0xFF)) & 0xFF);
}

// v0 = 1 when the selected entry holds an item.
void item_cell_has_item(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(selected_entry(g, g.a0()) + kEntryCode) != 0 ? 1 : 0);
}

// v0 = the index of the first entry with item code a0, 60 when none.
void item_table_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.a0() & 0xFF;
    uint32_t i = 0;
    while (i < kEntryCount && g.u8(sym::item_page_table + kEntrySize * i + kEntryCode) != code) i++;
    g.ret(i);
}

void item_is_class_a(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.a0() & 0xFF;
    g.ret(code == 19 || code == 35 || code == 36 || code == 37 ? 1 : 0);
}

void item_is_class_b(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.a0() & 0xFF;
    g.ret(code >= 20 && code <= 29 ? 1 : 0);
}

// v0 = 1 when the selected item may be used at this moment.
void item_usable_now(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t code = g.u8(selected_entry(g, window) + kEntryCode);
    auto answer = [&](uint32_t v) { Guest(rdram, ctx).ret(v); };
    if (call(rdram, ctx, sym::is_game_mode_17) != 0) return answer(0);
    if (call(rdram, ctx, sym::battle_flag_get) != 1) return answer(1);
    const uint32_t side_fighter = g.u32(g.u8(kBattleSide) != 0 ? kOpponentFighter : kLivePtr);
    const uint32_t facing = call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, side_fighter);
    if (call(rdram, ctx, sym::item_is_class_a, code) == 0 && call(rdram, ctx, sym::item_is_class_b, code) == 0) {
        return answer(1);
    }
    const uint32_t target = g.u32(g.u32(window + kOther) == kCombatantA ? kLivePtr : kOpponentFighter);
    if (g.u8(g.u32(target + kProcessWork5C) + 0x9C) == 2) return answer(0);
    if (g.s8(g.u32(window + kOwner) + 0x33) < 0) return answer(0);
    answer(facing != 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(item_cell_index, 0x18),
    QV_FN(item_cell_has_item, 0x4C),
    QV_FN(item_table_find, 0x4C),
    QV_FN(item_is_class_a, 0x3C),
    QV_FN(item_is_class_b, 0x30),
    QV_FN(item_usable_now, 0x138))
// clang-format on

}  // namespace game::main::menu_window
