// Processes: the game's task records, kept in a tree ordered by priority and
// run once per frame in pre-order by process_run_all.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// process_record: 180 bytes in guest memory, big-endian.
namespace process_record {
inline constexpr uint32_t next = 0x00; /* 0x00 */      // next sibling; on the free list: next free record
inline constexpr uint32_t prev = 0x04; /* 0x04 */      // previous sibling (the first root points to the root sentinel)
inline constexpr uint32_t first_child = 0x08;          /* 0x08 */
inline constexpr uint32_t parent = 0x0C; /* 0x0C */    // 0 for root processes
inline constexpr uint32_t id = 0x10; /* 0x10 */        // word
inline constexpr uint32_t priority = 0x14; /* 0x14 */  // u32, siblings sorted highest first
inline constexpr uint32_t first_handler = 0x18;        /* 0x18 */
inline constexpr uint32_t main_handler = 0x1C; /* 0x1C */  // the process's current state (process_goto)
inline constexpr uint32_t last_handler = 0x20;             /* 0x20 */
inline constexpr uint32_t first_object = 0x24; /* 0x24 */  // chain through display_object::process_next
inline constexpr uint32_t flags = 0x28; /* 0x28 */         // u16, bit 0 = pausable
inline constexpr uint32_t unused_2a = 0x2A; /* 0x2A */     // u16, not written by the engine core
inline constexpr uint32_t work = 0x2C; /* 0x2C */          // 136 bytes, zeroed at creation
inline constexpr uint32_t work_size = 136;
inline constexpr uint32_t size = 0xB4; /* 0xB4 */
static_assert(work + work_size == size);

inline constexpr uint16_t flag_pausable = 0x0001;
}  // namespace process_record

// process_descriptor: 20 bytes, read-only, in an overlay's data.
namespace process_descriptor {
inline constexpr uint32_t id = 0x00;            /* 0x00 */
inline constexpr uint32_t priority = 0x04;      /* 0x04 */
inline constexpr uint32_t first_handler = 0x08; /* 0x08 */
inline constexpr uint32_t main_handler = 0x0C;  /* 0x0C */
inline constexpr uint32_t last_handler = 0x10;  /* 0x10 */
inline constexpr uint32_t size = 0x14;
}  // namespace process_descriptor

// A handler word of 0, or with this bit set, is not called.
inline constexpr uint32_t kHandlerDisabledBit = 0x00800000;
inline constexpr bool handler_is_callable(uint32_t h) { return h != 0 && (h & kHandlerDisabledBit) == 0; }

void process_run_all(uint8_t* rdram, MipsContext* ctx);
void process_system_init(uint8_t* rdram, MipsContext* ctx);
void process_create_root(uint8_t* rdram, MipsContext* ctx);
void process_create_child(uint8_t* rdram, MipsContext* ctx);
void process_destroy(uint8_t* rdram, MipsContext* ctx);
void process_replace(uint8_t* rdram, MipsContext* ctx);
void process_find_in_tree(uint8_t* rdram, MipsContext* ctx);
void process_find_by_id(uint8_t* rdram, MipsContext* ctx);
void process_goto(uint8_t* rdram, MipsContext* ctx);
void process_set_first_handler(uint8_t* rdram, MipsContext* ctx);
void process_set_last_handler(uint8_t* rdram, MipsContext* ctx);
void process_set_priority(uint8_t* rdram, MipsContext* ctx);
void process_alloc_linked(uint8_t* rdram, MipsContext* ctx);
void process_link_by_priority(uint8_t* rdram, MipsContext* ctx);
void process_free_one(uint8_t* rdram, MipsContext* ctx);
void tree_node_unlink(uint8_t* rdram, MipsContext* ctx);
void process_fill(uint8_t* rdram, MipsContext* ctx);
void process_capacity(uint8_t* rdram, MipsContext* ctx);
void process_count_used(uint8_t* rdram, MipsContext* ctx);
void process_count_free(uint8_t* rdram, MipsContext* ctx);
void process_count_free_list(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
