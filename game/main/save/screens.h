// What the save, load, copy and two-pak screens share: the pad input they
// read, the answers the message scripts leave, the pak directories by pak
// choice and the shorthand for the message and text calls.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main::save_screens {

// Buttons of a pad record: A, Z or Start confirm; the stick moves the list.
constexpr uint32_t kConfirm = 0xB000;
constexpr uint32_t kStickUp = 0x0800;
constexpr uint32_t kStickDown = 0x0400;
// Auto-repeat of the D-pad's and the stick's up and down and the C buttons.
constexpr uint32_t kRepeatMask = 0x0C000C0C;
constexpr uint32_t kRepeatDelay = 10;
constexpr uint32_t kRepeatInterval = 2;

// The status that clears the list window without drawing anything.
constexpr uint32_t kListClear = 255;
constexpr uint32_t kEntrySize = 8;

inline uint32_t pad(uint32_t controller) { return sym::pad_record + 32 * controller; }
inline uint32_t pressed(const Guest& g, uint32_t controller) { return g.u16(pad(controller) + 4); }
inline uint32_t stick(const Guest& g, uint32_t controller) { return g.u16(pad(controller) + 12); }
inline bool confirmed(const Guest& g, uint32_t controller) { return (pressed(g, controller) & kConfirm) != 0; }

// The answers of the message scripts after a question.
inline uint32_t message_choice(const Guest& g) { return g.u16(sym::game_state + 0x352); }
inline uint32_t message_choice_b(const Guest& g) { return g.u16(sym::game_state + 0x354); }

// The directory of pak choice k (0 pak 1, 1 pak 2), from the pointer pair.
inline uint32_t directory_of(const Guest& g, uint32_t k) { return g.u32(sym::pak_directory_pointers + 4 * (k & 1)); }

inline bool message_active(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::message_is_idle) == 0; }
inline void say(uint8_t* rdram, MipsContext* ctx, uint32_t text) { call(rdram, ctx, sym::message_set_if_idle, text); }

inline void auto_repeat_set(uint8_t* rdram, MipsContext* ctx, uint32_t controller) {
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, controller);
}

// The list window of a side: rows of a view, a status message or nothing.
inline void list_window(uint8_t* rdram, MipsContext* ctx, uint32_t side, uint32_t status, uint32_t view) {
    call(rdram, ctx, sym::func_8014307C_103B84C, side, status, view);
}

// The start of every frame of the screens: true when the frame ends here,
// while a message runs or while a list scroll runs. The save and load screens
// dim all four row windows during a scroll, the copy and two-pak screens the
// rows of the scrolling side, whose scroll they check too.
enum class ScrollDim { all_rows, side_rows };
inline bool frame_held(uint8_t* rdram, MipsContext* ctx, ScrollDim dim) {
    if (message_active(rdram, ctx)) return true;
    Guest g(rdram, ctx);
    const uint32_t busy[2] = {sym::list_busy_a, sym::list_busy_b};
    const uint32_t sides = dim == ScrollDim::all_rows ? 1 : 2;
    for (uint32_t s = 0; s < sides; s++) {
        if (g.u8(busy[s]) != 1) continue;
        if (dim == ScrollDim::all_rows) {
            call(rdram, ctx, sym::row_windows_dim_all);
        } else {
            call(rdram, ctx, sym::list_rows_dim, s);
        }
        if (call(rdram, ctx, sym::list_scroll_step) != 0) g.w8(busy[s], 0);
        return true;
    }
    return false;
}

// A frame of choosing from a list: the cursor of side 0 or 1 moves on the
// stick of a controller over `count` entries of a directory, and the row
// under it is lit.
inline void list_choose(uint8_t* rdram, MipsContext* ctx, uint32_t side, uint32_t controller, uint32_t count,
                        uint32_t dir) {
    Guest g(rdram, ctx);
    if (side == 0) {
        call(rdram, ctx, sym::list_cursor_move_a, controller, count, dir);
        call(rdram, ctx, sym::list_row_highlight, 0, g.u8(sym::list_row_a));
    } else {
        call(rdram, ctx, sym::list_cursor_move_b, controller, count, dir);
        call(rdram, ctx, sym::list_row_highlight, 1, g.u8(sym::list_row_b));
    }
}

// The end of the save and load screens' resets, after their own bytes: side
// 0's list at the top, pak 1's directory cleared, the pad's auto-repeat, the
// opening message, the screen's frame and an empty list.
inline void list_screen_reset(uint8_t* rdram, MipsContext* ctx, uint32_t text, uint32_t frame_routine) {
    Guest g(rdram, ctx);
    g.w8(sym::list_row_a, 0);
    g.w8(sym::list_cursor_a, 0);
    call(rdram, ctx, sym::save_directory_clear, sym::pak_directory_a - 4);
    auto_repeat_set(rdram, ctx, 0);
    call(rdram, ctx, sym::message_window_open, text);
    call(rdram, ctx, frame_routine);
    list_window(rdram, ctx, 0, kListClear, sym::pak_directory_a);
}

// A text window given one key and its thirteen values.
inline void window_set13(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t key, const uint32_t (&v)[13]) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, key).a(2, v[0]).a(3, v[1]);
    for (unsigned i = 2; i < 13; i++) c.stack(2 + i, v[i]);
    c.call(sym::text_window_set_params);
}

}  // namespace game::main::save_screens
