// Number formatting, the debug text lines and the character-to-glyph mapping
// of every font mode, over synthetic code tables.
#include <gtest/gtest.h>

#include <string>

#include "boot/text/text.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"
#include "text_rig.h"

namespace {

namespace dl = game::boot::debug_text_line;

constexpr uint32_t kBuf = 0x80400000;
constexpr uint32_t kFormat = 0x80400100;
constexpr uint32_t kString = 0x80400200;

class NumberTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        // Each ASCII character prints as 0xA000 + the character.
        for (uint32_t c = 0x20; c < 0x80; c++) put16(sym::debug_text_ascii_codes + 2 * (c - 0x20), 0xA000 + c);
    }
    std::string formatted(uint32_t routine, int32_t value, uint32_t width) {
        put_bytes(kBuf, std::vector<uint8_t>(16, 0xEE));
        call(routine, {static_cast<uint32_t>(value), width, kBuf});
        std::string s;
        for (uint32_t a = kBuf; get8(a) != 0 && s.size() < 16; a++) s += static_cast<char>(get8(a));
        return s;
    }
    void put_text(uint32_t addr, const std::string& s) { put_bytes(addr, text_rig::c_string(s)); }
    void printf(uint32_t line, int16_t x, int16_t y, const std::string& format, std::vector<uint32_t> values = {}) {
        put_text(kFormat, format);
        game::GuestCall c(rdram(), ctx());
        c.a(0, line).a(1, static_cast<uint16_t>(x)).a(2, static_cast<uint32_t>(y)).a(3, kFormat);
        for (size_t i = 0; i < values.size(); i++) c.stack(4 + i, values[i]);
        c.call(sym::text_slot_printf);
    }
    std::vector<uint16_t> codes(uint32_t line) {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < 40; i++) {
            out.push_back(get16(dl::record(line) + dl::codes + 2 * i));
            if (out.back() == dl::kEnd) break;
        }
        return out;
    }
    static std::vector<uint16_t> ascii(const std::string& s) {
        std::vector<uint16_t> out;
        for (char c : s) out.push_back(0xA000 + static_cast<uint8_t>(c));
        out.push_back(dl::kEnd);
        return out;
    }
};

TEST_F(NumberTest, DecimalAndHexPadBetweenSignAndDigits) {
    const struct {
        uint32_t routine;
        int32_t value;
        uint32_t width;
        const char* text;
    } cases[] = {
        {sym::format_decimal, 5, 3, "  5"},
        {sym::format_decimal, -5, 3, "-  5"},
        {sym::format_decimal, 1005, 0, "1005"},
        {sym::format_decimal, 0, 0, "0"},
        {sym::format_decimal, 42, 5, "   42"},
        {sym::format_decimal, 7, 0x109, "        7"},  // only the low byte counts; no blank for 10^9
        {sym::format_decimal, 2147483647, 0, "2147483647"},
        {sym::format_decimal, -2147483647 - 1, 0, "-2147483648"},
        {sym::format_hex, 255, 4, "  FF"},
        {sym::format_hex, -1, 0, "-1"},
        {sym::format_hex, 0x10000000, 0, "10000000"},
        {sym::format_hex, 0xABC, 9, "     ABC"},  // at most 8 characters after the sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.routine, c.value, c.width), c.text) << c.value << " " << c.width;
    }
    for (uint32_t d = 0; d < 16; d++) EXPECT_EQ(call(sym::digit_char, {0x100 | d}), "0123456789ABCDEF"[d]);
}

