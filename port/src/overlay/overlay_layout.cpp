// The overlay frame's quads: the image, the draw list's rectangles, the texts
// in the game font and in the TrueType font, the readouts and the blackout.
#include <string>

#include "qv/font.h"
#include "qv/overlay/render.h"

namespace qv {

namespace {

constexpr uint32_t kInfinity = 0x221E;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The infinity sign, 13 x 5: one bit per column, column 0 in bit 0.
constexpr uint16_t kInfinityRows[5] = {
    0b0111100011110,  // 1-4, 8-11
    0b1100010100011,  // 0, 1, 5, 7, 11, 12
    0b1000001000001,  // 0, 6, 12
    0b1100010100011,  // 0, 1, 5, 7, 11, 12
    0b0111100011110,  // 1-4, 8-11
};

uint32_t shadow_of(uint32_t colour) { return colour & 0xFF000000u; }

// Kinds outside 0..3 are laid out as the 8x8 font.
int kind_of(const OverlayText& t) { return t.font <= 3 ? static_cast<int>(t.font) : kGameFont8x8; }

// The advance of a code point in font pixels: ASCII by the font's advance,
// anything else by the cell width.
float advance_of(int kind, uint32_t cp) {
    return static_cast<float>(cp < 128 ? font_advance(kind, cp) : font_cell_width(kind));
}

void add_atlas_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour, float ax, float ay,
                    float aw, float ah, OverlayAtlasSize atlas) {
    overlay_add_quad(g, x, y, w, h, colour, ax / atlas.width, ay / atlas.height, (ax + aw) / atlas.width,
                     (ay + ah) / atlas.height);
}

void add_cell_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour, FontCell cell, float cell_w,
                   float cell_h, OverlayAtlasSize atlas) {
    add_atlas_quad(g, x, y, w, h, colour, static_cast<float>(cell.x), static_cast<float>(cell.y), cell_w, cell_h,
                   atlas);
}

void add_infinity(OverlayGeometry& g, float pen, float y, float sx, float sy, uint32_t colour) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        const float dx = shadow ? 1.0f : 0.0f;
        const float dy = shadow ? 2.0f : 1.0f;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 13; ++column) {
                if ((kInfinityRows[row] >> column & 1) == 0) continue;
                overlay_add_plain_quad(g, pen + (column + dx) * sx, y + (row + dy) * sy, sx, sy,
                                       shadow ? shadow_of(colour) : colour);
            }
        }
    }
}

void add_kind0_glyph(OverlayGeometry& g, uint32_t cp, float pen, const OverlayText& t, OverlayAtlasSize atlas) {
    const float sx = t.scale_x;
    const float sy = t.scale_y;
    const AccentedChar accented = decompose_accented_char(cp);
    if (accented.ok && accented.mark >= 0) {
        const FontMarkCell mark = font_mark_cell(accented.mark);
        const bool use_mark = mark.ok && mark.width != 0 && mark.height != 0;
        auto draw_mark = [&] {
            if (!use_mark) return;
            add_atlas_quad(g, pen + (8 - mark.width) * 0.5f * sx + 0.5f * sx, t.y + mark.y_offset * sy, mark.width * sx,
                           mark.height * sy, t.colour, static_cast<float>(mark.x), static_cast<float>(mark.y),
                           static_cast<float>(mark.width), static_cast<float>(mark.height), atlas);
        };
        const bool mark_first = mark.y_offset <= 0;
        if (mark_first) draw_mark();
        if (accented.base_glyph != 0) {
            const FontCell base = font_glyph_cell_8x8(static_cast<uint32_t>(accented.base_glyph));
            if (base.ok) add_cell_quad(g, pen, t.y, 8 * sx, 8 * sy, t.colour, base, 8, 8, atlas);
        }
        if (!mark_first) draw_mark();
        return;
    }
    const GameGlyph glyph = cp < 128 ? ascii_to_game_glyph(cp) : kana_to_game_glyph(cp);
    if (!glyph.ok) return;
    const FontCell cell = font_glyph_cell_8x8(static_cast<uint32_t>(glyph.glyph));
    if (!cell.ok) return;
    if (cp >= 128) add_cell_quad(g, pen + sx, t.y + sy, 8 * sx, 8 * sy, shadow_of(t.colour), cell, 8, 8, atlas);
    add_cell_quad(g, pen, t.y, 8 * sx, 8 * sy, t.colour, cell, 8, 8, atlas);
}

FontCell cell_of(int kind, uint32_t cp) {
    if (cp <= 127) return font_char_cell(kind, cp);
    if (kind == kGameFont10x10) {
        const GameGlyph glyph = kana_to_game_glyph(cp);
        return glyph.ok ? font_glyph_cell(kGameFont10x10, static_cast<uint32_t>(glyph.glyph)) : FontCell{};
    }
    if (kind == kGameFont8x12 && cp < 256) return font_char_cell(kGameFont8x12, cp);
    return FontCell{};
}

