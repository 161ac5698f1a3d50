// The drawing side of the save screens: every routine fills text slots and
// text windows, which the text system draws each frame. A screen's frame, a
// pak's four slots as a two-row list of row windows (three lines each), the
// highlight of the row under the cursor, the five-frame scroll of the list
// and the status message that stands in for the list when the pak failed.
#include "game/kit.h"
#include "screens.h"
#include "sym/main.h"

namespace game::main::save_screens {

namespace screen_windows {

constexpr uint32_t kSlotCount = 28;
constexpr uint32_t kResetWindows = 8;
constexpr uint32_t kCentred = 2000;
constexpr uint32_t kSpareWindow = 5;
constexpr int32_t kBandTop = 66;
constexpr int32_t kBandBottom = 158;
constexpr int32_t kRowHeight = 35;
constexpr uint32_t kScrollFirst = 6;
constexpr uint32_t kScrollStep = 8;
constexpr uint32_t kScrollEnd = 46;

// Row-window values after the key: lit for the row under the cursor.
constexpr uint32_t kLit[4] = {0, 255, 0, 255};
constexpr uint32_t kDim[4] = {128, 128, 128, 128};

// A signed 16-bit position as the word a callee receives.
uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, int32_t x, int32_t y, uint32_t format) {
    call(rdram, ctx, sym::text_slot_compose, slot & 0xFF, s16w(x), s16w(y), format);
}

// A compose with its format's arguments on the stack.
template <size_t N>
void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, int32_t x, int32_t y, uint32_t format,
             const uint32_t (&args)[N]) {
    GuestCall c(rdram, ctx);
    c.a(0, slot & 0xFF).a(1, s16w(x)).a(2, s16w(y)).a(3, format);
    for (unsigned i = 0; i < N; i++) c.stack(4 + i, args[i]);
    c.call(sym::text_slot_compose);
}

// A window given a key and five values (the list window's clearing).
void window_set5(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t key, const uint32_t (&v)[5]) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, key).a(2, v[0]).a(3, v[1]).stack(4, v[2]).stack(5, v[3]).stack(6, v[4]);
    c.call(sym::text_window_set_params);
}

void window_set4(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t key, const uint32_t (&v)[4]) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, key).a(2, v[0]).a(3, v[1]).stack(4, v[2]).stack(5, v[3]);
    c.call(sym::text_window_set_params);
}

constexpr uint32_t kZero5[5] = {0, 0, 0, 0, 0};
constexpr uint32_t kFrameValues[13] = {32, 66, 122, 92, 1, 64, 64, 64, 128, 144, 144, 144, 128};

// A screen frame: everything cleared, the title centred, the subtitle and the
// frame window 6.
void frame(uint8_t* rdram, MipsContext* ctx, uint32_t title, uint32_t subtitle, uint32_t subtitle_arg, uint32_t key) {
    call(rdram, ctx, sym::message_windows_reset);
    compose(rdram, ctx, 7, kCentred, 28, title, {3u});
    compose(rdram, ctx, 11, 38, 48, subtitle, {subtitle_arg});
    window_set13(rdram, ctx, 6, key, kFrameValues);
}

// One side's list layout record (10 bytes per side).
struct Layout {
    uint32_t upper, lower;
    int32_t x;
    uint32_t slot, message_slot;
    int32_t centre;
};

Layout layout(const Guest& g, uint32_t table, uint32_t side) {
    const uint32_t r = table + 10 * (side & 1);
    return Layout{g.u8(r + 1), g.u8(r + 3), g.s16(r + 4), g.u16(r + 6), g.u8(r + 7), g.s16(r + 8)};
}

// One row from a directory entry, into window w at (x, y).
void row(uint8_t* rdram, MipsContext* ctx, uint32_t w, int32_t x, int32_t y, uint32_t e) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, w).a(1, s16w(x)).a(2, s16w(y)).a(3, g.u8(e));
    c.stack(4, g.u8(e + 2)).stack(5, g.u8(e + 3)).stack(6, g.u16(e + 4)).stack(7, g.u8(e + 6)).stack(8, g.u8(e + 7));
    c.call(sym::func_8014456C_103CD3C);
}

void rows(uint8_t* rdram, MipsContext* ctx, const Layout& r, uint32_t e) {
    row(rdram, ctx, r.upper, r.x, 72, e);
    row(rdram, ctx, r.lower, r.x, 118, e + kEntrySize);
}

