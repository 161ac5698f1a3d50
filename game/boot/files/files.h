// Game files: the compressed stream decoders, the file table and its loaders,
// archive items and file attachments, staged loading over frames, and the
// resource slot table that finds resident files by id.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Guest addresses of the routines of this folder.
namespace files_fn {
inline constexpr uint32_t decode_memory = 0x800036D0;
inline constexpr uint32_t decode_stream = 0x80003824;
inline constexpr uint32_t decode_stream_next_byte = 0x80003D3C;
inline constexpr uint32_t decode_stream_refill = 0x80003DB4;
inline constexpr uint32_t decode_staged_next_byte = 0x80003E40;
inline constexpr uint32_t decode_staged_refill = 0x80003EB8;
inline constexpr uint32_t decode_staged = 0x80003F44;
inline constexpr uint32_t load_list_register = 0x80004310;
inline constexpr uint32_t load_list_process = 0x8000433C;
inline constexpr uint32_t file_load_to_shared_block = 0x80004484;
inline constexpr uint32_t file_load_at_cursor = 0x800044BC;
inline constexpr uint32_t staged_load_to_shared_block = 0x800044FC;
inline constexpr uint32_t staged_load_resource = 0x80004560;
inline constexpr uint32_t file_load_resource = 0x800045E8;
inline constexpr uint32_t file_load_registered = 0x80004664;
inline constexpr uint32_t file_load = 0x8000469C;
inline constexpr uint32_t file_load_staged = 0x80004838;
inline constexpr uint32_t file_attachments_load = 0x80004ADC;
inline constexpr uint32_t file_attachments_load_staged = 0x80004BB0;
inline constexpr uint32_t item_load_unpacked = 0x80004D20;
inline constexpr uint32_t item_load_raw = 0x80004EE8;
inline constexpr uint32_t item_rom_location = 0x80004F98;
inline constexpr uint32_t file_rom_offset = 0x8000511C;
inline constexpr uint32_t file_rom_end = 0x80005144;
inline constexpr uint32_t file_unpacked_size = 0x80005170;
inline constexpr uint32_t file_segment = 0x800051A4;
inline constexpr uint32_t resource_address = 0x80005204;
inline constexpr uint32_t resource_pointer = 0x8000522C;

inline constexpr uint32_t resource_table_clear = 0x80016DF0;
inline constexpr uint32_t resource_alloc_shared_block = 0x80016E40;
inline constexpr uint32_t resource_register = 0x80016EAC;
inline constexpr uint32_t resource_register_sized = 0x80016F34;
inline constexpr uint32_t resource_find_free_slot = 0x80016F90;
inline constexpr uint32_t resource_slot_id = 0x80017014;
inline constexpr uint32_t resource_slot_address = 0x8001703C;
inline constexpr uint32_t resource_find_slot = 0x80017064;
inline constexpr uint32_t resource_free_by_id = 0x800170C8;
inline constexpr uint32_t resource_forget_by_id = 0x80017120;
inline constexpr uint32_t resource_free_list = 0x80017164;
inline constexpr uint32_t resource_free_all_except = 0x800171D0;
inline constexpr uint32_t resource_free_all_except_list = 0x80017254;
inline constexpr uint32_t resource_free_shared_block = 0x800172F4;
inline constexpr uint32_t resource_forget_by_address = 0x80017344;
inline constexpr uint32_t resource_set_slot_id = 0x80017384;
inline constexpr uint32_t resource_set_slot_address = 0x800173B8;
inline constexpr uint32_t resource_remove_slot = 0x800173E4;
inline constexpr uint32_t resource_list_has_id = 0x80017480;
inline constexpr uint32_t resource_find_slot_by_address = 0x800174CC;
inline constexpr uint32_t resource_register_counted = 0x8001752C;
inline constexpr uint32_t resource_use_add = 0x80017594;
inline constexpr uint32_t resource_use_release_all = 0x80017608;
inline constexpr uint32_t resource_use_drop = 0x8001769C;
inline constexpr uint32_t resource_count_used = 0x800177BC;
inline constexpr uint32_t resource_use_table_walk = 0x800177F8;
// A second copy of resource_find_slot_by_address in the heap module.
inline constexpr uint32_t resource_find_slot_by_address_copy = 0x8001F5D0;
}  // namespace files_fn

