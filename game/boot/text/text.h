// The game's on-screen text: ten text windows (coloured boxes) and 28 text
// slots (one line of text each, drawn into a 4-bit texture that two slots
// share), the glyph attributes of the next glyph placed, the fonts and the
// 40 debug text lines. Callers write the pool records and set their changed
// flag; each pool's process copies changed records into its display objects
// once per frame.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "game/kit.h"

namespace game::boot {

// text_window: ten 20-byte records.
namespace text_window {
inline constexpr uint32_t changed = 0x00; /* 0x00 */       // u8: 1 = copy at the next frame
inline constexpr uint32_t x = 0x02; /* 0x02 */             // s16, 2000 = centred
inline constexpr uint32_t y = 0x04;                        /* 0x04 */
inline constexpr uint32_t fill = 0x06; /* 0x06 */          // u8 red, green, blue, alpha
inline constexpr uint32_t border = 0x0A; /* 0x0A */        // u8 red, green, blue, alpha
inline constexpr uint32_t width = 0x0E; /* 0x0E */         // u16
inline constexpr uint32_t height = 0x10; /* 0x10 */        // u16
inline constexpr uint32_t border_width = 0x12; /* 0x12 */  // u16
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kCount = 10;
inline constexpr uint32_t record(uint32_t n) { return sym::text_window + kSize * n; }
}  // namespace text_window

// The box type data a window's display object points to.
namespace box_data {
inline constexpr uint32_t x = 0x00;                  /* 0x00 */
inline constexpr uint32_t y = 0x02;                  /* 0x02 */
inline constexpr uint32_t fill = 0x04; /* 0x04 */    // u8 red, green, blue, alpha
inline constexpr uint32_t border = 0x08; /* 0x08 */  // u8 red, green, blue, alpha
inline constexpr uint32_t width = 0x0C;              /* 0x0C */
inline constexpr uint32_t height = 0x0E;             /* 0x0E */
inline constexpr uint32_t border_width = 0x10;       /* 0x10 */
}  // namespace box_data

// text_slot: 28 records of 282 bytes.
namespace text_slot {
inline constexpr uint32_t changed = 0x00; /* 0x00 */     // u8
inline constexpr uint32_t shown = 0x01; /* 0x01 */       // u8
inline constexpr uint32_t x = 0x02;                      /* 0x02 */
inline constexpr uint32_t y = 0x04;                      /* 0x04 */
inline constexpr uint32_t wait = 0x06; /* 0x06 */        // u16 initial wait count
inline constexpr uint32_t attributes = 0x08; /* 0x08 */  // text_slot_attributes, 10 bytes; +0 the tag
inline constexpr uint32_t glyphs = 0x12; /* 0x12 */      // 33 glyph_record of 8 bytes
inline constexpr uint32_t kAttributesSize = 10;
inline constexpr uint32_t kGlyphSize = 8;
inline constexpr uint32_t kMaxGlyphs = 32;  // the 33rd record holds the end marker
inline constexpr uint8_t kEndMarker = 255;
inline constexpr uint32_t kSize = 282;
inline constexpr uint32_t kCount = 28;
inline constexpr uint32_t record(uint32_t n) { return sym::text_slot + kSize * n; }
// x that centres a line or box on the 320-wide screen; from kCentreOn up a
// line is centred on x - 1000.
inline constexpr int32_t kCentre = 2000;
inline constexpr int32_t kCentreOn = 841;
inline constexpr int32_t kCentreOffset = 1000;
}  // namespace text_slot

// The slot textures: 14 of 256 x 14 texels at 4 bits, 128 bytes a row, each
// shared by slots 2k (upper two bits of every texel) and 2k + 1 (lower two);
// their copy areas, 3584 bytes each, follow them.
namespace slot_texture {
inline constexpr uint32_t kBytes = 1792;
inline constexpr uint32_t kCopyBytes = 3584;
inline constexpr uint32_t kCount = 14;
inline constexpr uint32_t kRowBytes = 128;
inline constexpr uint32_t kWidth = 256;
inline constexpr uint32_t kBase = sym::text_slot_textures;
static_assert(kBase + kCount * kBytes == sym::text_slot_copy_areas);
inline constexpr uint32_t texture(uint32_t slot) { return kBase + kBytes * (slot / 2); }
inline constexpr uint32_t copy_area(uint32_t slot) { return sym::text_slot_copy_areas + kCopyBytes * (slot / 2); }
}  // namespace slot_texture

// The text-slot type data a slot's display object points to.
namespace slot_data {
inline constexpr uint32_t x = 0x00;                   /* 0x00 */
inline constexpr uint32_t y = 0x02;                   /* 0x02 */
inline constexpr uint32_t reset_4 = 0x04; /* 0x04 */  // u8
inline constexpr uint32_t reset_6 = 0x06; /* 0x06 */  // s16
inline constexpr uint32_t wait = 0x08; /* 0x08 */     // u16
inline constexpr uint32_t frame = 0x0A; /* 0x0A */    // u8 frame counter
inline constexpr uint32_t plane = 0x0B; /* 0x0B */    // u8: 0 upper bits, 1 lower bits
inline constexpr uint32_t texture = 0x0C;             /* 0x0C */
inline constexpr uint32_t copy_area = 0x10;           /* 0x10 */
inline constexpr uint32_t attributes = 0x14;          /* 0x14 */
inline constexpr uint32_t glyphs = 0x18;              /* 0x18 */
}  // namespace slot_data

// glyph_state and each glyph_record: the attributes of a glyph.
namespace glyph_attr {
inline constexpr uint32_t font = 0;
inline constexpr uint32_t raise = 1;
inline constexpr uint32_t alpha = 2;
inline constexpr uint32_t colour = 3;
inline constexpr uint32_t advance = 4;
inline constexpr uint32_t wait = 5;
inline constexpr uint32_t blink = 6;
inline constexpr uint32_t value = 7;
}  // namespace glyph_attr

// The glyph buffer: 32 zero bytes, then the pair record of the last glyph loaded.
namespace glyph_buffer {
inline constexpr uint32_t kLeadIn = 32;
inline constexpr uint32_t record = sym::glyph_buffer + kLeadIn;
inline constexpr uint32_t kRows = 13;
}  // namespace glyph_buffer

// Two-byte character codes.
namespace char_code {
inline constexpr uint16_t kWideBlank = 0xA1A1;
inline constexpr uint16_t kWideZero = 0xA3B0;
inline constexpr uint16_t kNarrowBlank = 0xA1B8;
}  // namespace char_code

// debug_text_line: 40 records of 86 bytes.
namespace debug_text_line {
inline constexpr uint32_t shown = 0x00;             /* 0x00 */
inline constexpr uint32_t x = 0x02;                 /* 0x02 */
inline constexpr uint32_t y = 0x04;                 /* 0x04 */
inline constexpr uint32_t codes = 0x06; /* 0x06 */  // u16 codes ended by 0xFFFF
inline constexpr uint32_t kSize = 86;
inline constexpr uint32_t kCount = 40;
inline constexpr uint16_t kEnd = 0xFFFF;
inline constexpr uint32_t record(uint32_t n) { return sym::debug_text_line + kSize * n; }
}  // namespace debug_text_line

// The byte of game_state that shows the shade box for one frame.
inline constexpr uint32_t kShadeBoxRequest = sym::game_state + 0x39E;

void text_window_process_start(uint8_t* rdram, MipsContext* ctx);
void text_window_process_update(uint8_t* rdram, MipsContext* ctx);
void text_window_set_params(uint8_t* rdram, MipsContext* ctx);
void text_slot_process_start(uint8_t* rdram, MipsContext* ctx);
void text_slot_process_start_alt(uint8_t* rdram, MipsContext* ctx);
void text_slot_process_update(uint8_t* rdram, MipsContext* ctx);
void text_slot_get(uint8_t* rdram, MipsContext* ctx);
void text_slot_place(uint8_t* rdram, MipsContext* ctx);
void text_slot_compose(uint8_t* rdram, MipsContext* ctx);
void text_slot_put_glyph(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
