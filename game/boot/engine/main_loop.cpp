// The game's frame: display-mode switches, the play-time clock, controllers,
// processes, the frame's display list, load lists and frame pacing.
#include "boot/engine/engine.h"
#include "boot/engine/frame.h"
#include "boot/os/os_calls.h"
#include "dirura/host_services.h"
#include "game/kit.h"

namespace game::boot {

namespace main_loop_detail {

// Guest words of the main loop.
inline constexpr uint32_t kModeRequest = 0x80037750;   // u16: 1 low, 2 high resolution
inline constexpr uint32_t kLowState = 0x80037730;      // u32
inline constexpr uint32_t kLowCountdown = 0x80037734;  // s32
inline constexpr uint32_t kHighState = 0x80037738;
inline constexpr uint32_t kHighCountdown = 0x8003773C;
inline constexpr uint32_t kFrameHold = 0x80089354;     // u16
inline constexpr uint32_t kWantedMode = 0x8008D544;    // u8
inline constexpr uint32_t kActiveMode = 0x8008D545;    // u8
inline constexpr uint32_t kFrameEntries = 0x8008D530;  // 2 x 8 bytes
inline constexpr uint32_t kFrameEntryWord = 0x8008D540;
inline constexpr uint32_t kFrameCounter = 0x80089358;  // u16
inline constexpr uint32_t kMark = 0x80037760;          // u64
inline constexpr uint32_t kLastTime = 0x80037768;      // u64
inline constexpr uint32_t kStagedBytes = 0x8008D580;
inline constexpr uint32_t kPlayHoursMinutes = sym::game_state + 0x0A;  // u16
inline constexpr uint32_t kPlayFrames = sym::game_state + 0x0C;        // u16
inline constexpr uint32_t kFadeOwner = sym::game_state + 0x3C;
inline constexpr uint32_t kFadeFlag15D = sym::game_state + 0x15D;
inline constexpr uint32_t kFadeBusy = sym::game_state + 0x164;
inline constexpr uint32_t kClockUnit = 0x8004B900;   // double
inline constexpr uint32_t kPacingUnit = 0x8004B908;  // double

struct ModeSwitch {
    uint32_t request;  // request value this switch waits for
    uint32_t state, countdown;
    uint32_t mode_index, mpal_mode_index;
    uint32_t features;
    uint16_t expanded;
};

constexpr ModeSwitch kLowSwitch{1, kLowState, kLowCountdown, 2, 30, 0x4A, 0};
constexpr ModeSwitch kHighSwitch{2, kHighState, kHighCountdown, 9, 37, 0xAA, 1};

void run_mode_switch(uint8_t* rdram, MipsContext* ctx, const ModeSwitch& sw) {
    Guest g(rdram, ctx);
    switch (g.u32(sw.state)) {
        case 0:
            if (g.u16(kModeRequest) != sw.request) break;
            call(rdram, ctx, engine::kFadeReset);
            g.w16(kFrameHold, 0);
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
                .call(engine::kFadeStart);
            g.w32(sw.state, 1);
            break;
        case 1:
            if (g.u8(kFadeBusy) != 0) break;
            g.w16(kFrameHold, 1);
            g.w32(sw.countdown, 5);
            g.w32(sw.state, 2);
            break;
        case 2: {
            g.w16(kFrameHold, 1);
            const int32_t c = g.s32(sw.countdown);
            g.w32(sw.countdown, static_cast<uint32_t>(c - 1));
            if (c != 0) break;
            const uint32_t index = g.u32(os::kTvType) == 2 ? sw.mpal_mode_index : sw.mode_index;
            call(rdram, ctx, os::kViSetMode, 0x80049990 + 80 * index);
            call(rdram, ctx, os::kViSetSpecialFeatures, sw.features);
            g.w16(engine::kMemoryIsExpanded, sw.expanded);
            call(rdram, ctx, engine::kGfxTasksInit);
            g.w32(sw.state, 3);
            break;
        }
        case 3:
            g.w16(kFrameHold, 1);
            call(rdram, ctx, engine::kSceneTransition, 23, 115, 1, 6, 0);
            g.w32(sw.state, 0);
            g.w16(kModeRequest, 0);
            break;
        default: break;
    }
}

uint32_t pending_swaps(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, engine::kSchedGetPendingSwaps, engine::kScheduler);
}

uint64_t u64_result(GuestCall& c) { return c.v64(); }

// (now - mark) x 64 / 3000 through the library's 64-bit helpers: microseconds.
uint64_t elapsed_microseconds(uint8_t* rdram, MipsContext* ctx, uint64_t elapsed_ticks) {
    GuestCall mul(rdram, ctx);
    mul.a64(0, elapsed_ticks).a64(2, 64).call(os::kMultiply64);
    const uint64_t product = u64_result(mul);
    GuestCall div(rdram, ctx);
    div.a64(0, product).a64(2, 3000).call(os::kDivideU64);
    return u64_result(div);
}

// d_to_u64(u64_to_double(us) / unit).
uint64_t in_units(uint8_t* rdram, MipsContext* ctx, uint64_t microseconds, double unit) {
    GuestCall conv(rdram, ctx);
    conv.a64(0, microseconds).call(os::kU64ToDouble);
    const double f = conv.d0() / unit;
    GuestCall back(rdram, ctx);
    back.d12(f).call(os::kDToU64);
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

    const uint8_t wanted = call(rdram, ctx, engine::kMemoryIsExpandedFn) != 0 ? 1 : 0;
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
    dirura::mem_w64(rdram, kLastTime, now);
    const uint64_t us = elapsed_microseconds(rdram, ctx, now - dirura::mem_u64(rdram, kMark));
    const uint64_t frames = in_units(rdram, ctx, us, g.D(kClockUnit));
    advance_play_time(g, static_cast<uint32_t>(frames));
    dirura::mem_w64(rdram, kMark, os::get_time(rdram, ctx));

    call(rdram, ctx, engine::kPadRead);
    if (active == 1) call(rdram, ctx, engine::kGfxBeginFrame);
    call(rdram, ctx, engine::kSceneLoadGateUpdate);
    call(rdram, ctx, engine::kProcessRunAll);

    if (g.u16(kFrameHold) != 2) {
        if (active != 1) call(rdram, ctx, engine::kGfxBeginFrame);
        const uint32_t parity = static_cast<uint32_t>(static_cast<int32_t>(g.s16(frame::kFrameParity)));
        g.w32(kFrameEntryWord, g.u32(kFrameEntries + 8 * parity));
        call(rdram, ctx, engine::kFrameGraphics);
        if (call(rdram, ctx, engine::kBattleFlagGet) == 1) call(rdram, ctx, engine::kBattleHitPass);
        if (active != 1 || pending_swaps(rdram, ctx) == 0) {
            call(rdram, ctx, engine::kGfxEndAndSubmitFrame);
            g.w16(frame::kFrameParity, g.u16(frame::kFrameParity) ^ 1);
        }
    }

    call(rdram, ctx, engine::kLoadListProcess);
    g.w16(kFrameCounter, g.u16(kFrameCounter) + 1);

    const int32_t target = static_cast<int32_t>(call(rdram, ctx, engine::kGetFrameTimeTarget));
    if (target > 0) {
        uint64_t units;
        do {
            port_frame_yield(rdram, ctx);
            const uint64_t t = os::get_time(rdram, ctx);
            dirura::mem_w64(rdram, kLastTime, t);
            units = in_units(rdram, ctx, elapsed_microseconds(rdram, ctx, t - dirura::mem_u64(rdram, kMark)),
                             g.D(kPacingUnit));
        } while (units < static_cast<uint64_t>(static_cast<uint32_t>(target)));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(main_loop, 0x6DC))
// clang-format on

}  // namespace game::boot
