// The offset camera mode: the eye and the look-at point keep the offsets
// from the player that the camera director took from the shot. In scene 37
// the player is also pulled, step by step, onto the line x = 40.0.
#include <cmath>

#include "view_points.h"

namespace game::main::offset_camera {

using namespace camera;

namespace {

constexpr uint32_t kSceneNumber = gs(0x04);
constexpr uint32_t kEyeOffset = gs(0x2C4), kLookOffset = gs(0x2EC);
// Offsets x, y, z lie 12 bytes apart in the camera block.
constexpr uint32_t kOffsetStride = 12;
constexpr uint32_t kPullScene = 37;
constexpr double kPullLine = 40.0;

Vec3 offset_from(const Guest& g, const Vec3& p, uint32_t offset) {
    return {p.x + g.f32(offset), p.y + g.f32(offset + kOffsetStride), p.z + g.f32(offset + 2 * kOffsetStride)};
}

// The player's x one step (at most the pull step) nearer the line.
void pull_to_line(const Guest& g, uint32_t player) {
    const double step = g.D(sym::offset_camera_pull_step);
    double x = g.f32(player);
    if (std::fabs(x - kPullLine) > step) {
        x = x >= kPullLine ? x - step : x + step;
    } else {
        x = kPullLine;
    }
    g.wf32(player, static_cast<float>(x));
}

}  // namespace

// (process, object list) Makes the camera object, puts the current set of
// the camera block onto it and hands over to the per-frame handler.
void offset_camera_start(uint8_t* rdram, MipsContext* ctx) {
    start_camera_mode(rdram, ctx, sym::offset_camera_object_descriptor, sym::offset_camera_transition,
                      sym::offset_camera_update);
}

// (process, object list) One transition frame toward the pending shot.
void offset_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::camera_shot_step_finish, g.a0(), sym::offset_camera_update);
}

// (process, object list) Takes pending shots, then puts the eye and the
// look-at at their offsets from the player and rebuilds the up vector with
// the roll kept.
void offset_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::offset_camera_transition, sym::offset_camera_update,
                          sym::camera_apply_slot)) {
        return;
    }
    const int16_t roll = present_roll(rdram, ctx);
    const uint32_t player = player_position(g);
    if (g.u16(kSceneNumber) == kPullScene) pull_to_line(g, player);
    const Vec3 p = load3(g, player);
    const uint32_t view = view_record(g);
    store3(g, view + kEye, offset_from(g, p, kEyeOffset));
    store3(g, view + kLookAt, offset_from(g, p, kLookOffset));
    track_player(rdram, ctx, sym::offset_last_player_pos);
    rebuild_up(rdram, ctx, roll);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(offset_camera_start, 0xEC),
    QV_FN(offset_camera_transition, 0x28),
    QV_FN(offset_camera_update, 0x2AC))
// clang-format on

}  // namespace game::main::offset_camera
