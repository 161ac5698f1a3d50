// Scenes E, F, G and H of the staged encounter objects. E: the object turns
// half a circle toward the player's side while the camera moves over the
// player. F: it turns to the player while the camera eases over the player.
// Both then react with a sound and end in a close-up. G: the object hops
// backward, lands with a sound and ends in its own close-up. H: the object
// waiting above drops in front of the player, lands, and ends in a close-up.
// Every close-up eases the camera in front of the object by the drawn camera
// offset and starts the battle once the last animation and the camera rest.
#include "encounter_objects.h"
#include "sym/boot.h"

namespace game::field::encounter_objects {

namespace encounter_scenes {
// The close-up's camera offset draw, shared with the triggers.
void scenes_draw_camera_offset(uint8_t* rdram, MipsContext* ctx);
}  // namespace encounter_scenes

namespace encounter_scenes_efgh {

constexpr uint32_t kEfghLookPoint = 6, kEfghTopPoint = 1;
constexpr uint32_t kEfghSide = 0x90, kEfghSeen = 0x91, kEfghTurnLeft = 0x92, kEfghTurnStep = 0x98;
constexpr uint32_t kEfghVelocity = 0x40;
constexpr uint32_t kEfghSoundTiming = 0x70;
constexpr uint32_t kEfghReactSoundAt = 34, kEfghLandSoundAt = 51, kEfghLandSound = 0x13C;
constexpr uint32_t kEfghFaceTurn = 0x100;
constexpr uint32_t kEfghHopGravity = 2;
constexpr uint32_t kEfghFallBit = 0x20;
constexpr uint32_t kEfghFallSpeed = 0x44;
constexpr uint32_t kEfghCloseAlertCount = 20, kEfghHAlertCount = 10;
constexpr float kEfghCloseDistance = 22.0f;
constexpr uint32_t kEfghModeSet = 1, kEfghModeMove = 2;
// A look step this large leaves the look-at where it is.
constexpr float kEfghNoStep = 4294967296.0f;

// The fixed columns of a camera_set_shot of these scenes.
struct EfghShot {
    uint32_t tag, number, mode;
    float eye_step, look_step, extra_a, extra_b;
};
constexpr EfghShot kEfghTurnShot{sym::field::field_encounter_e_shot_turn, 2134, kEfghModeMove, 3.0f, 3.0f, 0.0f, 35.0f};
constexpr EfghShot kEfghRetreatShot{
    sym::field::field_encounter_g_shot_retreat, 2272, kEfghModeMove, 3.0f, 3.0f, 3.0f, 50.0f};
constexpr EfghShot kEfghLandShot{sym::field::field_encounter_g_shot_land, 2296, kEfghModeSet, 10.0f, 0.0f, 0.0f, 50.0f};
constexpr EfghShot kEfghFrameShot{
    sym::field::field_encounter_h_shot_frame, 2386, kEfghModeMove, 3.0f, kEfghNoStep, 3.0f, 35.0f};
constexpr EfghShot kEfghFallShot{sym::field::field_encounter_h_shot_fall, 2408, kEfghModeSet, 3.0f, 3.0f, 0.0f, 35.0f};
constexpr EfghShot kEfghLandedShot{
    sym::field::field_encounter_h_shot_landed, 2438, kEfghModeSet, 3.0f, 3.0f, 0.0f, 35.0f};
constexpr EfghShot kEfghCloseShot{
    sym::field::field_encounter_h_shot_close, 2470, kEfghModeMove, 1.0f, 1.0f, 3.0f, 35.0f};

uint32_t efgh_shot(uint8_t* rdram, MipsContext* ctx, uint32_t p, const EfghShot& s, const float eye[3],
                   const float look[3]) {
    GuestCall c(rdram, ctx);
    c.a(0, s.tag).a(1, s.number).a(2, p).a(3, 0).stack(4, s.mode).stackf(5, s.eye_step);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, eye[i]);
    c.stackf(9, s.look_step);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, look[i]);
    c.stackf(13, s.extra_a).stackf(14, s.extra_b).stack(15, 0xFFFFFFFFu).stack(16, 0xFFFFFFFFu);
    return c.call(sym::camera_set_shot).v0();
}

