// The move chain save menu: after a hit that ends a chain, a yes/no question
// and then side A's three saved chain slots, one of which the player picks to
// overwrite with the current chain. The menu process runs under side A's
// fighter process and sends the battle-control process on when it closes.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace chain_save_menu_detail {

// Work area of the menu process.
inline constexpr uint32_t kRow = 0x90;         // s8: selected slot row, 0-2
inline constexpr uint32_t kChoice = 0x91;      // s8: 0 yes / OK, 1 no / cancel
inline constexpr uint32_t kOwner = 0x94;       // word: the process that opened the menu
inline constexpr uint32_t kListOffset = 0x98;  // u8: added to the list window's entry

// Side A's input record.
inline constexpr uint32_t kNewButtons = 0x04;  // u16
inline constexpr uint32_t kNewStick = 0x0C;    // u16, auto-repeat applied
inline constexpr uint32_t kButtonA = 0x8000;
inline constexpr uint32_t kUp = 0x800, kDown = 0x400, kLeft = 0x200, kRight = 0x100;

inline constexpr uint32_t kSlotSize = 7;
inline constexpr uint32_t kSlotCount = 3;
inline constexpr uint32_t kChainLengthClass = 0x375;  // u8: moves in the chain minus one
inline constexpr uint32_t kCurrentChain = 0x378;      // u8 per move

inline constexpr uint32_t kSoundMove = 0x300, kSoundConfirm = 0x104;
inline constexpr uint32_t kListWindowEntry = 2;
inline constexpr uint32_t kChoiceSlot = 2, kChoiceX = 192, kChoiceY = 181;
inline constexpr uint32_t kColourOn = 0, kColourOff = 3;

inline uint32_t input(const Guest& g, uint32_t field) { return g.u16(sym::fighter_input_record + field); }

// Left or right (left tested first) toggles the choice once.
inline void toggle_choice(const Guest& g, uint8_t* rdram, MipsContext* ctx, uint32_t self) {
    const uint32_t stick = input(g, kNewStick);
    if ((stick & (kLeft | kRight)) != 0) {
        call(rdram, ctx, sym::sound_play, kSoundMove);
        g.w8(self + kChoice, g.u8(self + kChoice) ^ 1);
    }
}

// The yes/no line: the chosen side in colour 0, the other in colour 3.
inline void compose_choice(const Guest& g, uint8_t* rdram, MipsContext* ctx, uint32_t self, uint32_t format) {
    const int32_t choice = g.s8(self + kChoice);
    call(rdram, ctx, sym::text_slot_compose, kChoiceSlot, kChoiceX, kChoiceY, format, choice == 0 ? 1 : 0,
         choice != 0 ? kColourOff : kColourOn, choice == 1 ? 1 : 0, choice == 1 ? kColourOn : kColourOff);
}

}  // namespace chain_save_menu_detail

// (owner) Creates the menu process under side A's fighter process and keeps
// the owner in it; v0 = the menu process, 0 when no record was free.
void chain_menu_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace chain_save_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    const uint32_t menu = call(rdram, ctx, sym::process_create_child, g.u32(combatant::kLivePtr),
                               sym::battle_core::chain_menu_descriptor);
    if (menu != 0) g.w32(menu + kOwner, owner);
    g.ret(menu);
}

// (row, record) Stores the record's current chain into side A's slot row:
// the moves after byte 0 when the class is 1 to 4, then the move count.
void chain_slot_store(uint8_t* rdram, MipsContext* ctx) {
    using namespace chain_save_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t row = g.a0() & 0xFF;
    const uint32_t record = g.a1();
    const uint32_t n = g.u8(record + kChainLengthClass);
    const uint32_t entry = sym::chain_slots + kSlotSize * row;
    if (n >= 1 && n <= 4) {
        for (uint32_t i = 0; i <= n; i++) g.w8(entry + 1 + i, g.u8(record + kCurrentChain + i));
    }
    g.w8(entry, n + 1);
}

