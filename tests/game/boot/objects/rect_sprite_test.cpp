// Rectangle sprites (type 13): set-up, fills, textures with their loads,
// borders, scaling, the screen edges and the high-resolution frame.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::kPipeSync;
using objects_test::ObjectsTest;
namespace rs = rect_sprite_record;

const Cmd kCombinePrim{0xFCFFFFFF, 0xFFFDF6FB};

// gDPFillRectangle of whole pixels.
Cmd fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    return {0xF6000000 | (x1 << 14) | (y1 << 2), (x0 << 14) | (y0 << 2)};
}

class RectSpriteTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        o_ = object(0, 13);
        rec_ = record(o_);
        for (uint32_t i = 0; i < 60; i++) put8(kData + i, 0);
        args({o_, kData});
        run_at(kDisplayObjectTypes[13].init);
    }
    void rect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t flags) {
        put16(rec_ + rs::x, static_cast<uint16_t>(x));
        put16(rec_ + rs::y, static_cast<uint16_t>(y));
        put16(rec_ + rs::width, static_cast<uint16_t>(w));
        put16(rec_ + rs::height, static_cast<uint16_t>(h));
        put16(rec_ + rs::flags, flags);
        put_bytes(rec_ + rs::prim, {1, 2, 3, 4, 5, 6, 7, 8});
        put_bytes(rec_ + rs::border, {9, 10, 11, 12});
    }
    void texture(uint16_t tw, uint16_t th) {
        put16(rec_ + rs::texture0_id, 6);
        put32(rec_ + rs::texture0, 0x05000040);
        put16(rec_ + rs::texture1_id, 7);
        put32(rec_ + rs::texture1, 0x05000080);
        put16(rec_ + rs::tex_width, tw);
        put16(rec_ + rs::tex_height, th);
    }
    Cmds draw_it() {
        put32(sym::gfx_dl_cursor, kDl);
        return draw(sym::func_800069A8_75A8, {o_});
    }
    uint32_t o_ = 0, rec_ = 0;
};

TEST_F(RectSpriteTest, InitCopiesTheRecordWithUnitScale) {
    for (uint32_t i = 0; i < 60; i++) put8(kData + i, static_cast<uint8_t>(i + 1));
    put8(rec_ + 60, 0x77);
    args({o_, kData});
    run_at(sym::rect_sprite_init);
    EXPECT_EQ(get8(o_ + 0x22), 1);
    for (uint32_t i = 0; i < 0x34; i++) EXPECT_EQ(get8(rec_ + i), i + 1) << i;
    EXPECT_EQ(getf(rec_ + rs::scale_x), 1.0f);
    EXPECT_EQ(getf(rec_ + rs::scale_y), 1.0f);
    EXPECT_EQ(get8(rec_ + 60), 0x77);
}

TEST_F(RectSpriteTest, OpaqueFillAndBorderWords) {
    rect(10, 20, 30, 40, 0);
    EXPECT_EQ(
        draw_it(),
        (Cmds{kCombinePrim, {0xE200001C, 0x0F0A4000}, {0xFA000000, 0x01020304}, fill(10, 20, 40, 60), {kPipeSync, 0}}));
    rect(10, 20, 30, 40, rs::kBorder | rs::kBorderTranslucent);
    put16(rec_ + rs::border_width, 3);
    EXPECT_EQ(draw_it(), (Cmds{kCombinePrim,
                               {0xE200001C, 0x0F0A4000},
                               {0xFA000000, 0x01020304},
                               fill(10, 20, 40, 60),
                               {0xE200001C, 0x00504240},
                               kCombinePrim,
                               {0xFA000000, 0x090A0B0C},
                               fill(10, 20, 13, 60),
                               fill(37, 20, 40, 60),
                               fill(13, 20, 37, 23),
                               fill(13, 57, 37, 60),
                               {kPipeSync, 0}}));
}

