// The player's records as the take-over states see them.
#pragma once

#include <cstdint>

#include "companion/damage/damage.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::companion::takeover {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kScene = 0x04;
constexpr uint32_t kWaitOwner = 0x24;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kTargetX = 0x198, kTargetZ = 0x1A0;
constexpr uint32_t kFrameFlag = 0x230;
constexpr uint32_t kCameraYaw = 0x232;
constexpr uint32_t kContactAttribute = 0x35A;
constexpr uint32_t kContactNormal = 0xEE4;  // x, y, z floats
constexpr uint32_t kKind = 0xEF5;
constexpr uint32_t kOwner = 0xEF8;
constexpr uint32_t kStanceBase = 0xEFC;

// player_status_flags: the take-over is active.
constexpr uint32_t kStatusTakeover = 0x0040;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kVelocity = 0x40;  // x, y, z floats
constexpr uint32_t kStance = 0x54;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kPad = 0x68;

// Work bits (+0x2C).
constexpr uint32_t kWorkFree = 0x40, kWorkStill = 0x80;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kObjectReference = 0x30;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;

// model_animation fields: the word cleared when a take-over ends and the
// current animation record at +0x1C.
constexpr uint32_t kAnimEnded = 0x18;
constexpr uint32_t kAnimId = 0x1C, kAnimFrame = 0x20, kAnimFlags = 0x22, kAnimRate = 0x24;

// pad_record: the control stick.
constexpr uint32_t kStickX = 0x06, kStickY = 0x08;

inline uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel); }

inline void status_clear_takeover(const Guest& g) {
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & ~kStatusTakeover);
}

inline void velocity_zero(const Guest& g, uint32_t process) {
    for (uint32_t i = 0; i < 12; i += 4) g.wf32(process + kVelocity + i, 0.0f);
}

inline float angle_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
}
inline float angle_cos(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
}
inline uint32_t angle_atan2(uint8_t* rdram, MipsContext* ctx, float x, float z) {
    return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
}
inline float square_root(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

// The blend and part-start steps are the ones of the damage reactions.
using damage::blend_to;
using damage::start_record_on_parts;

// Applies the stance word to the player's motion.
inline void stance_apply(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t stance) {
    Guest(rdram, ctx).w32(process + kStance, stance);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
}

inline void go_free_control(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call(rdram, ctx, sym::process_goto, process, sym::field::func_801E5010_10AF0D0);
}

}  // namespace game::companion::takeover
