// The frames at which animation-tied sounds fall: a stored frame number at the
// animation's normal speed, scaled by the frame scale of the actor's animation
// request and rounded the way the model's frame counter is.
#pragma once

#include <cstdint>

#include "boot/anim/anim_math.h"
#include "game/kit.h"

namespace game::common::sound {

// Animation request fields: u32 id, u16 frame, u16 flags, float frame scale.
constexpr uint32_t kAnimFrameRequestFrame = 4, kAnimFrameRequestFlags = 6, kAnimFrameRequestScale = 8;

// The counter value of frame n with no scaling.
inline uint32_t anim_plain_frame(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::frame_count_scale, n & 0xFFFF) & 0xFFFF;
}

// The counter value of stored frame n at the given frame scale: the single
// product truncated to an unsigned word (products of 2^31 and more keep their
// high bit), its low 16 bits rounded like the counter.
inline uint32_t anim_scaled_frame(uint8_t* rdram, MipsContext* ctx, uint32_t n, float scale) {
    const float product = static_cast<float>(n) * scale;
    return anim_plain_frame(rdram, ctx, boot::anim::to_u32(product) & 0xFFFF);
}

}  // namespace game::common::sound
