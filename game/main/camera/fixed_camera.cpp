// The fixed camera mode: the camera stays where the last shot put it, takes
// further shots as they come, and keeps the control heading on the view.
#include "camera_mode.h"

namespace game::main::fixed_camera {

using namespace camera;

namespace {

constexpr uint32_t kGameModeStill = 16;

}  // namespace

// (process, object list) Makes the camera object, puts the current set of
// the camera block onto it and hands over to the per-frame handler.
void fixed_camera_start(uint8_t* rdram, MipsContext* ctx) {
    start_camera_mode(rdram, ctx, sym::fixed_camera_object_descriptor, sym::fixed_camera_transition,
                      sym::fixed_camera_update);
}

// (process, object list) One transition frame toward the shot's targets.
void fixed_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::camera_shot_step_finish, g.a0(), sym::fixed_camera_update);
}

// (process, object list) Takes pending shots, keeps the control heading and
// remembers where the player was.
void fixed_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::fixed_camera_transition, sym::fixed_camera_update,
                          sym::camera_apply_slot)) {
        return;
    }
    GuestCall c(rdram, ctx);
    c.f12(g.f32(sym::fixed_last_player_pos)).f14(g.f32(sym::fixed_last_player_pos + 8));
    c.call(sym::camera_track_yaw);
    if (g.u16(kGameMode) == kGameModeStill) return;
    const uint32_t player = player_position(g);
    for (uint32_t i = 0; i < 3; i++) g.w32(sym::fixed_last_player_pos + 4 * i, g.u32(player + 4 * i));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fixed_camera_start, 0xEC),
    QV_FN(fixed_camera_transition, 0x28),
    QV_FN(fixed_camera_update, 0xFC))
// clang-format on

}  // namespace game::main::fixed_camera
