// The title's battle menu (row 2 of the main menu): the two-player set-up
// scene, the battle series played with a saved character, the controller-pak
// transfer screen and the way back. Every state is a handler of the title
// process.
#include "title/menu/menu.h"
#include "title/options/menu.h"
#include "title/parking.h"

namespace game::title::options {

namespace {

// Battle menu: cursor slot 0, rows in slots 1 to 4 from the menu's top.
constexpr uint32_t kBattleText = 20;  // distance between the opening texts
constexpr uint32_t kBattleLastRow = 3;

// Series menu: heading in slot 0, cursor slot 1, rows in slots 2 and 3 from y 148.
constexpr uint32_t kSeriesTop = 148;
constexpr uint32_t kSeriesHeadingArg = 2;

// Scene requests.
constexpr uint32_t kSetUpKind = 20, kSetUpScene = 190;
constexpr uint32_t kSeriesKind = 32;
constexpr uint32_t kReturnKind = 23, kTitleScene = 115;

// Sounds.
constexpr uint32_t kSoundStart = 10, kSoundEnter = 8;

// Auto-repeat of controller 0 on the pak transfer screen.
constexpr uint32_t kRepeatMask = 0x0C000C0C, kRepeatDelay = 10, kRepeatInterval = 2;

// Save-screen results.
constexpr uint32_t kDone = 1, kLeft = 2;

// The save's area: none, and the first area whose series fighter is 41.
constexpr uint32_t kNoArea = 0xFF;
constexpr int32_t kLaterArea = 3;

void series_cursor(uint8_t* rdram, MipsContext* ctx, uint32_t text, uint32_t row) {
    compose(rdram, ctx, 1, kCentred, kSeriesTop + 10 * row, text);
}

}  // namespace

// (process, objects) Opens the battle menu with its cursor on the first row.
void title_battle_menu_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_battle_menu_texts;
    g.w8(kCursor, 0);
    compose(rdram, ctx, 0, kCentred, kMenuTop, texts);
    for (uint32_t row = 0; row <= kBattleLastRow; row++) {
        compose(rdram, ctx, 1 + row, kCentred, kMenuTop + 10 * row, texts + kBattleText * (1 + row));
    }
    compose(rdram, ctx, 5, 0, 0, texts + 0x64);
    compose(rdram, ctx, 6, 0, 0, texts + 0x68);
    call(rdram, ctx, sym::player_template_load);
    go(rdram, ctx, process, sym::title::title_battle_menu);
}

// (process, objects) The battle menu, each frame.
void title_battle_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    switch (submenu_frame(rdram, ctx, process, kBattleLastRow, kCentred, sym::title::title_battle_cursor_text)) {
        case 0:
            call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
            call(rdram, ctx, sym::sound_play, kSoundStart);
            scene_request(rdram, ctx, kSetUpKind, kSetUpScene, 1, 1, 0);
            go(rdram, ctx, process, sym::title::func_801C43B0_11BDE80);
            break;
        case 1: go(rdram, ctx, process, sym::title::title_series_menu_open); break;
        case 2:
            call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
            call(rdram, ctx, sym::sound_play, kSoundEnter);
            go(rdram, ctx, process, sym::title::title_pak_transfer_prepare);
            break;
        case 3: go(rdram, ctx, process, sym::title::title_menu_reopen); break;
        default: break;
    }
}

// (process, objects) Opens the two-row list of battle series.
void title_series_menu_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t texts = sym::title::title_series_menu_texts;
    g.w8(kCursor, 0);
    compose(rdram, ctx, 0, kCentred, kSeriesTop - 10, texts, kSeriesHeadingArg);
    series_cursor(rdram, ctx, texts + 0x14, 0);
    compose(rdram, ctx, 2, kCentred, kSeriesTop, texts + 0x20);
    compose(rdram, ctx, 3, kCentred, kSeriesTop + 10, texts + 0x2C);
    for (uint32_t slot = 4; slot <= 6; slot++) compose(rdram, ctx, slot, 0, 0, texts + 0x38 + 4 * (slot - 4));
    go(rdram, ctx, process, sym::title::title_series_menu);
}

