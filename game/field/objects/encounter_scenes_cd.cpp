// Scenes C and D of the staged encounter objects. Scene C: the camera eases
// over the player, cuts beside the object, the object winds up, hops forward,
// the camera cuts to the spawn point at the player's height, the object lands,
// plays its last animation and the battle starts. Scene D: the object turns to
// the player while the camera moves in front of it, then plays its alert
// animation while the camera circles it and drifts outward, and the battle
// starts 51 frames after the animation.
#include "encounter_objects.h"
#include "sym/boot.h"

namespace game::field::encounter_objects {

namespace encounter_scenes_cd {

constexpr uint32_t kCdLookPoint = 6;
constexpr uint32_t kCdShotSideNumber = 1920, kCdShotSpawnNumber = 1970;
constexpr uint32_t kCdShotFrontNumber = 2055, kCdShotOrbitNumber = 2080;
// Scene C: the eye's turn beside the object, the spawn shot's turn (-68).
constexpr uint32_t kCdSideTurn = 0xD55, kCdSpawnTurn = 0xFFBC;
constexpr uint32_t kCdWindUpCount = 10, kCdLeapFrames = 10;
constexpr uint32_t kCdHopGravity = 3;
constexpr uint32_t kCdContactBit = 4;
constexpr uint32_t kCdSoundTiming = 0x70, kCdSoundTimingValue = 3, kCdLandSound = 0x13C;
constexpr uint32_t kCdSharedFrame = 10, kCdBattleFrame = 28;
constexpr uint32_t kCdMotionStatus = 0x30;
constexpr uint32_t kCdVelocity = 0x40;
// Scene D: the turn toward the player a frame, the orbit's countdown, scale
// and turn a frame, and the alert animation's count.
constexpr uint32_t kCdFaceTurn = 0x100;
constexpr uint32_t kCdOrbitFrames = 50;
constexpr float kCdOrbitScale = 1.01f;
constexpr uint32_t kCdOrbitTurn = 0x50;
constexpr uint32_t kCdAlertCount = 10;
constexpr uint32_t kCdShotModeSet = 1, kCdShotModeMove = 2;

void cd_put(const Guest& g, uint32_t v, float x, float y, float z) {
    g.wf32(v, x);
    g.wf32(v + 4, y);
    g.wf32(v + 8, z);
}

}  // namespace encounter_scenes_cd

void field_encounter_c_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    GuestFrame frame(ctx, 40);
    const uint32_t look = frame.addr(0), v = frame.addr(12), w = frame.addr(24);
    encounter_model_point(rdram, ctx, look, list, p, kCdLookPoint);
    const uint32_t player = player_model(g);
    const float k = g.F(sym::field::field_encounter_c_blend_factor);
    const float over[3] = {g.f32(player + kModelX), g.f32(player + kModelY) + 25.0f, g.f32(player + kModelZ)};
    if (encounter_blend_shot(rdram, ctx, p, 0.1f, k, over, look, 50.0f) == 0) return;

    request_change(g, p);
    const uint32_t model = process_model(g, p);
    const uint32_t yaw = g.u16(model + kModelYaw);
    cd_put(g, v, 0.0f, 0.0f, 17.0f);
    encounter_rotate_yaw(rdram, ctx, v, yaw);
    encounter_rotate_yaw(rdram, ctx, v, kCdSideTurn);
    const float eye[3] = {g.f32(v) + g.f32(model + kModelX), g.f32(v + 4) + (g.f32(model + kModelY) + 14.0f),
                          g.f32(v + 8) + g.f32(model + kModelZ)};
    cd_put(g, w, 0.0f, 0.0f, 15.0f);
    encounter_rotate_yaw(rdram, ctx, w, yaw);
    const float at[3] = {g.f32(w) + g.f32(model + kModelX), g.f32(w + 4) + g.f32(model + kModelY),
                         g.f32(w + 8) + g.f32(model + kModelZ)};
    encounter_set_shot(rdram, ctx, sym::field::field_encounter_c_shot_side, kCdShotSideNumber, p, kCdShotModeSet, eye,
                       at, 35.0f);
    goto_state(rdram, ctx, p, sym::field::field_encounter_c_wind_up);
}

void field_encounter_c_wind_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    if (animate_while_active(rdram, ctx, list, p, sym::field::field_encounter_c_wind_up_anim, kCdWindUpCount) == 1) {
        return;
    }
    GuestFrame frame(ctx, 16);
    const uint32_t v = frame.addr(0);
    cd_put(g, v, 0.0f, 0.0f, 1.5f);
    encounter_rotate_yaw(rdram, ctx, v, g.u16(process_model(g, p) + kModelYaw));
    g.w8(p + kGravity, kCdHopGravity);
    cd_put(g, p + kCdVelocity, g.f32(v), 2.0f, g.f32(v + 8));
    g.w16(p + kTimer, kCdLeapFrames);
    goto_state(rdram, ctx, p, sym::field::field_encounter_c_leap);
}

