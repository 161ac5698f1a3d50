// The field menu's action entry list: under the risen heading, a framed list
// of the player's known actions of the chosen category, ten lines at a time,
// each a name padded to a fixed width and followed by the action's level. The
// stick scrolls it, B goes back to the categories, START closes the menu.
#include "menu.h"

namespace game::companion::menu {

namespace action_list_detail {

constexpr uint32_t kListImage = 542, kArrowImage = 521, kArrowFrame = 5;
// Palettes of the frame and of the arrows; a hidden arrow is set back to the
// arrow palette.
constexpr uint32_t kFrameColour = 1, kFrameColour2 = 0, kArrowColour = 0, kArrowColour2 = 1;
// The arrows' pulse: phase step, phase slot and the colours it blends.
constexpr uint32_t kPulseStep = 384, kPulseSlot = 0;
constexpr uint32_t kPulseA = 0x1A, kPulseB = 1, kPulseC = 3, kPulseD = 0x1A;

constexpr uint32_t kLines = 10;
constexpr uint32_t kFirstSlot = 2, kSlotCount = 28;
constexpr uint32_t kLineX = 55, kLineY = 70, kLineSpacing = 13;
constexpr uint32_t kLineColour = 255, kLineShade = 0;

// action_list_indices holds 59 indices and the end mark.
constexpr uint32_t kMaxListed = 59;
constexpr uint8_t kEndMark = 0xFF;

// Action records: 6 bytes, the known flag at +0 and the level's low byte at +3.
constexpr uint32_t kRecordSize = 6, kRecordKnown = 0, kRecordLevel = 3;

// Line width in tenths of a character unit: names are padded to 24.5 units.
constexpr int32_t kLineTenths = 245;
constexpr uint8_t kHalfSpace[2] = {0xA1, 0xB8};

// A line's text, on the stack of the drawing: a name of any usual length with
// its filler.
constexpr uint32_t kLineBuffer = 256;

}  // namespace action_list_detail

// (text) -> f0: the text's width in character units: a one-byte character
// counts 1.0, a two-byte one (first byte below 0x20 or from 0x81) 0.5.
void text_width_units(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t p = g.a0();
    float width = 0.0f;
    for (uint8_t c = g.u8(p); c != 0; c = g.u8(p)) {
        if (c < 0x20 || c >= 0x81) {
            width = static_cast<float>(static_cast<double>(width) + 0.5);
            // A two-byte character cut short by the terminator ends the text.
            if (g.u8(p + 1) == 0) break;
            p += 2;
        } else {
            width = static_cast<float>(static_cast<double>(width) + 1.0);
            p += 1;
        }
    }
    g.retf(width);
}

// (destination, name): the name, then spaces (and a half-width space for an
// odd half unit) up to 24.5 units, then the terminator.
void action_line_format(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    uint32_t out = g.a0();
    const uint32_t name = g.a1();
    const float width = GuestCall(rdram, ctx).a(0, name).call(sym::companion::text_width_units).f0();
    int16_t pad = static_cast<int16_t>(kLineTenths - trunc_to_s32(10.0 * static_cast<double>(width)));
    for (uint32_t p = name; g.u8(p) != 0; p++) g.w8(out++, g.u8(p));
    if (pad % 10 == 5) {
        g.w8(out++, kHalfSpace[0]);
        g.w8(out++, kHalfSpace[1]);
        pad = static_cast<int16_t>(pad - 5);
    }
    while (pad > 0) {
        g.w8(out++, ' ');
        pad = static_cast<int16_t>(pad - 10);
    }
    g.w8(out, 0);
}

// (process): ten lines of the list from list_top in text slots 2-11; lines
// past the end mark are empty.
void action_list_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, kLineBuffer);
    const uint32_t buffer = frame.addr();
    uint32_t k = g.u8(window + kListTop), slot = kFirstSlot, y = kLineY;
    bool ended = false;
    for (uint32_t line = 0; line < kLines; line++) {
        const uint32_t v = g.u8(sym::companion::action_list_indices + k);
        if (v == kEndMark || ended) {
            ended = true;
            call(rdram, ctx, sym::text_slot_compose, slot, 0u, 0u, sym::companion::action_line_empty_text);
        } else {
            const uint32_t level = g.u8(sym::ability_table + kRecordSize * v + kRecordLevel);
            call(rdram, ctx, sym::companion::action_line_format, buffer, g.u32(sym::move_name_table + 4 * v));
            GuestCall c(rdram, ctx);
            c.a(0, slot).a(1, kLineX).a(2, y).a(3, sym::companion::action_line_text);
            c.stack(4, kLineColour).stack(5, kLineShade).stack(6, buffer).stack(7, level);
            c.call(sym::text_slot_compose);
        }
        slot++;
        y += kLineSpacing;
        k++;
        if (slot >= kSlotCount) break;
    }
}