TEST_F(RectSpriteTest, TranslucentFills) {
    struct Case {
        uint8_t alpha;
        uint16_t flags;
        Cmds want;
    };
    const Case cases[] = {
        {8,
         rs::kTranslucent,
         {kCombinePrim, {0xE200001C, 0x00504240}, {0xFA000000, 0x01020308}, fill(1, 2, 4, 5), {kPipeSync, 0}}},
        {200,
         rs::kTranslucent | rs::kKeepCoverage,
         {kCombinePrim, {0xE200001C, 0x00504340}, {0xFA000000, 0x010203C8}, fill(1, 2, 4, 5), {kPipeSync, 0}}},
        {7, rs::kTranslucent, {{kPipeSync, 0}}},
        // A fill too faint to draw still gets its border (opaque here).
        {7,
         rs::kTranslucent | rs::kBorder,
         {{0xE200001C, 0x0F0A4000},
          kCombinePrim,
          {0xFA000000, 0x090A0B0C},
          fill(1, 2, 2, 5),
          fill(3, 2, 4, 5),
          fill(2, 2, 3, 3),
          fill(2, 4, 3, 5),
          {kPipeSync, 0}}},
    };
    for (const Case& c : cases) {
        rect(1, 2, 3, 3, c.flags);
        put8(rec_ + rs::prim + 3, c.alpha);
        put16(rec_ + rs::border_width, 1);
        EXPECT_EQ(draw_it(), c.want) << int{c.alpha} << " " << c.flags;
    }
}

TEST_F(RectSpriteTest, ScaledSizeRoundsHalfUp) {
    struct Case {
        int16_t width;
        float scale;
        bool drawn;
        uint32_t x1;
    };
    for (const Case& c :
         {Case{3, 0.5f, true, 12}, Case{1, 0.4f, false, 0}, Case{3, 1.5f, true, 15}, Case{-4, 0.5f, true, 9}}) {
        rect(10, 20, c.width, 4, 0);
        putf(rec_ + rs::scale_x, c.scale);
        const Cmds got = draw_it();
        if (!c.drawn) {
            EXPECT_TRUE(got.empty()) << c.width << " " << c.scale;
            continue;
        }
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ((got[3].first >> 14) & 0x3FF, c.x1) << c.width << " " << c.scale;
    }
}

TEST_F(RectSpriteTest, RightAndBottomScreenEdges) {
    struct Case {
        bool expanded;
        int16_t x, y;
        bool drawn;
        uint32_t x0;
    };
    const Case cases[] = {
        {false, 319, 0, true, 319},
        {false, 320, 0, false, 0},
        {false, 0, 239, true, 0},
        {false, 0, 240, false, 0},
        {true, 319, 0, true, 638},
        {true, 320, 0, false, 0},
        {true, 0, 239, true, 0},
        {true, 0, 240, false, 0},
        // Left of and above the screen: drawn, with the corners clamped at 0.
        {false, -5, -5, true, 0},
    };
    for (const Case& c : cases) {
        expanded_ = c.expanded;
        rect(c.x, c.y, 10, 10, 0);
        const Cmds got = draw_it();
        if (!c.drawn) {
            EXPECT_TRUE(got.empty()) << c.expanded << " " << c.x << " " << c.y;
            continue;
        }
        ASSERT_EQ(got.size(), 5u) << c.expanded << " " << c.x << " " << c.y;
        EXPECT_EQ((got[3].second >> 14) & 0x3FF, c.x0) << c.expanded << " " << c.x << " " << c.y;
    }
}

