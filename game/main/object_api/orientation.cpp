// Orientation from a surface normal: the three angle10 Euler angles that turn
// an object's up axis onto the normal while it keeps its heading, chosen of
// the two equivalent triples as the one nearer to the previous angles.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace orientation_detail {
// The ground-plane length below which the normal counts as vertical, and the
// lengths below which each extraction variant takes its degenerate branch.
inline constexpr double kVerticalEpsilon = 1e-6;
inline constexpr double kUpEpsilon = 1e-6, kDownEpsilon = 1e-6, kGeneralEpsilon = 1e-6;
inline constexpr uint32_t kHalfTurn = 0x200, kAngleMask = 0x3FF;

struct SinCos {
    float s, c;
};
inline SinCos sincos10(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestFrame f(ctx, 8);
    const float s = GuestCall(rdram, ctx).a(0, angle).a(1, f.addr()).call(sym::angle10_sincos).f0();
    return {s, Guest(rdram, ctx).f32(f.addr())};
}
inline uint32_t atan10(uint8_t* rdram, MipsContext* ctx, float y, float x) {
    return GuestCall(rdram, ctx).f12(y).f14(x).call(sym::angle10_atan2).v0();
}
inline float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}
inline float f32_arg(const Guest& g, unsigned i) { return bits_f32(g.arg(i)); }

// The arguments every extraction variant takes: the output, the matrix terms
// m, R, Q, P and the sines and cosines of the three turns.
struct Matrix {
    uint32_t out;
    float m, r, q, p, sA, cA, sB, cB, sC, cC;
};
inline Matrix matrix_args(const Guest& g) {
    return {g.a0(),        bits_f32(g.a1()), bits_f32(g.a2()), bits_f32(g.a3()), f32_arg(g, 4), f32_arg(g, 5),
            f32_arg(g, 6), f32_arg(g, 7),    f32_arg(g, 8),    f32_arg(g, 9),    f32_arg(g, 10)};
}

// The terms a variant reads its first and third angles from.
struct Terms {
    float y0, x0, y2, x2;
};

// The common extraction: the middle angle from m and R; the outer two from the
// terms scaled by R, or, for a degenerate R, the first fixed and the third from
// the second pair of terms.
inline void extract(uint8_t* rdram, MipsContext* ctx, const Matrix& mx, const Terms& t, double epsilon) {
    Guest g(rdram, ctx);
    const uint32_t out = mx.out;
    g.w16(out + 2, atan10(rdram, ctx, mx.m, mx.r));
    if (static_cast<double>(mx.r) >= epsilon) {
        g.w16(out, atan10(rdram, ctx, t.y0 / mx.r, t.x0 / mx.r));
        g.w16(out + 4, atan10(rdram, ctx, mx.q / mx.r, mx.p / mx.r));
        return;
    }
    if (mx.r > 0.0f || (mx.r == 0.0f && (g.u16(out) & kHalfTurn) != 0)) {
        g.w16(out, 0);
        g.w16(out + 4, atan10(rdram, ctx, t.y2, t.x2));
    } else {
        g.w16(out, kHalfTurn);
        g.w16(out + 4, atan10(rdram, ctx, -t.y2, -t.x2));
    }
}

// The circular distance of two angle10 values.
inline uint32_t distance(uint32_t a, uint32_t b) {
    uint32_t d = a - b;
    if (d & kHalfTurn) d = b - a;
    return d & kAngleMask;
}
}  // namespace orientation_detail

// (out[3] holding the previous angles, unit normal n, A, B; stack: C)
// Euler angles whose up axis follows n, the nearer of the two equivalent triples.
void orientation_from_normal(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), pn = g.a1();
    const uint32_t A = g.a2() & 0xFFFF, B = g.a3() & 0xFFFF, C = g.arg(4) & 0xFFFF;
    const float nx = g.f32(pn), ny = g.f32(pn + 4), nz = g.f32(pn + 8);
    const float h = sqrt_of(rdram, ctx, nx * nx + ny * ny);
    const float sign = ny >= 0.0f ? 1.0f : -1.0f;
    const uint32_t prev0 = g.u16(out), prev1 = g.u16(out + 2), prev2 = g.u16(out + 4);
    g.w16(out, kHalfTurn);
    const SinCos a = sincos10(rdram, ctx, A), b = sincos10(rdram, ctx, B), c = sincos10(rdram, ctx, C);
    float m, q, p, r;
    uint32_t variant;
    GuestCall call_variant(rdram, ctx);
    if (!(static_cast<double>(h) < kVerticalEpsilon)) {
        m = -(nz * (b.c * c.s) - (b.s * h) * sign);
        q = ((ny * (b.s * nz) + ((-b.c) * c.c) * nx) / h) * sign + ny * (b.c * c.s);
        p = (((b.s * nz) * nx + ny * (c.c * b.c)) / h) * sign + nx * (b.c * c.s);
        r = sqrt_of(rdram, ctx, p * p + q * q);
        variant = sym::euler10_from_matrix_general;
        call_variant.stack(11, pn).stackf(12, h).stackf(13, sign);
    } else if (nz > 0.0f) {
        m = b.c * c.s;
        q = b.s;
        p = b.c * c.c;
        r = sqrt_of(rdram, ctx, (b.c * c.c) * (b.c * c.c) + b.s * b.s);
        variant = sym::euler10_from_matrix_up;
    } else {
        m = (-b.c) * c.s;
        q = -b.s;
        p = c.c * b.c;
        r = sqrt_of(rdram, ctx, (c.c * b.c) * (c.c * b.c) + b.s * b.s);
        variant = sym::euler10_from_matrix_down;
    }
    call_variant.a(0, out).a(1, f32_bits(m)).a(2, f32_bits(r)).a(3, f32_bits(q)).stackf(4, p);
    call_variant.stackf(5, a.s).stackf(6, a.c).stackf(7, b.s).stackf(8, b.c).stackf(9, c.s).stackf(10, c.c);
    call_variant.call(variant);
    GuestCall(rdram, ctx)
        .a(0, out)
        .a(1, out + 2)
        .a(2, out + 4)
        .a(3, prev0)
        .stack(4, prev1)
        .stack(5, prev2)
        .call(sym::euler10_pick_nearest);
}

