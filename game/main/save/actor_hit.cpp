// The hit query against linked actors: which actor of the link table a sphere
// touches. Each actor's hit shape is a list of spheres in its own frame,
// turned by its angle and placed at its position; of the touched actors the
// one whose origin lies nearest the query point wins.
#include "actor_link_table.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::actor_hit {

namespace {

using namespace actor_link_table;

constexpr uint32_t kSphereSize = 16;
constexpr uint32_t kRadius = 12;

float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

float sine(uint8_t* rdram, MipsContext* ctx, uint32_t fn, int16_t angle) {
    return GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(static_cast<int32_t>(angle))).call(fn).f0();
}

}  // namespace

// f12, f14, a2 = the query point (a2 holds the float's bits), a3 = the query
// radius (bits); v0 = the id of the nearest touched actor, or 0.
void actor_link_nearest_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float qx = g.f12();
    const float qy = g.f14();
    const float qz = bits_f32(g.a2());
    const float r = bits_f32(g.a3());
    float best = g.F(sym::hit_query_max_distance);
    uint32_t result = 0;
    for (uint32_t i = 0; i < kLinkCount; i++) {
        const uint32_t e = link(i);
        const uint32_t flags = g.u8(e + kFlags);
        const uint32_t process = g.u32(e + kProcess);
        if ((flags & kInUse) == 0 || process == 0) continue;
        const uint32_t shape = (flags & kKindB) != 0 ? g.u32(sym::shape_table_b + 4 * g.u8(e + kShapeB))
                                                     : g.u32(sym::shape_table_a + 4 * g.u8(e + kShapeA));
        if (shape == 0 || g.f32(shape + kRadius) == 0.0f) continue;
        const int16_t angle = g.s16(process + kAngle);
        const float px = g.f32(process + kPosX + 0);
        const float py = g.f32(process + kPosX + 4);
        const float pz = g.f32(process + kPosX + 8);
        for (uint32_t s = shape; g.f32(s + kRadius) != 0.0f; s += kSphereSize) {
            const float c = sine(rdram, ctx, sym::angle_cos, angle);
            const float sn = sine(rdram, ctx, sym::angle_sin, angle);
            const float sx = g.f32(s + 0);
            const float sy = g.f32(s + 4);
            const float sz = g.f32(s + 8);
            const float sr = g.f32(s + kRadius);
            const float wz = pz + (c * sz - sx * sn);
            const float wx = px + (sn * sz + sx * c);
            const float wy = py + sy;
            const float dz = qz - wz;
            const float dx = qx - wx;
            const float dy = qy - wy;
            const float d = sqrt_of(rdram, ctx, dz * dz + dx * dx + dy * dy);
            if (d <= r + sr) {
                const float oy = qy - py;
                const float ox = qx - px;
                const float oz = qz - pz;
                const float origin = sqrt_of(rdram, ctx, oy * oy + ox * ox + oz * oz);
                if (best > origin) {
                    best = origin;
                    result = g.u16(e + kId);
                }
                break;
            }
        }
    }
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(actor_link_nearest_hit, 0x3F0))
// clang-format on

}  // namespace game::main::actor_hit
