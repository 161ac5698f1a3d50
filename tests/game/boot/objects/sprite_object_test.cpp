// Screen sprites (type 7): set-up, the draw's command words, placement,
// mirroring and clipping of the pieces, the piece rectangle, and the frame
// animation.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::kPipeSync;
using objects_test::ObjectsTest;
namespace sr = sprite_record;

class SpriteObjectTest : public ObjectsTest {
protected:
    static constexpr uint32_t kList = 0x80120200;  // resource 2 + 0x200
    static constexpr uint32_t kPalette = 0x80700000;
    uint32_t sprite(float x, float y, uint16_t res4) {
        const uint32_t o = object(0, 7);
        putf(kData + 0, x);
        putf(kData + 4, y);
        put16(kData + 8, res4);
        put16(kData + 10, 2);
        put32(kData + 12, kPalette);
        put32(kData + 16, 0x00000200);
        args({o, kData});
        run_at(kDisplayObjectTypes[7].init);
        return o;
    }
    void pieces(uint32_t n, uint8_t code) {
        put32(kList, n);
        put8(kList + 4, code);
    }
    void piece(uint32_t k, uint32_t tex, uint8_t flags, uint8_t w, uint8_t h, uint8_t pal, int16_t x, int16_t y) {
        const uint32_t p = kList + 12 + 12 * k;
        put32(p, tex);
        put_bytes(p + 4, {flags, w, h, pal});
        put16(p + 8, static_cast<uint16_t>(x));
        put16(p + 10, static_cast<uint16_t>(y));
    }
    // The pieces handed to sprite_piece_draw: its ten arguments each.
    std::vector<std::vector<uint32_t>> drawn_pieces(uint32_t o) {
        auto& f = fake(sym::sprite_piece_draw).records_stack(6);
        draw(sym::sprite_object_draw, {o});
        std::vector<std::vector<uint32_t>> out;
        for (const auto& c : f.calls()) {
            std::vector<uint32_t> a(c.a, c.a + 4);
            a.insert(a.end(), c.stack.begin(), c.stack.end());
            out.push_back(a);
        }
        return out;
    }
};

const Cmds kTlut = {{0xFD100000, 0x80700000}, {0xE8000000, 0},          {0xF5000100, 0x07000000},
                    {0xE6000000, 0},          {0xF0000000, 0x073FC000}, {kPipeSync, 0}};

