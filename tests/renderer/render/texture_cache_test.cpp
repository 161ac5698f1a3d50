#include "lumo/render/texture_cache.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <array>
#include <utility>
#include <vector>

namespace Lumo {
namespace {

// ---------------------------------------------------------------------------
// Keys of texture memory

struct Range {
    uint32_t address;
    uint32_t count;
};

// The digest of the given TMEM ranges followed by the load's parameters, put
// together by hand for each case.
uint64_t expectedKey(const std::array<uint8_t, 4096>& tmem, std::initializer_list<Range> ranges, uint16_t width,
                     uint16_t height, uint32_t tlut, const LoadTile& tile) {
    std::vector<uint8_t> bytes;
    for (const Range& r : ranges)
        bytes.insert(bytes.end(), tmem.begin() + r.address, tmem.begin() + r.address + r.count);
    const uint8_t trailer[12] = {uint8_t(width),
                                 uint8_t(width >> 8),
                                 uint8_t(height),
                                 uint8_t(height >> 8),
                                 uint8_t(tlut),
                                 uint8_t(tlut >> 8),
                                 uint8_t(tlut >> 16),
                                 uint8_t(tlut >> 24),
                                 uint8_t(tile.line),
                                 uint8_t(tile.line >> 8),
                                 tile.siz,
                                 tile.fmt};
    bytes.insert(bytes.end(), trailer, trailer + 12);
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::array<uint8_t, 4096> patternTMEM() {
    std::array<uint8_t, 4096> tmem;
    for (uint32_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 7 + (i >> 8) * 13 + 1);
    return tmem;
}

LoadTile tileOf(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmemWord, uint8_t palette = 0) {
    LoadTile t;
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmemWord;
    t.palette = palette;
    return t;
}

TEST(TextureKey, FedRangesFollowTheVersionRules) {
    const auto tmem = patternTMEM();
    struct Case {
        const char* name;
        LoadTile tile;
        uint16_t width, height;
        uint32_t tlut, version;
        std::initializer_list<Range> ranges;
    };
    // 16-bit texels, 3 wide: 6 bytes a row in rows 8 bytes apart.
    const LoadTile rgba16 = tileOf(0, 2, 1, 0);
    const Case cases[] = {
        {"rows apart, version 1 hashes one span", rgba16, 3, 2, 0, 1, {{0, 14}}},
        {"rows apart, version 3 hashes each row", rgba16, 3, 2, 0, 3, {{0, 6}, {8, 6}}},
        {"odd row from version 4 takes its swapped words", rgba16, 3, 2, 0, 4, {{0, 6}, {8, 2}, {12, 4}}},
        {"rows that touch are one span", tileOf(0, 2, 1, 0), 4, 3, 0, 5, {{0, 24}}},
        {"a span past the end wraps to 0 once", tileOf(0, 2, 1, 510), 4, 4, 0, 5, {{4080, 16}, {0, 16}}},
        {"a wrap never reaches the start again", tileOf(0, 2, 1, 4), 4, 600, 0, 5, {{32, 4064}, {0, 32}}},
        {"32-bit RGBA hashes both halves", tileOf(0, 3, 1, 0), 4, 2, 0, 5, {{0, 16}, {2048, 16}}},
        {"32-bit RGBA wraps inside its half",
         tileOf(0, 3, 1, 255),
         4,
         2,
         0,
         5,
         {{2040, 8}, {0, 8}, {4088, 8}, {2048, 8}}},
        {"version 2 keeps a palette texture in all of TMEM",
         tileOf(2, 1, 64, 255),
         8,
         2,
         0x8000,
         2,
         {{2040, 8}, {2552, 8}, {2048, 2048}}},
        {"version 3 keeps a palette texture in the lower half",
         tileOf(2, 1, 64, 255),
         8,
         2,
         0x8000,
         3,
         {{2040, 8}, {504, 8}, {2048, 2048}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), c.tile, c.width, c.height, c.tlut, c.version),
                  expectedKey(tmem, c.ranges, c.width, c.height, c.tlut, c.tile))
            << c.name;
    }
}

TEST(TextureKey, Version5HashesOnlyThePaletteEntriesTheTexelsUse) {
    // A 4-bit colour-indexed texture with palette 3 whose texels are 0 and 5.
    std::array<uint8_t, 4096> tmem{};
    for (uint32_t i = 0; i < 32; i++) tmem[i] = (i & 1) ? 0x05 : 0x50;
    for (uint32_t i = 2048; i < 4096; i++) tmem[i] = uint8_t(i);
    const LoadTile tile = tileOf(2, 0, 1, 0, 3);
    const uint32_t paletteStart = 2048 + 3 * 128;
    const uint64_t v5 = TextureCache::hashTMEM(tmem.data(), tile, 16, 4, 0x8000, 5);
    EXPECT_EQ(v5, expectedKey(tmem, {{0, 32}, {paletteStart, 8}, {paletteStart + 40, 8}}, 16, 4, 0x8000, tile));
    const uint64_t v4 = TextureCache::hashTMEM(tmem.data(), tile, 16, 4, 0x8000, 4);

    auto other = tmem;
    other[paletteStart + 8] ^= 0xFF;  // entry 1, unused
    other[2048] ^= 0xFF;              // another palette
    EXPECT_EQ(TextureCache::hashTMEM(other.data(), tile, 16, 4, 0x8000, 5), v5);
    EXPECT_NE(TextureCache::hashTMEM(other.data(), tile, 16, 4, 0x8000, 4), v4);
    other[paletteStart + 40] ^= 0xFF;  // entry 5, used
    EXPECT_NE(TextureCache::hashTMEM(other.data(), tile, 16, 4, 0x8000, 5), v5);

    // Every entry used: the palette's 128 bytes in one range.
    for (uint32_t i = 0; i < 32; i++) tmem[i] = uint8_t(i * 0x11 + (i >> 4));
    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), tile, 16, 4, 0x8000, 5),
              expectedKey(tmem, {{0, 32}, {paletteStart, 128}}, 16, 4, 0x8000, tile));
}

