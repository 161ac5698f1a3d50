// The text table: which runs of a decoded block are translated, how a
// translation is fitted into the bytes of its run, and its conversion into
// the game's character codes.
#include <gtest/gtest.h>

#include <string>

#include "qv/text.h"
#include "testkit/main_log.h"

namespace {

using namespace std::string_literals;

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::reset_text_table_for_tests();
        qv::text_table().translating = true;
        qv::text_table().code = "es";
    }
    void TearDown() override { qv::reset_text_table_for_tests(); }

    // Translates a block given as a string (NULs included) and returns it.
    std::string translated(std::string block, int* count = nullptr) {
        const int n = qv::translate_block(reinterpret_cast<uint8_t*>(block.data()), block.size());
        if (count) *count = n;
        return block;
    }
};

TEST_F(TextTableTest, RunsAreFittedIntoTheirRecords) {
    qv::add_text_entry("Word", "Palabra", false);
    qv::add_text_entry("Yes", "S\xC3\xAD", false);  // Sí
    qv::add_text_entry("Pad", "S\xC3\xAD", true);   // NUL padded
    qv::add_text_entry("Exact", "Exacto", false);   // one byte too long for "Exact\0"
    qv::add_text_entry("Grow", "Grow" + std::string(15, '+'), false);
    qv::add_text_entry("Grow2", "Grow2" + std::string(16, '+'), false);
    qv::add_text_entry("123", "uno dos tres", false);
    qv::add_text_entry("Caf\xE9", "x", false);
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"prefix kept, trailing spaces dropped", "  %cWord  \0\0\0\0"s, "  %cPalabra  \0"s},
        {"accented letter in a record of six", "Yes\0\0\0"s, "S\xB1\xA3  \0"s},
        {"NUL padding", "Pad\0\0\0"s, "S\xB1\xA3\0\0\0"s},
        {"at signs in the prefix", "@ Yes\0\0\0"s, "@ S\xB1\xA3  \0"s},
        {"translation as long as the record", "Exact\0"s, "Exact\0"s},
        {"grows into at most 16 NULs", "Grow"s + std::string(40, '\0'),
         "Grow" + std::string(15, '+') + "\0"s + std::string(40 - 16, '\0')},
        {"one byte too many for 16 NULs", "Grow2"s + std::string(40, '\0'), "Grow2"s + std::string(40, '\0')},
        {"digits only are not looked up", "123\0\0\0\0\0\0\0\0\0\0\0\0\0"s, "123\0\0\0\0\0\0\0\0\0\0\0\0\0"s},
        {"byte above 0x7E in the run", "Caf\xE9\0\0\0"s, "Caf\xE9\0\0\0"s},
        {"no entry", "Other\0\0\0"s, "Other\0\0\0"s},
        {"run at the end of the block without a NUL", "\0Word"s, "\0Word"s},
        {"percent code alone", "%c\0\0\0\0"s, "%c\0\0\0\0"s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(translated(k.in), k.out);
    }
}

TEST_F(TextTableTest, BlockCountsTheRunsReplacedAndGoesOnBehindEachRecord) {
    qv::add_text_entry("Yes", "Si", false);
    qv::add_text_entry("No", "Non", false);
    int count = 0;
    EXPECT_EQ(translated("Yes\0No\0\0\0Maybe\0Yes\0\0"s, &count), "Si \0Non \0Maybe\0Si  \0"s);
    // The records run over all the NULs behind a run (up to 16), which
    // become spaces up to the record's last byte.
    EXPECT_EQ(count, 3);

    qv::text_table().translating = false;
    EXPECT_EQ(translated("Yes\0\0"s, &count), "Yes\0\0"s);
    EXPECT_EQ(count, 0);
}

TEST_F(TextTableTest, EntriesFirstOneWinsEmptyOnesSkipped) {
    qv::add_text_entry("Start", "Inicio", false);
    qv::add_text_entry("Start", "Comenzar", false);
    qv::add_text_entry("", "vacio", false);
    qv::add_text_entry("Empty", "", false);
    ASSERT_EQ(qv::text_table().entries.size(), 1u);
    EXPECT_EQ(qv::translate_ui_text("Start"), "Inicio");
    EXPECT_EQ(qv::translate_ui_text("Start "), "Start ");
    EXPECT_EQ(qv::translate_ui_text(""), "");
    qv::text_table().translating = false;
    EXPECT_EQ(qv::translate_ui_text("Start"), "Start");
}

