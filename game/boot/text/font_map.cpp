// Character codes to glyph numbers: each font holds only the characters the
// game uses, numbered densely. The symbol and kana rows go through byte
// tables, one font's kanji through a fixed list, another's through per-row
// presence bitmaps. All tables are boot-segment data.
#include <iterator>

#include "boot/text/text.h"
#include "game/kit.h"

namespace game::boot {

namespace font_map_detail {

// Row lookup i: its table, the table's size and the first low byte it covers.
struct Row {
    uint32_t lookup;
    uint32_t table;
    uint32_t entries;
    uint8_t first;
};
inline constexpr Row kRows[5] = {
    {sym::func_8001C670_1D270, sym::font_row_table_a1, 92, 0xA1},
    {sym::func_8001C6E8_1D2E8, sym::font_row_table_a2, 8, 0xA1},
    {sym::func_8001C734_1D334, sym::font_row_table_a3, 75, 0xB0},
    {sym::func_8001C7A4_1D3A4, sym::font_row_table_a4, 83, 0xA1},
    {sym::func_8001C824_1D424, sym::font_row_table_a5, 84, 0xA1},
};

inline void row_entry(uint8_t* rdram, MipsContext* ctx, const Row& row) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0() & 0xFF;
    g.ret(i < row.entries ? g.u8(row.table + i) : 0);
}

// The row tables for rows 0xA1 up to last_row; 0 for any other row.
inline uint32_t row_glyph(uint8_t* rdram, MipsContext* ctx, uint16_t code, uint8_t last_row) {
    const uint8_t hi = code >> 8, lo = code & 0xFF;
    if (hi < 0xA1 || hi > last_row) return 0;
    const Row& row = kRows[hi - 0xA1];
    return call(rdram, ctx, row.lookup, static_cast<uint8_t>(lo - row.first)) & 0xFF;
}

// The kanji of font 1 and their glyph numbers, from 253 up.
inline constexpr uint16_t kFont1Kanji[] = {
    0xBCF3, 0xC5EA, 0xB0EC, 0xCBDC, 0xC7D8, 0xC9E9, 0xC8BF, 0xBFC8, 0xB5D5, 0xB8AA, 0xBAD5, 0xB9FC, 0xBFE2, 0xC4BE,
    0xC4B7, 0xC9A8, 0xC0B5, 0xCCCC, 0xB8C7, 0xBDBD, 0xBBFA, 0xCFC6, 0xBDB3, 0xCDE1, 0xBCE8, 0xC0DA, 0xCAD6, 0xC3E6,
    0xB2BC, 0xC3CA, 0xBAB8, 0xB1A6, 0xB2A3, 0xCEA2, 0xCFD3, 0xCDEE, 0xBEE5, 0xBCC2, 0xB3E4, 0xC1C8, 0xB4AC, 0xC0DE,
    0xB8E5, 0xB2F3, 0xCAA7, 0xC7BE, 0xC5B7, 0xC5DD, 0xC2AD, 0xE7A7, 0xCAA2, 0xB6DA, 0xBEAE, 0xC2E7, 0xC9FC, 0xB4F0,
    0xC1C3, 0xB9B6, 0xB7E2, 0xCECF, 0xCBC9, 0xB8E6, 0xC1C7, 0xC1E1, 0xC1B0, 0xB5D3,
};
inline constexpr uint16_t kFont1FirstKanji = 253;
static_assert(std::size(kFont1Kanji) == 66);

// Kanji that fonts 3 and 5 keep in row 0xA6.
struct Remap {
    uint16_t from, to;
};
inline constexpr Remap kRowA6[] = {{0xD4A2, 0xA6A0}, {0xE7A7, 0xA6A1}, {0xD1DB, 0xA6A2},
                                   {0xD9C7, 0xA6A3}, {0xE6AB, 0xA6A4}, {0xE0FA, 0xA6A5}};

inline uint32_t bit_count(const Guest& g, uint16_t w) {
    uint32_t n = 0;
    for (int shift = 0; shift < 16; shift += 4) n += g.u8(sym::nibble_bit_count + ((w >> shift) & 15));
    return n;
}

}  // namespace font_map_detail

void func_8001C670_1D270(uint8_t* rdram, MipsContext* ctx) {
    font_map_detail::row_entry(rdram, ctx, font_map_detail::kRows[0]);
}
void func_8001C6E8_1D2E8(uint8_t* rdram, MipsContext* ctx) {
    font_map_detail::row_entry(rdram, ctx, font_map_detail::kRows[1]);
}
void func_8001C734_1D334(uint8_t* rdram, MipsContext* ctx) {
    font_map_detail::row_entry(rdram, ctx, font_map_detail::kRows[2]);
}
void func_8001C7A4_1D3A4(uint8_t* rdram, MipsContext* ctx) {
    font_map_detail::row_entry(rdram, ctx, font_map_detail::kRows[3]);
}
void func_8001C824_1D424(uint8_t* rdram, MipsContext* ctx) {
    font_map_detail::row_entry(rdram, ctx, font_map_detail::kRows[4]);
}

