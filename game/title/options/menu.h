// What the title's small menus share: the pad reads, the text slot composer,
// the scene request and the handler switch of the title process.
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

// Row of the submenu shown.
constexpr uint32_t kCursor = sym::title::title_submenu_cursor;

// Text slot x that centres a line on the screen.
constexpr uint32_t kCentred = 2000;

// Format arguments of a row text: the row of the current value, the others.
constexpr uint32_t kRowCurrent = 2;
constexpr uint32_t kRowOther = 6;

inline uint32_t pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_pad_pressed) & 0xFFFF;
}

inline uint32_t stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_stick_pressed) & 0xFFFF;
}

inline void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text) {
    call(rdram, ctx, sym::text_slot_compose, slot, x, y, text);
}

// A text with one format argument.
inline void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text,
                    uint32_t arg) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, x).a(2, y).a(3, text).a(4, arg).call(sym::text_slot_compose);
}

inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// A scene transition of the given kind with fade-in and fade-out style 1.
inline void scene_request(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene) {
    GuestCall c(rdram, ctx);
    c.a(0, kind).a(1, scene).a(2, 1).a(3, 1).a(4, 0).call(sym::func_8012FE50_1028620);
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

}  // namespace game::title::options
