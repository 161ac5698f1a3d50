// Float vectors of three consecutive floats: unit length, distance, sum, set
// length and scale.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main::vectors {

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 load(const Guest& g, uint32_t a) { return {g.f32(a), g.f32(a + 4), g.f32(a + 8)}; }
void store(const Guest& g, uint32_t a, Vec3 v) {
    g.wf32(a, v.x);
    g.wf32(a + 4, v.y);
    g.wf32(a + 8, v.z);
}
void scale(const Guest& g, uint32_t a, float f) {
    const Vec3 v = load(g, a);
    store(g, a, {v.x * f, v.y * f, v.z * f});
}
float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

}  // namespace

// (vector) -> 1 when the vector now has length 1, 0 for a zero vector (left
// as it is). A vector of square length exactly 1 is not rescaled.
void vec3_to_unit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0();
    const Vec3 v = load(g, a);
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    if (q == 0.0f) {
        g.ret(0);
        return;
    }
    if (q == 1.0f) {
        g.ret(1);
        return;
    }
    const float f = 1.0f / sqrt_of(rdram, ctx, q);
    scale(g, a, f);
    g.ret(f == 0.0f ? 0 : 1);
}

// (point, point) -> f0 the distance between them.
void vec3_distance_between(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Vec3 p = load(g, g.a0()), q = load(g, g.a1());
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    g.retf(sqrt_of(rdram, ctx, dx * dx + dy * dy + dz * dz));
}

// (vector, vector, result) result = first + second; the result may be either.
void vec3_add(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Vec3 p = load(g, g.a0()), q = load(g, g.a1());
    store(g, g.a2(), {p.x + q.x, p.y + q.y, p.z + q.z});
}

// (vector, length as float bits) -> as vec3_to_unit. Gives the vector the
// length; a zero vector stays zero.
void vec3_set_length(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0();
    const float length = bits_f32(g.a1());
    const uint32_t result = call(rdram, ctx, sym::vec3_to_unit, a);
    scale(g, a, length);
    g.ret(result);
}

// (vector, factor as float bits) Multiplies x, y and z by the factor.
void vec3_scale(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scale(g, g.a0(), bits_f32(g.a1()));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(vec3_to_unit, 0x118),
    QV_FN(vec3_distance_between, 0x54),
    QV_FN(vec3_add, 0x34),
    QV_FN(vec3_set_length, 0x5C),
    QV_FN(vec3_scale, 0x34))
// clang-format on

}  // namespace game::main::vectors
