// The glyph line (display-object type 10): a line of two-byte character codes
// drawn with the built-in 8 x 8 font over a backing rectangle.
#include "boot/gfx/gfx.h"

namespace game::boot {

namespace glyph_line_detail {

// glyph_code_tables: the tables of the first code bytes 0xA1, 0xA3, 0xA4 and 0xA5.
inline constexpr uint32_t kCodeTableA1 = sym::glyph_code_tables;
inline constexpr uint32_t kCodeTableA3 = sym::glyph_code_tables + 0x88;
inline constexpr uint32_t kCodeTableA4 = sym::glyph_code_tables + 0x13E;
inline constexpr uint32_t kCodeTableA5 = sym::glyph_code_tables + 0x166;

// glyph_line_record fields.
inline constexpr uint32_t kX = 0x00, kY = 0x02;  // s16
inline constexpr uint32_t kText = 0x04;

uint32_t glyph_index(const Guest& g, uint32_t code) {
    const uint32_t h = (code >> 8) & 0xFF, l = code & 0xFF;
    switch (h) {
        case 0xA1: return g.u16(kCodeTableA1 + 2 * (l - 0xA1));
        case 0xA3: return g.u16(kCodeTableA3 + 2 * (l - 0xA1));
        case 0xA4: return l < 0xE1 ? (l - 0xA1) & 0xFFFF : g.u16(kCodeTableA4 + 2 * (l - 0xE1));
        case 0xA5: return l < 0xE1 ? (l - 0x61) & 0xFFFF : g.u16(kCodeTableA5 + 2 * (l - 0xE1));
        default: return 0;  // no glyph is defined for other codes
    }
}

}  // namespace glyph_line_detail

void glyph_index_for_code(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(glyph_line_detail::glyph_index(g, g.a0() & 0xFFFF));
}

void glyph_line_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = glyph_line_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t rec = g.u32(object + display_object::model);
    const int16_t x0 = g.s16(rec + d::kX), y0 = g.s16(rec + d::kY);
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;

    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xED000000, expanded ? 0x009FC77C : 0x004FC3BC);
    dl.cmd(0xE3000A01, 0x00000000);
    dl.cmd(0xD9D0F9FA, 0x00000000);
    dl.cmd(0xFCFFFFFF, 0xFFFDF6FB);
    dl.cmd(0xE200001C, 0x00504240);
    dl.pipe_sync();
    dl.cmd(0xFA000000, 0x00000001);
    gfx::fill_rectangle(dl, x0, y0, x0 + 256, y0 + 16);
    dl.pipe_sync();
    dl.cmd(0xE3000A01, 0x00200000);
    dl.cmd(0xE3000800, 0x00000000);
    dl.cmd(0xE3000F00, 0x00000000);
    dl.cmd(0xE3001001, 0x00008000);
    dl.cmd(0xE3000D01, 0x00000000);
    dl.cmd(0xE3000C00, 0x00000000);
    dl.cmd(0xE3001201, 0x00000000);
    dl.cmd(0xE3001402, 0x00000C00);
    dl.cmd(0xE2001E01, 0x00000001);
    dl.cmd(0xFCFFFFFF, 0xFFFCF279);
    dl.cmd(0xE200001C, 0x00000000);
    dl.cmd(0xF9000000, 0x00000001);

    if (g.u8(object + display_object::shown) == 0) return;
    const uint32_t text = g.u32(rec + d::kText);
    for (uint32_t i = 0; i < 4; i++) {
        for (uint32_t q = 0; q < 4; q++) {
            dl.cmd(0xFD100000, g.u32(sym::glyph_palette_pairs + 8 * i + 4 * (q & 1)));
            dl.tile_sync();
            dl.cmd(0xF5000100, 0x07000000);
            dl.load_sync();
            dl.cmd(0xF0000000, 0x0703C000);
            dl.pipe_sync();
            if ((q & 1) == 0) {
                dl.cmd(0xFD500000, g.u32(sym::glyph_sheets + 4 * (q >> 1)));
                dl.cmd(0xF5500000, 0x07040100);
                dl.load_sync();
                dl.cmd(0xF3000000, 0x073FF100);
                dl.pipe_sync();
                dl.cmd(0xF5401000, 0x00040100);
                dl.cmd(0xF2000000, 0x001FC07C);
            }
            int16_t x = x0;
            const int16_t y = y0;
            uint32_t glyph = 0;
            for (uint32_t c = text; g.u16(c) != 0xFFFF; c += 2) {
                if (i == 0) {
                    glyph = call(rdram, ctx, sym::glyph_index_for_code, g.u16(c)) & 0xFF;
                    if ((glyph & 0xC0) == (q << 6)) {
                        const auto ulx = static_cast<int16_t>(4 * x), uly = static_cast<int16_t>(4 * y);
                        const auto lrx = static_cast<int16_t>(4 * (x + 7)), lry = static_cast<int16_t>(4 * (y + 7));
                        gfx::texture_rectangle(
                            dl, ulx, uly, lrx, lry,
                            static_cast<int32_t>((glyph & 15) << 8) - gfx::clip_correction(ulx, 0x1000),
                            static_cast<int32_t>((glyph & 0x30) << 4) - gfx::clip_correction(uly, 0x400), 0x1000,
                            0x400);
                    }
                }
                x = static_cast<int16_t>(x + 8);
            }
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(glyph_index_for_code, 0xD4),
    QV_FN(glyph_line_draw, 0x714))
// clang-format on

}  // namespace game::boot
