// The C-down look mode: the camera moves to the player character's eyes, the
// stick turns the view, and the character's model is hidden and turns with
// the view for as long as C-down is held.
#include "look_state.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "view_points.h"

namespace game::main::look_down {

using namespace camera;

namespace {

constexpr uint32_t kCDown = 0x0004;
constexpr uint32_t kLookingOn = 0x4;  // state bit of the player process
constexpr uint32_t kNoRollWord = 0xFFFFFFFF;
constexpr float kFeeler = 7.5f;
constexpr float kCloseGap = 1.5f;
constexpr float kEaseFar = 8.0f, kEaseClose = 4.0f;

// The look yaw that faces the way the model faces, and back.
uint32_t yaw_between(uint32_t yaw) { return (0x800 - yaw) & 0x1FFF; }

uint32_t model_yaw_at(const Guest& g) { return g.u32(g.u32(kPlayerObject) + kRecord) + kModelYaw; }

// The first-person eye and target for the angles, through the shared routine.
void first_person(uint8_t* rdram, MipsContext* ctx, int32_t yaw, int32_t pitch, Vec3& eye, Vec3& target) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 24);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(yaw)).a(1, static_cast<uint32_t>(pitch));
    c.a(2, frame.addr(0)).a(3, frame.addr(4)).stack(4, frame.addr(8));
    c.stack(5, frame.addr(12)).stack(6, frame.addr(16)).stack(7, frame.addr(20));
    c.call(sym::look_eye_and_target);
    eye = load3(g, frame.addr(0));
    target = load3(g, frame.addr(12));
}

// Asks for a cut with camera kind 0 at the present field of view and no roll.
void ask_shot(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t requester, uint32_t process, float step,
              const Vec3& eye, const Vec3& target) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, requester).a(2, process).a(3, 0).stack(4, 1).stackf(5, step);
    c.stackf(6, eye.x).stackf(7, eye.y).stackf(8, eye.z).stackf(9, step);
    c.stackf(10, target.x).stackf(11, target.y).stackf(12, target.z);
    c.stackf(13, 0.0f).stack(14, g.u32(view_record(g) + kFov)).stack(15, kNoRollWord).stack(16, kNoRollWord);
    c.call(sym::camera_set_shot);
}

float ease_quarter(float from, float to) {
    return static_cast<float>(static_cast<double>(from) + static_cast<double>(to - from) * 0.25);
}

// The model shown again, the camera behind the player, and the process on to
// the handler given.
void leave(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    Guest g(rdram, ctx);
    g.w8(g.u32(process + kFirstObject) + kVisible, 1);
    call(rdram, ctx, sym::camera_shot_behind_player, process);
    call(rdram, ctx, sym::process_goto, process, handler);
}

}  // namespace

// (process, object list) Entering: the camera eased a quarter of the way
// toward the first-person view along the model's yaw while the entry
// animation plays; the look starts once it has ended.
void look_mode_down_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.w16(kLookYaw, yaw_between(g.u16(model_yaw_at(g))));
    g.w16(kLookPitch, 0);
    Vec3 eye{}, target{};
    first_person(rdram, ctx, g.s16(kLookYaw), g.s16(kLookPitch), eye, target);
    const uint32_t view = view_record(g);
    const Vec3 ce = load3(g, view + kEye), ct = load3(g, view + kLookAt);
    const Vec3 e{ease_quarter(ce.x, eye.x), ease_quarter(ce.y, eye.y), ease_quarter(ce.z, eye.z)};
    const Vec3 t{ease_quarter(ct.x, target.x), ease_quarter(ct.y, target.y), ease_quarter(ct.z, target.z)};
    ask_shot(rdram, ctx, sym::look_down_enter_tag, 429, process, 0.0f, e, t);

    if (call(rdram, ctx, sym::player_anim_run_to_end, process, list) != 0) return;
    g.w16(kLookYaw, yaw_between(g.u16(model_yaw_at(g))));
    g.w16(kLookPitch, 0);
    g.w16(kLookPitchBase, 0);
    g.wf32(kLookEaseDivisor, kEaseFar);
    call(rdram, ctx, sym::process_goto, process, sym::look_mode_down_run);
}

