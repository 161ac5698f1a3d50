// The game's trigonometry on 13-bit angles: sine and cosine from the
// quarter-wave table, the angle of a vector from the arctangent table, and the
// arcsine and arccosine built on it. The tables are boot-segment data.
#include <cmath>

#include "boot/text/utility.h"
#include "game/kit.h"

namespace game::boot {

namespace angle_detail {
inline float quarter_wave(const Guest& g, uint32_t index) { return g.f32(sym::angle_sine_table + 4 * index); }

inline int32_t atan_entry(const Guest& g, uint32_t index) { return g.s16(sym::angle_atan_table + 2 * index); }

// The arctangent table's index of small / big (small < big), truncated in
// single precision; an overflowed quotient reads the last entry.
inline uint32_t ratio_index(float small, float big) {
    const float q = small * 2048.0f / big;
    const int32_t l = trunc_to_s32(q);
    return l > 2048 ? 2048u : static_cast<uint32_t>(l);
}

inline uint32_t atan2_of(uint8_t* rdram, MipsContext* ctx, float u, float v) {
    return GuestCall(rdram, ctx).f12(u).f14(v).call(sym::angle_atan2).v0();
}

inline float sqrt_of(uint8_t* rdram, MipsContext* ctx, double d) {
    return GuestCall(rdram, ctx).f12(static_cast<float>(d)).call(sym::math_sqrtf).f0();
}

// sqrt(1 - x * x), or 0 when 1 - x * x is below zero_root in magnitude; and
// the threshold the result is then measured against.
struct Cofunction {
    float value;
    double zero;
};
inline Cofunction cofunction(uint8_t* rdram, MipsContext* ctx, float x, uint32_t zero_root, uint32_t zero_value) {
    const Guest g(rdram, ctx);
    const double d = 1.0 - static_cast<double>(x) * static_cast<double>(x);
    if (std::fabs(d) < g.D(zero_root)) return {0.0f, g.D(zero_root)};
    return {sqrt_of(rdram, ctx, d), g.D(zero_value)};
}
}  // namespace angle_detail

void angle_sin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0() & kAngleMask;
    float v;
    if (a < 0x800) {
        v = angle_detail::quarter_wave(g, a);
    } else if (a < 0x1000) {
        v = angle_detail::quarter_wave(g, 0x1000 - a);
    } else if (a < 0x1800) {
        v = -angle_detail::quarter_wave(g, a - 0x1000);
    } else {
        v = -angle_detail::quarter_wave(g, 0x2000 - a);
    }
    g.retf(v);
}

void angle_cos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0() & kAngleMask;
    float v;
    if (a < 0x800) {
        v = angle_detail::quarter_wave(g, 0x800 - a);
    } else if (a < 0x1000) {
        v = -angle_detail::quarter_wave(g, a - 0x800);
    } else if (a < 0x1800) {
        v = -angle_detail::quarter_wave(g, 0x1800 - a);
    } else {
        v = angle_detail::quarter_wave(g, a - 0x1800);
    }
    g.retf(v);
}

// f12 x -> v0 the signed angle -2048..2048 whose sine is x.
void angle_asin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const auto c = angle_detail::cofunction(rdram, ctx, x, sym::asin_zero_root, sym::asin_zero_cosine);
    if (std::fabs(static_cast<double>(c.value)) < c.zero) {
        g.ret(x > 0.0f ? 2048u : static_cast<uint32_t>(-2048));
        return;
    }
    const uint32_t r = angle_detail::atan2_of(rdram, ctx, x, c.value);
    int32_t a = (r & 0x1000) != 0 ? static_cast<int32_t>(r) - 0x2000 : static_cast<int32_t>(r);
    if ((a >= -2048 && a <= -1024) || (a >= 1 && a <= 1023)) a += 1;
    g.ret(static_cast<uint32_t>(a));
}

// f12 x -> v0 the angle 0..4096 whose cosine is x.
void angle_acos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const auto c = angle_detail::cofunction(rdram, ctx, x, sym::acos_zero_root, sym::acos_zero_value);
    if (std::fabs(static_cast<double>(c.value)) < c.zero) {
        g.ret(x > 0.0f ? 0u : 4096u);
        return;
    }
    if (std::fabs(static_cast<double>(x)) < c.zero) {
        g.ret(2048);
        return;
    }
    uint32_t a = angle_detail::atan2_of(rdram, ctx, c.value, x) & kAngleMask;
    if ((a >= 1 && a <= 1023) || (a >= 2049 && a <= 3071)) a += 1;
    g.ret(a);
}

// (f12 u, f14 v) -> v0 the angle of the vector, 0..8191, measured from the +v
// axis towards the +u axis. Equal magnitudes (the zero vector too) give an
// eighth turn within the quadrant.
void angle_atan2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float u = g.f12(), v = g.f14();
    const float au = std::fabs(u), av = std::fabs(v);
    int32_t a;
    if (av > au) {
        const uint32_t l = angle_detail::ratio_index(au, av);
        a = angle_detail::atan_entry(g, l);
        if (l != 0 && u * v < 0.0f) a += 1;
    } else if (au > av) {
        const uint32_t l = angle_detail::ratio_index(av, au);
        a = 2048 - angle_detail::atan_entry(g, l);
        if (l != 0 && u * v > 0.0f) a -= 1;
    } else {
        a = 1024;
    }
    if (v < 0.0f) {
        a = u >= 0.0f ? 4096 - a : 4096 + a;
    } else if (u < 0.0f) {
        a = 8192 - a;
    }
    g.ret(static_cast<uint32_t>(a) & kAngleMask);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(angle_sin, 0x94),
    QV_FN(angle_cos, 0x94),
    QV_FN(angle_asin, 0x170),
    QV_FN(angle_acos, 0x1D0),
    QV_FN(angle_atan2, 0x228))
// clang-format on

}  // namespace game::boot