TEST_F(RectSpriteTest, OneTextureWords) {
    rect(10, 20, 32, 32, rs::kTextured);
    texture(32, 32);
    put16(rec_ + rs::s_origin, 2);
    put16(rec_ + rs::t_origin, 3);
    const Cmds want = {
        {0xDE000000, sym::rect_sprite_one_texture_setup_dl},
        {0xFA000000, 0x01020304},
        {0xFB000000, 0x05060708},
        {0xE200001C, 0x0F0A7008},
        {0xFCFFFFFF, 0xFFFCF279},
        {0xFD100000, 0x80160040},
        {0xF5100000, 0x07080200},
        {0xE6000000, 0},
        {0xF3000000, 0x073FF100},
        {kPipeSync, 0},
        {0xF5101000, 0x00080200},
        {0xF2000000, 0x0007C07C},
        {0xE40A80D0, 0x00028050},
        {0xE1000000, 0x00400060},
        {0xF1000000, 0x04000400},
        {kPipeSync, 0},
    };
    EXPECT_EQ(draw_it(), want);

    // Translucent: blended by the environment colour, or tinted by the primitive colour.
    put16(rec_ + rs::flags, rs::kTextured | rs::kTranslucent | rs::kEnvBlend);
    Cmds got = draw_it();
    EXPECT_EQ(got[3], (Cmd{0xE200001C, 0x00504240}));
    EXPECT_EQ(got[4], (Cmd{0xFC30B261, 0x5566FF7F}));
    put16(rec_ + rs::flags, rs::kTextured | rs::kTranslucent);
    got = draw_it();
    EXPECT_EQ(got[4], (Cmd{0xFC30B261, 0xFF67FFFF}));

    // No texture size: a fill.
    put16(rec_ + rs::flags, rs::kTextured);
    put16(rec_ + rs::tex_width, 0);
    EXPECT_EQ(draw_it().size(), 5u);
}

TEST_F(RectSpriteTest, TwoTexturesLoadIntoBothHalves) {
    rect(10, 20, 16, 8, rs::kTextured | rs::kTwoTextures | rs::kTranslucent);
    texture(16, 8);
    const Cmds want = {
        {0xDE000000, sym::rect_sprite_two_texture_setup_dl},
        {0xFA000000, 0x01020304},
        {0xFB000000, 0x05060708},
        {0xE200001C, 0x00504240},
        {0xFC2527FF, 0x1FFC9238},
        {0xFD10000F, 0x80160040},
        {0xF5100800, 0x07000000},
        {0xE6000000, 0},
        {0xF4000000, 0x0703C01C},
        {kPipeSync, 0},
        {0xF5100800, 0},
        {0xF2000000, 0x0003C01C},
        {0xFD10000F, 0x80170080},
        {0xF5100900, 0x07000000},
        {0xE6000000, 0},
        {0xF4000000, 0x0703C01C},
        {kPipeSync, 0},
        {0xF5100900, 0x01000000},
        {0xF2000000, 0x0103C01C},
        {0xE4068070, 0x00028050},
        {0xE1000000, 0},
        {0xF1000000, 0x04000400},
        {kPipeSync, 0},
    };
    EXPECT_EQ(draw_it(), want);

    put16(rec_ + rs::flags, rs::kTextured | rs::kTwoTextures | rs::kIA8);
    const Cmds ia = draw_it();
    ASSERT_EQ(ia.size(), 23u);
    EXPECT_EQ(ia[3], (Cmd{0xE200001C, 0x0F0A7008}));
    EXPECT_EQ(ia[5].first, 0xFD68000Fu);
    EXPECT_EQ(ia[6].first, 0xF5680400u);
    EXPECT_EQ(ia[13].first, 0xF5680500u);
}