// The yes/no question.
void chain_save_confirm(uint8_t* rdram, MipsContext* ctx) {
    using namespace chain_save_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    toggle_choice(g, rdram, ctx, self);
    compose_choice(g, rdram, ctx, self, sym::battle_core::chain_confirm_format);
    if ((input(g, kNewButtons) & kButtonA) == 0) return;
    if (g.s8(self + kChoice) != 0) {
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::chain_menu_close);
        return;
    }
    g.w8(self + kRow, 0);
    const uint32_t list_window = g.u32(sym::process_object_list + 4 * (kListWindowEntry + g.u8(self + kListOffset)));
    if (list_window != 0) call(rdram, ctx, sym::object_destroy, list_window);
    call(rdram, ctx, sym::text_slot_compose, 6, 0, 0, sym::battle_core::chain_confirm_clear_0);
    call(rdram, ctx, sym::text_slot_compose, 7, 0, 0, sym::battle_core::chain_confirm_clear_1);
    call(rdram, ctx, sym::text_slot_compose, 1, 66, 87, sym::battle_core::chain_slots_heading, 4, 0);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::ui_panel_create_bordered, self, count.addr(), 60, 120, 168, 40, 11, 32, 32, 32, 128, 2,
             32, 32, 32, 64);
    }
    call(rdram, ctx, sym::pad_set_auto_repeat, 0x0C000C00, 10, 3, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::chain_slot_select);
}

// The slot choice: up/down picks the row, left/right OK or cancel, A ends.
void chain_slot_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace chain_save_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t value = g.u32(sym::battle_core::chain_menu_value_pair + 4);
    const uint32_t stick = input(g, kNewStick);
    if ((stick & (kUp | kDown)) != 0) {
        call(rdram, ctx, sym::sound_play, kSoundMove);
        g.w8(self + kRow, g.s8(self + kRow) + ((stick & kUp) != 0 ? -1 : 1));
    }
    toggle_choice(g, rdram, ctx, self);
    compose_choice(g, rdram, ctx, self, sym::battle_core::chain_select_format);
    const int32_t row = g.s8(self + kRow);
    if (row < 0) {
        g.w8(self + kRow, 2);
    } else if (row >= static_cast<int32_t>(kSlotCount)) {
        g.w8(self + kRow, 0);
    }
    const uint32_t names[kSlotCount] = {sym::battle_core::chain_slot_name_format_0,
                                        sym::battle_core::chain_slot_name_format_1,
                                        sym::battle_core::chain_slot_name_format_2};
    const uint32_t values[kSlotCount] = {sym::battle_core::chain_slot_value_format_0,
                                         sym::battle_core::chain_slot_value_format_1,
                                         sym::battle_core::chain_slot_value_format_2};
    const auto colour = [&](uint32_t r) {
        return g.s8(self + kRow) == static_cast<int32_t>(r) && g.s8(self + kChoice) == 0 ? kColourOn : kColourOff;
    };
    for (uint32_t r = 0; r < kSlotCount; r++) {
        const uint32_t name = call(rdram, ctx, sym::chain_slot_symbols_build, r, sym::combatant_a);
        call(rdram, ctx, sym::text_slot_compose, 3 + r, 66, 121 + 12 * r, names[r], 1, colour(r), name);
    }
    for (uint32_t r = 0; r < kSlotCount; r++) {
        call(rdram, ctx, sym::text_slot_compose, 6 + r, 122, 121 + 12 * r, values[r], 1, colour(r), value);
    }
    if ((input(g, kNewButtons) & kButtonA) == 0) return;
    call(rdram, ctx, sym::sound_play, kSoundConfirm);
    if (g.s8(self + kChoice) == 0) {
        call(rdram, ctx, sym::battle_core::chain_slot_store, g.u8(self + kRow), sym::combatant_a);
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::chain_menu_close);
}

// Clears the menu's texts and auto-repeat, sends the owner on and ends.
void chain_menu_close(uint8_t* rdram, MipsContext* ctx) {
    using namespace chain_save_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
    for (uint32_t i = 0; i < 8; i++) {
        call(rdram, ctx, sym::text_slot_compose, 1 + i, 0, 0, sym::battle_core::chain_menu_clear_texts + 4 * i);
    }
    call(rdram, ctx, sym::process_goto, g.u32(self + kOwner), sym::battle::battle_control_link_end);
    call(rdram, ctx, sym::process_destroy, self);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(battle_link_child_spawn, 0x38, chain_menu_open),
    QV_FN(chain_slot_store, 0x144),
    QV_SHARED(combo_list_window_update, 0x230, chain_save_confirm),
    QV_FN(chain_slot_select, 0x3F0),
    QV_FN(chain_menu_close, 0x104))
// clang-format on

}  // namespace game::battle_core
