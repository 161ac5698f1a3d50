// Message text layout: text words become glyphs at the pen of the current
// line slot; control codes change the glyphs' colour, offset and effect, break
// lines and end a text run with a wait. The window's lines are emptied,
// tested for a running reveal and shown at once here too.
#include "boot/message/engine.h"
#include "game/kit.h"

namespace game::boot {

namespace message_detail {

void message_step_line(uint8_t* rdram, MipsContext* ctx, uint32_t heights) {
    Guest g(rdram, ctx);
    using namespace message_window;
    const uint32_t win = window_record(g);
    const uint32_t first = 4 * window_index(g);
    const uint32_t count = g.u8(win + lines);
    uint32_t slot = g.u8(message_state::kLineSlot);
    slot = (static_cast<int32_t>(slot - first) < static_cast<int32_t>(count) - 1) ? slot + 1 : first;
    g.w8(message_state::kLineSlot, slot);
    if (static_cast<int32_t>(g.u8(win + line_number)) < static_cast<int32_t>(count) - 1) {
        g.w8(win + line_number, g.u8(win + line_number) + 1);
        const uint32_t step = g.u16(layout(message_layout::line_gap)) + g.u8(heights + font_mode(g));
        g.w16(win + next_y, g.u16(win + next_y) + step);
    }
    call(rdram, ctx, sym::message_line_begin, g.u8(message_state::kLineSlot));
}

void message_draw_code(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint16_t code) {
    Guest g(rdram, ctx);
    const uint32_t mode = font_mode(g);
    const uint32_t glyph = call(rdram, ctx, sym::font_map_char, mode, static_cast<uint32_t>(code));
    call(rdram, ctx, sym::glyph_blit, slot, x, mode, glyph);
}

}  // namespace message_detail

namespace {

// Restarts the pen at the window's first line with empty reveal sums.
void message_restart_page(const Guest& g, uint32_t win) {
    using namespace message_window;
    g.w8(message_state::kLineSlot, 4 * message_detail::window_index(g));
    g.w16(message_state::kDelaySum, 0);
    g.w16(message_state::kFadeSum, 0);
    g.w8(win + line_number, 0);
    g.w16(win + pen_x, g.u16(win + line_x));
    g.w16(win + next_y, g.u16(win + first_y));
}

// The glyph record at the pen, as message_put_char and the page marker write it.
void message_fill_glyph(uint8_t* rdram, MipsContext* ctx, uint32_t glyph, uint16_t code, uint8_t offset,
                        uint8_t effect) {
    Guest g(rdram, ctx);
    using namespace message_detail;
    const uint32_t mode = font_mode(g);
    g.w8(glyph + 0, mode);
    g.w8(glyph + 1, offset);
    g.w8(glyph + 3, g.u8(message_state::kColour));
    g.w8(glyph + 4, call(rdram, ctx, sym::func_8001BD20_1C920, mode, static_cast<uint32_t>(code)));
    g.w8(glyph + 5, g.u8(layout(message_layout::char_delay) + 1));
    g.w8(glyph + 2, g.u16(layout(message_layout::fade_step)) == 0 ? 255 : 0);
    g.w8(glyph + 7, effect);
    message_draw_code(rdram, ctx, g.u8(message_state::kLineSlot), static_cast<uint16_t>(g.u16(message_state::kPenX)),
                      code);
}

// Closes the line after the glyph at the pen with an end record.
void message_end_line_after(const Guest& g, uint32_t glyph, uint32_t end_record) {
    using namespace message_detail;
    copy_bytes(g, glyph + message_line::kGlyphSize, end_record, message_line::kGlyphSize);
    const uint32_t attr = g.u32(message_state::kAttrPtr);
    g.w8(attr + message_line::attr_gap, g.u8(layout(message_layout::line_gap) + 1));
    g.w16(attr + message_line::attr_step, g.u16(layout(message_layout::scroll_step)));
}

template <typename Body>
void message_for_each_line(uint8_t* rdram, MipsContext* ctx, Body body) {
    Guest g(rdram, ctx);
    const uint32_t count = g.u8(message_detail::window_record(g) + message_window::lines);
    for (uint32_t i = 0; i < count; i++) body(message_detail::window_line(rdram, ctx, i));
}

}  // namespace

// One text word: its two codes, high half first, until one ends the run.
void message_text_word(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    using namespace message_detail;
    const uint32_t word = g.a0();

    for (const uint16_t code : {static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word)}) {
        const uint32_t win = window_record(g);
        uint32_t answer = 0;
        switch (code >> 8) {
            case 0xF0: break;
            case 0xF1: g.w8(kColour, code & 0xF); break;
            case 0xF2: g.w8(kEffect, (code & 1) ? g.u8(layout(message_layout::effect_value) + 1) : 0); break;
            case 0xF3:
                copy_bytes(g, g.u32(kGlyphPtr), sym::message_text_end_record, message_line::kGlyphSize);
                message_step_line(rdram, ctx, sym::message_line_heights);
                break;
            case 0xF4: g.w8(kOffset, code & 0xF); break;
            case 0xF8:
                message_restart_page(g, win);
                answer = 1;
                break;
            case 0xF9: answer = 2; break;
            case 0xFA:
                call(rdram, ctx, sym::message_put_page_marker);
                answer = 3;
                break;
            case 0xFB: answer = 4; break;
            case 0xFC: {
                using namespace message_window;
                g.w16(win + frame_x, g.u16(layout(message_layout::frame_x)));
                g.w16(win + frame_y, g.u16(layout(message_layout::frame_y)));
                g.w16(win + line_x, g.u16(layout(message_layout::text_x)));
                g.w16(win + first_y, g.u16(layout(message_layout::text_y)));
                g.w8(win + lines, g.u8(layout(message_layout::lines) + 1));
                message_restart_page(g, win);
                answer = 5;
                break;
            }
            case 0xFD: answer = 6; break;
            case 0xFE: answer = 7; break;
            case 0xFF: answer = 8; break;
            default: call(rdram, ctx, sym::message_put_char, static_cast<uint32_t>(code)); break;
        }
        if (answer == 0) continue;
        if (answer != 1 && answer != 5 && answer != 8) {
            // The waits clear the page's reveal sums: the next page shows at once.
            g.w16(kDelaySum, 0);
            g.w16(kFadeSum, 0);
        }
        g.ret(answer);
        return;
    }
    g.ret(0);
}

