// Matrix builders, the table-driven arctangent and the range routines.
#include "boot/process/matrix.h"

#include <cmath>
#include <cstring>

#include "boot/gu/gu.h"
#include "boot/process/model_record.h"
#include "boot/text/utility.h"
#include "game/kit.h"

namespace game::boot {

namespace matrix_detail {

namespace fm = float_matrix;

// An angle argument: the low halfword, sign-extended.
inline int16_t angle_arg(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }

struct SinCos {
    float s;
    float c;
};

inline SinCos sin_cos(const Guest& g, int16_t angle) {
    GuestCall call(g.rdram(), g.ctx());
    const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(angle));
    const float s = call.a(0, a).call(sym::angle_sin).f0();
    const float c = call.a(0, a).call(sym::angle_cos).f0();
    return {s, c};
}

inline void put(const Guest& g, uint32_t m, unsigned row, unsigned column, float v) {
    g.wf32(m + fm::element(row, column), v);
}

// Rows 0-2 of Rz(w)·Ry(v)·Rx(u) and their column 3.
inline void rotate_zyx_rows(const Guest& g, uint32_t m, int16_t u, int16_t v, int16_t w) {
    const SinCos au = sin_cos(g, u);
    const SinCos av = sin_cos(g, v);
    const SinCos aw = sin_cos(g, w);
    const float su = au.s, cu = au.c, sv = av.s, cv = av.c, sw = aw.s, cw = aw.c;
    put(g, m, 0, 0, cv * cw);
    put(g, m, 0, 1, cu * sw + su * sv * cw);
    put(g, m, 0, 2, su * sw - cu * sv * cw);
    put(g, m, 0, 3, 0.0f);
    put(g, m, 1, 0, -cv * sw);
    put(g, m, 1, 1, cu * cw - su * sv * sw);
    put(g, m, 1, 2, su * cw + cu * sv * sw);
    put(g, m, 1, 3, 0.0f);
    put(g, m, 2, 0, sv);
    put(g, m, 2, 1, -su * cv);
    put(g, m, 2, 2, cu * cv);
    put(g, m, 2, 3, 0.0f);
}

// Multiplies elements of src into dst: rows 0-2 by their row's factor
// (scale_rows) or columns 0-2 by their column's factor (scale_columns).
inline void scale(const Guest& g, uint32_t src, uint32_t dst, const float s[3], bool by_rows) {
    for (unsigned r = 0; r < 4; r++) {
        for (unsigned c = 0; c < 4; c++) {
            const float v = g.f32(src + fm::element(r, c));
            float factor = 1.0f;
            bool scaled;
            if (by_rows) {
                scaled = r < 3;
                if (scaled) factor = s[r];
            } else {
                scaled = c < 3;
                if (scaled) factor = s[c];
            }
            put(g, dst, r, c, scaled ? v * factor : v);
        }
    }
}

// The stack arguments 4..9 of the scale-rotate-translate builders.
struct ScaleRotateTranslateArgs {
    uint32_t ax, ay, az;
    uint32_t words[6];  // sx, sy, sz, tx, ty, tz as f32 bits
};

inline ScaleRotateTranslateArgs read_srt_args(const Guest& g) {
    ScaleRotateTranslateArgs a{g.a1(), g.a2(), g.a3(), {}};
    for (unsigned i = 0; i < 6; i++) a.words[i] = g.arg(4 + i);
    return a;
}

// Builds mtxf_scale_rotate_translate into a float matrix on the stack and
// converts it into the fixed-point matrix at out.
inline void fixed_scale_rotate_translate(const Guest& g, uint32_t out, const ScaleRotateTranslateArgs& a) {
    GuestFrame frame(g.ctx(), fm::size);
    GuestCall call(g.rdram(), g.ctx());
    call.a(0, frame.addr()).a(1, a.ax).a(2, a.ay).a(3, a.az);
    for (unsigned i = 0; i < 6; i++) call.stack(4 + i, a.words[i]);
    call.call(sym::mtxf_scale_rotate_translate);
    game::call(g.rdram(), g.ctx(), sym::mtxf_to_fixed, frame.addr(), out);
}

inline double modf_call(const Guest& g, double x, uint32_t out) {
    GuestCall call(g.rdram(), g.ctx());
    return call.d12(x).a(2, out).call(sym::double_modf).d0();
}

}  // namespace matrix_detail

