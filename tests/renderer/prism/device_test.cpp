// What a device reports and how creation fails: capabilities as lavapipe
// really has them, and clean failures for what the device or the back end
// cannot do.
#include <gtest/gtest.h>

#include <string>

#include "gpu_fixture.h"
#include "prism/d3d12.h"
#include "prism/descriptor_set_builder.h"

namespace prism_test {
namespace {

using namespace prism;

class DeviceTest : public GpuTest {
protected:
    bool onLavapipe() const { return device->getDescription().name.find("llvmpipe") != std::string::npos; }
};

TEST(Direct3D12, CreatingTheInterfaceFailsCleanlyHere) { EXPECT_EQ(createD3D12Interface(), nullptr); }

TEST_F(DeviceTest, LavapipeCapabilitiesAreReportedAsTheDriverHasThem) {
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    if (!onLavapipe()) {
        GTEST_SKIP() << "the device is " << device->getDescription().name << ", not lavapipe";
    }
    const RenderDeviceCapabilities& caps = device->getCapabilities();
    EXPECT_FALSE(caps.descriptorIndexing);
    EXPECT_EQ(caps.maxSampledImagesPerStage, 128u);
    EXPECT_FALSE(caps.sampleLocations);
    EXPECT_FALSE(caps.presentWait);
    EXPECT_FALSE(caps.raytracing);
    EXPECT_EQ(caps.queueCount, 1u);
    EXPECT_TRUE(caps.dualSourceBlending);
    EXPECT_TRUE(caps.depthClampControl);
    EXPECT_TRUE(caps.scalarBlockLayout);
    EXPECT_TRUE(caps.timestamps);
    // One sample and four; no 2x or 8x.
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM),
              RenderSampleCount::COUNT_1 | RenderSampleCount::COUNT_4);
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::D32_FLOAT),
              RenderSampleCount::COUNT_1 | RenderSampleCount::COUNT_4);
    EXPECT_EQ(device->getDescription().type, RenderDeviceType::CPU);
}

// The renderer's texture arrays are boundless with an upper bound of 8192.
// A device without descriptor indexing cannot hold such a layout: the layer
// says so instead of handing the driver something invalid.
TEST_F(DeviceTest, BoundlessTextureArrayNeedsDescriptorIndexing) {
    RenderDescriptorSetBuilder builder;
    builder.addTexture(0, 1);
    builder.setBoundless(8192, 16);
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs = {builder.desc(), builder.desc()};
    auto layout = device->createPipelineLayout(layoutDesc);
    EXPECT_EQ(layout != nullptr, device->getCapabilities().descriptorIndexing);

    // Within the device's limit the same kind of array works everywhere.
    RenderDescriptorSetBuilder small;
    small.addTexture(0, 1);
    small.setBoundless(64, 64);
    layoutDesc.descriptorSetDescs = {small.desc()};
    EXPECT_NE(device->createPipelineLayout(layoutDesc), nullptr);
    EXPECT_NE(small.create(device.get()), nullptr);
}

TEST_F(DeviceTest, CreationRefusesWhatCannotBeMade) {
    const uint32_t dxil[8] = {0x43425844};  // "DXBC"
    EXPECT_EQ(device->createShader(dxil, sizeof(dxil), "PSMain", RenderShaderFormat::DXIL), nullptr);
    EXPECT_EQ(device->createShader(dxil, sizeof(dxil), "PSMain", RenderShaderFormat::SPIRV), nullptr);
    // Formats without an equivalent (the unknown format) and textures with no
    // dimension (cube maps from image files) are refused.
    EXPECT_EQ(device->createTexture(RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::UNKNOWN)), nullptr);
    RenderTextureDesc noDimension = RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::R8G8B8A8_UNORM);
    noDimension.dimension = RenderTextureDimension::UNKNOWN;
    EXPECT_EQ(device->createTexture(noDimension), nullptr);
    EXPECT_EQ(device->createBuffer(RenderBufferDesc::DefaultBuffer(0)), nullptr);
    if (!device->getCapabilities().sampleLocations) {
        RenderTextureDesc positions = RenderTextureDesc::ColorTarget(4, 4, RenderFormat::R8G8B8A8_UNORM);
        positions.multisampling.sampleCount = 4;
        positions.multisampling.sampleLocationsEnabled = true;
        EXPECT_EQ(device->createTexture(positions), nullptr);
    }
    // A default-heap buffer has no CPU pointer.
    auto buffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(64));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->map(), nullptr);
}

}  // namespace
}  // namespace prism_test
