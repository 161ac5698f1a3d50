// The end of the field camera's frame: the eye's placement (a wall check in
// front of the eye in the zoom view, the eye-clearing passes otherwise), the
// watch for a view that keeps reversing, the turn of the player's control
// heading toward the view, and the frame's results.
#include "field_camera.h"

namespace game::main::field_camera {

namespace {

constexpr uint16_t kPressedR = 0x0010;
constexpr uint32_t kPadPressed = sym::pad_record + 4;
constexpr uint32_t kReversalGaps = 6;

// The eye of the zoom view: clipped to the line from the look-at point, kept
// off a wall just in front of it and blended half-way with the last frame's
// eye; the player is hidden when the eye comes too near its head.
void zoom_placement(uint8_t* rdram, MipsContext* ctx, const Frame& f) {
    Guest g(rdram, ctx);
    float e[3];
    {
        GuestFrame points(ctx, 24);  // eye x, y, z, look-at x, y, z
        for (uint32_t i = 0; i < 6; i++) g.w32(points.addr(4 * i), g.u32(f.view + kEye + 4 * i));
        GuestCall c(rdram, ctx);
        c.a(0, static_cast<uint32_t>(f.heading)).a(1, static_cast<uint32_t>(f.pitch));
        c.a(2, points.addr(0)).a(3, points.addr(4)).stack(4, points.addr(8));
        c.stack(5, points.addr(12)).stack(6, points.addr(16)).stack(7, points.addr(20));
        c.call(sym::camera_keep_clear_c);
        for (uint32_t i = 0; i < 3; i++) e[i] = g.f32(points.addr(4 * i));
    }
    const double cos_p = angle_cos(rdram, ctx, f.pitch), sin_p = angle_sin(rdram, ctx, f.pitch);
    const double cos_h = angle_cos(rdram, ctx, f.heading), sin_h = angle_sin(rdram, ctx, f.heading);
    const float front[3] = {static_cast<float>(e[0] + 6.5 * cos_p * cos_h), static_cast<float>(e[1] + 6.5 * sin_p),
                            static_cast<float>(e[2] + 6.5 * cos_p * sin_h)};
    if (probe_excl2(rdram, ctx, e, front)) {
        for (uint32_t i = 0; i < 3; i++) e[i] += g.f32(kProbeContact + 4 * i) - front[i];
    }
    const double a = g.f32(f.process + kEyeCopy), b = g.f32(f.process + kEyeCopy + 8);
    const float eye[3] = {static_cast<float>(a + (e[0] - a) * 0.5), e[1], static_cast<float>(b + (e[2] - b) * 0.5)};
    for (uint32_t i = 0; i < 3; i++) g.wf32(f.view + kEye + 4 * i, eye[i]);

    GuestCall c(rdram, ctx);
    c.f12(eye[0]).f14(eye[1]).a(2, f32_bits(eye[2])).a(3, g.u32(f.view + kLookAt));
    c.stack(4, g.u32(f.view + kLookAt + 4)).stack(5, g.u32(f.view + kLookAt + 8));
    c.call(sym::probe_distance_print);

    const double dx = static_cast<double>(eye[0]) - g.f32(f.player);
    const double dy = static_cast<double>(eye[1]) - (g.f32(f.player + 4) + 15.0);
    const double dz = static_cast<double>(eye[2]) - g.f32(f.player + 8);
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const uint32_t player = g.u32(kPlayerObject);
    if (d < g.D(sym::K_hide)) {
        g.w8(player + kVisible, 0);
    } else if (d > 12.0) {
        g.w8(player + kVisible, 1);
    }
}

// One eye-clearing pass around a pivot, by the routine rig_select chooses.
void clear_eye(uint8_t* rdram, MipsContext* ctx, const Frame& f, const float pivot[3]) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(pivot[0]).f14(pivot[1]).a(2, f32_bits(pivot[2]));
    const uint32_t heading = static_cast<uint32_t>(g.s16(kViewHeading)),
                   pitch = static_cast<uint32_t>(g.s16(kViewPitch));
    if (g.u8(sym::rig_select) == 0) {
        c.a(3, static_cast<uint32_t>(f.heading)).stack(4, static_cast<uint32_t>(f.pitch));
        c.stack(5, heading).stack(6, pitch).call(sym::camera_keep_clear);
    } else {
        c.a(3, heading).stack(4, pitch).call(sym::camera_keep_clear_b);
    }
}

void eye_placement(uint8_t* rdram, MipsContext* ctx, const Frame& f) {
    Guest g(rdram, ctx);
    const bool zoom = g.u8(sym::zoom_active) != 0;
    const bool rig = g.u8(sym::rig_enable) != 0, use_eye = g.u8(sym::rig_use_eye) != 0;
    float pivot[3];
    for (uint32_t i = 0; i < 3; i++) pivot[i] = g.f32(f.process + kEyeCopy + 4 * i);
    if (zoom) {
        zoom_placement(rdram, ctx, f);
    } else if ((!rig || use_eye) && !f.far) {
        clear_eye(rdram, ctx, f, pivot);
    }
    if (!rig || zoom) return;
    if (use_eye) {
        for (uint32_t i = 0; i < 3; i++) pivot[i] = g.f32(f.view + kEye + 4 * i);
        call(rdram, ctx, sym::camera_get_angles, kViewHeading, kViewPitch);
    }
    const uint32_t n = f.anim - kAnimBase;
    if (n != 0x49 && n != 0x4A && n != 0x4B) {
        GuestCall c(rdram, ctx);
        c.f12(f.step).f14(f.drop).call(sym::camera_avoid_obstruction);
    }
    if (!f.far) clear_eye(rdram, ctx, f, pivot);
}

// Six reversals of the eye's direction of travel within 50 frames mark the
// view as hard to keep.
void reversal_watch(uint8_t* rdram, MipsContext* ctx, const Frame& f) {
    Guest g(rdram, ctx);
    const float dz = g.f32(f.view + kEye + 8) - g.f32(f.process + kEyeCopy + 8);
    const float dx = g.f32(f.view + kEye) - g.f32(f.process + kEyeCopy);
    const int16_t t = static_cast<int16_t>(guest_atan2(rdram, ctx, dz, dx));
    const int32_t change = signed13(t - g.s16(kTravel));
    const uint32_t gaps = sym::reversal_gaps;
    if (change >= 0x801 || change <= -0x801) {
        g.w32(sym::reversal_count, g.u32(sym::reversal_count) + 1);
        for (uint32_t i = kReversalGaps - 1; i > 0; i--) g.w32(gaps + 4 * i, g.u32(gaps + 4 * (i - 1)));
        g.w32(gaps, 0);
        if (g.u8(kFollowing) == 1) g.w32(sym::reversal_count, 0);
    }
    if (g.s32(sym::reversal_count) >= 6) {
        int32_t sum = 0;
        for (uint32_t i = 1; i < kReversalGaps; i++) sum += g.s32(gaps + 4 * i);
        if (sum < 50) g.w8(kViewState, 2);
        g.w32(sym::reversal_count, g.u32(sym::reversal_count) - 1);
    }
    g.w32(gaps, g.u32(gaps) + 1);
    g.w16(kTravel, static_cast<uint32_t>(t));
    g.w16(kTravel + 2, static_cast<uint32_t>(t));
}

// The player's control heading turns toward the view heading while the
// player runs with the stick pushed.
void turn_control_heading(uint8_t* rdram, MipsContext* ctx, const Frame& f) {
    Guest g(rdram, ctx);
    const int32_t sx = g.s16(kMainStick), sy = g.s16(kMainStick + 2);
    const float m = guest_sqrt(rdram, ctx, static_cast<float>(sx * sx + sy * sy));
    if (m < 40.0f || f.step_d < g.D(sym::K_turn_speed)) {
        g.w8(kHoldCount, 0);
        g.w16(kControlHeading, static_cast<uint32_t>(f.heading));
        g.w32(sym::turn_delay, 0);
        return;
    }
    if (g.u8(kHoldCount) != 0) {
        g.w8(kHoldCount, g.u8(kHoldCount) - 1u);
        g.w32(sym::turn_delay, 0);
        return;
    }
    if ((g.u16(kPadPressed) & kPressedR) != 0) g.w32(sym::r_toggle, g.s32(sym::r_toggle) == 0 ? 1 : 0);
    const int32_t control = g.s16(kControlHeading);
    const int32_t e = signed13(static_cast<int16_t>(f.heading - control));
    if (g.s32(sym::turn_delay) < 10 && g.s32(sym::r_toggle) != 0) {
        g.w32(sym::turn_delay, g.u32(sym::turn_delay) + 1);
        return;
    }
    const int32_t k = static_cast<int16_t>(trunc_to_s32(16.0 * f.step_d));
    int32_t heading = f.heading;
    if (k < e) {
        heading = control + k;
    } else if (e < -k) {
        heading = control - k;
    }
    g.w16(kControlHeading, static_cast<uint32_t>(heading));
}

}  // namespace

