// The overlay frame's quads on the CPU: where the draw list's rectangles, the
// image, the texts in both fonts and the readouts land, and what the frame
// leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/font.h"
#include "qv/overlay/render.h"

namespace qv {
namespace {

constexpr OverlayAtlasSize kFontAtlas{128.0f, 567.0f};

// One quad as laid out: its top-left corner, size, colour and atlas corner
// (in atlas pixels for the given atlas size).
struct Quad {
    float x, y, w, h;
    uint32_t colour;
    float u, v;
};

std::vector<Quad> quads(const OverlayGeometry& g, OverlayRange r = {0, UINT32_MAX},
                        OverlayAtlasSize atlas = kFontAtlas) {
    std::vector<Quad> out;
    const uint32_t end = r.count == UINT32_MAX ? g.index_count() : r.first + r.count;
    for (uint32_t i = r.first; i < end; i += 6) {
        const OverlayVertex& a = g.vertices[g.indices[i]];
        const OverlayVertex& c = g.vertices[g.indices[i + 2]];
        // Atlas corners back in atlas pixels, rounded off the division's error.
        auto texel = [](float t, float size) { return std::round(t * size * 1000.0f) / 1000.0f; };
        out.push_back({a.x, a.y, c.x - a.x, c.y - a.y, a.colour, texel(a.u, atlas.width), texel(a.v, atlas.height)});
    }
    return out;
}

TEST(OverlayQuadTest, AQuadIsFourCornersAndTwoTrianglesUntilTheFrameIsFull) {
    OverlayGeometry g;
    overlay_add_quad(g, 1, 2, 3, 4, 0x11223344u, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(g.vertices.size(), 4u);
    const float expected[4][4] = {{1, 2, 0.25f, 0.5f}, {4, 2, 0.75f, 0.5f}, {4, 6, 0.75f, 1.0f}, {1, 6, 0.25f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.vertices[i].x, expected[i][0]);
        EXPECT_EQ(g.vertices[i].y, expected[i][1]);
        EXPECT_EQ(g.vertices[i].u, expected[i][2]);
        EXPECT_EQ(g.vertices[i].v, expected[i][3]);
        EXPECT_EQ(g.vertices[i].colour, 0x11223344u);
    }
    overlay_add_plain_quad(g, 0, 0, 1, 1, 0);
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(g.vertices[5].u, 0.5f);
    EXPECT_EQ(g.vertices[7].v, 0.5f);

    // A frame of 1025 rectangles draws the first 1024.
    OverlayDrawList list;
    list.active = true;
    for (int i = 0; i < 1025; ++i) list.rects.push_back({float(i), 0, 1, 1, 0xFF000000u | uint32_t(i)});
    OverlayFrame frame;
    OverlayFrameInputs in;
    in.output_width = 640;
    in.output_height = 480;
    in.list = &list;
    in.blackout = true;
    overlay_build_frame(in, frame);
    EXPECT_EQ(frame.plain.count, 1024u * 6);
    EXPECT_EQ(quads(frame.geometry, frame.plain).back().x, 1023.0f);
    EXPECT_EQ(frame.blackout.count, 0u) << "a full frame drops later quads too";
    EXPECT_EQ(frame.geometry.vertices.size(), kOverlayMaxVertices);
}

// A point of overlay space through the pushed transform, in output pixels.
std::pair<float, float> to_pixels(const OverlayPushConstants& t, float x, float y, float w, float h) {
    const float cx = x * t.scale_x + t.offset_x;
    const float cy = y * t.scale_y + t.offset_y;  // y up
    return {(cx + 1) * 0.5f * w, (1 - cy) * 0.5f * h};
}

TEST(OverlayTransformTest, OverlaySpaceIsCentredAndScaledByTheOutputHeight) {
    const struct {
        float w, h, x, y, px, py;
    } cases[] = {
        {1280, 720, 0, 0, 160, 0},   {1280, 720, 320, 240, 1120, 720}, {1280, 720, 160, 120, 640, 360},
        {640, 480, 0, 0, 0, 0},      {640, 480, 320, 240, 640, 480},   {1920, 1080, -40, 10, 60, 45},
        {800, 1200, 160, 0, 400, 0},
    };
    for (const auto& c : cases) {
        const auto [px, py] = to_pixels(overlay_space_transform(c.w, c.h, 0), c.x, c.y, c.w, c.h);
        EXPECT_NEAR(px, c.px, 1e-3) << c.w << "x" << c.h << " x=" << c.x;
        EXPECT_NEAR(py, c.py, 1e-3) << c.w << "x" << c.h << " y=" << c.y;
        const auto [qx, qy] = to_pixels(overlay_pixel_transform(c.w, c.h, 1), c.px, c.py, c.w, c.h);
        EXPECT_NEAR(qx, c.px, 1e-3);
        EXPECT_NEAR(qy, c.py, 1e-3);
    }
    EXPECT_EQ(overlay_space_transform(10, 10, 2).mode, 2.0f);
}

TEST(OverlayImageTest, ImageIsLetterBoxedAndCentred) {
    const struct {
        uint32_t iw, ih, w, h;
        float x, y, pw, ph;
    } cases[] = {
        {400, 200, 1280, 720, 0, 40, 1280, 640},
        {200, 400, 1280, 720, 460, 0, 360, 720},
        {320, 240, 640, 480, 0, 0, 640, 480},
    };
    for (const auto& c : cases) {
        const OverlayImagePlacement p = overlay_image_placement(c.iw, c.ih, c.w, c.h);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(p.w, c.pw) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(p.h, c.ph) << c.iw << "x" << c.ih;
    }
}

TEST(OverlayFrameTest, ImageRangesCarryBackgroundImageDarkeningAndFlash) {
    OverlayFrameInputs in;
    in.output_width = 1280;
    in.output_height = 720;
    in.image = true;
    in.image_width = 400;
    in.image_height = 200;
    in.image_alpha = 200;
    in.brightness = 55;
    in.flash_alpha = 7;
    OverlayFrame frame;
    for (bool black : {true, false}) {
        in.black_background = black;
        overlay_build_frame(in, frame);
        const auto background = quads(frame.geometry, frame.image_background, {1, 1});
        ASSERT_EQ(background.size(), 1u);
        EXPECT_EQ(background[0].colour, black ? 0xFF000000u : 0xFFFFFFFFu);
        EXPECT_EQ(background[0].w, 1280.0f);
        const auto image = quads(frame.geometry, frame.image, {1, 1});
        ASSERT_EQ(image.size(), 1u);
        EXPECT_EQ(image[0].colour, 0xC8FFFFFFu);
        EXPECT_EQ(image[0].y, 40.0f);
        EXPECT_EQ(image[0].h, 640.0f);
        EXPECT_EQ(frame.geometry.vertices[frame.geometry.indices[frame.image.first + 2]].u, 1.0f);
        const auto covers = quads(frame.geometry, frame.image_covers, {1, 1});
        ASSERT_EQ(covers.size(), 2u);
        EXPECT_EQ(covers[0].colour, 200u << 24);  // 255 - brightness, black
        EXPECT_EQ(covers[1].colour, 0x07FFFFFFu);
    }
    in.image_width = 0;
    overlay_build_frame(in, frame);
    EXPECT_EQ(frame.geometry.index_count(), 0u) << "no image of zero size";
}

TEST(OverlayFrameTest, OnlyAnActiveListIsLaidOut) {
    OverlayDrawList list;
    list.rects.push_back({10, 20, 30, 40, 0x80112233u});
    list.texts.push_back({0, 0, 1, 1, 0xFFFFFFFFu, "AB", 0});
    OverlayFrameInputs in;
    in.output_width = 640;
    in.output_height = 480;
    in.list = &list;
    in.font_atlas = kFontAtlas;
    OverlayFrame frame;
    overlay_build_frame(in, frame);
    EXPECT_EQ(frame.geometry.index_count(), 0u);

    list.active = true;
    overlay_build_frame(in, frame);
    const auto rects = quads(frame.geometry, frame.plain, {1, 1});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 10.0f);
    EXPECT_EQ(rects[0].y, 20.0f);
    EXPECT_EQ(rects[0].w, 30.0f);
    EXPECT_EQ(rects[0].h, 40.0f);
    EXPECT_EQ(rects[0].colour, 0x80112233u);
    EXPECT_EQ(frame.font.count, 2u * 6);
    EXPECT_EQ(frame.font.first, frame.plain.first + frame.plain.count);

    // Without the font atlas the texts' glyphs are left out.
    in.font_atlas = {};
    overlay_build_frame(in, frame);
    EXPECT_EQ(frame.font.count, 0u);
    EXPECT_EQ(frame.plain.count, 6u);
}

TEST(OverlayTextTest, Utf8IsDecodedLenientlyWithoutReadingPastTheEnd) {
    const struct {
        std::string text;
        std::vector<uint32_t> code_points;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x88\x9E", {0x221E}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"A\xE2\x88", {'A', 0x88}},  // cut short: one code point from the bytes present
        {"\xC3", {0x03}},
        {"\xC3\x41", {0xC1}},  // a continuation byte is taken whatever its top bits
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(overlay_decode_utf8(c.text), c.code_points) << c.text;
}

FontCell cell_of_char(int kind, char c) { return font_char_cell(kind, static_cast<uint8_t>(c)); }

TEST(OverlayTextTest, InfinitySignIsDrawnInPixelsWithItsShadowBetweenGlyphs) {
    OverlayText t{10,
                  20,
                  1,
                  1,
                  0x80FFFFFFu,
                  "A\xE2\x88\x9E"
                  "B",
                  0};
    OverlayGeometry shapes;
    overlay_layout_text_shapes(shapes, t);
    const auto px = quads(shapes);
    ASSERT_EQ(px.size(), 2u * 31);  // 31 set pixels, shadow first
    float shadow_left = 1e9f, sign_left = 1e9f, sign_top = 1e9f, shadow_top = 1e9f;
    for (size_t i = 0; i < px.size(); ++i) {
        const bool shadow = i < 31;
        EXPECT_EQ(px[i].colour, shadow ? 0x80000000u : 0x80FFFFFFu) << i;
        EXPECT_EQ(px[i].w, 1.0f);
        (shadow ? shadow_left : sign_left) = std::min(shadow ? shadow_left : sign_left, px[i].x);
        (shadow ? shadow_top : sign_top) = std::min(shadow ? shadow_top : sign_top, px[i].y);
    }
    EXPECT_EQ(sign_left, 18.0f);
    EXPECT_EQ(shadow_left, 19.0f);
    EXPECT_EQ(sign_top, 21.0f);
    EXPECT_EQ(shadow_top, 22.0f);
    // Row 2 holds columns 0, 6 and 12 of the sign.
    std::vector<float> row2;
    for (size_t i = 31; i < px.size(); ++i)
        if (px[i].y == 23.0f) row2.push_back(px[i].x);
    EXPECT_EQ(row2, (std::vector<float>{18, 24, 30}));

    OverlayGeometry glyphs;
    overlay_layout_text_glyphs(glyphs, t, kFontAtlas);
    const auto g = quads(glyphs);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].x, 10.0f);
    EXPECT_EQ(g[1].x, 26.0f);
    EXPECT_EQ(g[0].u, float(cell_of_char(0, 'A').x));
    EXPECT_EQ(g[0].v, float(cell_of_char(0, 'A').y));
    EXPECT_EQ(g[1].u, float(cell_of_char(0, 'B').x));
}

// The pen positions of the glyphs drawn for a text, in order.
std::vector<float> pens(const OverlayText& t) {
    OverlayGeometry g;
    overlay_layout_text_glyphs(g, t, kFontAtlas);
    std::vector<float> out;
    for (const Quad& q : quads(g)) out.push_back(q.x);
    return out;
}

TEST(OverlayTextTest, GameFontKindsAdvanceByTheirMetrics) {
    const struct {
        uint32_t kind;
        float scale;
        std::string text;
        std::vector<float> pens;
    } cases[] = {
        {1, 1, "fitX", {0, 6, 12, 18}},  // f, i, t advance 6
        {1, 1, "  X", {0, 4, 8}},        // spaces advance 4
        {1, 2, "lA", {0, 12}},
        {2, 1, "aBc", {12}},  // the capitals have no lower case but advance 12
        {3, 1, "a1", {0, 10}},
        {0, 1, "a#b", {0, 8, 16}},
        {0, 1, "\"x", {8}},    // no glyph for the quote, advance all the same
        {7, 1, "ab", {0, 8}},  // kinds past 3 are laid out as kind 0
    };
    for (const auto& c : cases) {
        OverlayText t{0, 5, c.scale, c.scale, 0xFFFFFFFFu, c.text, c.kind};
        EXPECT_EQ(pens(t), c.pens) << "kind " << c.kind << " \"" << c.text << "\"";
    }
    // Cell sizes and atlas corners of the other kinds.
    OverlayGeometry g;
    overlay_layout_text_glyphs(g, {3, 4, 2, 3, 0xFF00FF00u, "J", 2}, kFontAtlas);
    auto q = quads(g);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].w, 24.0f);
    EXPECT_EQ(q[0].h, 39.0f);
    EXPECT_EQ(q[0].u, 0.0f);  // item 10 at (0, 321)
    EXPECT_EQ(q[0].v, 321.0f);
    EXPECT_EQ(q[0].colour, 0xFF00FF00u);

    // Kind 1 takes Latin-1 letters from its extra area; kind 2 has none.
    g = {};
    overlay_layout_text_glyphs(g, {0, 0, 1, 1, 0xFFFFFFFFu, "\xC3\xA9", 1}, kFontAtlas);
    q = quads(g);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].u, 72.0f);
    EXPECT_EQ(q[0].v, 284.0f);
    EXPECT_EQ(q[0].h, 12.0f);
    EXPECT_EQ(pens({0, 0, 1, 1, 0xFFFFFFFFu,
                    "\xC3\xA9"
                    "A",
                    2}),
              (std::vector<float>{12}));
}

