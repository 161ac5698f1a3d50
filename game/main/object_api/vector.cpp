// Vector services: rotation by three 13-bit angles, normalisation, the view
// transform along a camera direction and the projection of a world point
// through the game camera to the screen.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace vector_detail {
// Camera record fields.
inline constexpr uint32_t kScaleX = 0x08, kScaleY = 0x0A;  // s16, quarter pixels
inline constexpr uint32_t kTransX = 0x10, kTransY = 0x12;  // s16, quarter pixels
inline constexpr uint32_t kFieldOfView = 0x1C;             // float, degrees
inline constexpr uint32_t kEye = 0x30, kLookAt = 0x3C;     // floats x, y, z
// Below this ground-plane length a view direction counts as vertical.
inline constexpr double kVerticalEpsilon = 1e-6;

struct Vec3 {
    float x, y, z;
};
inline Vec3 load(const Guest& g, uint32_t a) { return {g.f32(a), g.f32(a + 4), g.f32(a + 8)}; }
inline void store(const Guest& g, uint32_t a, Vec3 v) {
    g.wf32(a, v.x);
    g.wf32(a + 4, v.y);
    g.wf32(a + 8, v.z);
}

inline float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}
inline float angle_call(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(fn).f0();
}
}  // namespace vector_detail

// (ax, ay, az, pointer to x; stack: pointers to y and z) Rotates (x, y, z)
// about X by ax, then Y by ay, then Z by az.
void vec3_rotate_xyz(uint8_t* rdram, MipsContext* ctx) {
    using namespace vector_detail;
    Guest g(rdram, ctx);
    const uint32_t ax = g.a0() & 0xFFFF, ay = g.a1() & 0xFFFF, az = g.a2() & 0xFFFF;
    const uint32_t px = g.a3(), py = g.arg(4), pz = g.arg(5);
    const float s1 = angle_call(rdram, ctx, sym::angle_sin, ax), c1 = angle_call(rdram, ctx, sym::angle_cos, ax);
    const float s2 = angle_call(rdram, ctx, sym::angle_sin, ay), c2 = angle_call(rdram, ctx, sym::angle_cos, ay);
    const float s3 = angle_call(rdram, ctx, sym::angle_sin, az), c3 = angle_call(rdram, ctx, sym::angle_cos, az);
    const float X = g.f32(px), Y = g.f32(py), Z = g.f32(pz);
    const float x = (c1 * s2 * c3 + s3 * s1) * Z + ((s1 * s2 * c3 - c1 * s3) * Y + (c2 * c3) * X);
    const float y = (Y * (c1 * c3 + s1 * s2 * s3) + (s3 * c2) * X) + (c1 * s2 * s3 - s1 * c3) * Z;
    const float z = ((c2 * s1) * Y + (-s2) * X) + Z * (c2 * c1);
    g.wf32(px, x);
    g.wf32(py, y);
    g.wf32(pz, z);
}

// (camera record, world x, y, z as float bits; stack: pointers to sx, sy)
// -> f0 the depth factor w; the view-plane position when w >= 0.
void camera_project_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace vector_detail;
    Guest g(rdram, ctx);
    const uint32_t camera = g.a0(), psx = g.arg(4), psy = g.arg(5);
    const Vec3 point{bits_f32(g.a1()), bits_f32(g.a2()), bits_f32(g.a3())};
    const Vec3 eye = load(g, camera + kEye), look = load(g, camera + kLookAt);
    GuestFrame f(ctx, 36);
    const uint32_t d = f.addr(0), p = f.addr(12), q = f.addr(24);
    store(g, d, {eye.x - look.x, eye.y - look.y, eye.z - look.z});
    store(g, p, {point.x - eye.x, point.y - eye.y, point.z - eye.z});
    call(rdram, ctx, sym::vec3_normalize, d);
    call(rdram, ctx, sym::camera_view_transform, p, q, d);
    const float half_view = g.f32(camera + kFieldOfView) / 2.0f * 8192.0f / 360.0f;
    const uint32_t a = static_cast<uint32_t>(static_cast<int16_t>(trunc_to_s32(half_view)));
    const float c = angle_call(rdram, ctx, sym::angle_cos, a & 0xFFFF);
    const float s = angle_call(rdram, ctx, sym::angle_sin, a & 0xFFFF);
    const Vec3 v = load(g, q);
    const float w = (-v.z * s) / c;
    if (!(w < 0.0f)) {
        g.wf32(psx, v.x / w);
        g.wf32(psy, v.y / w);
    }
    g.retf(w);
}