// Routines of other areas that the loaders call.
namespace files_callee {
inline constexpr uint32_t memory_is_expanded = 0x80001060;  // () -> non-zero in the 640 x 480 mode
inline constexpr uint32_t rom_read = 0x80001FE8;            // (cartridge offset, RAM address, size)
inline constexpr uint32_t heap_alloc = 0x8001F290;          // (size) -> block or 0
inline constexpr uint32_t heap_alloc_high = 0x8001F364;     // (size) -> block or 0
inline constexpr uint32_t heap_free = 0x8001F540;           // (block)
inline constexpr uint32_t pic_open = 0x80015420;            // (stream, header) -> header
inline constexpr uint32_t pic_decode = 0x800154A0;          // (stream, destination, header) -> header
// Cache maintenance of the console OS over (address, size); empty operations
// under the runtime.
inline constexpr uint32_t inval_dcache = 0x80028A90;
inline constexpr uint32_t inval_icache = 0x800306C0;
inline constexpr uint32_t writeback_dcache = 0x80030640;
}  // namespace files_callee

// Input stream records: A at 0x8005D010 (decode_stream), B at 0x8005D030
// (decode_staged; the first five fields only).
namespace stream_input {
inline constexpr uint32_t a = 0x8005D010;
inline constexpr uint32_t b = 0x8005D030;
inline constexpr uint32_t next_chunk = 0x00; /* 0x00 */  // u32 cartridge offset of the next chunk to read
inline constexpr uint32_t position = 0x04; /* 0x04 */    // u32 cartridge offset of the byte at the input pointer
inline constexpr uint32_t to_read = 0x08; /* 0x08 */     // s32 bytes not yet read from the cartridge
inline constexpr uint32_t unconsumed = 0x0C; /* 0x0C */  // s32 bytes not yet consumed, minus one
inline constexpr uint32_t buffered = 0x10; /* 0x10 */    // s32 bytes left in the buffer
inline constexpr uint32_t plane = 0x14; /* 0x14 */       // u16 current plane of a multi-plane block (A only)
inline constexpr uint32_t stride = 0x16; /* 0x16 */      // u16 plane stride (A only)
inline constexpr uint32_t buffer_a = 0x80089518;
inline constexpr uint32_t buffer_b = 0x8008B518;
inline constexpr uint32_t buffer_size = 0x2000;
}  // namespace stream_input

// The resumable state of decode_staged.
namespace staged_decode {
inline constexpr uint32_t call_start_out = 0x8008D56C;  // u32 (shared with the staged loader)
inline constexpr uint32_t budget = 0x8008D57C;          // u32 input bytes per call (shared)
inline constexpr uint32_t in = 0x8008D584;              // u32 input pointer into buffer B
inline constexpr uint32_t copy_source = 0x8008D588;     // u32
inline constexpr uint32_t block_end = 0x8008D58C;       // u32 nominal end position of the block
inline constexpr uint32_t token = 0x8008D590;           // u8
inline constexpr uint32_t fill = 0x8008D591;            // u8
inline constexpr uint32_t count = 0x8008D592;           // u16
inline constexpr uint32_t distance = 0x8008D594;        // u16
inline constexpr uint32_t header = 0x8008D598;          // u32
inline constexpr uint32_t busy = 0x8008D59C;            // u8 (shared)
inline constexpr uint32_t window_start = 0x8008D5A0;    // u32
inline constexpr uint32_t out = 0x8008D5A8;             // u32 (shared)
}  // namespace staged_decode

// Block headers of the compressed stream.
inline constexpr uint32_t kBlockLengthMask = 0x0FFFFFFF;
inline constexpr uint32_t kBlockAlign = 16;

