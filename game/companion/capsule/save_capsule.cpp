// The save capsule, the player's side: the chain of handlers that walks the
// player into an open capsule, closes it, lights it and refills the gauge,
// runs the save screen, opens the capsule again, walks the player out and hands
// the process back to free control; and the entry after a load that starts the
// player inside the capsule and joins the same way out.
#include "companion/damage/damage.h"

namespace game::companion::capsule {

namespace save_capsule_detail {

using damage::blend_to;
using damage::gs;
using damage::kAnimFlags;
using damage::kAnimFrame;
using damage::kAnimId;
using damage::kAnimRate;
using damage::player_model;

// game_state fields.
constexpr uint32_t kCapsuleCode = 0x06;
constexpr uint32_t kCapsuleId = 0x08;
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kContactPoint = 0x380;

constexpr uint32_t kProcessWork = 0x2C;
constexpr uint32_t kWorkMoved = 0x80;

// Animation ids the chain waits for.
constexpr uint32_t kStandingId = damage::kStandingId;
constexpr uint32_t kWalkId = 0x168003E;
constexpr uint32_t kLieId = 0x1680059;

constexpr uint32_t kResource = 427;
constexpr float kArriveDistance = 3.0f;
constexpr uint32_t kTurnStep = 128;
constexpr uint32_t kHalfTurn = 0x1000;
constexpr uint32_t kInsideEyeAngle = 0x0C00;
constexpr double kInsideEyeDistance = 9.5, kInsideEyeHeight = 17.0;
constexpr double kEyeHeight = 25.0, kLookHeight = 15.0;

// player_status_flags on the way in after a load and on leaving.
constexpr uint32_t kResumeBits = 0xD0, kResumeStatus = 0x80, kLeaveMask = 0xFFAF;

constexpr uint32_t kResumeFrames = 11;
constexpr uint32_t kFadeSteps = 15, kFadeMode = 2;
constexpr uint32_t kCapsuleA = 0x8002, kCapsuleB = 0x8014;
constexpr uint32_t kCapsuleASound = 0x103, kCapsuleBSound = 0x232;
constexpr uint32_t kCapsuleIdBase = 0x8000;

struct Place {
    float x, y, z;
    uint32_t angle;
};

uint32_t capsule_id(const Guest& g) { return g.u16(gs(kCapsuleId)); }

// The capsule's position and angle; v0 of actor_get_position in `found`.
Place capsule_place(uint8_t* rdram, MipsContext* ctx, bool* found = nullptr) {
    Guest g(rdram, ctx);
    GuestFrame buffer(ctx, 16);
    for (uint32_t i = 0; i < 16; i += 4) g.w32(buffer.addr(i), 0);
    const uint32_t r = call(rdram, ctx, sym::actor_get_position, capsule_id(g), buffer.addr());
    if (found != nullptr) *found = r != 0;
    return {g.f32(buffer.addr(0)), g.f32(buffer.addr(4)), g.f32(buffer.addr(8)), g.u16(buffer.addr(12))};
}

uint32_t actor_call(uint8_t* rdram, MipsContext* ctx, uint32_t routine) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, routine, capsule_id(g));
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t animate(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation) {
    return call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF;
}

uint32_t current_id(const Guest& g, uint32_t animation) { return g.u32(animation + kAnimId); }

float angle_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle & 0xFFFF).call(sym::angle_sin).f0();
}
float angle_cos(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle & 0xFFFF).call(sym::angle_cos).f0();
}

float offset(float base, double distance, float factor) {
    return static_cast<float>(static_cast<double>(base) + distance * static_cast<double>(factor));
}
float raised(float base, double height) { return static_cast<float>(static_cast<double>(base) + height); }

struct Shot {
    uint32_t tag, number, mode;
    float eye[3], look[3];
};