TEST_F(SpriteObjectTest, InitFillsTheSpriteRecord) {
    const uint32_t o = sprite(12.5f, 7.0f, 4);
    const uint32_t rec = record(o);
    EXPECT_EQ(get8(o + 0x22), 1);
    EXPECT_EQ(getf(rec + sr::x), 12.5f);
    EXPECT_EQ(getf(rec + sr::y), 7.0f);
    EXPECT_EQ(getf(rec + sr::scale_x), 1.0f);
    EXPECT_EQ(getf(rec + sr::scale_y), 1.0f);
    EXPECT_EQ(get32(rec + sr::tint), 0xFFFFFFFFu);
    EXPECT_EQ(get16(rec + sr::palette), 0x8000);
    EXPECT_EQ(get16(rec + sr::mirror), 0);
    EXPECT_EQ(get_bytes(rec + sr::timer, 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(get32(rec + sr::anim), 0u);
    EXPECT_EQ(get32(rec + sr::anim_request), 0u);
    EXPECT_EQ(get16(rec + sr::resource4), 4);
    EXPECT_EQ(get16(rec + sr::resource3), 2);
    EXPECT_EQ(get32(rec + sr::palette_address), kPalette);
    EXPECT_EQ(get32(rec + sr::list), 0x200u);
}

TEST_F(SpriteObjectTest, OpaqueSpriteCommandWords) {
    const uint32_t o = sprite(100.0f, 50.0f, 4);
    pieces(1, 0);
    piece(0, 0x03000400, 0, 16, 16, 5, 4, -8);
    Cmds want = {
        {kPipeSync, 0}, {0xDB060010, 0x00140000}, {0xDB06000C, 0x00120000}, {0xDE000000, sym::sprite_opaque_setup_dl}};
    want.insert(want.end(), kTlut.begin(), kTlut.end());
    want.insert(want.end(), {{0xFD500000, 0x03000400},
                             {0xF5500000, 0x0705C170},
                             {0xE6000000, 0},
                             {0xF3000000, 0x0703F800},
                             {kPipeSync, 0},
                             {0xF5400200, 0x0055C170},
                             {0xF2000000, 0x0003C03C},
                             {0xE41E00E8, 0x001A00A8},  // (104, 42)-(120, 58)
                             {0xE1000000, 0},
                             {0xF1000000, 0x04000400}});
    EXPECT_EQ(draw(sym::func_800069A8_75A8, {o}), want);
}

TEST_F(SpriteObjectTest, TranslucentTintAndOnePaletteForAllPieces) {
    const uint32_t o = sprite(100.0f, 50.0f, 0);
    put_bytes(record(o) + sr::tint, {0x10, 0x20, 0x30, 0x80});
    put16(record(o) + sr::palette, 0x0003);
    pieces(2, 0);
    piece(0, 0x03000400, 0, 8, 8, 9, 0, 0);
    piece(1, 0x03000500, 0, 8, 8, 10, 8, 0);
    const Cmds got = draw(sym::sprite_object_draw, {o});
    ASSERT_EQ(got.size(), 4u + 6 + 2 * 10);
    EXPECT_EQ(got[1], (Cmd{0xDB06000C, 0x00120000}));  // no segment 4
    EXPECT_EQ(got[2], (Cmd{0xDE000000, sym::sprite_translucent_setup_dl}));
    EXPECT_EQ(got[3], (Cmd{0xFA000000, 0x10203080}));
    EXPECT_EQ(got[10 + 5].second, 0x0035C170u);
    EXPECT_EQ(got[20 + 5].second, 0x0035C170u);

    put32(sym::gfx_dl_cursor, kDl);
    pieces(0, 0);
    EXPECT_EQ(draw(sym::sprite_object_draw, {o}).size(), 4u + 6);
}

TEST_F(SpriteObjectTest, PlacementScaleAndMirroring) {
    const uint32_t o = sprite(100.0f, 50.0f, 0);
    putf(record(o) + sr::scale_x, 2.0f);
    putf(record(o) + sr::scale_y, 0.5f);
    pieces(1, 1);
    piece(0, 0x03000400, 0x02, 8, 10, 7, 4, 3);
    struct Case {
        uint16_t mirror;
        int32_t left, top, right, bottom;
        uint32_t flags;
    };
    for (const Case& c : {Case{0, 108, 51, 124, 56, 2}, Case{1, 76, 51, 92, 56, 3}, Case{2, 108, 43, 124, 48, 0},
                          Case{3, 76, 43, 92, 48, 1}}) {
        put16(record(o) + sr::mirror, c.mirror);
        const auto got = drawn_pieces(o);
        ASSERT_EQ(got.size(), 1u) << c.mirror;
        const std::vector<uint32_t> want = {static_cast<uint32_t>(c.left),
                                            static_cast<uint32_t>(c.top),
                                            static_cast<uint32_t>(c.right),
                                            static_cast<uint32_t>(c.bottom),
                                            8,
                                            10,
                                            1,
                                            c.flags,
                                            0x03000400,
                                            7};
        EXPECT_EQ(got[0], want) << c.mirror;
    }
    // At scale 1 a mirrored piece with x offset 4 and width 8 spans x − 12 to x − 4.
    putf(record(o) + sr::scale_x, 1.0f);
    put16(record(o) + sr::mirror, 1);
    const auto got = drawn_pieces(o);
    EXPECT_EQ(got[0][0], 88u);
    EXPECT_EQ(got[0][2], 96u);
}

TEST_F(SpriteObjectTest, PiecesOutsideTheClipRectangleAreSkipped) {
    struct Case {
        float x, y;
        int16_t ox, oy;
        bool drawn;
    };
    const Case cases[] = {
        {0, 100, -16, 0, true},                           // right edge on the clip left
        {0, 100, -17, 0, false},                          // one pixel further left
        {319, 100, 0, 0, true},                           // left edge on the clip right
        {320, 100, 0, 0, false}, {100, 0, 0, -16, true},  // bottom edge on the clip top
        {100, 0, 0, -17, false}, {100, 239, 0, 0, true}, {100, 240, 0, 0, false},
    };
    for (const Case& c : cases) {
        const uint32_t o = sprite(c.x, c.y, 0);
        pieces(1, 0);
        piece(0, 0x03000400, 0, 16, 16, 0, c.ox, c.oy);
        EXPECT_EQ(drawn_pieces(o).size(), c.drawn ? 1u : 0u) << c.x << " " << c.y << " " << c.ox << " " << c.oy;
    }
}

class SpritePieceTest : public ObjectsTest {
protected:
    Cmds piece(int16_t left, int16_t top, int16_t right, int16_t bottom, uint32_t w, uint32_t h, uint32_t code,
               uint32_t flags, uint32_t pal = 5) {
        put32(sym::gfx_dl_cursor, kDl);
        return draw(sym::sprite_piece_draw,
                    {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
                     static_cast<uint32_t>(bottom), w, h, code, flags, 0x03001000, pal});
    }
};

TEST_F(SpritePieceTest, LoadAndRectangleWords) {
    const Cmds want = {{0xFD500000, 0x03001000}, {0xF5500000, 0x0705C170}, {0xE6000000, 0},
                       {0xF3000000, 0x0703F800}, {kPipeSync, 0},           {0xF5400200, 0x0055C170},
                       {0xF2000000, 0x0003C03C}, {0xE4068090, 0x00028050}, {0xE1000000, 0},
                       {0xF1000000, 0x04000400}};
    EXPECT_EQ(piece(10, 20, 26, 36, 16, 16, 0, 0), want);

    // 8-bit: the palette stays out of the render tile.
    const Cmds eight = piece(0, 0, 32, 32, 32, 32, 1, 0);
    EXPECT_EQ(eight[3], (Cmd{0xF3000000, 0x071FF200}));
    EXPECT_EQ(eight[5], (Cmd{0xF5480800, 0x0005C170}));

    // Another code loads nothing; a piece with no width or height appends nothing.
    EXPECT_EQ(piece(10, 20, 26, 36, 16, 16, 2, 0), Cmds(want.end() - 3, want.end()));
    EXPECT_TRUE(piece(10, 20, 10, 36, 16, 16, 0, 0).empty());
    EXPECT_TRUE(piece(10, 20, 26, 20, 16, 16, 0, 0).empty());
}

TEST_F(SpritePieceTest, MirroringAndEdgeClipping) {
    struct Case {
        int16_t left, top, right, bottom;
        uint32_t flags;
        Cmd rect, st, steps;
    };
    const Case cases[] = {
        // Mirrored horizontally: s starts at texel 15, stepping back.
        {10, 20, 26, 36, 1, {0xE4068090, 0x00028050}, {0xE1000000, 0x01E00000}, {0xF1000000, 0xFC000400}},
        // Eight pixels left of the screen: clamped at 0, s starts 8 texels in.
        {-8, 20, 8, 36, 0, {0xE4020090, 0x00000050}, {0xE1000000, 0x01000000}, {0xF1000000, 0x04000400}},
        // Mirrored horizontally and cut at the left: s starts at texel 15 − 8.
        {-8, 20, 8, 36, 1, {0xE4020090, 0x00000050}, {0xE1000000, 0x00E00000}, {0xF1000000, 0xFC000400}},
        // Flipped vertically and 4 pixels above the screen: t from 15 back by 4.
        {10, -4, 26, 12, 2, {0xE4068030, 0x00028000}, {0xE1000000, 0x00000160}, {0xF1000000, 0x0400FC00}},
        // Stretched to twice the width: half a texel per pixel.
        {10, 20, 42, 36, 0, {0xE40A8090, 0x00028050}, {0xE1000000, 0}, {0xF1000000, 0x02000400}},
    };
    for (const Case& c : cases) {
        const Cmds got = piece(c.left, c.top, c.right, c.bottom, 16, 16, 2, c.flags);
        EXPECT_EQ(got, (Cmds{c.rect, c.st, c.steps})) << c.left << " " << c.top << " " << c.flags;
    }
}

class SpriteAnimTest : public ObjectsTest {
protected:
    static constexpr uint32_t kAnim = 0x80350000;
    static constexpr uint32_t kOther = 0x80350100;
    void SetUp() override {
        ObjectsTest::SetUp();
        o_ = object(0, 7);
    }
    void frames(uint32_t at, std::initializer_list<std::pair<uint32_t, uint8_t>> entries) {
        uint32_t a = at;
        for (const auto& [value, code] : entries) {
            put32(a, value);
            put8(a + 4, code);
            a += 8;
        }
    }
    void start(uint32_t anim) { put32(record(o_) + sr::anim_request, anim); }
    // Steps n times; the results and the list shown at each step.
    std::vector<std::pair<uint32_t, uint32_t>> steps(int n) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (int i = 0; i < n; i++) {
            args({o_});
            run_at(sym::sprite_anim_step);
            out.push_back({v0(), get32(record(o_) + sr::list)});
        }
        return out;
    }
    uint32_t o_ = 0;
};

constexpr uint32_t A = 0xA00, B = 0xB00, C = 0xC00;

TEST_F(SpriteAnimTest, EndEntryHoldsTheLastFrame) {
    frames(kAnim, {{A, 3}, {B, 2}, {0, 255}});
    start(kAnim);
    EXPECT_EQ(steps(7), (std::vector<std::pair<uint32_t, uint32_t>>{
                            {0, A}, {0, A}, {0, A}, {0, B}, {0x81, B}, {0, B}, {0x81, B}}));
}

TEST_F(SpriteAnimTest, CountedLoopRestartsThenStops) {
    frames(kAnim, {{A, 3}, {B, 2}, {2, 254}});
    start(kAnim);
    const auto got = steps(12);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0, A}, {0, A},   {0, A}, {0, B}, {1, B},     // first pass ends: back to A
        {0, A}, {0, A},   {0, A}, {0, B}, {0x82, B},  // second pass ends: B stays
        {0, B}, {0x82, B}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(get8(record(o_) + sr::passes), 1);
}

