// The framebuffer records: sizes kept per frame, overlap marks, the RDRAM
// hashes that reveal CPU changes, dominant dither and erasure.
#include "lumo/render/framebuffer_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lumo::Framebuffer;
using Lumo::FramebufferManager;

TEST(FramebufferRecords, HeightsGrowWithinAFrameAndFollowNewLayouts) {
    FramebufferManager manager;
    Framebuffer& fb = manager.get(0x100000, 2, 320, 240);
    EXPECT_EQ(fb.addressEnd, 0x100000u + 320 * 240 * 2);
    fb.copiedHeight = 240;
    manager.get(0x100000, 2, 320, 100);
    EXPECT_EQ(fb.height, 240u) << "a smaller height keeps the larger";
    EXPECT_FALSE(fb.widthChanged);
    EXPECT_EQ(fb.copiedHeight, 240u);

    manager.get(0x100000, 2, 640, 120);
    EXPECT_TRUE(fb.widthChanged);
    EXPECT_FALSE(fb.sizChanged);
    EXPECT_EQ(fb.height, 120u) << "a new width takes the new height";
    EXPECT_EQ(fb.copiedHeight, 0u);
    EXPECT_EQ(fb.addressEnd, 0x100000u + 640 * 120 * 2);

    manager.get(0x100000, 3, 640, 60);
    EXPECT_TRUE(fb.sizChanged);
    EXPECT_EQ(fb.height, 60u);

    manager.clearFrameHeights();
    manager.get(0x100000, 3, 640, 10);
    EXPECT_EQ(fb.height, 10u) << "a new frame starts from the heights it asks for";
    EXPECT_EQ(fb.maxHeight, 10u);
}

TEST(FramebufferRecords, OverlapsDitherAndReinterpretation) {
    FramebufferManager manager;
    Framebuffer& a = manager.get(0x100000, 2, 320, 240);
    Framebuffer& b = manager.get(0x120000, 2, 320, 240);  // starts inside a
    Framebuffer& c = manager.get(0x200000, 2, 320, 240);
    EXPECT_TRUE(a.overlaps(0x120000, 0x120002));
    EXPECT_FALSE(a.overlaps(a.addressEnd, a.addressEnd + 4));
    manager.markOverlapped(b, b.addressStart, b.addressEnd);
    EXPECT_TRUE(a.overlapped);
    EXPECT_FALSE(b.overlapped) << "the record drawn is not marked";
    EXPECT_FALSE(c.overlapped);

    EXPECT_EQ(a.getDominantDither(), 0u);
    a.ditherVotes[2] = 3;
    a.ditherVotes[3] = 3;
    EXPECT_EQ(a.getDominantDither(), 2u) << "the first of equal counts";
    EXPECT_FALSE(a.needsReinterpretation(1));
    a.lastWriteType = 2;
    EXPECT_TRUE(a.needsReinterpretation(1));
    EXPECT_FALSE(a.needsReinterpretation(2));
    manager.clearFrameHeights();
    EXPECT_EQ(a.ditherVotes[2], 0u);

    manager.eraseFramebuffers({0x100000, 0x300000});
    EXPECT_EQ(manager.find(0x100000), nullptr);
    EXPECT_NE(manager.find(0x120000), nullptr);
}

TEST(FramebufferRecords, RAMHashesRevealCPUChanges) {
    std::vector<uint8_t> rdram(0x200000);
    FramebufferManager manager;
    Framebuffer& drawn = manager.get(0x100000, 2, 16, 16);
    drawn.ramBytes = drawn.imageBytes();
    manager.get(0x180000, 2, 16, 16);  // never drawn: ramBytes 0
    manager.storeRAMHashes(rdram.data());
    std::vector<Framebuffer*> changed{&drawn};
    manager.checkRAMHashes(rdram.data(), changed, false);
    EXPECT_TRUE(changed.empty());

    rdram[0x100000 + drawn.ramBytes - 1] = 1;  // the last byte drawn
    rdram[0x180000] = 1;
    manager.checkRAMHashes(rdram.data(), changed, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &drawn);
    manager.checkRAMHashes(rdram.data(), changed, true);
    manager.checkRAMHashes(rdram.data(), changed, false);
    EXPECT_TRUE(changed.empty()) << "the update stored the new hash";

    // Records not asked for this frame keep their stored hash.
    manager.clearFrameHeights();
    rdram[0x100000] = 7;
    manager.storeRAMHashes(rdram.data());
    manager.checkRAMHashes(rdram.data(), changed, false);
    EXPECT_EQ(changed.size(), 1u);
}

