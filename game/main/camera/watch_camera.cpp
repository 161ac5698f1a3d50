// The watch camera mode: the eye stays where it was put and the look-at point
// follows the player every frame, with the camera's roll kept.
#include "camera_mode.h"

namespace game::main::watch_camera {

using namespace camera;

// (process, object list) Makes the camera object, puts the current set of
// the camera block onto it and hands over to the per-frame handler.
void watch_camera_start(uint8_t* rdram, MipsContext* ctx) {
    start_camera_mode(rdram, ctx, sym::watch_camera_object_descriptor, sym::watch_camera_transition,
                      sym::watch_camera_update);
}

// (process, object list) One transition frame toward the pending shot.
void watch_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::camera_shot_step_finish, g.a0(), sym::watch_camera_update);
}

// (process, object list) Takes pending shots, turns the look-at point onto
// the player and rebuilds the up vector with the roll kept.
void watch_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::watch_camera_transition, sym::watch_camera_update,
                          sym::camera_apply_slot)) {
        return;
    }
    GuestFrame frame(ctx, 8);  // roll, yaw, pitch
    const uint32_t roll = frame.addr(0), yaw = frame.addr(2), pitch = frame.addr(4);
    call(rdram, ctx, sym::camera_get_roll, roll);

    const uint32_t view = view_record(g);
    const uint32_t player = player_position(g);
    for (uint32_t i = 0; i < 3; i++) g.w32(view + kLookAt + 4 * i, g.u32(player + 4 * i));
    GuestCall c(rdram, ctx);
    c.f12(g.f32(sym::watch_last_player_pos)).f14(g.f32(sym::watch_last_player_pos + 8));
    c.call(sym::camera_track_yaw);
    for (uint32_t i = 0; i < 3; i++) g.w32(sym::watch_last_player_pos + 4 * i, g.u32(player + 4 * i));

    call(rdram, ctx, sym::camera_get_angles, yaw, pitch);
    up_from_angles(rdram, ctx, g.s16(yaw), g.s16(pitch), g.s16(roll), view);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(watch_camera_start, 0xEC),
    QV_FN(watch_camera_transition, 0x28),
    QV_FN(watch_camera_update, 0x17C))
// clang-format on

}  // namespace game::main::watch_camera
