// The message process's waiting states: for the revealed text and the
// player's buttons, page turns, the scroll of the window's lines by one line,
// and the frame's opening and closing animation.
#include <initializer_list>

#include "boot/message/engine.h"
#include "game/kit.h"

namespace game::boot {

namespace {

// Colour values 6..11 of each frame style and the window's two open values.
struct FrameStyle {
    uint8_t values[6];
    uint8_t open_1, open_2;
};
constexpr FrameStyle kFrameStyles[] = {
    {{0, 0, 0, 0, 0, 0}, 0x60, 0x60},
    {{0, 0, 0, 0, 0, 0}, 0, 0},
    {{0, 0, 0x80, 0, 0, 0x80}, 0x60, 0x60},
    {{0, 0, 0, 0xC0, 0xC0, 0xC0}, 0xF0, 0xC0},
    {{0x40, 0x40, 0x40, 0xC0, 0xC0, 0xC0}, 0x80, 0xC0},
    {{0, 0, 0, 0, 0, 0}, 0x80, 0x80},
    {{0, 0, 0, 0, 0, 0}, 1, 1},
};
constexpr uint32_t kFrameStyleCount = sizeof(kFrameStyles) / sizeof(kFrameStyles[0]);

// A counted press while the text reveals shows it all unless the no-skip
// flag holds; true when it did.
bool message_press_reveals(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (!message_detail::take_press(g)) return false;
    if (g.u16(message_detail::layout(message_layout::no_skip)) != 0) return false;
    call(rdram, ctx, sym::message_reveal_all);
    return true;
}

bool message_revealing(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::message_is_revealing) != 0; }

void message_frame_call(uint8_t* rdram, MipsContext* ctx, uint32_t key, std::initializer_list<int32_t> values) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, message_detail::window_index(g)).a(1, key);
    unsigned i = 2;
    for (const int32_t v : values) c.a(i++, static_cast<uint32_t>(v));
    c.call(sym::text_window_set_params);
}

// The frame's two ramped values after one step of a tenth of the open
// values, up (sign 1) or down (sign -1).
struct FrameRamp {
    int32_t p, q;
    int16_t r1, r2;
};
FrameRamp message_step_ramps(const Guest& g, uint32_t win, int32_t sign) {
    using namespace message_window;
    FrameRamp r{g.u8(win + open_1), g.u8(win + open_2), 0, 0};
    r.r1 = static_cast<int16_t>(g.s16(win + ramp_1) + sign * ((r.p * 16) / 10));
    r.r2 = static_cast<int16_t>(g.s16(win + ramp_2) + sign * ((r.q * 16) / 10));
    g.w16(win + ramp_1, static_cast<uint16_t>(r.r1));
    g.w16(win + ramp_2, static_cast<uint16_t>(r.r2));
    return r;
}

uint32_t message_frame_type(const Guest& g) { return g.u16(message_detail::layout(message_layout::frame_type)); }

}  // namespace

void message_state_continue(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    message_detail::refresh_buttons(g);
    if (message_revealing(rdram, ctx) && !message_press_reveals(rdram, ctx)) return;
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

// The first counted press shows the whole page, the next one answers it.
void message_state_page_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    const uint32_t process = g.a0();
    message_detail::refresh_buttons(g);
    const bool shown = !message_revealing(rdram, ctx);
    g.w8(kStateA, shown ? 1 : 0);
    if (!message_detail::take_press(g)) return;
    if (!shown) {
        if (g.u16(message_detail::layout(message_layout::no_skip)) == 0) call(rdram, ctx, sym::message_reveal_all);
        return;
    }
    g.w8(kStateA, 0);
    g.w8(kStateB, 1);
    message_detail::goto_state(rdram, ctx, process, sym::message_state_resume);
}

void message_state_resume(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(message_state::kStateB, 0);
    message_detail::goto_state(rdram, ctx, g.a0(), sym::func_80017BB8_187B8);
}

void message_state_new_page(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (message_revealing(rdram, ctx)) return;
    call(rdram, ctx, sym::message_clear_lines);
    call(rdram, ctx, sym::message_line_begin, g.u8(message_state::kLineSlot));
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

// Scrolls the window's lines up by one line: the line at the first line y
// scrolls out where it is, the others move up first.
void message_state_scroll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_line;
    using namespace message_detail;
    const uint32_t process = g.a0();
    message_detail::refresh_buttons(g);
    if (message_revealing(rdram, ctx)) {
        message_press_reveals(rdram, ctx);
        return;
    }

    const uint32_t win = window_record(g);
    const uint32_t count = g.u8(win + message_window::lines);
    const int16_t top = g.s16(win + message_window::first_y);
    const uint32_t h = g.u16(layout(message_layout::line_gap)) + g.u8(sym::message_scroll_heights + font_mode(g));
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t s = window_line(rdram, ctx, i);
        if (g.u8(s + shown) != 0 && g.s16(s + y) == top) {
            g.w8(s + attributes + attr_state, 1);
            g.w8(s + attributes + attr_scroll, h);
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t s = window_line(rdram, ctx, i);
        if (g.u8(s + shown) != 0 && g.s16(s + y) != top) {
            g.w8(s + attributes + attr_state, 2);
            g.w8(s + attributes + attr_scroll, h);
            g.w16(s + y, g.u16(s + y) - (h & 0xFF));
        }
    }
    copy_bytes(g, g.u32(message_state::kGlyphPtr), sym::message_scroll_end_record, kGlyphSize);
    goto_state(rdram, ctx, process, sym::message_state_scroll_wait);
}