void field_encounter_c_leap(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t c = g.u16(p + kTimer);
    if (c != 0) {
        g.w16(p + kTimer, static_cast<uint16_t>(c - 1));
        return;
    }
    g.w16(p + kTimer, 0xFFFF);
    GuestFrame frame(ctx, 32);
    const uint32_t v = frame.addr(0), s = frame.addr(16);
    cd_put(g, v, 0.0f, 0.0f, 90.0f);
    encounter_rotate_yaw(rdram, ctx, v, g.u16(process_model(g, p) + kModelYaw));
    encounter_rotate_yaw(rdram, ctx, v, kCdSpawnTurn);
    call(rdram, ctx, sym::field::field_spawn_point_get, p, s);
    g.wf32(s + 4, g.f32(player_model(g) + kModelY));
    call(rdram, ctx, sym::vec3_add, v, s, v);
    const float eye[3] = {g.f32(v), g.f32(v + 4) + 6.0f, g.f32(v + 8)};
    const float at[3] = {g.f32(s), g.f32(s + 4) - 2.0f, g.f32(s + 8)};
    encounter_set_shot(rdram, ctx, sym::field::field_encounter_c_shot_spawn, kCdShotSpawnNumber, p, kCdShotModeSet, eye,
                       at, 50.0f);
    call(rdram, ctx, sym::process_parts_unmark, p);
    goto_state(rdram, ctx, p, sym::field::field_encounter_c_land);
}

void field_encounter_c_land(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    animate(rdram, ctx, list, p);
    if ((g.u32(p + kCdMotionStatus) & kCdContactBit) == 0) return;
    request_change(g, p);
    g.w16(p + kTimer, 0);
    g.wf32(p + kCdVelocity, 0.0f);
    g.wf32(p + kCdVelocity + 8, 0.0f);
    goto_state(rdram, ctx, p, sym::field::field_encounter_c_finish);
}

void field_encounter_c_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    if (animate_while_active(rdram, ctx, list, p, sym::field::field_encounter_c_finish_anim, 0) == 1) return;
    if (g.u16(p + kCdSoundTiming) == kCdSoundTimingValue) call(rdram, ctx, sym::sound_play, kCdLandSound);
    animate(rdram, ctx, list, p);
    const uint32_t c = (g.u16(p + kTimer) + 1) & 0xFFFF;
    g.w16(p + kTimer, c);
    if (c == kCdSharedFrame) call(rdram, ctx, sym::field::field_spawn_shared_object);
    if (g.u16(p + kTimer) == kCdBattleFrame) goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
}

void field_encounter_d_face_player(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::process_turn_toward_player, p, kCdFaceTurn);
    GuestFrame frame(ctx, 32);
    const uint32_t look = frame.addr(0), h = frame.addr(16);
    encounter_model_point(rdram, ctx, look, list, p, kCdLookPoint);
    const uint32_t model = process_model(g, p);
    call(rdram, ctx, sym::field::field_heading_vector20, g.u16(model + kModelYaw), h);
    call(rdram, ctx, sym::vec3_set_length, h, f32_bits(25.0f));
    constexpr uint32_t offset = sym::field::field_encounter_camera_offset;
    const float eye[3] = {g.f32(model + kModelX) + g.f32(h) + g.f32(offset),
                          g.f32(model + kModelY) + 8.0f + g.f32(h + 4),
                          g.f32(model + kModelZ) + g.f32(h + 8) + g.f32(offset + 8)};
    const float at[3] = {g.f32(look), g.f32(look + 4), g.f32(look + 8)};
    const uint32_t r = encounter_set_shot(rdram, ctx, sym::field::field_encounter_d_shot_front, kCdShotFrontNumber, p,
                                          kCdShotModeMove, eye, at, 35.0f);
    if (r != 0) return;
    call(rdram, ctx, sym::field::field_object_c_close);
    g.w16(p + kTimer, kCdOrbitFrames);
    request_change(g, p);
    goto_state(rdram, ctx, p, sym::field::field_encounter_d_orbit);
}

void field_encounter_d_orbit(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_scenes_cd;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    GuestFrame frame(ctx, 16);
    const uint32_t look = frame.addr(0);
    encounter_model_point(rdram, ctx, look, list, p, kCdLookPoint);
    const float at[3] = {g.f32(look), g.f32(look + 4), g.f32(look + 8)};
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    const uint32_t camera = camera_record(g);
    for (uint32_t i = 0; i < 3; i++) g.wf32(o + 4 * i, g.f32(camera + kCameraEye + 4 * i) - at[i]);
    call(rdram, ctx, sym::vec3_scale, o, f32_bits(kCdOrbitScale));
    encounter_rotate_yaw(rdram, ctx, o, kCdOrbitTurn);
    const double rise = g.f64(sym::field::field_encounter_d_orbit_rise);
    g.wf32(o, g.f32(o) + at[0]);
    g.wf32(o + 4, static_cast<float>(static_cast<double>(at[1]) + rise + static_cast<double>(g.f32(o + 4))));
    g.wf32(o + 8, g.f32(o + 8) + at[2]);
    const float eye[3] = {g.f32(o), g.f32(o + 4), g.f32(o + 8)};
    encounter_set_shot(rdram, ctx, sym::field::field_encounter_d_shot_orbit, kCdShotOrbitNumber, p, kCdShotModeSet, eye,
                       at, 35.0f);
    if (animate_while_active(rdram, ctx, list, p, sym::field::field_alert_anim, kCdAlertCount) == 1) return;
    animate(rdram, ctx, list, p);
    call(rdram, ctx, sym::field::field_spawn_shared_object);
    const uint32_t c = g.u16(p + kTimer);
    if (c == 0) {
        g.w16(p + kTimer, 0xFFFF);
        goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
    } else {
        g.w16(p + kTimer, static_cast<uint16_t>(c - 1));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_encounter_c_approach, 680),
    QV_FN(field_encounter_c_wind_up, 248),
    QV_FN(field_encounter_c_leap, 416),
    QV_FN(field_encounter_c_land, 116),
    QV_FN(field_encounter_c_finish, 200),
    QV_FN(field_encounter_d_face_player, 360),
    QV_FN(field_encounter_d_orbit, 508))
// clang-format on

}  // namespace game::field::encounter_objects