TEST(OverlayTextTest, Kind0DropsAShadowUnderNonAsciiGlyphsOnly) {
    // Katakana a (U+30A2), then an ASCII letter.
    OverlayGeometry g;
    overlay_layout_text_glyphs(g,
                               {10, 20, 2, 2, 0x80FFFFFFu,
                                "\xE3\x82\xA2"
                                "a",
                                0},
                               kFontAtlas);
    const auto q = quads(g);
    ASSERT_EQ(q.size(), 3u);
    const FontCell kana = font_glyph_cell_8x8(uint32_t(kana_to_game_glyph(0x30A2).glyph));
    EXPECT_EQ(q[0].x, 12.0f);  // shadow one unit right and down
    EXPECT_EQ(q[0].y, 22.0f);
    EXPECT_EQ(q[0].colour, 0x80000000u);
    EXPECT_EQ(q[0].u, float(kana.x));
    EXPECT_EQ(q[1].x, 10.0f);
    EXPECT_EQ(q[1].y, 20.0f);
    EXPECT_EQ(q[1].colour, 0x80FFFFFFu);
    EXPECT_EQ(q[1].w, 16.0f);
    EXPECT_EQ(q[2].x, 26.0f);
    EXPECT_EQ(q[2].colour, 0x80FFFFFFu);
}