// field_camera_blend_shot with its own factor for the eye, the look-at and the
// third value (35.0).
uint32_t efgh_blend(uint8_t* rdram, MipsContext* ctx, uint32_t p, float threshold, float k_eye, const float eye[3],
                    float k_look, const float look[3], float k_third) {
    GuestCall c(rdram, ctx);
    c.a(0, p).a(1, f32_bits(threshold)).a(2, f32_bits(k_eye)).a(3, f32_bits(eye[0]));
    c.stackf(4, eye[1]).stackf(5, eye[2]).stackf(6, k_look);
    for (unsigned i = 0; i < 3; i++) c.stackf(7 + i, look[i]);
    c.stackf(10, k_third).stackf(11, 35.0f).call(sym::field::field_camera_blend_shot);
    return c.v0();
}

// Point `n` of the object.
void efgh_point(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t p, uint32_t n, float out[3]) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 16);
    const uint32_t v = frame.addr(0);
    encounter_model_point(rdram, ctx, v, list, p, n);
    for (uint32_t i = 0; i < 3; i++) out[i] = g.f32(v + 4 * i);
}

// The player's position raised by `rise`.
void efgh_over_player(const Guest& g, float rise, float out[3]) {
    const uint32_t player = player_model(g);
    out[0] = g.f32(player + kModelX);
    out[1] = g.f32(player + kModelY) + rise;
    out[2] = g.f32(player + kModelZ);
}

// The close-up eye: in front of the object at 22.0, raised by 5.0, moved by
// the drawn camera offset.
void efgh_close_eye(uint8_t* rdram, MipsContext* ctx, uint32_t p, float out[3]) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 16);
    const uint32_t h = frame.addr(0);
    const uint32_t model = process_model(g, p);
    call(rdram, ctx, sym::field::field_heading_vector20, g.u16(model + kModelYaw), h);
    call(rdram, ctx, sym::vec3_set_length, h, f32_bits(kEfghCloseDistance));
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    out[0] = g.f32(model + kModelX) + g.f32(h) + g.f32(o);
    out[1] = g.f32(model + kModelY) + 5.0f + g.f32(h + 4) + g.f32(o + 4);
    out[2] = g.f32(model + kModelZ) + g.f32(h + 8) + g.f32(o + 8);
}

void efgh_play_at(uint8_t* rdram, MipsContext* ctx, const Guest& g, uint32_t p, uint32_t at) {
    if (g.u16(p + kEfghSoundTiming) == at) call(rdram, ctx, sym::sound_play, kEfghLandSound);
}

// The end of an animation before a close-up: the animation change, a fresh
// camera offset and the switch to the close-up `next`.
void efgh_to_close_up(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t next) {
    request_change(Guest(rdram, ctx), p);
    encounter_scenes::scenes_draw_camera_offset(rdram, ctx);
    goto_state(rdram, ctx, p, next);
}

// The close-up of scenes E, F and G with its eye factor `ka` and look factor `kb`.
void efgh_close_up(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t list, uint32_t ka_at, uint32_t kb_at) {
    Guest g(rdram, ctx);
    float look[3], eye[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    efgh_close_eye(rdram, ctx, p, eye);
    const float ka = g.F(ka_at), kb = g.F(kb_at);
    const uint32_t settled = efgh_blend(rdram, ctx, p, 0.01f, ka, eye, kb, look, ka);
    if (animate_while_active(rdram, ctx, list, p, sym::field::field_alert_anim, kEfghCloseAlertCount) == 1) return;
    call(rdram, ctx, sym::field::field_spawn_shared_object);
    if (animate(rdram, ctx, list, p) != 0 && settled == 1) {
        request_change(g, p);
        goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
    }
}

}  // namespace encounter_scenes_efgh

