// Rumble: starting is immediate; a stop request sends the motor-off command on
// the next three retraces, so that one lost command cannot leave a motor on.
#include "io.h"
#include "pak_calls.h"

namespace game::boot {

namespace rumble_detail {
inline uint32_t present(uint32_t k) { return sym::rumble_present + 4 * k; }
inline uint32_t countdown(uint32_t k) { return sym::rumble_countdown + 4 * k; }
inline constexpr uint32_t kNotRumble = 255;

void mark_absent(const Guest& g, uint32_t k) {
    g.w32(present(k), 0);
    g.w32(countdown(k), 0);
}
}  // namespace rumble_detail

// Called on every retrace: sends the pending stop commands.
void rumble_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace rumble_detail;
    Guest g(rdram, ctx);
    for (uint32_t k = 0; k < kNumControllers; k++) {
        if (g.u32(present(k)) == 0 || g.u32(countdown(k)) == 0) continue;
        if (call(rdram, ctx, sym::rumble_init, k) != 0) {
            mark_absent(g, k);
            continue;
        }
        if (call(rdram, ctx, sym::motor_access, pak_os_record(k), 0) != 0) {
            mark_absent(g, k);
        } else {
            g.w32(countdown(k), g.u32(countdown(k)) - 1);
        }
    }
}

// A fresh rumble pak is stopped first.
void rumble_init_all(uint8_t* rdram, MipsContext* ctx) {
    using namespace rumble_detail;
    Guest g(rdram, ctx);
    for (uint32_t k = 0; k < kNumControllers; k++) {
        if (call(rdram, ctx, sym::rumble_init, k) == 0) {
            g.w32(present(k), 1);
            g.w32(countdown(k), kRumbleStopRetraces);
        }
    }
}

// (controller) -> 0 rumble pak ready, 1 no pak, 3 no controller, 4 another
// kind of pak; 0 for any other motor error, which leaves the present flag.
void rumble_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t k = g.a0();
    const uint32_t r = call(rdram, ctx, sym::osMotorInit, sym::cont_queue, pak_os_record(k), k);
    switch (r) {
        case os::kPfsOk:
            g.w32(present(k), 1);
            g.ret(kPakOk);
            return;
        case os::kPfsNoPak: g.ret(kPakNoPak); return;
        case os::kPfsContFail: g.ret(kPakNoController); return;
        case os::kPfsDevice: g.ret(kPakDevice); return;
        default: g.ret(kPakOk); return;
    }
}

// (controller) -> 255 without a rumble pak, else the motor command's result.
void rumble_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t k = g.a0();
    if (g.u32(present(k)) == 0) {
        g.ret(kNotRumble);
        return;
    }
    g.ret(call(rdram, ctx, sym::motor_access, pak_os_record(k), 1) & 0xFF);
}

// (controller) -> 0
void rumble_request_stop(uint8_t* rdram, MipsContext* ctx) {
    using namespace rumble_detail;
    Guest g(rdram, ctx);
    const uint32_t k = g.a0() & 0xFF;
    if (g.u32(present(k)) != 0) g.w32(countdown(k), kRumbleStopRetraces);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(rumble_update, 0xF8),
    QV_FN(rumble_init_all, 0x90),
    QV_FN(rumble_init, 0xB0),
    QV_FN(rumble_start, 0x68),
    QV_FN(rumble_request_stop, 0x34))
// clang-format on

}  // namespace game::boot
