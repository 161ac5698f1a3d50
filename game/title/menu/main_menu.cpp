// The title main menu: the states from a confirmed intro up to the running
// menu, the menu itself with its five rows and idle timer, the way back from
// the submenus, and the attract demo that starts when nobody plays.
#include "menu.h"

namespace game::title::menu {

namespace {

// The menu's seven texts of one composer: the cursor mark, rows 0 to 3, row 4
// and row 4 shown disabled, 16 bytes apart.
constexpr uint32_t kTextSize = 16;
constexpr uint32_t kMenuTop = 118;
constexpr uint32_t kRows = 5;
constexpr uint32_t kDisabledArg = 6;

// Row texts and the row each leads to.
constexpr uint32_t kRowNewGame = 0, kRowContinue = 1, kRowBattle = 2, kRowOptions = 3, kRowDisplay = 4;

constexpr uint32_t kHiddenSlot = 10, kHiddenX = 20, kHiddenY = 20;
constexpr uint32_t kCButtons = 0x000F;
constexpr uint32_t kPadHeld = 0x02;

constexpr uint32_t kMenuShotId = 640;
constexpr uint32_t kFastFade = 100;
constexpr uint32_t kLetteringObjects = 5;
constexpr uint32_t kComposeDelay = 30;

// Attract demo rows: kind, scene, fade-in style, fifth argument.
constexpr uint32_t kDemoRowSize = 8, kDemoCount = 4;
constexpr uint32_t kDemoKind = 1, kDemoScene = 2, kDemoFadeIn = 5, kDemoExtra = 6;

uint32_t cursor(const Guest& g) { return g.u8(sym::title::title_menu_cursor); }

// The cursor mark on the current row and the five rows, from one composer's
// set of texts.
void compose_menu(uint8_t* rdram, MipsContext* ctx, uint32_t texts) {
    Guest g(rdram, ctx);
    compose(rdram, ctx, 0, kCentred, kMenuTop + kRowHeight * cursor(g), texts);
    for (uint32_t row = 0; row < 4; row++) {
        compose(rdram, ctx, 1 + row, kCentred, kMenuTop + kRowHeight * row, texts + kTextSize * (1 + row));
    }
    const uint32_t y4 = kMenuTop + kRowHeight * 4;
    if (g.u16(sym::memory_expanded_at_boot_flag) == 1) {
        compose(rdram, ctx, 5, kCentred, y4, texts + kTextSize * 5);
    } else {
        compose(rdram, ctx, 5, kCentred, y4, texts + kTextSize * 6, kDisabledArg);
    }
}

void open_menu(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t texts) {
    Guest g(rdram, ctx);
    g.w16(process + kTimer, kIdleFrames);
    compose_menu(rdram, ctx, texts);
    go(rdram, ctx, process, sym::title::func_801C1DB8_11BB888);
}

bool hidden_buttons_held(const Guest& g) {
    for (uint32_t pad = 0; pad < 3; pad++) {
        if ((g.u16(sym::pad_record + kPadRecordSize * pad + kPadHeld) & kCButtons) != kCButtons) return false;
    }
    return true;
}

}  // namespace

// (process, objects) Entered from the press-start state with the timer at 30:
// counts it down and opens the menu on the frame after it reached 0.
void title_menu_delayed_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (timer_ran_out(g, process)) open_menu(rdram, ctx, process, sym::title::title_menu_texts_first);
}

// (process, objects) Confirm during the intro: the fader closes fast, then the
// menu is set up behind it.
void title_menu_skip_intro(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t fader = g.u32(sym::title::title_veil_process);
    if (fader != 0) {
        g.w8(fader + kStep, kFastFade);
        go(rdram, ctx, fader, sym::title::title_fader_fade_in);
    } else {
        call(rdram, ctx, sym::title::title_veil_spawn, kFastFade);
    }
    go(rdram, ctx, process, sym::title::title_menu_await_fade);
}

// (process, objects) Once the fader has closed: the menu's camera shot and
// backdrop, and the intro's processes go.
void title_menu_await_fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::title::D_801CC8CC) != kFaderDone) return;
    menu_camera_shot(rdram, ctx, sym::title::title_menu_shot, kMenuShotId, process);
    const uint32_t backdrops[] = {sym::title::title_second_shot_a_descriptor,
                                  sym::title::title_second_shot_b_descriptor};
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t word = sym::title::title_menu_backdrops + 4 * i;
        if (g.u32(word) == 0) g.w32(word, call(rdram, ctx, sym::process_create_child, process, backdrops[i]));
    }
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t intro = g.u32(sym::title::title_child_slots + 4 * i);
        if (intro != 0) call(rdram, ctx, sym::process_destroy, intro);
    }
    go(rdram, ctx, process, sym::title::title_menu_arrange);
}

