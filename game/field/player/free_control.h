// The player's records as the field overlay's free-control routines see them:
// game_state offsets, the fields of the player's process, its model and pad
// record, and the calls that every step of the handler repeats.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/field_modules.h"
#include "sym/main.h"

namespace game::field::free_control {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kScene = 0x04;
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kCameraObjectPtr = 0xE8;
constexpr uint32_t kPauseBlockA = 0x182, kPauseBlockB = 0x187;
constexpr uint32_t kControlRequest = 0x18E;
constexpr uint32_t kControlState = 0x190;
constexpr uint32_t kPlayerActive = 0x230;
constexpr uint32_t kRunHeading = 0x232;
constexpr uint32_t kProbeAttribute = 0x35A;
constexpr uint32_t kProbeSurface = 0x38C;
constexpr uint32_t kControlSuspended = 0xBA4;
constexpr uint32_t kStatusFlags = 0xEF0;
constexpr uint32_t kButtonArm = 0xEF4;
constexpr uint32_t kFloorType = 0xEF6;
constexpr uint32_t kByteEF7 = 0xEF7;
constexpr uint32_t kCompanionWord = 0xEF8;
constexpr uint32_t kRestingWord54 = 0xEFC;
constexpr uint32_t kPauseResult = 0x1035;

// Process record fields.
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kWork30 = 0x30;
constexpr uint32_t kVelX = 0x40, kVelY = 0x44, kVelZ = 0x48;
constexpr uint32_t kWord54 = 0x54;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kPadPtr = 0x68;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
constexpr uint32_t kCameraEye = 0x30, kCameraLook = 0x3C;

// model_animation: the animation request at +0x1C.
constexpr uint32_t kRequest = 0x1C;
constexpr uint32_t kRequestFrame = 0x04, kRequestFlags = 0x06, kRequestRate = 0x08;

// pad_record fields and buttons.
constexpr uint32_t kPadHeld = 0x02, kPadPressed = 0x04, kPadStickX = 0x06, kPadStickY = 0x08;
constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonZ = 0x2000, kButtonStart = 0x1000;
constexpr uint32_t kButtonR = 0x0010, kButtonCDown = 0x0004, kButtonCLeft = 0x0002, kButtonCRight = 0x0001;

// player_status_flags bits.
constexpr uint32_t kStatusFreeze = 0x0001, kStatusFall = 0x0008, kStatusPause = 0x0010;
constexpr uint32_t kStatusToCompanion = 0x0020, kStatusCompanion = 0x0040, kStatusIdle = 0x0080;
constexpr uint32_t kStatusSlide = 0x0100, kStatusAir = 0x0200, kStatusHang = 0x0400, kStatusMoving = 0x0800;
constexpr uint32_t kStatusHit = 0x1000, kStatusImmune = 0x2000;
constexpr uint32_t kStatusHandlerC = 0x4000, kStatusHandlerB = 0x8000;

// The player's model record (of player_object_ptr).
inline uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel); }

// The sine or cosine of a 13-bit angle.
inline float angle_trig(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(routine).f0();
}

// The signed short turn from one 13-bit angle to another.
inline int32_t angle_turn(int16_t from, int16_t to) {
    int32_t t = static_cast<int16_t>(to - from) & 0x1FFF;
    if ((t & 0x1000) != 0) t -= 0x2000;
    return t;
}

// Moves the player's model a quarter of the way toward the point d behind
// (x, z) along `angle`, and turns its yaw a quarter of the way toward `angle`
// the short way. Answers the point and the model's new x and z.
struct EasedPoint {
    float tx, tz, x, z;
};
inline EasedPoint ease_model_toward(uint8_t* rdram, MipsContext* ctx, float x, float z, float d, int16_t angle) {
    Guest g(rdram, ctx);
    const uint32_t angle_word = static_cast<uint32_t>(static_cast<int32_t>(angle));
    EasedPoint p{};
    p.tx = x - d * angle_trig(rdram, ctx, sym::angle_sin, angle_word);
    p.tz = z - d * angle_trig(rdram, ctx, sym::angle_cos, angle_word);
    const uint32_t model = player_model(g);
    const float mx = g.f32(model + kModelX);
    p.x = static_cast<float>(static_cast<double>(mx) + static_cast<double>(p.tx - mx) * 0.25);
    g.wf32(model + kModelX, p.x);
    const float mz = g.f32(model + kModelZ);
    p.z = static_cast<float>(static_cast<double>(mz) + static_cast<double>(p.tz - mz) * 0.25);
    g.wf32(model + kModelZ, p.z);
    const int16_t yaw = g.s16(model + kModelYaw);
    const double turned = static_cast<double>(yaw) + static_cast<double>(angle_turn(yaw, angle)) * 0.25;
    g.w16(model + kModelYaw, static_cast<uint32_t>(trunc_to_s32(turned)));
    return p;
}

// collision_probe_excl1_hit on the segment (x0, y0, z0) - (x1, y1, z1); 1 on contact.
inline uint32_t probe(uint8_t* rdram, MipsContext* ctx, float x0, float y0, float z0, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
    return c.call(sym::common::collision_probe_excl1_hit).v0();
}

}  // namespace game::field::free_control
