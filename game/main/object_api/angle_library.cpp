// Angles of two further units beside the engine's 13-bit angles: angle16
// (0x10000 per turn) and angle10 (0x400 per turn); arctangents from the ratio
// table, sines and cosines, tangents, the arcsine and the 2-D rotation.
#include <cmath>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace angle_library_detail {
inline constexpr uint32_t kRatioOne = 0x2000;  // t of a ratio of 1 (45 degrees)
inline constexpr uint32_t kFirstHighThreshold = 0xD42;
inline constexpr uint32_t kRightAngle16 = 0x4000, kHalfTurn16 = 0x8000;
// Below this length the components of a vector are not scaled to unit length.
inline constexpr double kAtanLengthEpsilon = 1e-6;
inline constexpr double kPi = 3.141592653589793;

inline float sincos_entry(const Guest& g, uint32_t i) { return g.f32(sym::sincos_table + 4 * i); }

// Sine and cosine of an angle10 from the quarter-turn table.
inline float angle10_sine(const Guest& g, uint32_t angle) {
    const uint32_t i = 2 * (angle & 0x3FF);
    if (i < 0x200) return sincos_entry(g, i);
    if (i < 0x400) return sincos_entry(g, 0x400 - i);
    if (i < 0x600) return -sincos_entry(g, i - 0x400);
    return -sincos_entry(g, 0x800 - i);
}
inline float angle10_cosine(const Guest& g, uint32_t angle) {
    const uint32_t i = 2 * (angle & 0x3FF);
    if (i < 0x200) return sincos_entry(g, i + 1);
    if (i < 0x400) return -sincos_entry(g, 0x401 - i);
    if (i < 0x600) return -sincos_entry(g, i - 0x3FF);
    return sincos_entry(g, 0x801 - i);
}

// The radian argument of the library sine and cosine for an angle16.
inline float angle16_radians(uint32_t angle) {
    const float half_turns = static_cast<float>(angle & 0xFFFF) / 32768.0f;
    return static_cast<float>(static_cast<double>(half_turns) * kPi);
}

inline float call_f(uint8_t* rdram, MipsContext* ctx, uint32_t fn, float x) {
    return GuestCall(rdram, ctx).f12(x).call(fn).f0();
}

// The arctangent ratio index of small / big, limited to a ratio of 1.
inline uint32_t ratio_index(float small, float big) {
    const int32_t t = trunc_to_s32(small * 8192.0f / big);
    return t > static_cast<int32_t>(kRatioOne) ? kRatioOne : static_cast<uint32_t>(t);
}

// The tangent of a sincos routine's results; 0 when the cosine is 0.
inline void tangent(uint8_t* rdram, MipsContext* ctx, uint32_t sincos) {
    Guest g(rdram, ctx);
    GuestFrame f(ctx, 8);
    const float s = GuestCall(rdram, ctx).a(0, g.a0()).a(1, f.addr()).call(sincos).f0();
    const float c = g.f32(f.addr());
    g.retf(c == 0.0f ? 0.0f : s / c);
}
}  // namespace angle_library_detail

// (t, 0 to 0x2000) -> the angle16 arctangent of t / 8192.
void angle16_atan_ratio(uint8_t* rdram, MipsContext* ctx) {
    using namespace angle_library_detail;
    Guest g(rdram, ctx);
    const uint32_t t = g.a0();
    const uint32_t low = g.u8(sym::atan_ratio_table + t);
    auto threshold = [&](uint32_t k) { return uint32_t{g.u16(sym::atan_ratio_thresholds + 2 * k)}; };
    if (t < kFirstHighThreshold) {
        for (uint32_t h = 0; h < 16; h++) {
            if (t < threshold(h)) {
                g.ret((h << 8) | low);
                return;
            }
        }
    }
    for (uint32_t k = 31; k >= 16; k--) {
        if (t >= threshold(k)) {
            g.ret(((k << 8) | low) + 0x100);
            return;
        }
    }
    g.ret(low | 0x1000);
}