// (process, object list) Looking: the stick turns the view from the
// character's eyes, a feeler ahead keeps the eye out of walls, the eye
// approaches sideways by the ease divisor, and the hidden model turns with
// the view. A pending hit, C-down let go, a take-over asked for or the field
// core's state bit cleared ends the mode with the camera behind the player.
void look_mode_down_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + kPlayerMotion + 4 * i, 0.0f);
    g.w8(g.u32(process + kFirstObject) + kVisible, 0);
    if ((g.u16(sym::player_status_flags) & kHitPending) != 0) {
        leave(rdram, ctx, process, sym::companion::func_80379970_1302F80);
        return;
    }
    if ((g.u16(kMainHeld) & kCDown) == 0 || g.u16(kPlayerControlRequest) != 0 ||
        (g.u32(process + kPlayerStateBits) & kLookingOn) == 0) {
        leave(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
        return;
    }
    call(rdram, ctx, sym::player_anim_step, process, list);
    call(rdram, ctx, sym::look_angles_from_stick, kLookYaw, kLookPitch);
    const int32_t yaw = g.s16(kLookYaw), pitch = g.s16(kLookPitch);
    Vec3 eye{}, target{};
    first_person(rdram, ctx, yaw, pitch, eye, target);

    // The feeler ahead of the eye: a wall within its reach pulls the eye back
    // by as much as the feeler reaches past the contact point.
    const double cp = angle_fn(rdram, ctx, sym::angle_cos, pitch);
    const double sp = angle_fn(rdram, ctx, sym::angle_sin, pitch);
    const double cy = angle_fn(rdram, ctx, sym::angle_cos, yaw);
    const double sy = angle_fn(rdram, ctx, sym::angle_sin, yaw);
    const Vec3 tip{static_cast<float>(eye.x + (kFeeler * cp) * cy), static_cast<float>(eye.y + kFeeler * sp),
                   static_cast<float>(eye.z + (kFeeler * cp) * sy)};
    GuestCall probe(rdram, ctx);
    probe.f12(eye.x).f14(eye.y).a(2, f32_bits(eye.z)).a(3, f32_bits(tip.x)).stackf(4, tip.y).stackf(5, tip.z);
    if (probe.call(sym::collision_probe_excl2).v0() != 0) {
        const Vec3 contact = load3(g, kProbeContact);
        eye = {eye.x + (contact.x - tip.x), eye.y + (contact.y - tip.y), eye.z + (contact.z - tip.z)};
    }

    const uint32_t view = view_record(g);
    const float cx = g.f32(view + kEye), cz = g.f32(view + kEye + 8);
    const float gz = eye.z - cz, gx = eye.x - cx;
    if (guest_sqrt(rdram, ctx, gz * gz + gx * gx) < kCloseGap) g.wf32(kLookEaseDivisor, kEaseClose);
    const float divisor = g.f32(kLookEaseDivisor);
    eye.x = cx + (eye.x - cx) / divisor;
    eye.z = cz + (eye.z - cz) / divisor;

    GuestCall readout(rdram, ctx);
    readout.f12(eye.x).f14(eye.y).a(2, f32_bits(eye.z)).a(3, f32_bits(target.x));
    readout.stackf(4, target.y).stackf(5, target.z).call(sym::probe_distance_print);
    ask_shot(rdram, ctx, sym::look_down_run_tag, 523, process, 10.0f, eye, target);
    g.w16(model_yaw_at(g), yaw_between(g.u16(kLookYaw)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(look_mode_down_start, 0x268),
    QV_FN(look_mode_down_run, 0x408))
// clang-format on

}  // namespace game::main::look_down
