// The two frame display-list buffers (sym::frame_gfx_buffer), their cursors
// in the engine's work block and the graphics task records
// (sym::gfx_task_records, sym::gfx_task_done_words).
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::boot::frame {

// Layout of one frame buffer.
inline constexpr uint32_t kBufferStride = 0x10048;
inline constexpr uint32_t kViewportSlots = 0x10000; /* +0x10000: four 16-byte viewports */
inline constexpr uint32_t kViewportEnd = 0x10040;
inline constexpr uint32_t kMatrixPoolPtr = 0x10040; /* +0x10040: u32 matrix pool address */

// Cursors (the display-list cursor is sym::gfx_dl_cursor).
inline constexpr uint32_t kViewportCursor = sym::system_work + 0x4310;
inline constexpr uint32_t kViewportLimit = sym::system_work + 0x4314;
inline constexpr uint32_t kMatrixCursor = sym::system_work + 0x4318;
inline constexpr uint32_t kMatrixLimit = sym::system_work + 0x431C;
inline constexpr uint32_t kMatrixCount = sym::system_work + 0x90;  // u16

inline constexpr uint32_t kTaskStride = 88;

// The number of the colour image that the loaders borrow as scratch (u16,
// zeroed with the work block and written by nothing else). The frame set-up
// leaves the colour clear out while it is non-zero.
inline constexpr uint32_t kScratchFrameIndex = sym::system_work + 0xA0;

// The three colour images the frames rotate through: 0x25800 bytes apart from
// 0x8038F800, or 0x100000 apart from 0x80400000 when memory is expanded. The
// loaders borrow one as scratch while sym::frame_hold_word holds drawing.
inline constexpr uint32_t color_image_size(bool expanded) { return expanded ? 0x100000 : 0x25800; }
inline constexpr uint32_t color_image_address(bool expanded, uint32_t index) {
    return (expanded ? 0x80400000 : 0x8038F800) + index * color_image_size(expanded);
}

}  // namespace game::boot::frame