void camera_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Shot& s) {
    GuestCall c(rdram, ctx);
    c.a(0, s.tag).a(1, s.number).a(2, process).a(3, s.mode);
    c.stack(4, 1).stackf(5, 10.0f);
    for (uint32_t i = 0; i < 3; i++) c.stackf(6 + i, s.eye[i]);
    c.stackf(9, 10.0f);
    for (uint32_t i = 0; i < 3; i++) c.stackf(10 + i, s.look[i]);
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

// A shot from behind the capsule's angle at eye height 25, looking at 15
// above the capsule, with the eye's distances along x and z read from data.
Shot outside_shot(uint8_t* rdram, MipsContext* ctx, const Place& p, uint32_t tag, uint32_t number, uint32_t mode,
                  uint32_t eye_x, uint32_t eye_z) {
    Guest g(rdram, ctx);
    const float s = angle_sin(rdram, ctx, p.angle);
    const float c = angle_cos(rdram, ctx, p.angle);
    return {tag,
            number,
            mode,
            {offset(p.x, g.D(eye_x), s), raised(p.y, kEyeHeight), offset(p.z, g.D(eye_z), c)},
            {p.x, raised(p.y, kLookHeight), p.z}};
}

void place_player(const Guest& g, const Place& p, uint32_t yaw, bool with_height) {
    const uint32_t model = player_model(g);
    g.wf32(model + damage::kModelX, p.x);
    if (with_height) g.wf32(model + damage::kModelY, p.y);
    g.wf32(model + damage::kModelZ, p.z);
    g.w16(model + damage::kModelYaw, yaw);
}

}  // namespace save_capsule_detail

// (process, list) Stands the player up; once standing and resource 427 is
// granted, opens the capsule.
void save_capsule_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 10);
    if (current_id(g, animation) != kStandingId) return;
    if (call(rdram, ctx, sym::resource_load_gated, process, kResource, 0) == 0) return;
    actor_call(rdram, ctx, sym::actor_link_b_activate);
    go(rdram, ctx, process, sym::companion::save_capsule_wait_open);
}

// (process, list) Waits for the capsule to open.
void save_capsule_wait_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    animate(rdram, ctx, list, animation);
    if (actor_call(rdram, ctx, sym::actor_link_b_flag4) != 0) return;
    g.w32(process + kProcessWork, g.u32(process + kProcessWork) & ~kWorkMoved);
    call(rdram, ctx, sym::model_flags_clear_0300, list, animation + kAnimFlags);
    call(rdram, ctx, sym::model_blend_reset, list, animation);
    go(rdram, ctx, process, sym::companion::save_capsule_approach);
}

// (process, list) Turns toward the capsule and walks up to it; within 3.0 of
// it the player is stopped and starts standing.
void save_capsule_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    const Place p = capsule_place(rdram, ctx);
    call(rdram, ctx, sym::common::object_turn_toward, process, f32_bits(p.x), f32_bits(p.z), kTurnStep);
    const bool arrived = call(rdram, ctx, sym::process_far_from_point, process, f32_bits(p.x), f32_bits(p.z),
                              f32_bits(kArriveDistance)) == 0;
    if (arrived) {
        call(rdram, ctx, sym::model_blend_reset, list, animation);
        blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 5);
    }
    if (current_id(g, animation) == kWalkId) {
        animate(rdram, ctx, list, animation);
    } else {
        blend_to(rdram, ctx, list, animation, sym::companion::capsule_walk_pose, 10);
    }
    if (arrived) go(rdram, ctx, process, sym::companion::save_capsule_arrive);
}

// (process, list) Once standing, closes the capsule and cuts to the shot
// inside it.
void save_capsule_arrive(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 5);
    if (current_id(g, animation) != kStandingId) return;
    actor_call(rdram, ctx, sym::actor_link_b_advance);
    const Place p = capsule_place(rdram, ctx);
    const float s = angle_sin(rdram, ctx, p.angle + kInsideEyeAngle);
    const float c = angle_cos(rdram, ctx, p.angle + kInsideEyeAngle);
    const Shot shot{
        sym::companion::capsule_inside_shot_tag,
        378,
        0,
        {offset(p.x, kInsideEyeDistance, s), raised(p.y, kInsideEyeHeight), offset(p.z, kInsideEyeDistance, c)},
        {p.x, raised(p.y, g.D(sym::companion::capsule_inside_look_height)), p.z}};
    camera_shot(rdram, ctx, process, shot);
    go(rdram, ctx, process, sym::companion::save_capsule_enter);
}

