// Compute programs writing storage images, and GPU timestamps around them.
#include <gtest/gtest.h>

#include "gpu_fixture.h"
#include "prism/descriptor_set_builder.h"
#include "prism_test/programs.h"

namespace prism_test {
namespace {

using namespace prism;

class ComputeTest : public GpuTest {};

TEST_F(ComputeTest, StorageImageWrittenByComputeReadsBackExactly) {
    // Neither side a multiple of the 8x8 group: the edge groups must stop at
    // the image's border.
    constexpr uint32_t kWidth = 100;
    constexpr uint32_t kHeight = 60;
    constexpr uint32_t kSeed = 0x9E3779B9u;
    auto image = device->createTexture(
        RenderTextureDesc::Texture2D(kWidth, kHeight, 1, RenderFormat::R32_UINT, RenderTextureFlag::STORAGE));
    ASSERT_NE(image, nullptr);

    RenderDescriptorSetBuilder builder;
    const uint32_t outputIndex = builder.addReadWriteTexture(1);
    auto set = builder.create(device.get());
    ASSERT_NE(set, nullptr);
    set->setTexture(outputIndex, image.get(), RenderTextureLayout::GENERAL);

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges.push_back({0, 0, 12, RenderShaderStageFlag::COMPUTE});
    layoutDesc.descriptorSetDescs.push_back(builder.desc());
    auto layout = device->createPipelineLayout(layoutDesc);
    auto shader = makeShader(programs::patternCSSPIRV, programs::patternCSSPIRVSize, "CSMain");
    ASSERT_NE(layout, nullptr);
    RenderComputePipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.computeShader = shader.get();
    pipelineDesc.threadGroupSizeX = 8;
    pipelineDesc.threadGroupSizeY = 8;
    auto pipeline = device->createComputePipeline(pipelineDesc);
    ASSERT_NE(pipeline, nullptr);
    auto timestamps = device->createQueryPool(2);
    ASSERT_NE(timestamps, nullptr);

    const uint32_t constants[3] = {kWidth, kHeight, kSeed};
    list->begin();
    list->resetQueryPool(timestamps.get(), 0, 2);
    list->writeTimestamp(timestamps.get(), 0);
    list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{image.get(), RenderTextureLayout::GENERAL});
    list->setPipeline(pipeline.get());
    list->setComputePipelineLayout(layout.get());
    list->setComputePushConstants(0, constants);
    list->setComputeDescriptorSet(set.get(), 0);
    list->dispatch((kWidth + 7) / 8, (kHeight + 7) / 8, 1);
    list->writeTimestamp(timestamps.get(), 1);
    submitAndWait();

    const std::vector<uint8_t> texels = readTexture(image.get());
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            ASSERT_EQ(loadU32(&texels[(y * kWidth + x) * 4]), ((y * 65537u + x * 257u) ^ kSeed))
                << "at " << x << "," << y;
        }
    }
    timestamps->queryResults();
    EXPECT_EQ(timestamps->getCount(), 2u);
    EXPECT_GE(timestamps->getResults()[1], timestamps->getResults()[0]);
}

}  // namespace
}  // namespace prism_test
