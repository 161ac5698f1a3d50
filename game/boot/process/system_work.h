// The engine core's words that the process and display-object system keeps:
// pools, free lists and the matrix buffers. Words with a name of their own
// (the root sentinels, the run loop's words, the walk stacks, the object list)
// are guest symbols; the unnamed fields below are addressed from the block
// `system_work` or from the frame buffers.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::boot::system_work {

// process_ready_marker holds this once the pools exist.
inline constexpr uint32_t kReadyMagic = 0x43781902;

// Matrix buffers of the two frame buffers (each buffer is 0x10048 bytes, its
// matrix pool word at +0x10040).
inline constexpr uint32_t kMatrixBuffer0 = sym::frame_gfx_buffer + 0x10040;            // word
inline constexpr uint32_t kMatrixBuffer1 = sym::frame_gfx_buffer + 0x10048 + 0x10040;  // word
inline constexpr uint32_t kMatricesPerBuffer = sym::system_work + 0x90;                // u16
static_assert(kMatrixBuffer1 == sym::system_work + 0x88);

// Pools.
inline constexpr uint32_t kProcessFreeList = sym::system_work + 0xAC;    // word
inline constexpr uint32_t kObjectFreeList = sym::system_work + 0xB0;     // word
inline constexpr uint32_t kModelRecordCount = sym::system_work + 0xB4;   // u16
inline constexpr uint32_t kSlotRecordCount = sym::system_work + 0xB6;    // u16
inline constexpr uint32_t kModelRecordPool = sym::system_work + 0xB8;    // word
inline constexpr uint32_t kSlotRecordPool = sym::system_work + 0xBC;     // word
inline constexpr uint32_t kModelRecordUseMap = sym::system_work + 0xC0;  // word: one byte per record, 0 free
inline constexpr uint32_t kSlotRecordUseMap = sym::system_work + 0xC4;   // word

// The walk stacks (process_run_stack, process_search_stack,
// object_search_stack) hold 100 words each.
inline constexpr uint32_t kWalkStackEntries = 100;
// process_object_list ends where cart_busy_flag begins.
inline constexpr uint32_t kProcessObjectListEntries = 100;
static_assert(sym::process_object_list + 4 * kProcessObjectListEntries == sym::cart_busy_flag);

}  // namespace game::boot::system_work
