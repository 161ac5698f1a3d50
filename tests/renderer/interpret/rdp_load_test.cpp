// Texture-memory loads: what a load records, and the TMEM layout its replay
// leaves (64-bit lines in the console's byte order, odd rows with their
// 32-bit halves exchanged, RGBA32 split across the two halves, palette
// entries repeated four times).
#include <gtest/gtest.h>

#include "lumo/app/user_configuration.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t image = 0x10000;

class TextureLoads : public lumo_test::LumoTest {
protected:
    // Byte i of the image in guest order.
    static uint8_t texel(uint32_t i) { return static_cast<uint8_t>(i * 7 + 3); }
    void fillImage(uint32_t bytes) {
        for (uint32_t i = 0; i < bytes; i++) rdram[(image + i) ^ 3] = texel(i);
    }
    RDP& rdp() { return *state.rdp; }
    const std::vector<LoadOperation>& loads() { return state.currentWorkload().loadOperations; }
    void replayAll() {
        for (const LoadOperation& op : loads()) rdp().replayLoad(op);
    }
};

struct TileCase {
    const char* name;
    uint8_t fmt, siz;
    uint16_t widthTexels;
    uint16_t rows;
    uint16_t line;  // TMEM words per row
    uint16_t tmem;
};

TEST_F(TextureLoads, LoadTileLaysRowsOutAtTheLineStrideWithOddRowsSwapped) {
    const TileCase cases[] = {
        {"4-bit", 2, 0, 64, 8, 4, 0},
        {"8-bit", 2, 1, 32, 8, 4, 16},
        {"16-bit 32x32", 0, 2, 32, 32, 8, 0},
        {"16-bit odd stride", 0, 2, 8, 5, 3, 100},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        state.rdp->tmem.fill(0);
        const uint32_t rowBytes = (uint32_t(c.widthTexels) << c.siz) >> 1;
        fillImage(rowBytes * c.rows);
        rdp().setTextureImage(c.fmt, c.siz, c.widthTexels, image);
        rdp().setTile(7, c.fmt, c.siz, c.line, c.tmem, 0, 0, 0, 0, 0, 0, 0);
        const size_t before = loads().size();
        rdp().loadTile(7, 0, 0, (c.widthTexels - 1) * 4, (c.rows - 1) * 4);
        ASSERT_EQ(loads().size(), before + 1);
        rdp().replayLoad(loads().back());
        for (uint32_t r = 0; r < c.rows; r++) {
            const uint32_t swap = (r & 1) != 0 ? 4 : 0;
            for (uint32_t b = 0; b < rowBytes; b++) {
                const uint32_t at = ((c.tmem * 8 + r * c.line * 8 + b) ^ swap) & 0xFFF;
                ASSERT_EQ(rdp().tmem[at], texel(r * rowBytes + b)) << "row " << r << " byte " << b;
            }
        }
    }
}

TEST_F(TextureLoads, Rgba32LoadTileSplitsRedGreenFromBlueAlpha) {
    const uint32_t width = 8, rows = 4, line = 2;  // 32 bytes a row, 4 TMEM bytes per texel half
    fillImage(width * 4 * rows);
    rdp().setTextureImage(0, 3, width, image);
    rdp().setTile(0, 0, 3, line, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadTile(0, 0, 0, (width - 1) * 4, (rows - 1) * 4);
    replayAll();
    for (uint32_t r = 0; r < rows; r++) {
        const uint32_t swap = (r & 1) != 0 ? 4 : 0;
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t src = r * width * 4 + x * 4;
            const uint32_t low = (r * line * 8 + x * 2) ^ swap;
            EXPECT_EQ(rdp().tmem[low], texel(src + 0));  // red
            EXPECT_EQ(rdp().tmem[low + 1], texel(src + 1));
            EXPECT_EQ(rdp().tmem[low | 0x800], texel(src + 2));  // blue
            EXPECT_EQ(rdp().tmem[(low + 1) | 0x800], texel(src + 3));
        }
    }
}

TEST_F(TextureLoads, LoadBlockSwapsAfterEachLinesWorthOfWordsByDxt) {
    const uint32_t words = 16;
    fillImage(words * 8);
    rdp().setTextureImage(0, 2, words * 4, image);
    for (uint16_t dxt : {uint16_t(0), uint16_t(2048 / 4)}) {
        SCOPED_TRACE(dxt);
        rdp().tmem.fill(0);
        rdp().setTile(7, 0, 2, 0, 8, 0, 0, 0, 0, 0, 0, 0);
        rdp().loadBlock(7, 0, 0, words * 4 - 1, dxt);
        rdp().replayLoad(loads().back());
        EXPECT_EQ(loads().back().type, LoadOperation::Block);
        EXPECT_EQ(loads().back().tile.lrt, dxt);
        for (uint32_t w = 0; w < words; w++) {
            const uint32_t swap = dxt != 0 && ((w / 4) & 1) != 0 ? 4 : 0;
            for (uint32_t k = 0; k < 8; k++) {
                ASSERT_EQ(rdp().tmem[(64 + w * 8 + k) ^ swap], texel(w * 8 + k)) << "word " << w;
            }
        }
    }
}

