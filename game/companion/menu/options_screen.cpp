// The options screen of the field menu: six rows of two choices; up and down
// pick the row, left and right its choice, and the current row's choice is
// written into the game's settings every frame. B goes back to the field
// menu's cross, START closes the field menu.
#include "menu_screens.h"

namespace game::companion {

namespace options_screen_detail {

using namespace menu;
using namespace menu_screens;

constexpr uint32_t kResource = 292;
constexpr uint32_t kRows = 6;
constexpr uint32_t kChoiceLeft = 1, kChoiceRight = 2;
constexpr uint32_t kImage = 543, kTitleImage = 526, kArrowImage = 521;
constexpr int32_t kRowY = 70, kRowStep = 20, kCursorY = 74;
constexpr uint32_t kBright = 255, kDim = 110;
constexpr uint32_t kHighlight = 0x10, kHighlight2 = 0x11, kPlain = 2, kPlain2 = 0;

// The settings the six reader/writer pairs keep.
constexpr uint32_t kSetting17 = sym::game_state + 0x17;
constexpr uint32_t kSetting18 = sym::game_state + 0x18;
constexpr uint32_t kSetting19 = sym::game_state + 0x19;
constexpr uint32_t kSetting1B = sym::game_state + 0x1B;
constexpr uint32_t kSetting1C = sym::game_state + 0x1C;
constexpr uint32_t kAttributeOption = sym::player_attributes + 0x8C;

// Reader: 1 when the setting holds its choice-1 value, else 2.
void read_choice(uint8_t* rdram, MipsContext* ctx, uint32_t setting, uint8_t first) {
    Guest g(rdram, ctx);
    g.ret(g.u8(setting) == first ? kChoiceLeft : kChoiceRight);
}

// Writer: the choice in a0 stores its value; any other choice is ignored.
void write_choice(uint8_t* rdram, MipsContext* ctx, uint32_t setting, uint8_t first, uint8_t second) {
    Guest g(rdram, ctx);
    const uint32_t choice = g.a0() & 0xFF;
    if (choice == kChoiceLeft) g.w8(setting, first);
    if (choice == kChoiceRight) g.w8(setting, second);
}

int32_t row_y(uint32_t row) { return kRowY + kRowStep * static_cast<int32_t>(row); }

}  // namespace options_screen_detail

void option_get_bc07(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kSetting17, 0);
}
void option_get_bc08(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kSetting18, 1);
}
void option_get_bc09(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kSetting19, 1);
}
void option_get_dccc(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kAttributeOption, 0);
}
void option_get_bc0b(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kSetting1B, 1);
}
void option_get_bc0c(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::read_choice(rdram, ctx, options_screen_detail::kSetting1C, 1);
}
void option_set_bc07(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kSetting17, 0, 1);
}
void option_set_bc08(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kSetting18, 1, 0xFF);
}
void option_set_bc09(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kSetting19, 1, 0xFF);
}
void option_set_dccc(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kAttributeOption, 0, 1);
}
void option_set_bc0b(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kSetting1B, 1, 0);
}
void option_set_bc0c(uint8_t* rdram, MipsContext* ctx) {
    options_screen_detail::write_choice(rdram, ctx, options_screen_detail::kSetting1C, 1, 0);
}

// Each row's value from its reader; a row without one keeps its value.
void options_read_all(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRows; i++) {
        const uint32_t reader = g.u32(sym::companion::option_getters + 4 * i);
        if (reader != 0) g.w8(sym::companion::options_values + i, call(rdram, ctx, reader));
    }
}

// a0 = window: each row's chosen sprite highlighted, the other plain; the
// current row's sprites opaque, the others' dim.
void options_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t current = g.u8(window + kListTop);
    uint32_t object = g.u32(sym::companion::options_choice_objects);
    for (uint32_t i = 0; i < kRows; i++) {
        const uint32_t value = g.u8(sym::companion::options_values + i);
        for (uint32_t choice : {kChoiceLeft, kChoiceRight}) {
            if (object == 0) return;
            const bool on = value == choice;
            call(rdram, ctx, sym::object_set_palette_colors, object, on ? kHighlight : kPlain,
                 on ? kHighlight2 : kPlain2);
            g.w8(g.u32(object + kObjectRecord) + kRecordAlpha, i == current ? kBright : kDim);
            object = g.u32(object + kObjectNext);
        }
    }
}

// a0 = window: each row's name and its two choice texts, bright on the
// current row (a choice only when chosen), dim elsewhere.
void options_draw_texts(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t current = g.u8(g.a0() + kListTop);
    for (uint32_t i = 0; i < kRows; i++) {
        const uint32_t y = static_cast<uint32_t>(row_y(i)), slot = 2 + 3 * i;
        const uint32_t texts = sym::companion::option_texts + 12 * i;
        const uint32_t value = g.u8(sym::companion::options_values + i);
        const bool is_current = i == current;
        compose(rdram, ctx, slot, 55, y, sym::companion::options_format_name, is_current ? kBright : kDim,
                g.u32(texts));
        compose(rdram, ctx, slot + 1, 1180, y, sym::companion::options_format_choice1,
                is_current && value == kChoiceLeft ? kBright : kDim, g.u32(texts + 4));
        compose(rdram, ctx, slot + 2, 1250, y, sym::companion::options_format_choice2,
                is_current && value == kChoiceRight ? kBright : kDim, g.u32(texts + 8));
    }
}

