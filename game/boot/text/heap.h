// The game heap: one area of guest memory, re-initialised at every mode
// change, handed out first fit from either end. Each block ends in a 16-byte
// trailer; the trailers form an address-ordered, doubly linked list from the
// first trailer at the area's base to the end trailer at its top. Free space
// is the gap between neighbouring blocks.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

namespace heap_fn {
inline constexpr uint32_t mem_zero = 0x8001F160;         // (address, bytes)
inline constexpr uint32_t heap_init = 0x8001F204;        // (base, size)
inline constexpr uint32_t heap_alloc = 0x8001F290;       // (n) -> block or 0
inline constexpr uint32_t heap_alloc_high = 0x8001F364;  // (n) -> block or 0
inline constexpr uint32_t heap_repair = 0x8001F498;      // (trailer)
inline constexpr uint32_t heap_free = 0x8001F540;        // (block) -> 0 when freed, else the block
}  // namespace heap_fn

// heap_descriptor, 16 bytes of boot-segment data.
namespace heap_descriptor {
inline constexpr uint32_t address = 0x80091BC0;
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

// Alignment mask of block starts (boot-segment data; 7 = 8-byte alignment).
inline constexpr uint32_t kHeapAlignMask = 0x80047940;

void mem_zero(uint8_t* rdram, MipsContext* ctx);         // 0x8001F160
void heap_init(uint8_t* rdram, MipsContext* ctx);        // 0x8001F204
void heap_alloc(uint8_t* rdram, MipsContext* ctx);       // 0x8001F290
void heap_alloc_high(uint8_t* rdram, MipsContext* ctx);  // 0x8001F364
void heap_repair(uint8_t* rdram, MipsContext* ctx);      // 0x8001F498
void heap_free(uint8_t* rdram, MipsContext* ctx);        // 0x8001F540

}  // namespace game::boot
