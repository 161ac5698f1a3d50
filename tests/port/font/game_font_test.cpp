// The game font atlas built from a synthetic cartridge image: decoded cells
// as pixels, the short-image failures, and the lookups from characters to
// cells and metrics.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dirura/pi.h"
#include "qv/font.h"
#include "testkit/main_log.h"

namespace {

constexpr size_t kImageSize = qv::kFontColor1Offset + qv::kFontColor1Size;

// Sets the 2-bit value of pixel (col, row) of glyph g in a packed font block
// of w x h glyph pairs (left pixel in the high nibble, the even glyph's value
// in bits 3-2 of the nibble, the odd glyph's in bits 1-0).
void set_value(std::vector<uint8_t>& image, size_t block, int w, int h, int g, int col, int row, int v) {
    uint8_t& byte = image[block + size_t(g / 2) * (w * h / 2) + row * (w / 2) + col / 2];
    const int shift = (col % 2 == 0 ? 4 : 0) + (g % 2 == 0 ? 2 : 0);
    byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (v << shift));
}

std::array<uint8_t, 4> pixel(int x, int y) {
    const uint8_t* p = qv::font_atlas_pixels() + (size_t(y) * qv::font_atlas_width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

using Px = std::array<uint8_t, 4>;
const Px kEmpty{0, 255, 255, 0}, kValue1{255, 255, 255, 255}, kValue2{140, 255, 255, 255}, kValue3{0, 255, 255, 255};

class GameFontAtlasTest : public testing::Test {
protected:
    void SetUp() override { qv::reset_game_font_for_tests(); }
    void TearDown() override {
        qv::reset_game_font_for_tests();
        dirura::set_rom_contents({});
    }
    testkit::MainLogInFolder log_{"game_font_atlas"};
};

TEST_F(GameFontAtlasTest, CellsAreDecodedFromTheImageTheRuntimeLoaded) {
    std::vector<uint8_t> image(kImageSize, 0);
    // Kind 0: "A" (glyph 37, odd) gets values 1, 2, 3 on its top row; glyph
    // 64 (".", even) gets the same, of which only value 1 survives.
    for (int g : {37, 64}) {
        set_value(image, qv::kFontColor0Offset, 8, 8, g, 0, 0, 1);
        set_value(image, qv::kFontColor0Offset, 8, 8, g, 1, 0, 2);
        set_value(image, qv::kFontColor0Offset, 8, 8, g, 2, 0, 3);
    }
    // The partner of "A" in its pair (glyph 36) must not leak into it.
    set_value(image, qv::kFontColor0Offset, 8, 8, 36, 3, 0, 1);
    // Kind 1, glyph 37, bottom-right pixel; kind 2 "J" is color3 glyph 127;
    // kind 3, glyph 13 ("c") at its last pixel.
    set_value(image, qv::kFontColor4Offset, 8, 12, 37, 7, 11, 1);
    set_value(image, qv::kFontColor3Offset, 12, 13, 127, 11, 12, 2);
    set_value(image, qv::kFontColor1Offset, 10, 10, 13, 9, 9, 1);
    dirura::set_rom_contents(image);

    ASSERT_TRUE(qv::load_game_font());
    EXPECT_EQ(log_.lines_with({"[font] atlas RGBA8: 128x567 (290304 B;"}), 1);

    const qv::FontCell a = qv::font_char_cell(qv::kGameFont8x8, 'A');
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(pixel(a.x + 0, a.y), kValue1);
    EXPECT_EQ(pixel(a.x + 1, a.y), kValue2);
    EXPECT_EQ(pixel(a.x + 2, a.y), kValue3);
    EXPECT_EQ(pixel(a.x + 3, a.y), kEmpty);
    const qv::FontCell z = qv::font_char_cell(qv::kGameFont8x8, 'z');  // glyph 36
    EXPECT_EQ(pixel(z.x + 3, z.y), kValue1);

    const qv::FontCell dot = qv::font_char_cell(qv::kGameFont8x8, '.');
    EXPECT_EQ(pixel(dot.x + 0, dot.y), kValue1);
    EXPECT_EQ(pixel(dot.x + 1, dot.y), kEmpty);
    EXPECT_EQ(pixel(dot.x + 2, dot.y), kEmpty);

    const qv::FontCell a1 = qv::font_char_cell(qv::kGameFont8x12, 'A');
    EXPECT_EQ(pixel(a1.x + 7, a1.y + 11), kValue1);
    const qv::FontCell j = qv::font_char_cell(qv::kGameFont12x13, 'J');
    EXPECT_EQ(pixel(j.x + 11, j.y + 12), kValue2);
    const qv::FontCell c3 = qv::font_char_cell(qv::kGameFont10x10, 'c');
    EXPECT_EQ(pixel(c3.x + 9, c3.y + 9), kValue1);

    EXPECT_EQ(qv::font_glyph_left_column('A'), 0);
    EXPECT_EQ(qv::font_glyph_left_column(' '), -1);

    // The port's own letters and marks are drawn: "é" in the 8 x 12 font has
    // a stroke, and a mark cell writes only its non-zero pixels.
    const qv::FontCell e = qv::font_char_cell(qv::kGameFont8x12, 0xE9);
    int strokes = 0;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 8; x++) strokes += pixel(e.x + x, e.y + y) == kValue1;
    EXPECT_GT(strokes, 10);
    const qv::FontMarkCell acute = qv::font_mark_cell(0);  // "00110" on its top row
    EXPECT_EQ(pixel(acute.x + 0, acute.y), (Px{0, 0, 0, 0}));
    EXPECT_EQ(pixel(acute.x + 2, acute.y), kValue1);
}

TEST_F(GameFontAtlasTest, LeftColumnIsNoneUntilTheAtlasIsBuilt) {
    // Never loaded: no glyph, whatever the atlas storage holds.
    EXPECT_EQ(qv::font_glyph_left_column('A'), -1);
    // A failed load (no image) leaves it so.
    dirura::set_rom_contents({});
    EXPECT_FALSE(qv::load_game_font());
    EXPECT_EQ(qv::font_glyph_left_column('A'), -1);
}

TEST_F(GameFontAtlasTest, ShortOrMissingImagesFailOnceWithTheBlockTheyLack) {
    struct Case {
        size_t size;
        std::string line;
    };
    const Case cases[] = {
        {0, "[font] ROM no encontrada; fuente del juego no disponible"},
        {qv::kFontColor0Offset + 100, "[font] ROM corta al leer la fuente color0 (100 B)"},
        {qv::kFontColor0Offset + 4095, "[font] ROM corta al leer la fuente color0 (4095 B)"},
        {qv::kFontColor4Offset + 2000, "[font] ROM corta al leer color4 (2000 B)"},
        {qv::kFontColor1Offset + 7999, "[font] ROM corta al leer color1 (7999 B)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qv::reset_game_font_for_tests();
        dirura::set_rom_contents(std::vector<uint8_t>(c.size, 0));
        EXPECT_FALSE(qv::load_game_font());
        EXPECT_EQ(log_.lines_with({c.line}), 1);
        // Never retried in the run, even once a whole image is there.
        dirura::set_rom_contents(std::vector<uint8_t>(kImageSize, 0));
        EXPECT_FALSE(qv::load_game_font());
    }
}

TEST(GameFontLookups, CellsAndMetricsOfCharacters) {
    struct Case {
        int kind;
        uint32_t ch;
        bool ok;
        int x, y;
    };
    const Case cases[] = {
        {1, 0xE9, true, 72, 284},    {1, 'A', true, 40, 164},      {2, 'a', false, 0, 0},  {2, 'J', true, 0, 321},
        {2, ' ', true, 0, 308},      {0, 'A', true, 40, 16},       {0, '"', false, 0, 0},  {0, 0x141, true, 40, 16},
        {3, '>', true, 0, 347 + 70}, {1, '>', true, 32, 140 + 60}, {1, 0x7E, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " ch " << c.ch);
        const qv::FontCell cell = qv::font_char_cell(c.kind, c.ch);
        EXPECT_EQ(cell.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(cell.x, c.x);
            EXPECT_EQ(cell.y, c.y);
        }
    }
    EXPECT_FALSE(qv::font_glyph_cell(1, 88).ok);
    EXPECT_TRUE(qv::font_glyph_cell(3, 255).ok);
    EXPECT_FALSE(qv::font_glyph_cell(0, 256).ok);
    EXPECT_EQ(qv::font_advance(1, 'i'), 6);
    EXPECT_EQ(qv::font_advance(1, ' '), 4);
    EXPECT_EQ(qv::font_advance(0, 'i'), 8);
    EXPECT_EQ(qv::font_advance(2, 'i'), 12);
    EXPECT_EQ(qv::font_cell_height(1), 12);
    EXPECT_EQ(qv::font_cell_width(3), 10);
}

TEST(GameFontLookups, KanaAccentedCapitalsAndMarks) {
    struct Kana {
        uint32_t cp;
        int glyph;
    };
    for (const Kana& k : {Kana{0x3042, 85}, Kana{0x3093, 130}, Kana{0x304C, 131}, Kana{0x3071, 151}, Kana{0x3063, 161},
                          Kana{0x30A2, 165}, Kana{0x30F3, 210}, Kana{0x30C3, 241}, Kana{0x30F4, 245}, Kana{0x30FC, 246},
                          Kana{0x3002, 248}, Kana{0x30F6, 1}, Kana{0xFF1F, 75}}) {
        const qv::GameGlyph g = qv::kana_to_game_glyph(k.cp);
        EXPECT_TRUE(g.ok) << std::hex << k.cp;
        EXPECT_EQ(g.glyph, k.glyph) << std::hex << k.cp;
    }
    EXPECT_FALSE(qv::kana_to_game_glyph(0x3040).ok);

    const qv::AccentedChar n = qv::decompose_accented_char(0xD1);
    EXPECT_TRUE(n.ok);
    EXPECT_EQ(n.base_glyph, 50);
    EXPECT_EQ(n.mark, 4);
    const qv::AccentedChar y = qv::decompose_accented_char(0x178);
    EXPECT_EQ(y.base_glyph, 61);
    EXPECT_EQ(y.mark, 3);
    EXPECT_FALSE(qv::decompose_accented_char(0xE9).ok);  // small letters are not decomposed

    const qv::FontMarkCell cedilla = qv::font_mark_cell(5);
    EXPECT_TRUE(cedilla.ok);
    EXPECT_EQ(cedilla.x, 40);
    EXPECT_EQ(cedilla.y, 128);
    EXPECT_EQ(cedilla.width, 4);
    EXPECT_EQ(cedilla.height, 3);
    EXPECT_EQ(cedilla.y_offset, 7);
    EXPECT_FALSE(qv::font_mark_cell(11).ok);
    EXPECT_FALSE(qv::font_mark_cell(-1).ok);
}

}  // namespace
