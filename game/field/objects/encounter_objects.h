// The work fields of the field's encounter objects (the roaming enemies and the
// staged encounter objects) and the few steps that their start, set-ups, states
// and encounter start share.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "object_kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::encounter_objects {

// The model, player, camera and spawn record access of the field objects.
using namespace object_kit;

// game_state offsets.
constexpr uint32_t kBattleSource = 0x194;
constexpr uint32_t kEncounterIdWord = 0x3A4;
constexpr uint32_t kEncounterAdvantage = 0x1034;

// process_record fields.
constexpr uint32_t kPrevSibling = 0x04;
constexpr uint32_t kProcessId = 0x10;
constexpr uint32_t kObjectFlags = 0x2C;
constexpr uint32_t kTimer = 0x3C;
constexpr uint32_t kGravity = 0x3E;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kResourceId = 0x72;
constexpr uint32_t kTurnRate = 0x90;
constexpr uint32_t kAlertCountdown = 0x92;  // also the H object's s16 ground gap
constexpr uint32_t kAlert = 0x93;
constexpr uint32_t kFloorHeight = 0x94;  // H object: f32
constexpr uint32_t kRoamTargetX = 0x94, kRoamTargetZ = 0x96;
constexpr uint32_t kRoamRange = 0x9A;
constexpr uint32_t kTerritory = 0x9C;
constexpr uint32_t kGuardMode = 0x9D;
constexpr uint32_t kPartner = 0xA8;
constexpr uint32_t kReach = 0xAE;
constexpr uint32_t kAdvantage = 0xAF;
constexpr uint32_t kFirstState = 0xB0;

// spawn_record fields.
constexpr uint32_t kSpawnActorKind = 0x02;
constexpr uint32_t kSpawnGroupCount = 0x13;
constexpr uint32_t kSpawnKind = 0x18;
constexpr uint32_t kSpawnVariant = 0x19;
constexpr uint32_t kSpawnRange = 0x1A;
constexpr uint32_t kSpawnReach = 0x1B;

// display_object and model record fields.
constexpr uint32_t kObjectVisible = 0x22;
// model_animation: 1 makes the next model_animate_while_active blend to its record.
constexpr uint32_t kChangeWord = 0x78;
// A mask of parts 0 to 20.
constexpr uint32_t kParts0To20 = 0x1FFFFF;

inline void request_change(const Guest& g, uint32_t p) { g.w16(g.u32(p + kAnimation) + kChangeWord, 1); }

inline void copy_record(const Guest& g, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 12; i += 4) g.w32(to + i, g.u32(from + i));
}

inline void goto_state(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, p, handler);
}

// model_set_parts_vec3 with the three words of `vector` on parts 0 to 20.
inline void parts_set_vector(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t vector) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, g.u32(vector)).a(2, g.u32(vector + 4)).a(3, g.u32(vector + 8));
    c.stack(4, kParts0To20).call(sym::model_set_parts_vec3);
}

inline uint32_t animate(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t p) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::model_animate, list, g.u32(p + kAnimation));
}

// model_animate_while_active with the record at `record` and the count.
inline uint32_t animate_while_active(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t p, uint32_t record,
                                     uint32_t count) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, g.u32(p + kAnimation)).a(2, g.u32(record)).a(3, g.u32(record + 4));
    c.stack(4, g.u32(record + 8)).stack(5, count).call(sym::model_animate_while_active);
    return c.v0();
}

// model_get_point_position of point `n` of the process's model into `out`.
inline void encounter_model_point(uint8_t* rdram, MipsContext* ctx, uint32_t out, uint32_t list, uint32_t p,
                                  uint32_t n) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, out).a(1, list).a(2, g.u32(p + kAnimation)).a(3, n).call(sym::model_get_point_position);
}

// One step of field_camera_blend_shot toward the eye `eye` and the look-at
// point at `look` (three f32 at a guest address), the third camera value toward
// `third`; every factor is `k`. Answers its v0.
inline uint32_t encounter_blend_shot(uint8_t* rdram, MipsContext* ctx, uint32_t p, float threshold, float k,
                                     const float eye[3], uint32_t look, float third) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, p).a(1, f32_bits(threshold)).a(2, f32_bits(k)).a(3, f32_bits(eye[0]));
    c.stackf(4, eye[1]).stackf(5, eye[2]).stackf(6, k);
    for (uint32_t i = 0; i < 3; i++) c.stack(7 + i, g.u32(look + 4 * i));
    c.stackf(10, k).stackf(11, third).call(sym::field::field_camera_blend_shot);
    return c.v0();
}

// vec3_rotate_xyz of the vector at `v` about the vertical by `yaw`.
inline void encounter_rotate_yaw(uint8_t* rdram, MipsContext* ctx, uint32_t v, uint32_t yaw) {
    GuestCall c(rdram, ctx);
    c.a(0, 0).a(1, yaw & 0xFFFF).a(2, 0).a(3, v).stack(4, v + 4).stack(5, v + 8).call(sym::vec3_rotate_xyz);
}

// A camera_set_shot of `mode` (1 set, 2 move) with eye and look steps of 3.0
// and the extras 0.0 and `extra`. Answers its v0.
inline uint32_t encounter_set_shot(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t number, uint32_t p,
                                   uint32_t mode, const float eye[3], const float look[3], float extra) {
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, number).a(2, p).a(3, 0).stack(4, mode).stackf(5, 3.0f);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, eye[i]);
    c.stackf(9, 3.0f);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, look[i]);
    c.stackf(13, 0.0f).stackf(14, extra).stack(15, 0xFFFFFFFFu).stack(16, 0xFFFFFFFFu).call(sym::camera_set_shot);
    return c.v0();
}

}  // namespace game::field::encounter_objects