TEST(FramebufferRecords, SnapshotsHoldTheDrawnBytes) {
    std::vector<uint8_t> rdram(0x200000);
    FramebufferManager manager;
    Framebuffer& drawn = manager.get(0x100000, 2, 4, 2);
    drawn.ramBytes = 8;              // the first row
    manager.get(0x180000, 2, 4, 2);  // never drawn: not kept
    for (uint32_t i = 0; i < 16; i++) rdram[0x100000 + i] = static_cast<uint8_t>(i + 1);
    Lumo::RAMSnapshotStore store;
    manager.snapshotRAM(store, rdram.data(), 5);
    ASSERT_EQ(store.entries.size(), 1u);
    const Lumo::RAMSnapshotStore::Entry* entry = store.find(5, 0x100000);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, 8u);
    EXPECT_EQ(store.data(*entry)[7], 8);
    EXPECT_EQ(store.find(4, 0x100000), nullptr);
}

TEST(FramebufferTiles, TheRectangleALoadReads) {
    FramebufferManager manager;
    const Framebuffer& fb = manager.get(0x100000, 2, 320, 240);  // rows of 640 bytes
    const uint32_t row = 640;
    const struct {
        const char* what;
        uint32_t start, end;
        int32_t line, rows;
        bool found;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"one row at a row start", 0x100000 + 10 * row, 0x100000 + 11 * row, 0, 0, true, 0, 10, 320, 11},
        {"two rows before the image move forward", 0x100000 - 2 * row + 64, 0x100000 + 4 * row, 16, 4, true, 32, 0, 48,
         4},
        {"half a pixel in", 0x100000 + 1, 0x100000 + 64, 16, 1, false, 0, 0, 0, 0},
        {"rows not starting at a row start", 0x100000 + 8, 0x100000 + 3 * row + 8, 0, 0, false, 0, 0, 0, 0},
        {"rest of a row", 0x100000 + 100, 0x100000 + 200, 0, 0, true, 50, 0, 320, 1},
        {"the load's last row limits the rows", 0x100000, 0x100000 + 2 * row, 32, 10, true, 0, 0, 32, 2},
        {"past the image", 0x100000 + 240 * row, 0x100000 + 241 * row, 0, 0, false, 0, 0, 0, 0},
        {"line wider than the image", 0x100000 + 600, 0x100000 + 700, 64, 1, true, 300, 0, 320, 1},
    };
    for (const auto& c : cases) {
        Lumo::FramebufferTile tile;
        ASSERT_EQ(manager.computeFramebufferTile(fb, c.start, c.end, c.line, c.rows, false, tile), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(tile.left, c.left) << c.what;
        EXPECT_EQ(tile.top, c.top) << c.what;
        EXPECT_EQ(tile.right, c.right) << c.what;
        EXPECT_EQ(tile.bottom, c.bottom) << c.what;
    }
    Lumo::FramebufferTile tile;
    const Framebuffer& nibbles = manager.get(0x200000, 0, 320, 240);
    EXPECT_FALSE(manager.computeFramebufferTile(nibbles, 0x200000, 0x200100, 0, 1, false, tile))
        << "4-bit images are never framebuffers";
}

// TMEM words [word, word + words) loaded from a 16-bit colour framebuffer
// copy: its tile and copy id filled in as the rasteriser fills them.
void loadCopy(FramebufferManager& manager, uint32_t word, uint32_t words, bool split, bool overlaps, uint64_t id,
              uint8_t siz, uint8_t fmt, uint32_t lineWidth) {
    std::vector<Lumo::TMEMRegion*> added;
    manager.insertTMEMRegions(0x100000, word, words, 511, split, overlaps, &added);
    for (Lumo::TMEMRegion* e : added) {
        e->tileCopyId = id;
        e->tile.siz = siz;
        e->tile.format = fmt;
        e->tile.left = 0;
        e->tile.top = 0;
        e->tile.right = static_cast<int32_t>(lineWidth);
        e->tile.bottom = 4;
        e->tile.lineWidth = lineWidth;
    }
}