// As camera_project_point, with sx and sy turned into screen pixels.
void camera_project_to_screen(uint8_t* rdram, MipsContext* ctx) {
    using namespace vector_detail;
    Guest g(rdram, ctx);
    const uint32_t camera = g.a0(), x = g.a1(), y = g.a2(), z = g.a3(), psx = g.arg(4), psy = g.arg(5);
    const float w = GuestCall(rdram, ctx)
                        .a(0, camera)
                        .a(1, x)
                        .a(2, y)
                        .a(3, z)
                        .stack(4, psx)
                        .stack(5, psy)
                        .call(sym::camera_project_point)
                        .f0();
    if (w < 0.0f) {
        g.retf(w);
        return;
    }
    const float vx =
        static_cast<float>(g.s16(camera + kScaleX)) * g.f32(psx) * 0.75f + static_cast<float>(g.s16(camera + kTransX));
    const float vy =
        static_cast<float>(g.s16(camera + kScaleY)) * -g.f32(psy) + static_cast<float>(g.s16(camera + kTransY));
    float sx = static_cast<float>(static_cast<double>(vx) * 0.25);
    float sy = static_cast<float>(static_cast<double>(vy) * 0.25);
    if (call(rdram, ctx, sym::memory_is_expanded) != 0) {
        sx = static_cast<float>(static_cast<double>(sx) * 0.5);
        sy = static_cast<float>(static_cast<double>(sy) * 0.5);
    }
    g.wf32(psx, sx);
    g.wf32(psy, sy);
    g.retf(w);
}

// (pointer to a vector) -> 0 for a zero vector, else 1; scaled to length 1.
void vec3_normalize(uint8_t* rdram, MipsContext* ctx) {
    using namespace vector_detail;
    Guest g(rdram, ctx);
    const uint32_t pv = g.a0();
    const Vec3 v = load(g, pv);
    const float s = (v.y * v.y + v.x * v.x) + v.z * v.z;
    if (s != 0.0f && s != 1.0f) {
        const float k = 1.0f / sqrt_of(rdram, ctx, s);
        store(g, pv, {v.x * k, v.y * k, v.z * k});
    }
    g.ret(s == 0.0f ? 0 : 1);
}

// (p, q, unit direction d) -> q = p along the camera's right axis, its up axis
// and d; 0 (with a fixed turn) when d is vertical, else 1.
void camera_view_transform(uint8_t* rdram, MipsContext* ctx) {
    using namespace vector_detail;
    Guest g(rdram, ctx);
    const uint32_t pq = g.a1();
    const Vec3 p = load(g, g.a0()), d = load(g, g.a2());
    const float h = sqrt_of(rdram, ctx, d.x * d.x + d.z * d.z);
    if (static_cast<double>(h) < kVerticalEpsilon) {
        store(g, pq, d.y > 0.0f ? Vec3{p.x, -p.z, p.y} : Vec3{p.x, p.z, -p.y});
        g.ret(0);
        return;
    }
    const float qx = (d.z * p.x - p.z * d.x) / h;
    const float qy = (-(p.z * d.z + d.x * p.x) * d.y) / h + h * p.y;
    const float qz = d.z * p.z + (d.x * p.x + p.y * d.y);
    store(g, pq, {qx, qy, qz});
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(vec3_rotate_xyz, 0x1A0),
    QV_FN(camera_project_point, 0x178),
    QV_FN(camera_project_to_screen, 0x140),
    QV_FN(vec3_normalize, 0x100),
    QV_FN(camera_view_transform, 0x184))
// clang-format on

}  // namespace game::main
