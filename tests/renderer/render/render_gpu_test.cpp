// GPU resources on lavapipe with validation: the buffer uploader's buffers
// and copies, render-target images and clears, the colour and depth
// conversions as the GPU stores them, and framebuffers moved between guest
// memory and render targets in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "gpu_fixture.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/render_target.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render/workload.h"
#include "lumo/render_worker.h"

namespace {

class RenderGpuTest : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (device == nullptr) return;
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Test", prism::RenderCommandListType::DIRECT);
    }
    void TearDown() override {
        worker.reset();
        GpuTest::TearDown();
    }

    // Begins the worker's list; `run` ends, executes and waits for it.
    void begin() { ASSERT_TRUE(worker->beginCommandList()); }
    void run() { ASSERT_TRUE(worker->executeAndWait()); }

    // Submits the list and runs its copies in the order the full sync uses.
    void uploadAndCopy(Lumo::BufferUploader& uploader, const std::vector<Lumo::BufferUpload>& list) {
        uploadAndCopy(uploader, [&] { uploader.submit(worker.get(), list); });
    }
    // The same with what `submit` hands the uploader.
    void uploadAndCopy(Lumo::BufferUploader& uploader, const std::function<void()>& submit) {
        begin();
        submit();
        uploader.recordBarriersBefore(worker.get());
        uploader.recordCopies(worker.get());
        uploader.recordBarriersAfter(worker.get());
        ASSERT_TRUE(worker->commandList->end());
        uploader.wait();
        ASSERT_TRUE(worker->execute());
        ASSERT_TRUE(worker->wait());
    }

    // Records the upload of the record's RDRAM image (`rdram` is all of RDRAM)
    // into the target through a pooled texture of the target's kind.
    void uploadInto(Lumo::RenderTarget& target, Lumo::Framebuffer& fb, const uint8_t* rdram, uint8_t fmt,
                    Lumo::FramebufferTexturePool& pool, Lumo::ShaderLibrary& library) {
        Lumo::PooledTexture* pooled =
            fb.uploadDirect(worker.get(), pool, target.usage, fmt, rdram + fb.addressStart, fb.height, library);
        ASSERT_NE(pooled, nullptr);
        target.copyFromTexture(worker.get(), *pooled, fb.width, fb.height, 0, &library);
    }

    std::unique_ptr<Lumo::RenderWorker> worker;
};

// A framebuffer record of `rows` rows at `address` whose draws used no dither,
// so that read-backs give the words unchanged.
Lumo::Framebuffer framebufferAt(uint32_t address, uint8_t siz, uint32_t width, uint32_t rows) {
    Lumo::Framebuffer fb;
    fb.addressStart = address;
    fb.siz = siz;
    fb.width = width;
    fb.height = rows;
    fb.addressEnd = address + fb.imageBytes();
    fb.ditherVotes[3] = 1;
    return fb;
}

// The texel a 16-bit colour word becomes in an 8-bit colour image.
std::array<uint8_t, 4> texelOf(uint16_t word) {
    const uint32_t packed = Lumo::packFloat4ToRGBA8(Lumo::rgba5551ToFloat4(word));
    return {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed)};
}

// --- Buffer uploader ---

TEST_F(RenderGpuTest, UploaderMakesBuffersOnFirstSubmissionAndCopiesWholeRangeWhenGrowing) {
    Lumo::BufferUploader uploader(device.get());
    Lumo::BufferPair pair;
    std::vector<Lumo::BufferUpload> list(1);
    list[0].bufferPair = &pair;
    list[0].stride = 4;
    list[0].bufferFlags = prism::RenderBufferFlag::FORMAT;
    list[0].formats = {static_cast<uint32_t>(prism::RenderFormat::R32_UINT)};

    // No data: the buffers are still made, at the smallest capacity.
    uploader.submit(worker.get(), list);
    uploader.wait();
    ASSERT_NE(pair.gpuBuffer, nullptr);
    EXPECT_EQ(pair.capacity, 256u);
    EXPECT_EQ(pair.formattedViews.size(), 1u);

    // 10 elements with begin 8 outgrow nothing yet (40 bytes fit in 256).
    std::vector<uint32_t> data(100);
    for (uint32_t i = 0; i < data.size(); i++) data[i] = 0x1000 + i;
    list[0].data = data.data();
    list[0].begin = 8;
    list[0].end = 10;
    const prism::RenderBuffer* firstBuffer = pair.gpuBuffer.get();
    const prism::RenderBufferFormattedView* firstView = pair.formattedViews[0].get();
    uploadAndCopy(uploader, list);
    EXPECT_EQ(pair.gpuBuffer.get(), firstBuffer) << "a request that fits keeps the buffers";
    EXPECT_EQ(pair.formattedViews[0].get(), firstView) << "and the views";
    std::vector<uint8_t> bytes = readBuffer(pair.gpuBuffer.get(), 40);
    for (uint32_t i = 8; i < 10; i++) EXPECT_EQ(prism_test::loadU32(&bytes[i * 4]), 0x1000 + i) << i;

    // 100 elements with begin 98 do not fit: the new buffers get all of
    // [0, 100), on the CPU side and in the recorded copy.
    list[0].begin = 98;
    list[0].end = 100;
    uploadAndCopy(uploader, list);
    EXPECT_EQ(pair.capacity, 768u);  // 400 * 3 / 2 = 600, rounded up to 256
    bytes = readBuffer(pair.gpuBuffer.get(), 400);
    for (uint32_t i = 0; i < 100; i++) ASSERT_EQ(prism_test::loadU32(&bytes[i * 4]), 0x1000 + i) << i;
    EXPECT_TRUE(log->take().empty());
}