TEST(OverlayTextTest, Kind0ComposesAccentsFromABaseGlyphAndAMark) {
    // É: acute above (offset -2) drawn before the base; Ç: cedilla below
    // (offset 7) after it.
    const struct {
        const char* text;
        int mark;
        bool mark_first;
    } cases[] = {{"\xC3\x89", 0, true}, {"\xC3\x87", 5, false}};
    for (const auto& c : cases) {
        OverlayGeometry g;
        overlay_layout_text_glyphs(g, {10, 20, 2, 2, 0xFF0000FFu, c.text, 0}, kFontAtlas);
        const auto q = quads(g);
        ASSERT_EQ(q.size(), 2u) << c.text;
        const FontMarkCell m = font_mark_cell(c.mark);
        const Quad& mark = c.mark_first ? q[0] : q[1];
        const Quad& base = c.mark_first ? q[1] : q[0];
        EXPECT_EQ(mark.x, 10 + (8 - m.width) * 0.5f * 2 + 1) << c.text;
        EXPECT_EQ(mark.y, 20.0f + m.y_offset * 2) << c.text;
        EXPECT_EQ(mark.w, m.width * 2.0f);
        EXPECT_EQ(mark.h, m.height * 2.0f);
        EXPECT_EQ(mark.u, float(m.x));
        EXPECT_EQ(mark.v, float(m.y));
        EXPECT_EQ(base.x, 10.0f);
        EXPECT_EQ(base.w, 16.0f);
        EXPECT_EQ(base.colour, 0xFF0000FFu);
    }
    // A mark with no base glyph (the inverted question mark) is the mark alone.
    OverlayGeometry g;
    overlay_layout_text_glyphs(g,
                               {0, 0, 1, 1, 0xFFFFFFFFu,
                                "\xC2\xBF"
                                "A",
                                0},
                               kFontAtlas);
    const auto q = quads(g);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].x, 8.0f);
}

