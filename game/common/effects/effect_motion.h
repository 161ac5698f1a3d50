// What the moving effects (tumbling drift, spiral, orbit, circle sparkle,
// column, pulse, grow and follow) need beyond the common handler steps: the
// slot record's position, angles, scales, animation and colour fields, the
// display object's shown byte, the byte a colour product becomes and the
// placing on a circle of radius 5.
#pragma once

#include <cstdint>

#include "effect_steps.h"
#include "game/kit.h"
#include "sym/boot.h"

namespace game::common::effect {

constexpr uint32_t kMotionSlotX = 0x04;
constexpr uint32_t kMotionSlotY = 0x08;
constexpr uint32_t kMotionSlotZ = 0x0C;
constexpr uint32_t kMotionSlotAngleX = 0x10;
constexpr uint32_t kMotionSlotAngleY = 0x12;
constexpr uint32_t kMotionSlotAngleZ = 0x14;
constexpr uint32_t kMotionSlotScaleX = 0x18;
constexpr uint32_t kMotionSlotScaleY = 0x1C;
constexpr uint32_t kMotionSlotScaleZ = 0x20;
constexpr uint32_t kMotionSlotAnimFrame = 0x3B;
constexpr uint32_t kMotionSlotAnimCountdown = 0x3C;
constexpr uint32_t kMotionSlotAnimRate = 0x3D;
constexpr uint32_t kMotionSlotAnimMode = 0x3E;
constexpr uint32_t kMotionSlotColor1Alpha = 0x4B;
constexpr uint32_t kMotionObjectShown = 0x22;

constexpr uint16_t kMotionAnimLoops = 0x1;
constexpr uint32_t kMotionAngleMask = 0x1FFF;

// The byte a colour product becomes: truncated toward zero, 255 when that is
// negative, else its low byte.
inline uint8_t motion_alpha_byte(double v) {
    const int32_t t = trunc_to_s32(v);
    return t < 0 ? 255 : static_cast<uint8_t>(t);
}

// Puts the slot's x and z on the circle of radius 5 about (cx, cz) at angle a
// (angle 0 straight along +z).
inline void motion_place_on_circle(uint8_t* rdram, MipsContext* ctx, uint32_t slot, float cx, float cz, int16_t a) {
    constexpr double kRadius = 5.0;
    Guest g(rdram, ctx);
    const double s = effect_angle_sine(rdram, ctx, sym::angle_sin, a);
    g.wf32(slot + kMotionSlotX, static_cast<float>(static_cast<double>(cx) + s * kRadius));
    const double c = effect_angle_sine(rdram, ctx, sym::angle_cos, a);
    g.wf32(slot + kMotionSlotZ, static_cast<float>(static_cast<double>(cz) + c * kRadius));
}

}  // namespace game::common::effect