// A full sync takes the list lengths, uploads what lies between the counts of
// the previous upload and these, then makes these the previous ones.
TEST_F(RenderGpuTest, WorkloadUploadsTheRangeBetweenItsCounts) {
    Lumo::BufferUploader uploader(device.get());
    Lumo::Workload w;
    w.reset(1);
    std::vector<float>& positions = w.drawData.positions;
    const auto upload = [&](const std::function<void()>& afterCounting) {
        uploadAndCopy(uploader, [&] {
            w.updateListCounts();
            afterCounting();
            w.submitUploads(worker.get(), &uploader);
        });
    };
    const auto gpuPositions = [&](size_t count) {
        const std::vector<uint8_t> bytes =
            readBuffer(w.drawBuffers[Lumo::DrawBufferPositions].gpuBuffer.get(), count * 4);
        std::vector<float> values(count);
        std::memcpy(values.data(), bytes.data(), count * 4);
        return values;
    };

    positions = {1, 2, 3};
    w.drawData.colors = {1, 2, 3, 4};
    w.loadOperations.resize(2);
    upload([] {});
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferPositions].current, 3u);
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferColors].current, 4u) << "colour bytes are counted one by one";
    EXPECT_EQ(w.listCounts[Lumo::CountedListLoadOperations].current, 2u);
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferPositions].previous, 0u);
    w.commitListCounts();
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferPositions].previous, 3u);

    // The uploaded values change on the CPU, three are appended, and one
    // more after the counts were taken: only the three are sent.
    positions[0] = 100;
    positions.insert(positions.end(), {4, 5, 6});
    upload([&] { positions.push_back(7); });
    const std::vector<float> sent = gpuPositions(7);
    EXPECT_EQ(std::vector<float>(sent.begin(), sent.begin() + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(sent[6], 7.0f);
    w.commitListCounts();

    // A slot begun again counts from nothing.
    w.reset(2);
    for (const Lumo::ListCount& count : w.listCounts) {
        EXPECT_EQ(count.previous, 0u);
        EXPECT_EQ(count.current, 0u);
    }
    positions = {9, 8, 7};
    upload([] {});
    EXPECT_EQ(gpuPositions(3), (std::vector<float>{9, 8, 7}));
    EXPECT_TRUE(log->take().empty());
}

// The vertex transform's output buffers follow the vertex count: each grows
// to half again what it needs in 256-byte steps and is kept, GPU buffer and
// all, while later frames fit.
TEST_F(RenderGpuTest, OutputBuffersGrowByHalfAndAreKeptWhileTheyFit) {
    Lumo::Workload w;
    w.reset(1);
    const auto sizeFor = [&](uint32_t vertices) {
        w.drawData.viewProjIndices.assign(vertices, 0);
        w.sizeOutputBuffers(device.get());
    };
    const Lumo::OutputBuffer used[] = {Lumo::OutputBufferPositions,    Lumo::OutputBufferTexcoords,
                                       Lumo::OutputBufferColors,       Lumo::OutputBufferWorldPositions,
                                       Lumo::OutputBufferWorldNormals, Lumo::OutputBufferWorldVelocities};
    sizeFor(63);  // 1008 bytes at 16 per vertex, 504 at 8
    const uint64_t first[] = {1536, 768, 1536, 1536, 1536, 1536};
    std::vector<const prism::RenderBuffer*> made;
    for (size_t i = 0; i < std::size(used); i++) {
        const Lumo::BufferPair& pair = w.outputBuffers[used[i]];
        ASSERT_NE(pair.gpuBuffer, nullptr) << i;
        EXPECT_EQ(pair.capacity, first[i]) << i;
        made.push_back(pair.gpuBuffer.get());
    }

    sizeFor(87);  // 1392 and 696 bytes: everything fits
    for (size_t i = 0; i < std::size(used); i++) {
        EXPECT_EQ(w.outputBuffers[used[i]].gpuBuffer.get(), made[i]) << i;
        EXPECT_EQ(w.outputBuffers[used[i]].capacity, first[i]) << i;
    }

    sizeFor(100);  // 1600 bytes outgrow the 16-byte buffers, 800 the 8-byte one
    for (size_t i = 0; i < std::size(used); i++) {
        EXPECT_EQ(w.outputBuffers[used[i]].capacity, used[i] == Lumo::OutputBufferTexcoords ? 1280u : 2560u) << i;
    }
    EXPECT_TRUE(log->take().empty());
}

TEST_F(RenderGpuTest, UploaderWaitsAndStopsWhenIdle) {
    { Lumo::BufferUploader justMade(device.get()); }
    Lumo::BufferUploader uploader(device.get());
    uploader.wait();  // nothing pending: returns at once
    uploader.wait();
}

// --- Render targets ---

TEST_F(RenderGpuTest, TargetsOnlyGrowAndCountTheirImages) {
    Lumo::RenderTarget target(800, Lumo::renderTargetUsageColor, {}, false);
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(target.resize(worker.get(), 320, 240));
    EXPECT_EQ(target.textureRevision, 1u);
    EXPECT_FALSE(target.resize(worker.get(), 320, 240));
    EXPECT_FALSE(target.resize(worker.get(), 100, 10));
    EXPECT_EQ(target.textureRevision, 1u);
    EXPECT_TRUE(target.resize(worker.get(), 100, 480)) << "growing only the height";
    EXPECT_EQ(target.width, 320u) << "keeps the width";
    EXPECT_EQ(target.height, 480u);
    EXPECT_EQ(target.textureRevision, 2u);
    EXPECT_EQ(target.texture->getDesc().width, 320u);
    EXPECT_EQ(target.format, prism::RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(target.resolvedTexture, nullptr) << "single-sample targets need no resolved copy";
    EXPECT_EQ(target.getResolvedTexture(), target.texture.get());

    Lumo::RenderTarget high(800, Lumo::renderTargetUsageColor, {}, true);
    high.resize(worker.get(), 8, 8);
    EXPECT_EQ(high.format, prism::RenderFormat::R16G16B16A16_UNORM);
    Lumo::RenderTarget depth(800, Lumo::renderTargetUsageDepth, {}, false);
    depth.resize(worker.get(), 8, 8);
    EXPECT_EQ(depth.format, prism::RenderFormat::D32_FLOAT);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(RenderGpuTest, ClearsAndResolvesAMultisampledTarget) {
    if ((device->getSampleCountsSupported(prism::RenderFormat::R8G8B8A8_UNORM) & prism::RenderSampleCount::COUNT_4) ==
        0) {
        GTEST_SKIP() << "no 4x colour targets";
    }
    prism::RenderMultisampling four;
    four.sampleCount = 4;
    Lumo::RenderTarget target(0x100, Lumo::renderTargetUsageColor, four, false);
    target.resize(worker.get(), 16, 8);
    ASSERT_NE(target.resolvedTexture, nullptr);
    EXPECT_EQ(target.getResolvedTexture(), target.resolvedTexture.get());
    begin();
    target.clearColor(worker.get());
    EXPECT_TRUE(target.resolveNeeded);
    target.resolveTarget(worker.get(), nullptr);
    EXPECT_FALSE(target.resolveNeeded);
    run();
    const std::vector<uint8_t> texels = readTexture(target.resolvedTexture.get());
    for (size_t i = 0; i < texels.size(); i += 4) {
        ASSERT_EQ(prism_test::loadU32(&texels[i]), 0xFF000000u) << i / 4;  // (0, 0, 0, 1) as R, G, B, A bytes
    }

    Lumo::RenderTarget depth(0x200, Lumo::renderTargetUsageDepth, four, false);
    depth.resize(worker.get(), 16, 8);
    begin();
    depth.clearDepth(worker.get());
    run();
    EXPECT_NE(depth.dummyTexture, nullptr);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(RenderGpuTest, PairFramebuffersAreMadeOnceAndDroppedWithTheirTargets) {
    Lumo::RenderTarget color(0x100, Lumo::renderTargetUsageColor, {}, false);
    Lumo::RenderTarget depth(0x200, Lumo::renderTargetUsageDepth, {}, false);
    color.resize(worker.get(), 16, 16);
    depth.resize(worker.get(), 16, 16);
    Lumo::RenderFramebufferManager manager(device.get());
    Lumo::RenderFramebufferKey withDepth;
    withDepth.colorKey = Lumo::RenderTargetKey(0x100, 16, 2, 1);
    withDepth.depthKey = Lumo::RenderTargetKey(0x200, 16, 2, 2);
    Lumo::RenderFramebufferKey colorOnly;
    colorOnly.colorKey = withDepth.colorKey;

    Lumo::RenderFramebufferStorage& a = manager.get(withDepth, &color, &depth);
    EXPECT_NE(a.framebuffer, nullptr);
    EXPECT_NE(a.readOnlyDepthFramebuffer, nullptr);
    EXPECT_EQ(a.colorRevision, 1u);
    EXPECT_EQ(a.depthRevision, 1u);
    const prism::RenderFramebuffer* first = a.framebuffer.get();
    EXPECT_EQ(manager.get(withDepth, &color, &depth).framebuffer.get(), first);
    Lumo::RenderFramebufferStorage& b = manager.get(colorOnly, &color, nullptr);
    EXPECT_NE(b.framebuffer, nullptr);
    EXPECT_EQ(b.readOnlyDepthFramebuffer, nullptr);
    EXPECT_EQ(b.depthRevision, 0u);
    EXPECT_EQ(manager.storages.size(), 2u);

    manager.destroyAllWithTarget(&depth);
    EXPECT_EQ(manager.storages.size(), 1u) << "only the pair with the depth target goes";
    manager.destroyAllWithTarget(&color);
    EXPECT_TRUE(manager.storages.empty());
    manager.get(colorOnly, &color, nullptr);
    manager.reset();
    EXPECT_TRUE(manager.storages.empty());
    EXPECT_TRUE(log->take().empty());
}

// --- Colour and depth conversion as the GPU stores it ---

// Clears one pixel per colour and compares the stored bytes with the CPU's
// packing of the same colour; clears depth to each word's depth value and
// compares the stored floats bit for bit.
TEST_F(RenderGpuTest, ConvertedColoursAndDepthsSurviveTheGPU) {
    const std::array<float, 4> colors[] = {
        Lumo::rgba5551ToFloat4(0xFFFF),  Lumo::rgba5551ToFloat4(0xF800),  Lumo::rgba5551ToFloat4(0x8421),
        Lumo::rgba5551ToFloat4(0x07C0),  Lumo::rgba8ToFloat4(0xFF000080), Lumo::rgba8ToFloat4(0x12345678),
        Lumo::rgba8ToFloat4(0x00000000), Lumo::rgba8ToFloat4(0x7F80FE01),
    };
    constexpr uint32_t count = sizeof(colors) / sizeof(colors[0]);
    Lumo::RenderTarget target(0, Lumo::renderTargetUsageColor, {}, false);
    target.resize(worker.get(), count, 1);
    target.setupColorFramebuffer(worker.get());
    begin();
    worker->commandList->barriers(
        prism::RenderBarrierStage::GRAPHICS,
        prism::RenderTextureBarrier{target.texture.get(), prism::RenderTextureLayout::COLOR_WRITE});
    worker->commandList->setFramebuffer(target.textureFramebuffer.get());
    for (uint32_t i = 0; i < count; i++) {
        const prism::RenderRect pixel{int32_t(i), 0, int32_t(i) + 1, 1};
        const auto& c = colors[i];
        worker->commandList->clearColor(0, prism::RenderColor{c[0], c[1], c[2], c[3]}, {&pixel, 1});
    }
    run();
    const std::vector<uint8_t> texels = readTexture(target.texture.get());
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t packed = Lumo::packFloat4ToRGBA8(colors[i]);
        const uint8_t expected[4] = {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8),
                                     uint8_t(packed)};
        EXPECT_EQ(std::memcmp(&texels[i * 4], expected, 4), 0) << "colour " << i;
    }

    const uint16_t words[] = {0x0000, 0x0004, 0x2000, 0x5A5C, 0xC000, 0xDFFC, 0xE000, 0xFFFF};
    Lumo::RenderTarget depth(0, Lumo::renderTargetUsageDepth, {}, false);
    depth.resize(worker.get(), 8, 1);
    depth.setupDepthFramebuffer(worker.get());
    begin();
    const prism::RenderTextureBarrier barriers[] = {
        {depth.texture.get(), prism::RenderTextureLayout::DEPTH_WRITE},
        {depth.dummyTexture.get(), prism::RenderTextureLayout::COLOR_WRITE},
    };
    worker->commandList->barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
    worker->commandList->setFramebuffer(depth.textureFramebuffer.get());
    for (uint32_t i = 0; i < 8; i++) {
        const prism::RenderRect pixel{int32_t(i), 0, int32_t(i) + 1, 1};
        worker->commandList->clearDepth(true, Lumo::n64DepthToFloat(words[i]), {&pixel, 1});
    }
    run();
    const std::vector<uint8_t> depths = readTexture(depth.texture.get());
    for (uint32_t i = 0; i < 8; i++) {
        float stored;
        std::memcpy(&stored, &depths[i * 4], 4);
        EXPECT_EQ(stored, Lumo::n64DepthToFloat(words[i])) << std::hex << words[i];
    }
    EXPECT_TRUE(log->take().empty());
}

// --- Framebuffers between guest memory and render targets ---

// A guest framebuffer as the game leaves it: console pixels stored through
// RDRAM's word swap (byte i of the console's image at address + i ^ 3).
struct GuestImage {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x10000, 0xEE);
    void putPixel16(uint32_t address, uint32_t index, uint16_t value) {
        rdram[(address + index * 2) ^ 3] = uint8_t(value >> 8);
        rdram[(address + index * 2 + 1) ^ 3] = uint8_t(value);
    }
    void putPixel32(uint32_t address, uint32_t index, uint32_t value) {
        for (uint32_t b = 0; b < 4; b++) rdram[(address + index * 4 + b) ^ 3] = uint8_t(value >> (24 - 8 * b));
    }
};

TEST_F(RenderGpuTest, SixteenBitFramebufferCrossesBothWaysByteSwapped) {
    constexpr uint32_t address = 0x1000;
    constexpr uint32_t width = 6;  // 12-byte rows: rows end mid-word of the next
    constexpr uint32_t rows = 4;
    GuestImage guest;
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, uint16_t(0x1235 + i * 0x0843));

    Lumo::RenderTarget target(address, Lumo::renderTargetUsageColor, {}, false);
    target.resize(worker.get(), width, rows);
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::Framebuffer fb = framebufferAt(address, 2, width, rows);
    begin();
    uploadInto(target, fb, guest.rdram.data(), 0, pool, library);
    run();
    const std::vector<uint8_t> texels = readTexture(target.texture.get());
    for (uint32_t i = 0; i < width * rows; i++) {
        const uint16_t word = uint16_t(0x1235 + i * 0x0843);
        const uint32_t packed = Lumo::packFloat4ToRGBA8(Lumo::rgba5551ToFloat4(word));
        const uint8_t expected[4] = {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8),
                                     uint8_t(packed)};
        ASSERT_EQ(std::memcmp(&texels[i * 4], expected, 4), 0) << "pixel " << i;
    }

    // Rows 1 and 2 back into a blank copy of RDRAM, without dither: the same
    // bytes, and nothing outside them touched.
    std::vector<uint8_t> blank(guest.rdram.size(), 0xEE);
    begin();
    fb.recordReadback(worker.get(), target, width, 1, 3, 0, 0, library);
    run();
    fb.writeReadbackToRAM(blank.data(), width, 1, 3);
    const uint32_t from = address + width * 2;
    const uint32_t to = address + width * 2 * 3;
    for (uint32_t a = 0; a < blank.size(); a++) {
        const bool inside = ((a ^ 3) >= from) && ((a ^ 3) < to);
        ASSERT_EQ(blank[a], inside ? guest.rdram[a] : 0xEE) << std::hex << a;
    }
    EXPECT_TRUE(log->take().empty());
}