void add_readout_line(OverlayGeometry& g, const std::string& text, float y, float s, OverlayAtlasSize atlas) {
    float pen = 2.0f;
    for (char c : text) {
        const FontCell cell = font_char_cell_8x8(static_cast<unsigned char>(c));
        if (cell.ok) add_cell_quad(g, pen, y, 8 * s, 8 * s, 0xFFFFFFFFu, cell, 8, 8, atlas);
        pen += 8 * s;
    }
}

}  // namespace

OverlayGeometry::OverlayGeometry() {
    vertices.reserve(kOverlayMaxVertices);
    indices.reserve(kOverlayMaxIndices);
}

void overlay_add_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour, float u_left,
                      float v_top, float u_right, float v_bottom) {
    if (g.vertices.size() + 4 > kOverlayMaxVertices) return;
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.push_back({x, y, colour, u_left, v_top});
    g.vertices.push_back({x + w, y, colour, u_right, v_top});
    g.vertices.push_back({x + w, y + h, colour, u_right, v_bottom});
    g.vertices.push_back({x, y + h, colour, u_left, v_bottom});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + i);
}

void overlay_add_plain_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour) {
    overlay_add_quad(g, x, y, w, h, colour, 0.5f, 0.5f, 0.5f, 0.5f);
}

std::vector<uint32_t> overlay_decode_utf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i++]);
        uint32_t cp;
        int more;
        if (lead < 0x80) {
            cp = lead;
            more = 0;
        } else if (lead < 0xE0) {
            cp = lead & 0x1Fu;
            more = 1;
        } else if (lead < 0xF0) {
            cp = lead & 0x0Fu;
            more = 2;
        } else {
            cp = lead & 0x07u;
            more = 3;
        }
        for (; more > 0 && i < text.size(); --more) cp = cp << 6 | (static_cast<uint8_t>(text[i++]) & 0x3Fu);
        out.push_back(cp);
    }
    return out;
}

void overlay_layout_text_shapes(OverlayGeometry& g, const OverlayText& t) {
    const int kind = kind_of(t);
    float pen = t.x;
    for (uint32_t cp : overlay_decode_utf8(t.text)) {
        if (cp == kInfinity) {
            add_infinity(g, pen, t.y, t.scale_x, t.scale_y, t.colour);
            pen += font_cell_width(kind) * t.scale_x;
        } else {
            pen += advance_of(kind, cp) * t.scale_x;
        }
    }
}

void overlay_layout_text_glyphs(OverlayGeometry& g, const OverlayText& t, OverlayAtlasSize atlas) {
    if (atlas.width <= 0.0f || atlas.height <= 0.0f) return;
    const int kind = kind_of(t);
    float pen = t.x;
    if (kind == kGameFont8x8) {
        for (uint32_t cp : overlay_decode_utf8(t.text)) {
            add_kind0_glyph(g, cp, pen, t, atlas);
            pen += 8 * t.scale_x;
        }
        return;
    }
    const float cell_w = static_cast<float>(font_cell_width(kind));
    const float cell_h = static_cast<float>(font_cell_height(kind));
    for (uint32_t cp : overlay_decode_utf8(t.text)) {
        const FontCell cell = cell_of(kind, cp);
        if (cell.ok) {
            add_cell_quad(g, pen, t.y, cell_w * t.scale_x, cell_h * t.scale_y, t.colour, cell, cell_w, cell_h, atlas);
        }
        pen += advance_of(kind, cp) * t.scale_x;
    }
}

void overlay_layout_ttf_text(OverlayGeometry& g, const OverlayTtfText& t, OverlayAtlasSize atlas,
                             OverlayTtfLookup lookup) {
    if (atlas.width <= 0.0f || atlas.height <= 0.0f || lookup == nullptr) return;
    const float v = t.scale_y > 0.0f ? t.scale_y : t.scale;
    float pen = t.x;
    for (uint32_t cp : overlay_decode_utf8(t.text)) {
        const TtfGlyph glyph = lookup(static_cast<int32_t>(cp));
        if (glyph.has_bitmap && glyph.width > 0 && glyph.height > 0) {
            add_atlas_quad(g, pen + t.scale * glyph.x_offset, t.y + v * glyph.y_offset, t.scale * glyph.width,
                           v * glyph.height, t.colour, static_cast<float>(glyph.x), static_cast<float>(glyph.y),
                           static_cast<float>(glyph.width), static_cast<float>(glyph.height), atlas);
        }
        pen += glyph.advance * t.scale + t.tracking;
        if (cp == 0x20) pen += t.space_extra;
    }
}

