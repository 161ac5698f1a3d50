// The field camera's settle step, run when the camera does not follow the
// player and in the zoom view: over a short countdown the look-at point
// drifts back to the player's head, the reach eases to its wanted value, the
// heading turns toward the player's facing, the eye is set from the heading
// and the reach and kept in front of walls, and the eye height follows the
// distance mode; in the zoom view the eye goes to the zoom distance and rises
// by the looking animation.
#include "field_camera.h"

namespace game::main::field_camera {

namespace {

constexpr uint32_t kZoomSlot = 8, kZoomX = 20, kZoomY = 110;

// The look-at point drifts back toward the player's head; in the zoom view a
// wall between them stops it one unit before the wall.
void drift_look_at(uint8_t* rdram, MipsContext* ctx, const Frame& f, bool zoom) {
    Guest g(rdram, ctx);
    const float head[3] = {g.f32(f.player), g.f32(f.player + 4) + 15.0f, g.f32(f.player + 8)};
    float look[3], o[3];
    for (uint32_t i = 0; i < 3; i++) {
        look[i] = g.f32(f.view + kLookAt + 4 * i);
        o[i] = look[i] - head[i];
    }
    const float length = guest_sqrt(rdram, ctx, o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (static_cast<double>(length) <= g.D(sym::K_look_far)) return;
    if (!zoom) {
        for (uint32_t i = 0; i < 3; i++) look[i] = static_cast<float>(look[i] - o[i] * 0.0625);
    } else {
        float half[3];
        for (uint32_t i = 0; i < 3; i++) half[i] = static_cast<float>(o[i] / 2.0);
        const float half_length = guest_sqrt(rdram, ctx, half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
        bool step_half = true;
        float before[3] = {};
        if (probe_excl2(rdram, ctx, head, look)) {
            float d[3];
            for (uint32_t i = 0; i < 3; i++) {
                before[i] = g.f32(kProbeContact + 4 * i) - o[i] / length;
                d[i] = before[i] - look[i];
            }
            step_half = half_length > guest_sqrt(rdram, ctx, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        for (uint32_t i = 0; i < 3; i++) look[i] = step_half ? look[i] - half[i] : before[i];
    }
    for (uint32_t i = 0; i < 3; i++) g.wf32(f.view + kLookAt + 4 * i, look[i]);
}

// The heading turns toward the facing by the weighted turn error.
int32_t settle_heading(const Frame& f, float w, bool zoom) {
    if (zoom) return static_cast<int16_t>(trunc_to_s32(static_cast<float>(f.heading) + f.turn * w));
    const double turn = f.turn * 0.125 * w;
    if (std::fabs(turn) > 128.0) return static_cast<int16_t>(f.heading + (f.turn < 0 ? -128 : 128));
    return static_cast<int16_t>(trunc_to_s32(f.heading + turn));
}

// A wall within the reach behind the look-at point pulls the eye in.
void settle_wall_probe(uint8_t* rdram, MipsContext* ctx, const Frame& f, float reach, float cos_h, float sin_h) {
    Guest g(rdram, ctx);
    const float lx = g.f32(f.view + kLookAt), lz = g.f32(f.view + kLookAt + 8);
    const double r5 = reach + 5.0;
    const float look[3] = {lx, g.f32(f.view + kLookAt + 4), lz};
    const float end[3] = {static_cast<float>(lx - cos_h * r5), g.f32(f.view + kEye + 4),
                          static_cast<float>(lz - sin_h * r5)};
    if (!probe_excl2(rdram, ctx, look, end)) return;
    const float qx = end[0] - g.f32(kProbeContact), qz = end[2] - g.f32(kProbeContact + 8);
    const float q = guest_sqrt(rdram, ctx, qx * qx + qz * qz);
    const double wall_reach = g.D(sym::K_wall_reach);
    const float w0 = f.reach;
    float wall;
    if (q < 5.0f) {
        wall = (q * (w0 + 0.5f) + (5.0f - q) * reach) / 5.0f;
    } else if (std::fabs(wall_reach - w0) > 0.5) {
        wall = static_cast<float>(w0 + 0.5 * (w0 > wall_reach ? -1 : 1));
    } else {
        wall = 75.0f;
    }
    g.wf32(f.view + kEye, lx - wall * cos_h);
    g.wf32(f.view + kEye + 8, lz - wall * sin_h);
}

// The eye height of the zoom view by the looking animation, and the line
// with the two rise factors.
void zoom_eye_height(uint8_t* rdram, MipsContext* ctx, const Frame& f) {
    Guest g(rdram, ctx);
    const float px = g.f32(f.player), pz = g.f32(f.player + 8);
    const float ax = px - g.f32(f.process + kEyeCopy), az = pz - g.f32(f.process + kEyeCopy + 8);
    const float gap = guest_sqrt(rdram, ctx, ax * ax + az * az);
    const double e = g.f32(f.process + kEyeCopy + 4);
    const double b = g.f32(f.player + 4) + 25.0;
    const double rise1 = g.f32(sym::zoom_rise), rise2 = g.f32(sym::zoom_rise + 4);
    const uint32_t eye_y = f.view + kEye + 4;
    switch (f.anim - kAnimBase) {
        case 0x48:
        case 0x49: g.wf32(eye_y, static_cast<float>(e + 0.25 * (b - e))); break;
        case 0x4A:
            g.wf32(eye_y, static_cast<float>(gap < 20.0f ? e + ((b - ((20.0 - gap) * rise1 + 20.0)) - e) * 0.125
                                                         : e + ((b - 20.0) - e) * 0.25));
            break;
        case 0x4B:
            g.wf32(eye_y, static_cast<float>(gap < 20.0f ? e + ((10.0 + rise2 * (20.0 - gap) + b) - e) * 0.125
                                                         : e + ((b + 10.0) - e) * 0.25));
            break;
        default: break;
    }
    GuestCall c(rdram, ctx);
    c.a(0, kZoomSlot).a(1, kZoomX).a(2, kZoomY).a(3, sym::field_camera_zoom_format);
    c.stack(4, static_cast<uint32_t>(trunc_to_s32(rise1))).stack(5, static_cast<uint32_t>(trunc_to_s32(rise2)));
    c.call(sym::text_slot_printf);
}

// The settled frame's work: look-at, reach, heading, eye, wall and height,
// and the lead re-based on the look-at point.
void settle_work(uint8_t* rdram, MipsContext* ctx, Frame& f, int32_t n) {
    Guest g(rdram, ctx);
    const double ramp = (10 - n) / 10.0;
    const float w = static_cast<float>(ramp * ramp);
    const bool zoom = g.u8(sym::zoom_active) != 0;
    drift_look_at(rdram, ctx, f, zoom);

    const double k = g.D(sym::K_settle_reach), w0 = f.reach, half_w = w * 0.5;
    const float reach = k - half_w > w0 || w0 > k + half_w ? static_cast<float>(w0 - (w0 - k) * 0.125) : 75.0f;

    f.heading = settle_heading(f, w, zoom);
    const float r = zoom ? g.f32(kZoomDistance) : reach;
    const float cos_h = angle_cos(rdram, ctx, f.heading), sin_h = angle_sin(rdram, ctx, f.heading);
    g.wf32(f.view + kEye, g.f32(f.view + kLookAt) - r * cos_h);
    g.wf32(f.view + kEye + 8, g.f32(f.view + kLookAt + 8) - r * sin_h);

    if (!zoom) {
        settle_wall_probe(rdram, ctx, f, reach, cos_h, sin_h);
        if (g.u8(sym::approach_active) == 0) {
            const uint32_t eye_y = f.view + kEye + 4;
            const float target = static_cast<float>(g.f32(f.player + 4) + 25.0 + g.f32(kExtraHeight));
            const float d = g.f32(eye_y) - target;
            if (d > 1.0f) {
                g.wf32(eye_y, g.f32(eye_y) - w);
            } else if (d < -1.0f) {
                g.wf32(eye_y, g.f32(eye_y) + w);
            } else {
                g.wf32(eye_y, target);
            }
        }
    } else {
        zoom_eye_height(rdram, ctx, f);
    }

    const float x = g.f32(f.view + kLookAt) - g.f32(f.player);
    const float z = g.f32(f.view + kLookAt + 8) - g.f32(f.player + 8);
    g.wf32(sym::lead_offset, x);
    g.wf32(sym::lead_offset + 4, z);
    const float length = guest_sqrt(rdram, ctx, x * x + z * z);
    g.wf32(sym::lead_distance, f.turn > 0 ? -length : length);
}

}  // namespace

void settle_step(uint8_t* rdram, MipsContext* ctx, Frame& f) {
    Guest g(rdram, ctx);
    const int16_t yaw = g.s16(g.u32(g.u32(kPlayerObject) + kRecord) + kYaw);
    if (g.u8(sym::height_change_active) != 0) {
        const float e = g.f32(f.process + kEyeCopy + 4);
        const double target = g.f32(kExtraHeight) + (25.0 + g.f32(f.player + 4));
        const float y = static_cast<float>(e + (target - e) * 0.125);
        g.wf32(f.view + kEye + 4, y);
        if (static_cast<double>(std::fabs(y - e)) < g.D(sym::K_height_done)) g.w8(sym::height_change_active, 0);
    }
    const int32_t turned = signed13(g.s16(kPlayerYawKept) - yaw);
    if (turned >= 0x11 || turned <= -0x11) g.w8(kViewState, 0);
    if (g.u8(sym::approach_active) != 0 || g.u8(kViewState) == 2) g.w32(sym::settle_count, 12);
    int32_t n = g.s32(sym::settle_count);
    if (n != 0) n = n - 1;
    g.w32(sym::settle_count, static_cast<uint32_t>(n));
    if (n < 11) settle_work(rdram, ctx, f, n);

    // The view heading goes to the player's controls.
    g.w8(kHoldCount, 0);
    g.w16(kControlHeading, static_cast<uint32_t>(f.heading));
    g.w16(kPlayerYawKept, static_cast<uint32_t>(yaw));
}

}  // namespace game::main::field_camera
