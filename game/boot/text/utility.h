// Small utilities of the text module that the whole game calls: the angle
// routines and the pause tests.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

namespace utility_fn {
inline constexpr uint32_t angle_sin = 0x8001EAD0;            // (angle) -> f0
inline constexpr uint32_t angle_cos = 0x8001EB64;            // (angle) -> f0
inline constexpr uint32_t angle_asin = 0x8001EBF8;           // (f12 x) -> signed angle -2048..2048
inline constexpr uint32_t angle_acos = 0x8001ED68;           // (f12 x) -> angle 0..4096
inline constexpr uint32_t angle_atan2 = 0x8001EF38;          // (f12 u, f14 v) -> angle from +v towards +u
inline constexpr uint32_t math_sqrtf = 0x8002FC20;           // (f12) -> f0
inline constexpr uint32_t pause_is_enabled = 0x8001F718;     // () -> bit 0 of the pause word
inline constexpr uint32_t process_is_pausable = 0x8001F76C;  // (process) -> bit 0 of its flags
}  // namespace utility_fn

// Quarter-wave sine table: 2049 f32, entry 0x800 = sine of a quarter turn.
inline constexpr uint32_t kSineTable = 0x80044930;
inline constexpr uint32_t kSineTableEntries = 0x801;
// Arctangent table: 2049 s16 right after the sine table; entry i is the
// angle whose tangent is i / 2048.
inline constexpr uint32_t kAngleAtanTable = 0x80046934;
inline constexpr uint32_t kAngleAtanTableEntries = 0x801;
// Doubles below which a magnitude counts as zero in the arcsine and arccosine.
inline constexpr uint32_t kAsinZeroRoot = 0x8004D020;
inline constexpr uint32_t kAsinZeroCosine = 0x8004D028;
inline constexpr uint32_t kAcosZeroRoot = 0x8004D030;
inline constexpr uint32_t kAcosZeroValue = 0x8004D038;
// Angles: 0x2000 units per turn; only the low 13 bits count.
inline constexpr uint32_t kAngleMask = 0x1FFF;

inline constexpr uint32_t kPauseWord = 0x8008D54C;

void angle_sin(uint8_t* rdram, MipsContext* ctx);
void angle_cos(uint8_t* rdram, MipsContext* ctx);
void angle_asin(uint8_t* rdram, MipsContext* ctx);
void angle_acos(uint8_t* rdram, MipsContext* ctx);
void angle_atan2(uint8_t* rdram, MipsContext* ctx);
void pause_is_enabled(uint8_t* rdram, MipsContext* ctx);
void process_is_pausable(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