TEST_F(NumberTest, PrintfWritesCodesOfTextAndDirectives) {
    put_text(kString, "ab");
    printf(3, -7, 12, "x%05d%s%x%%", {42, kString, 0x1F});
    const uint32_t line = dl::record(3);
    EXPECT_EQ(get8(line + dl::shown), 1u);
    EXPECT_EQ(static_cast<int16_t>(get16(line + dl::x)), -7);
    EXPECT_EQ(get16(line + dl::y), 12u);
    EXPECT_EQ(codes(3), ascii("x   42ab1F"));

    // A width digit without its "0" is a letter that prints nothing; the
    // letter after it is plain text. Two-byte codes pass through.
    printf(4, 0, 0, "%5d\xA4\xA2", {99});
    auto want = ascii("d");
    want.insert(want.end() - 1, 0xA4A2);
    EXPECT_EQ(codes(4), want);

    // An empty string appends nothing; an empty format hides the line, keeps
    // its place and writes only the end code.
    put_text(kString, "");
    printf(4, 0, 0, "%s", {kString});
    EXPECT_EQ(codes(4), std::vector<uint16_t>{dl::kEnd});
    printf(3, 100, 100, "");
    EXPECT_EQ(get8(line + dl::shown), 0u);
    EXPECT_EQ(static_cast<int16_t>(get16(line + dl::x)), -7);
    EXPECT_EQ(codes(3), std::vector<uint16_t>{dl::kEnd});
}

TEST_F(NumberTest, PrintfKeepsAnOverlongLineInsideItsRecord) {
    put16(dl::record(6), 0x1234);
    printf(5, 0, 0, std::string(60, 'z'));
    EXPECT_EQ(codes(5).size(), 40u);
    EXPECT_EQ(codes(5).back(), dl::kEnd);
    EXPECT_EQ(get16(dl::record(6)), 0x1234u);
}

TEST_F(NumberTest, DebugProcessShowsLinesOnlyWhenEnabled) {
    constexpr uint32_t kProcess = 0x80500000, kList = 0x80500100, kObjects = 0x80501000;
    constexpr uint32_t kTypes = 0x80502000;
    uint32_t created = 0;
    auto& create = fake(sym::object_create).does([&](uint8_t*, MipsContext* c) {
        EXPECT_EQ(static_cast<uint32_t>(c->r5), sym::debug_text_descriptor);
        const uint32_t o = kObjects + 0x40 * created;
        put32(o + 0x2C, kTypes + 8 * created);
        put32(kList + 4 * created++, o);
        c->r2 = sext32(o);
    });
    fake(sym::process_list_objects).returns(40);
    auto& go = fake(sym::process_goto);
    for (uint32_t i = 0; i < 40; i++) put8(dl::record(i) + dl::shown, 1);
    call(sym::debug_text_process_start, {kProcess, kList});
    EXPECT_EQ(create.count(), 40u);
    EXPECT_EQ(get32(kTypes + 8 * 39 + 4), dl::record(39) + dl::codes);
    EXPECT_EQ(get8(dl::record(0) + dl::shown), 0u);
    EXPECT_EQ(go.call().a[1], sym::debug_text_process_update);

    printf(2, 30, 40, "hi");
    for (uint8_t enable : {0, 1}) {
        put8(sym::debug_text_enable, enable);
        call(sym::debug_text_process_update, {kProcess, kList});
        EXPECT_EQ(get8(kObjects + 0x40 * 2 + 0x22), enable);
        EXPECT_EQ(get8(kObjects + 0x40 * 1 + 0x22), 0u);
        EXPECT_EQ(get16(kTypes + 8 * 2), 30u);
        EXPECT_EQ(get16(kTypes + 8 * 2 + 2), 40u);
    }
}

// Glyph mapping over row tables whose entry i is i + 1 (row 0xA3: i + 101).
class FontMapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        const std::pair<uint32_t, uint32_t> rows[] = {{sym::font_row_table_a1, 92},
                                                      {sym::font_row_table_a2, 8},
                                                      {sym::font_row_table_a4, 83},
                                                      {sym::font_row_table_a5, 84}};
        for (auto [table, n] : rows) {
            for (uint32_t i = 0; i < n; i++) put8(table + i, static_cast<uint8_t>(i + 1));
        }
        for (uint32_t i = 0; i < 75; i++) put8(sym::font_row_table_a3 + i, static_cast<uint8_t>(i + 101));
        // The bit-count and mask tables of the kanji maps.
        for (uint32_t v = 0; v < 16; v++) put8(sym::nibble_bit_count + v, static_cast<uint8_t>(__builtin_popcount(v)));
        for (uint32_t c = 0; c < 16; c++) {
            put16(sym::kanji_cell_bit + 2 * c, static_cast<uint16_t>(1u << c));
            put16(sym::kanji_cell_upto + 2 * c, static_cast<uint16_t>((2u << c) - 1));
        }
    }
    uint32_t map(uint32_t mode, uint32_t code) { return call(sym::font_map_char, {mode, code}); }
};