void field_encounter_e_turn_around(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float look[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    const uint32_t left = g.u8(p + kEfghTurnLeft);
    if (g.u8(p + kEfghSeen) == 0 && left != 0) {
        g.w8(p + kEfghTurnLeft, left - 1);
        const uint32_t yaw_at = process_model(g, p) + kModelYaw;
        const uint16_t step = g.u16(p + kEfghTurnStep);
        const uint16_t yaw = g.u16(yaw_at);
        g.w16(yaw_at, static_cast<uint16_t>(g.u8(p + kEfghSide) == 0 ? yaw + step : yaw - step));
    }
    float eye[3];
    efgh_over_player(g, 20.0f, eye);
    if (efgh_shot(rdram, ctx, p, kEfghTurnShot, eye, look) == 0 && g.u8(p + kEfghTurnLeft) == 0) {
        goto_state(rdram, ctx, p, sym::field::field_encounter_ef_react);
    }
}

void field_encounter_f_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float look[3], eye[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    call(rdram, ctx, sym::process_turn_toward_player, p, kEfghFaceTurn);
    efgh_over_player(g, 25.0f, eye);
    const float k = g.F(sym::field::field_encounter_f_blend_factor);
    if (efgh_blend(rdram, ctx, p, 1.0f, k, eye, k, look, k) == 1) {
        goto_state(rdram, ctx, p, sym::field::field_encounter_ef_react);
    }
}

void field_encounter_ef_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float look[3], eye[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    call(rdram, ctx, sym::field::field_object_mark_busy, p);
    efgh_over_player(g, 23.0f, eye);
    efgh_blend(rdram, ctx, p, 0.01f, 0.1f, eye, g.F(sym::field::field_encounter_ef_react_look_factor), look,
               g.F(sym::field::field_encounter_ef_react_third_factor));
    efgh_play_at(rdram, ctx, g, p, kEfghReactSoundAt);
    if (animate(rdram, ctx, list, p) == 0) return;
    efgh_to_close_up(rdram, ctx, p, sym::field::field_encounter_ef_close_up);
}

void field_encounter_ef_close_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    encounter_scenes_efgh::efgh_close_up(rdram, ctx, p, list, sym::field::field_encounter_ef_close_eye_factor,
                                         sym::field::field_encounter_ef_close_look_factor);
}

void field_encounter_g_retreat(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float eye[3], look[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    efgh_over_player(g, 22.0f, eye);
    if (efgh_shot(rdram, ctx, p, kEfghRetreatShot, eye, look) != 0) return;
    call(rdram, ctx, sym::field::field_object_mark_busy, p);
    g.w8(p + kGravity, kEfghHopGravity);
    g.wf32(p + kEfghVelocity + 4, 2.0f);
    const uint32_t yaw = g.u16(process_model(g, p) + kModelYaw);
    GuestCall c(rdram, ctx);
    g.wf32(p + kEfghVelocity + 8, -1.0f * c.a(0, yaw).call(sym::angle_cos).f0());
    g.wf32(p + kEfghVelocity, -1.0f * c.a(0, yaw).call(sym::angle_sin).f0());
    goto_state(rdram, ctx, p, sym::field::field_encounter_g_land);
}

void field_encounter_g_land(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float eye[3], look[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    efgh_over_player(g, 22.0f, eye);
    efgh_shot(rdram, ctx, p, kEfghLandShot, eye, look);
    if (g.u16(p + kEfghSoundTiming) == kEfghLandSoundAt) {
        call(rdram, ctx, sym::sound_play, kEfghLandSound);
        g.wf32(p + kEfghVelocity + 8, 0.0f);
        g.wf32(p + kEfghVelocity, 0.0f);
    }
    if (animate(rdram, ctx, list, p) == 0) return;
    efgh_to_close_up(rdram, ctx, p, sym::field::field_encounter_g_close_up);
}

void field_encounter_g_close_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    encounter_scenes_efgh::efgh_close_up(rdram, ctx, p, list, sym::field::field_encounter_g_close_eye_factor,
                                         sym::field::field_encounter_g_close_look_factor);
}

namespace encounter_scenes_efgh {

// Scene H: the look-at of its shots, above the object's point 1 at the model's
// height + 5.0.
void efgh_over_top(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t p, float out[3]) {
    Guest g(rdram, ctx);
    efgh_point(rdram, ctx, list, p, kEfghTopPoint, out);
    out[1] = g.f32(process_model(g, p) + kModelY) + 5.0f;
}

}  // namespace encounter_scenes_efgh

void field_encounter_h_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    animate(rdram, ctx, list, p);
    float eye[3], look[3];
    efgh_over_top(rdram, ctx, list, p, look);
    efgh_over_player(g, 20.0f, eye);
    if (efgh_shot(rdram, ctx, p, kEfghFrameShot, eye, look) != 0) return;
    // A gap above 150 had its parts' vector reset by the trigger.
    if (call(rdram, ctx, sym::field::field_object_counter_above_150, p) == 0) {
        call(rdram, ctx, sym::field::field_listed_parts_reset_vector);
    }
    g.wf32(p + kEfghFallSpeed, 0.0f);
    goto_state(rdram, ctx, p, sym::field::field_encounter_h_fall);
}