TEST_F(RenderGpuTest, ThirtyTwoBitAndDepthFramebuffersRoundTripExactly) {
    constexpr uint32_t address = 0x2000;
    constexpr uint32_t width = 5;
    constexpr uint32_t rows = 3;
    GuestImage guest;
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel32(address, i, 0x01234567u * (i + 1) + i);
    constexpr uint32_t depthAddress = 0x4000;
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(depthAddress, i, uint16_t((i * 0x1111) & ~3u));

    Lumo::RenderTarget color(address, Lumo::renderTargetUsageColor, {}, false);
    color.resize(worker.get(), width, rows);
    Lumo::RenderTarget depth(depthAddress, Lumo::renderTargetUsageDepth, {}, false);
    depth.resize(worker.get(), width, rows);
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::Framebuffer colorFb = framebufferAt(address, 3, width, rows);
    Lumo::Framebuffer depthFb = framebufferAt(depthAddress, 2, width, rows);
    begin();
    uploadInto(color, colorFb, guest.rdram.data(), 0, pool, library);
    uploadInto(depth, depthFb, guest.rdram.data(), 5, pool, library);
    run();
    const std::vector<uint8_t> texels = readTexture(color.texture.get());
    for (uint32_t i = 0; i < width * rows; i++) {
        const uint32_t value = 0x01234567u * (i + 1) + i;
        const uint8_t expected[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        ASSERT_EQ(std::memcmp(&texels[i * 4], expected, 4), 0) << "pixel " << i;
    }

    std::vector<uint8_t> back(guest.rdram.size(), 0);
    begin();
    colorFb.recordReadback(worker.get(), color, width, 0, rows, 0, 0, library);
    depthFb.recordReadback(worker.get(), depth, width, 0, rows, 5, 1, library);
    run();
    colorFb.writeReadbackToRAM(back.data(), width, 0, rows);
    depthFb.writeReadbackToRAM(back.data(), width, 0, rows);
    EXPECT_EQ(std::memcmp(&back[address], &guest.rdram[address], width * rows * 4), 0);
    // 30 bytes of depth: the last word is merged, its two other bytes kept.
    for (uint32_t a = depthAddress; a < depthAddress + width * rows * 2; a++) {
        ASSERT_EQ(back[a ^ 3], guest.rdram[a ^ 3]) << std::hex << a;
    }
    EXPECT_EQ(back[(depthAddress + 30) ^ 3], 0);
    EXPECT_EQ(back[(depthAddress + 31) ^ 3], 0);
    EXPECT_TRUE(log->take().empty());
}

// Compute uploads of console-order bytes into pooled textures: the data image
// decoded per format, the change mask and the changed-pixel count of each
// upload against the one before it, across the end of a frame.
TEST_F(RenderGpuTest, ComputeUploadsDecodeIntoPooledTexturesAndCountChanges) {
    constexpr uint32_t width = 12, rows = 5;  // dispatches cover partial 8x8 groups
    const struct {
        uint8_t siz, fmt;
        uint32_t kind;
    } cases[] = {{2, 0, 0}, {3, 0, 0}, {2, 5, 1}};
    Lumo::ShaderLibrary library(device.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "siz " << int(c.siz) << " fmt " << int(c.fmt));
        const uint32_t pixelBytes = c.siz == 3 ? 4 : 2;
        std::vector<uint8_t> bytes(width * rows * pixelBytes);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 37 + 11);
        const auto change = [&](uint32_t pixel) { bytes[pixel * pixelBytes + pixelBytes - 1] ^= 0x04; };
        Lumo::FramebufferTexturePool pool;
        Lumo::PooledTexture* pooled = pool.getTexture(worker.get(), c.kind, width, rows, false);
        Lumo::FramebufferStorage storage;
        const auto upload = [&](bool noCompare = false) {
            return storage.uploadRAM(worker.get(), *pooled, width, rows, c.siz, c.fmt, bytes.data(), noCompare,
                                     library);
        };
        begin();
        EXPECT_EQ(upload(), width * rows) << "the first upload has nothing to compare with";
        EXPECT_EQ(upload(), 0u);
        const uint32_t changed[] = {0, 13, 59};
        for (uint32_t p : changed) change(p);
        EXPECT_EQ(upload(), 3u);
        run();

        const std::vector<uint8_t> data = readTexture(pooled->texture.get());
        const std::vector<uint8_t> mask = readTexture(pooled->maskTexture.get());
        for (uint32_t p = 0; p < width * rows; p++) {
            const uint32_t at = (p / width) * pooled->width + p % width;
            const bool isChanged = p == 0 || p == 13 || p == 59;
            ASSERT_EQ(mask[at], isChanged ? 1 : 0) << "pixel " << p;
            if (!isChanged) continue;
            const uint8_t* in = &bytes[p * pixelBytes];
            if (c.fmt == 5) {
                const float expected = Lumo::n64DepthToFloat(uint16_t(in[0] << 8 | in[1]));
                float actual;
                std::memcpy(&actual, &data[at * 4], 4);
                ASSERT_EQ(actual, expected) << "pixel " << p;
            } else if (c.siz == 3) {
                ASSERT_EQ(std::memcmp(&data[at * 4], in, 4), 0) << "pixel " << p;
            } else {
                const uint32_t packed = Lumo::packFloat4ToRGBA8(Lumo::rgba5551ToFloat4(uint16_t(in[0] << 8 | in[1])));
                const uint8_t expected[4] = {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8),
                                             uint8_t(packed)};
                ASSERT_EQ(std::memcmp(&data[at * 4], expected, 4), 0) << "pixel " << p;
            }
        }

        storage.endFrame();
        change(7);
        begin();
        EXPECT_EQ(upload(), 1u) << "the newest upload outlives the end of the frame";
        EXPECT_EQ(upload(true), width * rows) << "without comparison";
        run();
    }
    EXPECT_TRUE(log->take().empty());
}

