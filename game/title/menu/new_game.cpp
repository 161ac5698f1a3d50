// The new-game submenu of the title: start a game, choose the difficulty, or
// go back; a started game shows its notice, then the game state is reset for
// a fresh game and the first scene is requested.
#include "menu.h"

namespace game::title::menu {

namespace {

constexpr uint32_t kSubmenuTop = 138;

// Texts of the new-game submenu (12 bytes apart after the cursor mark).
constexpr uint32_t kNewGameCursor = sym::title::title_newgame_texts;
constexpr uint32_t kNewGameRows = sym::title::title_newgame_texts + 0x10;
constexpr uint32_t kNewGameBlanks = sym::title::title_newgame_texts + 0x34;
constexpr uint32_t kNewGameFrameCursor = sym::title::title_newgame_texts + 0x40;

// Texts of the difficulty screen: the three rows as the screen opens, for the
// highlight on row 0, 1 or 2 (nine texts), the cursor mark, the back row, two
// blanks, the per-frame cursor mark, and the three rows after a choice.
constexpr uint32_t kText = 12;
constexpr uint32_t kDifficultyOpenRows = sym::title::title_difficulty_texts;
constexpr uint32_t kDifficultyCursor = sym::title::title_difficulty_texts + 0x6C;
constexpr uint32_t kDifficultyBack = sym::title::title_difficulty_texts + 0x78;
constexpr uint32_t kDifficultyBlanks = sym::title::title_difficulty_texts + 0x84;
constexpr uint32_t kDifficultyFrameCursor = sym::title::title_difficulty_texts + 0x8C;
constexpr uint32_t kDifficultyChosenRows = sym::title::title_difficulty_texts + 0x98;

// Difficulty of each row of the difficulty screen (row 3 goes back).
constexpr uint32_t kRowDifficulty[] = {2, 1, 0};
constexpr uint32_t kBackRow = 3;

// The first scene of a new game and its transition.
constexpr uint32_t kFirstScene = 260, kNewGameKind = 21;

uint32_t submenu_cursor(const Guest& g) { return g.u8(sym::title::title_submenu_cursor); }

// Moves the submenu cursor with the stick over rows 0 to last, wrapping, and
// composes the cursor mark on its row.
uint32_t move_cursor(uint8_t* rdram, MipsContext* ctx, uint32_t last, uint32_t mark) {
    Guest g(rdram, ctx);
    const uint32_t row = wrap_row(rdram, ctx, submenu_cursor(g), last);
    g.w8(sym::title::title_submenu_cursor, row);
    compose(rdram, ctx, 0, kCentred, kSubmenuTop + kRowHeight * row, mark);
    return row;
}

// The three difficulty rows from a block of nine texts, with the highlight on
// `highlight`.
void compose_difficulty_rows(uint8_t* rdram, MipsContext* ctx, uint32_t block, uint32_t highlight) {
    for (uint32_t row = 0; row < 3; row++) {
        compose(rdram, ctx, 1 + row, kCentred, kSubmenuTop + kRowHeight * row, block + kText * (3 * highlight + row),
                row == highlight ? kRowCurrent : kRowOther);
    }
}

}  // namespace

// (process, objects) Opens the new-game submenu on row 0.
void title_newgame_menu_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::title::title_submenu_cursor, 0);
    compose(rdram, ctx, 0, kCentred, kSubmenuTop, kNewGameCursor);
    for (uint32_t row = 0; row < 3; row++) {
        compose(rdram, ctx, 1 + row, kCentred, kSubmenuTop + kRowHeight * row, kNewGameRows + kText * row);
    }
    for (uint32_t i = 0; i < 3; i++) compose(rdram, ctx, 4 + i, 0, 0, kNewGameBlanks + 4 * i);
    go(rdram, ctx, process, sym::title::title_newgame_menu);
}

