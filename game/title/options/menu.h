// What the title's small menus share: the submenu cursor with its wrap and
// frame, the row marks and the end of a process held in a word.
#pragma once

#include "title/common.h"

namespace game::title::options {

// Row of the submenu shown.
constexpr uint32_t kCursor = sym::title::title_submenu_cursor;
// y of a submenu's first row; rows lie 10 apart.
constexpr uint32_t kMenuTop = 138;

// Format arguments of a row text: the row of the current value, the others.
constexpr uint32_t kRowCurrent = 2;
constexpr uint32_t kRowOther = 6;

// Ends the process held in a word and clears the word; a word left at 0 by a
// failed creation holds no process to end.
inline void destroy_held(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    Guest g(rdram, ctx);
    const uint32_t p = g.u32(word);
    if (p != 0) call(rdram, ctx, sym::process_destroy, p);
    g.w32(word, 0);
}

// The title's lettering and the menu's second backdrop go (a word left at 0
// by a failed creation holds nothing to destroy), and the save screen's helper
// process is made into title_save_child.
inline void save_screen_child_create(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    destroy_held(rdram, ctx, sym::title::title_sprite_panel_process);
    destroy_held(rdram, ctx, sym::title::title_menu_backdrops + 4);
    g.w32(sym::title::title_save_child,
          call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d));
}

// The cursor row after this frame's stick: up and down each step once and
// wrap round rows 0 to last.
inline uint32_t wrap_row(uint8_t* rdram, MipsContext* ctx, uint32_t row, uint32_t last) {
    if (stick_pressed(rdram, ctx) & kUp) row = row == 0 ? last : row - 1;
    if (stick_pressed(rdram, ctx) & kDown) row = row == last ? 0 : row + 1;
    return row;
}

// A wrapping submenu's frame up to its choice: the stick moves the cursor,
// the cursor text goes to slot 0 at (x, row y), and Back returns to the main
// menu. Answers the row when Confirm is pressed, else -1.
inline int32_t submenu_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t last, uint32_t x,
                             uint32_t cursor_text) {
    Guest g(rdram, ctx);
    const uint32_t row = wrap_row(rdram, ctx, g.u8(kCursor), last);
    g.w8(kCursor, row);
    call(rdram, ctx, sym::text_slot_compose, 0, x, kMenuTop + 10 * (row & 0xFF), cursor_text);
    if (pad_pressed(rdram, ctx) & kBack) go(rdram, ctx, process, sym::title::title_menu_reopen);
    if ((pad_pressed(rdram, ctx) & kConfirm) == 0) return -1;
    return g.u8(kCursor);
}

}  // namespace game::title::options
