// The rail camera mode: the eye runs on the plane x = 125.0 beside the
// player, a little above the player's height and 30 units along z toward the
// side away from the subject; the look-at point lies midway between the
// player and the subject a field module registered, and the view never turns
// more than 0x180 away from the player.
#include "view_points.h"

namespace game::main::rail_camera {

using namespace camera;

namespace {

constexpr uint32_t kSubject = gs(0x1048);
constexpr float kRailX = 125.0f, kEyeAbove = 3.0f, kLookAbove = 17.0f;
constexpr int32_t kRailSide = 30;
constexpr int32_t kPlayerBand = 0x180;

// The subject's position x (z two floats on): the first display object of
// the registered process, or the player when none is registered or the
// registered process has no display object.
uint32_t subject_position(const Guest& g) {
    const uint32_t subject = g.u32(kSubject);
    const uint32_t object = subject != 0 ? g.u32(subject + kFirstObject) : 0;
    return object != 0 ? g.u32(object + kRecord) + kPosition : player_position(g);
}

}  // namespace

// (process, object list) Makes the camera object, puts the current set of
// the camera block onto it and hands over to the per-frame handler.
void rail_camera_start(uint8_t* rdram, MipsContext* ctx) {
    start_camera_mode(rdram, ctx, sym::rail_camera_object_descriptor, sym::rail_camera_transition,
                      sym::rail_camera_update);
}

// (process, object list) One transition frame toward the pending shot.
void rail_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::camera_shot_step_finish, g.a0(), sym::rail_camera_update);
}

// (process, object list) Takes pending shots, then places the eye on the
// rail and the look-at between the player and the subject, keeps the player
// within the band around the view and rebuilds the up vector with the roll
// kept.
void rail_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::rail_camera_transition, sym::rail_camera_update,
                          sym::camera_apply_slot)) {
        return;
    }
    const int16_t roll = present_roll(rdram, ctx);
    const Vec3 p = load3(g, player_position(g));
    const Vec3 s = load3(g, subject_position(g));
    const Vec3 eye = {kRailX, p.y + kEyeAbove, p.z + static_cast<float>(s.z > p.z ? -kRailSide : kRailSide)};
    Vec3 look = {static_cast<float>(static_cast<double>(s.x + p.x) * 0.5), p.y + kLookAbove,
                 static_cast<float>(static_cast<double>(s.z + p.z) * 0.5)};

    const int32_t to_player = heading_to(rdram, ctx, p.x, p.z, eye.x, eye.z);
    const int32_t view_dir = heading_to(rdram, ctx, look.x, look.z, eye.x, eye.z);
    const int32_t off = signed13(to_player - view_dir);
    if (off > kPlayerBand || off < -kPlayerBand) {
        const float dx = eye.x - look.x, dz = eye.z - look.z;
        const float r = guest_sqrt(rdram, ctx, dx * dx + dz * dz);
        const int32_t turned = static_cast<int16_t>(off >= 0 ? to_player - kPlayerBand : to_player + kPlayerBand);
        look.x = eye.x + r * angle_fn(rdram, ctx, sym::angle_cos, turned);
        look.z = eye.z + r * angle_fn(rdram, ctx, sym::angle_sin, turned);
    }
    const uint32_t view = view_record(g);
    store3(g, view + kEye, eye);
    store3(g, view + kLookAt, look);
    track_player(rdram, ctx, sym::rail_last_player_pos);
    rebuild_up(rdram, ctx, roll);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(rail_camera_start, 0xEC),
    QV_FN(rail_camera_transition, 0x28),
    QV_FN(rail_camera_update, 0x41C))
// clang-format on

}  // namespace game::main::rail_camera