// The file table and the loader variables.
namespace files_data {
inline constexpr uint32_t game_file_table = 0x80038FEC;    // 626 u32: bit 31 compressed, bits 30-0 offset
inline constexpr uint32_t file_extent_table = 0x80037C5C;  // record (id - 1): u32 start, u32 end
inline constexpr uint32_t kCompressed = 0x80000000;
inline constexpr uint32_t kOffsetMask = 0x7FFFFFFF;
inline constexpr uint32_t kLastFileId = 624;

inline constexpr uint32_t file_load_cursor = 0x80089470;
inline constexpr uint32_t shared_block = 0x801BBC10;  // game-state word +0x20
inline constexpr uint32_t cart_busy_flag = 0x8008DC18;
inline constexpr uint32_t load_lists = 0x800894F4;  // 8 x u32
inline constexpr uint32_t kLoadListSlots = 8;
inline constexpr uint32_t load_list_count = 0x8008946D;  // u8

// Load-list records: 8 bytes {u32 id word, u32 destination}.
inline constexpr uint32_t kListLast = 0x40000000;
inline constexpr uint32_t kListIdArgMask = 0x0FFFFFFF;
inline constexpr uint32_t kDestNewBlock = 0;
inline constexpr uint32_t kDestSharedBlock = 0xFFFFFFFF;

// Archives and attachments.
inline constexpr uint32_t item_archive_table = 0x800399B8;     // {u16 first item, u16 archive file}
inline constexpr uint32_t item_offset_table = 0x80039A78;      // u32 per item from 0x8000
inline constexpr uint32_t file_segment_table = 0x80037A30;     // {u16 id limit, u16 segment}
inline constexpr uint32_t file_attachment_table = 0x800429B8;  // u32 list address per file
inline constexpr uint32_t kFirstArchiveItem = 0x8000;
inline constexpr uint32_t kItemEnd = 0x8B8A;
inline constexpr uint32_t kItemOffsetMask = 0x00FFFFFF;

// Scratch for large items: a borrowed frame buffer.
inline constexpr uint32_t scratch_frame_index = 0x80089350;  // u16
inline constexpr uint32_t frame_hold = 0x80089354;           // u16
inline constexpr uint32_t kFrameBufferLow = 0x8038F800;
inline constexpr uint32_t kFrameBufferLowSize = 0x25800;
inline constexpr uint32_t kFrameBufferHigh = 0x80400000;
inline constexpr uint32_t kFrameBufferHighSize = 0x100000;
inline constexpr uint32_t kHeapScratchSize = 0x2000;
inline constexpr uint32_t kPicHeaderSize = 0x2C;
inline constexpr uint32_t kPicHeaderPictureSize = 0x0C;
}  // namespace files_data

// Staged loads over frames (shared with the scene code).
namespace staged_load {
inline constexpr uint32_t destination = 0x8008D558;        // u32, 0 = not chosen yet
inline constexpr uint32_t busy = 0x8008D55D;               // u8
inline constexpr uint32_t slice_offset = 0x8008D560;       // u32
inline constexpr uint32_t slice_dest = 0x8008D564;         // u32
inline constexpr uint32_t to_read = 0x8008D568;            // u32
inline constexpr uint32_t spent = 0x8008D56C;              // u32 bytes of this frame's slice
inline constexpr uint32_t attachments_busy = 0x8008D578;   // u8
inline constexpr uint32_t budget = 0x8008D57C;             // u32
inline constexpr uint32_t frame_bytes = 0x8008D580;        // u32, cleared by the main loop
inline constexpr uint32_t attachment_cursor = 0x8008D5A4;  // u32
}  // namespace staged_load

// The resource slot table and the use table.
namespace resource_table {
inline constexpr uint32_t slots = 0x8008DFC0;  // 256 x {u16 id, u16 unused, u32 address}
inline constexpr uint32_t kSlots = 256;
inline constexpr uint32_t kSlotSize = 8;
inline constexpr uint32_t id = 0x0;                /* 0x0 */
inline constexpr uint32_t address = 0x4;           /* 0x4 */
inline constexpr uint32_t kLastRegistrable = 255;  // slot 255 is never filled
inline constexpr uint16_t kEnd = 0xFFFF;
inline constexpr uint16_t kSharedBlockId = 0xFFFE;

inline constexpr uint32_t use_ids = 0x8008E7C0;     // 256 x u16
inline constexpr uint32_t use_counts = 0x8008E9C0;  // 256 x s16
inline constexpr uint32_t use_count = 0x8008D5AC;   // u16 entries in use
inline constexpr uint32_t kUseEntries = 256;

inline constexpr uint32_t slot(uint32_t i) { return slots + i * kSlotSize; }
}  // namespace resource_table

// Compressed stream decoders (decode.cpp).
void decode_memory(uint8_t* rdram, MipsContext* ctx);            // 0x800036D0
void decode_stream(uint8_t* rdram, MipsContext* ctx);            // 0x80003824
void decode_stream_next_byte(uint8_t* rdram, MipsContext* ctx);  // 0x80003D3C
void decode_stream_refill(uint8_t* rdram, MipsContext* ctx);     // 0x80003DB4
void decode_staged_next_byte(uint8_t* rdram, MipsContext* ctx);  // 0x80003E40
void decode_staged_refill(uint8_t* rdram, MipsContext* ctx);     // 0x80003EB8
void decode_staged(uint8_t* rdram, MipsContext* ctx);            // 0x80003F44

