#include "lumo/render/texture_load_tracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lumo/render/texture_cache.h"

namespace Lumo {
namespace {

class TextureDumps : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv_texdump_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        rdram.resize(0x800000);
        for (size_t i = 0; i < rdram.size(); i++) rdram[i] = uint8_t(i * 5 + (i >> 9));
        for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i ^ 0x5A);
        source.rdram = rdram.data();
        source.rdramSize = rdram.size();
        source.tmem = tmem.data();
        source.loadOperations = loads.data();
        source.textureCache = &cache;
        source.dumpPath = folder.string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string text(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string base(uint64_t hash) {
        char b[40];
        std::snprintf(b, sizeof(b), "%016llx.v5", static_cast<unsigned long long>(hash));
        return b;
    }
    size_t queued() {
        std::lock_guard<std::mutex> lock(cache.uploadQueueMutex);
        return cache.uploadQueue.size();
    }

    std::filesystem::path folder;
    std::vector<uint8_t> rdram;
    std::array<uint8_t, 4096> tmem{};
    std::array<LoadOperation, 512> loads{};
    TextureCache cache;
    TextureLoadSource source;
    TextureLoadTracker tracker;
};

TEST_F(TextureDumps, FourBitPaletteTextureDumpsItsLoadsOnceWithItsPalette) {
    // An 8x4 4-bit texture loaded by a tile load at TMEM word 0 from a 16-texel
    // wide image, rows 1 to 4; its palette 3 loaded at TMEM word 304.
    LoadOperation& load = loads[0];
    load.type = LoadOperation::Tile;
    load.texture = {0x1000, 2, 0, 16};
    load.tile.uls = 4 << 2;
    load.tile.ult = 1 << 2;
    load.tile.lrt = 4 << 2;
    LoadOperation& palette = loads[304];
    palette.type = LoadOperation::TLUT;
    palette.texture = {0x2000, 0, 2, 16};
    palette.tile.lrs = 15 << 2;
    LoadTile tile;
    tile.fmt = 2;
    tile.siz = 0;
    tile.line = 1;
    tile.palette = 3;

    const uint64_t hash = tracker.registerTileTexture(source, tile, 7, 8, 4, 0xC000);
    EXPECT_EQ(hash, TextureCache::hashTMEM(tmem.data(), tile, 8, 4, 0xC000, 5));
    EXPECT_EQ(tracker.registerTileTexture(source, tile, 8, 8, 4, 0xC000), hash);  // a second frame
    EXPECT_EQ(queued(), 1u);

    const std::string b = base(hash);
    EXPECT_EQ(files(), (std::vector<std::string>{b + ".rice.json", b + ".rice.palette.json", b + ".rice.palette.rdram",
                                                 b + ".rice.rdram", b + ".tile.json", b + ".tmem"}));
    EXPECT_EQ(text(b + ".tmem"), std::string(tmem.begin(), tmem.end()));
    // 16 texels of 4 bits: 8 bytes a row; rows 1 to 4 from texel 4 (byte 2).
    EXPECT_EQ(text(b + ".rice.rdram"),
              std::string(rdram.begin() + 0x1000 + 8 + 2, rdram.begin() + 0x1000 + 8 + 2 + 32));
    // Sixteen 16-bit entries.
    EXPECT_EQ(text(b + ".rice.palette.rdram"), std::string(rdram.begin() + 0x2000, rdram.begin() + 0x2000 + 128));
    EXPECT_EQ(text(b + ".tile.json"),
              "{\n"
              "    \"height\": 4,\n"
              "    \"tile\": {\n"
              "        \"cms\": 0,\n        \"cmt\": 0,\n        \"fmt\": 2,\n        \"line\": 1,\n"
              "        \"lrs\": 0,\n        \"lrt\": 0,\n        \"masks\": 0,\n        \"maskt\": 0,\n"
              "        \"palette\": 3,\n        \"shifts\": 0,\n        \"shiftt\": 0,\n        \"siz\": 0,\n"
              "        \"tmem\": 0,\n        \"uls\": 0,\n        \"ult\": 0\n"
              "    },\n"
              "    \"tlut\": \"IA16\",\n"
              "    \"width\": 8\n"
              "}\n");
    const std::string palettePart = text(b + ".rice.palette.json");
    EXPECT_NE(palettePart.find("\"type\": \"TLUT\""), std::string::npos);
    EXPECT_NE(palettePart.find("\"address\": 8192"), std::string::npos);

    // Evicted and loaded again: queued again, not dumped again.
    std::filesystem::remove(folder / (b + ".tmem"));
    tracker.forgetHashes({hash});
    tracker.registerTileTexture(source, tile, 9, 8, 4, 0xC000);
    EXPECT_EQ(queued(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / (b + ".tmem")));
}

TEST_F(TextureDumps, LoadLengthsAndWhatIsLeftOut) {
    LoadTile tile;
    tile.siz = 2;
    tile.line = 4;
    struct Case {
        const char* name;
        LoadOperation op;
        uint32_t width, height, tlut;
        uint32_t offset, length;  // of ".rice.rdram"; length 0: no file
    };
    LoadOperation block;
    block.type = LoadOperation::Block;
    block.texture = {0x3000, 0, 2, 32};  // 64 bytes a row
    block.tile.siz = 2;
    block.tile.ult = 2;              // taken raw
    block.tile.uls = 8 << 2;         // 16 bytes in
    block.tile.lrs = (8 << 2) + 63;  // (63 >> 2) words of 8 bytes, plus one
    LoadOperation tlutLoad;
    tlutLoad.type = LoadOperation::TLUT;
    tlutLoad.texture = {0x4000, 0, 2, 16};
    LoadOperation nearEnd;
    nearEnd.type = LoadOperation::Tile;
    nearEnd.texture = {0x7FFFF0, 0, 2, 16};
    nearEnd.tile.lrt = 3 << 2;
    const Case cases[] = {
        {"block: raw row and the drawn size", block, 8, 8, 0, 0x3000 + 2 * 64 + 16, 8 * 64},
        {"block: its own length when larger", block, 2, 1, 0, 0x3000 + 2 * 64 + 16, 15 * 8 + 8},
        {"TLUT load: the drawn rows, each as wide as the image's", tlutLoad, 4, 2, 0, 0x4000, 2 * 32},
        {"TLUT load drawn with no height: nothing", tlutLoad, 4, 0, 0, 0, 0},
        {"a load at the end of RDRAM is cut there", nearEnd, 8, 4, 0, 0x7FFFF0, 16},
    };
    uint64_t hash = 1;
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        loads[0] = c.op;
        tracker.dumpTexture(hash, source, tile, c.width, c.height, c.tlut);
        const std::string b = base(hash++);
        EXPECT_FALSE(std::filesystem::exists(folder / (b + ".rice.palette.json"))) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder / (b + ".tile.json"))) << c.name;
        if (c.length == 0) {
            EXPECT_FALSE(std::filesystem::exists(folder / (b + ".rice.rdram"))) << c.name;
            EXPECT_FALSE(std::filesystem::exists(folder / (b + ".rice.json"))) << c.name;
            continue;
        }
        EXPECT_EQ(text(b + ".rice.rdram"), std::string(rdram.begin() + c.offset, rdram.begin() + c.offset + c.length))
            << c.name;
    }
}

