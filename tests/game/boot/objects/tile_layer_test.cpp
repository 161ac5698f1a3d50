// Tile layers (type 11): set-up, scrolling both ways on both axes, one load
// per tile image, mirroring, clipping and the high-resolution frame.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::kPipeSync;
using objects_test::ObjectsTest;
namespace tr = tile_layer_record;

constexpr uint32_t kImages = 0x03000000;
constexpr uint32_t kPalette = 0x80710000;
constexpr uint32_t kMap = 0x80190100;     // resource 9 + 0x100
constexpr uint32_t kBlocks = 0x80190200;  // resource 9 + 0x200

// The drawn cells: the image loaded last before each texture rectangle, and
// the rectangle's three commands.
struct Drawn {
    std::vector<uint32_t> loads;
    std::vector<std::pair<uint32_t, Cmds>> rects;
};

class TileLayerTest : public ObjectsTest {
protected:
    uint32_t layer(int16_t sx, int16_t sy, uint8_t mw, uint8_t mh, uint8_t bw, uint8_t bh, uint16_t mode) {
        const uint32_t o = object(0, 11);
        put16(kData + 0x00, static_cast<uint16_t>(sx));
        put16(kData + 0x02, static_cast<uint16_t>(sy));
        put_bytes(kData + 0x04, {mw, mh, bw, bh});
        put16(kData + 0x08, mode);
        put16(kData + 0x0A, 9);
        put32(kData + 0x0C, 0x05000100);
        put32(kData + 0x10, 0x05000200);
        put32(kData + 0x14, kImages);
        put32(kData + 0x18, kPalette);
        args({o, kData});
        run_at(kDisplayObjectTypes[11].init);
        return o;
    }
    // A map of 2 × 2 blocks of 2 × 1 tiles: the tile at map column c, row r
    // shows image c + 4 r.
    uint32_t striped(float sx, float sy) {
        const uint32_t o = layer(0, 0, 2, 2, 2, 1, 2);
        put_bytes(kMap, {0, 1, 2, 3});
        for (uint16_t k = 0; k < 8; k++) put16(kBlocks + 2 * k, k);
        putf(record(o) + tr::scroll_x, sx);
        putf(record(o) + tr::scroll_y, sy);
        return o;
    }
    Drawn drawn(const Cmds& cmds) const {
        Drawn d;
        uint32_t image = 0;
        for (size_t i = 0; i < cmds.size(); i++) {
            if (cmds[i].first == 0xFD500000) {
                image = cmds[i].second;
                d.loads.push_back(image);
            }
            if ((cmds[i].first >> 24) == 0xE4) d.rects.push_back({image, Cmds(cmds.begin() + i, cmds.begin() + i + 3)});
        }
        return d;
    }
    Cmds draw_layer(uint32_t o) {
        put32(sym::gfx_dl_cursor, kDl);
        return draw(sym::func_800069A8_75A8, {o});
    }
    static uint32_t image8(uint32_t i) { return kImages + 1024 * i; }
};

TEST_F(TileLayerTest, InitFillsTheRecord) {
    const uint32_t o = layer(-7, 300, 3, 4, 5, 6, 0x0102);
    const uint32_t rec = record(o);
    EXPECT_EQ(get8(o + 0x22), 1);
    EXPECT_EQ(getf(rec + tr::scroll_x), -7.0f);
    EXPECT_EQ(getf(rec + tr::scroll_y), 300.0f);
    EXPECT_EQ(get32(rec + tr::word_08), 0u);
    EXPECT_EQ(get32(rec + tr::word_0c), 0u);
    EXPECT_EQ(get32(rec + tr::half_10), 0u);
    EXPECT_EQ(get_bytes(rec + tr::map_width, 8), (std::vector<uint8_t>{3, 4, 5, 6, 255, 255, 255, 255}));
    EXPECT_EQ(get16(rec + tr::mode), 0x0102);
    EXPECT_EQ(get16(rec + tr::resource), 9);
    EXPECT_EQ(get32(rec + tr::block_map), 0x05000100u);
    EXPECT_EQ(get32(rec + tr::block_table), 0x05000200u);
    EXPECT_EQ(get32(rec + tr::images), kImages);
    EXPECT_EQ(get32(rec + tr::palette), kPalette);
}