// (out, m, R, Q; stack: P, sA, cA, sB, cB, sC, cC) The normal straight along +z.
void euler10_from_matrix_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    const Matrix x = matrix_args(Guest(rdram, ctx));
    const Terms t{x.sC * (x.sB * x.sA) + x.cA * x.cC, x.sC * (x.cA * x.sB) - x.cC * x.sA,
                  x.cC * (x.sB * x.sA) - x.cA * x.sC, (-x.sA) * x.cB};
    extract(rdram, ctx, x, t, kUpEpsilon);
}

// (out, m, R, Q; stack: P, sA, cA, sB, cB, sC, cC) The normal straight along -z.
void euler10_from_matrix_down(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    const Matrix x = matrix_args(Guest(rdram, ctx));
    const Terms t{x.sC * ((-x.sA) * x.sB) - x.cA * x.cC, x.sC * ((-x.cA) * x.sB) + x.cC * x.sA,
                  x.cC * (x.sB * x.sA) - x.cA * x.sC, x.cB * x.sA};
    extract(rdram, ctx, x, t, kDownEpsilon);
}

// (out, m, R, Q; stack: P, sA, cA, sB, cB, sC, cC, n, h, g) A tilted normal.
void euler10_from_matrix_general(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    Guest g(rdram, ctx);
    const Matrix x = matrix_args(g);
    const uint32_t pn = g.arg(11);
    const float h = f32_arg(g, 12), sign = f32_arg(g, 13);
    const float nx = g.f32(pn), ny = g.f32(pn + 4), nz = g.f32(pn + 8);
    const float k1 = (x.sA * x.sB) * x.sC + x.cC * x.cA;
    const float k2 = (x.sA * x.sB) * x.cC - x.cA * x.sC;
    const float k3 = nz * (x.cB * x.sA);
    const Terms t{((x.cB * x.sA) * h) * sign + (x.cA * x.cC + x.sC * (x.sA * x.sB)) * nz,
                  ((x.cA * x.cB) * h) * sign + ((x.cA * x.sB) * x.sC - x.cC * x.sA) * nz,
                  k1 * nx + ((k2 * ny - k3 * nx) / h) * sign, ny * k1 + (((-k2) * nx - ny * k3) / h) * sign};
    extract(rdram, ctx, x, t, kGeneralEpsilon);
}

// (pointers to the new x, y, z, previous x; stack: previous y, z) Replaces the
// new triple by its alternative when that is as near or nearer to the previous.
void euler10_pick_nearest(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    Guest g(rdram, ctx);
    const uint32_t px = g.a0(), py = g.a1(), pz = g.a2();
    const uint32_t prev[3] = {g.a3() & 0xFFFF, g.arg(4) & 0xFFFF, g.arg(5) & 0xFFFF};
    const uint32_t now[3] = {g.u16(px), g.u16(py), g.u16(pz)};
    GuestFrame f(ctx, 8);
    for (uint32_t k = 0; k < 3; k++) g.w16(f.addr(2 * k), now[k]);
    call(rdram, ctx, sym::euler10_alternate, f.addr(0), f.addr(2), f.addr(4));
    const uint32_t alt[3] = {g.u16(f.addr(0)), g.u16(f.addr(2)), g.u16(f.addr(4))};
    uint32_t s1 = 0, s2 = 0;
    for (uint32_t k = 0; k < 3; k++) {
        s1 = (s1 + distance(now[k], prev[k])) & 0xFFFF;
        s2 = (s2 + distance(alt[k], prev[k])) & 0xFFFF;
    }
    if (s1 >= s2) {
        g.w16(px, alt[0]);
        g.w16(py, alt[1]);
        g.w16(pz, alt[2]);
    }
}

// (pointers to x, y, z) The equivalent triple: half turns added to x and z, y
// reflected about the right angle.
void euler10_alternate(uint8_t* rdram, MipsContext* ctx) {
    using namespace orientation_detail;
    Guest g(rdram, ctx);
    const uint32_t px = g.a0(), py = g.a1(), pz = g.a2();
    g.w16(px, (g.u16(px) + kHalfTurn) & kAngleMask);
    g.w16(py, (kHalfTurn - g.u16(py)) & kAngleMask);
    g.w16(pz, (g.u16(pz) + kHalfTurn) & kAngleMask);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(orientation_from_normal, 0x3B0),
    QV_FN(euler10_from_matrix_up, 0x194),
    QV_FN(euler10_from_matrix_down, 0x19C),
    QV_FN(euler10_from_matrix_general, 0x24C),
    QV_FN(euler10_pick_nearest, 0x1A0),
    QV_FN(euler10_alternate, 0x3C))
// clang-format on

}  // namespace game::main
