// The command menu's presets: each fixes the label pictures, rows, bar kind
// and layout of one menu and builds its panel; the small tests of the two
// fighters' records that decide which rows a menu offers; and the one-shot
// gate of the command start.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"

namespace game::battle {

namespace menu_presets_detail {

namespace cm = ::game::battle::command_menu;
namespace rec = ::game::combatant;

inline constexpr uint32_t kLowFlagByte = rec::kFlags + 3;  // bits 7..0 of the flag word
inline constexpr uint32_t kLowFlagBit7 = 0x80;
inline constexpr int32_t kTierTwo = 200;

// The bar-kind indices of menu_bar_kinds: label menus and lists.
inline constexpr uint32_t kBarKindLabels = 0, kBarKindLists = 1;

// Copies a preset's label bytes to a stack frame, sets the row count and
// builds the panel from the copy (starting `from` bytes into it).
void build(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t labels, uint32_t bytes,
           uint32_t from, uint32_t rows, uint32_t layout) {
    Guest g(rdram, ctx);
    GuestFrame copy(ctx, 8);
    for (uint32_t k = 0; k < bytes; k++) g.w8(copy.addr(k), g.u8(labels + k));
    g.w8(process + cm::kNewRows, rows);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, copy.addr(from)).a(3, kBarKindLabels).stack(4, layout);
    c.call(sym::battle::menu_panel_build);
}

// A list preset: the list's kind and table, its entry count, the rows of the
// page already chosen, and a list panel without labels.
void build_list(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t table) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.w8(process + cm::kListKind, kind);
    g.w32(process + cm::kListTable, table);
    g.w8(process + cm::kListEntries, g.u8(table + cm::list_table::count));
    g.w8(process + cm::kNewRows, call(rdram, ctx, sym::battle::menu_page_row_count, process));
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, 0).a(3, kBarKindLists).stack(4, cm::kLayoutList);
    c.call(sym::battle::menu_panel_build);
}

bool state_bits_set(const Guest& g, uint32_t record) {
    return (g.u32(record + rec::kFlags) & rec::kFlagEndPoseMask) != 0;
}

}  // namespace menu_presets_detail

// (process) -> the open choices of the horizontal pair: bit 1 while the acting
// record's word +0x38 has bit 31 clear, bit 0 while the fighter faces the
// axis and bit 7 of the record's flag word is clear.
void menu_pair_open_mask(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = g.u32(process + cm::kRecord);
    uint32_t mask = 0;
    if ((g.u32(record + rec::kFlags2) & rec::kFlagBit31) == 0) mask |= cm::kOpenLeft;
    if (g.u8(process + cm::kFacing) != 0 && (g.u8(record + kLowFlagByte) & kLowFlagBit7) == 0) mask |= cm::kOpenRight;
    g.ret(mask);
}

// (process) -> 1 when the acting record's attack gauge is full, the page is
// not negative and the right choice is open.
void menu_tier_full_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = g.u32(process + cm::kRecord);
    const bool full = g.u16(record + rec::kPowerMax) == g.u16(record + rec::kPower);
    g.ret(full && g.s8(process + cm::kPage) >= 0 && (g.u8(process + cm::kOpenChoices) & cm::kOpenRight) != 0 ? 1 : 0);
}

// (process) -> 1 when the acting record's attack gauge is at 200 or more.
void menu_tier_at_200(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    g.ret(g.s16(g.u32(g.a0() + cm::kRecord) + rec::kPower) >= kTierTwo ? 1 : 0);
}

// (process) -> 1 when the two-bit state (bits 19-20) of the acting record's
// flag word is not 0.
void menu_own_state_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    g.ret(state_bits_set(g, g.u32(g.a0() + cm::kRecord)) ? 1 : 0);
}

// (process) -> 1 when bit 31 of the acting record's word +0x38 is set.
void menu_own_flag38_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    g.ret((g.u32(g.u32(g.a0() + cm::kRecord) + rec::kFlags2) & rec::kFlagBit31) != 0 ? 1 : 0);
}