TtfGlyph fake_ttf(int32_t cp) {
    TtfGlyph g;
    if (cp == 'a') g = {10, 20, 6, 8, 1.0f, -7.0f, 9.0f, true};
    if (cp == ' ') g = {0, 0, 0, 0, 0.0f, 0.0f, 5.0f, false};
    return g;
}

TEST(OverlayTextTest, TrueTypeGlyphsFollowTheirOffsetsScalesAndSpacing) {
    constexpr OverlayAtlasSize atlas{512, 64};
    OverlayTtfText t{100,
                     50,
                     0.5f,
                     0.0f,
                     1.0f,
                     3.0f,
                     0xFF123456u,
                     "a a\xE2\x82\xAC"
                     "a"};
    OverlayGeometry g;
    overlay_layout_ttf_text(g, t, atlas, fake_ttf);
    const auto q = quads(g, {0, UINT32_MAX}, atlas);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x, 100.5f);
    EXPECT_EQ(q[0].y, 46.5f);
    EXPECT_EQ(q[0].w, 3.0f);
    EXPECT_EQ(q[0].h, 4.0f);  // scale_y 0: the scale in both directions
    EXPECT_EQ(q[0].u, 10.0f);
    EXPECT_EQ(q[0].v, 20.0f);
    EXPECT_EQ(q[0].colour, 0xFF123456u);
    // 'a' advances 9 * 0.5 + 1, the space 5 * 0.5 + 1 + 3, the euro sign
    // (no record) only the tracking.
    EXPECT_EQ(q[1].x, 100 + 5.5f + 6.5f + 0.5f);
    EXPECT_EQ(q[2].x, 100 + 5.5f + 6.5f + 5.5f + 1.0f + 0.5f);

    t.scale_y = 2.0f;
    g = {};
    overlay_layout_ttf_text(g, t, atlas, fake_ttf);
    EXPECT_EQ(quads(g, {0, UINT32_MAX}, atlas)[0].h, 16.0f);
    EXPECT_EQ(quads(g, {0, UINT32_MAX}, atlas)[0].y, 36.0f);

    g = {};
    overlay_layout_ttf_text(g, t, {}, fake_ttf);
    EXPECT_EQ(g.index_count(), 0u) << "no atlas, no TrueType text";
}

TEST(OverlayTextTest, ReadoutsAreTwoLinesInPixelSpace) {
    OverlayGeometry g;
    overlay_layout_readouts(g, 480, true, -12, true, 3, kFontAtlas);
    const auto q = quads(g);
    ASSERT_EQ(q.size(), 3u + 5u);
    const float xs[] = {2, 18, 34, 2, 18, 34, 50, 66};
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].x, xs[i]) << i;
        EXPECT_EQ(q[i].y, i < 3 ? 2.0f : 20.0f) << i;
        EXPECT_EQ(q[i].w, 16.0f);
        EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(q[0].u, float(cell_of_char(0, '-').x));
    EXPECT_EQ(q[6].u, float(cell_of_char(0, '=').x));

    g = {};
    overlay_layout_readouts(g, 240, false, 60, true, 7, kFontAtlas);
    const auto only_index = quads(g);
    ASSERT_EQ(only_index.size(), 5u);
    EXPECT_EQ(only_index[0].y, 12.0f);
}

}  // namespace
}  // namespace qv
