// The texture cache's upload thread on lavapipe: TMEM uploads decoded and
// published, and replacement checks against packs made in the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dds_writer.h"
#include "gpu_fixture.h"
#include "texture_cache_rig.h"

namespace Lumo {
namespace {

class TextureUploads : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        rig = std::make_unique<TextureCacheRig>(device.get());
        cache = rig->cache.get();
        folder = std::filesystem::temp_directory_path() / ("qv_upload_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        rig.reset();
        std::filesystem::remove_all(folder);
        GpuTest::TearDown();
    }

    // A 4x4 BGRA DDS file in the pack folder.
    void writeReplacement(const std::string& name) {
        const auto bytes = dds_test::file(dds_test::Header{}, 64);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // One pack over the test folder, keyed with `version`, holding `entries`.
    void loadPack(uint32_t version, std::vector<ReplacementResolvedPath> entries) {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        ReplacementMap& map = cache->textureMap.replacementMap;
        map.usedHashVersions = {version};
        map.fileSystems.push_back(FileSystemDirectory::create(folder));
        map.resolvedPathMaps.emplace_back();
        for (auto& e : entries) map.resolvedPathMaps.back()[e.hash] = e;
        map.fileSystemHashVersions = {version};
        map.streamRequestedPaths.resize(1);
        map.pendingStreamChecks.resize(1);
        map.memoryBudget = 1 << 20;
    }

    static ReplacementResolvedPath entry(uint64_t hash, const std::string& path, ReplacementOperation operation) {
        ReplacementResolvedPath e;
        e.hash = hash;
        e.relativePath = path;
        e.resolvedOperation = e.operation = operation;
        e.resolvedShift = e.shift = ReplacementShift::Half;
        return e;
    }

    // Waits (bounded) until the key shows a replacement.
    bool waitForReplacement(uint64_t key, TextureUse& use) {
        for (int i = 0; i < 2000; i++) {
            if (cache->useTexture(key, 0, use) && use.hasReplacement) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::unique_ptr<TextureCacheRig> rig;
    TextureCache* cache = nullptr;
    std::filesystem::path folder;
};

TEST_F(TextureUploads, TMEMIsDecodedAndPublishedUnderItsKey) {
    cache->waitForGPUUploads();  // nothing queued: returns at once

    // A 4x2 RGBA16 texture: row 0 at byte 0, row 1 eight bytes on, whose
    // 32-bit halves the console swaps.
    std::array<uint8_t, 4096> tmem{};
    const uint16_t texels[8] = {0xF801, 0x07C1, 0x003F, 0xFFFE, 0x0001, 0xF800, 0x07C0, 0x003E};
    for (int i = 0; i < 8; i++) {
        tmem[2 * i] = uint8_t(texels[i] >> 8);
        tmem[2 * i + 1] = uint8_t(texels[i]);
    }
    LoadTile tile;
    tile.fmt = 0;
    tile.siz = 2;
    tile.line = 1;
    const uint64_t key = TextureCache::hashTMEM(tmem.data(), tile, 4, 2, 0, currentTextureHashVersion);
    cache->queueGPUUploadTMEM(key, 3, tmem.data(), tmem.size(), 4, 2, 0, tile, true);
    cache->queueGPUUploadTMEM(0x1234, 3, nullptr, 0, 16, 16, 0, LoadTile{}, false);
    cache->waitForGPUUploads();

    TextureUse use;
    ASSERT_TRUE(cache->useTexture(key, 3, use));
    Texture* texture = cache->getTexture(use.index);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, prism::RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(use.dimensions[0], 4.0f);
    EXPECT_EQ(use.dimensions[1], 2.0f);
    EXPECT_FALSE(use.hasReplacement);
    const auto rgba = readTexture(texture->texture.get());
    const uint8_t row0[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    EXPECT_TRUE(std::equal(row0, row0 + 16, rgba.begin()));
    // Row 1 starts with the texel at byte 12 (0x07C0), then 0x003E.
    const uint8_t row1[8] = {0, 255, 0, 0, 0, 0, 255, 0};
    EXPECT_TRUE(std::equal(row1, row1 + 8, rgba.begin() + 16));

    // Without bytes and without decoding: a slot with a one-byte TMEM texture.
    ASSERT_TRUE(cache->useTexture(0x1234, 3, use));
    Texture* bare = cache->getTexture(use.index);
    EXPECT_EQ(bare->texture, nullptr);
    EXPECT_EQ(bare->tmem->getDesc().width, 1u);
    EXPECT_EQ(bare->format, prism::RenderFormat::R8_UINT);

    // A decode of no texels makes no image; a key queued twice in one batch
    // keeps one slot.
    const uint32_t slots = cache->textureMap.slotCount();
    cache->queueGPUUploadTMEM(0x5678, 4, tmem.data(), tmem.size(), 0, 2, 0, tile, true);
    cache->queueGPUUploadTMEM(0x9ABC, 4, tmem.data(), tmem.size(), 4, 2, 0, tile, true);
    cache->queueGPUUploadTMEM(0x9ABC, 4, tmem.data(), tmem.size(), 4, 2, 0, tile, true);
    cache->waitForGPUUploads();
    EXPECT_EQ(cache->textureMap.slotCount(), slots + 2);
    ASSERT_TRUE(cache->useTexture(0x5678, 4, use));
    EXPECT_EQ(cache->getTexture(use.index)->texture, nullptr);
    std::vector<uint64_t> evicted;
    EXPECT_TRUE(cache->evictTextures(20, evicted));
    EXPECT_EQ(cache->textureMap.hashMap.size(), 0u);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(TextureUploads, OlderPackKeysFindTheReplacementForTheCurrentSlot) {
    writeReplacement("wall.dds");
    std::array<uint8_t, 4096> tmem{};
    for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 3);
    // A 4-bit palette texture whose texels all use entry 1: version 5 keys
    // that entry alone, version 4 the whole palette.
    std::fill(tmem.begin(), tmem.begin() + 32, 0x11);
    LoadTile tile;
    tile.fmt = 2;
    tile.siz = 0;
    tile.line = 1;
    const uint64_t key5 = TextureCache::hashTMEM(tmem.data(), tile, 16, 4, 0x8000, 5);
    const uint64_t key4 = TextureCache::hashTMEM(tmem.data(), tile, 16, 4, 0x8000, 4);
    ASSERT_NE(key4, key5);
    loadPack(4, {entry(key4, "wall.dds", ReplacementOperation::Stall)});

    cache->queueGPUUploadTMEM(key5, 0, tmem.data(), tmem.size(), 16, 4, 0x8000, tile, true);
    cache->waitForGPUUploads();
    TextureUse use;
    ASSERT_TRUE(cache->useTexture(key5, 0, use));
    EXPECT_TRUE(use.hasReplacement);
    EXPECT_TRUE(use.shiftHalf);
    EXPECT_EQ(use.dimensions[0], 4.0f);
    EXPECT_EQ(use.scale[0], 0.25f);
    EXPECT_EQ(use.scale[1], 1.0f);
    {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        const ReplacementMap& map = cache->textureMap.replacementMap;
        EXPECT_NE(map.getFromRelativePath(0, "wall.dds"), nullptr);
        EXPECT_EQ(map.usedBytes, 4u * 256u);  // referenced by the slot
    }
    EXPECT_TRUE(cache->hasReplacement(key4));
    EXPECT_FALSE(cache->hasReplacement(key5));
    EXPECT_TRUE(log->take().empty());
}

TEST_F(TextureUploads, StreamedReplacementsArriveInTheBatchThatReceivesThem) {
    writeReplacement("sky.dds");
    std::array<uint8_t, 4096> a{}, b{};
    b[0] = 1;
    LoadTile tile;
    tile.siz = 2;
    tile.line = 1;
    const uint64_t keyA = TextureCache::hashTMEM(a.data(), tile, 4, 1, 0, 5);
    const uint64_t keyB = TextureCache::hashTMEM(b.data(), tile, 4, 1, 0, 5);
    loadPack(5, {entry(keyA, "sky.dds", ReplacementOperation::Stream),
                 entry(keyB, "sky.dds", ReplacementOperation::Stream)});
    cache->queueGPUUploadTMEM(keyA, 0, a.data(), a.size(), 4, 1, 0, tile, true);
    cache->queueGPUUploadTMEM(keyB, 0, b.data(), b.size(), 4, 1, 0, tile, true);
    cache->waitForGPUUploads();

    // No low-mip version: both keep their own image; one stream request, two
    // checks waiting for it.
    TextureUse use;
    ASSERT_TRUE(cache->useTexture(keyA, 0, use));
    EXPECT_FALSE(use.hasReplacement);
    {
        std::lock_guard<std::mutex> lock(cache->streamDescQueueMutex);
        ASSERT_EQ(cache->streamDescQueue.size(), 1u);
        EXPECT_EQ(cache->streamDescQueue.front().relativePath, "sky.dds");
    }
    {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        EXPECT_EQ(cache->textureMap.replacementMap.pendingStreamChecks[0].count("sky.dds"), 2u);
    }

    // What a stream thread hands over.
    std::vector<uint8_t> file = dds_test::file(dds_test::Header{}, 64);
    std::unique_ptr<prism::RenderBuffer> staging;
    list->begin();
    Texture* loaded = TextureCache::loadTextureFromBytes(device.get(), list.get(), file, staging);
    submitAndWait();
    ASSERT_NE(loaded, nullptr);
    {
        std::lock_guard<std::mutex> lock(cache->uploadQueueMutex);
        cache->streamResults.push_back({loaded, 0, "sky.dds", false});
    }
    cache->uploadQueueChanged.notify_all();
    ASSERT_TRUE(waitForReplacement(keyA, use));
    ASSERT_TRUE(waitForReplacement(keyB, use));
    {
        std::lock_guard<std::mutex> lock(cache->textureMapMutex);
        const ReplacementMap& map = cache->textureMap.replacementMap;
        EXPECT_EQ(map.getFromRelativePath(0, "sky.dds"), loaded);
        EXPECT_TRUE(map.pendingStreamChecks[0].empty());
        EXPECT_TRUE(map.unusedTextures.empty());
    }
    staging.reset();
    EXPECT_TRUE(log->take().empty());
}

}  // namespace
}  // namespace Lumo
