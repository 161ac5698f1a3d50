// The scene select list: eleven entries over the title panel image, a cursor
// moved with the stick, and the chosen entry's action. Also the title panel
// image that the notice and play record screens build the same way.
#include "screens.h"
#include "title/parking.h"

namespace game::title::screens {

namespace {

// The title panel image: image 552, pieces 0..8 side by side.
constexpr uint32_t kPanelImage = 552;
constexpr uint32_t kPanelFlags = 0x66;
constexpr uint32_t kPanelX = 24, kPanelY = 86, kPieceWidth = 32, kLastPieceWidth = 16, kPieceHeight = 64;
constexpr uint32_t kPanelPalette = 13;
constexpr uint32_t kPanelWord28 = 0x100;
constexpr uint32_t kPanelCoverWindow = 0, kPanelCoverStyle = 8;

}  // namespace

void build_title_panel(uint8_t* rdram, MipsContext* ctx, uint32_t process, bool palette) {
    GuestFrame counter(ctx, 8);
    Guest g(rdram, ctx);
    g.w8(counter.addr(), 0);
    for (uint32_t i = 0; i < kPanelPieces; i++) {
        const uint32_t width = i + 1 == kPanelPieces ? kLastPieceWidth : kPieceWidth;
        call(rdram, ctx, sym::ui_sprite_create, process, counter.addr(), kPanelFlags, kPanelX + kPieceWidth * i,
             kPanelY, width, kPieceHeight, 0, 0, 0, kPanelImage, i);
        if (palette) call(rdram, ctx, sym::process_set_palette_colors, process, kPanelPalette, kPanelPalette);
    }
}

void title_panel_setup(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t keys, uint32_t next) {
    Guest g(rdram, ctx);
    build_title_panel(rdram, ctx, process, true);
    for (uint32_t i = 0; i < kPanelPieces; i++)
        g.w16(g.u32(sym::process_object_list + 4 * i) + kObjectWord28, kPanelWord28);
    set_cover_window(rdram, ctx, kPanelCoverWindow, keys, kPanelCoverStyle, 255);
    go(rdram, ctx, process, next);
}

void set_panel_visible(uint8_t* rdram, MipsContext* ctx, uint32_t objects, uint32_t visible) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kPanelPieces; i++) g.w8(g.u32(objects + 4 * i) + kObjectVisible, visible);
}

}  // namespace game::title::screens

namespace game::title::screens::scene_select {

namespace {

constexpr uint32_t kCoverWindow = 0, kCoverStyle = 8;

// The list.
constexpr uint32_t kEntryCount = 11, kEntrySize = 48;
constexpr uint32_t kEntryDraw = 0x00, kEntryAction = 0x04, kEntryTransitionRow = 0x2C;
constexpr uint32_t kVisibleRows = 5, kRowHeight = 13, kScrollStep = 2;
constexpr uint32_t kStickUp = 0x0800, kStickDown = 0x0400;
constexpr uint32_t kCursorColour = 2, kOtherColour = 6;
constexpr uint32_t kChoseLaterEntry = sym::game_state + 0x34D;  // u8

// Transition rows: u8 kind, u16 scene, u8 fade-in, u8 fade-out, u8 extra.
constexpr uint32_t kTransitionRowSize = 8;

}  // namespace

// (entry) Requests the scene transition of the entry's row.
void title_list_row_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t row = sym::title::scene_select_transitions + kTransitionRowSize * g.u8(g.a0() + kEntryTransitionRow);
    call(rdram, ctx, sym::func_8012FE50_1028620, g.u8(row), g.u16(row + 2), g.u8(row + 4), g.u8(row + 5),
         g.u8(row + 6));
}

// (process, objects) Clears the list, covers the screen and goes on to the panel.
void title_list_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle_flag_set, 0);
    g.w16(sym::title::scene_select_scroll, 0);
    g.w8(sym::title::scene_select_cursor, 0);
    g.w8(sym::title::scene_select_row, 0);
    g.w8(sym::title::scene_select_top, 0);
    call(rdram, ctx, sym::kind_slot_spawn, 0x100);
    call(rdram, ctx, sym::pad_set_auto_repeat, 0x0C000C0C, 10, 2, 0);
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::scene_select_cover_keys, kCoverStyle, 255);
    go(rdram, ctx, process, sym::title::scene_select_panel_setup);
}