// a0 = code: the symbol and kana rows 0xA1 to 0xA5.
void font_map_mode0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(font_map_detail::row_glyph(rdram, ctx, g.a0() & 0xFFFF, 0xA5));
}

// a0 = code: as font 0, and the kanji of the fixed list.
void font_map_mode1(uint8_t* rdram, MipsContext* ctx) {
    using namespace font_map_detail;
    Guest g(rdram, ctx);
    const uint16_t code = g.a0() & 0xFFFF;
    uint32_t glyph = row_glyph(rdram, ctx, code, 0xA5);
    if ((code >> 8) >= 0xB0) {
        glyph = 0;
        for (uint32_t i = 0; i < std::size(kFont1Kanji); i++) {
            if (kFont1Kanji[i] == code) glyph = kFont1FirstKanji + i;
        }
    }
    g.ret(glyph);
}

// a0 = code: the rows 0xA1 to 0xA3 only.
void font_map_mode2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(font_map_detail::row_glyph(rdram, ctx, g.a0() & 0xFFFF, 0xA3));
}

// a0 = code: as font 2, with two symbols of its own.
void font_map_mode4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t code = g.a0() & 0xFFFF;
    uint32_t glyph = font_map_detail::row_glyph(rdram, ctx, code, 0xA3);
    if (code == 0xA2A7) glyph = 85;
    if (code == 0xA1FC) glyph = 86;
    g.ret(glyph);
}

// a0 = code: the kanji font, through the row's presence bitmap: the glyph
// number is the row's base plus the cells present before this one.
void font_map_kanji(uint8_t* rdram, MipsContext* ctx) {
    using namespace font_map_detail;
    Guest g(rdram, ctx);
    const uint16_t code = g.a0() & 0xFFFF;
    uint32_t row = static_cast<uint8_t>((code >> 8) - 0xA0);
    const uint32_t cell = static_cast<uint8_t>((code & 0xFF) - 0xA0);
    if (row >= 48) row = 0;
    const uint32_t rec = g.u32(sym::kanji_row_pointers + 4 * row);
    if (rec == 0) {
        g.ret(0);
        return;
    }
    const uint32_t word = cell >> 4;
    const uint16_t w = g.u16(rec + 2 + 2 * word);
    if ((w & g.u16(sym::kanji_cell_bit + 2 * (cell & 15))) == 0) {
        g.ret(0);
        return;
    }
    uint32_t n = g.u16(rec);
    for (uint32_t j = 0; j < word; j++) n += bit_count(g, g.u16(rec + 2 + 2 * j));
    n += bit_count(g, w & g.u16(sym::kanji_cell_upto + 2 * (cell & 15)));
    g.ret((n - 1) & 0xFFFF);
}

// a0 = font mode, a1 = code: v0 = the glyph number in that font.
void font_map_char(uint8_t* rdram, MipsContext* ctx) {
    using namespace font_map_detail;
    Guest g(rdram, ctx);
    const uint8_t mode = g.a0() & 0xFF;
    uint16_t code = g.a1() & 0xFFFF;
    if (mode <= 2 && code == char_code::kNarrowBlank) code = char_code::kWideBlank;
    constexpr uint32_t kModeRoutine[5] = {sym::font_map_mode0, sym::font_map_mode1, sym::font_map_mode2, 0,
                                          sym::font_map_mode4};
    if (mode <= 4 && mode != 3) {
        g.ret(call(rdram, ctx, kModeRoutine[mode], code) & 0xFFFF);
        return;
    }
    for (const Remap& r : kRowA6) {
        if (r.from == code) code = r.to;
    }
    if (mode == 3) {
        g.ret(call(rdram, ctx, sym::font_map_kanji, code) & 0xFFFF);
    } else if (mode == 5) {
        g.ret(code == char_code::kWideBlank ? 0 : (code - 0xA3C0) & 0xFFFF);
    } else {
        g.ret(0);  // no font beyond 5
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(func_8001C670_1D270, 0x78),
    QV_FN(func_8001C6E8_1D2E8, 0x4C),
    QV_FN(func_8001C734_1D334, 0x70),
    QV_FN(func_8001C7A4_1D3A4, 0x80),
    QV_FN(func_8001C824_1D424, 0x68),
    QV_FN(font_map_mode0, 0xE0),
    QV_FN(font_map_mode1, 0x530),
    QV_FN(font_map_mode2, 0xA4),
    QV_FN(font_map_kanji, 0x3A0),
    QV_FN(font_map_mode4, 0xB4),
    QV_FN(font_map_char, 0x1F4))
// clang-format on

}  // namespace game::boot
