// The move menus of a side: up to three lists of the moves the side owns,
// each entry marked usable or not, built from the record's move slots; against
// a turned opponent the close-range and reaction moves instead of the ordinary
// ones, with the record's action state set for the reaction. And the action
// state of a chosen reaction move.
#include <cstdint>

#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_menus_detail {

namespace rec = ::game::combatant;

// move_menu (168 bytes): +0x03 u8 entry count, +0x04 twenty entries of 8
// bytes {u8 usable, three bytes, u32 battle_move_table row}.
inline constexpr uint32_t kMenuCount = 0x03, kMenuEntries = 0x04, kEntrySize = 8, kEntryRow = 4;
inline constexpr uint32_t kMenuEntriesMax = 20;
inline constexpr uint32_t kMenu1 = sym::battle_core::battle_menu_choice_data;  // move_menu_1
inline constexpr uint32_t kMenu2 = sym::battle_core::command_list_b;           // move_menu_2
inline constexpr uint32_t kMenu3 = sym::battle_core::command_list_c;           // move_menu_3

// battle_move_table row (28 bytes): +0x06 stamina cost, +0x09 move class,
// +0x10 kind (moves 37-56: 0 or 1; moves 65-77: the reaction kind).
inline constexpr uint32_t kRowSize = 28, kRowCost = 0x06, kRowClass = 0x09, kRowKind = 0x10;
// The per-class gates of the record (s16, + 2 x class): negative bars the class.
inline constexpr uint32_t kClassGates = 0x2BC;
// Close and reaction moves need the fighters closer than this.
inline constexpr float kCloseDistance = 20.0f;

inline uint32_t row_of(uint32_t move) { return sym::battle_move_table + kRowSize * move; }
inline bool owned(const Guest& g, uint32_t record, uint32_t move) {
    return g.u8(record + rec::kMoveSlots + rec::kMoveSlotSize * move + rec::kSlotUsable) == 1;
}
inline bool class_open(const Guest& g, uint32_t record, uint32_t cls) {
    return g.s16(record + kClassGates + 2 * cls) >= 0;
}
inline bool affordable(const Guest& g, uint32_t record, uint32_t row) {
    return g.s16(record + rec::kStamina) >= static_cast<int32_t>(g.u8(row + kRowCost));
}
inline bool close_enough(const Guest& g) { return g.f32(records::kBattleDistance) < kCloseDistance; }
// The turned state of a record's flag word (bits 19-20).
inline uint32_t turned_state(const Guest& g, uint32_t record) {
    return (g.u32(record + rec::kFlags) & rec::kFlagTurnedMask) >> rec::kFlagTurnedShift;
}

// The two passes of every fill: the owned moves of [first, last] whose row
// passes `listed` are listed in order, then the count and an entry {usable,
// row} per listed move are written to the menu. With `keep_when_empty` an
// empty list leaves the menu as it was.
template <typename Listed, typename Usable>
void fill(const Guest& g, uint32_t record, uint32_t menu, uint32_t first, uint32_t last, bool keep_when_empty,
          Listed listed, Usable usable) {
    uint32_t rows[kMenuEntriesMax];
    uint32_t n = 0;
    for (uint32_t move = first; move <= last && n < kMenuEntriesMax; move++) {
        const uint32_t row = row_of(move);
        if (listed(row) && owned(g, record, move)) rows[n++] = row;
    }
    if (n == 0 && keep_when_empty) return;
    g.w8(menu + kMenuCount, n);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t entry = menu + kMenuEntries + kEntrySize * i;
        g.w8(entry, usable(rows[i]) ? 1 : 0);
        g.w32(entry + kEntryRow, rows[i]);
    }
}

inline bool any_row(uint32_t) { return true; }

// Menus 1 and 2: every owned move of the range, usable when its class is one
// of the two from `first_class` and that class's gate is open.
inline void fill_by_class(const Guest& g, uint32_t r, uint32_t menu, uint32_t first, uint32_t last,
                          uint32_t first_class) {
    fill(g, r, menu, first, last, false, any_row, [&](uint32_t row) {
        const uint32_t cls = g.u8(row + kRowClass);
        return (cls == first_class || cls == first_class + 1) && class_open(g, r, cls);
    });
}

}  // namespace move_menus_detail

// (record) move_menu_1 from moves 0-13: usable by the gate of class 0 or 1.
void move_menu_fill_1(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    fill_by_class(g, g.a0(), kMenu1, 0, 13, 0);
}

