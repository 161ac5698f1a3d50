// Matrices of the model objects (types 6 and 12): the float transform of a
// record, the affine product, the parent product, billboard facing, and the
// matrix modes that chain them and append the matrix commands.
#include "boot/gu/gu.h"
#include "boot/objects/objects.h"

namespace game::boot {

namespace object_matrix_detail {

namespace fm = float_matrix;

float angle_call(const Guest& g, uint32_t routine, uint32_t angle) {
    GuestCall c(g.rdram(), g.ctx());
    c.a(0, angle).call(routine);
    return c.f0();
}

uint32_t atan2_call(const Guest& g, float a, float b) {
    GuestCall c(g.rdram(), g.ctx());
    c.f12(a).f14(b).call(sym::angle_atan2);
    return c.v0();
}

// The yaw that turns an object's front toward the eye of the view drawn last,
// and the camera record it came from (0 when no view has been drawn).
// The camera record holds the eye at +0x30 and the look-at point at +0x3C.
struct Facing {
    uint32_t record, camera;
    float dx, dz;
};
Facing face_yaw(const Guest& g, uint32_t object) {
    const uint32_t rec = objects_dl::object_record(g, object);
    const uint32_t view = g.u32(sym::current_view_object);
    if (view == 0) return {rec, 0, 0.0f, 0.0f};
    const uint32_t cam = g.u32(view + display_object::model);
    const float dx = g.f32(cam + 0x3C) - g.f32(cam + 0x30);
    const float dz = g.f32(cam + 0x44) - g.f32(cam + 0x38);
    g.w16(rec + model_object::rotation + 2, (atan2_call(g, dx, dz) + 0x1000) & 0x1FFF);
    return {rec, cam, dx, dz};
}

}  // namespace object_matrix_detail

// (out, tx, ty, tz, rx, ry, rz, sx, sy, sz): Rx · Ry · Rz for row vectors,
// translated, with rows 0 to 2 scaled.
void mtxf_from_transform(uint8_t* rdram, MipsContext* ctx) {
    namespace d = object_matrix_detail;
    namespace fm = float_matrix;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const uint32_t t[3] = {g.a1(), g.a2(), g.a3()};
    uint32_t angle[3];
    for (unsigned i = 0; i < 3; i++) angle[i] = static_cast<uint32_t>(static_cast<int16_t>(g.arg(4 + i)));
    float s[3];
    for (unsigned i = 0; i < 3; i++) {
        const uint32_t bits = g.arg(7 + i);
        std::memcpy(&s[i], &bits, 4);
    }
    const float sA = d::angle_call(g, sym::angle_sin, angle[0]);
    const float cA = d::angle_call(g, sym::angle_cos, angle[0]);
    const float sB = d::angle_call(g, sym::angle_sin, angle[1]);
    const float cB = d::angle_call(g, sym::angle_cos, angle[1]);
    const float sC = d::angle_call(g, sym::angle_sin, angle[2]);
    const float cC = d::angle_call(g, sym::angle_cos, angle[2]);

    const float sAsB = sA * sB, cAsB = cA * sB;
    float m[4][4] = {
        {cB * cC, cB * sC, -sB, 0.0f},
        {sAsB * cC - cA * sC, sAsB * sC + cA * cC, sA * cB, 0.0f},
        {cAsB * cC + sA * sC, cAsB * sC - sA * cC, cA * cB, 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    for (unsigned row = 0; row < 3; row++) {
        if (s[row] == 1.0f) continue;
        for (unsigned j = 0; j < 3; j++) m[row][j] *= s[row];
    }
    for (unsigned i = 0; i < 4; i++) {
        for (unsigned j = 0; j < 4; j++) {
            if (i == 3 && j < 3) {
                g.w32(out + fm::element(i, j), t[j]);
            } else {
                g.wf32(out + fm::element(i, j), m[i][j]);
            }
        }
    }
}

// (out, object) The float transform of the object's record.
void object_local_transform(uint8_t* rdram, MipsContext* ctx) {
    namespace mo = model_object;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const uint32_t rec = objects_dl::object_record(g, g.a1());
    GuestCall c(rdram, ctx);
    c.a(0, out).a(1, g.u32(rec + mo::position)).a(2, g.u32(rec + mo::position + 4)).a(3, g.u32(rec + mo::position + 8));
    for (unsigned i = 0; i < 3; i++) c.a(4 + i, static_cast<uint32_t>(g.s16(rec + mo::rotation + 2 * i)));
    for (unsigned i = 0; i < 3; i++) c.a(7 + i, g.u32(rec + mo::scale + 4 * i));
    c.call(sym::mtxf_from_transform);
}

// (A, B) A = A × B for affine matrices: the last column of A becomes 0, 0, 0, 1.
void mtxf_mul_affine(uint8_t* rdram, MipsContext* ctx) {
    namespace fm = float_matrix;
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), b = g.a1();
    auto A = [&](unsigned i, unsigned j) { return g.f32(a + fm::element(i, j)); };
    auto B = [&](unsigned i, unsigned j) { return g.f32(b + fm::element(i, j)); };
    float c[4][4];
    for (unsigned i = 0; i < 4; i++) {
        for (unsigned j = 0; j < 3; j++) {
            float v = A(i, 0) * B(0, j) + A(i, 1) * B(1, j) + A(i, 2) * B(2, j);
            if (i == 3) v = v + A(3, 3) * B(3, j);
            c[i][j] = v;
        }
        c[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    for (unsigned i = 0; i < 4; i++) {
        for (unsigned j = 0; j < 4; j++) g.wf32(a + fm::element(i, j), c[i][j]);
    }
}

// (W, parent) W = W × the parent's matrix of this frame. A parent without a
// matrix (none, or not drawn yet this frame) leaves W as it is.
void object_parent_product(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t w = g.a0(), parent = g.a1();
    const uint32_t parent_mtx = parent != 0 ? g.u32(parent + display_object::matrix) : 0;
    if (parent_mtx == 0) return;
    GuestFrame f(ctx, float_matrix::size);
    call(rdram, ctx, sym::mtxf_from_fixed, parent_mtx, f.addr());
    call(rdram, ctx, sym::mtxf_mul_affine, w, f.addr());
}

// (object) Turns the record toward the eye: the yaw of the view direction plus
// a half turn, and the pitch of the eye above the look-at point's plane. With
// no view drawn this frame the record keeps its angles.
void object_face_camera(uint8_t* rdram, MipsContext* ctx) {
    namespace d = object_matrix_detail;
    Guest g(rdram, ctx);
    const d::Facing f = d::face_yaw(g, g.a0());
    if (f.camera == 0) return;
    GuestCall c(rdram, ctx);
    c.f12(f.dz * f.dz + f.dx * f.dx).call(sym::math_sqrtf);
    const float dist = c.f0();
    const float dy = g.f32(f.camera + 0x40) - g.f32(f.camera + 0x34);
    g.w16(f.record + model_object::rotation, d::atan2_call(g, dy, dist));
}

// (object) The yaw only; the pitch becomes 0.
void object_face_camera_yaw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = object_matrix_detail;
    Guest g(rdram, ctx);
    const d::Facing f = d::face_yaw(g, g.a0());
    if (f.camera == 0) return;
    g.w16(f.record + model_object::rotation, 0);
}

// (object, flags word, matrix of this frame) Builds the object's matrix by its
// matrix mode (flags bits 16-23) and appends the commands of that mode.
void object_matrix_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), mtx = g.a2();
    const uint32_t mode = (g.a1() >> 16) & 0xFF;
    if (mode > 9) return;
    const bool loads = (mode & 1) == 0;
    const uint32_t parent = g.u32(object + display_object::parent);
    {
        gfx::DlWriter dl(g);
        if (loads) dl.cmd(0xDA380003, phys(mtx));  // modelview, load, no push
        if (mode == 4 || mode == 5) {
            segment(dl, 6, phys(mtx));
            segment(dl, 7, phys(parent != 0 ? g.u32(parent + display_object::matrix) : 0));
        }
    }
    GuestFrame work(ctx, float_matrix::size);
    const uint32_t w = work.addr();
    if (mode == 6 || mode == 7) call(rdram, ctx, sym::object_face_camera, object);
    if (mode == 8 || mode == 9) call(rdram, ctx, sym::object_face_camera_yaw, object);
    call(rdram, ctx, sym::object_local_transform, w, object);
    if (mode >= 2 && mode <= 5) {
        call(rdram, ctx, sym::object_parent_product, w, parent);
        const uint32_t model = g.u32(object + display_object::model);
        if (mode >= 4 && model != 0) {
            for (uint32_t j = 0; j < 3; j++) {
                g.w32(model + model_object::world_position + 4 * j, g.u32(w + float_matrix::element(3, j)));
            }
        }
    }
    call(rdram, ctx, sym::mtxf_to_mtx, w, mtx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mtxf_from_transform, 0x208),
    QV_FN(object_local_transform, 0x70),
    QV_FN(mtxf_mul_affine, 0x320),
    QV_FN(object_parent_product, 0x34),
    QV_SHARED(mtxf_to_mtx, 0xD0, mtxf_to_fixed),
    QV_FN(object_face_camera, 0xB4),
    QV_FN(object_face_camera_yaw, 0x70),
    QV_FN(object_matrix_setup, 0x2C0))
// clang-format on

}  // namespace game::boot
