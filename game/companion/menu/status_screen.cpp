// The status screen of the field menu: a fixed frame of picture plates, the
// four upper values, four values beside the row plates and one page of six
// values picked among four with up and down; B goes back to the field menu's
// cross, START closes the field menu.
#include "menu_screens.h"

namespace game::companion {

namespace status_screen_detail {

using namespace menu;
using namespace menu_screens;

constexpr uint32_t kResource = 290;
constexpr uint32_t kImage = 541, kTitleImage = 526, kArrowImage = 521;
constexpr uint32_t kPages = 4;

// game_state byte that picks the frame pictures beside the page.
constexpr uint32_t kPictureChoice = sym::game_state + 0xF4;

// Digit strips of image 541: style 0 small, style 1 large.
struct DigitStyle {
    uint32_t frame;
    int32_t width, height, spacing;
    uint32_t flags;
};
constexpr DigitStyle kDigitStyles[2] = {{8, 7, 8, 6, 0x26}, {9, 8, 12, 8, 0x66}};
constexpr uint32_t kDigits = 4;
constexpr uint32_t kSlashCell = 10;

// Draws a value with status_number_draw.
void number(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t list, uint32_t value, int32_t x, int32_t y,
            uint32_t colour, uint32_t second, uint32_t style) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, list).a(2, value).a(3, static_cast<uint32_t>(x)).stack(4, static_cast<uint32_t>(y));
    c.stack(5, colour).stack(6, second).stack(7, style).call(sym::companion::status_number_draw);
}

}  // namespace status_screen_detail

// a0 = window, a1 = object array, a2 = value (u16), a3 = x of the units
// digit; stack: y, colour, second colour, style. Four digits from right to
// left, the zeros above the highest non-zero digit hidden.
void status_number_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    uint16_t value = static_cast<uint16_t>(g.a2());
    const int32_t x = static_cast<int16_t>(g.a3()), y = static_cast<int16_t>(g.arg(4));
    const uint32_t colour = g.arg(5), second = g.arg(6);
    const DigitStyle& style = kDigitStyles[(g.arg(7) & 0xFF) != 0 ? 1 : 0];
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);

    uint32_t digits[kDigits], objects[kDigits];
    for (uint32_t k = 0; k < kDigits; k++) {
        digits[k] = value % 10;
        value = static_cast<uint16_t>(value / 10);
        const Sprite s{style.flags, x - style.spacing * static_cast<int32_t>(k),   y, style.width, style.height, kImage,
                       style.frame, static_cast<uint32_t>(style.width) * digits[k]};
        objects[k] = menu_sprite(rdram, ctx, window, counter, s, colour, second);
    }
    // What is left above the four digits counts as seen: a value of 10000 or
    // more keeps its zeros, so 10234 shows 0234.
    if (value != 0) return;
    for (uint32_t k = kDigits - 1; k >= 1 && digits[k] == 0; k--) hide(g, objects[k]);
}

// a0 = window, a1 = object array: the four upper values, the second line
// drawn as B / C.
void status_draw_gauges(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    auto upper = [&](uint32_t i) { return g.u16(g.u32(sym::companion::status_upper_values + 4 * i)); };
    number(rdram, ctx, window, list, upper(0), 130, 69, 0x17, 0, 1);
    number(rdram, ctx, window, list, upper(2), 130, 85, 0x19, 0, 1);
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    const DigitStyle& large = kDigitStyles[1];
    menu_sprite(rdram, ctx, window, counter,
                Sprite{0x26, 98, 85, large.width, large.height, kImage, large.frame,
                       static_cast<uint32_t>(large.width) * kSlashCell},
                0x19, 0);
    number(rdram, ctx, window, list, upper(1), 90, 85, 0x19, 0, 1);
    number(rdram, ctx, window, list, upper(3), 130, 101, 0x14, 0, 1);
}

// a0 = window, a1 = object array: the four values beside the row plates.
void status_draw_column(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t value = g.u16(g.u32(sym::companion::status_row_values + 4 * i));
        number(rdram, ctx, window, list, value, 124, 134 + 16 * static_cast<int32_t>(i), 1, 0, 0);
    }
}

// a0 = window, a1 = object array: the six values of page menu_value in the
// page's colours; status_page_objects = the first sprite.
void status_page_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint32_t page = g.u8(window + kMenuValue) % kPages;
    const uint32_t values = g.u32(sym::companion::status_page_values + 4 * page);
    const uint32_t colour = g.u8(sym::companion::status_page_palettes + 2 * page);
    const uint32_t second = g.u8(sym::companion::status_page_palettes + 2 * page + 1);
    const uint32_t first = call(rdram, ctx, sym::process_list_objects, window);
    for (uint32_t i = 0; i < 6; i++) {
        const int32_t x = g.s16(sym::companion::status_page_positions + 4 * i) + 27;
        const int32_t y = g.s16(sym::companion::status_page_positions + 4 * i + 2) + 35;
        number(rdram, ctx, window, list, g.u16(values + 2 * i), x, y, colour, second, 0);
    }
    g.w32(sym::companion::status_page_objects, g.u32(sym::process_object_list + 4 * first));
}

