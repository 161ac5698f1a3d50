// The battle results' reward screen: the player's attributes are kept as they
// were, the battle-end reward is granted once, and a window opens for the
// rows of the attributes when at least one rose; and the caption of the list
// of moves learned in the fight.
#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace reward_screen_detail {

// player_attributes fields, in the order of the reward mask's bits: HP and
// stamina maxima, offence, defence, reflex, speed.
inline constexpr uint32_t kAttributeFields[] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
// Results process work area.
inline constexpr uint32_t kKeptValues = 0x90;  // u16 per attribute, before the reward
inline constexpr uint32_t kRewardMask = 0xA0;  // u8
// battle_result_tally: the number of learned moves.
inline constexpr uint32_t kLearnedCount = sym::battle::battle_hit_scratch + 0x20;
inline constexpr int32_t kWindowDelay = 10;

}  // namespace reward_screen_detail

// Keeps the six attribute values, grants the battle-end reward and opens the
// reward window when an attribute rose; otherwise goes straight to the close.
void battle_results_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = reward_screen_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t i = 0; i < 6; i++) {
        g.w16(process + d::kKeptValues + 2 * i, g.u16(sym::player_attributes + d::kAttributeFields[i]));
    }
    const uint32_t mask = call(rdram, ctx, sym::battle_core::battle_stat_reward) & 0xFF;
    g.w8(process + d::kRewardMask, mask);
    if (mask == 0) {
        g.w16(process + res::kFrames, 0);
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_window_close);
        return;
    }
    g.w8(process + res::kRowCursor, 0);
    {
        const GuestFrame f(ctx, 8);
        const uint32_t counter = f.addr();
        g.w8(counter, 0);
        res::window_panel(rdram, ctx, process, counter, 36, 86, 240, 100);
        res::results_image(rdram, ctx, process, 166, 88, {255, 255, 255}, 24, counter);
        res::results_image(rdram, ctx, process, 115, 88, {192, 192, 192}, 12, counter);
    }
    g.w16(process + res::kFrames, d::kWindowDelay);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_window_delay);
}

// Opens the caption of the learned-move list, or hands over to the screen for
// no learned move.
void result_moves_caption_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = reward_screen_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(process + res::kRowCursor, 0);
    g.w16(process + res::kFrames, 0);
    if (g.u8(d::kLearnedCount) == 0) {
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::result_moves_none);
        return;
    }
    {
        const GuestFrame f(ctx, 8);
        const uint32_t counter = f.addr();
        g.w8(counter, 0);
        res::results_image(rdram, ctx, process, 0, 72, {160, 160, 160}, 23, counter);
        res::results_image(rdram, ctx, process, 46, 72, {255, 255, 255}, 25, counter);
    }
    g.w16(process + res::kFrames, d::kWindowDelay);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::result_moves_delay);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(battle_results_start, 0x184),
    QV_FN(result_moves_caption_start, 0xC4))
// clang-format on

}  // namespace game::battle_core
