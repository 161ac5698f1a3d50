// Texture resolution at full sync without a GPU: TMEM rebuilt from the
// recorded loads in call order gives each call's tile the hash of what it
// samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "display_list_writer.h"
#include "lumo_fixture.h"
#include "testkit/files.h"

namespace {

using picture_test::ListWriter;

constexpr uint32_t listAddress = 0x10000;
constexpr uint32_t textureA = 0x30000;
constexpr uint32_t textureB = 0x30100;
constexpr uint32_t colorAddress = 0x300000;

class TextureResolution : public lumo_test::LumoTest {
protected:
    TextureResolution() {
        for (uint32_t i = 0; i < 16; i++) {
            dirura::mem_w16(rdram, 0x80000000u | (textureA + 2 * i), static_cast<uint16_t>(0x1001 + 0x111 * i));
            dirura::mem_w16(rdram, 0x80000000u | (textureB + 2 * i), static_cast<uint16_t>(0xF001 - 0x101 * i));
        }
        selectFamily(Lumo::GBITypeF3DEX2);
    }
    // A pair with one rectangle call over the first `tileCount` tile
    // records of the current workload, which it returns.
    Lumo::Workload& rectangleCall(uint32_t tileCount) {
        Lumo::Workload& w = state.currentWorkload();
        w.addFramebufferPair(colorAddress, 0, 2, 32, 0);
        Lumo::FramebufferPair& pair = w.currentFramebufferPair();
        pair.addProjection(0, Lumo::projectionRectangle);
        Lumo::DrawCall call;
        call.tileIndex = 0;
        call.tileCount = tileCount;
        pair.addDrawCall(call);
        return w;
    }
    // Loads the 4x4 16-bit texture at `address` into TMEM 0 for tile 0.
    static void loadTexture(ListWriter& list, uint32_t address) {
        list.command(0xFD100000u | 3, address);
        list.command(0xF5100000u | 1u << 9, 7u << 24);
        list.command(0xF4000000u, 7u << 24 | (3 * 4) << 12 | (3 * 4));
        list.command(0xF5100000u | 1u << 9, 0);
        list.command(0xF2000000u, (3 * 4) << 12 | (3 * 4));
    }
    static void texRect(ListWriter& list, uint32_t x, uint32_t y) {
        list.command(0xE4000000u | ((x + 4) * 4) << 12 | ((y + 4) * 4), (x * 4) << 12 | (y * 4));
        list.command(0xE1000000u, 0);
        list.command(0xF1000000u, 0x400u << 16 | 0x400);
    }
    // Four textured rectangles: texture A, A again after no load, B, then A
    // loaded again.
    void runTextureA_A_B_A() {
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.colorImage(colorAddress, 2, 32);
        list.otherModes(0, 0);
        list.command(0xFCFFFFFFu, 0xFFFCF279u);  // texel 0 in colour and alpha
        loadTexture(list, textureA);
        texRect(list, 0, 0);
        list.primColor(0x10203040);
        texRect(list, 8, 0);
        loadTexture(list, textureB);
        texRect(list, 16, 0);
        loadTexture(list, textureA);
        texRect(list, 24, 0);
        list.end();
        run(listAddress);
        state.flush();
    }
    // The texture hash of the first tile of every call, in order.
    std::vector<uint64_t> resolvedHashes() {
        Lumo::Workload& w = state.currentWorkload();
        uint32_t loadCursor = 0;
        uint32_t tileCursor = 0;
        std::vector<uint64_t> hashes;
        for (uint32_t p = 0; p < w.fbPairCount; p++) {
            state.replayLoads(w, p, loadCursor, tileCursor);
            for (uint32_t j = 0; j < w.fbPairs[p].projectionCount; j++) {
                for (const Lumo::DrawCall& call : w.fbPairs[p].projections[j].drawCalls) {
                    EXPECT_GT(call.tileCount, 0u);
                    if (call.tileCount > 0) hashes.push_back(w.drawCallTiles[call.tileIndex].textureHash);
                }
            }
        }
        EXPECT_EQ(loadCursor, w.loadOperations.size());
        EXPECT_EQ(tileCursor, w.drawCallTiles.size());
        return hashes;
    }
};

// A call after which nothing was loaded samples the same TMEM as the call
// before it; a new load gives a new texture, and loading the first texture
// again gives its hash back.
TEST_F(TextureResolution, CallsWithoutNewLoadsShareTheTMEMTexture) {
    runTextureA_A_B_A();

    const std::vector<uint64_t> hashes = resolvedHashes();
    ASSERT_EQ(hashes.size(), 4u);
    EXPECT_NE(hashes[0], 0u);
    EXPECT_EQ(hashes[1], hashes[0]);
    EXPECT_NE(hashes[2], hashes[0]);
    EXPECT_EQ(hashes[3], hashes[0]);
    EXPECT_EQ(state.textureLoadTracker.registeredHashes.size(), 2u);
}

// While a dump folder is set, each texture the calls sample is dumped once,
// named by its hash.
TEST_F(TextureResolution, DumpFolderReceivesEachTextureOnce) {
    testkit::TempFolder folder;
    state.textureDumpPath = folder.path().string();
    runTextureA_A_B_A();

    const std::vector<uint64_t> hashes = resolvedHashes();
    ASSERT_EQ(hashes.size(), 4u);
    std::vector<std::string> tmemFiles;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        if (e.path().extension() == ".tmem") tmemFiles.push_back(e.path().filename().string());
    }
    std::sort(tmemFiles.begin(), tmemFiles.end());
    std::vector<std::string> expected;
    const uint32_t addresses[2] = {textureA, textureB};
    const uint64_t dumped[2] = {hashes[0], hashes[2]};
    for (int i = 0; i < 2; i++) {
        char base[40];
        std::snprintf(base, sizeof(base), "%016llx.v5", static_cast<unsigned long long>(dumped[i]));
        expected.push_back(std::string(base) + ".tmem");
        // The load's RDRAM bytes: the 4x4 16-bit image, 8 bytes a row.
        EXPECT_EQ(testkit::read_text(folder.path() / (std::string(base) + ".rice.rdram")),
                  std::string(rdram + addresses[i], rdram + addresses[i] + 32));
        EXPECT_TRUE(std::filesystem::exists(folder.path() / (std::string(base) + ".tile.json")));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tmemFiles, expected);
    EXPECT_EQ(state.textureLoadTracker.dumpedHashes.size(), 2u);
}