// (process, objects) Lays the lettering out, shows the row of five objects and
// opens the fader again.
void title_menu_arrange(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    go(rdram, ctx, g.u32(sym::title::title_sprite_panel_process), sym::title::title_logo_layout);
    call(rdram, ctx, sym::title::sprite_alpha_set_chain, g.u32(sym::title::title_sprite_row_first), 255,
         kLetteringObjects);
    call(rdram, ctx, sym::title::title_veil_fade_out, static_cast<uint32_t>(-static_cast<int32_t>(kFastFade)));
    g.w16(sym::title::title_menu_delay, 0);
    go(rdram, ctx, process, sym::title::title_menu_compose_after_delay);
}

// (process, objects) After 30 frames the menu is composed.
void title_menu_compose_after_delay(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t delay = (g.u16(sym::title::title_menu_delay) + 1) & 0xFFFF;
    g.w16(sym::title::title_menu_delay, delay);
    if (delay < kComposeDelay) return;
    compose_menu(rdram, ctx, sym::title::title_menu_texts_second);
    go(rdram, ctx, process, sym::title::title_menu_await_fader_gone);
}

// (process, objects) The menu runs once the fader is gone.
void title_menu_await_fader_gone(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::title::D_801CC8CC) != kFaderGone) return;
    g.w16(process + kTimer, kIdleFrames);
    go(rdram, ctx, process, sym::title::func_801C1DB8_11BB888);
}

// (process, objects) The running main menu: the cursor over five rows, the
// row's screen on Confirm, and an attract demo after 900 frames without a
// stick move.
void func_801C1DB8_11BB888(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(kFadeBusy) != 0) return;

    if (hidden_buttons_held(g)) compose(rdram, ctx, kHiddenSlot, kHiddenX, kHiddenY, sym::title::title_hidden_text);

    if (stick_pressed(rdram, ctx) & kUp) {
        const uint32_t row = cursor(g);
        g.w8(sym::title::title_menu_cursor, row == 0 ? kRows - 1 : row - 1);
        g.w16(process + kTimer, kIdleFrames);
    }
    if (stick_pressed(rdram, ctx) & kDown) {
        const uint32_t row = cursor(g);
        g.w8(sym::title::title_menu_cursor, row == kRows - 1 ? 0 : row + 1);
        g.w16(process + kTimer, kIdleFrames);
    }
    compose(rdram, ctx, 0, kCentred, kMenuTop + kRowHeight * cursor(g), sym::title::title_menu_cursor_text);

    if (pad_pressed(rdram, ctx) & kConfirm) {
        switch (cursor(g)) {
            case kRowNewGame:
                g.w8(kDifficulty, 0);
                go(rdram, ctx, process, sym::title::title_newgame_menu_open);
                break;
            case kRowContinue:
                call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
                call(rdram, ctx, sym::sound_play, kMenuSound);
                go(rdram, ctx, process, sym::title::func_801C3CDC);
                break;
            case kRowBattle: go(rdram, ctx, process, sym::title::title_battle_menu_open); break;
            case kRowOptions: go(rdram, ctx, process, sym::title::title_option_open); break;
            case kRowDisplay:
                if (g.u16(sym::memory_expanded_at_boot_flag) & 1) {
                    go(rdram, ctx, process, sym::title::title_display_open);
                }
                break;
            default: g.w8(sym::title::title_menu_cursor, 0); break;
        }
    }

    if (timer_ran_out(g, process)) {
        call(rdram, ctx, sym::sound_play, kMenuSound);
        call(rdram, ctx, sym::title::title_demo_start);
        go(rdram, ctx, process, sym::title::title_empty_handler);
    }
}

// (process, objects) Back from a submenu: the menu again, cursor on its row.
void title_menu_reopen(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    open_menu(rdram, ctx, g.a0(), sym::title::title_menu_texts_third);
}

// Requests the next attract demo's scene and readies a fresh game for it.
void title_demo_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t index = g.u16(kDemoIndex);
    if (index >= kDemoCount) {
        g.w16(kDemoIndex, 0);
        index = 0;
    }
    const uint32_t row = sym::title::title_demo_table + kDemoRowSize * index;
    const uint32_t scene = g.u16(row + kDemoScene);
    g.w16(kScene, scene);
    scene_request(rdram, ctx, g.u8(row + kDemoKind), scene, g.u8(row + kDemoFadeIn), 1, g.u16(row + kDemoExtra));
    g.w16(kDemoIndex, g.u16(kDemoIndex) + 1);
    call(rdram, ctx, sym::event_flags_b_clear_all);
    call(rdram, ctx, sym::event_flags_c_clear_all);
    call(rdram, ctx, sym::event_flags_clear_all);
    call(rdram, ctx, sym::title::title_settings_reset);
    call(rdram, ctx, sym::player_template_load);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_menu_delayed_open, 0x134),
    QV_FN(title_menu_skip_intro, 0x68),
    QV_FN(title_menu_await_fade, 0x144),
    QV_FN(title_menu_arrange, 0x68),
    QV_FN(title_menu_compose_after_delay, 0x138),
    QV_FN(title_menu_await_fader_gone, 0x3C),
    QV_FN(func_801C1DB8_11BB888, 0x298),
    QV_SHARED(title_empty_handler, 0xC, parking_handler),
    QV_FN(title_menu_reopen, 0x120),
    QV_FN(title_demo_start, 0xB0))
// clang-format on

}  // namespace game::title::menu
