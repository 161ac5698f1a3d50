// The field camera's follow step, run on the frames the player moves: the
// look-at point goes after the player with a sideways lead, the eye and the
// look-at heights go to their places above the player at limited rates, the
// reach is kept within bounds, and the eye swings round behind a player who
// runs toward the camera.
#include "field_camera.h"

namespace game::main::field_camera {

namespace {

constexpr uint16_t kDebugA = 0x8000;

// The unsigned integer that the console's conversion of a double gives,
// truncated toward zero.
uint32_t trunc_to_u32(double v) {
    if (v >= 2147483648.0) return static_cast<uint32_t>(trunc_to_s32(v - 2147483648.0)) | 0x80000000u;
    return static_cast<uint32_t>(trunc_to_s32(v));
}

bool eases_eye_height(uint32_t anim) {
    return anim == kAnimBase + 0x11 || anim == kAnimBase + 0x25 || anim == kAnimBase + 0x26;
}

// The eye height toward eye_target: eased, rate-limited or snapped.
void follow_eye_height(const Guest& g, const Frame& f, float h, float eye_target) {
    const uint32_t eye_y = f.view + kEye + 4;
    const double last = g.f32(f.process + kEyeCopy + 4);
    if (eases_eye_height(f.anim)) {
        g.wf32(eye_y, static_cast<float>(last + (eye_target - last) * 0.125));
        g.w8(sym::eye_y_settling, 0);
        return;
    }
    const float ey = g.f32(eye_y);
    const float err = ey - eye_target;
    const double k = g.u8(sym::approach_active) != 0 ? g.D(sym::K_eye_rate_a) : g.D(sym::K_eye_rate_b);
    const float rate = static_cast<float>(std::fabs((static_cast<double>(h) + 8.0) * f.step_d * k));
    const bool settling = g.u8(sym::eye_y_settling) != 0;
    const double prev_y = g.f32(sym::player_prev + 4);
    if (settling && static_cast<double>(err) * (ey - (h + prev_y + 25.0)) < 0.0) {
        // The eye crossed its target since the last frame.
        g.wf32(eye_y, eye_target);
        g.w8(sym::eye_y_settling, 0);
    } else if (settling && std::fabs(static_cast<double>(err)) > std::fabs(h + 10.0)) {
        g.w8(sym::eye_y_settling, 0);
    } else if (g.u8(sym::height_change_active) != 0) {
        const float y = static_cast<float>(last + (eye_target - last) * 0.125);
        g.wf32(eye_y, y);
        if (static_cast<double>(std::fabs(y - static_cast<float>(last))) < g.D(sym::K_eye_done)) {
            g.w8(sym::eye_y_settling, 0);
            g.w8(sym::height_change_active, 0);
        }
    } else if (std::fabs(err) > rate) {
        g.wf32(eye_y, ey - (err < 0.0f ? -1.0f : 1.0f) * rate);
    } else {
        g.wf32(eye_y, eye_target);
        g.w8(sym::eye_y_settling, 0);
    }
}

// The look-at height at most S × K_look_rate from its target.
void follow_look_height(const Guest& g, const Frame& f, float look_target) {
    const uint32_t look_y = f.view + kLookAt + 4;
    const double rate = f.step_d * g.D(sym::K_look_rate);
    const float ly = g.f32(look_y);
    const double d = ly - look_target;
    if (d > rate) {
        g.wf32(look_y, static_cast<float>(ly - rate));
    } else if (-rate > d) {
        g.wf32(look_y, static_cast<float>(ly + rate));
    } else {
        g.wf32(look_y, look_target);
        g.w8(sym::look_y_settling, 0);
    }
    if (g.u8(sym::look_y_settling) == 0 && g.u8(sym::eye_y_settling) == 0) g.w8(sym::approach_active, 0);
}

// The lead distance eases toward the lead target by a step that grows while
// the target keeps moving one way.
float smooth_lead(const Guest& g, const Frame& f, float lead) {
    float ld = g.f32(sym::lead_distance);
    const float d = lead - ld;
    const int32_t s = d < 0.0f ? -1 : 1;
    int32_t n = 0;
    if (s != g.s32(sym::lead_sign)) {
        g.w32(sym::lead_sign, static_cast<uint32_t>(s));
    } else {
        n = g.s32(sym::lead_run) + 1;
    }
    g.w32(sym::lead_run, static_cast<uint32_t>(n));
    double k;
    if ((g.u16(kDebugHeld) & kDebugA) != 0) {
        k = s * g.D(sym::K_lead_fixed);
    } else {
        k = n >= 20 ? g.D(sym::K_lead_rate) * f.step_d : n / 10.0 * f.step_d * g.D(sym::K_look_rate);
        if (d < 0.0f) k = -k;
    }
    if (std::fabs(static_cast<double>(d * 0.5f)) > std::fabs(k)) {
        ld = static_cast<float>(ld + k);
    } else {
        ld = ld + d * 0.5f;
    }
    g.wf32(sym::lead_distance, ld);
    return ld;
}

// A sideways push of the eye along the heading g_angle, weighted by weight;
// sign +1 swings out, -1 takes the swing back.
void swing_eye(uint8_t* rdram, MipsContext* ctx, const Frame& f, int32_t g_angle, float weight, float sign) {
    Guest g(rdram, ctx);
    const float gain = g.f32(sym::swing_gain);
    const float sx = f.step * (angle_cos(rdram, ctx, g_angle) * weight) * gain;
    const float sz = f.step * (weight * angle_sin(rdram, ctx, g_angle)) * gain;
    g.wf32(f.view + kEye, g.f32(f.view + kEye) + sign * sx);
    g.wf32(f.view + kEye + 8, g.f32(f.view + kEye + 8) + sign * sz);
    const float x = g.f32(sym::swing_offset) + sign * sx, z = g.f32(sym::swing_offset + 4) + sign * sz;
    g.wf32(sym::swing_offset, x);
    g.wf32(sym::swing_offset + 4, z);
    g.wf32(sym::swing_offset + 8, guest_sqrt(rdram, ctx, x * x + z * z));
}

}  // namespace

void follow_step(uint8_t* rdram, MipsContext* ctx, Frame& f) {
    Guest g(rdram, ctx);
    const uint32_t view = f.view;
    const float px = g.f32(f.player), py = g.f32(f.player + 4), pz = g.f32(f.player + 8);
    const float h = g.f32(kExtraHeight);
    const float eye_target = h + (py + 25.0f), look_target = py + 15.0f;

    // Jumps.
    if (is_jump(f.anim)) {
        if (g.u8(kViewState) == 2) g.w8(kViewState, 0);
        if (std::fabs(static_cast<double>(py) - g.f32(sym::player_prev + 4)) >= 2.0) g.w8(sym::jump_active, 1);
    }

    // The look-at height goes half-way to its target, or rises by 0.5 a
    // frame during a jump.
    const double last = g.f32(f.process + kLookCopy + 4);
    if (g.u8(sym::jump_active) != 0 && (look_target - last) / 2.0 > 0.5) {
        g.wf32(view + kLookAt + 4, static_cast<float>(last + 0.5));
    } else {
        g.w8(sym::jump_active, 0);
        g.wf32(view + kLookAt + 4, static_cast<float>(last + (look_target - last) / 2.0));
        g.w8(sym::look_y_settling, 0);
    }
    follow_eye_height(g, f, h, eye_target);
    follow_look_height(g, f, look_target);

    // The lead point beside the player, shown by marker 2.
    const uint32_t marker2 = chain_object(g, f.process, 2);
    const float ly = g.f32(view + kLookAt + 4);
    const float c = angle_cos(rdram, ctx, static_cast<int16_t>(f.facing - f.heading + 0x800));
    const float lead = static_cast<float>(static_cast<double>(f.reach) / g.D(sym::K_lead_div) * 18.0 * c);
    float ox, oz;
    {
        GuestFrame out(ctx, 8);
        GuestCall uc(rdram, ctx);
        uc.a(0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(0x800 - f.heading))));
        uc.a(1, f32_bits(lead)).a(2, f32_bits(0.0f)).a(3, out.addr(0)).stack(4, out.addr(4));
        uc.call(sym::planar_rotate);
        ox = g.f32(out.addr(0));
        oz = g.f32(out.addr(4));
    }
    put_marker(g, marker2, px + ox, ly, pz + oz);

    // The look-at point a quarter of the way to the player plus the lead.
    const float ld = smooth_lead(g, f, lead);
    const float lead_x = ld * angle_cos(rdram, ctx, f.heading - 0x800);
    const float lead_z = ld * angle_sin(rdram, ctx, f.heading - 0x800);
    g.wf32(sym::lead_offset, lead_x);
    g.wf32(sym::lead_offset + 4, lead_z);
    const float a = g.f32(f.process + kLookCopy), b = g.f32(f.process + kLookCopy + 8);
    const float lx = static_cast<float>(a + static_cast<double>((lead_x + px) - a) * 0.25);
    const float lz = static_cast<float>(b + static_cast<double>((lead_z + pz) - b) * 0.25);
    g.wf32(view + kLookAt, lx);
    g.wf32(view + kLookAt + 8, lz);

    // The reach from the new look-at point.
    float vx = lx - g.f32(view + kEye), vz = lz - g.f32(view + kEye + 8);
    float w = guest_sqrt(rdram, ctx, vx * vx + vz * vz);
    const int32_t h2 = static_cast<int32_t>(guest_atan2(rdram, ctx, vz, vx) & 0x1FFF);
    const int32_t t2 = signed13(static_cast<int16_t>(f.facing - h2));
    const int32_t t2_size = t2 < 0 ? -t2 : t2;
    if (static_cast<double>(w) > g.D(sym::K_far_reach)) f.far = true;
    if (static_cast<double>(w) > g.D(sym::K_reach_max)) {
        const float pulled = static_cast<float>(w - (w - g.D(sym::K_reach_pull)) * 0.25);
        const float scale = pulled / w;
        vx = vx * scale;
        vz = vz * scale;
        w = guest_sqrt(rdram, ctx, vx * vx + vz * vz);
        g.wf32(view + kEye, lx - vx);
        g.wf32(view + kEye + 8, lz - vz);
    }

    // A slow player turning round pushes the eye out to the turn-around reach.
    if (f.step_d < 1.0 && t2_size >= 0x801) {
        const double m = f.step_d * -40.0 + g.D(sym::K_reach_turn);
        if (static_cast<double>(w) < m) {
            const double p_x = lx - static_cast<double>(vx / w) * m;
            const double p_z = lz - static_cast<double>(vz / w) * m;
            const float ex = g.f32(view + kEye), ez = g.f32(view + kEye + 8);
            g.wf32(view + kEye, static_cast<float>(ex - (ex - p_x) * 0.25));
            g.wf32(view + kEye + 8, static_cast<float>(ez - (ez - p_z) * 0.25));
        }
    }

    // The swing behind a player who runs toward the camera, and its return.
    if (g.u8(kHoldCount) == 0 && static_cast<double>(w) < g.D(sym::K_swing_reset)) {
        for (uint32_t i = 0; i < 3; i++) g.wf32(sym::swing_offset + 4 * i, 0.0f);
    }
    const int32_t side = static_cast<int16_t>(t2 < 0 ? f.facing - 0x800 : f.facing + 0x800);
    if (static_cast<double>(w) < g.D(sym::K_swing_reach) && t2_size >= 0x801) {
        swing_eye(rdram, ctx, f, side, static_cast<float>(t2_size - 0x800) / 2048.0f, 1.0f);
        if (std::fabs(f.step_d) >= g.D(sym::K_hold_speed)) g.w8(kHoldCount, trunc_to_u32(24.0 / f.step_d));
    }
    if (g.u8(kHoldCount) != 0 && g.f32(sym::swing_offset + 8) > 1.0f && t2_size >= 0x11 && t2_size < 0x800) {
        swing_eye(rdram, ctx, f, side, static_cast<float>(0x800 - t2_size) / 2048.0f, -1.0f);
    }

    g.w32(sym::settle_count, 10);
}

}  // namespace game::main::field_camera
