// Moving bytes through the GPU: buffer copies and formatted buffer views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include "gpu_fixture.h"
#include "prism/descriptor_set_builder.h"
#include "prism_test/programs.h"

namespace prism_test {
namespace {

using namespace prism;

class TransferTest : public GpuTest {};

// Upload heap -> device-local buffer -> readback heap: every byte of 1 MiB
// comes back, and the neighbouring allocations are not touched.
TEST_F(TransferTest, OneMebibyteRoundTripIsByteExact) {
    constexpr uint64_t kSize = 1u << 20;
    std::vector<uint8_t> pattern(kSize);
    std::mt19937 random(1234);
    for (auto& byte : pattern) {
        byte = static_cast<uint8_t>(random());
    }
    // A small buffer on each side shares the memory blocks with the big ones.
    const std::vector<uint8_t> guard(256, 0xA5);
    auto before = uploadBuffer(guard.data(), guard.size(), RenderBufferFlag::NONE);
    auto buffer = uploadBuffer(pattern.data(), kSize, RenderBufferFlag::STORAGE);
    auto after = uploadBuffer(guard.data(), guard.size(), RenderBufferFlag::NONE);
    ASSERT_NE(buffer, nullptr);

    const std::vector<uint8_t> back = readBuffer(buffer.get(), kSize);
    EXPECT_EQ(std::memcmp(back.data(), pattern.data(), kSize), 0);
    EXPECT_EQ(readBuffer(before.get(), guard.size()), guard);
    EXPECT_EQ(readBuffer(after.get(), guard.size()), guard);
}

// Upload buffers placed in a linear memory pool (as the texture cache keeps
// its staging buffers) each keep their own bytes.
TEST_F(TransferTest, LinearPoolBuffersKeepTheirOwnBytes) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.useLinearAlgorithm = true;
    auto pool = device->createPool(poolDesc);
    ASSERT_NE(pool, nullptr);
    constexpr uint64_t kSize = 4096;
    std::unique_ptr<RenderBuffer> staging[3];
    for (uint32_t i = 0; i < 3; ++i) {
        staging[i] = pool->createBuffer(RenderBufferDesc::UploadBuffer(kSize));
        ASSERT_NE(staging[i], nullptr);
        std::memset(staging[i]->map(), int(0x10 + i), kSize);
        staging[i]->unmap();
    }
    EXPECT_EQ(pool->createBuffer(RenderBufferDesc::DefaultBuffer(kSize)), nullptr);  // another heap
    auto target = device->createBuffer(RenderBufferDesc::DefaultBuffer(3 * kSize));
    list->begin();
    list->barriers(RenderBarrierStage::COPY, RenderBufferBarrier{target.get(), RenderBufferAccess::WRITE});
    for (uint32_t i = 0; i < 3; ++i) {
        list->copyBufferRegion(target->at(i * kSize), staging[i]->at(0), kSize);
    }
    submitAndWait();
    const std::vector<uint8_t> back = readBuffer(target.get(), 3 * kSize);
    for (uint64_t b = 0; b < back.size(); ++b) {
        ASSERT_EQ(back[b], 0x10 + b / kSize) << "byte " << b;
    }
}

// A pool and its buffers may go in either order. A buffer that outlives its
// pool keeps its memory: its bytes still copy out (the validation layer would
// flag memory freed under it), and releasing it afterwards touches nothing
// that is gone (checked under the address sanitizer).
TEST_F(TransferTest, PoolAndItsBuffersMayBeDestroyedInEitherOrder) {
    constexpr uint64_t kSize = 4096;
    for (const bool poolFirst : {true, false}) {
        SCOPED_TRACE(poolFirst ? "pool destroyed first" : "buffers destroyed first");
        RenderPoolDesc poolDesc;
        poolDesc.heapType = RenderHeapType::UPLOAD;
        poolDesc.useLinearAlgorithm = true;
        auto pool = device->createPool(poolDesc);
        ASSERT_NE(pool, nullptr);
        auto staging = pool->createBuffer(RenderBufferDesc::UploadBuffer(kSize));
        ASSERT_NE(staging, nullptr);
        std::memset(staging->map(), 0x5C, kSize);
        staging->unmap();
        if (poolFirst) {
            pool.reset();
        }
        auto target = device->createBuffer(RenderBufferDesc::DefaultBuffer(kSize));
        list->begin();
        list->barriers(RenderBarrierStage::COPY, RenderBufferBarrier{target.get(), RenderBufferAccess::WRITE});
        list->copyBufferRegion(target->at(0), staging->at(0), kSize);
        submitAndWait();
        EXPECT_EQ(readBuffer(target.get(), kSize), std::vector<uint8_t>(kSize, 0x5C));
        staging.reset();
        pool.reset();
    }
}

// A block-compressed mip chain uploaded as replacement images are: each
// level from a placed footprint with a 256-byte row pitch, levels 512-byte
// aligned, the small levels (2x2, 1x1) narrower than one block. Every block
// reads back exactly.
TEST_F(TransferTest, BlockCompressedMipChainRoundTripsFromFootprints) {
    constexpr uint32_t kSize = 8;
    constexpr uint32_t kLevels = 4;
    constexpr uint32_t kBlockBytes = 8;  // BC1
    auto texture = device->createTexture(RenderTextureDesc::Texture2D(kSize, kSize, kLevels, RenderFormat::BC1_UNORM));
    ASSERT_NE(texture, nullptr);

    struct Level {
        uint32_t size, blocks, rowBytes, pitch, offset;
    };
    std::vector<Level> levels;
    uint64_t stagingSize = 0;
    for (uint32_t i = 0; i < kLevels; ++i) {
        Level l;
        l.size = std::max(1u, kSize >> i);
        l.blocks = (l.size + 3) / 4;
        l.rowBytes = l.blocks * kBlockBytes;
        l.pitch = (l.rowBytes + 255) & ~255u;
        l.offset = static_cast<uint32_t>((stagingSize + 511) & ~uint64_t(511));
        stagingSize = l.offset + uint64_t(l.pitch) * l.blocks;
        levels.push_back(l);
    }
    auto staging = device->createBuffer(RenderBufferDesc::UploadBuffer(stagingSize));
    ASSERT_NE(staging, nullptr);
    std::vector<std::vector<uint8_t>> blocks(kLevels);
    auto* bytes = static_cast<uint8_t*>(staging->map());
    std::memset(bytes, 0, stagingSize);
    std::mt19937 random(99);
    for (uint32_t i = 0; i < kLevels; ++i) {
        const Level& l = levels[i];
        blocks[i].resize(size_t(l.rowBytes) * l.blocks);
        for (auto& b : blocks[i]) b = static_cast<uint8_t>(random());
        for (uint32_t row = 0; row < l.blocks; ++row) {
            std::memcpy(bytes + l.offset + row * l.pitch, &blocks[i][row * l.rowBytes], l.rowBytes);
        }
    }
    staging->unmap();

    // Read back into one tightly packed buffer, level after level.
    uint64_t readSize = 0;
    std::vector<uint64_t> readOffsets;
    for (const Level& l : levels) {
        readOffsets.push_back(readSize);
        readSize += uint64_t(l.rowBytes) * l.blocks;
    }
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(readSize));
    ASSERT_NE(readback, nullptr);

