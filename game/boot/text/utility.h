// Small utilities of the text module that the whole game calls: the angle
// sine and cosine and the pause tests.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

namespace utility_fn {
inline constexpr uint32_t angle_sin = 0x8001EAD0;            // (angle) -> f0
inline constexpr uint32_t angle_cos = 0x8001EB64;            // (angle) -> f0
inline constexpr uint32_t pause_is_enabled = 0x8001F718;     // () -> bit 0 of the pause word
inline constexpr uint32_t process_is_pausable = 0x8001F76C;  // (process) -> bit 0 of its flags
}  // namespace utility_fn

// Quarter-wave sine table: 2049 f32, entry 0x800 = sine of a quarter turn.
inline constexpr uint32_t kSineTable = 0x80044930;
inline constexpr uint32_t kSineTableEntries = 0x801;
// Angles: 0x2000 units per turn; only the low 13 bits count.
inline constexpr uint32_t kAngleMask = 0x1FFF;

inline constexpr uint32_t kPauseWord = 0x8008D54C;

void angle_sin(uint8_t* rdram, MipsContext* ctx);
void angle_cos(uint8_t* rdram, MipsContext* ctx);
void pause_is_enabled(uint8_t* rdram, MipsContext* ctx);
void process_is_pausable(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
