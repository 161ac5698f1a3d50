// Game files: the compressed stream decoders, the file table and its loaders,
// archive items and file attachments, staged loading over frames, and the
// resource slot table that finds resident files by id.
//
// The tables and variables named here are guest symbols (sym::game_file_table,
// sym::stream_input_a, sym::resource_slots, ...); the constants below are the
// fields inside them.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "game/kit.h"

namespace game::boot {

// Fields of the input stream records: sym::stream_input_a (decode_stream,
// reading through sym::stream_buffer_a) and sym::stream_input_b
// (decode_staged, through sym::stream_buffer_b; the first five fields only).
namespace stream_input {
inline constexpr uint32_t next_chunk = 0x00; /* 0x00 */  // u32 cartridge offset of the next chunk to read
inline constexpr uint32_t position = 0x04; /* 0x04 */    // u32 cartridge offset of the byte at the input pointer
inline constexpr uint32_t to_read = 0x08; /* 0x08 */     // s32 bytes not yet read from the cartridge
inline constexpr uint32_t unconsumed = 0x0C; /* 0x0C */  // s32 bytes not yet consumed, minus one
inline constexpr uint32_t buffered = 0x10; /* 0x10 */    // s32 bytes left in the buffer
inline constexpr uint32_t plane = 0x14; /* 0x14 */       // u16 current plane of a multi-plane block (A only)
inline constexpr uint32_t stride = 0x16; /* 0x16 */      // u16 plane stride (A only)
inline constexpr uint32_t buffer_size = 0x2000;
}  // namespace stream_input

// The resumable state of decode_staged, inside the staged-load variables.
namespace staged_decode {
inline constexpr uint32_t call_start_out = sym::staged_load_state + 0x1C;  // u32 (shared with the staged loader)
inline constexpr uint32_t budget = sym::staged_load_state + 0x2C;          // u32 input bytes per call (shared)
inline constexpr uint32_t in = sym::staged_load_state + 0x34;              // u32 input pointer into buffer B
inline constexpr uint32_t copy_source = sym::staged_load_state + 0x38;     // u32
inline constexpr uint32_t block_end = sym::staged_load_state + 0x3C;       // u32 nominal end position of the block
inline constexpr uint32_t token = sym::staged_load_state + 0x40;           // u8
inline constexpr uint32_t fill = sym::staged_load_state + 0x41;            // u8
inline constexpr uint32_t count = sym::staged_load_state + 0x42;           // u16
inline constexpr uint32_t distance = sym::staged_load_state + 0x44;        // u16
inline constexpr uint32_t header = sym::staged_load_state + 0x48;          // u32
inline constexpr uint32_t busy = sym::staged_load_state + 0x4C;            // u8 (shared)
inline constexpr uint32_t window_start = sym::staged_load_state + 0x50;    // u32
inline constexpr uint32_t out = sym::staged_load_state + 0x58;             // u32 (shared)
}  // namespace staged_decode

// Block headers of the compressed stream.
inline constexpr uint32_t kBlockLengthMask = 0x0FFFFFFF;
inline constexpr uint32_t kBlockAlign = 16;

// The file table and the loader variables.
namespace files_data {
// sym::game_file_table: 626 u32, bit 31 compressed, bits 30-0 offset;
// sym::file_extent_table: record (id - 1) of u32 start, u32 end.
inline constexpr uint32_t kCompressed = 1u << 31;
inline constexpr uint32_t kOffsetMask = 0x7FFFFFFF;
inline constexpr uint32_t kLastFileId = 624;

inline constexpr uint32_t shared_block = sym::game_state + 0x20;  // u32 the shared load block
inline constexpr uint32_t kLoadListSlots = 8;                     // u32 slots of sym::load_lists

// Load-list records: 8 bytes {u32 id word, u32 destination}.
inline constexpr uint32_t kListLast = 0x40000000;
inline constexpr uint32_t kListIdArgMask = 0x0FFFFFFF;
inline constexpr uint32_t kDestNewBlock = 0;
inline constexpr uint32_t kDestSharedBlock = 0xFFFFFFFF;

// Archives and attachments: sym::item_archive_table {u16 first item, u16
// archive file}, sym::item_offset_table (u32 per item from 0x8000),
// sym::file_segment_table {u16 id limit, u16 segment} and
// sym::file_attachment_table (u32 list address per file).
inline constexpr uint32_t kFirstArchiveItem = 0x8000;
inline constexpr uint32_t kItemEnd = 0x8B8A;
inline constexpr uint32_t kItemOffsetMask = 0x00FFFFFF;

// Scratch for large items: a borrowed frame buffer, chosen by a word of the
// engine's work area, while sym::frame_hold_word holds drawing.
inline constexpr uint32_t kHeapScratchSize = 0x2000;
inline constexpr uint32_t kPicHeaderSize = 0x2C;
inline constexpr uint32_t kPicHeaderPictureSize = 0x0C;
}  // namespace files_data

// Staged loads over frames: fields of sym::staged_load_state (shared with
// the scene code).
namespace staged_load {
inline constexpr uint32_t destination = sym::staged_load_state + 0x08;        // u32, 0 = not chosen yet
inline constexpr uint32_t busy = sym::staged_load_state + 0x0D;               // u8
inline constexpr uint32_t slice_offset = sym::staged_load_state + 0x10;       // u32
inline constexpr uint32_t slice_dest = sym::staged_load_state + 0x14;         // u32
inline constexpr uint32_t to_read = sym::staged_load_state + 0x18;            // u32
inline constexpr uint32_t spent = sym::staged_load_state + 0x1C;              // u32 bytes of this frame's slice
inline constexpr uint32_t attachments_busy = sym::staged_load_state + 0x28;   // u8
inline constexpr uint32_t budget = sym::staged_load_state + 0x2C;             // u32
inline constexpr uint32_t frame_bytes = sym::staged_load_state + 0x30;        // u32, cleared by the main loop
inline constexpr uint32_t attachment_cursor = sym::staged_load_state + 0x54;  // u32
}  // namespace staged_load

// The resource slot table (sym::resource_slots) and the use table.
namespace resource_table {
inline constexpr uint32_t kSlots = 256;  // {u16 id, u16 unused, u32 address}
inline constexpr uint32_t kSlotSize = 8;
inline constexpr uint32_t id = 0x0;                /* 0x0 */
inline constexpr uint32_t address = 0x4;           /* 0x4 */
inline constexpr uint32_t kLastRegistrable = 255;  // slot 255 is never filled
inline constexpr uint16_t kEnd = 0xFFFF;
inline constexpr uint16_t kSharedBlockId = 0xFFFE;

inline constexpr uint32_t use_ids = sym::resource_use_table;             // 256 x u16
inline constexpr uint32_t use_counts = sym::resource_use_table + 0x200;  // 256 x s16
inline constexpr uint32_t use_count = sym::system_work + 0x42FC;         // u16 entries in use
inline constexpr uint32_t kUseEntries = 256;

inline constexpr uint32_t slot(uint32_t i) { return sym::resource_slots + i * kSlotSize; }
}  // namespace resource_table

// Compressed stream decoders (decode.cpp).
void decode_memory(uint8_t* rdram, MipsContext* ctx);
void decode_stream(uint8_t* rdram, MipsContext* ctx);
void decode_stream_next_byte(uint8_t* rdram, MipsContext* ctx);
void decode_stream_refill(uint8_t* rdram, MipsContext* ctx);
void decode_staged_next_byte(uint8_t* rdram, MipsContext* ctx);
void decode_staged_refill(uint8_t* rdram, MipsContext* ctx);
void decode_staged(uint8_t* rdram, MipsContext* ctx);

// File table and file loads (file_load.cpp).
void load_list_register(uint8_t* rdram, MipsContext* ctx);
void load_list_process(uint8_t* rdram, MipsContext* ctx);
void file_load_to_shared_block(uint8_t* rdram, MipsContext* ctx);
void file_load_at_cursor(uint8_t* rdram, MipsContext* ctx);
void file_load_resource(uint8_t* rdram, MipsContext* ctx);
void file_load_registered(uint8_t* rdram, MipsContext* ctx);
void file_load(uint8_t* rdram, MipsContext* ctx);
void file_rom_offset(uint8_t* rdram, MipsContext* ctx);
void file_rom_end(uint8_t* rdram, MipsContext* ctx);
void file_unpacked_size(uint8_t* rdram, MipsContext* ctx);
void resource_address(uint8_t* rdram, MipsContext* ctx);
void resource_pointer(uint8_t* rdram, MipsContext* ctx);

// Items and attachments (items.cpp).
void file_attachments_load(uint8_t* rdram, MipsContext* ctx);
void item_load_unpacked(uint8_t* rdram, MipsContext* ctx);
void item_load_raw(uint8_t* rdram, MipsContext* ctx);
void item_rom_location(uint8_t* rdram, MipsContext* ctx);
void file_segment(uint8_t* rdram, MipsContext* ctx);

// Staged loads (staged.cpp).
void staged_load_to_shared_block(uint8_t* rdram, MipsContext* ctx);
void staged_load_resource(uint8_t* rdram, MipsContext* ctx);
void file_load_staged(uint8_t* rdram, MipsContext* ctx);
void file_attachments_load_staged(uint8_t* rdram, MipsContext* ctx);

// Resource slot table and use counts (resource.cpp).
void resource_table_clear(uint8_t* rdram, MipsContext* ctx);
void resource_alloc_shared_block(uint8_t* rdram, MipsContext* ctx);
void resource_register(uint8_t* rdram, MipsContext* ctx);
void resource_register_sized(uint8_t* rdram, MipsContext* ctx);
void resource_find_free_slot(uint8_t* rdram, MipsContext* ctx);
void resource_slot_id(uint8_t* rdram, MipsContext* ctx);
void resource_slot_address(uint8_t* rdram, MipsContext* ctx);
void resource_find_slot(uint8_t* rdram, MipsContext* ctx);
void resource_free_by_id(uint8_t* rdram, MipsContext* ctx);
void resource_forget_by_id(uint8_t* rdram, MipsContext* ctx);
void resource_free_list(uint8_t* rdram, MipsContext* ctx);
void resource_free_all_except(uint8_t* rdram, MipsContext* ctx);
void resource_free_all_except_list(uint8_t* rdram, MipsContext* ctx);
void resource_free_shared_block(uint8_t* rdram, MipsContext* ctx);
void resource_forget_by_address(uint8_t* rdram, MipsContext* ctx);
void resource_set_slot_id(uint8_t* rdram, MipsContext* ctx);
void resource_set_slot_address(uint8_t* rdram, MipsContext* ctx);
void resource_remove_slot(uint8_t* rdram, MipsContext* ctx);
void resource_list_has_id(uint8_t* rdram, MipsContext* ctx);
void resource_find_slot_by_address(uint8_t* rdram, MipsContext* ctx);  // also at func_8001F5D0_201D0
void resource_register_counted(uint8_t* rdram, MipsContext* ctx);
void resource_use_add(uint8_t* rdram, MipsContext* ctx);
void resource_use_release_all(uint8_t* rdram, MipsContext* ctx);
void resource_use_drop(uint8_t* rdram, MipsContext* ctx);
void resource_count_used(uint8_t* rdram, MipsContext* ctx);
void resource_use_table_walk(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
