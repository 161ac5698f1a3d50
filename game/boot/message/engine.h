// The message engine: the script step that runs a message's command words
// once per frame, the layout of its text into the window's line slots, and
// the waiting and choice states that the message process goes through.
#pragma once

#include <cstdint>

#include "boot/text/message.h"
#include "game/kit.h"

namespace game::boot {

// The rest of the interpreter's and the layout's working words.
namespace message_state {
inline constexpr uint32_t kChoiceCursor = sym::message_state + 0x0C;  // u32 message_choice record being built
inline constexpr uint32_t kSlotPtr = sym::message_state + 0x10;       // u32 current line's text_slot
inline constexpr uint32_t kGlyphPtr = sym::message_state + 0x14;      // u32 next glyph_record of the line
inline constexpr uint32_t kAttrPtr = sym::message_state + 0x18;       // u32 current line's attributes
inline constexpr uint32_t kColour = sym::message_state + 0x1C;        // u8 colour of new glyphs
inline constexpr uint32_t kEffect = sym::message_state + 0x1D;        // u8 effect byte of new glyphs
inline constexpr uint32_t kOffset = sym::message_state + 0x1E;        // u8 offset of new glyphs
inline constexpr uint32_t kPenX = sym::message_state + 0x20;          // s16 x of the next glyph in the line
inline constexpr uint32_t kDelaySum = sym::message_state + 0x22;      // u16 summed reveal delays of the page
inline constexpr uint32_t kFadeSum = sym::message_state + 0x24;       // u16 fade start of the next line
}  // namespace message_state

// message_window: seven records of 38 bytes, one per message window.
namespace message_window {
inline constexpr uint32_t kSize = 38;
inline constexpr uint32_t line_x = 0x00;        // s16 line start x
inline constexpr uint32_t first_y = 0x02;       // s16 first line y
inline constexpr uint32_t lines = 0x04;         // u8
inline constexpr uint32_t pen_x = 0x06;         // s16 pen start x of the next line
inline constexpr uint32_t next_y = 0x08;        // s16 y of the next line
inline constexpr uint32_t line_number = 0x0A;   // u8 current line, 0-based
inline constexpr uint32_t frame_x = 0x0C;       // s16
inline constexpr uint32_t frame_y = 0x0E;       // s16
inline constexpr uint32_t open_1 = 0x10;        // u8 target of the first ramped value
inline constexpr uint32_t open_2 = 0x11;        // u8 target of the second ramped value
inline constexpr uint32_t width = 0x12;         // u16
inline constexpr uint32_t height = 0x14;        // u16
inline constexpr uint32_t fifth = 0x16;         // u16 fifth frame value
inline constexpr uint32_t ramp_1 = 0x1C;        // s16 in sixteenths
inline constexpr uint32_t ramp_2 = 0x1E;        // s16 in sixteenths
inline constexpr uint32_t closed_words = 0x20;  // three s16 cleared when the frame has closed
}  // namespace message_window

// message_choice: 12-byte records of a choice list.
namespace message_choice {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t prev = 0;    // u8
inline constexpr uint32_t next = 1;    // u8
inline constexpr uint32_t slot = 2;    // u8 line slot of the answer's text
inline constexpr uint32_t x = 4;       // s16 pen x where the text starts
inline constexpr uint32_t target = 8;  // u32 script address of the answer
}  // namespace message_choice

// text_slot records and their attributes and glyph records, as the engine
// writes them.
namespace message_line {
inline constexpr uint32_t changed = 0;       // u8
inline constexpr uint32_t shown = 1;         // u8
inline constexpr uint32_t x = 2;             // s16
inline constexpr uint32_t y = 4;             // s16
inline constexpr uint32_t wait = 6;          // u16 wait count
inline constexpr uint32_t attributes = 8;    // 10 bytes
inline constexpr uint32_t glyphs = 18;       // 8-byte glyph records, ended by byte 0 = 255
inline constexpr uint32_t attr_gap = 1;      // u8 line gap
inline constexpr uint32_t attr_scroll = 2;   // u8 scroll distance
inline constexpr uint32_t attr_state = 3;    // u8 scroll state
inline constexpr uint32_t attr_step = 4;     // u16 scroll step
inline constexpr uint32_t attr_fade_at = 6;  // u16 fade start delay
inline constexpr uint32_t attr_fade = 8;     // u16 fade step
inline constexpr uint32_t kAttributesSize = 10;
inline constexpr uint32_t kGlyphSize = 8;
inline constexpr uint8_t kGlyphEnd = 255;
}  // namespace message_line

// Buttons of the pad records: a press counts with any of A, B, Z or Start;
// it answers with B when B is the only one of them.
inline constexpr uint16_t kMessagePressMask = 0xF000;
inline constexpr uint16_t kMessageNotBMask = 0xB000;
inline constexpr uint32_t kPadRecordSize = 32;
inline constexpr uint32_t kPadNewButtons = 4;      // u16 in a pad_record
inline constexpr uint32_t kPadNewDirections = 12;  // u16 in a pad_record

// Text codes.
inline constexpr uint16_t kPageMarkerCode = 0xA2A7;
inline constexpr uint16_t kChoiceCursorCode = 0xA1FC;
inline constexpr uint16_t kChoiceBlankCode = 0xA1A1;

// Helpers the engine's routines share.
namespace message_detail {

inline uint32_t layout(uint32_t field) { return sym::message_layout + field; }
inline uint32_t window_index(const Guest& g) { return g.u16(layout(message_layout::window)); }
inline uint32_t window_record(const Guest& g) { return sym::message_window + message_window::kSize * window_index(g); }
inline uint32_t font_mode(const Guest& g) { return g.u8(layout(message_layout::font_mode) + 1); }
inline uint32_t choice_record(uint32_t i) { return sym::message_choice + message_choice::kSize * i; }

inline void copy_bytes(const Guest& g, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(to + i, g.u8(from + i));
}

// The pad record of the controller that answers the message.
inline uint32_t message_pad(const Guest& g) {
    return g.u32(sym::message_controller_table + 4 * g.u16(layout(message_layout::controller)));
}

// Refreshes the newly pressed buttons of controllers 1 and 2 together.
inline void refresh_buttons(const Guest& g) {
    const uint16_t both =
        g.u16(sym::pad_record + kPadNewButtons) | g.u16(sym::pad_record + kPadRecordSize + kPadNewButtons);
    g.w16(layout(message_layout::new_buttons), both);
}

// A counted press of the message controller sets the answer flag: 1 when B
// alone answered.
inline bool take_press(const Guest& g) {
    const uint16_t buttons = g.u16(message_pad(g) + kPadNewButtons);
    if ((buttons & kMessagePressMask) == 0) return false;
    g.w16(layout(message_layout::answer_flag), (buttons & kMessageNotBMask) == 0 ? 1 : 0);
    return true;
}

// The address of the text_slot of the current window's line i.
inline uint32_t window_line(uint8_t* rdram, MipsContext* ctx, uint32_t i) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::text_slot_get, 4 * window_index(g) + i);
}

