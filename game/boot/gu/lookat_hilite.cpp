// The console graphics library's look-at with highlights: the look-at view
// matrix, the LookAt record the RSP's texture generation reads, and the
// Hilite record placing the highlight tiles for two lights.
#include <cmath>

#include "boot/gu/gu.h"
#include "game/kit.h"

namespace game::boot {

namespace lookat_hilite_detail {

// LookAt: two 16-byte light-format records (right axis, then up axis); the
// colours stay zero and the direction's signed bytes lie at +8.
constexpr uint32_t kLookAtRecordSize = 16;
constexpr uint32_t kLookAtDirection = 8;
// Hilite: per light, the s32 tile x then y (10.2 texels).
constexpr uint32_t kHiliteLightSize = 8;

int8_t direction_byte(float v) { return static_cast<int8_t>(trunc_to_s32(v * 127.0f)); }

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void write_direction(Guest& g, uint32_t record, const float axis[3]) {
    for (uint32_t i = 0; i < kLookAtRecordSize; i++) g.w8(record + i, 0);
    for (uint32_t i = 0; i < 3; i++) g.w8(record + kLookAtDirection + i, static_cast<uint8_t>(direction_byte(axis[i])));
}

// The highlight tile's position for one light. The half vector h between the
// unit light direction and the view direction (look) is projected on the
// right and up axes; each projection p in [-1, 1] maps to the tile coordinate
// (p + 1) * size / 2 texels, written in 10.2 as trunc((p + 1) * size * 2), so
// a half vector along the view direction puts the highlight at the centre.
void write_highlight(Guest& g, uint32_t at, const LookAtView& v, const float light[3], int32_t width, int32_t height) {
    float h[3] = {0.0f, 0.0f, 0.0f};
    const float len = std::sqrt(dot(light, light));
    if (len > 0.0f) {
        for (int i = 0; i < 3; i++) h[i] = light[i] / len + v.look[i];
    }
    const float hlen = std::sqrt(dot(h, h));
    if (hlen > 0.0f) {
        for (float& e : h) e = e / hlen;
    }
    const float px = dot(h, v.right), py = dot(h, v.up);
    g.w32(at, static_cast<uint32_t>(trunc_to_s32((px + 1.0f) * static_cast<float>(width) * 2.0f)));
    g.w32(at + 4, static_cast<uint32_t>(trunc_to_s32((py + 1.0f) * static_cast<float>(height) * 2.0f)));
}

}  // namespace lookat_hilite_detail

// (matrix, LookAt, Hilite, eye xyz, target xyz, up xyz, light 1 xyz,
//  light 2 xyz, highlight texture width, height)
void mtx_lookat_hilite(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lookat_hilite_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), lookat = g.a1(), hilite = g.a2();
    const uint32_t sp = g.sp();
    const float eye[3] = {bits_f32(g.a3()), g.f32(sp + 16), g.f32(sp + 20)};
    const float target[3] = {g.f32(sp + 24), g.f32(sp + 28), g.f32(sp + 32)};
    const float up[3] = {g.f32(sp + 36), g.f32(sp + 40), g.f32(sp + 44)};
    const float light1[3] = {g.f32(sp + 48), g.f32(sp + 52), g.f32(sp + 56)};
    const float light2[3] = {g.f32(sp + 60), g.f32(sp + 64), g.f32(sp + 68)};
    const int32_t width = static_cast<int32_t>(g.u32(sp + 72)), height = static_cast<int32_t>(g.u32(sp + 76));

    const LookAtView v = build_lookat_view(eye, target, up);
    d::write_direction(g, lookat, v.right);
    d::write_direction(g, lookat + d::kLookAtRecordSize, v.up);
    d::write_highlight(g, hilite, v, light1, width, height);
    d::write_highlight(g, hilite + d::kHiliteLightSize, v, light2, width, height);
    store_fixed_matrix(rdram, ctx, out, v.m);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mtx_lookat_hilite, 0x168))
// clang-format on

}  // namespace game::boot