// (process, objects) The series list, each frame; it does not wrap, and Back
// leaves for the main menu.
void title_series_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t row = g.u8(kCursor);
    if ((stick_pressed(rdram, ctx) & kUp) && row == 1) row = 0;
    if ((stick_pressed(rdram, ctx) & kDown) && row == 0) row = 1;
    g.w8(kCursor, row);
    series_cursor(rdram, ctx, sym::title::title_series_cursor_text, row);
    if (pad_pressed(rdram, ctx) & kBack) go(rdram, ctx, process, sym::title::title_menu_reopen);
    if ((pad_pressed(rdram, ctx) & kConfirm) == 0) return;
    call(rdram, ctx, sym::sound_play, kSoundEnter);
    call(rdram, ctx, sym::location_mode_set, g.u8(kCursor));
    go(rdram, ctx, process, sym::title::title_series_prepare);
}

// (process, objects) Clears the title away for the battle save screen.
void title_series_prepare(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
    save_screen_child_create(rdram, ctx, process);
    go(rdram, ctx, process, sym::title::title_series_slot_open);
}

void title_series_slot_open(uint8_t* rdram, MipsContext* ctx) {
    menu::call_then_go(rdram, ctx, sym::load_screen_b_reset, sym::title::title_series_slot_select);
}

// (process, objects) The battle save screen, each frame: a chosen save starts
// its series scene; leaving it returns to the title scene.
void title_series_slot_select(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t r = call(rdram, ctx, sym::func_801403F8_1038BC8);
    if (r == kDone) {
        menu::close_texts(rdram, ctx);
        destroy_held(rdram, ctx, sym::title::title_save_child);
        // The area byte; 0xFF (no area) counts as below every area.
        const uint32_t area = call(rdram, ctx, sym::file_select_entry_area) & 0xFF;
        call(rdram, ctx, sym::home_location_set, static_cast<int8_t>(area) >= kLaterArea ? 1 : 0);
        call(rdram, ctx, sym::location_flag_set, area == kNoArea ? 1 : 0);
        if (g.u8(kCursor) == 0) call(rdram, ctx, sym::location_shortlist_pick);
        call(rdram, ctx, sym::start_location_choose);
        call(rdram, ctx, sym::sound_play, kSoundStart);
        const uint32_t scene = call(rdram, ctx, sym::start_location_scene) & 0xFFFF;
        scene_request(rdram, ctx, kSeriesKind, scene, 1, 1, 0);
        go(rdram, ctx, process, sym::title::func_801C47C4_11BE294);
    } else if (r == kLeft) {
        scene_request(rdram, ctx, kReturnKind, kTitleScene, 1, 1, 0);
        go(rdram, ctx, process, sym::title::func_801C47C4_11BE294);
    }
}

// (process, objects) Clears the title away for the pak transfer screen.
void title_pak_transfer_prepare(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    save_screen_child_create(rdram, ctx, process);
    go(rdram, ctx, process, sym::title::title_pak_transfer_open);
}

void title_pak_transfer_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::copy_screen_reset);
    g.w32(sym::title::title_transfer_child,
          call(rdram, ctx, sym::process_create_child, process, sym::title::title_transfer_descriptor));
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, 0);
    go(rdram, ctx, process, sym::title::title_pak_transfer);
}

// (process, objects) The pak transfer screen, each frame; whatever way it
// ends, the title scene starts again.
void title_pak_transfer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::func_801406A4_1038E74) == 0) return;
    menu::close_texts(rdram, ctx);
    destroy_held(rdram, ctx, sym::title::title_save_child);
    destroy_held(rdram, ctx, sym::title::title_transfer_child);
    call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
    scene_request(rdram, ctx, kReturnKind, kTitleScene, 1, 1, 0);
    go(rdram, ctx, process, sym::title::func_801C4954_11BE424);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_battle_menu_open, 0x108),
    QV_FN(title_battle_menu, 0x1B0),
    QV_SHARED(func_801C43B0_11BDE80, 0xC, parking_handler),
    QV_FN(title_series_menu_open, 0x108),
    QV_FN(title_series_menu, 0x104),
    QV_FN(title_series_prepare, 0x78),
    QV_FN(title_series_slot_open, 0x34),
    QV_FN(title_series_slot_select, 0x150),
    QV_SHARED(func_801C47C4_11BE294, 0xC, parking_handler),
    QV_FN(title_pak_transfer_prepare, 0x70),
    QV_FN(title_pak_transfer_open, 0x64),
    QV_FN(title_pak_transfer, 0xB0),
    QV_SHARED(func_801C4954_11BE424, 0xC, parking_handler))
// clang-format on

}  // namespace game::title::options