// The status messages that stand in for the list: one 0x2C-byte record of
// texts and keys per status.
int status_record(uint32_t status) {
    switch (status) {
        case 1: return 0;
        case 3: return 1;
        case 15: return 2;
        case 4:
        case 5: return 3;
        case 7: return 4;
        case 9: return 5;
        case 14: return 6;
        case 253: return 7;
        default: return -1;
    }
}

void place(uint8_t* rdram, MipsContext* ctx, uint32_t w, int32_t x, int32_t y) {
    GuestCall c(rdram, ctx);
    c.a(0, w).a(1, s16w(x)).a(2, s16w(y)).a(3, s16w(kBandTop)).stack(4, s16w(kBandBottom));
    c.call(sym::row_window_place_clipped);
}

// A position of the scroll tables: pair i of the table of a side, direction
// and stage (0 start, 1 step).
struct Pos {
    int32_t x, y;
};
Pos scroll_pos(const Guest& g, uint32_t side, uint32_t up, uint32_t step, uint32_t i) {
    const uint32_t t = sym::list_scroll_positions + 0x30 * side + 0x18 * up + 0xC * step + 4 * i;
    return Pos{g.s16(t), g.s16(t + 2)};
}

// The start of a scroll of one side and direction; e is the entry that
// becomes selected.
void scroll_start(uint8_t* rdram, MipsContext* ctx, uint32_t side, uint32_t up) {
    Guest g(rdram, ctx);
    const uint32_t e = g.a0();
    const uint32_t a = 2 * side + 1;
    const uint32_t b = a + 1;
    const Pos p0 = scroll_pos(g, side, up, 0, 0);
    const Pos p1 = scroll_pos(g, side, up, 0, 1);
    const Pos p2 = scroll_pos(g, side, up, 0, 2);
    g.w16(sym::list_scroll_offset, kScrollFirst);
    if (up == 0) {
        row(rdram, ctx, kSpareWindow, p0.x, p0.y, e - 2 * kEntrySize);
        row(rdram, ctx, a, p1.x, p1.y, e - kEntrySize);
        row(rdram, ctx, b, p2.x, p2.y, e);
        place(rdram, ctx, b, p2.x, p2.y);
    } else {
        row(rdram, ctx, a, p0.x, p0.y, e);
        place(rdram, ctx, a, p0.x, p0.y);
        row(rdram, ctx, b, p1.x, p1.y, e + kEntrySize);
        row(rdram, ctx, kSpareWindow, p2.x, p2.y, e + 2 * kEntrySize);
    }
}

// One frame of a scroll: the three windows move 8 pixels; 1 once the spare
// window is hidden at the end.
void scroll_step(uint8_t* rdram, MipsContext* ctx, uint32_t side, uint32_t up) {
    Guest g(rdram, ctx);
    const uint32_t a = 2 * side + 1;
    const uint32_t b = a + 1;
    const int16_t offset = static_cast<int16_t>(g.s16(sym::list_scroll_offset) + kScrollStep);
    g.w16(sym::list_scroll_offset, static_cast<uint16_t>(offset));
    const uint32_t order[2][3] = {{kSpareWindow, a, b}, {a, b, kSpareWindow}};
    const int32_t dy = up == 0 ? -offset : offset;
    for (uint32_t i = 0; i < 3; i++) {
        const Pos q = scroll_pos(g, side, up, 1, i);
        place(rdram, ctx, order[up][i], q.x, q.y + dy);
    }
    if (offset >= static_cast<int32_t>(kScrollEnd)) {
        call(rdram, ctx, sym::row_window_hide, kSpareWindow);
        g.ret(1);
        return;
    }
    g.ret(0);
}

}  // namespace screen_windows

// Blanks text slots 0-27 and gives text windows 0-7 zero values.
void message_windows_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    for (uint32_t slot = 0; slot < kSlotCount; slot++) compose(rdram, ctx, slot, 0, 0, sym::blank_text);
    constexpr uint32_t kZero13[13] = {};
    for (uint32_t w = 0; w < kResetWindows; w++) window_set13(rdram, ctx, w, sym::window_clear_key, kZero13);
}

void screen_frame_load(uint8_t* rdram, MipsContext* ctx) {
    screen_windows::frame(rdram, ctx, sym::load_frame_title, sym::load_frame_subtitle, 3, sym::load_frame_key);
}

