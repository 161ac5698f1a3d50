// The player start point of the scene, and a viewpoint placed for a pair of
// points.
#include <cmath>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace {

constexpr uint32_t kStartPointX = sym::game_state + 0x198;
constexpr uint32_t kStartPointY = sym::game_state + 0x19C;
constexpr uint32_t kStartPointZ = sym::game_state + 0x1A0;
constexpr uint32_t kStartPointAngle = sym::game_state + 0x32;
constexpr uint32_t kViewGameMode = sym::game_state + 0x2C;
// Where the collision probe leaves the point of a hit.
constexpr uint32_t kProbeHitX = sym::game_state + 0x380;
constexpr uint32_t kProbeHitZ = sym::game_state + 0x388;

float view_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
}

float view_cos(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
}

}  // namespace

// (x out, y out, z out, angle out): the start point and its angle.
void start_point_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.wf32(g.a0(), g.f32(kStartPointX));
    g.wf32(g.a1(), g.f32(kStartPointY));
    g.wf32(g.a2(), g.f32(kStartPointZ));
    g.w16(g.a3(), g.u16(kStartPointAngle));
}

// (x out, y out, z out, angle out): a point 40 units from the start point,
// facing the other way.
void start_point_behind_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out_x = g.a0(), out_y = g.a1(), out_z = g.a2(), out_angle = g.a3();
    const uint16_t angle = g.u16(kStartPointAngle);
    const uint32_t a = static_cast<uint32_t>(static_cast<int16_t>((0x1800 - angle) & 0x1FFF));
    const float c = view_cos(rdram, ctx, a);
    g.wf32(out_x, g.f32(kStartPointX) - 40.0f * c);
    g.wf32(out_y, g.f32(kStartPointY));
    const float s = view_sin(rdram, ctx, a);
    g.wf32(out_z, g.f32(kStartPointZ) - 40.0f * s);
    g.w16(out_angle, (angle + 0x1000) & 0x1FFF);
}

// (x1, y1, z1, x2, y2, z2; eye x, y, z out; mid x, y, z out; yaw out): a
// viewpoint beside the midpoint of two points, at a distance that grows with
// their separation, pulled in to the first surface in the way.
void two_point_view_place(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x1 = g.f12(), y1 = g.f14();
    const float z1 = bits_f32(g.a2()), x2 = bits_f32(g.a3());
    const float y2 = bits_f32(g.arg(4)), z2 = bits_f32(g.arg(5));
    const uint32_t out_eye_x = g.arg(6), out_eye_y = g.arg(7), out_eye_z = g.arg(8);
    const uint32_t out_mid_x = g.arg(9), out_mid_y = g.arg(10), out_mid_z = g.arg(11), out_yaw = g.arg(12);

    const float dx = x2 - x1;
    const float dz = z2 - z1;
    const float dist = std::sqrt(dx * dx + dz * dz);
    GuestCall heading(rdram, ctx);
    const uint32_t raw_yaw = heading.f12(dz).f14(dx).call(sym::angle_atan2).v0();

    const float mid_x = static_cast<float>(static_cast<double>(x1 + x2) * 0.5);
    const uint32_t yaw = (raw_yaw + 0x600) & 0x1FFF;
    const double mid_y_wide = static_cast<double>(y1 + y2) * 0.5;
    const float mid_y = static_cast<float>(mid_y_wide);
    const float mid_z = static_cast<float>(static_cast<double>(z1 + z2) * 0.5);
    g.wf32(out_mid_x, mid_x);
    g.w16(out_yaw, yaw);
    g.wf32(out_mid_y, mid_y);
    g.wf32(out_mid_z, mid_z);

    float d;
    if (static_cast<double>(dist) <= 20.0) {
        d = 55.0f;
    } else if (g.u16(kViewGameMode) == 5) {
        d = static_cast<float>(((dist - 20.0) / 20.0 * 0.25 + 1.0) * g.D(sym::view_place_distance_k2));
    } else {
        d = static_cast<float>(((dist - 20.0) / 20.0 * 0.5 + 1.0) * g.D(sym::view_place_distance_k1));
    }

    float eye_x = mid_x - d * view_cos(rdram, ctx, yaw);
    const float eye_y = static_cast<float>(g.D(sym::view_place_height) + mid_y_wide);
    float eye_z = mid_z - d * view_sin(rdram, ctx, yaw);

    GuestCall probe(rdram, ctx);
    probe.f12(mid_x).f14(mid_y).a(2, f32_bits(mid_z)).a(3, f32_bits(eye_x));
    probe.stack(4, f32_bits(eye_y)).stack(5, f32_bits(eye_z)).call(sym::collision_probe_excl2);
    if (probe.v0() != 0) {
        eye_x = g.f32(kProbeHitX);
        eye_z = g.f32(kProbeHitZ);
    }
    g.wf32(out_eye_x, eye_x);
    g.wf32(out_eye_y, eye_y);
    g.wf32(out_eye_z, eye_z);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(start_point_get, 0x2C),
    QV_FN(start_point_behind_get, 0xC4),
    QV_FN(two_point_view_place, 0x270))
// clang-format on

}  // namespace game::main