inline void goto_state(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Steps to the next line slot of the window's ring and begins it there; below
// the last line the next line moves down by the line gap and the height of
// the font mode from the given table.
void message_step_line(uint8_t* rdram, MipsContext* ctx, uint32_t heights);

// Draws a glyph of a text code into a line slot at x with the current font mode.
void message_draw_code(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint16_t code);

}  // namespace message_detail

void message_process_start(uint8_t* rdram, MipsContext* ctx);
void func_80017BB8_187B8(uint8_t* rdram, MipsContext* ctx);
void message_text_word(uint8_t* rdram, MipsContext* ctx);
void func_800183D0_18FD0(uint8_t* rdram, MipsContext* ctx);
void func_80018518_19118(uint8_t* rdram, MipsContext* ctx);
void func_80018684_19284(uint8_t* rdram, MipsContext* ctx);
void message_word_mode(uint8_t* rdram, MipsContext* ctx);
void message_reveal_all(uint8_t* rdram, MipsContext* ctx);
void message_clear_lines(uint8_t* rdram, MipsContext* ctx);
void message_is_revealing(uint8_t* rdram, MipsContext* ctx);
void message_line_begin(uint8_t* rdram, MipsContext* ctx);
void message_put_char(uint8_t* rdram, MipsContext* ctx);
void message_put_page_marker(uint8_t* rdram, MipsContext* ctx);
void message_letter_offset(uint8_t* rdram, MipsContext* ctx);
void message_state_continue(uint8_t* rdram, MipsContext* ctx);
void message_state_page_wait(uint8_t* rdram, MipsContext* ctx);
void message_state_resume(uint8_t* rdram, MipsContext* ctx);
void message_state_new_page(uint8_t* rdram, MipsContext* ctx);
void message_state_scroll(uint8_t* rdram, MipsContext* ctx);
void message_state_scroll_wait(uint8_t* rdram, MipsContext* ctx);
void func_80019898_1A498(uint8_t* rdram, MipsContext* ctx);
void message_state_frame_opening(uint8_t* rdram, MipsContext* ctx);
void message_state_close(uint8_t* rdram, MipsContext* ctx);
void message_state_frame_closing(uint8_t* rdram, MipsContext* ctx);
void message_state_choice_start(uint8_t* rdram, MipsContext* ctx);
void message_state_choice(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