// (f12 y, f14 x) -> the angle16 of the vector (x, y).
void angle16_atan2(uint8_t* rdram, MipsContext* ctx) {
    using namespace angle_library_detail;
    Guest g(rdram, ctx);
    const float y = g.f12(), x = g.f14();
    float ay = std::fabs(y), ax = std::fabs(x);
    const float len = call_f(rdram, ctx, sym::math_sqrtf, ay * ay + ax * ax);
    if (!(static_cast<double>(len) < kAtanLengthEpsilon)) {
        ax = ax / len;
        ay = ay / len;
    }
    uint32_t a;
    if (ax > ay) {
        a = call(rdram, ctx, sym::angle16_atan_ratio, ratio_index(ay, ax));
    } else if (ay > ax) {
        a = kRightAngle16 - call(rdram, ctx, sym::angle16_atan_ratio, ratio_index(ax, ay));
    } else {
        a = kRatioOne;
    }
    if (x < 0.0f) {
        a = y >= 0.0f ? kHalfTurn16 - a : kHalfTurn16 + a;
    } else if (y < 0.0f) {
        a = 0x10000 - a;
    }
    g.ret(a & 0xFFFF);
}

// (angle16) -> its sine through the library sine.
void angle16_sin(uint8_t* rdram, MipsContext* ctx) {
    using namespace angle_library_detail;
    Guest g(rdram, ctx);
    g.retf(call_f(rdram, ctx, sym::float_sin, angle16_radians(g.a0())));
}

// (angle16) -> its cosine through the library cosine.
void angle16_cos(uint8_t* rdram, MipsContext* ctx) {
    using namespace angle_library_detail;
    Guest g(rdram, ctx);
    g.retf(call_f(rdram, ctx, sym::float_cos, angle16_radians(g.a0())));
}

// (angle16, pointer) Stores the cosine, returns the sine.
void angle16_sincos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t angle = g.a0(), out = g.a1();
    g.wf32(out, GuestCall(rdram, ctx).a(0, angle).call(sym::angle16_cos).f0());
    g.retf(GuestCall(rdram, ctx).a(0, angle).call(sym::angle16_sin).f0());
}

// (angle16) -> sine / cosine, 0 where the cosine is 0.
void angle16_tan(uint8_t* rdram, MipsContext* ctx) { angle_library_detail::tangent(rdram, ctx, sym::angle16_sincos); }

// (angle10) -> its sine from the table.
void angle10_sin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.retf(angle_library_detail::angle10_sine(g, g.a0()));
}

// (angle10) -> its cosine from the table.
void angle10_cos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.retf(angle_library_detail::angle10_cosine(g, g.a0()));
}

// (angle10, pointer) Stores the cosine, returns the sine.
void angle10_sincos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.wf32(g.a1(), angle_library_detail::angle10_cosine(g, g.a0()));
    g.retf(angle_library_detail::angle10_sine(g, g.a0()));
}

// (angle10) -> sine / cosine, 0 where the cosine is 0.
void angle10_tan(uint8_t* rdram, MipsContext* ctx) { angle_library_detail::tangent(rdram, ctx, sym::angle10_sincos); }

// (f12 y, f14 x) -> the angle10 of the vector, rounded.
void angle10_atan2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = GuestCall(rdram, ctx).f12(g.f12()).f14(g.f14()).call(sym::angle16_atan2).v0();
    g.ret(((a + 32) >> 6) & 0x3FF);
}

// (f12 x) -> the arcsine of x in radians.
void arcsine_radians(uint8_t* rdram, MipsContext* ctx) {
    using namespace angle_library_detail;
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float s = call_f(rdram, ctx, sym::math_sqrtf, 1.0f - x * x);
    if (static_cast<double>(s) == 0.0) {
        g.retf(x > 0.0f ? g.F(sym::arcsine_limit) : 0.0f);
        return;
    }
    g.retf(GuestCall(rdram, ctx).f12(x).f14(s).call(sym::float_atan2).f0());
}

// (13-bit angle, pointer to x, pointer to y) Rotates the point in place.
void vec2_rotate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t angle = g.a0() & 0xFFFF, px = g.a1(), py = g.a2();
    const float s = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
    const float x = g.f32(px), y = g.f32(py);
    g.wf32(px, x * c - y * s);
    g.wf32(py, x * s + y * c);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(angle16_atan_ratio, 0xC8),
    QV_FN(angle16_atan2, 0x238),
    QV_FN(angle16_sin, 0x60),
    QV_FN(angle16_cos, 0x60),
    QV_FN(angle16_sincos, 0x38),
    QV_FN(angle16_tan, 0x4C),
    QV_FN(angle10_sin, 0x90),
    QV_FN(angle10_cos, 0x90),
    QV_FN(angle10_sincos, 0x128),
    QV_FN(angle10_tan, 0x50),
    QV_FN(angle10_atan2, 0x2C),
    QV_FN(arcsine_radians, 0x88),
    QV_FN(vec2_rotate, 0x7C))
// clang-format on

}  // namespace game::main
