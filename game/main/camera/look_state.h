// The look state: the angles and the copy of the camera that the held-button
// look modes and the camera take-over share, in one block of the main
// segment's memory.
#pragma once

#include "camera_mode.h"

namespace game::main::camera {

inline constexpr uint32_t kLookYaw = sym::look_state + 0x00;          // s16
inline constexpr uint32_t kLookPitch = sym::look_state + 0x02;        // s16, -2047..2047
inline constexpr uint32_t kLookRoll = sym::look_state + 0x04;         // s16
inline constexpr uint32_t kLookCameraYaw = sym::look_state + 0x06;    // s16
inline constexpr uint32_t kLookPitchBase = sym::look_state + 0x08;    // s16
inline constexpr uint32_t kLookStateEye = sym::look_state + 0x0C;     // float x3
inline constexpr uint32_t kLookStateAt = sym::look_state + 0x18;      // float x3
inline constexpr uint32_t kLookDistance = sym::look_state + 0x24;     // float
inline constexpr uint32_t kLookEaseDivisor = sym::look_state + 0x28;  // float

// Player data the look modes read and write.
inline constexpr uint32_t kLookVerticalSign = gs(0x18);  // s8: 1 or -1
inline constexpr uint32_t kStickX = gs(0xA2), kStickY = gs(0xA4);
inline constexpr uint32_t kPlayerControlRequest = gs(0x18E);
inline constexpr uint32_t kModelYaw = 0x12;
// Process fields of the player's field process.
inline constexpr uint32_t kPlayerStateBits = 0x30, kPlayerMotion = 0x40, kAnimRecord = 0x5C;
inline constexpr uint32_t kAnimId = 0x1C;
// Status bits of the player: a hit is pending; the timed status.
inline constexpr uint32_t kHitPending = 0x1000, kTimedStatus = 0x2000;

}  // namespace game::main::camera
