// The control heading kept on the view, and what other code asks of the
// camera: the kind that runs, the camera zone applied last, and a probe from
// the focus point back toward the player.
#include "camera_block.h"
#include "view_points.h"

namespace game::main::camera_queries {

using namespace camera;

namespace {

constexpr float kHoldBelow = 10.0f;  // horizontal eye-to-look-at distance
constexpr uint32_t kHoldFrames = 30;
constexpr float kStickPushed = 40.0f;
constexpr float kProbeHeight = 18.0f, kProbeLength = 100.0f;

}  // namespace

// (f12 = x, f14 = z of a reference point) Takes the control heading from the
// view, or holds it while the view looks nearly straight down or up, the
// stick is pushed and the player keeps moving away from the reference point.
void camera_track_yaw(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float ref_x = g.f12(), ref_z = g.f14();
    const uint32_t view = view_record(g);
    const float hx = g.f32(view + kEye) - g.f32(view + kLookAt);
    const float hz = g.f32(view + kEye + 8) - g.f32(view + kLookAt + 8);
    const float h = guest_sqrt(rdram, ctx, hx * hx + hz * hz);
    if (static_cast<double>(h) < static_cast<double>(kHoldBelow)) g.w8(kYawHold, kHoldFrames);
    if (g.u8(kYawHold) != 0) {
        const uint32_t player = player_position(g);
        const float px = g.f32(player) - ref_x, pz = g.f32(player + 8) - ref_z;
        const float moved = guest_sqrt(rdram, ctx, px * px + pz * pz);
        const int32_t sx = g.s16(kMainHeld + 4), sy = g.s16(kMainHeld + 6);
        // The squares are summed as the console's 32-bit integers.
        const uint32_t sum = static_cast<uint32_t>(sx * sx) + static_cast<uint32_t>(sy * sy);
        const float stick = guest_sqrt(rdram, ctx, static_cast<float>(static_cast<int32_t>(sum)));
        if (stick >= kStickPushed && !(static_cast<double>(moved) < g.D(sym::camera_yaw_hold_distance))) return;
        control_yaw_from_view(rdram, ctx);
        g.w8(kYawHold, 0);
        return;
    }
    control_yaw_from_view(rdram, ctx);
}

// v0 = the camera kind that runs now, -1 when none.
void camera_kind_current_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(g.s8(kKindCurrent))));
}

// v0 = the camera zone applied last as area * 10000 + part * 100 + shot; 0
// when none is recorded, and 0 for area 2, part 8, shot 1 as well.
void camera_zone_code(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t area = g.u8(kZoneArea), part = g.u8(kZonePart), shot = g.u8(kZoneShotId);
    if (area == 2 && part == 8 && shot == 1) {
        g.ret(0);
        return;
    }
    g.ret(area * 10000 + part * 100 + shot);
}

// Probes from the focus point, 18 above the player's height, 100 units back
// toward the player, and keeps the contact point as the eye point of the
// scripted player action.
void focus_point_probe_back(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float fx = g.f32(kFocusPoint), fz = g.f32(kFocusPoint + 8);
    const uint32_t player = player_position(g);
    const float px = g.f32(player), py = g.f32(player + 4), pz = g.f32(player + 8);
    const int32_t yaw = static_cast<int32_t>(guest_atan2(rdram, ctx, fz - pz, fx - px));
    const float c = angle_fn(rdram, ctx, sym::angle_cos, yaw);
    const float s = angle_fn(rdram, ctx, sym::angle_sin, yaw);
    const float y = static_cast<float>(static_cast<double>(py) + static_cast<double>(kProbeHeight));
    const float to_x = static_cast<float>(static_cast<double>(fx) - static_cast<double>(kProbeLength) * c);
    const float to_z = static_cast<float>(static_cast<double>(fz) - static_cast<double>(kProbeLength) * s);
    GuestCall call_probe(rdram, ctx);
    call_probe.f12(fx).f14(y).a(2, f32_bits(fz)).a(3, f32_bits(to_x));
    call_probe.stack(4, f32_bits(y)).stack(5, f32_bits(to_z)).call(sym::collision_probe_any);
    copy3(g, kActionEyePoint, kProbeContact);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_track_yaw, 0x194),
    QV_FN(camera_kind_current_get, 0xC),
    QV_FN(camera_zone_code, 0x84),
    QV_FN(focus_point_probe_back, 0xF4))
// clang-format on

}  // namespace game::main::camera_queries