// A tile whose framebuffer copy full sync dropped (it samples past the
// copy) reads TMEM like a tile that never had one, not the copy's id as a
// replacement texture; a replacement the handlers chose stays.
TEST_F(TextureResolution, ATileThatLostItsFramebufferCopySamplesTMEM) {
    Lumo::Workload& w = rectangleCall(3);
    Lumo::DrawCallTile plain;
    plain.used = 1;
    plain.tile.siz = 2;
    plain.tile.line = 1;
    plain.sampleWidth = 4;
    plain.sampleHeight = 4;
    Lumo::DrawCallTile dropped = plain;
    dropped.textureHash = 9;  // the copy's id
    dropped.framebufferWidth = 4;
    dropped.framebufferHeight = 2;
    Lumo::DrawCallTile replaced = plain;
    replaced.textureHash = 0x1234;
    w.drawCallTiles = {plain, dropped, replaced};

    uint32_t loadCursor = 0;
    uint32_t tileCursor = 0;
    state.replayLoads(w, 0, loadCursor, tileCursor);
    EXPECT_NE(w.drawCallTiles[0].textureHash, 0u);
    EXPECT_EQ(w.drawCallTiles[1].textureHash, w.drawCallTiles[0].textureHash);
    EXPECT_EQ(w.drawCallTiles[2].textureHash, 0x1234u);
    EXPECT_EQ(state.textureLoadTracker.registeredHashes.count(9), 0u);
}

// Two tiles sampling the same framebuffer copy through the same palette
// share one converted texture: one operation in the pair.
TEST_F(TextureResolution, TilesReadingOneCopyAlikeShareOneConversion) {
    Lumo::Workload& w = rectangleCall(2);
    const Lumo::FramebufferPair& pair = w.currentFramebufferPair();
    Lumo::DrawCallTile t;
    t.used = 1;
    t.framebufferTexture = 1;
    t.framebufferTLUT = 1;
    t.tlutMode = 0x8000;
    t.textureHash = 9;
    t.framebufferFormats[0] = 2;
    t.framebufferWidth = 32;
    t.framebufferHeight = 8;
    t.tile.siz = 1;
    t.tile.fmt = 2;
    w.drawCallTiles = {t, t};

    uint32_t loadCursor = 0;
    uint32_t tileCursor = 0;
    state.replayLoads(w, 0, loadCursor, tileCursor);
    ASSERT_EQ(pair.operations.size(), 1u);
    EXPECT_EQ(pair.operations[0].type, Lumo::FramebufferOperation::typeReinterpret);
    EXPECT_EQ(w.drawCallTiles[0].textureHash, pair.operations[0].destinationId);
    EXPECT_EQ(w.drawCallTiles[1].textureHash, pair.operations[0].destinationId);
}

}  // namespace