TEST_F(TextTableTest, MenuTextsKeepCharactersTheGameFontLacks) {
    qv::add_text_entry("Euro", "\xE2\x82\xAC uro", false);
    EXPECT_EQ(qv::translate_ui_text("Euro"), "\xE2\x82\xAC uro");
    EXPECT_EQ(translated("Euro\0\0\0\0\0"s), "Euro\0\0\0\0\0"s);
}

TEST(Utf8ToGameText, Conversions) {
    struct Case {
        const char* what;
        std::string in;
        bool ok;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"ASCII", "Hola", true, "Hola"},
        {"two accented letters", "\xC3\xA1\xC3\x91", true, "\xB1\xA1\xB1\xB6"},  // á Ñ
        {"inverted marks", "\xC2\xBF\xC2\xA1", true, "\xB1\xB8\xB1\xB9"},
        {"character without a game code", "\xE2\x82\xAC", false, ""},
        {"four-byte character", "\xF0\x9F\x98\x80", false, ""},
        {"lead byte cut by the end", "a\xC3", true, "a\xC3"},
        {"three-byte lead with one byte left", "\xE2\x82", true, "\xE2\x82"},
        {"stray continuation byte",
         "\x80"
         "a",
         true,
         "\x80"
         "a"},
        {"byte 11111xxx", "\xF8z", true, "\xF8z"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto [ok, out] = qv::utf8_to_game_text(k.in);
        EXPECT_EQ(ok, k.ok);
        if (k.ok) EXPECT_EQ(out, k.out);
    }
}

TEST(AccentGlyphs, EveryRowIsATwoBitGlyphWithItsOwnCode) {
    for (size_t i = 0; i < qv::accent_glyphs.size(); i++) {
        const qv::AccentGlyph& g = qv::accent_glyphs[i];
        EXPECT_EQ(g.code, 0xB1A1 + i);
        EXPECT_EQ(qv::find_accent_glyph_by_code_point(g.code_point), &g);
        bool drawn = false;
        for (uint8_t b : g.glyph) {
            // Each pixel's value lives in bits 3-2 of its nibble.
            EXPECT_EQ(b & 0x33, 0) << "code " << std::hex << g.code;
            drawn = drawn || b != 0;
        }
        EXPECT_TRUE(drawn);
    }
    EXPECT_EQ(qv::find_accent_glyph_by_code(0xB1BA), nullptr);
}

std::atomic<int> g_init_calls{0};

TEST(TextTableInit, TheRegisteredSetUpRunsOnceAtFirstUse) {
    qv::reset_text_table_for_tests();
    EXPECT_FALSE(qv::translating_active());  // nothing registered: nothing runs
    g_init_calls = 0;
    qv::set_text_table_initialiser([] {
        g_init_calls++;
        // The set-up fills the table through the table's own operations.
        qv::text_table().translating = true;
        qv::add_text_entry("Load", "Cargar", false);
        EXPECT_EQ(qv::translate_ui_text("Load"), "Cargar");
    });
    EXPECT_EQ(qv::translate_ui_text("Load"), "Cargar");
    EXPECT_TRUE(qv::translating_active());
    std::string block = "Load\0\0\0"s;
    EXPECT_EQ(qv::translate_block(reinterpret_cast<uint8_t*>(block.data()), block.size()), 1);
    EXPECT_EQ(g_init_calls.load(), 1);
    qv::reset_text_table_for_tests();
}

TEST(TextTableTrace, ATranslationThatDoesNotFitIsLoggedWithTraceOn) {
    testkit::MainLogInFolder log("qv_text_trace");
    qv::reset_text_table_for_tests();
    qv::TextTable& t = qv::text_table();
    t.translating = true;
    t.trace = true;
    qv::add_text_entry("Save", "Guardar partida", false);
    qv::add_text_entry("Yes", "Si", false);
    std::string block = "Save\0\0Yes\0"s;
    EXPECT_EQ(qv::translate_block(reinterpret_cast<uint8_t*>(block.data()), block.size()), 1);
    EXPECT_EQ(log.lines_with({"[text] no cabe: |Save| -> |Guardar partida| (registro 6, resultado 15 + NUL)"}), 1);
    EXPECT_EQ(log.lines_with({"[text] 1 cadenas traducidas (bloque de 10 bytes)"}), 1);
    qv::reset_text_table_for_tests();
}

}  // namespace
