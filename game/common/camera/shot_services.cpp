// The shot services of the field modules: ease the camera toward a wanted
// view and report arrival, or swing the eye around the look-at point.
#include "camera.h"

namespace game::common {

namespace {

// The camera's view: eye x, y, z then look-at x, y, z.
struct View {
    float v[6];
};

View camera_view(const Guest& g) {
    const uint32_t object = g.u32(camera::gs(camera::kCameraObjectPtr));
    const uint32_t record = g.u32(object + camera::kObjectModel);
    View view;
    for (unsigned i = 0; i < 6; i++) view.v[i] = g.f32(record + camera::kCameraEye + 4 * i);
    return view;
}

// A shot taken at once, held by the process; returns camera_set_shot's v0.
uint32_t send_shot(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t id, uint32_t process, const View& view,
                   float view_value) {
    return camera::send_shot(rdram, ctx, process, {tag, id, 0, 1, 0.0f, 0.0f, view_value}, view.v, view.v + 3);
}

// The eye swung around the look-at point by an angle, a radius and a height
// change; the look-at stays.
uint32_t shot_polar(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t id, uint32_t process, float dh, float dr,
                    int16_t da, float view_value) {
    Guest g(rdram, ctx);
    View view = camera_view(g);
    const float dx = view.v[0] - view.v[3];
    const float dz = view.v[2] - view.v[5];
    GuestCall c(rdram, ctx);
    const uint32_t heading = c.f12(dx).f14(dz).call(sym::angle_atan2).v0();
    const uint32_t angle = (heading + static_cast<uint32_t>(static_cast<int32_t>(da))) & 0x1FFF;
    const float r = c.f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0() + dr;
    const float sin_a = c.a(0, angle).call(sym::angle_sin).f0();
    const float cos_a = c.a(0, angle).call(sym::angle_cos).f0();
    view.v[0] = view.v[3] + r * sin_a;
    view.v[1] = view.v[1] + dh;
    view.v[2] = view.v[5] + r * cos_a;
    return send_shot(rdram, ctx, tag, id, process, view, view_value);
}

}  // namespace

// a0 = process, a1..a3 = wanted eye, stack +0x10..+0x18 = wanted look-at,
// +0x1C = blend factor, +0x20 = view value (all floats as bits). Sends the
// blended view; 0 once every component is within 2.0 of its wanted value, the
// wanted view then being sent exactly, else 1.
void camera_blend_shot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    View wanted;
    for (unsigned i = 0; i < 6; i++) wanted.v[i] = bits_f32(g.arg(1 + i));
    const float factor = bits_f32(g.arg(7));
    const float view_value = bits_f32(g.arg(8));

    const View current = camera_view(g);
    View blended;
    for (unsigned i = 0; i < 6; i++) {
        const float c = current.v[i];
        blended.v[i] = c + factor * (wanted.v[i] - c);
    }
    send_shot(rdram, ctx, sym::common::camera_blend_shot_tag, 396, process, blended, view_value);

    const View after = camera_view(g);
    for (unsigned i = 0; i < 6; i++) {
        const float gap = wanted.v[i] - after.v[i];
        if (trunc_to_s32(static_cast<double>(gap) * 0.5) != 0) {
            g.ret(1);
            return;
        }
    }
    send_shot(rdram, ctx, sym::common::camera_blend_arrival_tag, 404, process, wanted, view_value);
    g.ret(0);
}

// a0 = process, a1 = height change, a2 = radius change (floats as bits),
// a3 = angle change (s16, 13-bit units); the default view value.
void camera_shot_polar(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float dh = bits_f32(g.a1());
    const float dr = bits_f32(g.a2());
    const auto da = static_cast<int16_t>(g.a3());
    g.ret(shot_polar(rdram, ctx, sym::common::camera_shot_polar_tag, 438, process, dh, dr, da, 35.0f));
}

// As camera_shot_polar, with the view value at stack +0x10.
void camera_shot_polar_view(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float dh = bits_f32(g.a1());
    const float dr = bits_f32(g.a2());
    const auto da = static_cast<int16_t>(g.a3());
    const float view_value = bits_f32(g.arg(4));
    g.ret(shot_polar(rdram, ctx, sym::common::camera_shot_polar_view_tag, 469, process, dh, dr, da, view_value));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(camera_blend_shot, 0x290),
    QV_FN(camera_shot_polar, 0x144),
    QV_FN(camera_shot_polar_view, 0x140))
// clang-format on

}  // namespace game::common