TEST_F(RectSpriteTest, SingleTextureLoadVariants) {
    struct Case {
        uint16_t flags, tw, th;
        uint32_t timg, load_tile, load_block, render_tile, address_bits, tile_size;
    };
    const Case cases[] = {
        // IA 8-bit clamped: line 3, 191 load units, dxt 0x802 / 3.
        {0x0020, 24, 16, 0xFD700000, 0xF5700000, 0x070BF2AB, 0xF5680600, 0x00080200, 0x0005C03C},
        // A narrow RGBA texture: one word per row, dxt 0x800.
        {0x0000, 4, 4, 0xFD100000, 0xF5100000, 0x0700F800, 0xF5100200, 0x00080200, 0x0000C00C},
        // Repeated: masks 6 and 3.
        {0x0010, 64, 24, 0xFD100000, 0xF5100000, 0x075FF080, 0xF5102000, 0x0000C060, 0x000FC05C},
        // Repeated with an odd width: no wrap in s.
        {0x0030, 33, 8, 0xFD700000, 0xF5700000, 0x07083200, 0xF5680A00, 0x0000C000, 0x0008001C},
        // Mirrored IA 8-bit.
        {0x00A0, 32, 16, 0xFD700000, 0xF5700000, 0x070FF200, 0xF5680800, 0x00050150, 0x0007C03C},
        // The mirror flag means nothing for RGBA: clamped.
        {0x0080, 32, 16, 0xFD100000, 0xF5100000, 0x071FF100, 0xF5101000, 0x00080200, 0x0007C03C},
        // 4096 texels: only 2048 are loaded by block.
        {0x0000, 64, 64, 0xFD100000, 0xF5100000, 0x077FF080, 0xF5102000, 0x00080200, 0x000FC0FC},
    };
    for (const Case& c : cases) {
        rect(10, 20, 8, 8, static_cast<uint16_t>(rs::kTextured | c.flags));
        texture(c.tw, c.th);
        const Cmds got = draw_it();
        ASSERT_EQ(got.size(), 16u) << c.flags << " " << c.tw;
        const Cmds want = {{c.timg, 0x80160040},     {c.load_tile, 0x07000000 | c.address_bits},
                           {0xE6000000, 0},          {0xF3000000, c.load_block},
                           {kPipeSync, 0},           {c.render_tile, c.address_bits},
                           {0xF2000000, c.tile_size}};
        EXPECT_EQ(Cmds(got.begin() + 5, got.begin() + 12), want) << c.flags << " " << c.tw << "x" << c.th;
    }
}

TEST_F(RectSpriteTest, TextureRectangleCutAtTheLeftAndScaled) {
    struct Case {
        bool expanded;
        float scale;
        Cmd rect, st, steps;
    };
    const Case cases[] = {
        // 10 pixels left of the screen: s starts 10 texels in (320 in s10.5).
        {false, 1.0f, {0xE4058050, 0x00000028}, {0xE1000000, 0x01400000}, {0xF1000000, 0x04000400}},
        // Doubled pixels: half a texel per pixel, the same 10 texels cut.
        {true, 1.0f, {0xE40B00A0, 0x00000050}, {0xE1000000, 0x01400000}, {0xF1000000, 0x02000200}},
        // Twice as wide: half a texel per pixel; 5 texels cut.
        {false, 2.0f, {0xE40D8050, 0x00000028}, {0xE1000000, 0x00A00000}, {0xF1000000, 0x02000400}},
    };
    for (const Case& c : cases) {
        expanded_ = c.expanded;
        rect(-10, 10, 32, 10, rs::kTextured);
        texture(32, 32);
        putf(rec_ + rs::scale_x, c.scale);
        const Cmds got = draw_it();
        ASSERT_EQ(got.size(), 16u);
        EXPECT_EQ(Cmds(got.begin() + 12, got.begin() + 15), (Cmds{c.rect, c.st, c.steps}))
            << c.expanded << " " << c.scale;
    }
}

TEST_F(RectSpriteTest, BorderWiderThanHalfTheRectangleAndNotDoubled) {
    rect(0, 0, 10, 20, rs::kBorder);
    put8(rec_ + rs::prim + 3, 0);
    put16(rec_ + rs::border_width, 8);
    Cmds got = draw_it();
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(Cmds(got.begin() + 7, got.begin() + 11),
              (Cmds{fill(0, 0, 8, 20), fill(2, 0, 10, 20), fill(8, 0, 2, 8), fill(8, 12, 2, 20)}));

    expanded_ = true;
    put16(rec_ + rs::border_width, 3);
    got = draw_it();
    EXPECT_EQ(Cmds(got.begin() + 7, got.begin() + 11),
              (Cmds{fill(0, 0, 3, 40), fill(17, 0, 20, 40), fill(3, 0, 17, 3), fill(3, 37, 17, 40)}));
}

}  // namespace