// a0 = window, a1 = object array: once file 290 is loaded, builds the screen
// and goes to status_screen_update.
void status_screen_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::resource_load_gated, window, kResource, 0u) == 0) return;
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    auto make = [&](const Sprite& s) { return menu_sprite(rdram, ctx, window, counter, s); };
    auto make_coloured = [&](const Sprite& s, uint32_t colour, uint32_t second) {
        return menu_sprite(rdram, ctx, window, counter, s, colour, second);
    };

    for (uint32_t i = 0; i < 6; i++) {
        const uint32_t panel = sym::companion::status_panels + 12 * i;
        const int32_t width = g.s16(panel), height = g.s16(panel + 2);
        const int32_t x = g.s16(panel + 4), y = g.s16(panel + 6);
        const int32_t plate_x = g.s16(panel + 8), plate_y = g.s16(panel + 10);
        make(Sprite{0x26, plate_x, plate_y + 20, 48, 26, kImage, 0});
        make_coloured(Sprite{0x66, x, y + 20, width, height, kImage, g.u8(sym::companion::status_panel_frames + i)}, 12,
                      0);
    }

    const uint32_t pictures = g.u8(kPictureChoice) == 0 ? 28 : 30;
    make(Sprite{4, 208, 93, 32, 64, kImage, pictures});
    make(Sprite{4, 208, 157, 32, 24, kImage, pictures + 1});

    make(Sprite{0x26, 41, 30, 96, 20, kTitleImage, 6});
    make(Sprite{0x26, 57, 33, 64, 16, kImage, 22});
    make(Sprite{0x26, 27, 59, 32, 64, kImage, 25});
    make(Sprite{0x36, 59, 59, 64, 64, kImage, 26});
    make(Sprite{0x26, 123, 59, 32, 64, kImage, 27});

    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t caption = sym::companion::status_captions + 4 * i;
        make_coloured(
            Sprite{0x66, 31, 69 + 16 * static_cast<int32_t>(i), g.s16(sym::companion::status_caption_widths + 2 * i),
                   16, g.u16(caption), g.u16(caption + 2)},
            g.u8(sym::companion::status_caption_palettes + 2 * i),
            g.u8(sym::companion::status_caption_palettes + 2 * i + 1));
    }

    for (uint32_t i = 0; i < 4; i++) {
        const int32_t offset = 16 * static_cast<int32_t>(i);
        make(Sprite{0x26, 28, 130 + offset, 120, 14, kImage, 15});
        make_coloured(Sprite{0x66, 35, 133 + offset, g.s16(sym::companion::status_row_label_widths + 2 * i), 8, kImage,
                             g.u8(sym::companion::status_row_label_frames + i)},
                      5, 0);
    }

    make_coloured(Sprite{0x66, 220, 20, 8, 8, kArrowImage, 5}, 0x1A, 3);
    make_coloured(Sprite{0xE6, 220, 48, 8, 8, kArrowImage, 5, 0, 8}, 0x1A, 3);

    const uint32_t marker = make(Sprite{0x26, 188, 30, 72, 16, kImage, 14});
    g.w32(sym::companion::status_tab_marker, marker);
    if (marker != 0) call(rdram, ctx, sym::object_set_palette_color, marker, 0u);

    const uint32_t page = g.u8(window + kMenuValue);
    for (uint32_t i = 0; i < kPages; i++) {
        const uint32_t colour = g.u8(sym::companion::status_page_name_colors + 2 * i);
        const uint32_t name = make_coloured(
            Sprite{0x26, 188, 34, 72, 8, kImage, g.u8(sym::companion::status_page_name_frames + i)}, colour, colour);
        if (i != page) hide(g, name);
        if (i == 0) g.w32(sym::companion::status_tab_objects, name);
    }

    call(rdram, ctx, sym::companion::status_draw_gauges, window, list);
    call(rdram, ctx, sym::companion::status_draw_column, window, list);
    call(rdram, ctx, sym::companion::status_page_draw, window, list);
    g.w8(window + kMenuValue, 0);
    g.w8(window + kMenuChanged, 0);
    call(rdram, ctx, sym::process_goto, window, sym::companion::status_screen_update);
}

// a0 = window, a1 = object array: up and down turn the page, wrapping; the
// page's name shows and its plate pulses; a new page is drawn again.
void status_screen_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint32_t start = g.u8(window + kMenuValue);
    const uint16_t dirs = pad_directions(g, window);
    int32_t page = static_cast<int8_t>(start);
    if (dirs & kUp) {
        page -= 1;
        g.w8(window + kMenuChanged, 1);
    } else if (dirs & kDown) {
        page += 1;
        g.w8(window + kMenuChanged, 1);
    }
    if (page < 0) page = 3;
    page %= static_cast<int32_t>(kPages);
    g.w8(window + kMenuValue, static_cast<uint32_t>(page));
    if (static_cast<uint32_t>(page) != start) call(rdram, ctx, sym::sound_play, kSoundCursor);

    call(rdram, ctx, sym::page_markers_show, window, g.u32(sym::companion::status_tab_objects), kPages);
    pulse(rdram, ctx, g.u32(sym::companion::status_tab_marker), 256, 0, 1, 0x22, 0x22);
    if (g.u8(window + kMenuChanged) != 0) {
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::status_page_objects));
        call(rdram, ctx, sym::companion::status_page_draw, window, list);
        g.w8(window + kMenuChanged, 0);
    }

    const uint16_t buttons = pad_pressed(g, window);
    if (buttons & kButtonB) {
        call(rdram, ctx, sym::object_destroy_chain, next_object(g, g.u32(window + kProcessFirstObject)));
        menu_back(rdram, ctx, window, kLeaveStatus);
    } else if (buttons & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveStatus);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(status_number_draw, 0x268),
    QV_FN(status_draw_gauges, 0x190),
    QV_FN(status_draw_column, 0xC8),
    QV_FN(status_page_draw, 0x1AC),
    QV_FN(status_screen_open, 0x8CC),
    QV_FN(status_screen_update, 0x190))
// clang-format on

}  // namespace game::companion