void screen_frame_save(uint8_t* rdram, MipsContext* ctx) {
    screen_windows::frame(rdram, ctx, sym::save_frame_title, sym::save_frame_subtitle, 3, sym::save_frame_key);
}

// The two-pak frame: a list window per side and a message window under each.
void screen_frame_two_pak(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    frame(rdram, ctx, sym::two_pak_frame_title, sym::two_pak_frame_subtitle, 3, sym::two_pak_frame_keys);
    const uint32_t k = sym::two_pak_frame_keys;
    window_set13(rdram, ctx, 7, k + 0x28, {166, 66, 122, 92, 1, 64, 64, 64, 128, 144, 144, 144, 128});
    window_set13(rdram, ctx, 0, k + 0x50, {32, 166, 122, 53, 1, 64, 64, 64, 128, 192, 192, 192, 192});
    window_set13(rdram, ctx, 8, k + 0x78, {166, 166, 122, 53, 1, 64, 64, 64, 128, 192, 192, 192, 192});
}

void screen_frame_copy(uint8_t* rdram, MipsContext* ctx) {
    screen_windows::frame(rdram, ctx, sym::copy_frame_title, sym::copy_frame_subtitle, 1, sym::copy_frame_key);
}

// Lights the row window of row a1 of side a0 and dims the other.
void list_row_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t side = g.a0() & 1;
    const uint32_t r = g.a1() & 0xFF;
    const uint32_t w = sym::row_highlight_windows + 2 * side;
    const uint32_t k = sym::row_highlight_keys;
    if (r == 0) {
        window_set4(rdram, ctx, g.u8(w), k, kLit);
    } else {
        window_set4(rdram, ctx, g.u8(w), k + 0xC, kDim);
    }
    if (r == 1) {
        window_set4(rdram, ctx, g.u8(w + 1), k + 0x18, kLit);
    } else {
        window_set4(rdram, ctx, g.u8(w + 1), k + 0x24, kDim);
    }
}

// Lights window 2 * a0 + a1 + 1 of the row windows 1-4 and dims the others.
void row_window_highlight4(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t v = (2 * g.a0() + g.a1()) & 0xFF;
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t key = sym::row_highlight4_keys + 12 * (4 * v + i);
        window_set4(rdram, ctx, i + 1, key, i == v ? kLit : kDim);
    }
}

// Dims both row windows of side a0.
void list_rows_dim(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t w = sym::rows_dim_windows + 2 * (g.a0() & 1);
    window_set4(rdram, ctx, g.u8(w), sym::rows_dim_keys, kDim);
    window_set4(rdram, ctx, g.u8(w + 1), sym::rows_dim_keys + 0xC, kDim);
}

// Dims the row windows 1-4.
void row_windows_dim_all(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    for (uint32_t i = 0; i < 4; i++) window_set4(rdram, ctx, i + 1, sym::row_dim_all_keys + 0xC * i, kDim);
}

// The list window of side a0: cleared, then the two rows of the view at a2
// for status 0, the status's message for a failed pak, or nothing.
void func_8014307C_103B84C(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t side = g.a0();
    const uint32_t status = g.a1() & 0xFF;
    const uint32_t e = g.a2();
    const Layout r = layout(g, sym::list_layout, side);
    for (uint32_t k = 0; k < 3; k++) {
        compose(rdram, ctx, r.slot + k, 0, 0, sym::list_blank_texts);
        compose(rdram, ctx, r.slot + k + 4, 0, 0, sym::list_blank_texts + 4);
    }
    window_set5(rdram, ctx, r.upper, sym::list_clear_keys, kZero5);
    window_set5(rdram, ctx, r.lower, sym::list_clear_keys + 0x10, kZero5);
    if (status == 0) {
        rows(rdram, ctx, r, e);
        return;
    }
    const int rec = status_record(status);
    if (rec < 0) return;
    const uint32_t t = sym::list_status_texts + 0x2C * static_cast<uint32_t>(rec);
    compose(rdram, ctx, r.message_slot, r.centre + 1000, 106, t, {4u});
    compose(rdram, ctx, r.slot + 1, 0, 0, t + 4);
    compose(rdram, ctx, r.slot + 2, 0, 0, t + 4);
    compose(rdram, ctx, r.slot + 5, 0, 0, t + 8);
    compose(rdram, ctx, r.slot + 6, 0, 0, t + 8);
    window_set5(rdram, ctx, r.upper, t + 0xC, kZero5);
    window_set5(rdram, ctx, r.lower, t + 0x1C, kZero5);
}

