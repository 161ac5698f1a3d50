// The texture cache across frames, as the state drives it: a texture drawn
// every frame keeps its slot and its GPU texture; one left unused past its
// age limit is evicted at a full sync, its key forgotten so that a later load
// queues it again, and its GPU texture kept until the last use lock (a
// workload still in flight) is released. With render to RAM on and off.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "lumo/render/texture_cache.h"
#include "picture_fixture.h"

namespace {

using namespace picture_test;

constexpr uint32_t textureA = dataAddress + 0x400;
constexpr uint32_t textureB = dataAddress + 0x500;

class TextureEviction : public PictureTest, public ::testing::WithParamInterface<bool> {
public:
    void SetUp() override {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        cache = rig.textureCache.get();
        rig.emulator.renderToRAM = GetParam();
        for (uint32_t i = 0; i < 16; i++) {
            dirura::mem_w16(rdram, 0x80000000u | (textureA + 2 * i), static_cast<uint16_t>(0x1001 + 0x111 * i));
            dirura::mem_w16(rdram, 0x80000000u | (textureB + 2 * i), static_cast<uint16_t>(0xF001 - 0x101 * i));
        }
    }

    // One frame: a rectangle textured with A, then (with `withB`) one with B.
    void runFrame(bool withB) {
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(0), 0);
        list.command(0xFCFFFFFFu, 0xFFFCF279u);  // texel 0 in colour and alpha
        loadTexture(list, textureA);
        texRect(list, 0);
        if (withB) {
            loadTexture(list, textureB);
            texRect(list, 8);
        }
        list.fullSync();
        list.end();
        runTask();
        rig.queue->waitUntilIdle();
    }

    // Loads the 4x4 16-bit texture at `address` into TMEM 0 for tile 0.
    static void loadTexture(ListWriter& list, uint32_t address) {
        list.command(0xFD100000u | 3, address);
        list.command(0xF5100000u | 1u << 9, 7u << 24);
        list.command(0xF4000000u, 7u << 24 | (3 * 4) << 12 | (3 * 4));
        list.command(0xF5100000u | 1u << 9, 0);
        list.command(0xF2000000u, (3 * 4) << 12 | (3 * 4));
    }
    static void texRect(ListWriter& list, uint32_t x) {
        list.command(0xE4000000u | ((x + 4) * 4) << 12 | (4 * 4), (x * 4) << 12);
        list.command(0xE1000000u, 0);
        list.command(0xF1000000u, 0x400u << 16 | 0x400);
    }

    // The cached texture of `key`, or null.
    Lumo::Texture* cached(uint64_t key) {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        const auto found = cache->textureMap.hashMap.find(key);
        return found == cache->textureMap.hashMap.end() ? nullptr : cache->textureMap.textures[found->second];
    }
    size_t pendingFrees() {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        return cache->textureMap.evictedTextures.size();
    }
    bool known(uint64_t key) const { return state->textureLoadTracker.registeredHashes.count(key) != 0; }

    Lumo::TextureCache* cache = nullptr;
};

TEST_P(TextureEviction, TextureUsedEveryFrameStaysAndUnusedOneGoesAtTheLastUnlock) {
    runFrame(false);
    ASSERT_EQ(state->textureLoadTracker.registeredHashes.size(), 1u);
    const uint64_t keyA = *state->textureLoadTracker.registeredHashes.begin();
    Lumo::Texture* const textureOfA = cached(keyA);
    ASSERT_NE(textureOfA, nullptr);

    // B is drawn once, in the frame after A's first.
    runFrame(true);
    ASSERT_EQ(state->textureLoadTracker.registeredHashes.size(), 2u);
    uint64_t keyB = 0;
    for (uint64_t key : state->textureLoadTracker.registeredHashes) {
        if (key != keyA) keyB = key;
    }
    Lumo::Texture* const textureOfB = cached(keyB);
    ASSERT_NE(textureOfB, nullptr);

    // A texture drawn once may stay unused for 8 frames: through the seventh
    // frame after it, B stays.
    for (int frame = 1; frame <= 7; frame++) {
        runFrame(false);
        EXPECT_EQ(cached(keyB), textureOfB) << "frame " << frame;
    }

    // A workload that may sample B is still in flight.
    cache->lockTextures();
    runFrame(false);
    EXPECT_EQ(cached(keyB), nullptr);
    EXPECT_FALSE(known(keyB));
    {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        ASSERT_EQ(cache->textureMap.evictedTextures.size(), 1u);
        EXPECT_EQ(cache->textureMap.evictedTextures[0], textureOfB);
    }
    // A frame of its own (which locks and unlocks on the render-to-RAM road)
    // does not free it while the other lock is held.
    runFrame(false);
    EXPECT_EQ(pendingFrees(), 1u);
    cache->unlockTextures();
    EXPECT_EQ(pendingFrees(), 0u);

    // A kept its texture, never evicted and uploaded again.
    EXPECT_EQ(cached(keyA), textureOfA);
    EXPECT_TRUE(known(keyA));

    // Drawn again, B is queued again under the same key.
    runFrame(true);
    EXPECT_TRUE(known(keyB));
    EXPECT_NE(cached(keyB), nullptr);
    EXPECT_EQ(cached(keyA), textureOfA);
}

INSTANTIATE_TEST_SUITE_P(RenderToRAM, TextureEviction, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