void float_atan2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float y = g.f14();
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    float a;
    if (ax < ay) {
        uint32_t i = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(ax) * 512.0 / static_cast<double>(ay)));
        if (i > kAtanTableLast) i = kAtanTableLast;
        a = g.F(sym::atan_table + 4 * i);
    } else if (ay < ax) {
        uint32_t i = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(ay) * 512.0 / static_cast<double>(ax)));
        if (i > kAtanTableLast) i = kAtanTableLast;
        a = static_cast<float>(g.D(sym::atan_complement) - static_cast<double>(g.F(sym::atan_table + 4 * i)));
    } else {
        a = g.F(sym::atan_diagonal);
    }
    float r;
    if (x >= 0.0f && y >= 0.0f) {
        r = a;
    } else if (x < 0.0f && y >= 0.0f) {
        r = static_cast<float>(g.D(sym::atan_quadrant_xneg_ypos) - static_cast<double>(a));
    } else if (x >= 0.0f && y < 0.0f) {
        r = static_cast<float>(g.D(sym::atan_quadrant_xpos_yneg) - static_cast<double>(a));
    } else {
        r = static_cast<float>(static_cast<double>(a) + g.D(sym::atan_quadrant_xneg_yneg));
    }
    g.retf(r);
}

void mtxf_translate_rotate_zyx(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t m = g.a0();
    const float x = bits_f32(g.a1());
    const float y = bits_f32(g.a2());
    const float z = bits_f32(g.a3());
    rotate_zyx_rows(g, m, angle_arg(g.arg(4)), angle_arg(g.arg(5)), angle_arg(g.arg(6)));
    auto e = [&](unsigned i) { return g.f32(m + 4 * i); };
    put(g, m, 3, 0, x * e(0) + y * e(4) + z * e(8));
    put(g, m, 3, 1, y);  // the Y translation is not rotated
    put(g, m, 3, 2, x * e(2) + y * e(6) + z * e(10));
    put(g, m, 3, 3, 1.0f);
}

void mtx_translate_rotate_zyx(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t out = g.a0();
    const uint32_t x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t u = g.arg(4), v = g.arg(5), w = g.arg(6);
    GuestFrame frame(ctx, fm::size);
    GuestCall c(rdram, ctx);
    c.a(0, frame.addr()).a(1, x).a(2, y).a(3, z).stack(4, u).stack(5, v).stack(6, w);
    c.call(sym::mtxf_translate_rotate_zyx);
    call(rdram, ctx, sym::mtxf_to_fixed, frame.addr(), out);
}

void mtxf_rotate_xyz(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t m = g.a0();
    const SinCos ax = sin_cos(g, angle_arg(g.a1()));
    const SinCos ay = sin_cos(g, angle_arg(g.a2()));
    const SinCos az = sin_cos(g, angle_arg(g.a3()));
    const float sx = ax.s, cx = ax.c, sy = ay.s, cy = ay.c, sz = az.s, cz = az.c;
    put(g, m, 0, 0, cy * cz);
    put(g, m, 0, 1, cy * sz);
    put(g, m, 0, 2, -sy);
    put(g, m, 0, 3, 0.0f);
    put(g, m, 1, 0, sx * sy * cz - cx * sz);
    put(g, m, 1, 1, sx * sy * sz + cx * cz);
    put(g, m, 1, 2, sx * cy);
    put(g, m, 1, 3, 0.0f);
    put(g, m, 2, 0, cx * sy * cz + sx * sz);
    put(g, m, 2, 1, cx * sy * sz - sx * cz);
    put(g, m, 2, 2, cx * cy);
    put(g, m, 2, 3, 0.0f);
    put(g, m, 3, 0, 0.0f);
    put(g, m, 3, 1, 0.0f);
    put(g, m, 3, 2, 0.0f);
    put(g, m, 3, 3, 1.0f);
}

void mtxf_rotate_zyx(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t m = g.a0();
    rotate_zyx_rows(g, m, angle_arg(g.a1()), angle_arg(g.a2()), angle_arg(g.a3()));
    put(g, m, 3, 0, 0.0f);
    put(g, m, 3, 1, 0.0f);
    put(g, m, 3, 2, 0.0f);
    put(g, m, 3, 3, 1.0f);
}

void mtxf_scale_rows(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const float s[3] = {bits_f32(g.a2()), bits_f32(g.a3()), bits_f32(g.arg(4))};
    scale(g, g.a0(), g.a1(), s, true);
}

void mtxf_scale_columns(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const float s[3] = {bits_f32(g.a2()), bits_f32(g.a3()), bits_f32(g.arg(4))};
    scale(g, g.a0(), g.a1(), s, false);
}

