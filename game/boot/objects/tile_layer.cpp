// The tile layer (display-object type 11): a repeating map of 32 × 32
// colour-indexed tiles built from blocks, scrolled by the game and drawn as
// the 11 × 9 tiles that cover the screen, each distinct tile image loaded once.
#include "boot/gu/gu.h"
#include "boot/objects/objects.h"

namespace game::boot {

namespace tile_layer_detail {

inline constexpr uint32_t kRows = 9, kColumns = 11;
inline constexpr uint16_t kMirrorBits = 0x0C00;

// The screen offset (−31 .. 0) of the first tile of a scroll coordinate, and
// the map pixel the first tile shows (wrapped into 0 .. size − 1).
void scroll_origin(int16_t scroll, int32_t size, int16_t& offset, int32_t& origin) {
    int16_t f = static_cast<int16_t>(-(scroll % 32));
    if (f > 0) f = static_cast<int16_t>(f - 32);
    offset = f;
    origin = static_cast<int16_t>(scroll + f) % size;
    if (origin < 0) origin += size;
}

// The texture rectangle of one cell at screen (x, y), mirrored by its entry.
void cell_rectangle(gfx::DlWriter& dl, const Guest& g, uint16_t entry, int32_t x, int32_t y) {
    int32_t dsdx = 0x400, s0 = 0, dtdy = 0x400, t0 = 0;
    if (entry & 0x800) {
        dsdx = -0x400;
        s0 = 0x3E0;
    }
    if (entry & 0x400) {
        dtdy = -0x400;
        t0 = 0x3E0;
    }
    int32_t k = 4;
    if (objects_dl::call_around(dl, g, sym::memory_is_expanded) != 0) {
        k = 8;
        dsdx /= 2;
        dtdy /= 2;
    }
    const int16_t x0 = static_cast<int16_t>(x * k), y0 = static_cast<int16_t>(y * k);
    const int16_t x1 = static_cast<int16_t>((x + 32) * k), y1 = static_cast<int16_t>((y + 32) * k);
    const int32_t sc = objects_dl::clip_correction(x0, static_cast<int16_t>(dsdx));
    const int32_t tc = objects_dl::clip_correction(y0, static_cast<int16_t>(dtdy));
    objects_dl::texture_rectangle(dl, x0, y0, x1, y1, s0 - sc, t0 - tc, dsdx, dtdy);
}

}  // namespace tile_layer_detail

// (display object, tile_layer_data)
void tile_layer_init(uint8_t* rdram, MipsContext* ctx) {
    namespace tr = tile_layer_record;
    namespace td = tile_layer_data;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    g.w8(object + display_object::shown, 1);
    g.wf32(rec + tr::scroll_x, static_cast<float>(g.s16(data + td::scroll_x)));
    g.wf32(rec + tr::scroll_y, static_cast<float>(g.s16(data + td::scroll_y)));
    g.wf32(rec + tr::word_08, 0.0f);
    g.wf32(rec + tr::word_0c, 0.0f);
    g.w16(rec + tr::half_10, 0);
    g.w16(rec + tr::half_12, 0);
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + tr::map_width + i, g.u8(data + td::dims + i));
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + tr::colour + i, 255);
    g.w16(rec + tr::mode, g.u16(data + td::mode));
    g.w16(rec + tr::resource, g.u16(data + td::resource));
    g.w32(rec + tr::block_map, g.u32(data + td::block_map));
    g.w32(rec + tr::block_table, g.u32(data + td::block_table));
    g.w32(rec + tr::images, g.u32(data + td::images));
    g.w32(rec + tr::palette, g.u32(data + td::palette));
}

