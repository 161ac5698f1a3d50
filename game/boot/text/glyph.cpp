// Font glyphs: the advance of a character in each font, the loader that reads
// one glyph pair record from the font file on the cartridge, and the drawing
// of a glyph into its text slot's plane of the slot texture.
#include "boot/text/text.h"
#include "game/kit.h"

namespace game::boot {

namespace glyph_detail {

// Codes drawn narrower than the font's advance, and by how much.
struct Narrow {
    uint16_t code;
    uint8_t less;
};
inline constexpr Narrow kFont2Narrow[] = {
    {0xA3C9, 4}, {0xA3E9, 4}, {0xA3EA, 4}, {0xA3EC, 4}, {0xA3B1, 4}, {0xA1A4, 4}, {0xA1A5, 4},
    {0xA1A7, 4}, {0xA1A8, 4}, {0xA1AA, 4}, {0xA1AB, 4}, {0xA1AD, 4}, {0xA1CA, 4}, {0xA1CB, 4},
};
inline constexpr Narrow kFont4Narrow[] = {
    {0xA1A1, 2}, {0xA1A4, 2}, {0xA1A7, 2}, {0xA1A8, 2}, {0xA1A5, 4}, {0xA1AD, 4},
    {0xA3E6, 2}, {0xA3E9, 2}, {0xA3EA, 2}, {0xA3EC, 2}, {0xA3F2, 2}, {0xA3F4, 2},
};
// The narrow blank's reduction in fonts 0 to 5.
inline constexpr uint8_t kNarrowBlankLess[6] = {4, 6, 6, 0, 4, 0};

template <size_t N>
inline uint8_t reduction(const Narrow (&list)[N], uint16_t code) {
    for (const Narrow& n : list) {
        if (n.code == code) return n.less;
    }
    return 0;
}

}  // namespace glyph_detail

// a0 = font, a1 = code: v0 = the texels the layout moves on after it.
void func_8001BD20_1C920(uint8_t* rdram, MipsContext* ctx) {
    using namespace glyph_detail;
    Guest g(rdram, ctx);
    const uint8_t font = g.a0() & 0xFF;
    const uint16_t code = g.a1() & 0xFFFF;
    uint8_t w = g.u8(sym::font_advance_table + font);
    if (font == 2) w = static_cast<uint8_t>(w - reduction(kFont2Narrow, code));
    if (font == 4) w = static_cast<uint8_t>(w - reduction(kFont4Narrow, code));
    if (code == char_code::kNarrowBlank && font < 6) w = static_cast<uint8_t>(w - kNarrowBlankLess[font]);
    g.ret(w);
}

// a0 = font, a1 = glyph: reads the pair record holding the glyph into the
// glyph buffer, with the cartridge-busy byte set around the read. v0 = -1.
void font_load_glyph(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint8_t font = g.a0() & 0xFF;
    const uint16_t glyph = g.a1() & 0xFFFF;
    const uint32_t size = g.u8(sym::font_record_size_table + font);
    g.w8(sym::cart_busy_flag, 1);
    const uint32_t file = call(rdram, ctx, sym::file_rom_offset, g.u16(sym::font_file_id_table + 2 * font));
    call(rdram, ctx, sym::rom_read, file + (glyph / 2) * size, glyph_buffer::record, size);
    g.w8(sym::cart_busy_flag, 0);
    g.ret(0xFFFFFFFF);
}

// a0 = slot, a1 = x in texels, a2 = font, a3 = glyph: loads the glyph and
// writes its 13-row cell into the slot's two bits of every texel, keeping the
// partner slot's bits.
void glyph_blit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint8_t slot = g.a0() & 0xFF;
    const uint16_t x = g.a1() & 0xFFFF;
    const uint8_t font = g.a2() & 0xFF;
    const uint16_t glyph = g.a3() & 0xFFFF;
    call(rdram, ctx, sym::font_load_glyph, font, glyph);

    const uint32_t n = g.u8(sym::font_row_bytes_table + font);
    if (n == 0) return;
    uint32_t src = sym::glyph_buffer + g.u8(sym::font_row_start_table + font);
    const uint32_t dst = slot_texture::texture(slot) + x / 2;
    const bool upper_slot = (slot & 1) == 0;
    const bool upper_glyph = (glyph & 1) == 0;
    for (uint32_t row = 0; row < glyph_buffer::kRows; row++) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t a = dst + row * slot_texture::kRowBytes + i;
            const uint8_t d = g.u8(a);
            const uint8_t b = g.u8(src++);
            uint8_t out;
            if (upper_slot) {
                out = static_cast<uint8_t>((d & 0x33) | (upper_glyph ? (b & 0xCC) : ((b & 0x33) << 2)));
            } else {
                out = static_cast<uint8_t>((d & 0xCC) | (upper_glyph ? ((b & 0xCC) >> 2) : (b & 0x33)));
            }
            g.w8(a, out);
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(func_8001BD20_1C920, 0x2C4),
    QV_FN(font_load_glyph, 0xCC),
    QV_FN(glyph_blit, 0x5C0))
// clang-format on

}  // namespace game::boot