// (process) -> the number listed: the known actions of the category of
// menu_row, in index order, then the end mark; the list shown from its top.
void action_list_fill(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t row = g.u8(window + kMenuRow);
    const uint32_t first = g.u8(sym::companion::action_category_first + row);
    const uint32_t end = g.u8(sym::companion::action_category_end + row);
    uint32_t n = 0;
    for (uint32_t i = first; i < end && n < kMaxListed; i++) {
        if (g.u8(sym::ability_table + kRecordSize * i + kRecordKnown) != 0) {
            g.w8(sym::companion::action_list_indices + n, i);
            n++;
        }
    }
    g.w8(sym::companion::action_list_indices + n, kEndMark);
    g.w8(window + kListTop, 0);
    call(rdram, ctx, sym::companion::action_list_draw, window);
    g.ret(n & 0xFF);
}

// (process): the arrows pulse together; the up arrow shows while the list is
// scrolled down, the down arrow while lines lie below the last one shown.
void action_list_arrows_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t top = g.u8(window + kListTop), count = g.u8(window + kListCount);
    const auto pulse = [&](uint32_t arrow, uint32_t step) {
        g.w8(arrow + kObjectVisible, 1);
        GuestCall c(rdram, ctx);
        c.a(0, arrow).a(1, step).a(2, kPulseSlot).a(3, kPulseA).stack(4, kPulseB).stack(5, kPulseC);
        c.stack(6, kPulseD).call(sym::object_pulse_palette_colors);
    };
    const auto hide = [&](uint32_t arrow) {
        g.w8(arrow + kObjectVisible, 0);
        call(rdram, ctx, sym::object_set_palette_colors, arrow, kArrowColour, kArrowColour2);
    };
    const uint32_t up = g.u32(sym::companion::menu_arrow);
    if (up == 0) return;
    pulse(up, kPulseStep);
    if (top == 0) hide(up);
    const uint32_t down = g.u32(up + kObjectNext);
    if (down == 0) return;
    pulse(down, 0);
    if (count < kLines || top + kLines == count) hide(down);
}

// Handler: the list's frame and arrows, then the list itself.
void action_list_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    g.w32(sym::companion::action_list_panel,
          menu_sprite(rdram, ctx, window, counter, {0x66, 32, 60, 256, 8, kListImage, 6}, kFrameColour, kFrameColour2));
    menu_sprite(rdram, ctx, window, counter, {0x76, 32, 68, 256, 136, kListImage, 7}, kFrameColour, kFrameColour2);
    menu_sprite(rdram, ctx, window, counter, {0x66, 32, 204, 256, 8, kListImage, 8}, kFrameColour, kFrameColour2);
    const uint32_t up = menu_sprite(rdram, ctx, window, counter, {0x66, 41, 74, 8, 8, kArrowImage, kArrowFrame},
                                    kArrowColour, kArrowColour2);
    g.w32(sym::companion::menu_arrow, up);
    const uint32_t down =
        menu_sprite(rdram, ctx, window, counter, {0xE6, 41, 190, 8, 8, kArrowImage, kArrowFrame, 0, 8}, kArrowColour,
                    kArrowColour2);
    if (up != 0) g.w8(up + kObjectVisible, 0);
    if (down != 0) g.w8(down + kObjectVisible, 0);
    g.w8(window + kListCount, call(rdram, ctx, sym::companion::action_list_fill, window));
    call(rdram, ctx, sym::process_goto, window, sym::companion::action_list_update);
}

// Handler: up and down scroll by a line within the list, redrawing on a
// change; B goes back to the category list, START closes the menu.
void action_list_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_list_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint16_t directions = pad_directions(g, window);
    const uint32_t old = g.u8(window + kListTop);
    if ((directions & kUp) && g.u8(window + kListTop) > 0) g.w8(window + kListTop, g.u8(window + kListTop) - 1u);
    if ((directions & kDown) &&
        static_cast<int32_t>(g.u8(window + kListTop)) < static_cast<int32_t>(g.u8(window + kListCount)) - 10) {
        g.w8(window + kListTop, g.u8(window + kListTop) + 1u);
    }
    if (g.u8(window + kListTop) != old) {
        call(rdram, ctx, sym::sound_play, kSoundCursor);
        call(rdram, ctx, sym::companion::action_list_draw, window);
    }
    call(rdram, ctx, sym::companion::action_list_arrows_update, window);
    const uint16_t pressed = pad_pressed(g, window);
    if (pressed & kButtonB) {
        call(rdram, ctx, sym::text_slots_clear_from, kFirstSlot);
        g.w16(window + kMenuTimer, 0);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::action_list_panel));
        call(rdram, ctx, sym::process_goto, window, sym::companion::action_row_return);
    } else if (pressed & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveActions);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(text_width_units, 0x78),
    QV_FN(action_line_format, 0xF0),
    QV_FN(action_list_arrows_update, 0xF4),
    QV_FN(action_list_draw, 0x158),
    QV_FN(action_list_fill, 0xEC),
    QV_FN(action_list_open, 0x27C),
    QV_FN(action_list_update, 0x10C))
// clang-format on

}  // namespace game::companion::menu
