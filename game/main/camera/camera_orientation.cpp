// The camera's orientation between its stored form (eye, look-at and up
// vector in the view record) and 13-bit angles: yaw from +x toward +z on the
// horizontal plane, pitch positive with the look-at point above the eye, and
// roll of the up vector about the view direction in the camera's own frame.
#include <cstdlib>

#include "camera_block.h"
#include "view_points.h"

namespace game::main::camera_orientation {

using namespace camera;

namespace {

void rotate(uint8_t* rdram, MipsContext* ctx, int16_t angle, uint32_t x, uint32_t y) {
    call(rdram, ctx, sym::vec2_rotate, static_cast<uint32_t>(angle), x, y);
}

// The roll of an up vector seen along the view of the given yaw and pitch,
// written as s16 at `out`.
void roll_from_up(uint8_t* rdram, MipsContext* ctx, YawPitch a, uint32_t ux, uint32_t uy, uint32_t uz, uint32_t out) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(a.yaw)).a(1, static_cast<uint32_t>(a.pitch)).a(2, g.u32(ux)).a(3, g.u32(uy));
    c.stack(4, g.u32(uz)).stack(5, out).call(sym::camera_roll_from_up);
}

}  // namespace

// (&yaw, &pitch) The view's yaw (0..0x1FFF) and pitch (signed 13-bit).
void camera_get_angles(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t yaw_out = g.a0(), pitch_out = g.a1();
    const ViewAngles m = measure_view(rdram, ctx);
    g.w16(yaw_out, m.yaw);
    g.w16(pitch_out, m.pitch);
}

// (yaw, pitch, up x, up y, up z, &roll) The roll of the up vector: the yaw
// and then the pitch undone, the angle of what is left in the y/z plane.
void camera_roll_from_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int16_t yaw = static_cast<int16_t>(g.a0()), pitch = static_cast<int16_t>(g.a1());
    const uint32_t ux = g.a2(), uy = g.a3(), uz = g.arg(4), out = g.arg(5);
    GuestFrame frame(ctx, 12);
    const uint32_t x = frame.addr(0), y = frame.addr(4), z = frame.addr(8);
    g.w32(x, ux);
    g.w32(y, uy);
    g.w32(z, uz);
    rotate(rdram, ctx, static_cast<int16_t>(-yaw), x, z);
    rotate(rdram, ctx, static_cast<int16_t>(-pitch), x, y);
    g.w16(out, guest_atan2(rdram, ctx, g.f32(z), g.f32(y)));
}

// (&roll) The camera's present roll.
void camera_get_roll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const YawPitch a = view_yaw_pitch(rdram, ctx);
    const uint32_t up = view_record(g) + kUp;
    roll_from_up(rdram, ctx, a, up, up + 4, up + 8, out);
}

// (yaw, pitch, roll, &up x, &up y, &up z) The up vector of the orientation:
// (0, cos roll, sin roll) turned by the pitch in the x/y plane and by the yaw
// in the x/z plane.
void camera_set_up_vector(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int16_t yaw = static_cast<int16_t>(g.a0()), pitch = static_cast<int16_t>(g.a1());
    const uint32_t roll = g.a2();
    const uint32_t ux = g.a3(), uy = g.arg(4), uz = g.arg(5);
    g.wf32(ux, 0.0f);
    g.wf32(uy, angle_fn(rdram, ctx, sym::angle_cos, static_cast<int16_t>(roll)));
    g.wf32(uz, angle_fn(rdram, ctx, sym::angle_sin, static_cast<int16_t>(roll)));
    rotate(rdram, ctx, pitch, ux, uy);
    rotate(rdram, ctx, yaw, ux, uz);
}

// (&up x, &up y, &up z, target roll, roll step) Turns the up vector's roll
// by the step toward the target, the way the step's sign says. v0 = 1 while
// turning, 0 once the target is set or when the step is 0.
void camera_roll_approach(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ux = g.a0(), uy = g.a1(), uz = g.a2();
    const int16_t target = static_cast<int16_t>(g.a3()), step = static_cast<int16_t>(g.arg(4));
    const YawPitch a = view_yaw_pitch(rdram, ctx);
    GuestFrame frame(ctx, 8);
    roll_from_up(rdram, ctx, a, ux, uy, uz, frame.addr(0));
    const int16_t roll = g.s16(frame.addr(0));
    int32_t d = static_cast<int32_t>(signed_pitch(static_cast<uint32_t>(static_cast<int16_t>(target - roll))));
    if (step * d < 0) d = (0x2000 - std::abs(d)) & 0x1FFF;
    if (step == 0) {
        g.ret(0);
        return;
    }
    if (std::abs(step) < std::abs(d)) {
        set_up_vector(rdram, ctx, a, static_cast<int16_t>(roll + step), ux, uy, uz);
        g.ret(1);
        return;
    }
    set_up_vector(rdram, ctx, a, static_cast<int16_t>(target & 0x1FFF), ux, uy, uz);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_roll_approach, 0x178),
    QV_FN(camera_get_angles, 0xD0),
    QV_FN(camera_roll_from_up, 0x84),
    QV_FN(camera_get_roll, 0x58),
    QV_FN(camera_set_up_vector, 0x70))
// clang-format on

}  // namespace game::main::camera_orientation