// (process, list) Lays the player in the capsule, facing out, while it
// closes; once closed, lights it and refills the gauge. With no process for
// the light, capsule_light_active goes back to 0 so that the save screen
// still opens.
void save_capsule_enter(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    const Place p = capsule_place(rdram, ctx);
    place_player(g, p, p.angle + kHalfTurn, true);
    if (current_id(g, animation) != kLieId) {
        blend_to(rdram, ctx, list, animation, sym::companion::capsule_lie_pose, 10);
    }
    if (actor_call(rdram, ctx, sym::actor_link_b_flag4) != 0) return;
    g.w8(sym::companion::capsule_light_active, 1);
    g.w16(damage::kGaugeNow, g.u16(damage::kGaugeMax));
    if (call(rdram, ctx, sym::process_create_child, process, sym::companion::capsule_light_descriptor) == 0) {
        g.w8(sym::companion::capsule_light_active, 0);
    }
    go(rdram, ctx, process, sym::companion::save_capsule_settle);
}

// (process, list) Plays the lying pose to its end, then blends to standing.
void save_capsule_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    if (current_id(g, animation) == kStandingId) return;
    if (animate(rdram, ctx, list, animation) == 0) return;
    if (blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 15) == 0) return;
    go(rdram, ctx, process, sym::companion::save_capsule_save_setup);
}

// (process, list) Once the light has finished: prepares the save screen and
// records the capsule's code in the game state.
void save_capsule_save_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::companion::capsule_light_active) != 0) return;
    call(rdram, ctx, sym::save_screen_reset);
    const uint32_t code = sym::companion::capsule_code_table + 2 * (capsule_id(g) - kCapsuleIdBase);
    g.w16(gs(kCapsuleCode), g.u16(code));
    go(rdram, ctx, process, sym::companion::save_capsule_save_screen);
}

// (process, list) One frame of the save screen until it has finished.
void save_capsule_save_screen(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::save_screen_open) == 0) return;
    call(rdram, ctx, sym::message_windows_reset);
    go(rdram, ctx, process, sym::companion::save_capsule_after_save);
}

// (process, list) The shot from outside the capsule after the save.
void save_capsule_after_save(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Place p = capsule_place(rdram, ctx);
    camera_shot(rdram, ctx, process,
                outside_shot(rdram, ctx, p, sym::companion::capsule_after_save_shot_tag, 530, 0,
                             sym::companion::capsule_after_save_eye_x, sym::companion::capsule_after_save_eye_z));
    go(rdram, ctx, process, sym::companion::save_capsule_reopen);
}

// (process, list) Turns the player to the capsule's angle at its x and z and
// opens it.
void save_capsule_reopen(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Place p = capsule_place(rdram, ctx);
    place_player(g, p, p.angle, false);
    actor_call(rdram, ctx, sym::actor_link_b_activate);
    go(rdram, ctx, process, sym::companion::save_capsule_wait_reopen);
}

// (process, list) Waits for the capsule to open.
void save_capsule_wait_reopen(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (actor_call(rdram, ctx, sym::actor_link_b_flag4) != 0) return;
    g.w32(process + kProcessWork, g.u32(process + kProcessWork) & ~kWorkMoved);
    go(rdram, ctx, process, sym::companion::save_capsule_step_out);
}

// (process, list) Blends to walking; once walking, restarts the walk on
// every part from its first frame at rate 1.
void save_capsule_step_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    blend_to(rdram, ctx, list, animation, sym::companion::capsule_walk_pose, 10);
    if (current_id(g, animation) != kWalkId) return;
    g.w16(animation + kAnimFrame, 0);
    g.w16(animation + kAnimFlags, 0);
    g.wf32(animation + kAnimRate, 1.0f);
    damage::start_on_parts(rdram, ctx, list, animation);
    go(rdram, ctx, process, sym::companion::save_capsule_leave);
}