void message_state_scroll_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_line;
    const uint32_t process = g.a0();
    const uint32_t count = g.u8(message_detail::window_record(g) + message_window::lines);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t s = message_detail::window_line(rdram, ctx, i);
        if (g.u8(s + shown) != 0 && g.u8(s + attributes + attr_state) != 0) return;
    }
    message_detail::message_step_line(rdram, ctx, sym::message_step_heights);
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

// Frame set-up: the window takes the style's open values and the frame's
// size, and the frame is drawn closed.
void func_80019898_1A498(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_window;
    using message_detail::layout;
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::message_line_begin, g.u8(message_state::kLineSlot));

    const uint32_t win = message_detail::window_record(g);
    // Styles past the table have no colour values of their own: they draw
    // with zeros and keep the window's open values.
    const uint32_t style = g.u16(layout(message_layout::frame_style));
    FrameStyle values{{0, 0, 0, 0, 0, 0}, g.u8(win + open_1), g.u8(win + open_2)};
    if (style < kFrameStyleCount) values = kFrameStyles[style];
    g.w8(win + open_1, values.open_1);
    g.w8(win + open_2, values.open_2);

    const uint32_t mode = g.u16(layout(message_layout::frame_open_mode));
    if (mode == 0 || mode == 1) {
        g.w16(win + width, g.u16(layout(message_layout::frame_width)));
        g.w16(win + height, g.u16(layout(message_layout::frame_height)));
        g.w16(win + fifth, mode == 0 ? 2 : 1);
    }

    const uint32_t type = message_frame_type(g);
    if (type == 0 || type == 1) {
        GuestCall c(rdram, ctx);
        c.a(0, message_detail::window_index(g))
            .a(1, type == 0 ? sym::message_frame_key_box : sym::message_frame_key_box_open);
        const int32_t frame[] = {g.s16(win + frame_x), g.s16(win + frame_y), g.u16(win + width), g.u16(win + height),
                                 g.u16(win + fifth)};
        unsigned i = 2;
        for (const int32_t v : frame) c.a(i++, static_cast<uint32_t>(v));
        for (const uint8_t v : values.values) c.a(i++, v);
        if (type == 1) {
            c.a(i++, values.open_1);
            c.a(i++, values.open_2);
        }
        c.call(sym::text_window_set_params);
    }
    message_detail::goto_state(rdram, ctx, process, sym::message_state_frame_opening);
}

// The frame's two values ramp up to the open values in tenths.
void message_state_frame_opening(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_window;
    const uint32_t process = g.a0();
    const uint32_t type = message_frame_type(g);
    if (type == 1) {
        message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
        return;
    }
    if (type != 0) return;

    const uint32_t win = message_detail::window_record(g);
    const FrameRamp r = message_step_ramps(g, win, 1);
    if (r.r1 < r.p * 16 && r.r2 < r.q * 16) {
        message_frame_call(rdram, ctx, sym::message_frame_key_opening, {r.r1 >> 4, r.r2 >> 4});
        return;
    }
    message_frame_call(rdram, ctx, sym::message_frame_key_opened, {r.p, r.q});
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

void message_state_close(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (message_revealing(rdram, ctx)) return;
    call(rdram, ctx, sym::message_clear_lines);
    message_detail::goto_state(rdram, ctx, process, sym::message_state_frame_closing);
}

// The frame's two values ramp down in tenths of the open values; the frame
// is cleared once either is below 1.
void message_state_frame_closing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_window;
    const uint32_t process = g.a0();
    const uint32_t type = message_frame_type(g);
    if (type == 1) {
        message_frame_call(rdram, ctx, sym::message_frame_key_closed_plain, {0, 0, 0, 0, 0});
        message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
        return;
    }
    if (type != 0) return;

    const uint32_t win = message_detail::window_record(g);
    const FrameRamp r = message_step_ramps(g, win, -1);
    if (r.r1 < 1 || r.r2 < 1) {
        g.w16(win + ramp_1, 0);
        g.w16(win + ramp_2, 0);
        for (uint32_t i = 0; i < 3; i++) g.w16(win + closed_words + 2 * i, 0);
        message_frame_call(rdram, ctx, sym::message_frame_key_closed, {0, 0, 0, 0, 0});
        message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
        return;
    }
    message_frame_call(rdram, ctx, sym::message_frame_key_closing, {r.r1 >> 4, r.r2 >> 4});
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_state_continue, 0xC8),
    QV_FN(message_state_page_wait, 0xEC),
    QV_FN(message_state_resume, 0x30),
    QV_FN(message_state_new_page, 0x50),
    QV_FN(message_state_scroll, 0x2F8),
    QV_FN(message_state_scroll_wait, 0x140),
    QV_FN(func_80019898_1A498, 0x41C),
    QV_FN(message_state_frame_opening, 0x158),
    QV_FN(message_state_close, 0x70),
    QV_FN(message_state_frame_closing, 0x1A0))
// clang-format on

}  // namespace game::boot