TEST_F(TextureLoads, TlutRepeatsEachEntryFourTimesInTheUpperHalf) {
    fillImage(512);
    rdp().setTextureImage(0, 2, 256, image);
    rdp().setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadTLUT(7, 0, 0, 255 * 4, 0);
    replayAll();
    EXPECT_EQ(loads().back().type, LoadOperation::TLUT);
    for (uint32_t e = 0; e < 256; e++) {
        for (uint32_t k = 0; k < 4; k++) {
            ASSERT_EQ(rdp().tmem[0x800 + e * 8 + k * 2], texel(e * 2)) << e;
            ASSERT_EQ(rdp().tmem[0x800 + e * 8 + k * 2 + 1], texel(e * 2 + 1)) << e;
        }
    }
    for (uint32_t i = 0; i < 0x800; i++) ASSERT_EQ(rdp().tmem[i], 0) << i;
}

TEST_F(TextureLoads, SplitTlutWritesEachEntryTwiceInBothHalves) {
    fillImage(16);
    rdp().setTextureImage(0, 2, 8, image);
    rdp().setTile(7, 0, 3, 0, 16, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadTLUT(7, 0, 0, 7 * 4, 0);
    replayAll();
    for (uint32_t e = 0; e < 8; e++) {
        for (uint32_t k = 0; k < 4; k += 2) {
            for (uint32_t half : {0u, 0x800u}) {
                ASSERT_EQ(rdp().tmem[(128 + e * 4 + k) | half], texel(e * 2)) << e;
                ASSERT_EQ(rdp().tmem[(128 + e * 4 + k + 1) | half], texel(e * 2 + 1)) << e;
            }
        }
    }
}

TEST_F(TextureLoads, WrappingRowsThatWouldBeOverwrittenAreSkipped) {
    // Line 256 is a 2048-byte stride: row 2 lands on row 0.
    fillImage(3 * 32);
    rdp().setTextureImage(0, 2, 16, image);
    rdp().setTile(7, 0, 2, 256, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadTile(7, 0, 0, 15 * 4, 2 * 4);
    replayAll();
    for (uint32_t b = 0; b < 32; b++) {
        ASSERT_EQ(rdp().tmem[(2048 + b) ^ 4], texel(32 + b));  // row 1, swapped
        ASSERT_EQ(rdp().tmem[b], texel(64 + b));               // row 2 over row 0
    }
}

TEST_F(TextureLoads, DroppedLoadsStillWriteTheTileSizes) {
    struct {
        const char* name;
        bool block;
        uint16_t uls, lrs;
    } cases[] = {{"block wider than 2047 texels", true, 0, 2048},
                 {"block with uls past lrs", true, 8, 4},
                 {"tile with uls past lrs", false, 8, 4}};
    rdp().setTextureImage(0, 2, 64, image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.changeFlags = 0;
        if (c.block) {
            rdp().loadBlock(1, c.uls, 0, c.lrs, 0);
        } else {
            rdp().loadTile(1, c.uls, 0, c.lrs, 4);
        }
        EXPECT_TRUE(loads().empty());
        EXPECT_EQ(state.changeFlags, 0u);
        EXPECT_EQ(rdp().tiles[1].lrs, c.lrs);
    }
}

TEST_F(TextureLoads, RecordCarriesTheTileAndImageInForce) {
    rdp().setTextureImage(0, 2, 64, 0x80000000u | image);  // masked to 24 bits
    rdp().setTile(3, 0, 2, 16, 32, 5, 0, 0, 0, 0, 0, 0);
    state.changeFlags = 0;
    rdp().loadTile(3, 4, 8, 60, 64);
    ASSERT_EQ(loads().size(), 1u);
    const LoadOperation& op = loads()[0];
    EXPECT_EQ(op.type, LoadOperation::Tile);
    EXPECT_EQ(op.tileIndex, 3);
    EXPECT_EQ(op.texture.address, image);
    EXPECT_EQ(op.tile.tmem, 32);
    EXPECT_EQ(op.tile.palette, 5);
    EXPECT_EQ(op.tile.uls, 4);
    EXPECT_EQ(op.tile.lrt, 64);
    EXPECT_EQ(op.lrs, 60);
    EXPECT_EQ(state.changeFlags, 1u << State::flagTexture);
    rdp().replayLoad(op);
    EXPECT_EQ(rdp().loadOperationsByTMEM[32].tileIndex, 3);
}

TEST_F(TextureLoads, SizeMismatchesAreReportedOnlyInDeveloperMode) {
    UserConfiguration user;
    state.references.userConfig = &user;
    rdp().setTextureImage(0, 1, 64, image);
    rdp().setTile(2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadBlock(2, 0, 0, 31, 0);
    EXPECT_TRUE(state.currentWorkload().messages.empty());
    user.developerMode = true;
    rdp().loadBlock(2, 0, 0, 31, 0);
    rdp().loadTLUT(2, 0, 0, 4, 0);
    const auto& messages = state.currentWorkload().messages;
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text,
              "Load Operation #1: RDP::loadBlock called with texture image siz 1 and tile descriptor #2 with siz 2. "
              "Pixel size mismatch might not work correctly.");
    EXPECT_EQ(messages[0].indices[0], 1u);
    EXPECT_EQ(messages[1].text,
              "Load Operation #2: RDP::loadTLUT called with incorrect texture image siz 1. Loading TLUTs that don't "
              "use 16-bit formats might not work correctly.");
    EXPECT_EQ(messages[2].text,
              "Load Operation #2: RDP::loadTLUT called with incorrect tile descriptor #2 with siz 2. Loading TLUTs "
              "that don't use 4-bit formats as their tile size might not work correctly.");
    EXPECT_EQ(loads().size(), 3u);  // the loads go on
}

}  // namespace