// RDRAM images the CPU changed: each goes up into a pooled texture of its
// kind and becomes a write-changes operation, until the changed bytes reach a
// quarter of the drawn bytes and the record is listed for erasing instead.
TEST_F(RenderGpuTest, RAMChangesBecomeWriteOperationsUntilAQuarterChanged) {
    constexpr uint32_t colorAddress = 0x1000, depthAddress = 0x2000, width = 8, rows = 4;
    GuestImage guest;
    for (uint32_t i = 0; i < width * rows; i++) {
        guest.putPixel16(colorAddress, i, uint16_t(0x0843 * i + 1));
        guest.putPixel16(depthAddress, i, uint16_t(0x0101 * i));
    }
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::FramebufferManager manager;
    Lumo::Framebuffer& color = manager.get(colorAddress, 2, width, rows);
    Lumo::Framebuffer& depth = manager.get(depthAddress, 2, width, rows);
    depth.fmt = 5;
    color.ramBytes = depth.ramBytes = color.imageBytes();  // 64: a quarter is 16 bytes, 8 pixels

    std::vector<Lumo::FramebufferOperation> ops;
    std::vector<uint32_t> erase;
    begin();
    manager.uploadRAMChanges(worker.get(), {&color, &depth}, guest.rdram.data(), pool, library, false, ops, erase);
    run();
    ASSERT_EQ(ops.size(), 2u) << "without the check nothing is erased";
    EXPECT_TRUE(erase.empty());
    EXPECT_EQ(color.ramChangedBytes, 64u) << "a first upload counts every pixel";
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(ops[i].type, Lumo::FramebufferOperation::typeWriteChanges);
        EXPECT_EQ(ops[i].address, i == 0 ? colorAddress : depthAddress);
        ASSERT_NE(pool.find(ops[i].id), nullptr);
        EXPECT_EQ(pool.find(ops[i].id)->kind, i == 0 ? 0u : 1u);
    }
    const std::vector<uint8_t> texels = readTexture(pool.find(ops[0].id)->texture.get());
    for (uint32_t i = 0; i < width * rows; i++) {
        const uint32_t packed = Lumo::packFloat4ToRGBA8(Lumo::rgba5551ToFloat4(uint16_t(0x0843 * i + 1)));
        const uint8_t expected[4] = {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8),
                                     uint8_t(packed)};
        ASSERT_EQ(std::memcmp(&texels[((i / width) * 32 + i % width) * 4], expected, 4), 0) << "pixel " << i;
    }

    // A draw lowers the count again; then the CPU changes 3, then 5 more pixels.
    color.ramChangedBytes = 0;
    const struct {
        uint32_t firstPixel, pixels, changedBytes;
        bool erased;
    } steps[] = {{0, 3, 6, false}, {10, 5, 16, true}};
    for (const auto& step : steps) {
        for (uint32_t i = step.firstPixel; i < step.firstPixel + step.pixels; i++)
            guest.putPixel16(colorAddress, i, 0xFFFF);
        ops.clear();
        erase.clear();
        begin();
        manager.uploadRAMChanges(worker.get(), {&color}, guest.rdram.data(), pool, library, true, ops, erase);
        run();
        EXPECT_EQ(color.ramChangedBytes, step.changedBytes);
        EXPECT_EQ(ops.size(), step.erased ? 0u : 1u);
        EXPECT_EQ(erase, step.erased ? std::vector<uint32_t>{colorAddress} : std::vector<uint32_t>{});
    }
    EXPECT_TRUE(log->take().empty());
}

// Tile copies take the scaled rectangle of their tile and a texture rounded up
// to 32, kept while large enough; the framebuffer's targets are sized for the
// scale. Reinterpretations scale the source's width by the ratio of pixel
// sizes. Copies whose framebuffer or source is gone are marked invalid.
TEST_F(RenderGpuTest, TileCopiesAndReinterpretationsAreSetUpAtTheScale) {
    constexpr uint32_t address = 0x1000;
    const std::array<float, 2> scale = {2.0f, 2.0f};
    Lumo::FramebufferManager manager;
    Lumo::Framebuffer& fb = manager.get(address, 2, 64, 32);
    fb.hasDepth = true;
    Lumo::RenderTargetManager targets;
    const uint64_t copyId = manager.allocateTileCopyId(20, 10);
    const uint64_t orphanId = manager.allocateTileCopyId(20, 10);
    const uint64_t narrowId = manager.allocateTileCopyId(40, 20);
    const uint64_t wideId = manager.allocateTileCopyId(40, 20);
    const uint64_t sourcelessId = manager.allocateTileCopyId(40, 20);
    const uint32_t shift[2] = {1, 2}, mask[2] = {7, 15};
    std::vector<Lumo::FramebufferOperation> ops = {
        manager.makeTileCopyOperation(copyId, Lumo::FramebufferTile{address, 2, 4, 2, 24, 12, 20, 0}),
        manager.makeTileCopyOperation(orphanId, Lumo::FramebufferTile{0x9000, 2, 0, 0, 8, 8, 8, 0}),
        manager.makeReinterpretOperation(copyId, 2, 0, narrowId, 1, 2, 3, 4, shift, mask, 0, 0),
        manager.makeReinterpretOperation(copyId, 2, 0, wideId, 3, 0, 1, 1, shift, mask, 0, 0),
        manager.makeReinterpretOperation(orphanId, 2, 0, sourcelessId, 2, 0, 1, 1, shift, mask, 0, 0),
    };
    std::set<Lumo::RenderTarget*> resized;
    begin();
    manager.setupOperations(worker.get(), ops, scale, targets, resized);
    run();

    const Lumo::TileCopy& copy = *manager.findTileCopy(copyId);
    EXPECT_FALSE(copy.invalid);
    EXPECT_EQ((std::array<uint32_t, 4>{copy.left, copy.top, copy.width, copy.height}),
              (std::array<uint32_t, 4>{8, 4, 40, 20}));
    ASSERT_NE(copy.texture, nullptr);
    EXPECT_EQ(copy.textureWidth, 64u);
    EXPECT_EQ(copy.textureHeight, 32u);
    EXPECT_NE(copy.framebuffer, nullptr);
    EXPECT_TRUE(copy.textureNew && copy.colorTargetNew && copy.depthTargetNew);
    ASSERT_EQ(resized.size(), 2u);
    const Lumo::RenderTarget::ScaledSize size = Lumo::RenderTarget::computeScaledSize(64, 32, scale);
    for (Lumo::RenderTarget* target : resized) {
        EXPECT_EQ(target->width, size.width);
        EXPECT_EQ(target->height, size.height);
        EXPECT_EQ(target->resolutionScale, scale);
    }
    EXPECT_TRUE(manager.findTileCopy(orphanId)->invalid);
    EXPECT_TRUE(manager.findTileCopy(sourcelessId)->invalid) << "its source has no texture";

    const struct {
        uint64_t id;
        uint32_t width;
        float scaleX;
        uint32_t textureWidth;
    } reinterpretations[] = {{narrowId, 80, 0.5f, 96}, {wideId, 20, 2.0f, 32}};
    for (const auto& r : reinterpretations) {
        const Lumo::TileCopy& d = *manager.findTileCopy(r.id);
        EXPECT_FALSE(d.invalid);
        EXPECT_EQ(d.width, r.width);
        EXPECT_EQ(d.height, 20u);
        EXPECT_EQ(d.scaleX, r.scaleX);
        EXPECT_EQ(d.textureWidth, r.textureWidth);
        EXPECT_EQ((std::array<uint32_t, 3>{d.sourceLeft, d.sourceTop, d.sourceWidth}),
                  (std::array<uint32_t, 3>{8, 4, 40}));
        EXPECT_EQ((std::array<uint32_t, 4>{d.texelShift[0], d.texelShift[1], d.texelMask[0], d.texelMask[1]}),
                  (std::array<uint32_t, 4>{1, 2, 7, 15}));
    }
    EXPECT_EQ(manager.findTileCopy(narrowId)->ulScaleS, 3u);

    // The same operations again keep the textures and targets; a taller tile
    // makes the copy's texture again.
    const prism::RenderTexture* texture = copy.texture.get();
    resized.clear();
    begin();
    manager.setupOperations(worker.get(), ops, scale, targets, resized);
    run();
    EXPECT_EQ(copy.texture.get(), texture);
    EXPECT_FALSE(copy.textureNew || copy.colorTargetNew || copy.depthTargetNew);
    EXPECT_TRUE(resized.empty());
    ops[0].tile.bottom = 20;  // 18 rows: 36 output rows
    begin();
    manager.setupOperations(worker.get(), {ops[0]}, scale, targets, resized);
    run();
    EXPECT_TRUE(copy.textureNew);
    EXPECT_EQ(copy.textureHeight, 64u);

    manager.destroyTileCopies();
    EXPECT_EQ(manager.findTileCopy(copyId), nullptr);
    EXPECT_EQ(manager.allocateTileCopyId(8, 8), 1u) << "ids start again";
    EXPECT_TRUE(log->take().empty());
}

