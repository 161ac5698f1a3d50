// The end of the battle command process's handler chain: the two direction
// pickers after the direction markers, the reaction decision, the taking of a
// technique list entry alone or as the next move of a sequence, the command
// already chosen for a computer-driven fighter, the fade-out of a withdrawn
// menu, and the three handlers that close the process. Every path writes the
// chosen command into the acting fighter's record (action state, move index,
// move row) and destroys the process.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace command_close_detail {

namespace cm = ::game::battle::command_menu;
namespace rec = ::game::combatant;
namespace obj = ::game::boot::display_object;

// Command status byte +0x31 of a record: the stage code in the low three
// bits, bit 7 set once a command is given.
inline constexpr uint32_t kStatusByte = rec::kFlags + 1;
inline constexpr uint32_t kStatusKeep = 0xF8, kStatusGiven = 0x80;

// Action states the handlers store.
inline constexpr uint32_t kStateSequencePick = 9, kStateSequence = 10, kStateTechniqueA = 11, kStateTechniqueB = 12;
inline constexpr uint32_t kStateDirection = 14;

// The frame the list takes and the reaction decision wait for.
inline constexpr uint32_t kTakeFrames = 32;
// The blink of the chosen row's label in the reaction decision.
inline constexpr uint32_t kBlinkBit = 4;

// The pickers: label sub-image of the flying caption, the number of entries
// and the cursor that B leaves for the reaction menu.
struct Picker {
    uint32_t label;
    int32_t count;
    bool back_needs_facing;
    uint32_t back_cursor;
};
inline constexpr Picker kRingPicker = {12, 8, true, 2};
inline constexpr Picker kPairPicker = {15, 2, false, 0};

// Rows of a list page.
inline constexpr uint32_t kPageRows = 5;
// A move table row: 28 bytes, its own move index at +0x0A.
inline constexpr uint32_t kMoveRowSize = 28, kMoveRowIndex = 0x0A;

// Text slots cleared when a command is given.
inline constexpr uint32_t kTextSlots = 10;

// The fade-out of a withdrawn menu: alpha step, and the alpha of bar 0 below
// which the process ends.
inline constexpr uint32_t kSlotAlpha = 0x0B, kFadeStep = 16, kFadeEnd = 17;
inline constexpr uint32_t kMarkCount = 2;

// battle_phase after a cancelled command.
inline constexpr uint32_t kPhaseCancelled = 5;
inline constexpr uint32_t kLastControllerSide = 2;
inline constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;

// Guest symbols of the command menu's globals.
inline constexpr uint32_t kListMode = sym::battle::battle_menu_choice_mode;
inline constexpr uint32_t kSequencePicks = sym::battle::battle_choice_three_lines;
inline constexpr uint32_t kMenuInUse = sym::battle::menu_start_gate_byte;
inline constexpr uint32_t kControllerMenu = sym::battle::battle_menu_active;
inline constexpr uint32_t kAuxProcess = sym::battle::battle_aux_process;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t side_code(const Guest& g, uint32_t process) { return g.u8(g.u32(process + cm::kModel) + cm::kModelSide); }

// The record of the commanding fighter's side: combatant_a for side codes 0
// and 2, combatant_b for any other.
uint32_t side_record(const Guest& g, uint32_t process) {
    const uint32_t side = side_code(g, process);
    return side == 0 || side == 2 ? sym::combatant_a : sym::combatant_b;
}

uint32_t move_row(uint32_t move) { return sym::battle_move_table + kMoveRowSize * move; }

// The list entry under the cursor: five rows per page, pages counted from 1.
uint32_t list_entry(const Guest& g, uint32_t process) {
    const int32_t page = g.s8(process + cm::kPage), cursor = g.s8(process + cm::kCursor);
    const uint32_t index =
        static_cast<uint32_t>(page * static_cast<int32_t>(kPageRows) + cursor - static_cast<int32_t>(kPageRows)) & 0xFF;
    return g.u32(process + cm::kListTable) + cm::list_table::entries + cm::list_table::entry_size * index;
}

bool waiting(const Guest& g, uint32_t process) { return g.u16(process + cm::kFrames) < kTakeFrames; }

// The move row of the list entry under the cursor and its move index go into
// the record.
void take_entry_move(const Guest& g, uint32_t process, uint32_t record) {
    const uint32_t row = g.u32(list_entry(g, process) + cm::list_table::entry_move_row);
    g.w32(record + rec::kMoveRow, row);
    g.w8(record + rec::kMoveIndex, g.u8(row + kMoveRowIndex));
}