TEST(FramebufferTMEM, TilesReadFromCopiesWithTheirReinterpretation) {
    FramebufferManager manager;
    loadCopy(manager, 0, 64, false, false, 7, 2, 0, 32);
    const struct {
        uint32_t start, end, line;
        uint8_t siz, fmt;
        uint64_t id;
        uint32_t width, lineOut;
        bool reinterpret;
    } cases[] = {
        {0, 64, 32, 2, 0, 7, 32, 32, false},  // as drawn
        {8, 16, 32, 2, 0, 7, 32, 32, false},  // part of the words
        {0, 64, 32, 2, 5, 7, 32, 32, false},  // 16-bit colour read as depth
        {0, 64, 32, 2, 3, 7, 32, 32, true},   // another 16-bit format
        {0, 64, 64, 1, 2, 7, 64, 64, true},   // as 8-bit pixels: twice as many
        {0, 64, 16, 3, 2, 7, 16, 16, true},   // as 32-bit intensity-alpha: half as many
        {0, 64, 16, 2, 0, 0, 0, 0, false},    // same size, other line width: none
        {0, 64, 16, 3, 0, 0, 0, 0, false},    // 32-bit RGBA needs the high half
        {60, 70, 32, 2, 0, 0, 0, 0, false},   // not covered
    };
    for (const auto& c : cases) {
        const Lumo::TMEMFramebufferTile t =
            manager.findTMEMFramebufferTile(c.start, c.end, c.line, c.siz, c.fmt, false, 0);
        EXPECT_EQ(t.tileCopyId, c.id) << c.start << " " << c.line << " " << int(c.siz) << " " << int(c.fmt);
        if (c.id == 0) continue;
        EXPECT_EQ(t.width, c.width) << c.line << " " << int(c.siz);
        EXPECT_EQ(t.height, 4u);
        EXPECT_EQ(t.lineWidth, c.lineOut);
        EXPECT_EQ(t.siz, 2);
        EXPECT_EQ(t.reinterpret, c.reinterpret) << c.line << " " << int(c.siz) << " " << int(c.fmt);
    }

    FramebufferManager split;
    loadCopy(split, 0, 32, true, false, 9, 3, 0, 32);
    const Lumo::TMEMFramebufferTile rgba = split.findTMEMFramebufferTile(0, 32, 32, 3, 0, false, 0);
    EXPECT_EQ(rgba.tileCopyId, 9u) << "both halves hold the copy";
    EXPECT_FALSE(rgba.reinterpret);
}

TEST(FramebufferTMEM, ErasedWordsCutTheCopiesAtBothEndsOfTMEM) {
    FramebufferManager manager;
    loadCopy(manager, 480, 32, false, false, 1, 2, 0, 32);  // words 480..511
    loadCopy(manager, 0, 32, false, false, 2, 2, 0, 32);    // words 0..31
    loadCopy(manager, 100, 20, false, true, 3, 2, 0, 32);   // words 100..119
    manager.eraseTMEMRange(500, 21, 511);                   // words 500..511 and 0..8
    manager.eraseTMEMRange(105, 5, 511);                    // the middle of the third
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const Lumo::TMEMRegion& e : manager.getTMEMRegions()) {
        ranges.emplace_back(e.start, e.end);
        EXPECT_GE(e.tile.left, e.tile.right) << "a cut copy no longer holds its tile: " << e.start;
        EXPECT_EQ(e.tile.address, 0x100000u);
    }
    EXPECT_EQ(ranges, (std::vector<std::pair<uint32_t, uint32_t>>{{480, 500}, {9, 32}, {100, 105}, {110, 120}}));
    EXPECT_TRUE(manager.getTMEMRegions().back().overlapped) << "the split tail keeps the overlap flag";
    EXPECT_EQ(manager.getTMEMRegions().back().tileCopyId, 3u) << "and the id";
    EXPECT_EQ(manager.findTMEMFramebufferTile(10, 20, 32, 2, 0, false, 0).tileCopyId, 0u);
}

TEST(FramebufferTMEM, OverlapsOfTheWordsAndOfThePalette) {
    FramebufferManager manager;
    loadCopy(manager, 0, 16, false, true, 3, 2, 0, 16);
    EXPECT_TRUE(manager.findTMEMFramebufferTile(0, 16, 16, 2, 0, false, 0).overlap);
    manager.clearTMEMOverlapFlags();
    EXPECT_FALSE(manager.findTMEMFramebufferTile(0, 16, 16, 2, 0, false, 0).overlap);

    // Palette words 288..303 (4-bit palette 2) came from drawn pixels.
    std::vector<Lumo::TMEMRegion*> added;
    manager.insertTMEMRegions(0x100000, 290, 4, 511, false, true, &added);
    const struct {
        uint8_t siz;
        uint32_t palette;
        bool overlap;
    } cases[] = {{0, 2, true}, {0, 5, false}, {1, 0, true}, {2, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(manager.findTMEMFramebufferTile(100, 110, 16, c.siz, 2, true, c.palette).overlap, c.overlap)
            << int(c.siz) << " " << c.palette;
    }
    EXPECT_FALSE(manager.findTMEMFramebufferTile(100, 110, 16, 0, 2, false, 2).overlap) << "without the palette check";
}

}  // namespace