    list->begin();
    list->barriers(RenderBarrierStage::COPY, RenderTextureBarrier{texture.get(), RenderTextureLayout::COPY_DEST});
    for (uint32_t i = 0; i < kLevels; ++i) {
        const Level& l = levels[i];
        list->copyTextureRegion(
            RenderTextureCopyLocation::Subresource(texture.get(), i),
            RenderTextureCopyLocation::PlacedFootprint(staging.get(), RenderFormat::BC1_UNORM, l.size, l.size, 1,
                                                       4 * (l.pitch / kBlockBytes), l.offset));
    }
    list->barriers(RenderBarrierStage::COPY, RenderTextureBarrier{texture.get(), RenderTextureLayout::COPY_SOURCE});
    list->barriers(RenderBarrierStage::COPY, RenderBufferBarrier{readback.get(), RenderBufferAccess::WRITE});
    for (uint32_t i = 0; i < kLevels; ++i) {
        const Level& l = levels[i];
        list->copyTextureRegion(
            RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::BC1_UNORM, l.size, l.size, 1,
                                                       4 * l.blocks, readOffsets[i]),
            RenderTextureCopyLocation::Subresource(texture.get(), i));
    }
    submitAndWait();

    const auto* back = static_cast<const uint8_t*>(readback->map());
    for (uint32_t i = 0; i < kLevels; ++i) {
        EXPECT_EQ(std::memcmp(back + readOffsets[i], blocks[i].data(), blocks[i].size()), 0) << "level " << i;
    }
    readback->unmap(0, nullptr);
}

