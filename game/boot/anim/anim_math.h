// Conversions the animation code shares: the FPU's truncating conversions and
// the short-way difference of two 13-bit angles.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/kit.h"

namespace game::boot::anim {

// Float to unsigned word by truncation toward zero; a value whose truncation
// is negative gives 0xFFFFFFFF, and so do a NaN and values of 2^32 and more.
inline uint32_t to_u32(double x) {
    if (std::isnan(x)) return 0xFFFFFFFFu;
    const double t = std::trunc(x);
    if (t < 0.0 || t >= 4294967296.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(t);
}

// The difference of two angles reduced to the signed 13-bit range
// -0x1000 .. 0x0FFF, so that an angle turns the shorter way round.
inline int32_t angle_short_delta(uint32_t diff) {
    return static_cast<int32_t>((diff & 0x1000u) ? (diff | 0xFFFFE000u) : (diff & 0x1FFFu));
}

}  // namespace game::boot::anim