// a0 = window: the cursor beside the current row, pulsing.
void options_cursor_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t cursor = g.u32(sym::companion::menu_arrow);
    if (cursor == 0) return;
    const uint32_t row = g.u8(g.a0() + kListTop);
    g.w16(g.u32(cursor + kObjectRecord) + kRecordY,
          static_cast<uint32_t>(kCursorY + kRowStep * static_cast<int32_t>(row)));
    pulse(rdram, ctx, cursor, 384, 0x1A, 1, 3, 0x1A);
}

// a0 = window: the current row's value through its writer, when it has one.
void options_apply_row(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t row = g.u8(g.a0() + kListTop);
    const uint32_t writer = g.u32(sym::companion::option_setters + 4 * row);
    if (writer != 0) call(rdram, ctx, writer, static_cast<uint32_t>(g.u8(sym::companion::options_values + row)));
}

// a0 = window, a1 = object array: once file 292 is loaded, builds the
// screen on row 0 and goes to options_screen_update.
void options_screen_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, window, kResource, 0u) == 0) return;
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);

    const uint32_t title = menu_sprite(rdram, ctx, window, counter, Sprite{0x26, 112, 37, 96, 20, kTitleImage, 6});
    menu_sprite(rdram, ctx, window, counter, Sprite{0x66, 128, 40, 64, 16, kImage, 0}, 1, 0);
    g.w32(sym::companion::menu_title_object, title);

    for (uint32_t i = 0; i < kRows; i++) {
        const uint32_t left = menu_sprite(rdram, ctx, window, counter, Sprite{0x66, 148, row_y(i), 64, 16, kImage, 1});
        menu_sprite(rdram, ctx, window, counter, Sprite{0x66, 218, row_y(i), 64, 16, kImage, 1});
        if (i == 0) g.w32(sym::companion::options_choice_objects, left);
    }

    const uint32_t cursor =
        menu_sprite(rdram, ctx, window, counter, Sprite{0x66, 42, kCursorY, 8, 8, kArrowImage, 6}, 0x1A, 3);
    g.w32(sym::companion::menu_arrow, cursor);

    g.w8(window + kListTop, 0);
    call(rdram, ctx, sym::companion::options_read_all);
    call(rdram, ctx, sym::companion::options_highlight, window);
    call(rdram, ctx, sym::companion::options_draw_texts, window);
    call(rdram, ctx, sym::process_goto, window, sym::companion::options_screen_update);
}

// a0 = window, a1 = object array: one move of the row or the choice, the
// screen redrawn and the current row written; then the buttons.
void options_screen_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace options_screen_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t old = g.u8(window + kListTop);
    const uint16_t dirs = pad_directions(g, window);
    const uint32_t value_at = sym::companion::options_values + old;
    if ((dirs & kUp) && old > 0) {
        g.w8(window + kListTop, old - 1);
    } else if ((dirs & kDown) && old < kRows - 1) {
        g.w8(window + kListTop, old + 1);
    } else if (dirs & kRight) {
        if (g.u8(value_at) == kChoiceLeft) call(rdram, ctx, sym::sound_play, kSoundCursor);
        g.w8(value_at, kChoiceRight);
    } else if (dirs & kLeft) {
        if (g.u8(value_at) == kChoiceRight) call(rdram, ctx, sym::sound_play, kSoundCursor);
        g.w8(value_at, kChoiceLeft);
    }
    if (g.u8(window + kListTop) != old) call(rdram, ctx, sym::sound_play, kSoundCursor);

    call(rdram, ctx, sym::companion::options_highlight, window);
    call(rdram, ctx, sym::companion::options_draw_texts, window);
    call(rdram, ctx, sym::companion::options_cursor_update, window);
    call(rdram, ctx, sym::companion::options_apply_row, window);

    const uint16_t buttons = pad_pressed(g, window);
    if (buttons & kButtonB) {
        call(rdram, ctx, sym::text_slots_clear_from, 2u);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_title_object));
        menu_back(rdram, ctx, window, kLeaveOptions);
    } else if (buttons & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveOptions);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(options_highlight, 0x138),
    QV_FN(options_draw_texts, 0x19C),
    QV_FN(options_cursor_update, 0x70),
    QV_FN(option_get_bc07, 0x24),
    QV_FN(option_get_bc08, 0x28),
    QV_FN(option_get_bc09, 0x28),
    QV_FN(option_get_dccc, 0x24),
    QV_FN(option_get_bc0b, 0x28),
    QV_FN(option_get_bc0c, 0x28),
    QV_FN(option_set_bc07, 0x38),
    QV_FN(option_set_bc08, 0x38),
    QV_FN(option_set_bc09, 0x38),
    QV_FN(option_set_dccc, 0x38),
    QV_FN(option_set_bc0b, 0x38),
    QV_FN(option_set_bc0c, 0x38),
    QV_FN(options_apply_row, 0x44),
    QV_FN(options_read_all, 0x78),
    QV_FN(options_screen_open, 0x2B8),
    QV_FN(options_screen_update, 0x1B4))
// clang-format on

}  // namespace game::companion
