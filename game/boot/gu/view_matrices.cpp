// The console graphics library's projection and view matrix builders: each
// computes a float matrix on the guest stack and converts it with the
// library's float-to-fixed routine into the fixed-point matrix it is given.
#include <cmath>
#include <cstring>

#include "boot/gu/gu.h"
#include "game/kit.h"

namespace game::boot {

namespace view_matrices_detail {

using Mtx = float[4][4];

void normalize(float& x, float& y, float& z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    x = x / len;
    y = y / len;
    z = z / len;
}

}  // namespace view_matrices_detail

void store_fixed_matrix(uint8_t* rdram, MipsContext* ctx, uint32_t out, const float (&m)[4][4]) {
    GuestFrame frame(ctx, 64);
    Guest g(rdram, ctx);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) g.wf32(frame.addr(16 * r + 4 * c), m[r][c]);
    }
    call(rdram, ctx, sym::mtxf_to_fixed, frame.addr(), out);
}

LookAtView build_lookat_view(const float eye[3], const float target[3], const float up[3]) {
    namespace d = view_matrices_detail;
    const float ex = eye[0], ey = eye[1], ez = eye[2];
    const float ux = up[0], uy = up[1], uz = up[2];
    float lx = ex - target[0], ly = ey - target[1], lz = ez - target[2];
    d::normalize(lx, ly, lz);
    float rx = uy * lz - uz * ly, ry = uz * lx - ux * lz, rz = ux * ly - uy * lx;
    d::normalize(rx, ry, rz);
    float vx = ly * rz - lz * ry, vy = lz * rx - lx * rz, vz = lx * ry - ly * rx;
    d::normalize(vx, vy, vz);

    LookAtView v = {};
    auto& m = v.m;
    m[0][0] = rx;
    m[1][0] = ry;
    m[2][0] = rz;
    m[0][1] = vx;
    m[1][1] = vy;
    m[2][1] = vz;
    m[0][2] = lx;
    m[1][2] = ly;
    m[2][2] = lz;
    m[3][0] = -(ex * rx + ey * ry + ez * rz);
    m[3][1] = -(ex * vx + ey * vy + ez * vz);
    m[3][2] = -(ex * lx + ey * ly + ez * lz);
    m[3][3] = 1.0f;
    v.right[0] = rx, v.right[1] = ry, v.right[2] = rz;
    v.up[0] = vx, v.up[1] = vy, v.up[2] = vz;
    v.look[0] = lx, v.look[1] = ly, v.look[2] = lz;
    return v;
}

// (matrix, u16 *norm, fovy degrees, aspect, near, far, scale)
void mtx_perspective(uint8_t* rdram, MipsContext* ctx) {
    namespace d = view_matrices_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), norm = g.a1();
    const float fovy = bits_f32(g.a2()), aspect = bits_f32(g.a3());
    const float near = g.f32(g.sp() + 16), far = g.f32(g.sp() + 20), scale = g.f32(g.sp() + 24);

    const float half = fovy * (3.14159265358979323846f / 180.0f) / 2.0f;
    const float c = std::cos(half) / std::sin(half);
    d::Mtx m = {};
    m[0][0] = c / aspect;
    m[1][1] = c;
    m[2][2] = (near + far) / (near - far);
    m[2][3] = -1.0f;
    m[3][2] = 2.0f * near * far / (near - far);
    m[3][3] = 0.0f;
    for (auto& row : m) {
        for (float& e : row) e = e * scale;
    }
    if (norm != 0) {
        const float sum = near + far;
        uint32_t n = 0xFFFF;
        if (!(sum <= 2.0f)) {
            const double v = 65536.0 / (static_cast<double>(sum) / 2.0);
            n = static_cast<uint32_t>(std::nearbyint(v)) & 0xFFFF;
            if (n == 0) n = 1;
        }
        g.w16(norm, n);
    }
    store_fixed_matrix(rdram, ctx, out, m);
}

// (matrix, eye xyz, target xyz, up xyz)
void mtx_lookat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const float eye[3] = {bits_f32(g.a1()), bits_f32(g.a2()), bits_f32(g.a3())};
    const uint32_t sp = g.sp();
    const float target[3] = {g.f32(sp + 16), g.f32(sp + 20), g.f32(sp + 24)};
    const float up[3] = {g.f32(sp + 28), g.f32(sp + 32), g.f32(sp + 36)};
    store_fixed_matrix(rdram, ctx, out, build_lookat_view(eye, target, up).m);
}

// (matrix, left, right, bottom, top, near, far, scale)
void mtx_ortho(uint8_t* rdram, MipsContext* ctx) {
    namespace d = view_matrices_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const float l = bits_f32(g.a1()), r = bits_f32(g.a2()), b = bits_f32(g.a3());
    const uint32_t sp = g.sp();
    const float t = g.f32(sp + 16), n = g.f32(sp + 20), f = g.f32(sp + 24), scale = g.f32(sp + 28);
    d::Mtx m = {};
    m[0][0] = 2.0f / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[2][2] = -2.0f / (f - n);
    m[3][0] = -(r + l) / (r - l);
    m[3][1] = -(t + b) / (t - b);
    m[3][2] = -(f + n) / (f - n);
    m[3][3] = 1.0f;
    for (auto& row : m) {
        for (float& e : row) e = e * scale;
    }
    store_fixed_matrix(rdram, ctx, out, m);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mtx_perspective, 0x330),
    QV_FN(mtx_lookat, 0x4A0),
    QV_FN(mtx_ortho, 0x100))
// clang-format on

}  // namespace game::boot