// The two rows of the view at a2 of side a0, when a1 is 1.
void list_rows_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t side = g.a0();
    const uint32_t mode = g.a1();
    const uint32_t e = g.a2();
    if (mode == 1) rows(rdram, ctx, layout(g, sym::list_layout_rows, side), e);
}

// Message command 6: redraws pak 1's rows of the view under the cursor.
void message_cmd_list_redraw(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t view = sym::pak_directory_a + kEntrySize * (g.u8(sym::list_cursor_a) - g.u8(sym::list_row_a));
    call(rdram, ctx, sym::list_rows_draw, 1, 1, view);
}

// Starts the scroll of side a0 in direction a1 (0 down, 1 up) to entry a2.
void list_scroll_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t variant = (2 * g.a0() + g.a1()) & 0xFF;
    const uint32_t e = g.a2();
    g.w8(sym::list_scroll_variant, variant);
    constexpr uint32_t kStarts[4] = {sym::list_scroll_start_down_a, sym::list_scroll_start_up_a,
                                     sym::list_scroll_start_down_b, sym::list_scroll_start_up_b};
    if (variant < 4) call(rdram, ctx, kStarts[variant], e);
}

// One frame of the running scroll: 1 once it has ended.
void list_scroll_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t variant = g.u8(sym::list_scroll_variant);
    constexpr uint32_t kSteps[4] = {sym::list_scroll_step_down_a, sym::list_scroll_step_up_a,
                                    sym::list_scroll_step_down_b, sym::list_scroll_step_up_b};
    g.ret(variant < 4 && call(rdram, ctx, kSteps[variant]) != 0 ? 1 : 0);
}

void list_scroll_start_down_a(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_start(rdram, ctx, 0, 0); }
void list_scroll_step_down_a(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_step(rdram, ctx, 0, 0); }
void list_scroll_start_up_a(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_start(rdram, ctx, 0, 1); }
void list_scroll_step_up_a(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_step(rdram, ctx, 0, 1); }
void list_scroll_start_down_b(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_start(rdram, ctx, 1, 0); }
void list_scroll_step_down_b(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_step(rdram, ctx, 1, 0); }
void list_scroll_start_up_b(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_start(rdram, ctx, 1, 1); }
void list_scroll_step_up_b(uint8_t* rdram, MipsContext* ctx) { screen_windows::scroll_step(rdram, ctx, 1, 1); }

// Gives row window a0 zero values and blanks its four text slots.
void row_window_hide(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t w = g.a0();
    window_set5(rdram, ctx, w, sym::row_hide_key, kZero5);
    for (uint32_t k = 0; k < 4; k++) compose(rdram, ctx, 4 * w + k, 0, 0, sym::row_hide_blanks + 4 * k);
}

// One row: window a0 at (a1, a2) and the three lines of an entry of kind a3
// (stack: area, level, time, label index, difficulty).
void func_8014456C_103CD3C(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t w = g.a0();
    const int32_t x = static_cast<int16_t>(g.a1());
    const int32_t y = static_cast<int16_t>(g.a2());
    const uint32_t kind = g.a3() & 0xFF;
    const uint32_t area = g.arg(4) & 0xFF;
    const uint32_t level = g.arg(5) & 0xFF;
    const uint32_t time = g.arg(6) & 0xFFFF;
    const uint32_t label = g.arg(7) & 0xFF;
    const uint32_t difficulty = g.arg(8) & 0xFF;
    window_set13(rdram, ctx, w, sym::row_key, {s16w(x), s16w(y), 110, 35, 1, 0, 0, 0, 128, 128, 128, 128, 128});
    const uint32_t s = 4 * w;
    switch (kind) {
        case 0:
            compose(rdram, ctx, s, 0, 0, sym::row_empty_texts);
            compose(rdram, ctx, s + 1, x + 4, y + 10, sym::row_empty_texts + 4, {0u});
            compose(rdram, ctx, s + 2, 0, 0, sym::row_empty_texts + 0x1C);
            break;
        case 1:
            if (area == 255) {
                compose(rdram, ctx, s, x + 4, y - 2, sym::row_saved_texts, {0u});
            } else {
                compose(rdram, ctx, s, x + 4, y - 2, sym::row_saved_texts + 0x1C,
                        {0u, g.u8(sym::row_label_first + label), g.u8(sym::row_label_second + label)});
            }
            if (difficulty <= 2) {
                compose(rdram, ctx, s + 1, x + 4, y + 10, sym::row_difficulty_formats + 0x20 * difficulty, {0u, level});
            }
            compose(rdram, ctx, s + 2, x + 4, y + 22, sym::row_time_format, {0u, time >> 6, time & 0x3F});
            break;
        case 2:
            compose(rdram, ctx, s, 0, 0, sym::row_kind2_texts);
            compose(rdram, ctx, s + 1, x + 4, y + 10, sym::row_kind2_texts + 4, {0u});
            compose(rdram, ctx, s + 2, 0, 0, sym::row_kind2_texts + 0x20);
            break;
        case 3:
        case 4: {
            const uint32_t t = kind == 3 ? sym::row_pak_a_texts : sym::row_pak_b_texts;
            compose(rdram, ctx, s, x + 1, y + 4, t, {0u});
            compose(rdram, ctx, s + 1, x + 1, y + 16, t + 8, {0u});
            compose(rdram, ctx, s + 2, 0, 0, t + 0x28);
            break;
        }
        default: break;
    }
}

