// The close sequence every window ends through: a five-frame countdown, up to
// two release routines of the release table, then the hand-over to the next
// handler; the two closing handlers; and the small routines the windows share.
#include "menu_window.h"

namespace game::main::menu_window {

// v0 = 1 when the game mode is 17.
void is_game_mode_17(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kGameMode) == 17 ? 1 : 0);
}

// Blanks every text slot and destroys the process's display objects.
void text_window_close(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::text_slots_clear, 28u);
    call(rdram, ctx, sym::process_destroy_objects, process);
}

// a0 = window, a1 = next handler, a2/a3 = release table indices.
void window_close_then(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), next = g.a1(), first = g.a2() & 0xFF, second = g.a3() & 0xFF;
    g.w32(sym::window_next_handler, next);
    g.w16(window + kCountdown, 5);
    g.w8(sym::window_release_pair, first);
    g.w8(sym::window_release_pair + 1, second);
    call(rdram, ctx, sym::process_goto, window, sym::window_close_wait);
}

void window_close_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    if (!countdown_ends(g, window)) return;
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t release = g.u32(sym::window_release_table + 4 * g.u8(sym::window_release_pair + i));
        if (release != 0) call(rdram, ctx, release, window);
    }
    call(rdram, ctx, sym::process_goto, window, g.u32(sym::window_next_handler));
}

// Ends a window that was left without using an item.
void window_closed_return(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    call(rdram, ctx, sym::text_slots_clear, 28u);
    g.w8(kItemUseState, 0);
    g.w16(kPlayerStatusFlags, g.u16(kPlayerStatusFlags) & 0xFFEF);
    if (call(rdram, ctx, sym::battle_flag_get) == 0) call(rdram, ctx, sym::pad_reset_auto_repeat, 0u);
    g.w16(kModelViewMode, 0);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, kSoundPlay, kSoundClose);
    if (call(rdram, ctx, sym::is_game_mode_17) == 0) call(rdram, ctx, sym::field::field_status_gauge_enable);
    call(rdram, ctx, sym::process_destroy, window);
}

// Ends a window after an item use, once the item's effect is over.
void window_closed_after_use(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    if (g.u8(kItemUseState) != 0) return;
    if (call(rdram, ctx, sym::battle_flag_get) == 1) call(rdram, ctx, sym::battle::menu_dim_close);
    g.w16(kModelViewMode, 0);
    g.w16(kPlayerStatusFlags, g.u16(kPlayerStatusFlags) & 0xFFEF);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::process_destroy, window);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(is_game_mode_17, 0x30),
    QV_FN(text_window_close, 0x2C),
    QV_FN(window_close_then, 0x50),
    QV_FN(window_close_wait, 0x94),
    QV_FN(window_closed_return, 0x88),
    QV_FN(window_closed_after_use, 0x90))
// clang-format on

}  // namespace game::main::menu_window
