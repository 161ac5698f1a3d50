// Replacement packs on lavapipe: the low-mip cache's textures with their
// levels, and Preload files loaded by the "Lumo Stream" threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "../render/dds_writer.h"
#include "../render/texture_cache_rig.h"
#include "gpu_fixture.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render_worker.h"
#include "testkit/files.h"

namespace Lumo {
namespace {

namespace fs = std::filesystem;

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One R8G8B8A8 entry of 4 x 2 texels with two levels; level i's bytes count
// up from `first + 64 * i`.
void appendLowMipEntry(std::vector<uint8_t>& out, const std::string& path, uint8_t first) {
    out.insert(out.end(), {'L', 'O', 'M', 'C'});
    for (uint32_t v : {3u, 4u, 2u, 28u, 2u, static_cast<uint32_t>(path.size()), 32u, 8u, 16u, 8u}) put32(out, v);
    out.insert(out.end(), path.begin(), path.end());
    for (uint32_t level = 0; level < 2; level++) {
        out.resize((out.size() + 511) / 512 * 512, 0);
        for (uint32_t i = 0; i < (level == 0 ? 32u : 8u); i++)
            out.push_back(static_cast<uint8_t>(first + 64 * level + i));
    }
}

class ReplacementStreaming : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        direct = std::make_unique<RenderWorker>(device.get(), "Texture Direct", prism::RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(device.get(), "Texture Copy", prism::RenderCommandListType::COPY);
        cache = std::make_unique<TextureCache>();
        cache->directWorker = direct.get();
        cache->copyWorker = copy.get();
        cache->copyCommandList = copy->commandQueue->createCommandList(prism::RenderCommandListType::COPY);
        cache->copyCommandFence = device->createCommandFence();
    }

    void TearDown() override {
        packs.reset();
        cache.reset();
        copy.reset();
        direct.reset();
        GpuTest::TearDown();
    }

    // Names of this process's threads.
    static std::vector<std::string> threadNames() {
        std::vector<std::string> names;
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        return names;
    }

    testkit::TempFolder temp;
    std::unique_ptr<RenderWorker> direct;
    std::unique_ptr<RenderWorker> copy;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<ReplacementPacks> packs;
};

// Two packs provide a low-mip texture for the same path: the later pack's is
// kept, with both of its levels.
TEST_F(ReplacementStreaming, LowMipCachesOfEveryPackGoUpOnce) {
    std::vector<uint8_t> first, second;
    appendLowMipEntry(first, "textures\\a.dds", 0);
    appendLowMipEntry(first, "textures/only_first.dds", 100);
    appendLowMipEntry(second, "textures/a.dds", 10);
    testkit::write_file(temp.path() / "one/lumo-low-mip-cache.bin", first);
    testkit::write_file(temp.path() / "two/lumo-low-mip-cache.bin", second);
    testkit::write_text(temp.path() / "bad/lumo-low-mip-cache.bin", "LOMX");
    packs = std::make_unique<ReplacementPacks>(*cache, 0);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(packs->loadReplacementDirectories(
        {{temp.path() / "one", ""}, {temp.path() / "bad", ""}, {temp.path() / "two", ""}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to load low mip cache.\n");
    ReplacementMap& map = cache->textureMap.replacementMap;
    ASSERT_EQ(map.lowMipCacheTextures.size(), 2u);
    cache->setReplacementMemoryBudget(1000);
    const auto stats = packs->getReplacementMemoryStats();
    EXPECT_EQ(stats.usedBytes, 80u);
    EXPECT_EQ(stats.cachedBytes, 80u);
    EXPECT_EQ(stats.memoryBudget, 1000u);
    const Texture* low = map.lowMipCacheTextures.at("textures/a.dds").texture;
    EXPECT_EQ(low->mipmaps, 2u);
    EXPECT_EQ(low->format, prism::RenderFormat::R8G8B8A8_UNORM);
    std::vector<uint8_t> level0(32), level1(8);
    for (uint8_t i = 0; i < 32; i++) level0[i] = 10 + i;
    for (uint8_t i = 0; i < 8; i++) level1[i] = 74 + i;
    EXPECT_EQ(readTexture(low->texture.get(), 0), level0);
    EXPECT_EQ(readTexture(low->texture.get(), 1), level1);

    packs->unloadReplacements();
    EXPECT_TRUE(map.lowMipCacheTextures.empty());
    EXPECT_EQ(packs->getReplacementMemoryStats().usedBytes, 0u);
    EXPECT_EQ(packs->getAverageStreamingTime(), 0u);
    cache->lockTextures();
    cache->unlockTextures();
}

// Preload files are loaded by the stream threads before loading returns and
// wait for the upload thread as stream results; a damaged file gives none.
TEST_F(ReplacementStreaming, PreloadsStreamOnTheStreamThreads) {
    const fs::path folder = temp.path() / "pack";
    testkit::write_text(folder / "lumo.json", R"({"configuration": {"defaultOperation": "preload"}, "textures": [
        {"path": "a", "hashes": {"lumo": "00000000000000a1"}},
        {"path": "b", "hashes": {"lumo": "00000000000000b2"}},
        {"path": "broken", "hashes": {"lumo": "00000000000000c3"}},
        {"path": "later", "hashes": {"lumo": "00000000000000d4"}, "operation": "stream"}]})");
    testkit::write_file(folder / "a.dds", dds_test::file(dds_test::Header{}, 64));
    dds_test::Header wide;
    wide.width = 8;
    testkit::write_file(folder / "b.dds", dds_test::file(wide, 128));
    testkit::write_text(folder / "broken.dds", "DDS not really");
    testkit::write_file(folder / "later.dds", dds_test::file(dds_test::Header{}, 64));
    packs = std::make_unique<ReplacementPacks>(*cache, 2);

    ASSERT_TRUE(packs->loadReplacementDirectory({folder, ""}));
    // Threads the driver starts from a stream thread take its name too.
    const auto names = threadNames();
    EXPECT_GE(std::count(names.begin(), names.end(), "Lumo Stream"), 2);
    std::lock_guard lock(cache->uploadQueueMutex);
    ASSERT_EQ(cache->streamResults.size(), 2u);
    std::map<std::string, uint32_t> widths;
    for (const StreamResult& result : cache->streamResults) {
        EXPECT_TRUE(result.fromPreload);
        EXPECT_EQ(result.fileSystemIndex, 0u);
        widths[result.relativePath] = result.texture->width;
    }
    EXPECT_EQ(widths, (std::map<std::string, uint32_t>{{"a.dds", 4}, {"b.dds", 8}}));
    {
        std::lock_guard stats(packs->streamStatsMutex);
        EXPECT_EQ(packs->streamLoadCount, 3u);
    }
}

// A whole cache with its upload thread: a texture whose replacement streams
// shows the pack's low-mip version first, then the streamed file.
class StreamedReplacement : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        rig = std::make_unique<TextureCacheRig>(device.get());
        cache = rig->cache.get();
        cache->setReplacementMemoryBudget(1 << 20);
        packs = std::make_unique<ReplacementPacks>(*cache, 1);
    }

