// Small utilities of the text module that the whole game calls: the angle
// routines and the pause tests.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// angle_sine_table: the quarter wave, 2049 f32, entry 0x800 = sine of a
// quarter turn.
inline constexpr uint32_t kSineTableEntries = 0x801;
// angle_atan_table: 2049 s16 right after the sine table; entry i is the angle
// whose tangent is i / 2048.
inline constexpr uint32_t kAngleAtanTableEntries = 0x801;
// The doubles below which a magnitude counts as zero in the arcsine and
// arccosine are asin_zero_root, asin_zero_cosine, acos_zero_root and
// acos_zero_value.
// Angles: 0x2000 units per turn; only the low 13 bits count.
inline constexpr uint32_t kAngleMask = 0x1FFF;

void angle_sin(uint8_t* rdram, MipsContext* ctx);
void angle_cos(uint8_t* rdram, MipsContext* ctx);
void angle_asin(uint8_t* rdram, MipsContext* ctx);
void angle_acos(uint8_t* rdram, MipsContext* ctx);
void angle_atan2(uint8_t* rdram, MipsContext* ctx);
void pause_is_enabled(uint8_t* rdram, MipsContext* ctx);
void process_is_pausable(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
