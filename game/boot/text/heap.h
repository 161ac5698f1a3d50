// The game heap: one area of guest memory, re-initialised at every mode
// change, handed out first fit from either end. Each block ends in a 16-byte
// trailer; the trailers form an address-ordered, doubly linked list from the
// first trailer at the area's base to the end trailer at its top. Free space
// is the gap between neighbouring blocks.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Fields of heap_descriptor, 16 bytes of boot-segment data.
namespace heap_descriptor {
inline constexpr uint32_t base = 0x0; /* 0x0 */           // u32 area base
inline constexpr uint32_t size = 0x4; /* 0x4 */           // u32 area size
inline constexpr uint32_t first_trailer = 0x8; /* 0x8 */  // u32 (the area base)
inline constexpr uint32_t end_trailer = 0xC; /* 0xC */    // u32 (base + size - 16)
}  // namespace heap_descriptor

// heap_block_trailer, the last 16 bytes of every block.
namespace heap_trailer {
inline constexpr uint32_t start = 0x0; /* 0x0 */  // u32 the address the allocation returned
inline constexpr uint32_t size = 0x4; /* 0x4 */   // u32 block size, trailer included
inline constexpr uint32_t prev = 0x8; /* 0x8 */   // u32 previous trailer (0 for the first)
inline constexpr uint32_t next = 0xC; /* 0xC */   // u32 next trailer (0 for the end trailer)
inline constexpr uint32_t kSize = 16;
}  // namespace heap_trailer

void mem_zero(uint8_t* rdram, MipsContext* ctx);
void heap_init(uint8_t* rdram, MipsContext* ctx);
void heap_alloc(uint8_t* rdram, MipsContext* ctx);
void heap_alloc_high(uint8_t* rdram, MipsContext* ctx);
void heap_repair(uint8_t* rdram, MipsContext* ctx);
void heap_free(uint8_t* rdram, MipsContext* ctx);
void heap_alloc_page_aligned(uint8_t* rdram, MipsContext* ctx);
void heap_alloc_high_page_aligned(uint8_t* rdram, MipsContext* ctx);
void heap_alloc_zeroed(uint8_t* rdram, MipsContext* ctx);
void heap_alloc_high_zeroed(uint8_t* rdram, MipsContext* ctx);
void mem_copy(uint8_t* rdram, MipsContext* ctx);
void heap_verify(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