// An upload that follows a frame with a single upload compares with that
// upload, not with a buffer left from an earlier, busier frame.
TEST_F(RenderGpuTest, ComputeUploadComparesWithTheNewestUploadAfterQuietFrames) {
    constexpr uint32_t width = 8, rows = 2;
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::PooledTexture* pooled = pool.getTexture(worker.get(), 0, width, rows, false);
    Lumo::FramebufferStorage storage;
    std::vector<uint8_t> bytes(width * rows * 2, 0);
    const auto upload = [&](uint8_t fill) {
        std::fill(bytes.begin(), bytes.end(), fill);
        return storage.uploadRAM(worker.get(), *pooled, width, rows, 2, 0, bytes.data(), false, library);
    };
    begin();
    upload(1);
    upload(2);
    upload(3);
    run();
    storage.endFrame();
    begin();
    EXPECT_EQ(upload(4), width * rows);
    run();
    storage.endFrame();
    begin();
    EXPECT_EQ(upload(4), 0u) << "the previous frame's only upload is the comparison source";
    run();
    EXPECT_TRUE(log->take().empty());
}

// Compute read-backs: the target's rows as the console's words, copied out in
// the order they were recorded; a later, taller read-back moves to a larger
// transfer buffer.
TEST_F(RenderGpuTest, ComputeReadbacksGiveTheConsoleWordsOfTheTarget) {
    constexpr uint32_t address = 0x1000, depthAddress = 0x4000, address32 = 0x8000;
    constexpr uint32_t width = 6, rows = 5;
    GuestImage guest;
    for (uint32_t i = 0; i < width * rows; i++) {
        guest.putPixel16(address, i, uint16_t(0x1235 + i * 0x0843));
        guest.putPixel16(depthAddress, i, uint16_t((i * 0x0851) & ~3u));
        guest.putPixel32(address32, i, 0x01234567u * (i + 1) + i);
    }
    const struct {
        uint32_t address, usage;
        uint8_t siz, fmt;
    } cases[] = {{address, Lumo::renderTargetUsageColor, 2, 0},
                 {depthAddress, Lumo::renderTargetUsageDepth, 2, 5},
                 {address32, Lumo::renderTargetUsageColor, 3, 0}};
    Lumo::ShaderLibrary library(device.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "siz " << int(c.siz) << " fmt " << int(c.fmt));
        Lumo::RenderTarget target(c.address, c.usage, {}, false);
        target.resize(worker.get(), width, rows);
        Lumo::FramebufferTexturePool pool;
        Lumo::Framebuffer fb = framebufferAt(c.address, c.siz, width, rows);
        Lumo::FramebufferStorage storage;
        begin();
        uploadInto(target, fb, guest.rdram.data(), c.fmt, pool, library);
        storage.recordReadback(worker.get(), target, width, 1, 3, c.siz, c.fmt, 3, 0, library);
        storage.recordReadback(worker.get(), target, width, 0, rows, c.siz, c.fmt, 3, 1, library);
        run();
        const uint32_t pitch = (width << c.siz) >> 1;
        std::vector<uint8_t> expected(rows * pitch);
        for (uint32_t i = 0; i < rows * pitch; i++) expected[i] = guest.rdram[(c.address + i) ^ 3];
        std::vector<uint8_t> two(2 * pitch, 0xEE), all(rows * pitch, 0xEE);
        storage.readReadback(1, 3, width, c.siz, two.data());
        storage.readReadback(0, rows, width, c.siz, all.data());
        EXPECT_EQ(two, std::vector<uint8_t>(expected.begin() + pitch, expected.begin() + 3 * pitch));
        EXPECT_EQ(all, expected);
        std::vector<uint8_t> none(4, 0xEE);
        storage.readReadback(0, 1, width, c.siz, none.data());
        EXPECT_EQ(none, std::vector<uint8_t>(4, 0xEE)) << "no third read-back was recorded";
    }
    EXPECT_TRUE(log->take().empty());
}

// A framebuffer record's transfers: uploads from its snapshots and straight
// from RDRAM into pooled textures of the target's kind, and read-backs into
// its own rows of RDRAM with its dominant dither.
TEST_F(RenderGpuTest, FramebufferRecordsUploadSnapshotsAndReadBackIntoTheirRows) {
    constexpr uint32_t address = 0x1000, width = 6, rows = 4;
    GuestImage guest;
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, uint16_t(0x1235 + i * 0x0843));
    Lumo::Framebuffer fb = framebufferAt(address, 2, width, rows);
    Lumo::RAMSnapshotStore store;
    store.append(2, address, guest.rdram.data() + address, fb.imageBytes());
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;

    begin();
    EXPECT_EQ(fb.uploadFromSnapshot(worker.get(), store, pool, 1, 0, 1, 0, rows, library), nullptr)
        << "taken after the tag";
    EXPECT_EQ(fb.uploadFromSnapshot(worker.get(), store, pool, 1, 0, 2, 1, 2, library), nullptr)
        << "no snapshot starts at row 1";
    Lumo::PooledTexture* fromSnapshot = fb.uploadFromSnapshot(worker.get(), store, pool, 1, 0, 2, 0, rows, library);
    ASSERT_NE(fromSnapshot, nullptr);
    Lumo::PooledTexture* depth = fb.uploadDirect(worker.get(), pool, 2, 5, guest.rdram.data() + address, rows, library);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->kind, 1u);
    run();
    const std::vector<uint8_t> texels = readTexture(fromSnapshot->texture.get());
    for (uint32_t i = 0; i < width * rows; i++) {
        const uint32_t packed = Lumo::packFloat4ToRGBA8(Lumo::rgba5551ToFloat4(uint16_t(0x1235 + i * 0x0843)));
        const uint8_t expected[4] = {uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8),
                                     uint8_t(packed)};
        ASSERT_EQ(std::memcmp(&texels[((i / width) * fromSnapshot->width + i % width) * 4], expected, 4), 0)
            << "pixel " << i;
    }

    Lumo::RenderTarget target(address, Lumo::renderTargetUsageColor, {}, false);
    target.resize(worker.get(), width, rows);
    std::vector<uint8_t> back(guest.rdram.size(), 0xEE);
    begin();
    uploadInto(target, fb, guest.rdram.data(), 0, pool, library);
    fb.recordReadback(worker.get(), target, width, 1, 3, 0, 0, library);
    run();
    fb.writeReadbackToRAM(back.data(), width, 1, 3);
    const uint32_t pitch = fb.bytesPerRow();
    for (uint32_t a = address; a < address + fb.imageBytes(); a++) {
        const bool inRows = a >= address + pitch && a < address + 3 * pitch;
        ASSERT_EQ(back[a], inRows ? guest.rdram[a] : 0xEE) << std::hex << a;
    }
    fb.writeReadbackToRAM(back.data(), width, 0, 1);
    EXPECT_EQ(back[address], 0xEE) << "no second read-back was recorded";
    EXPECT_TRUE(log->take().empty());
}

// The downsampled copy holds the block averages of the target, in the
// target's colour format, and is made again when the multiplier changes.
TEST_F(RenderGpuTest, DownsampledCopyAveragesBlocksOfTheMultiplier) {
    constexpr uint32_t address = 0x2000, width = 6, rows = 4;
    GuestImage guest;
    // Each 2x2 block's red bytes sum to a multiple of 4: its average is exact.
    const auto red = [](uint32_t x, uint32_t y) { return 4 * (x + width * y); };
    for (uint32_t y = 0; y < rows; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t r = red(x, y);
            guest.putPixel32(address, y * width + x, r << 24 | (255 - r) << 16 | (2 * r) << 8 | 255);
        }
    }
    for (const bool highColor : {false, true}) {
        SCOPED_TRACE(highColor ? "16-bit channels" : "8-bit channels");
        Lumo::ShaderLibrary library(device.get());
        library.highColor = highColor;
        library.setupMultisamplingPipelines({});
        Lumo::RenderTarget target(address, Lumo::renderTargetUsageColor, {}, highColor);
        target.resize(worker.get(), width, rows);
        Lumo::FramebufferTexturePool pool;
        Lumo::Framebuffer fb = framebufferAt(address, 3, width, rows);
        target.downsampleMultiplier = 2;
        begin();
        uploadInto(target, fb, guest.rdram.data(), 0, pool, library);
        target.downsampleTarget(worker.get(), &library);
        run();
        ASSERT_NE(target.downsampledTexture, nullptr);
        EXPECT_EQ(target.downsampledMultiplier, 2u);
        EXPECT_EQ(target.downsampledTexture->getDesc().format, Lumo::RenderTarget::colorBufferFormat(highColor));
        const std::vector<uint8_t> texels = readTexture(target.downsampledTexture.get());
        const uint32_t channelBytes = highColor ? 2 : 1;
        ASSERT_EQ(texels.size(), 3u * 2u * 4u * channelBytes);
        const auto channel = [&](uint32_t texel, uint32_t c) {
            const uint8_t* at = &texels[(texel * 4 + c) * channelBytes];
            return highColor ? uint32_t(at[0] | at[1] << 8) : uint32_t(at[0]);
        };
        for (uint32_t y = 0; y < 2; y++) {
            for (uint32_t x = 0; x < 3; x++) {
                const uint32_t r =
                    (red(2 * x, 2 * y) + red(2 * x + 1, 2 * y) + red(2 * x, 2 * y + 1) + red(2 * x + 1, 2 * y + 1)) / 4;
                const uint32_t unit = highColor ? 257 : 1;  // 8-bit values widened to 16 bits
                const uint32_t expected[4] = {r * unit, (255 - r) * unit, 2 * r * unit, 255 * unit};
                for (uint32_t c = 0; c < 4; c++) {
                    ASSERT_EQ(channel(y * 3 + x, c), expected[c]) << x << "," << y << " channel " << c;
                }
            }
        }
        target.downsampleMultiplier = 3;
        begin();
        target.downsampleTarget(worker.get(), &library);
        run();
        EXPECT_EQ(target.downsampledTexture->getDesc().width, 2u);
        EXPECT_EQ(target.downsampledTexture->getDesc().height, 1u);
        EXPECT_TRUE(log->take().empty());
    }
}