TEST_F(TileLayerTest, SetUpAndFirstCellWords) {
    const Cmds got = draw_layer(striped(0, 0));
    const Cmds setup = {{kPipeSync, 0},         {0xDB06000C, 0x00190000}, {0xDE000000, sym::tile_layer_opaque_setup_dl},
                        {0xFD100000, kPalette}, {0xE8000000, 0},          {0xF5000100, 0x07000000},
                        {0xE6000000, 0},        {0xF0000000, 0x073FC000}, {kPipeSync, 0}};
    ASSERT_EQ(got.size(), 9u + 8 * 7 + 99 * 3);
    EXPECT_EQ(Cmds(got.begin(), got.begin() + 9), setup);
    const Cmds first = {{0xFD500000, image8(0)},  {0xF5500000, 0x0705C170}, {0xE6000000, 0},
                        {0xF3000000, 0x071FF200}, {kPipeSync, 0},           {0xF5480800, 0x0005C170},
                        {0xF2000000, 0x0007C07C}, {0xE4080080, 0x00000000}, {0xE1000000, 0},
                        {0xF1000000, 0x04000400}, {0xE4280080, 0x00200000}, {0xE1000000, 0},
                        {0xF1000000, 0x04000400}};  // the same image 4 columns on
    EXPECT_EQ(Cmds(got.begin() + 9, got.begin() + 22), first);
}

TEST_F(TileLayerTest, ScrollingInBothDirections) {
    struct Case {
        float sx, sy;
        std::vector<uint32_t> loads;  // images in load order
        Cmds first;                   // the rectangle of the top-left cell
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {{0xE4080080, 0}, {0xE1000000, 0}, {0xF1000000, 0x04000400}}},
        // 37: the first column starts 5 pixels left of the screen and shows map column 1.
        {37.9f, 0, {1, 2, 3, 0, 5, 6, 7, 4}, {{0xE406C080, 0}, {0xE1000000, 0x00A00000}, {0xF1000000, 0x04000400}}},
        // -5: the first column starts 27 pixels left and shows the last map column.
        {-5, 0, {3, 0, 1, 2, 7, 4, 5, 6}, {{0xE4014080, 0}, {0xE1000000, 0x03600000}, {0xF1000000, 0x04000400}}},
        // The same vertically: map row 1 first, 5 or 27 pixels above the screen.
        {0, 37, {4, 5, 6, 7, 0, 1, 2, 3}, {{0xE408006C, 0}, {0xE1000000, 0x000000A0}, {0xF1000000, 0x04000400}}},
        {0, -5, {4, 5, 6, 7, 0, 1, 2, 3}, {{0xE4080014, 0}, {0xE1000000, 0x00000360}, {0xF1000000, 0x04000400}}},
        // Beyond the map's width it repeats: 130 is 2 pixels into map column 0.
        {130, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {{0xE4078080, 0}, {0xE1000000, 0x00400000}, {0xF1000000, 0x04000400}}},
    };
    for (const Case& c : cases) {
        const Drawn d = drawn(draw_layer(striped(c.sx, c.sy)));
        std::vector<uint32_t> want_loads;
        for (uint32_t i : c.loads) want_loads.push_back(image8(i));
        EXPECT_EQ(d.loads, want_loads) << c.sx << " " << c.sy;
        ASSERT_EQ(d.rects.size(), 99u);
        EXPECT_EQ(d.rects[0].first, want_loads[0]);
        EXPECT_EQ(d.rects[0].second, c.first) << c.sx << " " << c.sy;
    }
}

