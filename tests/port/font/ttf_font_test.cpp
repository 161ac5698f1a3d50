// The TrueType font: the built-in font rendered into its atlas, the glyph
// records, text measuring, and the QV_TTF fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostos/platform/platform.h"
#include "qv/font.h"

namespace {

class TtfFontTest : public testing::Test {
protected:
    void SetUp() override {
        qv::reset_ttf_font_for_tests();
        unsetenv("QV_TTF");
    }
    void TearDown() override {
        qv::reset_ttf_font_for_tests();
        unsetenv("QV_TTF");
    }
};

bool overlap(const qv::TtfGlyph& a, const qv::TtfGlyph& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(TtfFontTest, BuiltInFontFillsAnAtlasOfLatin1Glyphs) {
    ASSERT_TRUE(qv::ttf_ready());
    EXPECT_FLOAT_EQ(qv::ttf_line_height(), 22.0f);
    EXPECT_NEAR(qv::ttf_ascent() + qv::ttf_descent(), 22.0f, 1e-4);
    EXPECT_EQ(qv::ttf_atlas_width(), 512);
    const int h = qv::ttf_atlas_height();
    ASSERT_GE(h, 16);
    const uint8_t* px = qv::ttf_atlas_pixels();
    ASSERT_NE(px, nullptr);

    // The space advances but has no bitmap.
    const qv::TtfGlyph space = qv::ttf_glyph(' ');
    EXPECT_GT(space.advance, 0.0f);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_FALSE(space.has_bitmap);

    // Every bitmap lies inside the atlas, apart from the others (the glyphs
    // run over several 512-pixel rows), and is drawn as equal coverage in
    // all four channels.
    std::vector<qv::TtfGlyph> drawn;
    for (int32_t cp = 0; cp < 0x200; cp++) {
        const qv::TtfGlyph g = qv::ttf_glyph(cp);
        const bool in_set = (cp >= 32 && cp <= 126) || (cp >= 160 && cp <= 255);
        if (!in_set) {
            EXPECT_EQ(g.advance, 0.0f) << cp;
            continue;
        }
        EXPECT_GT(g.advance, 0.0f) << cp;
        if (!g.has_bitmap) continue;
        EXPECT_GE(g.x, 1);
        EXPECT_GE(g.y, 1);
        EXPECT_LE(g.x + g.width, 512);
        EXPECT_LE(g.y + g.height, h);
        for (const qv::TtfGlyph& o : drawn) EXPECT_FALSE(overlap(g, o)) << cp;
        drawn.push_back(g);
    }
    EXPECT_GT(drawn.back().y, 1) << "all glyphs fit one row";

    const qv::TtfGlyph a = qv::ttf_glyph('A');
    ASSERT_TRUE(a.has_bitmap);
    EXPECT_LT(a.y_offset, 0.0f);  // above the baseline
    int covered = 0;
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            const uint8_t* p = px + (size_t(a.y + y) * 512 + a.x + x) * 4;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
            covered += p[3] > 128;
        }
    }
    EXPECT_GT(covered, 10);
}

TEST_F(TtfFontTest, TextWidthSumsTheAdvancesOfItsCodePoints) {
    const float a = qv::ttf_glyph('A').advance, q = qv::ttf_glyph('?').advance, e = qv::ttf_glyph(0xE9).advance;
    EXPECT_FLOAT_EQ(qv::ttf_text_width("AA"), 2 * a);
    EXPECT_FLOAT_EQ(qv::ttf_text_width("A\xC3\xA9"), a + e);         // é, two bytes
    EXPECT_FLOAT_EQ(qv::ttf_text_width("\xE2\x82\xAC"), 0.0f);       // U+20AC has no record
    EXPECT_FLOAT_EQ(qv::ttf_text_width("\xF0\x9F\x98\x80"), 4 * q);  // a four-byte sequence
    EXPECT_FLOAT_EQ(qv::ttf_text_width("\xC3"), q);                  // a lead byte at the end
    EXPECT_FLOAT_EQ(qv::ttf_text_width(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(qv::ttf_text_width(""), 0.0f);
    const qv::TtfGlyph euro = qv::ttf_glyph(0x20AC);
    EXPECT_EQ(euro.width, 0);
    EXPECT_FALSE(euro.has_bitmap);
}

TEST_F(TtfFontTest, QvTtfFallsBackOrFailsAsItsFileAllows) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "ttf_font";
    std::filesystem::create_directories(dir);

    // A missing file and an empty one: the built-in font.
    std::ofstream(dir / "empty.ttf").close();
    for (const char* name : {"missing.ttf", "empty.ttf"}) {
        qv::reset_ttf_font_for_tests();
        setenv("QV_TTF", (dir / name).c_str(), 1);
        EXPECT_TRUE(qv::ttf_ready()) << name;
    }

    // A file that is no font: nothing is ready, glyphs are empty, widths 0.
    std::ofstream(dir / "junk.ttf") << "this is not a font at all";
    qv::reset_ttf_font_for_tests();
    setenv("QV_TTF", (dir / "junk.ttf").c_str(), 1);
    EXPECT_FALSE(qv::ttf_ready());
    EXPECT_FALSE(qv::load_ttf_font());
    EXPECT_EQ(qv::ttf_glyph('A').advance, 0.0f);
    EXPECT_EQ(qv::ttf_text_width("AB"), 0.0f);
}

}  // namespace