// (process, objects) Builds the title panel image behind the opaque cover.
void scene_select_panel_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    title_panel_setup(rdram, ctx, g.a0(), sym::title::scene_select_panel_keys, sym::title::scene_select_await_scene);
}

// (process, objects) Waits until no fade runs and the scene manager is steady.
void scene_select_await_scene(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(kFadeBusy) == 0 && g.u8(kSceneManagerState) == kSceneSteady)
        go(rdram, ctx, g.a0(), sym::title::scene_select_frame);
}

// (process, objects) The list: heading, cursor movement while the list rests,
// the scroll toward its resting place, a choice, and the entries' draws.
void scene_select_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    compose(rdram, ctx, 0, 2000, 80, sym::title::scene_select_heading, 4);
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::scene_select_window_keys, kCoverStyle, 128);

    const int32_t scroll = g.s16(sym::title::scene_select_scroll);
    const int32_t target = -static_cast<int32_t>(kRowHeight) * g.u8(sym::title::scene_select_top);
    if (scroll == target) {
        const uint32_t directions = pad_directions(g);
        uint32_t cursor = g.u8(sym::title::scene_select_cursor);
        uint32_t row = g.u8(sym::title::scene_select_row);
        uint32_t top = g.u8(sym::title::scene_select_top);
        if ((directions & kStickUp) != 0 && cursor != 0) {
            cursor--;
            if (row >= 1) {
                row--;
            } else {
                top--;
            }
        }
        if ((directions & kStickDown) != 0 && cursor < kEntryCount - 1) {
            cursor++;
            if (row < kVisibleRows - 1) {
                row++;
            } else {
                top++;
            }
        }
        g.w8(sym::title::scene_select_cursor, cursor);
        g.w8(sym::title::scene_select_row, row);
        g.w8(sym::title::scene_select_top, top);
        if ((pad_presses(g) & kConfirm) != 0) {
            go(rdram, ctx, process, sym::title::scene_select_choose);
            return;
        }
    } else {
        const int32_t next = scroll < target ? std::min(scroll + static_cast<int32_t>(kScrollStep), target)
                                             : std::max(scroll - static_cast<int32_t>(kScrollStep), target);
        g.w16(sym::title::scene_select_scroll, static_cast<uint32_t>(next));
    }

    const uint32_t cursor = g.u8(sym::title::scene_select_cursor);
    for (uint32_t i = 0; i < kEntryCount; i++) {
        const uint32_t entry = sym::title::scene_select_entries + kEntrySize * i;
        const int32_t now = g.s16(sym::title::scene_select_scroll);
        call(rdram, ctx, g.u32(entry + kEntryDraw), entry, static_cast<uint32_t>(now),
             i == cursor ? kCursorColour : kOtherColour);
    }
}

// (process, objects) Runs the chosen entry's action and parks the process.
void scene_select_choose(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t cursor = g.u8(sym::title::scene_select_cursor);
    g.w8(kChoseLaterEntry, cursor != 0 ? 1 : 0);
    const uint32_t entry = sym::title::scene_select_entries + kEntrySize * cursor;
    call(rdram, ctx, g.u32(entry + kEntryAction), entry);
    call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
    go(rdram, ctx, process, sym::title::func_801CACE4_11C47B4);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_list_row_start, 0x88),
    QV_FN(title_list_init, 0xD0),
    QV_FN(scene_select_panel_setup, 0x1AC),
    QV_FN(scene_select_await_scene, 0x48),
    QV_FN(scene_select_frame, 0x27C),
    QV_SHARED(func_801CACE4_11C47B4, 0xC, parking_handler),
    QV_FN(scene_select_choose, 0x80))
// clang-format on

}  // namespace game::title::screens::scene_select