// A four-sample 8x4 target, black with a red block over x 2..4 and y 1..2,
// resolved by the library's program or by the GPU, then resolved again into a
// blue single-sample 10x3 target of the same key: the rectangle of the
// smaller sizes takes the source's pixels, the rest stays blue.
TEST_F(RenderGpuTest, ResolvesByProgramOrByGPUCopyTheSamplesRectangle) {
    if ((device->getSampleCountsSupported(prism::RenderFormat::R8G8B8A8_UNORM) & prism::RenderSampleCount::COUNT_4) ==
        0) {
        GTEST_SKIP() << "no 4x colour targets";
    }
    constexpr uint32_t black = 0xFF000000u, red = 0xFF0000FFu, blue = 0xFFFF0000u;
    const auto sourcePixel = [&](uint32_t x, uint32_t y) { return x >= 2 && x < 5 && y >= 1 && y < 3 ? red : black; };
    prism::RenderMultisampling four;
    four.sampleCount = 4;
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "GPU resolve" : "resolve program");
        Lumo::ShaderLibrary library(device.get());
        library.setupMultisamplingPipelines(four);
        library.hardwareResolve = hardware;
        Lumo::RenderTarget source(0x100, Lumo::renderTargetUsageColor, four, false);
        source.resize(worker.get(), 8, 4);
        source.resolutionScale = {2.5f, 2.0f};
        source.downsampleMultiplier = 3;
        source.misalignX = 1;
        source.invMisalignX = 2;
        Lumo::RenderTarget dest(0x100, Lumo::renderTargetUsageColor, {}, false);
        dest.resize(worker.get(), 10, 3);
        begin();
        source.clearColor(worker.get());
        const prism::RenderRect block{2, 1, 5, 3};
        worker->commandList->clearColor(0, prism::RenderColor{1.0f, 0.0f, 0.0f, 1.0f}, {&block, 1});
        source.resolveTarget(worker.get(), &library);
        EXPECT_FALSE(source.resolveNeeded);
        dest.setupColorFramebuffer(worker.get());
        worker->commandList->barriers(
            prism::RenderBarrierStage::GRAPHICS,
            prism::RenderTextureBarrier{dest.texture.get(), prism::RenderTextureLayout::COLOR_WRITE});
        worker->commandList->setFramebuffer(dest.textureFramebuffer.get());
        worker->commandList->clearColor(0, prism::RenderColor{0.0f, 0.0f, 1.0f, 1.0f});
        dest.resolveFromTarget(worker.get(), &source, &library);
        run();
        const std::vector<uint8_t> resolved = readTexture(source.resolvedTexture.get());
        for (uint32_t y = 0; y < 4; y++) {
            for (uint32_t x = 0; x < 8; x++) {
                ASSERT_EQ(prism_test::loadU32(&resolved[(y * 8 + x) * 4]), sourcePixel(x, y)) << x << "," << y;
            }
        }
        const std::vector<uint8_t> copied = readTexture(dest.texture.get());
        for (uint32_t y = 0; y < 3; y++) {
            for (uint32_t x = 0; x < 10; x++) {
                ASSERT_EQ(prism_test::loadU32(&copied[(y * 10 + x) * 4]), x < 8 ? sourcePixel(x, y) : blue)
                    << x << "," << y;
            }
        }
        EXPECT_EQ(dest.resolutionScale, (std::array<float, 2>{2.5f, 2.0f}));
        EXPECT_EQ(dest.downsampleMultiplier, 3u);
        EXPECT_EQ(dest.misalignX, 1u);
        EXPECT_EQ(dest.invMisalignX, 2u);
        EXPECT_TRUE(log->take().empty());
    }
}

// 16-bit colour words become depth through the console's words and come back
// as the same colours: RDRAM -> colour -> depth (read back as depth words) ->
// a second colour target (read back as colour words).
TEST_F(RenderGpuTest, ColourAndDepthTargetsReinterpretEachOthersWords) {
    constexpr uint32_t address = 0x3000, width = 6, rows = 2;
    GuestImage guest;
    // Depth keeps the top 14 bits of a word; the low two carry no depth.
    const auto word = [](uint32_t i) { return uint16_t((0x0844 + i * 0x2B1C) & ~3u); };
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, word(i));
    Lumo::ShaderLibrary library(device.get());
    library.setupMultisamplingPipelines({});
    Lumo::RenderTarget color(address, Lumo::renderTargetUsageColor, {}, false);
    Lumo::RenderTarget depth(address, Lumo::renderTargetUsageDepth, {}, false);
    Lumo::RenderTarget colorAgain(address, Lumo::renderTargetUsageColor, {}, false);
    for (Lumo::RenderTarget* target : {&color, &depth, &colorAgain}) target->resize(worker.get(), width, rows);
    Lumo::FramebufferTexturePool pool;
    Lumo::Framebuffer colorFb = framebufferAt(address, 2, width, rows);
    Lumo::Framebuffer depthFb = colorFb, againFb = colorFb;
    begin();
    uploadInto(color, colorFb, guest.rdram.data(), 0, pool, library);
    depth.copyFromTarget(worker.get(), &color, 0, 0, width, rows, &library);
    EXPECT_TRUE(depth.resolveNeeded);
    colorAgain.copyFromTarget(worker.get(), &depth, 0, 0, width, rows, &library);
    EXPECT_TRUE(colorAgain.resolveNeeded);
    depthFb.recordReadback(worker.get(), depth, width, 0, rows, 5, 0, library);
    againFb.recordReadback(worker.get(), colorAgain, width, 0, rows, 0, 1, library);
    run();
    ASSERT_NE(color.targetCopyDescriptorSet, nullptr);
    ASSERT_NE(depth.targetCopyDescriptorSet, nullptr);
    std::vector<uint8_t> depthWords(guest.rdram.size(), 0), colorWords(guest.rdram.size(), 0);
    depthFb.writeReadbackToRAM(depthWords.data(), width, 0, rows);
    againFb.writeReadbackToRAM(colorWords.data(), width, 0, rows);
    for (uint32_t a = address; a < address + width * rows * 2; a++) {
        ASSERT_EQ(depthWords[a ^ 3], guest.rdram[a ^ 3]) << "depth byte " << std::hex << a;
        ASSERT_EQ(colorWords[a ^ 3], guest.rdram[a ^ 3]) << "colour byte " << std::hex << a;
    }
    EXPECT_TRUE(log->take().empty());
}

// The same round trip between four-sample targets: colour -> depth ->
// colour, each sample from its own sample, then resolved.
TEST_F(RenderGpuTest, MultisampledTargetsReinterpretEachOthersWords) {
    constexpr prism::RenderSampleCounts four = prism::RenderSampleCount::COUNT_4;
    if ((device->getSampleCountsSupported(prism::RenderFormat::R8G8B8A8_UNORM) & four) == 0 ||
        (device->getSampleCountsSupported(prism::RenderFormat::D32_FLOAT) & four) == 0) {
        GTEST_SKIP() << "no 4x targets";
    }
    constexpr uint32_t address = 0x3000, width = 6, rows = 2;
    GuestImage guest;
    const auto word = [](uint32_t i) { return uint16_t((0x0844 + i * 0x2B1C) & ~3u); };
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, word(i));
    prism::RenderMultisampling multisampling;
    multisampling.sampleCount = 4;
    Lumo::ShaderLibrary library(device.get());
    library.setupMultisamplingPipelines(multisampling);
    Lumo::RenderTarget color(address, Lumo::renderTargetUsageColor, multisampling, false);
    Lumo::RenderTarget depth(address, Lumo::renderTargetUsageDepth, multisampling, false);
    Lumo::RenderTarget colorAgain(address, Lumo::renderTargetUsageColor, multisampling, false);
    for (Lumo::RenderTarget* target : {&color, &depth, &colorAgain}) target->resize(worker.get(), width, rows);
    Lumo::FramebufferTexturePool pool;
    Lumo::Framebuffer fb = framebufferAt(address, 2, width, rows);
    begin();
    uploadInto(color, fb, guest.rdram.data(), 0, pool, library);
    depth.copyFromTarget(worker.get(), &color, 0, 0, width, rows, &library);
    colorAgain.copyFromTarget(worker.get(), &depth, 0, 0, width, rows, &library);
    colorAgain.resolveTarget(worker.get(), &library);
    run();
    ASSERT_NE(colorAgain.resolvedTexture, nullptr);
    const std::vector<uint8_t> texels = readTexture(colorAgain.resolvedTexture.get());
    for (uint32_t i = 0; i < width * rows; i++) {
        ASSERT_EQ(std::memcmp(&texels[i * 4], texelOf(word(i)).data(), 4), 0) << "pixel " << i;
    }
    EXPECT_TRUE(log->take().empty());
}