void picker_frame(uint8_t* rdram, MipsContext* ctx, const Picker& p) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t pad = g.u32(process + cm::kPad);
    call(rdram, ctx, sym::battle::menu_chosen_pair_fly, process, objects, p.label);

    int32_t cursor = g.s8(process + cm::kCursor);
    const uint32_t dirs = g.u16(pad + cm::kPadDirections);
    if ((dirs & cm::kDirRight) != 0) {
        cursor = static_cast<int8_t>(cursor - 1);
        if (cursor == -1) cursor = p.count - 1;
        call(rdram, ctx, sym::sound_play, cm::kSoundPanelMove);
    } else if ((dirs & cm::kDirLeft) != 0) {
        cursor = static_cast<int8_t>(cursor + 1);
        call(rdram, ctx, sym::sound_play, cm::kSoundPanelMove);
    }
    g.w8(process + cm::kCursor, static_cast<uint32_t>(cursor % p.count));
    call(rdram, ctx, sym::battle::menu_ring_highlight, process, objects);

    if ((g.u16(pad + cm::kPadPressed) & cm::kButtonB) != 0 &&
        (!p.back_needs_facing || g.u8(process + cm::kFacing) != 0)) {
        call(rdram, ctx, sym::process_destroy_objects, process);
        g.w8(process + cm::kCursor, p.back_cursor);
        go(rdram, ctx, process, sym::battle::battle_reaction_menu_open);
    }
    if ((g.u16(pad + cm::kPadPressed) & cm::kButtonA) != 0) {
        call(rdram, ctx, sym::sound_play, cm::kSoundRowTaken);
        go(rdram, ctx, process, sym::battle::battle_command_direction_confirm);
    }
}

// Releases the pads and the menu globals of a controller side.
void release_controller_side(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (side_code(g, process) > kLastControllerSide) return;
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    g.w8(kMenuInUse, 0);
    g.w32(kControllerMenu, 0);
}

void mark_given(const Guest& g, uint32_t record) {
    g.w8(record + kStatusByte, (g.u8(record + kStatusByte) & kStatusKeep) | kStatusGiven);
}

}  // namespace command_close_detail

// (process, objects) The eight-way direction picker: the caption flies, the
// stick steps the cursor round the ring (right back, left on), B returns to
// the reaction menu when the facing flag allows it, A confirms.
void battle_command_ring_select(uint8_t* rdram, MipsContext* ctx) {
    command_close_detail::picker_frame(rdram, ctx, command_close_detail::kRingPicker);
}

// (process, objects) The two-way direction picker; B always returns.
void battle_command_pair_select(uint8_t* rdram, MipsContext* ctx) {
    command_close_detail::picker_frame(rdram, ctx, command_close_detail::kPairPicker);
}

// (process) The picked direction: action state 14 with the cursor as the
// move index and the process's word +0xB0 as the row.
void battle_command_direction_confirm(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t own = g.u32(process + cm::kRecord);
    g.w32(own + rec::kMoveRow, g.u32(process + cm::kListTable));
    g.w8(own + rec::kActionState, kStateDirection);
    g.w8(own + rec::kMoveIndex, g.u8(process + cm::kCursor));
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) The reaction decision: the chosen row's label blinks until the
// frame counter reaches 32, then the row sets the own record's action state.
void func_80239A5C_110397C(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t frames = g.u16(process + cm::kFrames);
    if (frames < kTakeFrames) {
        const int32_t cursor = g.s8(process + cm::kCursor);
        const uint32_t label = g.u32(g.u32(sym::battle::menu_labels) + static_cast<uint32_t>(4 * cursor));
        g.w8(label + obj::shown, (frames & kBlinkBit) != 0 ? 0 : 1);
        return;
    }
    const uint32_t own = g.u32(process + cm::kRecord);
    const bool flagged = (g.u32(own + rec::kFlags2) & rec::kFlagBit31) != 0;
    switch (g.u8(process + cm::kCursor)) {
        case 0:
            if (flagged) {
                g.w8(own + rec::kActionState, 18);
            } else {
                g.w8(own + rec::kActionState, (g.u32(own + rec::kFlags) & rec::kFlagEndPoseMask) == 0 ? 13 : 14);
            }
            break;
        case 1: g.w8(own + rec::kActionState, flagged ? 16 : 15); break;
        case 2: g.w8(own + rec::kActionState, flagged ? 17 : 14); break;
        case 3:
        case 4: g.w32(own + rec::kMoveRow, move_row(g.u8(own + rec::kMoveIndex))); break;
        default: g.w8(own + rec::kActionState, 13); break;
    }
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) A technique taken from the paged list: its row and move index
// into the side record, the action state from the move.
void battle_command_technique_take(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (waiting(g, process)) return;
    const uint32_t record = side_record(g, process);
    take_entry_move(g, process, record);
    call(rdram, ctx, sym::battle_core::combatant_set_state_from_move, record);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) The sequence's last moves again.