// File table and file loads (file_load.cpp).
void load_list_register(uint8_t* rdram, MipsContext* ctx);         // 0x80004310
void load_list_process(uint8_t* rdram, MipsContext* ctx);          // 0x8000433C
void file_load_to_shared_block(uint8_t* rdram, MipsContext* ctx);  // 0x80004484
void file_load_at_cursor(uint8_t* rdram, MipsContext* ctx);        // 0x800044BC
void file_load_resource(uint8_t* rdram, MipsContext* ctx);         // 0x800045E8
void file_load_registered(uint8_t* rdram, MipsContext* ctx);       // 0x80004664
void file_load(uint8_t* rdram, MipsContext* ctx);                  // 0x8000469C
void file_rom_offset(uint8_t* rdram, MipsContext* ctx);            // 0x8000511C
void file_rom_end(uint8_t* rdram, MipsContext* ctx);               // 0x80005144
void file_unpacked_size(uint8_t* rdram, MipsContext* ctx);         // 0x80005170
void resource_address(uint8_t* rdram, MipsContext* ctx);           // 0x80005204
void resource_pointer(uint8_t* rdram, MipsContext* ctx);           // 0x8000522C

// Items and attachments (items.cpp).
void file_attachments_load(uint8_t* rdram, MipsContext* ctx);  // 0x80004ADC
void item_load_unpacked(uint8_t* rdram, MipsContext* ctx);     // 0x80004D20
void item_load_raw(uint8_t* rdram, MipsContext* ctx);          // 0x80004EE8
void item_rom_location(uint8_t* rdram, MipsContext* ctx);      // 0x80004F98
void file_segment(uint8_t* rdram, MipsContext* ctx);           // 0x800051A4

// Staged loads (staged.cpp).
void staged_load_to_shared_block(uint8_t* rdram, MipsContext* ctx);   // 0x800044FC
void staged_load_resource(uint8_t* rdram, MipsContext* ctx);          // 0x80004560
void file_load_staged(uint8_t* rdram, MipsContext* ctx);              // 0x80004838
void file_attachments_load_staged(uint8_t* rdram, MipsContext* ctx);  // 0x80004BB0

// Resource slot table and use counts (resource.cpp).
void resource_table_clear(uint8_t* rdram, MipsContext* ctx);           // 0x80016DF0
void resource_alloc_shared_block(uint8_t* rdram, MipsContext* ctx);    // 0x80016E40
void resource_register(uint8_t* rdram, MipsContext* ctx);              // 0x80016EAC
void resource_register_sized(uint8_t* rdram, MipsContext* ctx);        // 0x80016F34
void resource_find_free_slot(uint8_t* rdram, MipsContext* ctx);        // 0x80016F90
void resource_slot_id(uint8_t* rdram, MipsContext* ctx);               // 0x80017014
void resource_slot_address(uint8_t* rdram, MipsContext* ctx);          // 0x8001703C
void resource_find_slot(uint8_t* rdram, MipsContext* ctx);             // 0x80017064
void resource_free_by_id(uint8_t* rdram, MipsContext* ctx);            // 0x800170C8
void resource_forget_by_id(uint8_t* rdram, MipsContext* ctx);          // 0x80017120
void resource_free_list(uint8_t* rdram, MipsContext* ctx);             // 0x80017164
void resource_free_all_except(uint8_t* rdram, MipsContext* ctx);       // 0x800171D0
void resource_free_all_except_list(uint8_t* rdram, MipsContext* ctx);  // 0x80017254
void resource_free_shared_block(uint8_t* rdram, MipsContext* ctx);     // 0x800172F4
void resource_forget_by_address(uint8_t* rdram, MipsContext* ctx);     // 0x80017344
void resource_set_slot_id(uint8_t* rdram, MipsContext* ctx);           // 0x80017384
void resource_set_slot_address(uint8_t* rdram, MipsContext* ctx);      // 0x800173B8
void resource_remove_slot(uint8_t* rdram, MipsContext* ctx);           // 0x800173E4
void resource_list_has_id(uint8_t* rdram, MipsContext* ctx);           // 0x80017480
void resource_find_slot_by_address(uint8_t* rdram, MipsContext* ctx);  // 0x800174CC, 0x8001F5D0
void resource_register_counted(uint8_t* rdram, MipsContext* ctx);      // 0x8001752C
void resource_use_add(uint8_t* rdram, MipsContext* ctx);               // 0x80017594
void resource_use_release_all(uint8_t* rdram, MipsContext* ctx);       // 0x80017608
void resource_use_drop(uint8_t* rdram, MipsContext* ctx);              // 0x8001769C
void resource_count_used(uint8_t* rdram, MipsContext* ctx);            // 0x800177BC
void resource_use_table_walk(uint8_t* rdram, MipsContext* ctx);        // 0x800177F8

}  // namespace game::boot