// A 4x2 image of 32-bit pixels drawn into a 12x6 colour target at scale
// (3, 2) from row 1: at the smaller scale, 2, centred horizontally (x 2..9,
// y 2..5), the rest black. Drawn again over a cleared target after one pixel
// changed, only that pixel's block appears.
TEST_F(RenderGpuTest, PooledTextureDrawsItsChangedPixelsAtTheTargetScale) {
    constexpr uint32_t width = 4, rows = 2;
    std::vector<uint8_t> bytes(width * rows * 4);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 29 + 7);
    Lumo::ShaderLibrary library(device.get());
    library.setupMultisamplingPipelines({});
    Lumo::FramebufferTexturePool pool;
    Lumo::PooledTexture* pooled = pool.getTexture(worker.get(), 0, width, rows, false);
    Lumo::FramebufferStorage storage;
    Lumo::RenderTarget target(0x1000, Lumo::renderTargetUsageColor, {}, false);
    target.resize(worker.get(), 12, 6);
    target.resolutionScale = {3.0f, 2.0f};
    const auto check = [&](const std::vector<uint32_t>& drawn) {
        const std::vector<uint8_t> texels = readTexture(target.texture.get());
        for (uint32_t y = 0; y < 6; y++) {
            for (uint32_t x = 0; x < 12; x++) {
                const uint8_t black[4] = {0, 0, 0, 255};
                const uint8_t* expected = black;
                if (x >= 2 && x < 10 && y >= 2) {
                    const uint32_t p = (y - 2) / 2 * width + (x - 2) / 2;
                    if (std::find(drawn.begin(), drawn.end(), p) != drawn.end()) expected = &bytes[p * 4];
                }
                ASSERT_EQ(std::memcmp(&texels[(y * 12 + x) * 4], expected, 4), 0) << x << "," << y;
            }
        }
    };
    begin();
    storage.uploadRAM(worker.get(), *pooled, width, rows, 3, 0, bytes.data(), false, library);
    target.clearColor(worker.get());
    target.resolveNeeded = false;
    target.copyFromTexture(worker.get(), *pooled, width, rows, 1, &library);
    EXPECT_TRUE(target.resolveNeeded);
    run();
    check({0, 1, 2, 3, 4, 5, 6, 7});
    bytes[6 * 4 + 1] ^= 0x40;
    begin();
    EXPECT_EQ(storage.uploadRAM(worker.get(), *pooled, width, rows, 3, 0, bytes.data(), false, library), 1u);
    target.clearColor(worker.get());
    target.copyFromTexture(worker.get(), *pooled, width, rows, 1, &library);
    run();
    check({6});
    EXPECT_TRUE(log->take().empty());
}

// Depth words through a pooled depth texture into a depth target at scale 1
// come back as the same words.
TEST_F(RenderGpuTest, PooledDepthTextureDrawsIntoADepthTarget) {
    constexpr uint32_t address = 0x5000, width = 5, rows = 3;
    GuestImage guest;
    std::vector<uint8_t> bytes(width * rows * 2);
    for (uint32_t i = 0; i < width * rows; i++) {
        const uint16_t word = uint16_t((0x0404 + i * 0x1234) & ~3u);
        guest.putPixel16(address, i, word);
        bytes[i * 2] = uint8_t(word >> 8);
        bytes[i * 2 + 1] = uint8_t(word);
    }
    Lumo::ShaderLibrary library(device.get());
    library.setupMultisamplingPipelines({});
    Lumo::FramebufferTexturePool pool;
    Lumo::PooledTexture* pooled = pool.getTexture(worker.get(), 1, width, rows, false);
    Lumo::FramebufferStorage storage;
    Lumo::RenderTarget depth(address, Lumo::renderTargetUsageDepth, {}, false);
    depth.resize(worker.get(), width, rows);
    begin();
    storage.uploadRAM(worker.get(), *pooled, width, rows, 2, 5, bytes.data(), false, library);
    depth.copyFromTexture(worker.get(), *pooled, width, rows, 0, &library);
    storage.recordReadback(worker.get(), depth, width, 0, rows, 2, 5, 3, 0, library);
    run();
    std::vector<uint8_t> words(width * rows * 2, 0xEE);
    ASSERT_TRUE(storage.readReadback(0, rows, width, 2, words.data()));
    EXPECT_EQ(words, bytes);
    EXPECT_TRUE(log->take().empty());
}

// Write-changes operations draw their pooled texture into the target of the
// kind drawn last; a record with nothing drawn, a texture the pool does not
// know and a target without images record nothing.
TEST_F(RenderGpuTest, WriteChangesDrawIntoTheTargetOfTheKindDrawnLast) {
    constexpr uint32_t address = 0x1000, width = 8, rows = 4;
    GuestImage guest;
    const auto word = [](uint32_t i) { return uint16_t(0x0843 * i + 1); };
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, word(i));
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::RAMSnapshotStore snapshots;
    Lumo::FramebufferManager manager;
    Lumo::Framebuffer& fb = manager.get(address, 2, width, rows);
    fb.ramBytes = fb.imageBytes();
    Lumo::RenderTargetManager targets;
    Lumo::RenderTarget& color = targets.get(Lumo::RenderTargetKey(address, width, 2, Lumo::renderTargetUsageColor));
    color.resize(worker.get(), width, rows);
    std::vector<Lumo::FramebufferOperation> ops;
    std::vector<uint32_t> erase;
    begin();
    manager.uploadRAMChanges(worker.get(), {&fb}, guest.rdram.data(), pool, library, false, ops, erase);
    run();
    ASSERT_EQ(ops.size(), 1u);

    const struct {
        const char* name;
        uint32_t lastWriteType;
        uint64_t textureId;
        bool drawn;
    } cases[] = {
        {"colour drawn last", 1, ops[0].id, true},
        {"nothing drawn", 0, ops[0].id, false},
        {"unknown texture", 1, ops[0].id + 7, false},
        {"depth target without images", 2, ops[0].id, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fb.lastWriteType = c.lastWriteType;
        Lumo::FramebufferOperation op = ops[0];
        op.id = c.textureId;
        begin();
        color.clearColor(worker.get());
        manager.recordOperations(worker.get(), pool, snapshots, library, nullptr, {op}, targets, {1.0f, 1.0f}, 0, 1);
        run();
        const std::vector<uint8_t> texels = readTexture(color.texture.get());
        for (uint32_t i = 0; i < width * rows; i++) {
            const std::array<uint8_t, 4> expected = c.drawn ? texelOf(word(i)) : std::array<uint8_t, 4>{0, 0, 0, 255};
            ASSERT_EQ(std::memcmp(&texels[i * 4], expected.data(), 4), 0) << "pixel " << i;
        }
    }
    EXPECT_TRUE(log->take().empty());
}