// (process, objects) The new-game submenu: start, difficulty, back.
void title_newgame_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t row = move_cursor(rdram, ctx, 2, kNewGameFrameCursor);
    if (pad_pressed(rdram, ctx) & kBack) go(rdram, ctx, process, sym::title::title_menu_reopen);
    if (!(pad_pressed(rdram, ctx) & kConfirm)) return;
    switch (row) {
        case 0:
            call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d);
            go(rdram, ctx, process, sym::title::title_newgame_notice_open);
            break;
        case 1: go(rdram, ctx, process, sym::title::title_difficulty_open); break;
        case 2: go(rdram, ctx, process, sym::title::title_menu_reopen); break;
        default: break;
    }
}

// (process, objects) Opens the difficulty screen with the cursor and the
// highlight on the current difficulty's row.
void title_difficulty_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t row = 0; row < 3; row++) {
        if (g.u8(kDifficulty) != kRowDifficulty[row]) continue;
        compose_difficulty_rows(rdram, ctx, kDifficultyOpenRows, row);
        g.w8(sym::title::title_submenu_cursor, row);
        break;
    }
    compose(rdram, ctx, 0, kCentred, kSubmenuTop + kRowHeight * submenu_cursor(g), kDifficultyCursor);
    compose(rdram, ctx, 4, kCentred, kSubmenuTop + kRowHeight * 3, kDifficultyBack);
    compose(rdram, ctx, 5, 0, 0, kDifficultyBlanks);
    compose(rdram, ctx, 6, 0, 0, kDifficultyBlanks + 4);
    go(rdram, ctx, process, sym::title::title_difficulty_menu);
}

// (process, objects) The difficulty screen: a choice moves the highlight and
// stays; Back or the back row return to the new-game submenu.
void title_difficulty_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t row = move_cursor(rdram, ctx, kBackRow, kDifficultyFrameCursor);
    if (pad_pressed(rdram, ctx) & kBack) go(rdram, ctx, process, sym::title::title_newgame_menu_open);
    if (!(pad_pressed(rdram, ctx) & kConfirm)) return;
    if (row < kBackRow) {
        g.w8(kDifficulty, kRowDifficulty[row]);
        compose_difficulty_rows(rdram, ctx, kDifficultyChosenRows, row);
    } else if (row == kBackRow) {
        go(rdram, ctx, process, sym::title::title_newgame_menu_open);
    }
}

// (process, objects) Opens the new-game message.
void title_newgame_notice_open(uint8_t* rdram, MipsContext* ctx) {
    call_then_go(rdram, ctx, sym::save_message_open, sym::title::title_newgame_notice_wait);
}

// (process, objects) Waits until the message has closed.
void title_newgame_notice_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::save_message_done) == 1) go(rdram, ctx, process, sym::title::title_newgame_start);
}

// (process, objects) Resets the game for a fresh start, requests the first
// scene and parks the process until the scene changes.
void title_newgame_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
    call(rdram, ctx, sym::sound_play, kMenuSound);
    g.w16(sym::game_state + 0x0A, 0);
    g.w16(sym::game_state + 0x0C, 0);
    g.w16(kScene, kFirstScene);
    scene_request(rdram, ctx, kNewGameKind, kFirstScene, 0, 1, 0);
    g.w16(sym::game_state + 0x3A2, 0);
    g.w16(sym::game_state + 0x02, 1);
    call(rdram, ctx, sym::event_flags_b_clear_all);
    call(rdram, ctx, sym::event_flags_c_clear_all);
    call(rdram, ctx, sym::event_flags_clear_all);
    call(rdram, ctx, sym::actor_records_clear);
    g.w16(sym::game_state + 0xEF2, 0);
    call(rdram, ctx, sym::state_byte_16_put, 0);
    call(rdram, ctx, sym::title::title_settings_reset);
    call(rdram, ctx, sym::player_template_load);
    go(rdram, ctx, process, sym::title::func_801C3CD0_11BD7A0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_newgame_menu_open, 0x100),
    QV_FN(title_newgame_menu, 0x164),
    QV_FN(title_newgame_notice_open, 0x34),
    QV_FN(title_newgame_notice_wait, 0x3C),
    QV_FN(title_newgame_start, 0xBC),
    QV_SHARED(func_801C3CD0_11BD7A0, 0xC, parking_handler),
    QV_FN(title_difficulty_open, 0x214),
    QV_FN(title_difficulty_menu, 0x278))
// clang-format on

}  // namespace game::title::menu