void overlay_layout_readouts(OverlayGeometry& g, float output_height, bool fps_on, int fps_value, bool index_on,
                             int index_value, OverlayAtlasSize atlas) {
    if (atlas.width <= 0.0f || atlas.height <= 0.0f) return;
    const float s = output_height / 240.0f;
    if (fps_on) add_readout_line(g, std::to_string(fps_value), 2.0f, s, atlas);
    if (index_on) add_readout_line(g, "idx=" + std::to_string(index_value), 8 * s + 4, s, atlas);
}

OverlayImagePlacement overlay_image_placement(uint32_t image_width, uint32_t image_height, uint32_t output_width,
                                              uint32_t output_height) {
    const float iw = static_cast<float>(image_width);
    const float ih = static_cast<float>(image_height);
    const float w = static_cast<float>(output_width);
    const float h = static_cast<float>(output_height);
    const float a = iw / ih;
    OverlayImagePlacement p;
    if (a > w / h) {
        p.w = w;
        p.h = w / a;
    } else {
        p.w = a * h;
        p.h = h;
    }
    p.x = (w - p.w) * 0.5f;
    p.y = (h - p.h) * 0.5f;
    return p;
}

void overlay_build_frame(const OverlayFrameInputs& in, OverlayFrame& frame) {
    OverlayGeometry& g = frame.geometry;
    g.vertices.clear();
    g.indices.clear();
    for (OverlayRange* r : {&frame.image_background, &frame.image, &frame.image_covers, &frame.plain, &frame.font,
                            &frame.readout, &frame.ttf, &frame.blackout}) {
        *r = OverlayRange{};
    }
    const float w = static_cast<float>(in.output_width);
    const float h = static_cast<float>(in.output_height);
    auto range_since = [&g](uint32_t first) { return OverlayRange{first, g.index_count() - first}; };

    if (in.image && in.image_width > 0 && in.image_height > 0) {
        uint32_t first = g.index_count();
        overlay_add_plain_quad(g, 0, 0, w, h, in.black_background ? kOpaqueBlack : 0xFFFFFFFFu);
        frame.image_background = range_since(first);

        first = g.index_count();
        const OverlayImagePlacement p =
            overlay_image_placement(in.image_width, in.image_height, in.output_width, in.output_height);
        overlay_add_quad(g, p.x, p.y, p.w, p.h, static_cast<uint32_t>(in.image_alpha & 0xFF) << 24 | 0xFFFFFFu, 0, 0, 1,
                         1);
        frame.image = range_since(first);

        first = g.index_count();
        overlay_add_plain_quad(g, 0, 0, w, h, static_cast<uint32_t>((255 - in.brightness) & 0xFF) << 24);
        overlay_add_plain_quad(g, 0, 0, w, h, static_cast<uint32_t>(in.flash_alpha & 0xFF) << 24 | 0xFFFFFFu);
        frame.image_covers = range_since(first);
    }

    const bool list = in.list != nullptr && in.list->active;
    uint32_t first = g.index_count();
    if (list) {
        for (const OverlayRect& r : in.list->rects) overlay_add_plain_quad(g, r.x, r.y, r.w, r.h, r.colour);
        for (const OverlayText& t : in.list->texts) overlay_layout_text_shapes(g, t);
    }
    frame.plain = range_since(first);

    first = g.index_count();
    if (list) {
        for (const OverlayText& t : in.list->texts) overlay_layout_text_glyphs(g, t, in.font_atlas);
    }
    frame.font = range_since(first);

    first = g.index_count();
    overlay_layout_readouts(g, h, in.fps_on, in.fps_value, in.index_on, in.index_value, in.font_atlas);
    frame.readout = range_since(first);

    first = g.index_count();
    if (list) {
        for (const OverlayTtfText& t : in.list->ttf_texts) {
            overlay_layout_ttf_text(g, t, in.ttf_atlas, in.ttf_lookup);
        }
    }
    frame.ttf = range_since(first);

    first = g.index_count();
    if (in.blackout) overlay_add_plain_quad(g, 0, 0, w, h, kOpaqueBlack);
    frame.blackout = range_since(first);
}

OverlayPushConstants overlay_pixel_transform(float width, float height, float mode) {
    return {2.0f / width, -2.0f / height, -1.0f, 1.0f, mode};
}

OverlayPushConstants overlay_space_transform(float width, float height, float mode) {
    const float unit = height / 240.0f;
    return {2.0f * unit / width, -2.0f / 240.0f, -(320.0f * unit) / width, 1.0f, mode};
}

}  // namespace qv
