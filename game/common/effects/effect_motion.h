// What the moving effects (tumbling drift, spiral, orbit, circle sparkle,
// column, pulse, grow and follow) need beyond the common handler steps: the
// looping animation bit, the angle mask, the byte a colour product becomes
// and the placing on a circle of radius 5.
#pragma once

#include <cstdint>

#include "effect_steps.h"
#include "game/kit.h"
#include "sym/boot.h"

namespace game::common::effect {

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
    g.wf32(slot + kSlotX, static_cast<float>(static_cast<double>(cx) + s * kRadius));
    const double c = effect_angle_sine(rdram, ctx, sym::angle_cos, a);
    g.wf32(slot + kSlotZ, static_cast<float>(static_cast<double>(cz) + c * kRadius));
}

}  // namespace game::common::effect
