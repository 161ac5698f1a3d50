// The probe distance readout: how far the scenery lies from a point toward a
// second point and horizontally toward it, printed with one decimal.
#include "camera_mode.h"

namespace game::main::probe_readout {

using camera::guest_sqrt;
using camera::kProbeContact;

namespace {

constexpr uint32_t kSlot = 9, kX = 20, kY = 120;
constexpr float kReach = 100.0f;

struct Point {
    float x, y, z;
};

// The distance from p to the contact point of a probe from p to end, 0.0
// without a hit.
float probe_distance(uint8_t* rdram, MipsContext* ctx, const Point& p, const Point& end) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(p.x).f14(p.y).a(2, f32_bits(p.z)).a(3, f32_bits(end.x)).stackf(4, end.y).stackf(5, end.z);
    c.call(sym::collision_probe_any);
    if (c.v0() == 0) return 0.0f;
    const float dx = p.x - g.f32(kProbeContact), dy = p.y - g.f32(kProbeContact + 4),
                dz = p.z - g.f32(kProbeContact + 8);
    return guest_sqrt(rdram, ctx, (dx * dx + dy * dy) + dz * dz);
}

// The whole units and the first decimal of a distance.
uint32_t units(float d) { return static_cast<uint32_t>(trunc_to_s32(d)); }
uint32_t tenths(float d) { return static_cast<uint32_t>(trunc_to_s32(10.0 * static_cast<double>(d)) % 10); }

}  // namespace

// (P x, y, z; Q x, y, z) Probes 100 units from P toward Q and 100 units from
// P horizontally toward Q and prints both distances to the contact points in
// text slot 9. A direction that does not exist (Q at P, or Q straight above
// or below P for the horizontal one) is not probed and prints 0.
void probe_distance_print(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Point p{g.f12(), g.f14(), bits_f32(g.a2())};
    const Point q{bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))};

    const float ex = p.x - q.x, ey = p.y - q.y, ez = p.z - q.z;
    const float length = guest_sqrt(rdram, ctx, (ex * ex + ey * ey) + ez * ez);
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    float d1 = 0.0f;
    if (length != 0.0f) {
        const Point end{p.x + (dx / length) * kReach, p.y + (dy / length) * kReach, p.z + (dz / length) * kReach};
        d1 = probe_distance(rdram, ctx, p, end);
    }

    const float horizontal = guest_sqrt(rdram, ctx, ez * ez + ex * ex);
    float d2 = 0.0f;
    if (horizontal != 0.0f) {
        const Point end{p.x + kReach * (dx / horizontal), p.y, p.z + kReach * (dz / horizontal)};
        d2 = probe_distance(rdram, ctx, p, end);
    }

    GuestCall c(rdram, ctx);
    c.a(0, kSlot).a(1, kX).a(2, kY).a(3, sym::probe_distance_format);
    c.stack(4, units(d1)).stack(5, tenths(d1)).stack(6, units(d2)).stack(7, tenths(d2));
    c.call(sym::text_slot_printf);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(probe_distance_print, 0x294))
// clang-format on

}  // namespace game::main::probe_readout