// Starts a line slot as the current line, at the window's next line.
void message_line_begin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    using namespace message_detail;
    using namespace message_line;
    const uint32_t s = call(rdram, ctx, sym::text_slot_get, g.a0() & 0xFF);
    const uint32_t attr = s + attributes;
    g.w32(kSlotPtr, s);
    g.w32(kAttrPtr, attr);
    g.w32(kGlyphPtr, s + glyphs);

    const uint32_t win = window_record(g);
    g.w8(s + changed, 1);
    g.w8(s + shown, 1);
    g.w16(s + x, g.u16(win + message_window::pen_x));
    g.w16(s + y, g.u16(win + message_window::next_y));
    g.w16(s + wait, g.u16(kDelaySum));

    copy_bytes(g, s + glyphs, sym::message_begun_glyph, kGlyphSize);
    copy_bytes(g, attr, sym::message_begun_attributes, kAttributesSize);
    g.w8(attr + attr_gap, g.u8(layout(message_layout::line_gap) + 1));
    g.w16(attr + attr_step, g.u16(layout(message_layout::scroll_step)));

    g.w16(kPenX, 0);
    g.w8(kColour, 0);
    g.w8(kEffect, 0);
    g.w8(kOffset, 0);

    // Each line of a page starts fading when the one before is opaque.
    const uint16_t fade = g.u16(layout(message_layout::fade_step));
    if (fade != 0) {
        g.w16(attr + attr_fade_at, g.u16(kFadeSum));
        g.w16(attr + attr_fade, fade);
        g.w16(kFadeSum, g.u16(kFadeSum) + 256 / fade);
    }
}