void frame_end(uint8_t* rdram, MipsContext* ctx, Frame& f) {
    Guest g(rdram, ctx);
    eye_placement(rdram, ctx, f);
    reversal_watch(rdram, ctx, f);
    turn_control_heading(rdram, ctx, f);

    const uint32_t view = f.view;
    put_marker(g, chain_object(g, f.process, 1), g.f32(view + kLookAt), g.f32(view + kLookAt + 4),
               g.f32(view + kLookAt + 8));
    for (uint32_t i = 0; i < 3; i++) {
        g.w32(f.process + kLookCopy + 4 * i, g.u32(view + kLookAt + 4 * i));
        g.w32(f.process + kEyeCopy + 4 * i, g.u32(view + kEye + 4 * i));
    }
    call(rdram, ctx, sym::camera_get_angles, kViewHeading, kViewPitch);
    for (uint32_t i = 0; i < 3; i++) g.w32(sym::player_prev + 4 * i, g.u32(f.player + 4 * i));
    GuestFrame angles(ctx, 8);  // heading, pitch
    call(rdram, ctx, sym::camera_get_angles, angles.addr(0), angles.addr(2));
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(g.s16(angles.addr(0)))).a(1, static_cast<uint32_t>(g.s16(angles.addr(2))));
    c.a(2, static_cast<uint32_t>(f.roll)).a(3, view + kUp).stack(4, view + kUp + 4).stack(5, view + kUp + 8);
    c.call(sym::camera_set_up_vector);
}

}  // namespace game::main::field_camera
