// Planar rotation of a vector given by value: a turn by minus a 13-bit angle,
// and the split of a vector into its parts across and along a direction.
#include "view_points.h"

namespace game::main::planar_rotation {

using namespace camera;

namespace {

// The turn by -angle of (x, y) into the two floats at out_x and out_y.
void rotate_into(uint8_t* rdram, MipsContext* ctx, int16_t angle, float x, float y, uint32_t out_x, uint32_t out_y) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(angle)).a(1, f32_bits(x)).a(2, f32_bits(y)).a(3, out_x).stack(4, out_y);
    c.call(sym::planar_rotate);
}

}  // namespace

// (angle, x, y, &out x, &out y) Turns (x, y) by -angle: clockwise with x to
// the right and y up.
void planar_rotate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int16_t angle = static_cast<int16_t>(g.a0());
    const float x = bits_f32(g.a1()), y = bits_f32(g.a2());
    const uint32_t out_x = g.a3(), out_y = g.arg(4);
    const float c1 = angle_fn(rdram, ctx, sym::angle_cos, angle), s1 = angle_fn(rdram, ctx, sym::angle_sin, angle);
    g.wf32(out_x, c1 * x + y * s1);
    const float s2 = angle_fn(rdram, ctx, sym::angle_sin, angle), c2 = angle_fn(rdram, ctx, sym::angle_cos, angle);
    g.wf32(out_y, y * c2 + (-s2) * x);
}

// (direction, x, y, &across x, &across y, &along x, &along y) Splits (x, y)
// into its part across the direction and its part along it; the two add up
// to the vector.
void planar_split(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int16_t direction = static_cast<int16_t>(g.a0());
    const float x = bits_f32(g.a1()), y = bits_f32(g.a2());
    const uint32_t across_x = g.a3(), across_y = g.arg(4), along_x = g.arg(5), along_y = g.arg(6);
    const int16_t d = static_cast<int16_t>(direction - 0x800);
    const int16_t back = static_cast<int16_t>(-d);
    GuestFrame parts(ctx, 8);  // along, across
    rotate_into(rdram, ctx, d, x, y, parts.addr(0), parts.addr(4));
    const float along = g.f32(parts.addr(0)), across = g.f32(parts.addr(4));
    rotate_into(rdram, ctx, back, 0.0f, across, across_x, across_y);
    rotate_into(rdram, ctx, back, along, 0.0f, along_x, along_y);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(planar_split, 0x9C),
    QV_FN(planar_rotate, 0xAC))
// clang-format on

}  // namespace game::main::planar_rotation
