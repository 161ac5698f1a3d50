// The message state routines.
#include "boot/process/message.h"

#include "game/kit.h"

namespace game::boot {

void message_window_set_preset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    const uint32_t index = g.a0() & 0xFFFF;
    // Only the four presets of the table exist; any other index is refused.
    if (index >= kPresetCount) return;
    GuestFrame copy(ctx, kPresetCount * kPresetSize);
    for (uint32_t i = 0; i < kPresetCount * kPresetSize; i += 2)
        g.w16(copy.addr(i), g.u16(sym::message_window_presets + i));
    const uint32_t preset = copy.addr(index * kPresetSize);
    for (uint32_t i = 0; i < 9; i++) g.w16(kPresetTargets[i], g.u16(preset + 2 * i));
}

void message_is_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(message_state::kTextPtr) == 0 ? 1 : 0);
}

void message_state_a_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(message_state::kStateA));
}

void message_state_b_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(message_state::kStateB));
}

void game_state_words_equal(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(message_state::kGameStateWordB) == g.u16(message_state::kGameStateWordA) ? 1 : 0);
}

void message_set_if_idle_with_word(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::message_parameter_word, g.a1());
    call(rdram, ctx, sym::message_set_if_idle, g.a0());
}

void message_window_open_with_word(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::message_parameter_word, g.a1());
    call(rdram, ctx, sym::message_window_open, g.a0());
}

void message_set_if_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(message_state::kTextPtr) == 0) g.w32(message_state::kTextPtr, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_window_set_preset, 0xC8),
    QV_FN(message_is_idle, 0x10),
    QV_FN(message_state_a_get, 0xC),
    QV_SHARED(func_80017904_18504, 0xC, message_state_a_get),
    QV_FN(message_state_b_get, 0xC),
    QV_FN(game_state_words_equal, 0x2C),
    QV_FN(message_set_if_idle_with_word, 0x24),
    QV_FN(message_window_open_with_word, 0x24),
    QV_FN(message_set_if_idle, 0x20))
// clang-format on

}  // namespace game::boot