void mtxf_scale_rotate_translate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t m = g.a0();
    const ScaleRotateTranslateArgs a = read_srt_args(g);
    call(rdram, ctx, sym::mtxf_rotate_xyz, m, a.ax, a.ay, a.az);
    GuestCall c(rdram, ctx);
    c.a(0, m).a(1, m).a(2, a.words[0]).a(3, a.words[1]).stack(4, a.words[2]).call(sym::mtxf_scale_rows);
    g.w32(m + fm::element(3, 0), a.words[3]);
    g.w32(m + fm::element(3, 1), a.words[4]);
    g.w32(m + fm::element(3, 2), a.words[5]);
}

void mtx_scale_rotate_translate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    fixed_scale_rotate_translate(g, g.a0(), read_srt_args(g));
}

void mtx_from_transform(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const uint32_t rec = g.a1();
    ScaleRotateTranslateArgs a{};
    a.ax = static_cast<uint32_t>(static_cast<int32_t>(g.s16(rec + transform_record::angle_x)));
    a.ay = static_cast<uint32_t>(static_cast<int32_t>(g.s16(rec + transform_record::angle_y)));
    a.az = static_cast<uint32_t>(static_cast<int32_t>(g.s16(rec + transform_record::angle_z)));
    a.words[0] = g.u32(rec + transform_record::scale_x);
    a.words[1] = g.u32(rec + transform_record::scale_y);
    a.words[2] = g.u32(rec + transform_record::scale_z);
    a.words[3] = g.u32(rec + transform_record::x);
    a.words[4] = g.u32(rec + transform_record::y);
    a.words[5] = g.u32(rec + transform_record::z);
    fixed_scale_rotate_translate(g, g.a0(), a);
}

void float_wrap_period(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const double xd = x;
    const double limit = g.D(sym::wrap_period_limit);
    const double period = g.D(sym::wrap_period);
    if (0.0 <= xd && xd < limit) {
        g.retf(x);
        return;
    }
    uint32_t q = static_cast<uint32_t>(trunc_to_s32(xd / period));
    if (xd < 0.0) q -= 1;
    const int16_t q16 = static_cast<int16_t>(q & 0xFFFF);
    g.retf(static_cast<float>(xd - period * static_cast<double>(q16)));
}

void float_wrap_centered(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    float x = g.f12();
    if (g.D(sym::wrap_centered_low) <= x && x < g.D(sym::wrap_centered_high)) {
        g.retf(x);
        return;
    }
    if (x < 0.0f || x >= g.D(sym::wrap_centered_reduce)) {
        GuestCall c(rdram, ctx);
        x = c.f12(x).call(sym::float_wrap_period).f0();
    }
    if (x >= g.D(sym::wrap_centered_shift_from)) x = static_cast<float>(x - g.D(sym::wrap_centered_shift));
    g.retf(x);
}

void double_modf(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double x = g.d12();
    const uint32_t out = g.a2();
    const bool negative = x < 0.0;
    const double ax = negative ? -x : x;
    const double i = static_cast<double>(trunc_to_s32(ax));
    g.wf64(out, negative ? -i : i);
    const double f = ax - i;
    g.retd(negative ? -f : f);
}

void double_floor(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace matrix_detail;
    const double x = g.d12();
    GuestFrame frame(ctx, 8);
    if (x < 0.0) {
        const double f = modf_call(g, -x, frame.addr());
        double ip = g.f64(frame.addr());
        if (f != 0.0) ip = ip + 1.0;
        g.retd(-ip);
    } else {
        modf_call(g, x, frame.addr());
        g.retd(g.f64(frame.addr()));
    }
}

void double_ceil(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    g.retd(-c.d12(-g.d12()).call(sym::double_floor).d0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(float_atan2, 0x1F8),
    QV_FN(mtxf_translate_rotate_zyx, 0x19C),
    QV_FN(mtx_translate_rotate_zyx, 0x5C),
    QV_FN(mtxf_rotate_xyz, 0x144),
    QV_FN(mtxf_rotate_zyx, 0x148),
    QV_FN(mtxf_scale_rows, 0xFC),
    QV_FN(mtxf_scale_columns, 0xFC),
    QV_FN(mtxf_scale_rotate_translate, 0x7C),
    QV_FN(mtx_scale_rotate_translate, 0x88),
    QV_FN(mtx_from_transform, 0x7C),
    QV_FN(float_wrap_period, 0x88),
    QV_FN(float_wrap_centered, 0xB4),
    QV_FN(double_modf, 0xA8),
    QV_FN(double_floor, 0x8C),
    QV_FN(double_ceil, 0x24))
// clang-format on

}  // namespace game::boot
