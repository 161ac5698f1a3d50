// The player's records as the field damage states see them, and the damage
// step that the port's hook wraps.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::companion::damage {

// The damage step of a hit (one frame after the hit entry). The port's hook
// on its address calls it with field_damage_amount set to the amount it wants
// taken; the step reads that global while it runs.
void func_80379F04_1303514(uint8_t* rdram, MipsContext* ctx);

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kScene = 0x04;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kCameraObjectPtr = 0xE8;
constexpr uint32_t kPlayerActive = 0x230;
constexpr uint32_t kProbeSurface = 0x35B;
constexpr uint32_t kRestingWord54 = 0xEFC;

// Player attributes: the gauge.
constexpr uint32_t kGaugeMax = sym::player_attributes + 0x00;
constexpr uint32_t kGaugeNow = sym::player_attributes + 0x02;

// player_status_flags bits.
constexpr uint32_t kStatusPause = 0x0010, kStatusTakeover = 0x0040, kStatusIdle = 0x0080;
constexpr uint32_t kStatusSlide = 0x0100, kStatusHit = 0x1000, kStatusGuard = 0x2000;
constexpr uint32_t kStatusFallout = 0x8000;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kMotion = 0x30;
constexpr uint32_t kVelocity = 0x40;  // x, y, z floats
constexpr uint32_t kStance = 0x54;
constexpr uint32_t kAnimation = 0x5C;

// Work bits (+0x2C) and motion bits (+0x30).
constexpr uint32_t kWorkDrawn = 0x20, kWorkFree = 0x40, kWorkMoved = 0x80;
constexpr uint32_t kMotionMayLand = 0x04, kMotionGroundTest = 0x08;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
constexpr uint32_t kCameraEye = 0x30, kCameraLook = 0x3C;

// model_animation: the current animation record at +0x1C.
constexpr uint32_t kAnimId = 0x1C, kAnimFrame = 0x20, kAnimFlags = 0x22, kAnimRate = 0x24;

constexpr uint32_t kAnimationRecordSize = 12;
constexpr uint32_t kStandingId = 0x1680041;

// The model record of the player's display object.
inline uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel); }

inline uint32_t animation_of(const Guest& g, uint32_t process) { return g.u32(process + kAnimation); }

// One frame of a blend toward the 12-byte animation record at `record`.
inline uint32_t blend_to(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation, uint32_t record,
                         uint32_t frames) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, animation).a(2, g.u32(record)).a(3, g.u32(record + 4));
    c.stack(4, g.u32(record + 8)).stack(5, frames).call(sym::model_animate_ex);
    return c.v0();
}

// Starts the 12-byte animation record at `record` on every part of the model.
inline void start_record_on_parts(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t record) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, g.u32(record)).a(2, g.u32(record + 4)).a(3, g.u32(record + 8));
    c.call(sym::model_set_parts_vec3_18);
}

// Puts the model_animation's current record (its id, frame and rate words) on
// every part of the model.
static_assert(kAnimFrame == kAnimId + 4 && kAnimRate == kAnimId + 8);
inline void start_on_parts(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation) {
    start_record_on_parts(rdram, ctx, list, animation + kAnimId);
}

// Rumble of a hit: a strong one for the classes of a hard push (0-3).
inline void hit_rumble(uint8_t* rdram, MipsContext* ctx, uint32_t hit_class, uint32_t strong_length) {
    if (hit_class < 4) {
        call(rdram, ctx, sym::rumble_timed, 0, 7, strong_length);
    } else {
        call(rdram, ctx, sym::rumble_timed, 0, 3, 5);
    }
}

}  // namespace game::companion::damage