TEST_F(TextureDumps, RegionsAndKnownHashes) {
    // A region wider than 4096 texels is registered but never dumped.
    const uint64_t wide = tracker.registerTMEMRegionTexture(source, LoadTile{}, 1, 0, 4096, 5000, 1, 0);
    EXPECT_EQ(queued(), 1u);
    EXPECT_TRUE(files().empty());
    const uint64_t palette = tracker.registerTMEMRegionTexture(source, LoadTile{}, 1, 2048 + 128 * 3, 256, 0, 0, 0);
    EXPECT_NE(palette, wide);
    tracker.registerKnownHash(source, 1, 16, 16, 0xABCDEF);
    tracker.registerKnownHash(source, 2, 16, 16, 0xABCDEF);
    EXPECT_EQ(queued(), 3u);
    EXPECT_TRUE(files().empty());
    {
        std::lock_guard<std::mutex> lock(cache.uploadQueueMutex);
        EXPECT_FALSE(cache.uploadQueue[2].decodeTMEM);
        EXPECT_TRUE(cache.uploadQueue[2].bytesTMEM.empty());
    }

    // Dumping stopped: nothing is written and nothing is marked as dumped.
    source.dumpPath.clear();
    tracker.registerTMEMRegionTexture(source, LoadTile{}, 1, 0, 4096, 64, 32, 0);
    EXPECT_TRUE(tracker.dumpedHashes.empty());
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace Lumo
