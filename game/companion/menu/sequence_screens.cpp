// The action sequence screens of the field menu: a menu of five stored
// sequences under the heading of the fourth category, and the view of one
// sequence, its action names drawn one under the other with arrows between
// them; the first two sequences are shown at a length picked with left and
// right, the other three as stored.
#include "menu_screens.h"

namespace game::companion {

namespace sequence_screens_detail {

using namespace menu;
using namespace menu_screens;

constexpr uint32_t kImage = 542, kBarFrame = 1, kArrowImage = 521;
constexpr uint32_t kHeadingRow = 3;
constexpr int32_t kRowX = 120, kHeadingY = 40, kOptionY = 75, kOptionStep = 22, kRowWidth = 80, kRowHeight = 16;
constexpr uint32_t kRowFlags = 0x66;
constexpr uint32_t kOptions = 5, kSizedOptions = 2;
constexpr uint32_t kShortest = 2, kLongest = 5;

constexpr uint32_t kHighlight = 0x10, kHighlight2 = 0x11, kPlain = 2, kPlain2 = 0;
constexpr uint32_t kBright = 255, kDim = 130;

// The text slots of a view: heading, length line, entries.
constexpr uint32_t kHeadingSlot = 2, kLengthSlot = 3, kEntrySlot = 4;
constexpr uint32_t kLengthY = 59;
constexpr int32_t kEntryY = 79, kEntryStep = 26, kEntryArrowX = 156, kEntryArrowY = 96;

Sprite row_sprite(uint32_t frame, int32_t y) { return {kRowFlags, kRowX, y, kRowWidth, kRowHeight, kImage, frame}; }

// The translucent dark panel under a view's entries.
void view_panel(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t counter) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, counter).a(2, 80).a(3, 75).stack(4, 160).stack(5, 130).stack(6, 2);
    c.stack(7, 0).stack(8, 0).stack(9, 0).stack(10, 102).call(sym::ui_panel_create);
}

// Entry i of a view: its name and a down arrow under it; answers the arrow.
// An entry without a name gets a blank line.
uint32_t view_entry(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t counter, uint32_t i, uint32_t format,
                    uint32_t name) {
    const uint32_t slot = kEntrySlot + i;
    if (name != 0) {
        compose(rdram, ctx, slot, kCentred, kEntryY + kEntryStep * static_cast<int32_t>(i), format, kBright, name);
    } else {
        call(rdram, ctx, sym::text_slot_compose, slot, 0u, 0u, sym::companion::action_line_empty_text);
    }
    const Sprite arrow{0xE6, kEntryArrowX, kEntryArrowY + kEntryStep * static_cast<int32_t>(i), 8, 8, kArrowImage, 5, 0,
                       8};
    const uint32_t object = menu_sprite(rdram, ctx, window, counter, arrow, 0x19, 0x0D);
    return object;
}

// Back from a view to the menu, on the option that was open.
void view_back(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t list) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::sequence_bars));
    call(rdram, ctx, sym::text_slots_clear_from, 2u);
    call(rdram, ctx, sym::companion::sequence_menu_build, window, list);
    call(rdram, ctx, sym::process_goto, window, sym::companion::sequence_menu_update);
}

}  // namespace sequence_screens_detail

// a0 = window, a1 = object array: the heading of the fourth category, five
// option bars and five hidden sprites whose places put the option texts.
void sequence_menu_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);

    g.w32(sym::companion::menu_row_bar,
          menu_sprite(rdram, ctx, window, counter, row_sprite(kBarFrame, kHeadingY), kHighlight, kHighlight2));
    const uint32_t label_frame = g.u8(sym::companion::action_row_label_frames + kHeadingRow);
    g.w32(sym::companion::menu_row_label,
          menu_sprite(rdram, ctx, window, counter, row_sprite(label_frame, kHeadingY), 1, 0));

    for (uint32_t i = 0; i < kOptions; i++) {
        const int32_t y = kOptionY + kOptionStep * static_cast<int32_t>(i);
        const uint32_t bar = menu_sprite(rdram, ctx, window, counter, row_sprite(kBarFrame, y), kPlain, kPlain2);
        if (i == 0) g.w32(sym::companion::sequence_bars, bar);
    }
    for (uint32_t i = 0; i < kOptions; i++) {
        const int32_t y = kOptionY + kOptionStep * static_cast<int32_t>(i);
        const uint32_t place = menu_sprite(rdram, ctx, window, counter, row_sprite(kBarFrame, y));
        hide(g, place);
        if (i == 0) g.w32(sym::companion::sequence_placeholders, place);
    }
    call(rdram, ctx, sym::companion::sequence_menu_draw, window);
}