// (record) move_menu_2 from moves 14-33: usable by the gate of class 2 or 3.
void move_menu_fill_2(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    fill_by_class(g, g.a0(), kMenu2, 14, 33, 2);
}

// (record) move_menu_3 from moves 37-56 of the kind given by bit 28 of the
// second flag word, usable when affordable; kept as it was when none is owned.
void move_menu_fill_3a(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t half = (g.u32(r + rec::kFlags2) & rec::kFlags2MenuHalf) != 0 ? 1 : 0;
    fill(
        g, r, kMenu3, 37, 56, true, [&](uint32_t row) { return g.u8(row + kRowKind) == half; },
        [&](uint32_t row) { return affordable(g, r, row); });
}

// (record) move_menu_3 from moves 57-61, usable when affordable; kept as it
// was when none is owned.
void move_menu_fill_3b(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    fill(g, r, kMenu3, 57, 61, true, any_row, [&](uint32_t row) { return affordable(g, r, row); });
}

// (record) move_menu_2 from the close moves 62-64, usable when affordable and
// the fighters are closer than 20.
void move_menu_fill_close(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    fill(g, r, kMenu2, 62, 64, false, any_row, [&](uint32_t row) { return affordable(g, r, row) && close_enough(g); });
}

// (record) The reaction to the opponent's turn: the action state by the
// opponent's turned state and whether it faces this side, and move_menu_3
// from the reaction moves 65-76 of the matching kind, usable when affordable,
// close enough and the opposing fighter is not of kind 244, 245 or 246; kept
// as it was when none is owned.
void move_menu_fill_reaction(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t opposing = g.u32(r == sym::combatant_a ? rec::kOpponentFighterPtr : rec::kLivePtr);
    const uint32_t turned = turned_state(g, rec::other_record(r));
    const bool faced = call(rdram, ctx, sym::battle_core::combatant_is_faced_by_opponent, r) != 0;
    uint32_t state, kind;
    if (turned == 1) {
        state = faced ? 5 : 4;
        kind = faced ? 9 : 7;
    } else {
        state = faced ? 6 : 7;
        kind = faced ? 8 : 10;
    }
    g.w8(r + rec::kActionState, state);
    const uint32_t opposing_kind = g.u16(opposing + records::kProcKind);
    const bool kind_allowed = opposing_kind != 244 && opposing_kind != 245 && opposing_kind != 246;
    fill(
        g, r, kMenu3, 65, 76, true, [&](uint32_t row) { return g.u8(row + kRowKind) == kind; },
        [&](uint32_t row) { return affordable(g, r, row) && close_enough(g) && kind_allowed; });
}

// (record) The record's menus: with bit 31 of the second flag word only the
// third menu (moves 57-61 with bit 28, else 37-56); else the first two menus
// while the opponent is not turned, or the close and reaction menus.
void move_menus_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_menus_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t flags2 = g.u32(r + rec::kFlags2);
    if ((flags2 & rec::kFlags2MenuSet) != 0) {
        call(rdram, ctx,
             (flags2 & rec::kFlags2MenuHalf) != 0 ? sym::battle_core::move_menu_fill_3b
                                                  : sym::battle_core::move_menu_fill_3a,
             r);
        return;
    }
    if (turned_state(g, rec::other_record(r)) == 0) {
        call(rdram, ctx, sym::battle_core::move_menu_fill_1, r);
        call(rdram, ctx, sym::battle_core::move_menu_fill_2, r);
    } else {
        call(rdram, ctx, sym::battle_core::move_menu_fill_close, r);
        call(rdram, ctx, sym::battle_core::move_menu_fill_reaction, r);
    }
}

// (record) The action state of a chosen reaction: 12 for moves 20-29, else 11.
void combatant_set_reaction_state(uint8_t* rdram, MipsContext* ctx) {
    namespace rec = ::game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t move = g.u8(r + rec::kMoveIndex);
    g.w8(r + rec::kActionState, move >= 20 && move <= 29 ? 12 : 11);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(move_menu_fill_1, 0xF8),
    QV_FN(move_menu_fill_2, 0x108),
    QV_FN(move_menu_fill_3a, 0x134),
    QV_FN(move_menu_fill_3b, 0xEC),
    QV_FN(move_menu_fill_close, 0x10C),
    QV_FN(move_menu_fill_reaction, 0x22C),
    QV_FN(move_menus_build, 0xB8),
    QV_FN(combatant_set_reaction_state, 0x40))
// clang-format on

}  // namespace game::battle_core