TEST(TextureKey, EightBitPalettesHashWholeQuartersWhenAllTheirEntriesAreUsed) {
    std::array<uint8_t, 4096> tmem{};
    for (uint32_t i = 0; i < 64; i++) tmem[i] = uint8_t(i);  // entries 0..63
    tmem[64] = 200;
    const LoadTile tile = tileOf(2, 1, 9, 0);
    // 65 texels in one row of 72 bytes: entries 0..63 and 200 (plus 0 again from the pad).
    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), tile, 65, 1, 0xC000, 5),
              expectedKey(tmem, {{0, 65}, {2048, 512}, {2048 + 200 * 8, 8}}, 65, 1, 0xC000, tile));
}

TEST(TextureKey, OutOfRangeTileFieldsStayInsideTMEM) {
    const auto tmem = patternTMEM();
    // The palette field has four bits: palette 0x13 is palette 3, not a
    // palette past the end of TMEM.
    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), tileOf(2, 0, 1, 0, 0x13), 16, 4, 0x8000, 4),
              TextureCache::hashTMEM(tmem.data(), tileOf(2, 0, 1, 0, 0x03), 16, 4, 0x8000, 4));
    // Largest sizes and a palette number past the field's four bits.
    const LoadTile tile = tileOf(2, 0, 0xFFFF, 0xFFFF, 0xFF);
    for (uint32_t version = 1; version <= 5; version++) {
        TextureCache::hashTMEM(tmem.data(), tile, 0xFFFF, 0xFFFF, 0x8000, version);
        TextureCache::hashTMEM(tmem.data(), tileOf(0, 3, 0xFFFF, 0xFFFF), 0xFFFF, 0, 0, version);
    }
}

// ---------------------------------------------------------------------------
// Slots, eviction and the use lock

// A GPU texture that counts its destruction.
struct CountedTexture : prism::RenderTexture {
    explicit CountedTexture(int* freed) : freed(freed) {}
    ~CountedTexture() override { ++*freed; }
    std::unique_ptr<prism::RenderTextureView> createTextureView(const prism::RenderTextureViewDesc&) override {
        return nullptr;
    }
    void setName(const std::string&) override {}
    const prism::RenderTextureDesc& getDesc() const override { return desc; }
    prism::RenderTextureLayout getLayout() const override { return prism::RenderTextureLayout::UNKNOWN; }
    int* freed;
    prism::RenderTextureDesc desc;
};

Texture* makeTexture(uint32_t width, uint32_t height, int* freed = nullptr) {
    auto* t = new Texture;
    t->width = width;
    t->height = height;
    if (freed != nullptr) t->texture = std::make_unique<CountedTexture>(freed);
    return t;
}

TEST(TextureEviction, AgeLimitGrowsWithTheTimeInUse) {
    struct Case {
        const char* name;
        uint64_t created, lastUse, evictedAt;
    };
    const Case cases[] = {
        {"used once, gone 8 frames later", 100, 100, 108},
        {"used for 40 frames, gone 40 frames later", 10, 50, 90},
        {"used for 200 frames, gone 128 frames later", 0, 200, 328},
    };
    for (const Case& c : cases) {
        TextureCache cache;
        cache.textureMap.add(0xAB, c.created, makeTexture(8, 8));
        TextureUse use;
        for (uint64_t f = c.created; f <= c.lastUse; f++) ASSERT_TRUE(cache.useTexture(0xAB, f, use));
        std::vector<uint64_t> keys;
        EXPECT_FALSE(cache.evictTextures(c.evictedAt - 1, keys)) << c.name;
        EXPECT_TRUE(cache.evictTextures(c.evictedAt, keys)) << c.name;
        EXPECT_EQ(keys, std::vector<uint64_t>{0xAB}) << c.name;
        EXPECT_FALSE(cache.useTexture(0xAB, c.evictedAt, use)) << c.name;
    }
}