// (process, list) Walks out; at the walk's end releases resource 427, closes
// the capsule, sets the leaving shot (its eye kept in front of any wall
// between it and the capsule), ends the freeze and hands the player back to
// free control.
void save_capsule_leave(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = damage::animation_of(g, process);
    if (animate(rdram, ctx, list, animation) == 0) return;
    call(rdram, ctx, sym::resource_release, kResource);
    actor_call(rdram, ctx, sym::actor_link_b_advance);

    const Place p = capsule_place(rdram, ctx);
    Shot shot = outside_shot(rdram, ctx, p, sym::companion::capsule_leave_shot_tag, 613, 2,
                             sym::companion::capsule_leave_eye_x, sym::companion::capsule_leave_eye_z);
    GuestCall probe(rdram, ctx);
    probe.f12(shot.look[0]).f14(shot.look[1]).a(2, f32_bits(shot.look[2])).a(3, f32_bits(shot.eye[0]));
    probe.stackf(4, shot.eye[1]).stackf(5, shot.eye[2]).call(sym::collision_probe_any);
    if (probe.v0() != 0) {
        for (uint32_t i = 0; i < 3; i++) shot.eye[i] = g.f32(gs(kContactPoint) + 4 * i);
    }
    camera_shot(rdram, ctx, process, shot);

    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & kLeaveMask);
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 5);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::process_set_pausable, g.u32(gs(kLivePtr)));
    go(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

// (process, list) After a load into a capsule: once the capsule exists, puts
// the player in it with the sounds, shot and fade-in of the scene, then waits
// before opening it.
void save_capsule_resume(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kResumeBits);
    bool found = false;
    const Place p = capsule_place(rdram, ctx, &found);
    if (!found) return;

    call(rdram, ctx, sym::sound_channels_restore);
    camera_shot(rdram, ctx, process,
                outside_shot(rdram, ctx, p, sym::companion::capsule_resume_shot_tag, 480, 0,
                             sym::companion::capsule_resume_eye_x, sym::companion::capsule_resume_eye_z));
    place_player(g, p, p.angle, true);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    g.w16(sym::player_status_flags, kResumeStatus);
    g.w16(sym::frame_hold_word, 0);
    GuestCall fade(rdram, ctx);
    fade.a(0, process).a(1, 0).a(2, 0).a(3, 0).stack(4, kFadeSteps).stack(5, 0).stack(6, kFadeMode).stack(7, 0);
    fade.call(sym::fade_start);
    g.w8(sym::companion::capsule_resume_timer, 0);
    const uint32_t id = capsule_id(g);
    if (id == kCapsuleA) {
        call(rdram, ctx, sym::sound_play, kCapsuleASound);
    } else if (id == kCapsuleB) {
        call(rdram, ctx, sym::sound_play, kCapsuleBSound);
    }
    go(rdram, ctx, process, sym::companion::save_capsule_resume_wait);
}

// (process, list) Opens the capsule on the 12th frame.
void save_capsule_resume_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_capsule_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u8(sym::companion::capsule_resume_timer);
    g.w8(sym::companion::capsule_resume_timer, t + 1);
    if (t < kResumeFrames) return;
    actor_call(rdram, ctx, sym::actor_link_b_activate);
    go(rdram, ctx, process, sym::companion::save_capsule_wait_reopen);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(save_capsule_begin, 0xA4),
    QV_FN(save_capsule_wait_open, 0x84),
    QV_FN(save_capsule_approach, 0x118),
    QV_FN(save_capsule_arrive, 0x1C4),
    QV_FN(save_capsule_enter, 0x124),
    QV_FN(save_capsule_settle, 0x98),
    QV_FN(save_capsule_save_setup, 0x64),
    QV_FN(save_capsule_save_screen, 0x44),
    QV_FN(save_capsule_resume, 0x234),
    QV_FN(save_capsule_resume_wait, 0x5C),
    QV_FN(save_capsule_after_save, 0x148),
    QV_FN(save_capsule_reopen, 0x84),
    QV_FN(save_capsule_wait_reopen, 0x58),
    QV_FN(save_capsule_step_out, 0xC0),
    QV_FN(save_capsule_leave, 0x220))
// clang-format on

}  // namespace game::companion::capsule