// (display object) A map with a zero dimension has no tiles: only the set-up
// and the palette are appended.
void tile_layer_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = tile_layer_detail;
    namespace tr = tile_layer_record;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    resource_segment(dl, g, 3, g.u16(rec + tr::resource));
    screen_setup(dl, g, rec + tr::colour, sym::tile_layer_opaque_setup_dl, sym::tile_layer_translucent_setup_dl,
                 g.u32(rec + tr::palette));

    const int32_t mw = g.u8(rec + tr::map_width), mh = g.u8(rec + tr::map_height);
    const int32_t bw = g.u8(rec + tr::block_width), bh = g.u8(rec + tr::block_height);
    if (mw == 0 || mh == 0 || bw == 0 || bh == 0) return;
    int16_t fx, fy;
    int32_t map_x, map_y;
    d::scroll_origin(static_cast<int16_t>(trunc_to_s32(g.f32(rec + tr::scroll_x))), mw * bw * 32, fx, map_x);
    d::scroll_origin(static_cast<int16_t>(trunc_to_s32(g.f32(rec + tr::scroll_y))), mh * bh * 32, fy, map_y);

    // The entries of the visible cells.
    const uint16_t id = g.u16(rec + tr::resource);
    const uint32_t map = call_around(dl, g, sym::resource_pointer, id, g.u32(rec + tr::block_map));
    const uint32_t blocks = call_around(dl, g, sym::resource_pointer, id, g.u32(rec + tr::block_table));
    uint16_t cells[d::kRows][d::kColumns];
    uint16_t done[d::kRows] = {};
    int32_t row = map_y / 32;
    for (uint32_t t = 0; t < d::kRows; t++) {
        int32_t col = map_x / 32;
        for (uint32_t c = 0; c < d::kColumns; c++) {
            const uint32_t block = g.u8(map + static_cast<uint32_t>(col / bw + (row / bh) * mw));
            const uint32_t entry = block * bw * bh + static_cast<uint32_t>((row % bh) * bw + col % bw);
            cells[t][c] = g.u16(blocks + 2 * entry);
            col = (col + 1) % (bw * mw);
        }
        row = (row + 1) % (bh * mh);
    }

    const int16_t clip_left = g.s16(sym::current_scissor), clip_top = g.s16(sym::current_scissor + 2);
    const int16_t clip_right = g.s16(sym::current_scissor + 4), clip_bottom = g.s16(sym::current_scissor + 6);
    const uint32_t mode = g.u16(rec + tr::mode) & 3;
    const uint32_t images = g.u32(rec + tr::images);
    for (uint32_t t = 0; t < d::kRows; t++) {
        const int32_t y = fy + 32 * static_cast<int32_t>(t);
        for (uint32_t c = 0; c < d::kColumns; c++) {
            const int32_t x = fx + 32 * static_cast<int32_t>(c);
            if ((done[t] & (1u << c)) || clip_right < x || x + 32 < clip_left || clip_bottom < y || y + 32 < clip_top) {
                continue;
            }
            const uint16_t key = cells[t][c] & ~d::kMirrorBits;
            if (mode == 1 || mode == 2) {
                const bool four_bit = mode == 1;
                const CiBlockShape shape = ci_block_shape(32, 32, four_bit);
                const uint32_t image = images + (key & 0x3FFu) * (four_bit ? 512u : 1024u);
                load_ci_block(dl, {image, 0x0705C170, shape.texels_minus_1, shape.dxt,
                                   (four_bit ? 0xF5400000u : 0xF5480000u) | (shape.line << 9),
                                   (four_bit ? ((key >> 12) & 0xFu) << 20 : 0u) | 0x0005C170, tile_size_word(32, 32)});
            }
            // Every later cell of the same image, visible or not, is drawn now.
            for (uint32_t t2 = t; t2 < d::kRows; t2++) {
                for (uint32_t c2 = t2 == t ? c : 0; c2 < d::kColumns; c2++) {
                    if ((cells[t2][c2] & ~d::kMirrorBits) != key) continue;
                    done[t2] |= static_cast<uint16_t>(1u << c2);
                    d::cell_rectangle(dl, g, cells[t2][c2], fx + 32 * static_cast<int32_t>(c2),
                                      fy + 32 * static_cast<int32_t>(t2));
                }
            }
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(tile_layer_init, 0xF8),
    QV_FN(tile_layer_draw, 0xC00))
// clang-format on

}  // namespace game::boot
