// The routines the look modes share: the look state filled from the camera,
// the look angles turned by the stick, the first-person eye and target for a
// pair of angles, and one frame of the player's model animation with the
// countdown of the timed player status.
#include "look_state.h"

#include "sym/field.h"
#include "view_points.h"

namespace game::main::look_state {

using namespace camera;

namespace {

constexpr uint32_t kStickSlot = 8, kStickX_ = 20, kStickY_ = 110;
constexpr int32_t kDeadZone = 10;
constexpr float kCentred = 10.0f;
constexpr int32_t kPitchLimit = 2048;
// The animation whose frames are stepped without the position offset.
constexpr uint32_t kPlainAnimation = 0x01680041;
constexpr uint32_t kAnimateExMode = 5;

// The timed player status runs out: its frames are counted down while the
// bit is set, and the bit is cleared with the last one.
void count_down_timed_status(const Guest& g) {
    const uint32_t flags = g.u16(sym::player_status_flags);
    if ((flags & kTimedStatus) == 0) {
        g.w16(sym::field::player_status_timer, 0);
        return;
    }
    g.w16(sym::field::player_status_timer, g.s16(sym::field::player_status_timer) - 1);
    if (g.s16(sym::field::player_status_timer) <= 0) {
        g.w16(sym::field::player_status_timer, 0);
        g.w16(sym::player_status_flags, flags & ~kTimedStatus);
    }
}

// One frame of the model's animation moved by the field's offset vector.
uint32_t animate_with_offset(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t anim) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, anim).a(2, g.u32(sym::field::field_offset_vector));
    c.a(3, g.u32(sym::field::field_offset_vector + 4)).stack(4, g.u32(sym::field::field_offset_vector + 8));
    c.stack(5, kAnimateExMode).call(sym::model_animate_ex);
    return c.v0();
}

float stick_axis(int32_t raw, int32_t factor) {
    return (raw >= -kDeadZone && raw <= kDeadZone) ? 0.0f : static_cast<float>(factor * raw);
}

}  // namespace

// (process, object list) One frame of the player's animation; v0 = 1 while
// the animation is short of its end, 0 in the frame it gets there.
void player_anim_run_to_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    count_down_timed_status(g);
    g.ret(animate_with_offset(rdram, ctx, list, g.u32(process + kAnimRecord)) == 0 ? 1 : 0);
}

// () The look state from the camera: its angles and roll, its look-at point
// and eye, its angles again and the eye's distance from the look-at point.
void look_capture_camera(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::camera_get_angles, kLookYaw, kLookPitch);
    call(rdram, ctx, sym::camera_get_roll, kLookRoll);
    const uint32_t view = view_record(g);
    copy3(g, kLookStateAt, view + kLookAt);
    copy3(g, kLookStateEye, view + kEye);
    call(rdram, ctx, sym::camera_get_angles, kLookCameraYaw, kLookPitchBase);
    const Vec3 at = load3(g, kLookStateAt), eye = load3(g, kLookStateEye);
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    g.wf32(kLookDistance, guest_sqrt(rdram, ctx, (dy * dy + dx * dx) + dz * dz));
}

// (process, object list) One frame of the player's animation, without the
// offset vector for the plain animation; v0 = the animation routine's answer.
void player_anim_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    count_down_timed_status(g);
    const uint32_t anim = g.u32(process + kAnimRecord);
    if (g.u32(anim + kAnimId) == kPlainAnimation) {
        g.ret(call(rdram, ctx, sym::model_animate, list, anim));
    } else {
        g.ret(animate_with_offset(rdram, ctx, list, anim));
    }
}

// (&yaw, &pitch) The stick of the first controller turns the yaw when pushed
// mostly sideways and eases the pitch toward its stick-given angle when
// pushed mostly up or down or let go; a pitch that would reach a quarter turn
// is dropped.
void look_angles_from_stick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t yaw = g.a0(), pitch = g.a1();
    const int32_t raw_x = g.s16(kStickX), raw_y = g.s16(kStickY);
    GuestCall p(rdram, ctx);
    p.a(0, kStickSlot).a(1, kStickX_).a(2, kStickY_).a(3, sym::look_stick_format);
    p.stack(4, static_cast<uint32_t>(raw_x)).stack(5, static_cast<uint32_t>(raw_y)).call(sym::text_slot_printf);

    const float fx = stick_axis(raw_x, 1);
    const float fy = stick_axis(raw_y, g.s8(kLookVerticalSign));
    const float ax = fx < 0.0f ? -fx : fx, ay = fy < 0.0f ? -fy : fy;
    if (ax > ay) {
        const double turned = static_cast<double>(16.0f * fx) / 20.0 + static_cast<double>(g.s16(yaw));
        g.w16(yaw, static_cast<uint32_t>(trunc_to_s32(turned)) & 0x1FFF);
    }
    if (ay > ax || (ax < kCentred && ay < kCentred)) {
        const double target = static_cast<double>(fy * 2048.0f) / g.D(sym::look_pitch_divisor) +
                              static_cast<double>(g.s16(kLookPitchBase));
        const double old = g.s16(pitch);
        const int32_t eased = static_cast<int16_t>(trunc_to_s32(old + (target - old) * 0.125));
        if (eased > -kPitchLimit && eased < kPitchLimit) g.w16(pitch, static_cast<uint32_t>(eased));
    }
}

// (yaw, pitch, &eye x, &eye y, &eye z, &target x, &target y, &target z) The
// first-person eye 3 units behind a point 18 above the player's model, and
// the target 1 unit in front of it, along the direction of the two angles.
void look_eye_and_target(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t yaw = static_cast<int16_t>(g.a0()), pitch = static_cast<int16_t>(g.a1());
    const uint32_t eye[3] = {g.a2(), g.a3(), g.arg(4)}, target[3] = {g.arg(5), g.arg(6), g.arg(7)};
    const double cy = angle_fn(rdram, ctx, sym::angle_cos, yaw);
    const double sy = angle_fn(rdram, ctx, sym::angle_sin, yaw);
    const double cp = angle_fn(rdram, ctx, sym::angle_cos, pitch);
    const double sp = angle_fn(rdram, ctx, sym::angle_sin, pitch);
    const Vec3 model = load3(g, player_position(g));
    const double x = model.x, head = static_cast<double>(model.y) + 18.0, z = model.z;
    g.wf32(eye[0], static_cast<float>(x - cy * (cp * 3.0)));
    g.wf32(eye[1], static_cast<float>(head - sp * 3.0));
    g.wf32(eye[2], static_cast<float>(z - (cp * 3.0) * sy));
    g.wf32(target[0], static_cast<float>(x + cy * cp));
    g.wf32(target[1], static_cast<float>(head + sp));
    g.wf32(target[2], static_cast<float>(z + sy * cp));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_anim_run_to_end, 0xB8),
    QV_FN(look_capture_camera, 0x10C),
    QV_FN(player_anim_step, 0xD4),
    QV_FN(look_angles_from_stick, 0x2BC),
    QV_FN(look_eye_and_target, 0x20C))
// clang-format on

}  // namespace game::main::look_state