TEST_F(TileLayerTest, SharedImageIsLoadedOnceWithEachCellsFlips) {
    // One 2 × 2 block: image 5 with palette 3, its four cells mirrored four ways.
    const uint32_t o = layer(0, 0, 1, 1, 2, 2, 1);
    put8(kMap, 0);
    for (uint32_t k = 0; k < 4; k++) put16(kBlocks + 2 * k, static_cast<uint16_t>(0x3005 | (k << 10)));
    const Cmds got = draw_layer(o);
    const Drawn d = drawn(got);
    EXPECT_EQ(d.loads, (std::vector<uint32_t>{kImages + 5 * 512}));
    EXPECT_EQ(Cmds(got.begin() + 9, got.begin() + 16), (Cmds{{0xFD500000, kImages + 5 * 512},
                                                             {0xF5500000, 0x0705C170},
                                                             {0xE6000000, 0},
                                                             {0xF3000000, 0x070FF400},
                                                             {kPipeSync, 0},
                                                             {0xF5400400, 0x0035C170},
                                                             {0xF2000000, 0x0007C07C}}));
    ASSERT_EQ(d.rects.size(), 99u);
    // Row 0: plain, then flipped vertically; row 1: mirrored horizontally, then both.
    EXPECT_EQ(d.rects[1].second[1], (Cmd{0xE1000000, 0x000003E0}));
    EXPECT_EQ(d.rects[1].second[2], (Cmd{0xF1000000, 0x0400FC00}));
    EXPECT_EQ(d.rects[11].second[1], (Cmd{0xE1000000, 0x03E00000}));
    EXPECT_EQ(d.rects[11].second[2], (Cmd{0xF1000000, 0xFC000400}));
    EXPECT_EQ(d.rects[12].second[1], (Cmd{0xE1000000, 0x03E003E0}));
    EXPECT_EQ(d.rects[12].second[2], (Cmd{0xF1000000, 0xFC00FC00}));

    // Another palette is another image to load.
    put16(kBlocks + 2, 0x1005);
    EXPECT_EQ(drawn(draw_layer(o)).loads.size(), 2u);
}

TEST_F(TileLayerTest, ClippedCellsAreDrawnOnlyWithAVisibleImage) {
    // One block of 11 × 9 distinct images; the clip rectangle shows 4 × 4 cells.
    const uint32_t o = layer(0, 0, 1, 1, 11, 9, 2);
    put8(kMap, 0);
    for (uint32_t k = 0; k < 99; k++) put16(kBlocks + 2 * k, static_cast<uint16_t>(k));
    put16(sym::current_scissor + 4, 100);
    put16(sym::current_scissor + 6, 100);
    Drawn d = drawn(draw_layer(o));
    EXPECT_EQ(d.loads.size(), 16u);
    EXPECT_EQ(d.rects.size(), 16u);
    // The bottom-right cell, far outside, shows the top-left cell's image mirrored: drawn with it.
    put16(kBlocks + 2 * 98, 0x0C00);
    d = drawn(draw_layer(o));
    EXPECT_EQ(d.loads.size(), 16u);
    ASSERT_EQ(d.rects.size(), 17u);
    EXPECT_EQ(d.rects[1].first, image8(0));
    EXPECT_EQ(d.rects[1].second[0], (Cmd{0xE4000000 | (352u * 4 << 12) | (288u * 4), (320u * 4 << 12) | (256u * 4)}));
}

TEST_F(TileLayerTest, TranslucentLayerWithoutTextureLoads) {
    const uint32_t o = striped(0, 0);
    put_bytes(record(o) + tr::colour, {1, 2, 3, 0x80});
    put16(record(o) + tr::mode, 0);
    const Cmds got = draw_layer(o);
    ASSERT_EQ(got.size(), 10u + 99 * 3);
    EXPECT_EQ(got[2], (Cmd{0xDE000000, sym::tile_layer_translucent_setup_dl}));
    EXPECT_EQ(got[3], (Cmd{0xFA000000, 0x01020380}));
    EXPECT_EQ(got[10], (Cmd{0xE4080080, 0}));
}

TEST_F(TileLayerTest, HighResolutionHalvesTheSteps) {
    expanded_ = true;
    const Drawn d = drawn(draw_layer(striped(37, 0)));
    ASSERT_EQ(d.rects.size(), 99u);
    // 5 pixels (10 doubled) cut: still 5 texels.
    EXPECT_EQ(d.rects[0].second, (Cmds{{0xE40D8100, 0}, {0xE1000000, 0x00A00000}, {0xF1000000, 0x02000200}}));
}

TEST_F(TileLayerTest, MapWithoutTilesDrawsOnlyTheSetUp) {
    for (int zero = 0; zero < 4; zero++) {
        uint8_t dims[4] = {2, 2, 2, 1};
        dims[zero] = 0;
        const uint32_t o = layer(0, 0, dims[0], dims[1], dims[2], dims[3], 2);
        EXPECT_EQ(draw_layer(o).size(), 9u) << zero;
    }
}

}  // namespace