TEST(TextureEviction, StopsAtTheFirstTextureUsedThisFrameAndReusesFreeSlots) {
    TextureCache cache;
    TextureMap& map = cache.textureMap;
    map.add(1, 0, makeTexture(4, 4));
    map.add(2, 0, makeTexture(4, 4));
    map.add(3, 0, makeTexture(4, 4));
    TextureUse use;
    ASSERT_TRUE(cache.useTexture(2, 20, use));
    EXPECT_EQ(use.index, 1u);
    // Texture 1, used last at frame 3, sits in front of texture 2, used in
    // frame 20: the walk from the back evicts 3 and stops at 2.
    ASSERT_TRUE(cache.useTexture(1, 3, use));
    std::vector<uint64_t> keys;
    EXPECT_TRUE(cache.evictTextures(20, keys));
    EXPECT_EQ(keys, std::vector<uint64_t>{3});
    EXPECT_EQ(map.hashMap.count(1), 1u);

    const uint32_t versionBefore = map.versions[2];
    map.add(9, 21, makeTexture(2, 2));
    ASSERT_TRUE(cache.useTexture(9, 21, use));
    EXPECT_EQ(use.index, 2u);  // the freed slot
    EXPECT_EQ(map.creationFrames[2], 21u);
    EXPECT_EQ(map.versions[2], versionBefore + 1);
    EXPECT_EQ(use.dimensions[0], 2.0f);
}

TEST(TextureEviction, EvictedTexturesAreFreedAtTheLastUnlock) {
    int freed = 0;
    TextureCache cache;
    cache.lockTextures();
    cache.lockTextures();
    cache.textureMap.add(1, 0, makeTexture(4, 4, &freed));
    std::vector<uint64_t> keys;
    ASSERT_TRUE(cache.evictTextures(8, keys));
    cache.unlockTextures();
    EXPECT_EQ(freed, 0);
    cache.unlockTextures();
    EXPECT_EQ(freed, 1);

    // Evicted with no lock held: freed at the end of the next lock cycle.
    cache.textureMap.add(2, 0, makeTexture(4, 4, &freed));
    ASSERT_TRUE(cache.evictTextures(8, keys));
    EXPECT_EQ(freed, 1);
    cache.lockTextures();
    cache.unlockTextures();
    EXPECT_EQ(freed, 2);
}

TEST(TextureReplacement, SlotsReferenceReplacementsAndReleaseThemWhenEvicted) {
    TextureCache cache;
    TextureMap& map = cache.textureMap;
    ReplacementMap& replacements = map.replacementMap;
    Texture* big = makeTexture(32, 16);
    big->mipmaps = 3;
    big->memorySize = 1000;
    replacements.addLoadedTexture(big, 0, "a.dds", false);
    EXPECT_EQ(replacements.cachedBytes, 1000u);
    EXPECT_EQ(replacements.usedBytes, 0u);

    map.add(7, 0, makeTexture(8, 4));
    map.add(8, 0, makeTexture(16, 16));
    map.replace(7, big, true, true);
    map.replace(8, big, false, true);
    map.replace(99, big, false, true);  // not cached: ignored
    EXPECT_EQ(replacements.usedBytes, 1000u);
    EXPECT_TRUE(replacements.unusedTextures.empty());

    TextureUse use;
    ASSERT_TRUE(cache.useTexture(7, 5, use));
    EXPECT_TRUE(use.hasReplacement);
    EXPECT_TRUE(use.hasMipmaps);
    EXPECT_TRUE(use.shiftHalf);
    EXPECT_EQ(use.scale[0], 4.0f);
    EXPECT_EQ(use.scale[1], 4.0f);
    EXPECT_EQ(use.dimensions[2], 3.0f);
    map.replacementsEnabled = false;
    ASSERT_TRUE(cache.useTexture(7, 5, use));
    EXPECT_FALSE(use.hasReplacement);
    EXPECT_EQ(use.dimensions[0], 8.0f);
    EXPECT_EQ(use.scale[0], 1.0f);

    // Slot 8 goes at frame 8, slot 7 (used at 5) at frame 13: the replacement
    // becomes unused only when its last slot is gone.
    std::vector<uint64_t> keys;
    ASSERT_TRUE(cache.evictTextures(8, keys));
    EXPECT_EQ(keys, std::vector<uint64_t>{8});
    EXPECT_EQ(replacements.usedBytes, 1000u);
    ASSERT_TRUE(cache.evictTextures(13, keys));
    EXPECT_EQ(replacements.usedBytes, 0u);
    ASSERT_EQ(replacements.unusedTextures.size(), 1u);

    // Over the budget, the unused replacement goes to the deletion queue.
    replacements.memoryBudget = 999;
    const size_t queued = map.evictedTextures.size();
    replacements.evict(map.evictedTextures);
    EXPECT_EQ(map.evictedTextures.size(), queued + 1);
    EXPECT_EQ(replacements.cachedBytes, 0u);
    EXPECT_EQ(replacements.getFromRelativePath(0, "a.dds"), nullptr);
}

}  // namespace
}  // namespace Lumo