void field_encounter_h_fall(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float eye[3], look[3];
    efgh_over_top(rdram, ctx, list, p, look);
    efgh_over_player(g, 20.0f, eye);
    efgh_shot(rdram, ctx, p, kEfghFallShot, eye, look);
    g.w32(p + kObjectFlags, g.u32(p + kObjectFlags) | kEfghFallBit);
    animate(rdram, ctx, list, p);
    call(rdram, ctx, sym::field::field_object_fall_step, p);
    call(rdram, ctx, sym::process_turn_toward_player, p, kEfghFaceTurn);
    const uint32_t model = process_model(g, p);
    const float floor = g.f32(p + kFloorHeight);
    if (!(g.f32(model + kModelY) < floor)) return;
    call(rdram, ctx, sym::field::field_object_mark_busy, p);
    call(rdram, ctx, sym::sound_play, kEfghLandSound);
    g.wf32(model + kModelY, floor);
    constexpr uint32_t v = sym::field::field_encounter_h_parts_vector;
    call(rdram, ctx, sym::model_set_parts_vec3_18, list, g.u32(v), g.u32(v + 4), g.u32(v + 8));
    request_change(g, p);
    goto_state(rdram, ctx, p, sym::field::field_encounter_h_landed);
}

void field_encounter_h_landed(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float eye[3], look[3];
    efgh_over_player(g, 20.0f, eye);
    const uint32_t camera = camera_record(g);
    for (uint32_t i = 0; i < 3; i++) look[i] = g.f32(camera + kCameraLook + 4 * i);
    efgh_shot(rdram, ctx, p, kEfghLandedShot, eye, look);
    if (animate(rdram, ctx, list, p) == 0) return;
    efgh_to_close_up(rdram, ctx, p, sym::field::field_encounter_h_close_up);
}

void field_encounter_h_close_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_efgh;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    float eye[3], look[3];
    efgh_point(rdram, ctx, list, p, kEfghLookPoint, look);
    call(rdram, ctx, sym::process_turn_toward_player, p, kEfghFaceTurn);
    if (animate_while_active(rdram, ctx, list, p, sym::field::field_alert_anim, kEfghHAlertCount) == 1) return;
    call(rdram, ctx, sym::field::field_spawn_shared_object);
    efgh_close_eye(rdram, ctx, p, eye);
    const uint32_t moving = efgh_shot(rdram, ctx, p, kEfghCloseShot, eye, look);
    if (animate(rdram, ctx, list, p) != 0 && moving == 0) {
        goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_encounter_e_turn_around, 336),
    QV_FN(field_encounter_f_approach, 188),
    QV_FN(field_encounter_ef_react, 344),
    QV_FN(field_encounter_ef_close_up, 404),
    QV_FN(field_encounter_g_retreat, 320),
    QV_FN(field_encounter_g_land, 380),
    QV_FN(field_encounter_g_close_up, 404),
    QV_FN(field_encounter_h_frame, 316),
    QV_FN(field_encounter_h_fall, 416),
    QV_FN(field_encounter_h_landed, 348),
    QV_FN(field_encounter_h_close_up, 432))
// clang-format on

}  // namespace game::field::encounter_objects