TEST_F(SpriteAnimTest, EndlessLoopCountsEveryPassAndWraps) {
    frames(kAnim, {{A, 1}, {0, 254}});
    start(kAnim);
    std::vector<uint32_t> results;
    for (const auto& r : steps(258)) results.push_back(r.first);
    EXPECT_EQ(results[0], 1u);
    EXPECT_EQ(results[1], 2u);
    EXPECT_EQ(results[254], 255u);
    EXPECT_EQ(results[255], 0u);  // the pass counter is a byte
    EXPECT_EQ(results[256], 1u);
}

TEST_F(SpriteAnimTest, JumpAndRestartOnRequest) {
    frames(kAnim, {{A, 1}, {B, 0}, {kOther, 253}});
    frames(kOther, {{C, 2}, {0, 255}});
    start(kAnim);
    EXPECT_EQ(steps(5), (std::vector<std::pair<uint32_t, uint32_t>>{{0, A}, {255, B}, {0, C}, {0x81, C}, {0, C}}));
    EXPECT_EQ(get32(record(o_) + sr::anim), kOther);
    EXPECT_EQ(get32(record(o_) + sr::anim_request), kOther);

    // A new request starts from its first frame, whatever the old one was doing.
    start(kAnim);
    EXPECT_EQ(steps(1), (std::vector<std::pair<uint32_t, uint32_t>>{{0, A}}));
    EXPECT_EQ(get_bytes(record(o_) + sr::timer, 3), (std::vector<uint8_t>{0, 1, 0}));
}

}  // namespace
