// The camera take-over start chain: a process takes the player over in
// take-over state 3 and records the camera's angles, waits for C-down to be
// let go and for the take-over handlers to be ready, and then becomes the
// field camera.
#include "look_state.h"

namespace game::main::takeover_chain {

using namespace camera;

namespace {

constexpr uint32_t kCDown = 0x0004;
constexpr uint32_t kTakeoverReady = gs(0x1DC), kTakeoverCamera = gs(0x1DA);  // u16

}  // namespace

// (process) Asks for the take-over every frame until it is granted, then
// records the camera's yaw, pitch and roll in the look state.
void camera_takeover_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::player_control_start_state3, 0) == 0) return;
    call(rdram, ctx, sym::camera_get_angles, kLookYaw, kLookPitch);
    call(rdram, ctx, sym::camera_get_roll, kLookRoll);
    call(rdram, ctx, sym::process_goto, process, sym::camera_takeover_wait_release);
}

// (process) Waits until C-down is not held.
void camera_takeover_wait_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u16(kMainHeld) & kCDown) != 0) return;
    call(rdram, ctx, sym::process_goto, process, sym::camera_takeover_wait_ready);
}

// (process) Waits until the take-over handlers are ready, then resets the
// field camera's start-up settling and hands the process to it.
void camera_takeover_wait_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u16(kTakeoverReady) != 1) return;
    g.w16(kTakeoverCamera, 2);
    g.w8(sym::look_y_settling, 0);
    g.w8(sym::eye_y_settling, 0);
    g.w8(sym::approach_active, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field_camera_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_takeover_start, 0x5C),
    QV_FN(camera_takeover_wait_release, 0x38),
    QV_FN(camera_takeover_wait_ready, 0x68))
// clang-format on

}  // namespace game::main::takeover_chain