// a0 = window: the current option's bar highlighted and its text bright,
// the others plain and dim.
void sequence_menu_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t row = g.u8(window + kMenuRow);
    uint32_t bar = g.u32(sym::companion::sequence_bars);
    uint32_t place = g.u32(sym::companion::sequence_placeholders);
    for (uint32_t i = 0; i < kOptions && bar != 0 && place != 0; i++) {
        const uint32_t y = g.u16(g.u32(place + kObjectRecord) + kRecordY);
        const uint32_t text = g.u32(sym::companion::sequence_option_texts + 4 * i);
        if (i == row) {
            call(rdram, ctx, sym::object_set_palette_colors, bar, kHighlight, kHighlight2);
            compose(rdram, ctx, 2 + i, kCentred, y, sym::companion::sequence_format_current, kBright, text);
        } else {
            call(rdram, ctx, sym::object_set_palette_colors, bar, kPlain, kPlain2);
            compose(rdram, ctx, 2 + i, kCentred, y, sym::companion::sequence_format_other, kDim, text);
        }
        bar = g.u32(bar + kObjectNext);
        place = g.u32(place + kObjectNext);
    }
}

// a0 = window, a1 = object array: the sized view of sequence menu_row at
// length menu_value, with its length line and the two length arrows.
void sequence_view_build_sized(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    const uint32_t n = g.u8(window + kMenuValue), k = g.u8(window + kMenuRow);

    GuestCall length(rdram, ctx);
    length.a(0, kLengthSlot).a(1, kCentred).a(2, kLengthY).a(3, sym::companion::sequence_format_length);
    length.stack(4, 1).stack(5, n).call(sym::text_slot_compose);

    const uint32_t left =
        menu_sprite(rdram, ctx, window, counter, Sprite{0xE6, 126, 63, 8, 8, kArrowImage, 6, 8, 0}, 0x1A, 3);
    g.w32(sym::companion::menu_arrow, left);
    if (n == kShortest) hide(g, left);
    const uint32_t right =
        menu_sprite(rdram, ctx, window, counter, Sprite{0x66, 186, 63, 8, 8, kArrowImage, 6}, 0x1A, 3);
    if (n == kLongest) hide(g, right);

    view_panel(rdram, ctx, window, counter);
    uint32_t last = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t name = call(rdram, ctx, sym::chain_move_name, n, k, i);
        last = view_entry(rdram, ctx, window, counter, i, sym::companion::sequence_format_sized_entry, name);
    }
    hide(g, last);
}

// a0 = window, a1 = object array: the view of stored sequence menu_row, up
// to five entries.
void sequence_view_build_fixed(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    const uint32_t k = g.u8(window + kMenuRow);

    view_panel(rdram, ctx, window, counter);
    uint32_t last = 0;
    for (uint32_t i = 0; i < kLongest; i++) {
        const uint32_t name = call(rdram, ctx, sym::chain_move_name, kLongest, k, i);
        last = view_entry(rdram, ctx, window, counter, i, sym::companion::sequence_format_fixed_entry, name);
        if (i + 1 < kLongest && call(rdram, ctx, sym::chain_move_name, kLongest, k, i + 1) == 0) break;
    }
    hide(g, last);
}

