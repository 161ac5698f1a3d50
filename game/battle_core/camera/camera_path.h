// Camera paths of the move cameras: the request every path service takes
// (move_camera_path), the path record an entry of the model table points to,
// and the 32-byte frame that is read from the cartridge and sampled.
// Offsets are from the start of the record named; data is big-endian.
#pragma once

#include <cstdint>

namespace game::battle_core::camera_path {

// Request (move_camera_path).
inline constexpr uint32_t kRequestId = 0x00;     // u16: model-table id of the path
inline constexpr uint32_t kRequestIndex = 0x02;  // u16: entry index of the path
inline constexpr uint32_t kRequestTick = 0x04;   // u16: tick counter
inline constexpr uint32_t kRequestSpeed = 0x08;  // f32: the path lasts speed x tick rate ticks

// Model-table record of a path's id: header (first u16 the file id) and the
// entry array (a word per entry index).
inline constexpr uint32_t kTableHeader = 0x00, kTableEntries = 0x04;

// camera_path record.
inline constexpr uint32_t kPathFrame0 = 0x00;  // u32: file offset of frame 0 (low 24 bits used)
inline constexpr uint32_t kPathMaxX = 0x04, kPathMaxY = 0x08, kPathMaxZ = 0x0C;  // f32
inline constexpr uint32_t kPathMinX = 0x10, kPathMinY = 0x14, kPathMinZ = 0x18;  // f32
inline constexpr uint32_t kPathFrameCount = 0x1C;                                // u16
inline constexpr uint32_t kPathRate = 0x1E;  // u16: bit 15 a flag for the caller, bits 0-14 tick rate
inline constexpr uint32_t kPathFlag = 0x8000, kPathRateMask = 0x7FFF;
inline constexpr uint32_t kFileOffsetMask = 0xFFFFFF;

// camera_path_frame: seven floats, then a 13-bit angle.
inline constexpr uint32_t kFrameSize = 32;
inline constexpr uint32_t kFrameFloats = 7;
inline constexpr uint32_t kFrameEyeX = 0x00, kFrameEyeY = 0x04, kFrameEyeZ = 0x08;
inline constexpr uint32_t kFrameLookX = 0x0C, kFrameLookY = 0x10, kFrameLookZ = 0x14;
inline constexpr uint32_t kFrameShotValue = 0x18;  // f32 passed on to the shot
inline constexpr uint32_t kFrameAngle = 0x1C;      // s16
inline constexpr uint32_t kFrameTail = 0x1E;       // 2 bytes

}  // namespace game::battle_core::camera_path
