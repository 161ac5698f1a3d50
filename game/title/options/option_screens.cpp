// The title's option screen (row 3 of the main menu), which switches the
// two-valued option of the game state, and the display-mode screen (row 4),
// which hands the choice of picture to the main loop.
#include "title/menu/menu.h"
#include "title/options/menu.h"
#include "title/parking.h"

namespace game::title::options {

namespace {

constexpr uint32_t kOptionByte = sym::game_state + 0x34C;

// Option screen rows: the two values, then back.
constexpr uint32_t kOptionLastRow = 2;
constexpr uint32_t kSoundFirstValue = 5, kSoundSecondValue = 6;

// Display-mode screen rows: expanded low resolution, high resolution,
// standard, apply; the choice each row stands for.
constexpr uint32_t kDisplayX = 115, kDisplayCursorX = 107;
constexpr uint32_t kDisplayLastRow = 3;
constexpr uint32_t kStandard = 0, kExpandedLow = 1, kHigh = 2;
constexpr uint32_t kRowChoice[3] = {kExpandedLow, kHigh, kStandard};

uint32_t row_arg(uint32_t row, uint32_t current) { return row == current ? kRowCurrent : kRowOther; }

// The option's two value rows, the current one marked.
void option_values(uint8_t* rdram, MipsContext* ctx, uint32_t first, uint32_t second, uint32_t current) {
    compose(rdram, ctx, 1, kCentred, kMenuTop, first, row_arg(0, current));
    compose(rdram, ctx, 2, kCentred, kMenuTop + 10, second, row_arg(1, current));
}

// The three mode rows from their text triple, the row of the given choice
// marked.
void mode_rows(uint8_t* rdram, MipsContext* ctx, const uint32_t (&texts)[3], uint32_t choice) {
    for (uint32_t row = 0; row < 3; row++) {
        compose(rdram, ctx, 2 + row, kDisplayX, kMenuTop + 10 * row, texts[row],
                kRowChoice[row] == choice ? kRowCurrent : kRowOther);
    }
}

bool call_true(uint8_t* rdram, MipsContext* ctx, uint32_t fn) { return call(rdram, ctx, fn) != 0; }

}  // namespace

// (process, objects) Opens the option screen with the cursor on the current
// value.
void title_option_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_option_open_texts;
    const uint32_t row = g.u8(kOptionByte) != 0 ? 1 : 0;
    g.w8(kCursor, row);
    compose(rdram, ctx, 0, kCentred, kMenuTop + 10 * row, texts);
    option_values(rdram, ctx, texts + 0xC, texts + 0x18, row);
    compose(rdram, ctx, 3, kCentred, kMenuTop + 20, texts + 0x24);
    for (uint32_t slot = 4; slot <= 6; slot++) compose(rdram, ctx, slot, 0, 0, texts + 0x30 + 4 * (slot - 4));
    go(rdram, ctx, process, sym::title::title_option_menu);
}

// (process, objects) The option screen, each frame: choosing a value stays on
// the screen; Back or the back row return to the main menu.
void title_option_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_option_menu_texts;
    switch (submenu_frame(rdram, ctx, process, kOptionLastRow, kCentred, texts)) {
        case 0:
            call(rdram, ctx, sym::sound_play, kSoundFirstValue);
            option_values(rdram, ctx, texts + 0xC, texts + 0x18, 0);
            g.w8(kOptionByte, 0);
            break;
        case 1:
            call(rdram, ctx, sym::sound_play, kSoundSecondValue);
            option_values(rdram, ctx, texts + 0x24, texts + 0x30, 1);
            g.w8(kOptionByte, 1);
            break;
        case 2: go(rdram, ctx, process, sym::title::title_menu_reopen); break;
        default: break;
    }
}

// (process, objects) Opens the display-mode screen on the mode in use.
void title_display_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_display_open_texts;
    uint32_t row = 2;
    if (call_true(rdram, ctx, sym::is_hires_mode)) {
        row = 1;
    } else if (call_true(rdram, ctx, sym::is_expanded_lowres_mode)) {
        row = 0;
    }
    g.w8(kCursor, row);
    compose(rdram, ctx, 0, kDisplayCursorX, kMenuTop + 10 * row, texts);
    compose(rdram, ctx, 1, 0, 0, texts + 0x4);
    uint32_t choice = call(rdram, ctx, sym::memory_is_expanded) & 0xFFFF;
    if (call_true(rdram, ctx, sym::is_hires_mode)) choice = kHigh;
    g.w16(sym::title::title_display_choice, choice);
    if (choice == kExpandedLow) {
        mode_rows(rdram, ctx, {texts + 0x34, texts + 0x44, texts + 0x58}, choice);
    } else if (choice == kHigh) {
        mode_rows(rdram, ctx, {texts + 0x60, texts + 0x70, texts + 0x84}, choice);
    } else {
        mode_rows(rdram, ctx, {texts + 0x08, texts + 0x18, texts + 0x2C}, kStandard);
    }
    compose(rdram, ctx, 5, kDisplayX, kMenuTop + 30, texts + 0x8C);
    compose(rdram, ctx, 6, 0, 0, texts + 0x94);
    go(rdram, ctx, process, sym::title::title_display_menu);
}

// (process, objects) The display-mode screen, each frame: the mode rows choose,
// the apply row hands a changed choice to the main loop.
void title_display_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_display_menu_texts;
    switch (submenu_frame(rdram, ctx, process, kDisplayLastRow, kDisplayCursorX, texts)) {
        case 0:
            mode_rows(rdram, ctx, {texts + 0x04, texts + 0x14, texts + 0x28}, kExpandedLow);
            g.w16(sym::title::title_display_choice, kExpandedLow);
            break;
        case 1:
            mode_rows(rdram, ctx, {texts + 0x30, texts + 0x40, texts + 0x54}, kHigh);
            g.w16(sym::title::title_display_choice, kHigh);
            break;
        case 2:
            mode_rows(rdram, ctx, {texts + 0x5C, texts + 0x6C, texts + 0x80}, kStandard);
            g.w16(sym::title::title_display_choice, kStandard);
            break;
        case 3: {
            uint32_t c = g.u16(sym::title::title_display_choice);
            const bool unchanged = (c == kExpandedLow && call_true(rdram, ctx, sym::is_expanded_lowres_mode)) ||
                                   (c == kHigh && call_true(rdram, ctx, sym::is_hires_mode)) ||
                                   (c == kStandard && !call_true(rdram, ctx, sym::is_memory_expanded));
            if (unchanged) {
                go(rdram, ctx, process, sym::title::title_menu_reopen);
                break;
            }
            if (c == kHigh) {
                call(rdram, ctx, sym::display_mode_set, 1);
                c = kExpandedLow;
                g.w16(sym::title::title_display_choice, c);
            } else {
                call(rdram, ctx, sym::display_mode_set, 0);
            }
            g.w16(sym::video_mode_request, c + 1);
            go(rdram, ctx, process, sym::title::func_801C56AC_11BF17C);
            break;
        }
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_option_open, 0x148),
    QV_FN(title_option_menu, 0x1D4),
    QV_FN(title_display_open, 0x270),
    QV_FN(title_display_menu, 0x334),
    QV_SHARED(func_801C56AC_11BF17C, 0xC, parking_handler))
// clang-format on

}  // namespace game::title::options
