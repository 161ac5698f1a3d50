// The picture decoder: the game's compressed pictures ("PIC") expanded into
// RGBA5551 pixels, or 8-bit or 4-bit colour indices with an RGBA5551 palette.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// pic_header: filled by pic_open and pic_decode; all fields 32-bit.
namespace pic_header {
inline constexpr uint32_t width = 0x00;               /* 0x00 */
inline constexpr uint32_t height = 0x04;              /* 0x04 */
inline constexpr uint32_t depth = 0x08; /* 0x08 */    // 4, 8, 15 or 16
inline constexpr uint32_t size = 0x0C; /* 0x0C */     // bytes the caller reserves at the destination
inline constexpr uint32_t kind = 0x10; /* 0x10 */     // pic_kind
inline constexpr uint32_t key = 0x14; /* 0x14 */      // key colour, kNoKey when none
inline constexpr uint32_t stream = 0x18;              /* 0x18 */
inline constexpr uint32_t pixels = 0x1C; /* 0x1C */   // set by pic_decode
inline constexpr uint32_t palette = 0x20; /* 0x20 */  // set by pic_decode for kind 1
inline constexpr uint32_t store = 0x24; /* 0x24 */    // pixel store routine of the depth
inline constexpr uint32_t fetch = 0x28; /* 0x28 */    // pixel fetch routine of the depth
inline constexpr uint32_t record_size = 0x2C;
}  // namespace pic_header

namespace pic_kind {
inline constexpr uint32_t direct = 0;         // depth 15 or 16
inline constexpr uint32_t indexed = 1;        // with a palette after the indices
inline constexpr uint32_t indexed_plain = 2;  // picture type 4: no palette
}  // namespace pic_kind

inline constexpr uint32_t kPicNoKey = 0x80000000;
// Pictures whose decoded size exceeds the console's whole memory are refused.
inline constexpr uint64_t kPicMaxBytes = 0x800000;

// Module state in the boot segment's data and BSS.
namespace pic_state {
inline constexpr uint32_t kBitsLeft = 0x80044084;  // s32: bits still unread in the current byte
inline constexpr uint32_t kCurrentByte = 0x8004408C;
inline constexpr uint32_t kNextByte = 0x8008DFB8;  // address of the next stream byte
inline constexpr uint32_t kWidth = 0x8008DC94;     // s32
inline constexpr uint32_t kHeight = 0x8008DC98;    // s32
inline constexpr uint32_t kKey = 0x8008DC9C;       // s32, kPicNoKey = none
inline constexpr uint32_t kCache = 0x8008DCA8;     // 128 entries {s16 colour, s16 prev, s16 next}
inline constexpr uint32_t kCacheEntries = 128;
inline constexpr uint32_t kCacheEntrySize = 6;
inline constexpr uint32_t kCacheHead = 0x8008DFA8;  // s32: most recently used entry
inline constexpr uint32_t kPixels16 = 0x8008DFAC;
inline constexpr uint32_t kPixels8 = 0x8008DFB0;    // 8-bit and 4-bit index buffer
inline constexpr uint32_t kMarks = 0x8008DFB4;      // one bit per pixel, least significant first
inline constexpr uint32_t kHexDigits = 0x8004C964;  // 16 characters of the key colour's digits
// Frame-buffer scratch.
inline constexpr uint32_t kScratchBufferNumber = 0x80089350;  // u16
inline constexpr uint32_t kFrameHold = 0x80089354;            // u16
inline constexpr uint32_t kFramebufferLow = 0x8038F800;
inline constexpr uint32_t kFramebufferLowSize = 0x25800;
inline constexpr uint32_t kFramebufferHigh = 0x80400000;
inline constexpr uint32_t kFramebufferHighSize = 0x100000;
}  // namespace pic_state

