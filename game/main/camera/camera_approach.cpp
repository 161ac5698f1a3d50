// Moving a point or a value toward its target by a fixed amount a call, in
// place through guest pointers; the result tells whether it is still under way.
#include <cmath>

#include "camera_mode.h"

namespace game::main::camera_approach {

using namespace camera;

// (&x, &y, &z, target x, y, z, step) Moves the point by the step toward the
// target, or onto it when the step reaches it. v0 = 1 after a full step short
// of the target, 0 on arrival or when there is nothing to do (point on the
// target, or a step of 0).
void point_move_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t px = g.a0(), py = g.a1(), pz = g.a2();
    const float tx = bits_f32(g.a3()), ty = bits_f32(g.arg(4)), tz = bits_f32(g.arg(5)), step = bits_f32(g.arg(6));
    const float dx = tx - g.f32(px);
    const float dy = ty - g.f32(py);
    const float dz = tz - g.f32(pz);
    const float dist = guest_sqrt(rdram, ctx, (dy * dy + dx * dx) + dz * dz);
    if (step * dist == 0.0f) {
        g.ret(0);
        return;
    }
    if (step < dist) {
        g.wf32(px, step * (dx / dist) + g.f32(px));
        g.wf32(py, step * (dy / dist) + g.f32(py));
        g.wf32(pz, step * (dz / dist) + g.f32(pz));
        g.ret(1);
        return;
    }
    g.wf32(px, tx);
    g.wf32(py, ty);
    g.wf32(pz, tz);
    g.ret(0);
}

// (&value, target, step) Moves the value toward the target by the step's
// magnitude, or onto it when that reaches it. v0 = 1 after a step, 0 on
// arrival or when there is nothing to do.
void float_approach(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t value = g.a0();
    const float target = bits_f32(g.a1()), step = bits_f32(g.a2());
    const float d = target - g.f32(value);
    if (d * step == 0.0f) {
        g.ret(0);
        return;
    }
    if (std::fabs(d) <= std::fabs(step)) {
        g.wf32(value, target);
        g.ret(0);
        return;
    }
    const float sign = d > 0.0f ? 1.0f : -1.0f;
    g.wf32(value, std::fabs(step) * sign + g.f32(value));
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(point_move_toward, 0x118),
    QV_FN(float_approach, 0xEC))
// clang-format on

}  // namespace game::main::camera_approach
