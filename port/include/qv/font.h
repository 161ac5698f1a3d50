// The fonts of the port's own texts: the game's four fonts taken from the
// validated cartridge image into one RGBA atlas, and a TrueType font rendered
// once into a glyph atlas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// ---- game font atlas (font/game_font.cpp) ----

// The game's four fonts: 0 is the 8 x 8 font, 1 the 8 x 12 font, 2 the
// 12 x 13 capitals, 3 the 10 x 10 font.
enum GameFontKind : int {
    kGameFont8x8 = 0,
    kGameFont8x12 = 1,
    kGameFont12x13 = 2,
    kGameFont10x10 = 3,
};

// Where the four font blocks lie in the cartridge image (file order) and how
// many bytes each holds.
inline constexpr size_t kFontColor3Offset = 0x6E1C86, kFontColor3Size = 8272;
inline constexpr size_t kFontColor0Offset = 0x6E3CD6, kFontColor0Size = 4096;
inline constexpr size_t kFontColor4Offset = 0x6E4CD6, kFontColor4Size = 2112;
inline constexpr size_t kFontColor1Offset = 0x6E5516, kFontColor1Size = 8000;

// The atlas of the game fonts: 128 x 567 RGBA8 pixels, all zero until built.
struct GameFontAtlas {
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 567;
    static constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kBytes, 0);
};

// A cell of the atlas (ok false: none).
struct FontCell {
    bool ok = false;
    int x = 0, y = 0;
};
// A mark's cell, its size and its vertical offset from the glyph's top.
struct FontMarkCell {
    bool ok = false;
    int x = 0, y = 0, width = 0, height = 0, y_offset = 0;
};
struct GameGlyph {
    bool ok = false;
    int glyph = 0;
};
// An accented capital as a kind-0 base glyph (0: none) and a mark (0 to 10).
struct AccentedChar {
    bool ok = false;
    int base_glyph = 0;
    int mark = 0;
};

// Builds the atlas once from the cartridge image the runtime validated at
// start-up; true when it is built. A failure is logged and never retried.
bool load_game_font();
int font_atlas_width();              // 128
int font_atlas_height();             // 567
const uint8_t* font_atlas_pixels();  // RGBA8, red in the lowest byte
int font_kind0_cell_size();          // 8

// The atlas cell of a character (only the low 8 bits of ch count) and of a
// glyph number, per kind.
FontCell font_char_cell(int kind, uint32_t ch);
FontCell font_glyph_cell(int kind, uint32_t glyph);
FontCell font_char_cell_8x8(uint32_t ch);
FontCell font_glyph_cell_8x8(uint32_t glyph);
int font_cell_width(int kind);
int font_cell_height(int kind);
int font_advance(int kind, uint32_t ch);
// First column (0 to 7) of the character's kind-0 glyph holding a pixel; -1
// when the character has no glyph or the glyph is empty. Reads the atlas.
int font_glyph_left_column(uint32_t ch);

GameGlyph ascii_to_game_glyph(uint32_t ch);
GameGlyph kana_to_game_glyph(uint32_t code_point);
AccentedChar decompose_accented_char(uint32_t code_point);
FontMarkCell font_mark_cell(int mark);

// Fills an atlas from the four font blocks (sizes as above).
void build_font_atlas(GameFontAtlas& atlas, const uint8_t* color0, const uint8_t* color4, const uint8_t* color3,
                      const uint8_t* color1);
// Forgets the built or failed atlas (tests only).
void reset_game_font_for_tests();

// ---- TrueType font (font/ttf_font.cpp) ----

struct TtfGlyph {
    int32_t x = 0, y = 0;              // atlas position
    int32_t width = 0, height = 0;     // bitmap size
    float x_offset = 0, y_offset = 0;  // pen on the baseline -> bitmap top-left
    float advance = 0;                 // in pixels
    bool has_bitmap = false;
};

// The TrueType font: QV_TTF when it names a readable, non-empty file, else the
// font built into the program; Latin-1 (32-126, 160-255) rendered once at a
// 22-pixel line into a 512-pixel-wide RGBA atlas.
bool load_ttf_font();  // true when the atlas is built
bool ttf_ready();
TtfGlyph ttf_glyph(int32_t code_point);  // all zero when none
int ttf_atlas_width();                   // 512 (does not load)
int ttf_atlas_height();                  // does not load
const uint8_t* ttf_atlas_pixels();       // does not load
float ttf_text_width(const char* utf8);  // sum of the advances; null -> 0
float ttf_ascent();                      // in pixels (after loading)
float ttf_descent();                     // in pixels, positive
float ttf_line_height();                 // 22
// Forgets the font so that the next use loads again (tests only).
void reset_ttf_font_for_tests();

}  // namespace qv