void message_put_char(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    using namespace message_detail;
    const uint16_t code = static_cast<uint16_t>(g.a0());
    const uint32_t glyph = g.u32(kGlyphPtr);
    const uint32_t letter = call(rdram, ctx, sym::message_letter_offset, static_cast<uint32_t>(code),
                                 static_cast<uint32_t>(g.u16(layout(message_layout::char_delay))));
    message_fill_glyph(rdram, ctx, glyph, code, static_cast<uint8_t>(letter + g.u8(kOffset)), g.u8(kEffect));

    g.w16(kPenX, g.u16(kPenX) + g.u8(glyph + 4));
    g.w32(kGlyphPtr, glyph + message_line::kGlyphSize);
    g.w16(kDelaySum, g.u16(kDelaySum) + g.u8(glyph + 5));
    message_end_line_after(g, glyph, sym::message_char_end_record);
}

// The page-wait marker sits at the pen without moving it: the next character
// replaces it.
void message_put_page_marker(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    const uint32_t glyph = g.u32(kGlyphPtr);
    message_fill_glyph(rdram, ctx, glyph, kPageMarkerCode, g.u8(kOffset), 16);
    message_end_line_after(g, glyph, sym::message_marker_end_record);
}

// The letter offset of full-width Latin letters, capital and small sharing
// one entry; nothing without a reveal delay.
void message_letter_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t code = static_cast<uint16_t>(g.a0());
    const uint16_t delay = static_cast<uint16_t>(g.a1());
    uint32_t result = 0;
    if (delay != 0) {
        if (code >= 0xA3C1 && code <= 0xA3DA) {
            result = g.u8(sym::message_letter_offsets + (code - 0xA3C1));
        } else if (code >= 0xA3E1 && code <= 0xA3FA) {
            result = g.u8(sym::message_letter_offsets + (code - 0xA3E1));
        }
    }
    g.ret(result);
}

void message_clear_lines(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_line;
    message_for_each_line(rdram, ctx, [&](uint32_t s) {
        g.w8(s + changed, 1);
        g.w8(s + shown, 0);
        g.w16(s + wait, 0);
        message_detail::copy_bytes(g, s + glyphs, sym::message_cleared_glyph, kGlyphSize);
        message_detail::copy_bytes(g, s + attributes, sym::message_cleared_attributes, kAttributesSize);
    });
}

void message_is_revealing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_line;
    bool revealing = false;
    message_for_each_line(rdram, ctx, [&](uint32_t s) {
        if (revealing) return;
        if (g.u16(s + attributes + attr_fade) != 0) revealing = true;
        for (uint32_t glyph = s + glyphs; !revealing && g.u8(glyph) != kGlyphEnd; glyph += kGlyphSize) {
            if (g.u8(glyph + 5) != 0) revealing = true;
        }
    });
    g.ret(revealing ? 1 : 0);
}

void message_reveal_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_line;
    message_for_each_line(rdram, ctx, [&](uint32_t s) {
        for (uint32_t glyph = s + glyphs; g.u8(glyph) != kGlyphEnd; glyph += kGlyphSize) {
            g.w8(glyph + 1, 0);
            g.w8(glyph + 5, 0);
            g.w8(glyph + 2, 255);
        }
        g.w16(s + attributes + attr_fade_at, 0);
        g.w16(s + attributes + attr_fade, 0);
        g.w8(s + changed, 1);
        g.w16(s + wait, 0);
    });
    g.w16(kGameStateRevealWord, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_text_word, 0x3C4),
    QV_FN(message_reveal_all, 0xEC),
    QV_FN(message_clear_lines, 0x124),
    QV_FN(message_is_revealing, 0xC4),
    QV_FN(message_line_begin, 0x200),
    QV_FN(message_put_char, 0x19C),
    QV_FN(message_put_page_marker, 0x120),
    QV_FN(message_letter_offset, 0xD4))
// clang-format on

}  // namespace game::boot
