// The guest heap: a constant-time allocator in guest memory above the mods'
// code, serving "dirura_alloc" and "dirura_free" and the mod interface's strings.
#pragma once

#include <cstdint>

#include "dirura/context.h"

struct GuestHeapStats {
    uint32_t capacity;
    uint32_t allocated;
    uint32_t peak;
    uint32_t largest_request;
    uint32_t failed_requests;
};

// Places the heap at the given guest address (rounded up to 16 bytes) up to the
// end of the readable and writable part of guest memory.
void init_heap(uint8_t* rdram, uint32_t address);

// Host-side allocation on the same heap; pointers point into guest memory.
void* heap_alloc(uint8_t* rdram, uint32_t size);
// Frees a block; a pointer that is not a live block of the heap is refused and
// reported. Returns true when the block was freed (or the pointer was null).
bool heap_free(uint8_t* rdram, void* block);

GuestHeapStats heap_stats(uint8_t* rdram);
uint32_t heap_offset();

// a0 = size; v0 = guest address of the block, or 0.
void dirura_alloc(uint8_t* rdram, MipsContext* ctx);
// a0 = guest address of a block, or 0 (ignored).
void dirura_free(uint8_t* rdram, MipsContext* ctx);
