// The conversion of a real to an unsigned 16-bit field that the battle's
// formulas share. The game truncates toward zero to an unsigned word and keeps
// its low 16 bits; a real whose truncation is negative, a NaN and a real of
// 2^32 or more have no unsigned word and give 0xFFFF. Rounding (adding 0.5)
// is the caller's.
#pragma once

#include <cstdint>

#include "boot/anim/anim_math.h"

namespace game::battle {

inline uint32_t real_to_u16(double x) { return game::boot::anim::to_u32(x) & 0xFFFFu; }

}  // namespace game::battle