// a0 = window, a1 = object array: up and down pick the option; A opens its
// view; B slides the heading back to the fourth category row; START closes
// the field menu.
void sequence_menu_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint16_t dirs = pad_directions(g, window), buttons = pad_pressed(g, window);
    const uint32_t row = g.u8(window + kMenuRow);
    int32_t step = 0;
    if (dirs & kUp) {
        if (row > 0) step = -1;
    } else if (dirs & kDown) {
        if (row < kOptions - 1) step = 1;
    } else if (buttons & kButtonA) {
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_row_bar));
        call(rdram, ctx, sym::text_slots_clear_from, 2u);
        g.w32(sym::companion::sequence_bars, call(rdram, ctx, sym::companion::action_row_bar_create, window,
                                                  static_cast<uint32_t>(kRowX), static_cast<uint32_t>(kHeadingY)));
        compose(rdram, ctx, kHeadingSlot, kCentred, kHeadingY, sym::companion::sequence_format_heading, kBright,
                g.u32(sym::companion::sequence_option_texts + 4 * row));
        if (row < kSizedOptions) {
            g.w8(window + kMenuValue, kShortest);
            call(rdram, ctx, sym::companion::sequence_view_build_sized, window, list);
            call(rdram, ctx, sym::sound_play, kSoundConfirm);
            call(rdram, ctx, sym::process_goto, window, sym::companion::sequence_view_update_sized);
        } else {
            call(rdram, ctx, sym::companion::sequence_view_build_fixed, window, list);
            call(rdram, ctx, sym::sound_play, kSoundConfirm);
            call(rdram, ctx, sym::process_goto, window, sym::companion::sequence_view_update_fixed);
        }
        return;
    } else if (buttons & kButtonB) {
        call(rdram, ctx, sym::text_slots_clear_from, 2u);
        g.w16(window + kMenuTimer, 0);
        g.w8(window + kMenuRow, kHeadingRow);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::sequence_bars));
        call(rdram, ctx, sym::process_goto, window, sym::companion::action_row_return);
        return;
    } else if (buttons & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveActions);
        return;
    }
    if (step != 0) call(rdram, ctx, sym::sound_play, kSoundCursor);
    g.w8(window + kMenuRow, static_cast<uint32_t>(static_cast<int32_t>(row) + step));
    call(rdram, ctx, sym::companion::sequence_menu_draw, window);
}

// a0 = window, a1 = object array: left and right change the length between
// 2 and 5 and rebuild the view; the length arrows pulse; B goes back to the
// menu, START closes the field menu.
void sequence_view_update_sized(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint16_t dirs = pad_directions(g, window);
    const uint32_t n = g.u8(window + kMenuValue);
    int32_t step = 0;
    if (dirs & kLeft) {
        if (n > kShortest) step = -1;
    } else if (dirs & kRight) {
        if (n < kLongest) step = 1;
    }
    if (step != 0) {
        call(rdram, ctx, sym::sound_play, kSoundCursor);
        g.w8(window + kMenuValue, static_cast<uint32_t>(static_cast<int32_t>(n) + step));
        call(rdram, ctx, sym::text_slots_clear_from, static_cast<uint32_t>(kLengthSlot));
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_arrow));
        call(rdram, ctx, sym::companion::sequence_view_build_sized, window, list);
    }
    const uint32_t arrow = g.u32(sym::companion::menu_arrow);
    pulse(rdram, ctx, arrow, 384, 0x1A, 1, 3, 0x1A);
    pulse(rdram, ctx, next_object(g, arrow), 0, 0x1A, 1, 3, 0x1A);

    const uint16_t buttons = pad_pressed(g, window);
    if (buttons & kButtonB) {
        view_back(rdram, ctx, window, list);
    } else if (buttons & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveActions);
    }
}

// a0 = window, a1 = object array: B goes back to the menu, START closes the
// field menu.
void sequence_view_update_fixed(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequence_screens_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint16_t buttons = pad_pressed(g, window);
    if (buttons & kButtonB) {
        view_back(rdram, ctx, window, list);
    } else if (buttons & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveActions);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(sequence_menu_draw, 0x13C),
    QV_FN(sequence_menu_build, 0x2A4),
    QV_FN(sequence_view_build_sized, 0x2F0),
    QV_FN(sequence_view_build_fixed, 0x19C),
    QV_FN(sequence_menu_update, 0x1F4),
    QV_FN(sequence_view_update_sized, 0x190),
    QV_FN(sequence_view_update_fixed, 0x9C))
// clang-format on

}  // namespace game::companion
