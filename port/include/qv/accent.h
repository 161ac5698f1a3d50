// The accented letters and inverted marks of translated game text in the
// game's own text windows: two hooks on the game's font functions stand a
// borrowed glyph in for each accented code and write the port's bitmap of the
// accent into the glyph buffer.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "qv/text.h"

namespace qv {

// The character code whose glyph value the accented codes borrow.
inline constexpr uint16_t kAccentDonorCode = 0xA1F7;

// Hands register_accent_hooks to the hook registration, which calls it at
// game start unless QV_FONT_TRACE or an empty or "0" QV_ACCENTS says
// otherwise. The program calls it before the game starts.
void install_accent_hooks();
// Registers the two hooks on font_map_char and font_load_glyph and reports
// it on stderr.
void register_accent_hooks();

// a0 = font mode, a1 = character code; v0 = glyph value.
void hook_font_map_char(uint8_t* rdram, MipsContext* ctx);
// a0 = font mode, a1 = glyph value.
void hook_font_load_glyph(uint8_t* rdram, MipsContext* ctx);
// Writes a glyph into the glyph buffer as the even (odd false) or the odd
// glyph of a packed pair.
void write_accent_glyph(uint8_t* rdram, const AccentGlyph& glyph, bool odd);

// Forgets the donor values and any pending replacement (tests only).
void reset_accent_hooks_for_tests();

}  // namespace qv