TEST_F(FontMapTest, RowFontsMapTheirRows) {
    const struct {
        uint32_t mode, code, glyph;
    } cases[] = {
        {0, 0xA1A1, 1},
        {0, 0xA1FC, 92},
        {0, 0xA1FD, 0},
        {0, 0xA2A8, 8},
        {0, 0xA3B0, 101},
        {0, 0xA3AF, 0},
        {0, 0xA4A1, 1},
        {0, 0xA5F4, 84},
        {0, 0xA6A1, 0},
        {0, 0x41A1, 0},
        {1, 0xA5A1, 1},
        {1, 0xE7A7, 302},
        {1, 0xBCF3, 253},
        {1, 0xB5D3, 318},
        {1, 0xB0A1, 0},
        {2, 0xA3C1, 118},
        {2, 0xA4A1, 0},
        {2, 0xA2A7, 7},
        {4, 0xA2A7, 85},
        {4, 0xA1FC, 86},
        {4, 0xA5A1, 0},
        {4, 0x20A1, 0},
        {5, 0xA1A1, 0},
        {5, 0xA3C1, 1},
        {5, 0xA3C0, 0},
        {5, 0xA1B8, 0xFDF8},
        // The narrow blank is drawn with the blank's glyph in fonts 0 to 2 only.
        {0, 0xA1B8, 1},
        {1, 0xA1B8, 1},
        {2, 0xA1B8, 1},
        {4, 0xA1B8, 24},
        {0x100, 0xA1A1, 1},  // only the low byte of the mode counts
    };
    for (const auto& c : cases) EXPECT_EQ(map(c.mode, c.code), c.glyph) << c.mode << " " << std::hex << c.code;
}

TEST_F(FontMapTest, KanjiFontCountsPresentCellsFromTheRowBase) {
    constexpr uint32_t kRowRec = 0x80400000, kRowA6 = 0x80400100;
    // Row 47 (code 0xCFxx): base 500; cells 0x02, 0x05, 0x11 and 0x2F present.
    put32(sym::kanji_row_pointers + 4 * 47, kRowRec);
    put16(kRowRec, 500);
    put16(kRowRec + 2, (1 << 2) | (1 << 5));
    put16(kRowRec + 4, 1 << 1);
    put16(kRowRec + 6, 1 << 15);
    // Row 6 holds the replacements of six kanji: cell 0 and 1 present.
    put32(sym::kanji_row_pointers + 4 * 6, kRowA6);
    put16(kRowA6, 900);
    put16(kRowA6 + 2, 3);
    const struct {
        uint32_t code, glyph;
    } cases[] = {
        {0xCFA2, 500}, {0xCFA5, 501}, {0xCFB1, 502}, {0xCFCF, 503}, {0xCFA3, 0},  // a cell not present
        {0xCEA2, 0},                                                              // a row without a record
        {0xE7A7, 901}, {0xD4A2, 900},                                             // row 0xA6 replacements
    };
    for (const auto& c : cases) EXPECT_EQ(map(3, c.code), c.glyph) << std::hex << c.code;
    // A row of 48 or more is read as row 0.
    put32(sym::kanji_row_pointers, kRowRec);
    EXPECT_EQ(map(3, 0xD0A5), 501u);
    EXPECT_EQ(map(3, 0xF0A5), 501u);
    // Font 5 sees the replacement too.
    EXPECT_EQ(map(5, 0xE7A7), (0xA6A1u - 0xA3C0u) & 0xFFFF);
}

}  // namespace
