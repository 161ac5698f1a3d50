// The scene clock and the frame counter. Scene time is the microseconds since
// the phase's clock was started, without the time the pause prompt held the
// scene: the OS time (counts at 46.875 MHz) less the counts spent paused, less
// the epoch, times 64 / 3000, all in unsigned 64-bit arithmetic that wraps.
// The frame counter counts the runs of the engine's frame handler.
#include "boot/os/os_calls.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_clock_detail {

uint64_t clock_now(uint8_t* rdram, MipsContext* ctx) {
    return GuestCall(rdram, ctx).call(sym::scene_script::scene_clock_now).v64();
}

// Scene time in microseconds, through the library's 64-bit multiply and divide.
uint64_t elapsed_us(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint64_t counts = clock_now(rdram, ctx) - g.u64(sym::scene_script::clock_epoch);
    return boot::os::counts_to_microseconds(rdram, ctx, counts);
}

}  // namespace scene_clock_detail

// Starts the phase's clock: no paused time yet, the epoch is now.
void scene_clock_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w64(ss::clock_paused_offset, 0);
    g.w64(ss::clock_epoch, scene_clock_detail::clock_now(rdram, ctx));
}

// While the pause prompt is up, the paused counts become the OS time less the
// pause's start, so scene time stands at the time the pause began.
void scene_clock_pause_update(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    if (g.u32(ss::pause_word) == 0) return;
    const uint64_t now = scene_clock_detail::clock_now(rdram, ctx);
    g.w64(ss::clock_paused_offset, g.u64(ss::clock_paused_offset) + (now - g.u64(ss::pause_start)));
}

// v0:v1 = the counts since the epoch.
void scene_clock_elapsed_ticks(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint64_t now = scene_clock_detail::clock_now(rdram, ctx);
    g.ret64(now - g.u64(ss::clock_epoch));
}

// v0:v1 = scene time in microseconds.
void scene_clock_elapsed_us(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret64(scene_clock_detail::elapsed_us(rdram, ctx));
}

// a0:a1 = a scene time in microseconds; v0 = 1 once scene time has reached it.
void scene_time_reached(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint64_t threshold = (uint64_t{g.a0()} << 32) | g.a1();
    const uint64_t t = scene_clock_detail::elapsed_us(rdram, ctx);
    g.ret(t >= threshold ? 1 : 0);
}

// v0:v1 = the OS time less the counts spent paused.
void scene_clock_now(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint64_t os_time = boot::os::get_time(rdram, ctx);
    g.ret64(os_time - g.u64(ss::clock_paused_offset));
}

void scene_frame_count_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::frame_count, 0);
}

void scene_frame_count_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::frame_count, g.u32(sym::scene_script::frame_count) + 1);
}

// v0 = 1 once the phase has run a0 frames (unsigned).
void scene_frame_count_reached(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::frame_count) >= g.a0() ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_clock_start, 0x38),
    QV_FN(scene_clock_pause_update, 0x7C),
    QV_FN(scene_clock_elapsed_ticks, 0x48),
    QV_FN(scene_clock_elapsed_us, 0x60),
    QV_FN(scene_time_reached, 0x7C),
    QV_FN(scene_clock_now, 0x3C),
    QV_FN(scene_frame_count_reset, 0xC),
    QV_FN(scene_frame_count_tick, 0x18),
    QV_FN(scene_frame_count_reached, 0x14))
// clang-format on

}  // namespace game::scene_script