    void TearDown() override {
        packs.reset();
        rig.reset();
        GpuTest::TearDown();
    }

    // Queues a texture without TMEM bytes and waits until it is published.
    void upload(uint64_t key) {
        cache->queueGPUUploadTMEM(key, 0, nullptr, 0, 4, 4, 0, LoadTile{}, false);
        cache->waitForGPUUploads();
    }

    testkit::TempFolder temp;
    std::unique_ptr<TextureCacheRig> rig;
    TextureCache* cache = nullptr;
    std::unique_ptr<ReplacementPacks> packs;
};

TEST_F(StreamedReplacement, LowMipFirstThenTheStreamedFile) {
    const fs::path folder = temp.path() / "pack";
    testkit::write_text(folder / "lumo.json",
                        R"({"textures": [{"path": "s", "hashes": {"lumo": "00000000000000a1"}}]})");
    dds_test::Header header;
    header.width = 8;
    testkit::write_file(folder / "s.dds", dds_test::file(header, 128));
    std::vector<uint8_t> lowMip;
    appendLowMipEntry(lowMip, "s.dds", 0);
    testkit::write_file(folder / "lumo-low-mip-cache.bin", lowMip);
    ASSERT_TRUE(packs->loadReplacementDirectory({folder, ""}));

    upload(0xa1);
    TextureUse use;
    ASSERT_TRUE(cache->useTexture(0xa1, 1, use));
    ASSERT_TRUE(use.hasReplacement);
    // The stream thread runs on its own and may deliver the file before the
    // first use; the low-mip version shows until it has. Only the low-mip
    // levels in the cache after the use prove the file had not come yet.
    if (packs->getReplacementMemoryStats().cachedBytes == 40u) {
        EXPECT_EQ(use.dimensions[0], 4.0f);  // the low-mip version's 4 x 2 texels, 2 levels
        EXPECT_EQ(use.dimensions[1], 2.0f);
        EXPECT_EQ(use.dimensions[2], 2.0f);
    }

    // The stream result reaches the upload thread no later than a request
    // queued after it has finished.
    packs->waitForAllStreamThreads(false);
    upload(0xb2);
    ASSERT_TRUE(cache->useTexture(0xa1, 2, use));
    EXPECT_TRUE(use.hasReplacement);
    EXPECT_EQ(use.dimensions[0], 8.0f);
    EXPECT_EQ(use.dimensions[1], 4.0f);
    EXPECT_EQ(use.scale[0], 2.0f);
    EXPECT_EQ(packs->getReplacementMemoryStats().cachedBytes, 40u + 1024u);  // low-mip levels, the staged file
}

}  // namespace
}  // namespace Lumo