// Moves row window a0 and its three lines to (a1, a2), clipped to the band
// from a3 down to the stack argument: the parts outside are cut off.
void row_window_place_clipped(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_windows;
    Guest g(rdram, ctx);
    const uint32_t w = g.a0();
    const int32_t x = static_cast<int16_t>(g.a1());
    const int32_t y = static_cast<int16_t>(g.a2());
    const int32_t top = static_cast<int16_t>(g.a3());
    const int32_t bottom = static_cast<int16_t>(g.arg(4));
    int32_t h = kRowHeight;
    int32_t wy = y;
    if (y < top) {
        h = kRowHeight + (y - top);
        wy = top;
    }
    if (bottom < wy + h) h = bottom - wy;
    if (h < 1) {
        h = 0;
        wy = 0;
    }
    GuestCall c(rdram, ctx);
    c.a(0, w).a(1, sym::row_place_key).a(2, s16w(x)).a(3, s16w(wy)).stack(4, s16w(h));
    c.call(sym::text_window_set_params);
    for (uint32_t i = 0; i < 3; i++) {
        const int32_t yi = static_cast<int16_t>(y - 2 + 12 * static_cast<int32_t>(i));
        int32_t clip = 0;
        if (yi < top) clip = yi - top;
        if (yi + 12 >= bottom) clip = yi + 13 - bottom;
        call(rdram, ctx, sym::text_slot_place, (4 * w + i) & 0xFF, s16w(x + 4), s16w(yi),
             static_cast<uint32_t>(clip) & 0xFF);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(message_cmd_list_redraw, 0x54),
    QV_FN(message_windows_reset, 0x140),
    QV_FN(screen_frame_load, 0xC8),
    QV_FN(screen_frame_save, 0xC8),
    QV_FN(screen_frame_two_pak, 0x218),
    QV_FN(screen_frame_copy, 0xD0),
    QV_FN(list_row_highlight, 0x128),
    QV_FN(row_window_highlight4, 0x2DC),
    QV_FN(list_rows_dim, 0x98),
    QV_FN(row_windows_dim_all, 0xB8),
    QV_FN(func_8014307C_103B84C, 0x944),
    QV_FN(list_rows_draw, 0x104),
    QV_FN(list_scroll_start, 0x98),
    QV_FN(list_scroll_step, 0xAC),
    QV_FN(list_scroll_start_down_a, 0x130),
    QV_FN(list_scroll_step_down_a, 0x100),
    QV_FN(list_scroll_start_up_a, 0x124),
    QV_FN(list_scroll_step_up_a, 0x100),
    QV_FN(list_scroll_start_down_b, 0x130),
    QV_FN(list_scroll_step_down_b, 0x100),
    QV_FN(list_scroll_start_up_b, 0x124),
    QV_FN(list_scroll_step_up_b, 0x100),
    QV_FN(row_window_hide, 0xBC),
    QV_FN(func_8014456C_103CD3C, 0x4E0),
    QV_FN(row_window_place_clipped, 0x1F4))
// clang-format on

}  // namespace game::main::save_screens
