// The game's frame: display-mode switches, the play-time clock, controllers,
// processes, the frame's display list, load lists and frame pacing.
#include "boot/os/os_calls.h"
#include "dirura/host_services.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::boot {

namespace main_loop_detail {

// Guest words of the main loop (the switch states, the request word, the
// frame-hold word and the clock times are symbols of their own).
inline constexpr uint32_t kWantedMode = sym::system_work + 0x4294;  // u8
inline constexpr uint32_t kActiveMode = sym::system_work + 0x4295;  // u8
inline constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;  // u16
inline constexpr uint32_t kStagedBytes = sym::staged_load_state + 0x30;
inline constexpr uint32_t kPlayHoursMinutes = sym::game_state + 0x0A;  // u16
inline constexpr uint32_t kPlayFrames = sym::game_state + 0x0C;        // u16
inline constexpr uint32_t kFadeOwner = sym::game_state + 0x3C;
inline constexpr uint32_t kFadeFlag15D = sym::game_state + 0x15D;
inline constexpr uint32_t kFadeBusy = sym::game_state + 0x164;

struct ModeSwitch {
    uint32_t request;  // request value this switch waits for
    uint32_t state, countdown;
    uint32_t mode_index, mpal_mode_index;
    uint32_t features;
    uint16_t expanded;
};

constexpr ModeSwitch kLowSwitch{1, sym::low_res_switch_state, sym::low_res_switch_countdown, 2, 30, 0x4A, 0};
constexpr ModeSwitch kHighSwitch{2, sym::high_res_switch_state, sym::high_res_switch_countdown, 9, 37, 0xAA, 1};

void run_mode_switch(uint8_t* rdram, MipsContext* ctx, const ModeSwitch& sw) {
    Guest g(rdram, ctx);
    switch (g.u32(sw.state)) {
        case 0:
            if (g.u16(sym::video_mode_request) != sw.request) break;
            call(rdram, ctx, sym::fade_reset);
            g.w16(sym::frame_hold_word, 0);
            g.w8(kFadeBusy, 0);
            g.w8(kFadeFlag15D, 0);
            GuestCall(rdram, ctx)
                .a(0, g.u32(kFadeOwner))
                .a(1, 0)
                .a(2, 0)
                .a(3, 0)
                .stack(4, 15)
                .stack(5, 0)
                .stack(6, 1)
                .stack(7, 0)
                .call(sym::fade_start);
            g.w32(sw.state, 1);
            break;
        case 1:
            if (g.u8(kFadeBusy) != 0) break;
            g.w16(sym::frame_hold_word, 1);
            g.w32(sw.countdown, 5);
            g.w32(sw.state, 2);
            break;
        case 2: {
            g.w16(sym::frame_hold_word, 1);
            const int32_t c = g.s32(sw.countdown);
            g.w32(sw.countdown, static_cast<uint32_t>(c - 1));
            if (c != 0) break;
            const uint32_t index = g.u32(sym::tv_type) == os::kTvMpal ? sw.mpal_mode_index : sw.mode_index;
            call(rdram, ctx, sym::vi_set_mode, sym::vi_mode_table + 80 * index);
            call(rdram, ctx, sym::vi_set_special_features, sw.features);
            g.w16(sym::memory_is_expanded_flag, sw.expanded);
            call(rdram, ctx, sym::gfx_tasks_init);
            g.w32(sw.state, 3);
            break;
        }
        case 3:
            g.w16(sym::frame_hold_word, 1);
            call(rdram, ctx, sym::func_8012FE50_1028620, 23, 115, 1, 6, 0);
            g.w32(sw.state, 0);
            g.w16(sym::video_mode_request, 0);
            break;
        default: break;
    }
}

uint32_t pending_swaps(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::sched_get_pending_swaps, sym::rcp_scheduler);
}

// d_to_u64(u64_to_double(us) / unit).
uint64_t in_units(uint8_t* rdram, MipsContext* ctx, uint64_t microseconds, double unit) {
    GuestCall conv(rdram, ctx);
    conv.a64(0, microseconds).call(sym::u64_to_double);
    const double f = conv.d0() / unit;
    GuestCall back(rdram, ctx);
    back.d12(f).call(sym::d_to_u64);
    return back.v64();
}

