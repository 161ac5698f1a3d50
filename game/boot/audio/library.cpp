// The console library's list and audio-interface routines that the audio
// driver calls.
#include "game/kit.h"

namespace game::boot {

// a0 = node {next, previous}, a1 = the node to insert it after.
void list_link(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t node = g.a0();
    const uint32_t after = g.a1();
    const uint32_t next = g.u32(after);
    g.w32(node, next);
    g.w32(node + 4, after);
    if (next != 0) g.w32(next + 4, node);
    g.w32(after, node);
}

// a0 = node: takes it out of its list, linking its neighbours to each other.
void list_unlink(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t node = g.a0();
    const uint32_t next = g.u32(node);
    const uint32_t prev = g.u32(node + 4);
    if (next != 0) g.w32(next + 4, prev);
    if (prev != 0) g.w32(prev, next);
}

// a0 = requested output rate in Hz: sets the interface's DAC and bit rates
// from the video clock; v0 = the rate the interface will play at.
void ai_set_frequency(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t clock = g.u32(sym::video_clock);
    const uint32_t rate = g.a0();
    const float f = static_cast<float>(clock) / static_cast<float>(rate) + 0.5f;
    const uint32_t dac = static_cast<uint32_t>(trunc_to_s32(f));
    uint32_t bits = dac / 66;
    if (bits > 16) bits = 16;
    g.w32(sym::ai_dac_rate_reg, dac - 1);
    g.w32(sym::ai_bit_rate_reg, bits - 1);
    g.ret(clock / dac);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(list_unlink, 0x30),
    QV_FN(list_link, 0x30),
    QV_FN(ai_set_frequency, 0xE4))
// clang-format on

}  // namespace game::boot
