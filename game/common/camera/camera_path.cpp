// The camera path of the field camera controller: a list of shots from the
// overlay's data, started at the first trigger point near the player and
// played one step a frame.
#include "camera.h"

namespace game::common::camera {

namespace {

constexpr uint32_t kPointSize = 12;
constexpr uint32_t kStepSize = 4;
constexpr uint32_t kShotSize = 24;
constexpr float kReach = 20.0f;

float distance(uint8_t* rdram, MipsContext* ctx, const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return GuestCall(rdram, ctx).f12(dx * dx + dy * dy + dz * dz).call(sym::math_sqrtf).f0();
}

float point_x(const Guest& g, uint32_t i) { return g.f32(sym::common::camera_path_points + kPointSize * i); }

float point_distance(uint8_t* rdram, MipsContext* ctx, const Scene& s, uint32_t i) {
    const Guest g(rdram, ctx);
    const uint32_t p = sym::common::camera_path_points + kPointSize * i;
    const float player[3] = {s.mx, s.my, s.mz};
    const float point[3] = {g.f32(p), g.f32(p + 4), g.f32(p + 8)};
    return distance(rdram, ctx, player, point);
}

}  // namespace

void path_choose(uint8_t* rdram, MipsContext* ctx, const Scene& s) {
    Guest g(rdram, ctx);
    g.w8(kPathStepStarted, 0);
    g.w16(kPathUnused, 0);
    g.w8(kPathStep, 0);
    if (point_x(g, 0) == 0.0f) {
        set_mode(rdram, ctx, 15);
        return;
    }
    float d = point_distance(rdram, ctx, s, 0);
    while (d >= kReach) {
        const uint8_t step = static_cast<uint8_t>(g.u8(kPathStep) + 1);
        g.w8(kPathStep, step);
        if (point_x(g, step) == 0.0f) {
            // No point within reach: the step stays the end point's index.
            set_mode(rdram, ctx, 15);
            return;
        }
        d = point_distance(rdram, ctx, s, step);
    }
    g.w8(kPathStep, static_cast<uint8_t>(g.u8(kPathStep) * 3));
    set_mode(rdram, ctx, 15);
}

void path_play(uint8_t* rdram, MipsContext* ctx, const Scene& s) {
    Guest g(rdram, ctx);
    const uint8_t k = g.u8(kPathStep);
    const uint32_t step = sym::common::camera_path_steps + kStepSize * k;
    const uint16_t kind = g.u16(step);
    if (kind == 0) {
        // The end: the camera's eye lowered, its look-at kept.
        const float eye[3] = {s.eye[0], static_cast<float>(static_cast<double>(s.eye[1]) - 20.0), s.eye[2]};
        const ShotRequest r{sym::common::camera_path_end_tag, 516, 2, 1, 1.0f, 1.0f};
        if (send_shot(rdram, ctx, s.process, r, eye, s.look) == 0) set_mode(rdram, ctx, 0);
        return;
    }
    const uint32_t shot = sym::common::camera_path_shots + kShotSize * k;
    float eye[3], look[3];
    for (unsigned i = 0; i < 3; i++) {
        eye[i] = g.f32(shot + 4 * i);
        look[i] = g.f32(shot + 12 + 4 * i);
    }
    if (kind == 2) {
        if (g.u8(kPathStepStarted) == 0) {
            // A timed step's speeds are taken on its first frame and kept.
            const float frames = static_cast<float>(g.u16(step + 2));
            g.wf32(kPathEyeSpeed, distance(rdram, ctx, s.eye, eye) / frames);
            g.wf32(kPathTargetSpeed, distance(rdram, ctx, s.look, look) / frames);
            g.w8(kPathStepStarted, 1);
        }
    } else {
        g.wf32(kPathEyeSpeed, 1.0f);
        g.wf32(kPathTargetSpeed, 1.0f);
    }
    const ShotRequest r{sym::common::camera_path_step_tag, 509, 0, kind, g.f32(kPathEyeSpeed), g.f32(kPathTargetSpeed)};
    if (send_shot(rdram, ctx, s.process, r, eye, look) == 0) {
        g.w8(kPathStepStarted, 0);
        g.w8(kPathStep, static_cast<uint8_t>(k + 1));
    }
}

}  // namespace game::common::camera