void battle_command_sequence_repeat(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::chain_end_here, side_record(g, process));
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) A technique taken as the next move of a sequence being built:
// action state 9; the first pick sets the sequence up.
void battle_command_sequence_pick(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (waiting(g, process)) return;
    const uint32_t record = side_record(g, process);
    take_entry_move(g, process, record);
    g.w8(record + rec::kActionState, kStateSequencePick);
    if (g.u8(kListMode) == cm::kListModeSequenceFirst) call(rdram, ctx, sym::chain_begin, record, 0, 1);
    g.w8(kListMode, cm::kListModeSequence);
    g.w8(kSequencePicks, g.u8(kSequencePicks) + 1);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) A ready-made sequence taken: action state 10, the sequence under
// the cursor set up.
void battle_command_sequence_take(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (waiting(g, process)) return;
    const uint32_t record = side_record(g, process);
    g.w8(record + rec::kActionState, kStateSequence);
    call(rdram, ctx, sym::chain_begin, record, g.u8(process + cm::kCursor), 0);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) The command already chosen for a computer-driven fighter: a
// sequence is set up, a technique of both fighters starts at once, any other
// move gets its row.
void battle_command_computer_apply(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t record = side_record(g, process);
    const uint32_t state = g.u8(record + rec::kActionState);
    if (state == kStateSequence) {
        call(rdram, ctx, sym::chain_begin, record, g.u8(record + rec::kMoveIndex), 0);
        go(rdram, ctx, process, sym::battle::battle_command_close);
        return;
    }
    if (state == kStateTechniqueA || state == kStateTechniqueB) {
        const uint32_t own = g.u32(process + cm::kRecord);
        const uint32_t own_state = g.u8(own + rec::kActionState);
        if (own_state == kStateTechniqueA || own_state == kStateTechniqueB) {
            g.w8(kTechniqueGo, 1);
            mark_given(g, own);
        }
        go(rdram, ctx, process, sym::battle::battle_command_end);
        return;
    }
    g.w32(record + rec::kMoveRow, move_row(g.u8(record + rec::kMoveIndex)));
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process, objects) The withdrawn menu fades: both cursor marks hidden, the
// bars and labels lose 16 of alpha a frame until bar 0 is below 17.
void battle_command_menu_fade_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t mark0 = g.u32(objects), mark1 = g.u32(objects + 4);
    g.w8(mark1 + obj::shown, 0);
    g.w8(mark0 + obj::shown, g.u8(mark1 + obj::shown));
    const uint32_t bars = g.u32(sym::battle::menu_bars), labels = g.u32(sym::battle::menu_labels);
    const int32_t rows = g.s8(process + cm::kRows);
    for (int32_t i = 0; i < rows; i++) {
        for (uint32_t entry : {bars, labels}) {
            const uint32_t slot = g.u32(g.u32(entry + 4 * static_cast<uint32_t>(i)) + obj::slot);
            g.w8(slot + kSlotAlpha, g.u8(slot + kSlotAlpha) - kFadeStep);
        }
    }
    if (g.u8(g.u32(g.u32(bars) + obj::slot) + kSlotAlpha) < kFadeEnd) {
        go(rdram, ctx, process, sym::battle::battle_command_end_cancelled);
    }
}

// (process) A command was given: the own record's status marks it, the menu
// texts are cleared.
void battle_command_close(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    mark_given(g, g.u32(process + cm::kRecord));
    call(rdram, ctx, sym::text_slots_clear, kTextSlots);
    go(rdram, ctx, process, sym::battle::battle_command_end);
}

// (process) The process ends; a controller side's pads and menu globals are
// released.
void battle_command_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    release_controller_side(rdram, ctx, process);
    g.w32(kAuxProcess, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process) The process ends without a command: battle phase 5, the own
// record's command bit cleared.
void battle_command_end_cancelled(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_close_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::battle_phase, kPhaseCancelled);
    const uint32_t own = g.u32(process + cm::kRecord);
    g.w8(own + kStatusByte, g.u8(own + kStatusByte) & kStatusKeep);
    release_controller_side(rdram, ctx, process);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_command_ring_select, 0x154),
    QV_FN(battle_command_pair_select, 0x11C),
    QV_FN(battle_command_direction_confirm, 0x44),
    QV_FN(func_80239A5C_110397C, 0x174),
    QV_FN(battle_command_technique_take, 0xBC),
    QV_FN(battle_command_sequence_repeat, 0x68),
    QV_FN(battle_command_sequence_pick, 0x108),
    QV_FN(battle_command_sequence_take, 0x84),
    QV_FN(battle_command_computer_apply, 0x120),
    QV_FN(battle_command_menu_fade_out, 0xE8),
    QV_FN(battle_command_close, 0x50),
    QV_FN(battle_command_end, 0x68),
    QV_FN(battle_command_end_cancelled, 0x80))
// clang-format on

}  // namespace game::battle