namespace pic_fn {
inline constexpr uint32_t open = 0x80015420;       // (stream, header) -> header
inline constexpr uint32_t decode = 0x800154A0;     // (stream, destination, header) -> header
inline constexpr uint32_t decode_15 = 0x8001559C;  // (stream, destination, header) -> destination
inline constexpr uint32_t decode_16 = 0x80015680;
inline constexpr uint32_t decode_8 = 0x80015798;
inline constexpr uint32_t decode_4 = 0x800158C0;
inline constexpr uint32_t read_palette = 0x80015A64;   // (header, count)
inline constexpr uint32_t parse_header = 0x80015B50;   // (header)
inline constexpr uint32_t decode_direct = 0x80015D9C;  // (header)
inline constexpr uint32_t chain_direct = 0x80015F14;   // (header, x, y, colour)
inline constexpr uint32_t decode_sparse = 0x80016058;  // (header)
inline constexpr uint32_t chain_sparse = 0x800161A0;   // (header, x, y, colour)
inline constexpr uint32_t read_length = 0x800162EC;    // () -> length
inline constexpr uint32_t read_colour = 0x80016340;    // (depth) -> colour
inline constexpr uint32_t cache_init = 0x800163BC;     // ()
inline constexpr uint32_t cache_add = 0x8001643C;      // (stream colour, depth) -> working colour
inline constexpr uint32_t cache_get = 0x80016500;      // (entry, depth) -> working colour
inline constexpr uint32_t get16 = 0x800165CC;          // (header, x, y) -> working colour
inline constexpr uint32_t put15 = 0x80016634;          // (header, x, y, colour)
inline constexpr uint32_t clear_pixel = 0x800166D4;    // (x, y)
inline constexpr uint32_t put16 = 0x80016730;
inline constexpr uint32_t get8 = 0x800167FC;
inline constexpr uint32_t put8 = 0x80016828;
inline constexpr uint32_t get4 = 0x800168C8;
inline constexpr uint32_t put4 = 0x80016950;
inline constexpr uint32_t hex4 = 0x80016A24;           // (four characters) -> value or kPicNoKey
inline constexpr uint32_t apply_key = 0x80016A9C;      // (header)
inline constexpr uint32_t bitset_set = 0x80016B40;     // (pixel index)
inline constexpr uint32_t bitset_test = 0x80016B6C;    // (pixel index) -> 0 or 1
inline constexpr uint32_t scratch_alloc = 0x80016BA0;  // (size, flag address) -> scratch or 0
inline constexpr uint32_t bits_init = 0x80016CB4;      // (stream)
inline constexpr uint32_t bits_read1 = 0x80016CE4;     // () -> bit
inline constexpr uint32_t bits_read = 0x80016D50;      // (count) -> bits
}  // namespace pic_fn

// Outside routines.
namespace pic_deps {
inline constexpr uint32_t heap_alloc = 0x8001F290;
inline constexpr uint32_t heap_free = 0x8001F540;
inline constexpr uint32_t memory_is_expanded = 0x80001060;
}  // namespace pic_deps

void pic_open(uint8_t* rdram, MipsContext* ctx);
void pic_decode(uint8_t* rdram, MipsContext* ctx);
void pic_decode_15(uint8_t* rdram, MipsContext* ctx);
void pic_decode_16(uint8_t* rdram, MipsContext* ctx);
void pic_decode_8(uint8_t* rdram, MipsContext* ctx);
void pic_decode_4(uint8_t* rdram, MipsContext* ctx);
void pic_read_palette(uint8_t* rdram, MipsContext* ctx);
void pic_parse_header(uint8_t* rdram, MipsContext* ctx);
void pic_decode_direct(uint8_t* rdram, MipsContext* ctx);
void pic_chain_direct(uint8_t* rdram, MipsContext* ctx);
void pic_decode_sparse(uint8_t* rdram, MipsContext* ctx);
void pic_chain_sparse(uint8_t* rdram, MipsContext* ctx);
void pic_read_length(uint8_t* rdram, MipsContext* ctx);
void pic_read_colour(uint8_t* rdram, MipsContext* ctx);
void pic_cache_init(uint8_t* rdram, MipsContext* ctx);
void pic_cache_add(uint8_t* rdram, MipsContext* ctx);
void pic_cache_get(uint8_t* rdram, MipsContext* ctx);
void pic_get16(uint8_t* rdram, MipsContext* ctx);
void pic_put15(uint8_t* rdram, MipsContext* ctx);
void pic_clear_pixel(uint8_t* rdram, MipsContext* ctx);
void pic_put16(uint8_t* rdram, MipsContext* ctx);
void pic_get8(uint8_t* rdram, MipsContext* ctx);
void pic_put8(uint8_t* rdram, MipsContext* ctx);
void pic_get4(uint8_t* rdram, MipsContext* ctx);
void pic_put4(uint8_t* rdram, MipsContext* ctx);
void pic_hex4(uint8_t* rdram, MipsContext* ctx);
void pic_apply_key(uint8_t* rdram, MipsContext* ctx);
void bitset_set(uint8_t* rdram, MipsContext* ctx);
void bitset_test(uint8_t* rdram, MipsContext* ctx);
void pic_scratch_alloc(uint8_t* rdram, MipsContext* ctx);
void bits_init(uint8_t* rdram, MipsContext* ctx);
void bits_read1(uint8_t* rdram, MipsContext* ctx);
void bits_read(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
