// The picture decoder: the game's compressed pictures ("PIC") expanded into
// RGBA5551 pixels, or 8-bit or 4-bit colour indices with an RGBA5551 palette.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "sym/boot.h"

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

inline constexpr uint32_t kPicNoKey = 1u << 31;
// Pictures whose decoded size exceeds the console's whole memory are refused.
inline constexpr uint64_t kPicMaxBytes = 0x800000;

// Module state: the words of the boot segment's data and BSS are the pic_*
// data symbols (pic_bits_left, pic_cache, pic_marks, ...).
namespace pic_state {
inline constexpr uint32_t kCacheEntries = 128;  // pic_cache: {s16 colour, s16 prev, s16 next} each
inline constexpr uint32_t kCacheEntrySize = 6;
// Frame-buffer scratch: the buffer number word of the engine block (the frame
// hold word is frame_hold_word).
}  // namespace pic_state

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