// A tile copy of a framebuffer whose targets are made at scale 2: the colour
// target comes up from the RAM snapshot (and, when depth was drawn last, the
// depth target too, reinterpreted into colour over the drawn rectangle only), and
// the copy's texture takes the target's pixels of the tile's scaled
// rectangle. Reinterpretations of that copy, recorded after it: to 32-bit
// pixels (half the width, every other texel), to 8-bit intensity (the byte
// of each texel's half of a 16-bit word) and to 8-bit palette indices read
// through a palette the texture cache holds.
TEST_F(RenderGpuTest, TileCopiesAndReinterpretationsRecordAfterTheList) {
    constexpr uint32_t address = 0x2000, width = 8, rows = 4;
    GuestImage guest;
    // The low bits tell the paths apart: colour keeps alpha, depth drops them.
    const auto word = [](uint32_t i) { return uint16_t(((0x0844 + i * 0x2B1C) & ~3u) | 1u); };
    for (uint32_t i = 0; i < width * rows; i++) guest.putPixel16(address, i, word(i));
    const std::array<float, 2> scale = {2.0f, 2.0f};
    Lumo::ShaderLibrary library(device.get());
    Lumo::FramebufferTexturePool pool;
    Lumo::RAMSnapshotStore snapshots;
    snapshots.append(3, address, guest.rdram.data() + address, width * rows * 2);
    const uint32_t shift[2] = {}, mask[2] = {0xFFFFFFFF, 0xFFFFFFFF};

    // A palette of 16-bit colours in the texture cache: TMEM's upper half,
    // each entry four times.
    const auto paletteWord = [](uint32_t i) { return uint16_t(i * 0x0843 ^ 0x5A5B); };
    constexpr uint64_t paletteHash = 0x1234;
    Lumo::TextureCache cache;
    {
        auto palette = std::make_unique<Lumo::Texture>();
        palette->tmem =
            device->createTexture(prism::RenderTextureDesc::Texture1D(4096, 1, prism::RenderFormat::R8_UINT));
        auto upload = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(4096));
        auto* tmem = static_cast<uint8_t*>(upload->map());
        std::fill(tmem, tmem + 4096, 0);
        for (uint32_t i = 0; i < 256; i++) {
            tmem[0x800 + 8 * i] = uint8_t(paletteWord(i) >> 8);
            tmem[0x801 + 8 * i] = uint8_t(paletteWord(i));
        }
        upload->unmap();
        begin();
        worker->commandList->barriers(
            prism::RenderBarrierStage::COPY,
            prism::RenderTextureBarrier{palette->tmem.get(), prism::RenderTextureLayout::COPY_DEST});
        worker->commandList->copyTextureRegion(prism::RenderTextureCopyLocation::Subresource(palette->tmem.get()),
                                               prism::RenderTextureCopyLocation::PlacedFootprint(
                                                   upload.get(), prism::RenderFormat::R8_UINT, 4096, 1, 1, 4096));
        run();
        cache.textureMap.add(paletteHash, 0, palette.release());
    }

    for (const bool depthLast : {false, true}) {
        SCOPED_TRACE(depthLast ? "depth drawn last" : "colour drawn last");
        Lumo::FramebufferManager manager;
        Lumo::Framebuffer& fb = manager.get(address, 2, width, rows);
        fb.hasDepth = depthLast;
        fb.ditherVotes[3] = 1;  // drawn without dither: the conversions keep the words
        fb.lastWriteType = depthLast ? 2 : 1;
        // Target pixels x 4..9, y 2..5, in quarter pixels.
        const auto drawn = [](uint32_t x, uint32_t y) { return x >= 4 && x < 10 && y >= 2 && y < 6; };
        fb.lastWriteRect = Lumo::FixedRect(4 * 4, 2 * 4, 10 * 4, 6 * 4);
        Lumo::RenderTargetManager targets;
        const uint64_t copyId = manager.allocateTileCopyId(6, 4);
        const uint64_t wideId = manager.allocateTileCopyId(3, 4);
        const uint64_t byteId = manager.allocateTileCopyId(6, 4);
        const uint64_t indexId = manager.allocateTileCopyId(12, 4);
        const std::vector<Lumo::FramebufferOperation> ops = {
            manager.makeTileCopyOperation(copyId, Lumo::FramebufferTile{address, 2, 1, 0, 7, 4, 6, 0}),
            manager.makeReinterpretOperation(copyId, 2, 0, wideId, 3, 0, 1, 1, shift, mask, 0, 0),
            manager.makeReinterpretOperation(copyId, 1, 0, byteId, 1, 4, 1, 1, shift, mask, 0, 0),
            manager.makeReinterpretOperation(copyId, 2, 0, indexId, 1, 2, 1, 1, shift, mask, paletteHash, 0x8000),
        };
        std::set<Lumo::RenderTarget*> resized;
        manager.resetReinterpretSets();
        begin();
        manager.setupAndRecordOperations(worker.get(), pool, snapshots, library, &cache, ops, targets, scale, 3, 1,
                                         resized);
        run();
        EXPECT_EQ(resized.size(), depthLast ? 2u : 1u);
        EXPECT_EQ(fb.lastWriteType, depthLast ? 0u : 1u) << "a reinterpreted depth is forgotten";
        EXPECT_EQ(fb.lastWriteRect.isEmpty(), depthLast);

        // The copy: 12x8 output pixels from target pixel (2, 0).
        const Lumo::TileCopy& copy = *manager.findTileCopy(copyId);
        const std::vector<uint8_t> copied = readTexture(copy.texture.get());
        const auto copyTexel = [&](uint32_t x, uint32_t y) { return &copied[(y * copy.textureWidth + x) * 4]; };
        const auto copyWord = [&](uint32_t x, uint32_t y) {
            const uint16_t w = word((x + 2) / 2 + (y / 2) * width);
            return depthLast && drawn(x + 2, y) ? uint16_t(w & ~3u) : w;
        };
        for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 12; x++) {
                ASSERT_EQ(std::memcmp(copyTexel(x, y), texelOf(copyWord(x, y)).data(), 4), 0) << x << "," << y;
            }
        }
        const Lumo::TileCopy& wide = *manager.findTileCopy(wideId);
        ASSERT_EQ(wide.width, 6u);
        const std::vector<uint8_t> wideTexels = readTexture(wide.texture.get());
        const Lumo::TileCopy& bytes = *manager.findTileCopy(byteId);
        ASSERT_EQ(bytes.width, 12u);
        const std::vector<uint8_t> byteTexels = readTexture(bytes.texture.get());
        for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 12; x++) {
                if (x < 6) {
                    ASSERT_EQ(std::memcmp(&wideTexels[(y * wide.textureWidth + x) * 4], copyTexel(2 * x, y), 4), 0)
                        << "32-bit " << x << "," << y;
                }
                const uint8_t v = copyTexel(x, y)[x % 2];
                const uint8_t expected[4] = {v, v, v, v};
                ASSERT_EQ(std::memcmp(&byteTexels[(y * bytes.textureWidth + x) * 4], expected, 4), 0)
                    << "8-bit " << x << "," << y;
            }
        }
        // 8-bit palette indices: the bytes of each 16-bit word in turn,
        // looked up in the palette.
        const Lumo::TileCopy& indices = *manager.findTileCopy(indexId);
        ASSERT_EQ(indices.width, 24u);
        const std::vector<uint8_t> indexTexels = readTexture(indices.texture.get());
        for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 24; x++) {
                const uint16_t w = copyWord(x / 2, y);
                const std::array<uint8_t, 4> expected = texelOf(paletteWord(x % 2 == 0 ? w >> 8 : w & 0xFF));
                ASSERT_EQ(std::memcmp(&indexTexels[(y * indices.textureWidth + x) * 4], expected.data(), 4), 0)
                    << "palette " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(log->take().empty());
}

TEST_F(RenderGpuTest, PooledTexturesAreRecycledByKindAndRoundedSize) {
    Lumo::FramebufferTexturePool pool;
    Lumo::PooledTexture* a = pool.getTexture(worker.get(), 0, 320, 240, false);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(a->width, 320u);
    EXPECT_EQ(a->height, 256u);
    EXPECT_EQ(a->texture->getDesc().height, 256u);
    EXPECT_EQ(a->maskTexture->getDesc().format, prism::RenderFormat::R8_UINT);
    Lumo::PooledTexture* b = pool.getTexture(worker.get(), 0, 300, 250, false);
    EXPECT_EQ(b->id, 2u) << "the first is in use";
    Lumo::PooledTexture* depth = pool.getTexture(worker.get(), 1, 320, 240, false);
    EXPECT_EQ(depth->id, 3u) << "kinds are not shared";
    EXPECT_EQ(depth->texture->getDesc().format, prism::RenderFormat::R32_FLOAT);
    pool.releaseAll();
    EXPECT_EQ(pool.getTexture(worker.get(), 0, 300, 250, false)->id, 1u);
    pool.release(3);
    EXPECT_FALSE(pool.find(3)->inUse);
    EXPECT_EQ(pool.find(99), nullptr);
    EXPECT_EQ(pool.getTexture(worker.get(), 0, 33, 1, false)->height, 32u);
    EXPECT_TRUE(log->take().empty());
}

TEST(RAMSnapshotStore, FindsTheLatestSnapshotNotAfterTheTag) {
    Lumo::RAMSnapshotStore store;
    const uint8_t first[4] = {1, 2, 3, 4};
    const uint8_t second[4] = {5, 6, 7, 8};
    const uint8_t other[2] = {9, 9};
    store.append(1, 0x1000, first, 4);
    store.append(2, 0x2000, other, 2);
    store.append(3, 0x1000, second, 4);
    EXPECT_EQ(store.used, 10u);
    EXPECT_EQ(store.find(0, 0x1000), nullptr);
    ASSERT_NE(store.find(2, 0x1000), nullptr);
    EXPECT_EQ(std::memcmp(store.data(*store.find(2, 0x1000)), first, 4), 0);
    EXPECT_EQ(std::memcmp(store.data(*store.find(3, 0x1000)), second, 4), 0);
    EXPECT_EQ(std::memcmp(store.data(*store.find(9, 0x1000)), second, 4), 0);
    EXPECT_EQ(std::memcmp(store.data(*store.find(9, 0x2000)), other, 2), 0);
    const size_t kept = store.buffer.size();
    store.reset();
    EXPECT_EQ(store.find(9, 0x1000), nullptr);
    EXPECT_EQ(store.used, 0u);
    EXPECT_EQ(store.buffer.size(), kept);
}

}  // namespace
