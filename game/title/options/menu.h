// What the title's small menus share: the buttons, the pad reads, the handler
// switch, the submenu cursor with its wrap and frame, the row marks and the
// end of a process held in a word.
#pragma once

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"

namespace game::title::options {

// Buttons of title_pad_pressed and stick bits of title_stick_pressed.
constexpr uint32_t kConfirm = 0xB000;  // A, Z or START
constexpr uint32_t kBack = 0x4000;     // B
constexpr uint32_t kUp = 0x0800;
constexpr uint32_t kDown = 0x0400;

// Text slot x that centres a line on the screen.
constexpr uint32_t kCentred = 2000;

// Row of the submenu shown.
constexpr uint32_t kCursor = sym::title::title_submenu_cursor;
// y of a submenu's first row; rows lie 10 apart.
constexpr uint32_t kMenuTop = 138;

// Format arguments of a row text: the row of the current value, the others.
constexpr uint32_t kRowCurrent = 2;
constexpr uint32_t kRowOther = 6;

inline uint32_t pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_pad_pressed) & 0xFFFF;
}

inline uint32_t stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_stick_pressed) & 0xFFFF;
}

inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Ends the process held in a word and clears the word; a word left at 0 by a
// failed creation holds no process to end.
inline void destroy_held(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    Guest g(rdram, ctx);
    const uint32_t p = g.u32(word);
    if (p != 0) call(rdram, ctx, sym::process_destroy, p);
    g.w32(word, 0);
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
