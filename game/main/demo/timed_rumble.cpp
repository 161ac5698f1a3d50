// Timed rumble: shakes the rumble pak of controller 1 or 2 for a number of
// frames in an on/off pattern, counted down by the rumble-timer process.
// Nothing rumbles while the demo plays.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main {

namespace timed_rumble_detail {
inline constexpr uint32_t kChannels = 2;
inline constexpr uint32_t kDemoSource = 2;
inline uint32_t timer(uint32_t channel) { return sym::rumble_timer + 2 * channel; }
}  // namespace timed_rumble_detail

// (channel) -> 1 when the channel's pak was initialised and its motor stopped.
void rumble_channel_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace timed_rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0() & 0xFF;
    if (channel >= kChannels) return g.ret(0);
    g.w16(timer(channel), 0);
    if (call(rdram, ctx, sym::rumble_init, channel) != 0) return g.ret(0);
    g.ret(call(rdram, ctx, sym::rumble_request_stop, channel) == 0);
}

// (channel, pattern index, length in frames) -> 1 when the rumble started
// (or, for length 0, stopped), 0 when refused or the motor call failed.
void rumble_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace timed_rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0() & 0xFF;
    const uint32_t pattern = g.a1() & 0xFF;
    const uint32_t length = g.a2() & 0xFFFF;
    if (call(rdram, ctx, sym::input_source_get) == kDemoSource) return g.ret(0);
    if (channel >= kChannels) return g.ret(0);
    if (length != 0) {
        if (call(rdram, ctx, sym::rumble_start, channel) != 0) return g.ret(0);
        g.w16(timer(channel), length);
        g.w8(sym::rumble_pattern_index + channel, pattern);
        return g.ret(1);
    }
    if (call(rdram, ctx, sym::rumble_request_stop, channel) != 0) return g.ret(0);
    g.w16(timer(channel), 0);
    g.ret(1);
}

// (channel) One frame: the motor follows the pattern bit of the time left,
// and stops when the time is up (tried again each frame until it does).
void rumble_channel_tick(uint8_t* rdram, MipsContext* ctx) {
    using namespace timed_rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0() & 0xFF;
    if (channel >= kChannels) return g.ret(0);
    const uint32_t t = g.u16(timer(channel));
    if (t == 0) return g.ret(1);
    if (t == 1) {
        if (call(rdram, ctx, sym::rumble_request_stop, channel) != 0) return g.ret(0);
        g.w16(timer(channel), 0);
        return g.ret(1);
    }
    const uint32_t word = g.u16(sym::rumble_pattern_table + 2 * g.u8(sym::rumble_pattern_index + channel));
    const bool on = (word >> ((t - 2) & 15)) & 1;
    call(rdram, ctx, on ? sym::rumble_start : sym::rumble_request_stop, channel);
    const uint32_t left = g.u16(timer(channel));
    if (left >= 2) g.w16(timer(channel), left - 1);
    g.ret(1);
}

// (process, object array) First handler of the rumble-timer process.
void rumble_timers_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::rumble_channel_init, 0);
    call(rdram, ctx, sym::rumble_channel_init, 1);
    call(rdram, ctx, sym::process_goto, process, sym::rumble_timers_update);
}

// (process, object array) Counts both channels' timed rumble every frame.
void rumble_timers_update(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::rumble_channel_tick, 0);
    call(rdram, ctx, sym::rumble_channel_tick, 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(rumble_channel_init, 0x64),
    QV_FN(rumble_timed, 0xBC),
    QV_FN(rumble_channel_tick, 0xF8),
    QV_FN(rumble_timers_init, 0x58),
    QV_FN(rumble_timers_update, 0x50))
// clang-format on

}  // namespace game::main
