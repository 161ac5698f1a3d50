// The two frame display-list buffers, their cursors and the graphics task records.
#pragma once

#include <cstdint>

namespace game::boot::frame {

inline constexpr uint32_t kBuffers = 0x800692B0;  // two buffers of 0x10048 bytes
inline constexpr uint32_t kBufferStride = 0x10048;
inline constexpr uint32_t kViewportSlots = 0x10000; /* +0x10000: four 16-byte viewports */
inline constexpr uint32_t kViewportEnd = 0x10040;
inline constexpr uint32_t kMatrixPoolPtr = 0x10040; /* +0x10040: u32 matrix pool address */

inline constexpr uint32_t kDlCursor = 0x8008D5BC;
inline constexpr uint32_t kViewportCursor = 0x8008D5C0;
inline constexpr uint32_t kViewportLimit = 0x8008D5C4;
inline constexpr uint32_t kMatrixCursor = 0x8008D5C8;
inline constexpr uint32_t kMatrixLimit = 0x8008D5CC;
inline constexpr uint32_t kMatrixCount = 0x80089340;  // u16
inline constexpr uint32_t kFrameParity = 0x8008934C;  // u16

inline constexpr uint32_t kTaskRecords = 0x8005C3A8;  // three sched_task records
inline constexpr uint32_t kDoneWords = 0x8005C3A0;    // three u16
inline constexpr uint32_t kTaskStride = 88;

}  // namespace game::boot::frame
