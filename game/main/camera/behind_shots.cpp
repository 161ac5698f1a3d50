// Behind-the-player shots: the eye behind the player's model (by the model's
// own yaw or by a heading given), looking at the player, and kept on the
// player's side of any wall between the two; and the shots that ask the
// camera for those points.
#include "view_points.h"

namespace game::main::behind_shots {

using camera::angle_fn;
using camera::gs;
using camera::kFov;
using camera::kPlayerObject;
using camera::kPosition;
using camera::kProbeCorrected;
using camera::kRecord;
using camera::view_record;

namespace {

constexpr uint32_t kYaw = 0x12;
constexpr uint32_t kExtraHeight = gs(0x320);
constexpr double kEyeRise = 25.0, kTargetRise = 15.0;

// Guest addresses of the three floats of a point.
struct PointRefs {
    uint32_t x, y, z;
};

// The eye stands back from the model's position by kx along x and kz along
// z, scaled by the first and second of the angle's functions, and above it
// by 25 and the extra height; the target 15 above the position. A wall seen
// from the target moves the eye to the probe's corrected position. v0 = the
// probe's answer.
void points_behind(uint8_t* rdram, MipsContext* ctx, int32_t angle, uint32_t x_fn, uint32_t z_fn, uint32_t kx,
                   uint32_t kz, const PointRefs& eye, const PointRefs& target) {
    Guest g(rdram, ctx);
    const uint32_t position = g.u32(g.u32(kPlayerObject) + kRecord) + kPosition;
    const double x = g.f32(position), y = g.f32(position + 4), z = g.f32(position + 8);
    const double along_x = angle_fn(rdram, ctx, x_fn, angle);
    const double along_z = angle_fn(rdram, ctx, z_fn, angle);
    const float ex = static_cast<float>(x - g.D(kx) * along_x);
    const float ey = static_cast<float>((y + kEyeRise) + static_cast<double>(g.f32(kExtraHeight)));
    const float ez = static_cast<float>(z - g.D(kz) * along_z);
    const float tx = static_cast<float>(x), ty = static_cast<float>(y + kTargetRise), tz = static_cast<float>(z);
    g.wf32(eye.x, ex);
    g.wf32(eye.y, ey);
    g.wf32(eye.z, ez);
    g.wf32(target.x, tx);
    g.wf32(target.y, ty);
    g.wf32(target.z, tz);

    GuestCall c(rdram, ctx);
    c.f12(tx).f14(ty).a(2, f32_bits(tz)).a(3, f32_bits(ex)).stackf(4, ey).stackf(5, ez);
    c.call(sym::collision_probe_excl2);
    const uint32_t hit = c.v0();
    if (hit != 0) {
        g.w32(eye.x, g.u32(kProbeCorrected));
        g.w32(eye.y, g.u32(kProbeCorrected + 4));
        g.w32(eye.z, g.u32(kProbeCorrected + 8));
    }
    g.ret(hit);
}

// Asks for a cut to the points that points_fn leaves in a frame of six
// floats (called with the frame's addresses after the given leading
// argument), shown by camera kind 2 at the present field of view.
void shot_behind(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t points_fn, bool with_heading,
                 uint32_t heading, uint32_t tag, uint32_t requester) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 24);  // eye x, y, z, target x, y, z
    GuestCall p(rdram, ctx);
    const unsigned first = with_heading ? 1 : 0;
    if (with_heading) p.a(0, heading);
    for (unsigned i = 0; i < 6; i++) p.a(first + i, frame.addr(4 * i));
    p.call(points_fn);

    constexpr uint32_t kCameraKind = 2, kCut = 1, kNoRoll = 0xFFFFFFFF;
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, requester).a(2, process).a(3, kCameraKind).stack(4, kCut).stackf(5, 0.0f);
    for (unsigned i = 0; i < 3; i++) c.stack(6 + i, g.u32(frame.addr(4 * i)));
    c.stackf(9, 0.0f);
    for (unsigned i = 0; i < 3; i++) c.stack(10 + i, g.u32(frame.addr(12 + 4 * i)));
    c.stackf(13, 0.0f).stack(14, g.u32(view_record(g) + kFov)).stack(15, kNoRoll).stack(16, kNoRoll);
    c.call(sym::camera_set_shot);
    g.ret(c.v0());
}

}  // namespace

// (&eye x, &eye y, &eye z, &target x, &target y, &target z) The points behind
// the player by the model's yaw; v0 = 1 when a wall moved the eye.
void shot_points_behind_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const PointRefs eye{g.a0(), g.a1(), g.a2()}, target{g.a3(), g.arg(4), g.arg(5)};
    const int32_t yaw = g.s16(g.u32(g.u32(kPlayerObject) + kRecord) + kYaw);
    points_behind(rdram, ctx, yaw, sym::angle_sin, sym::angle_cos, sym::behind_player_back_x, sym::behind_player_back_z,
                  eye, target);
}

// (heading, &eye x, &eye y, &eye z, &target x, &target y, &target z) The
// points behind the player by the heading; v0 = 1 when a wall moved the eye.
void shot_points_behind_heading(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t heading = static_cast<int16_t>(g.a0());
    const PointRefs eye{g.a1(), g.a2(), g.a3()}, target{g.arg(4), g.arg(5), g.arg(6)};
    points_behind(rdram, ctx, heading, sym::angle_cos, sym::angle_sin, sym::behind_heading_back_x,
                  sym::behind_heading_back_z, eye, target);
}

// (process) Asks for the shot behind the player by the model's yaw; v0 = the
// shot request's answer.
void camera_shot_behind_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    shot_behind(rdram, ctx, process, sym::shot_points_behind_player, false, 0, sym::shot_behind_player_tag, 230);
}

// (process, heading) Asks for the shot behind the player by the heading; v0 =
// the shot request's answer.
void camera_shot_behind_heading(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t heading = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(g.a1())));
    shot_behind(rdram, ctx, process, sym::shot_points_behind_heading, true, heading, sym::shot_behind_heading_tag, 251);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(shot_points_behind_player, 0x198),
    QV_FN(shot_points_behind_heading, 0x190),
    QV_FN(camera_shot_behind_player, 0xC4),
    QV_FN(camera_shot_behind_heading, 0xD0))
// clang-format on

}  // namespace game::main::behind_shots