void advance_play_time(Guest& g, uint32_t frames_to_add) {
    uint16_t frames = static_cast<uint16_t>(g.u16(kPlayFrames) + frames_to_add);
    g.w16(kPlayFrames, frames);
    if (frames < 3600) return;
    g.w16(kPlayFrames, 0);
    const uint32_t v = static_cast<uint32_t>(g.u16(kPlayHoursMinutes)) + 1;
    if (v % 64 < 60) {
        g.w16(kPlayHoursMinutes, v);
    } else {
        const uint32_t w = (v & ~0x3Fu) + 64;
        g.w16(kPlayHoursMinutes, w <= 0xF9C0 ? w : 0xF9C0);
    }
}

}  // namespace main_loop_detail

using namespace main_loop_detail;

void main_loop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(kStagedBytes, 0);
    run_mode_switch(rdram, ctx, kLowSwitch);
    run_mode_switch(rdram, ctx, kHighSwitch);

    const uint8_t wanted = call(rdram, ctx, sym::memory_is_expanded) != 0 ? 1 : 0;
    g.w8(kWantedMode, wanted);
    uint8_t active = g.u8(kActiveMode);
    if (active == 1) {
        active = wanted;
    } else if (wanted == 1) {
        if (pending_swaps(rdram, ctx) < 2) active = 1;
    } else {
        active = wanted;
    }
    g.w8(kActiveMode, active);
    if (active == 0 && pending_swaps(rdram, ctx) >= 2) return;

    // Play-time clock.
    const uint64_t now = os::get_time(rdram, ctx);
    g.w64(sym::frame_clock_time, now);
    const uint64_t us = os::counts_to_microseconds(rdram, ctx, now - g.u64(sym::frame_mark_time));
    const uint64_t frames = in_units(rdram, ctx, us, g.D(sym::play_clock_unit));
    advance_play_time(g, static_cast<uint32_t>(frames));
    g.w64(sym::frame_mark_time, os::get_time(rdram, ctx));

    call(rdram, ctx, sym::pad_read);
    if (active == 1) call(rdram, ctx, sym::gfx_begin_frame);
    call(rdram, ctx, sym::scene_load_gate_update);
    call(rdram, ctx, sym::process_run_all);

    if (g.u16(sym::frame_hold_word) != 2) {
        if (active != 1) call(rdram, ctx, sym::gfx_begin_frame);
        const uint32_t parity = static_cast<uint32_t>(static_cast<int32_t>(g.s16(sym::frame_parity)));
        g.w32(sym::sprite_vertex_cursor, g.u32(sym::sprite_vertex_pool + 8 * parity));
        call(rdram, ctx, sym::gfx_draw_frame);
        if (call(rdram, ctx, sym::battle_flag_get) == 1) call(rdram, ctx, sym::func_80006AF0_76F0);
        if (active != 1 || pending_swaps(rdram, ctx) == 0) {
            call(rdram, ctx, sym::gfx_end_and_submit_frame);
            g.w16(sym::frame_parity, g.u16(sym::frame_parity) ^ 1);
        }
    }

    call(rdram, ctx, sym::load_list_process);
    g.w16(kFrameCounter, g.u16(kFrameCounter) + 1);

    const int32_t target = static_cast<int32_t>(call(rdram, ctx, sym::get_frame_time_target));
    if (target > 0) {
        uint64_t units;
        do {
            port_frame_yield(rdram, ctx);
            const uint64_t t = os::get_time(rdram, ctx);
            g.w64(sym::frame_clock_time, t);
            units = in_units(rdram, ctx, os::counts_to_microseconds(rdram, ctx, t - g.u64(sym::frame_mark_time)),
                             g.D(sym::frame_pacing_unit));
        } while (units < static_cast<uint64_t>(static_cast<uint32_t>(target)));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(main_loop, 0x6DC))
// clang-format on

}  // namespace game::boot