// (process) -> 1 when the two-bit state of the other record's flag word is
// not 0.
void menu_other_state_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    g.ret(state_bits_set(g, g.u32(g.a0() + cm::kOtherRecord)) ? 1 : 0);
}

// -> 1 when the command menu was free, taking it; 0 while it is in use.
void menu_start_gate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::battle::menu_start_gate_byte) != 0) {
        g.ret(0);
        return;
    }
    g.w8(sym::battle::menu_start_gate_byte, 1);
    g.ret(1);
}

// (process, list) The top menu: a horizontal pair.
void menu_preset_top_pair(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    build(rdram, ctx, g.a0(), g.a1(), sym::battle::menu_label_bytes_top_pair, 2, 0, 2, cm::kLayoutPair);
}

// (process, list) Two label rows.
void menu_preset_two_rows(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    build(rdram, ctx, g.a0(), g.a1(), sym::battle::menu_label_bytes_two_rows, 2, 0, 2, cm::kLayoutLabels);
}

// (process, list) Two label rows, and a third once the sequence being built
// has two picks.
void menu_preset_extra_row(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    const uint32_t rows = g.u8(sym::battle::battle_choice_three_lines) < 2 ? 2 : 3;
    build(rdram, ctx, g.a0(), g.a1(), sym::battle::menu_label_bytes_extra_row, 3, 0, rows, cm::kLayoutLabels);
}

// (process, list) The category menu, by the fighters' states: the last label
// alone when the acting record's +0x38 flag is set, the last two when the
// other record's state is set, the first three from an attack gauge of 200,
// else the first two.
void menu_preset_by_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    uint32_t rows = 2, from = 0;
    if (call(rdram, ctx, sym::battle::menu_own_flag38_test, process) != 0) {
        rows = 1;
        from = 4;
    } else if (call(rdram, ctx, sym::battle::menu_other_state_test, process) != 0) {
        from = 3;
    } else if (call(rdram, ctx, sym::battle::menu_tier_at_200, process) != 0) {
        rows = 3;
    }
    build(rdram, ctx, process, list, sym::battle::menu_label_bytes_by_state, 5, from, rows, cm::kLayoutLabels);
}

// (process, list) The technique lists, on the page in +0xA1.
void menu_preset_list_a(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    build_list(rdram, ctx, cm::kListKindA, sym::battle_core::battle_menu_choice_data);
}

void menu_preset_list_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    build_list(rdram, ctx, cm::kListKindB, sym::battle_core::command_list_b);
}

void menu_preset_list_c(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    build_list(rdram, ctx, cm::kListKindC, sym::battle_core::command_list_c);
}

// (process, list) Two label rows with the page reset, so that no row text is
// composed for them.
void menu_preset_two_rows_no_text(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_presets_detail;
    Guest g(rdram, ctx);
    g.w8(g.a0() + cm::kPage, 0);
    build(rdram, ctx, g.a0(), g.a1(), sym::battle::menu_label_bytes_two_rows_no_text, 2, 0, 2, cm::kLayoutLabels);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(menu_pair_open_mask, 0x44),
    QV_FN(menu_tier_full_test, 0x44),
    QV_FN(menu_tier_at_200, 0x28),
    QV_FN(menu_own_state_test, 0x2C),
    QV_FN(menu_own_flag38_test, 0x28),
    QV_FN(menu_other_state_test, 0x3C),
    QV_FN(menu_start_gate, 0x30),
    QV_FN(menu_preset_top_pair, 0x44),
    QV_FN(menu_preset_two_rows, 0x40),
    QV_FN(menu_preset_extra_row, 0x5C),
    QV_FN(menu_preset_by_state, 0xF8),
    QV_FN(menu_preset_list_a, 0x60),
    QV_FN(menu_preset_list_b, 0x60),
    QV_FN(menu_preset_list_c, 0x60),
    QV_FN(menu_preset_two_rows_no_text, 0x44))
// clang-format on

}  // namespace game::battle