// A compute program reads each element through a formatted view and writes
// its inverse through a read-write formatted view of the same format.
struct TexelCase {
    const char* name;
    RenderFormat format;
    uint32_t elementSize;
    uint32_t mask;
    const uint32_t* program;
    const size_t* programSize;
};

void PrintTo(const TexelCase& c, std::ostream* os) { *os << c.name; }

class TexelBufferTest : public GpuTest, public ::testing::WithParamInterface<TexelCase> {};

TEST_P(TexelBufferTest, ReadsAndWritesEveryElementExactly) {
    const TexelCase& c = GetParam();
    constexpr uint32_t kCount = 1000;  // not a multiple of the group size
    std::vector<uint8_t> input(kCount * c.elementSize);
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    auto source = uploadBuffer(input.data(), input.size(), RenderBufferFlag::FORMAT);
    // One element more than written, to see that nothing runs past the count.
    const std::vector<uint8_t> blank((kCount + 1) * c.elementSize, 0x5A);
    auto target =
        uploadBuffer(blank.data(), blank.size(), RenderBufferFlag::FORMAT | RenderBufferFlag::UNORDERED_ACCESS);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    auto sourceView = source->createBufferFormattedView(c.format);
    auto targetView = target->createBufferFormattedView(c.format);
    ASSERT_NE(sourceView, nullptr);
    ASSERT_NE(targetView, nullptr);

    RenderDescriptorSetBuilder builder;
    const uint32_t inputIndex = builder.addFormattedBuffer(1);
    const uint32_t outputIndex = builder.addReadWriteFormattedBuffer(2);
    auto set = builder.create(device.get());
    ASSERT_NE(set, nullptr);
    set->setBuffer(inputIndex, source.get(), UINT64_MAX, nullptr, sourceView.get());
    set->setBuffer(outputIndex, target.get(), UINT64_MAX, nullptr, targetView.get());

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges.push_back({0, 0, 8, RenderShaderStageFlag::COMPUTE});
    layoutDesc.descriptorSetDescs.push_back(builder.desc());
    auto layout = device->createPipelineLayout(layoutDesc);
    auto shader = makeShader(c.program, *c.programSize, "CSMain");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(shader, nullptr);
    RenderComputePipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.computeShader = shader.get();
    pipelineDesc.threadGroupSizeX = 64;
    auto pipeline = device->createComputePipeline(pipelineDesc);
    ASSERT_NE(pipeline, nullptr);

    const uint32_t constants[2] = {kCount, c.mask};
    list->begin();
    list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{target.get(), RenderBufferAccess::WRITE});
    list->setPipeline(pipeline.get());
    list->setComputePipelineLayout(layout.get());
    list->setComputePushConstants(0, constants);
    list->setComputeDescriptorSet(set.get(), 0);
    list->dispatch((kCount + 63) / 64, 1, 1);
    submitAndWait();

    const std::vector<uint8_t> output = readBuffer(target.get(), blank.size());
    for (uint32_t i = 0; i < kCount; ++i) {
        uint32_t in = 0;
        uint32_t out = 0;
        std::memcpy(&in, &input[i * c.elementSize], c.elementSize);
        std::memcpy(&out, &output[i * c.elementSize], c.elementSize);
        ASSERT_EQ(out, ~in & c.mask) << "element " << i;
    }
    for (uint32_t b = 0; b < c.elementSize; ++b) {
        EXPECT_EQ(output[kCount * c.elementSize + b], 0x5A) << "written past the count";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TexelBufferTest,
    ::testing::Values(TexelCase{"R8", RenderFormat::R8_UINT, 1, 0xFF, programs::texelInvertR8CSSPIRV,
                                &programs::texelInvertR8CSSPIRVSize},
                      TexelCase{"R16", RenderFormat::R16_UINT, 2, 0xFFFF, programs::texelInvertR16CSSPIRV,
                                &programs::texelInvertR16CSSPIRVSize},
                      TexelCase{"R32", RenderFormat::R32_UINT, 4, 0xFFFFFFFF, programs::texelInvertR32CSSPIRV,
                                &programs::texelInvertR32CSSPIRVSize}),
    [](const ::testing::TestParamInfo<TexelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prism_test
