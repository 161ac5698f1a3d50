// What a device reports and how creation fails: capabilities as the driver
// reports them, and clean failures for what the device or the back end cannot
// do.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu_fixture.h"
#include "prism/d3d12.h"
#include "prism/descriptor_set_builder.h"

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

namespace prism_test {
namespace {

using namespace prism;

// What the driver itself says about a device, asked through the Vulkan loader
// directly, without the back end.
struct DriverReport {
    bool found = false;
    VkPhysicalDeviceProperties properties = {};
    VkPhysicalDeviceFeatures features = {};
    VkPhysicalDeviceVulkan12Features features12 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    VkQueueFamilyProperties family = {};  // the first family with graphics and compute
    VkSampleCountFlags colorTargetSamples = 0;
    VkSampleCountFlags depthTargetSamples = 0;
};

DriverReport askDriver(const std::string& deviceName) {
    DriverReport report;
    void* library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return report;
    auto getInstanceProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    auto createInstance = reinterpret_cast<PFN_vkCreateInstance>(getInstanceProc(VK_NULL_HANDLE, "vkCreateInstance"));
    VkApplicationInfo app = {VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.apiVersion = VK_API_VERSION_1_2;
    VkInstanceCreateInfo info = {VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    if (createInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        dlclose(library);
        return report;
    }
#define QV_INSTANCE_PROC(name) auto name = reinterpret_cast<PFN_##name>(getInstanceProc(instance, #name))
    QV_INSTANCE_PROC(vkDestroyInstance);
    QV_INSTANCE_PROC(vkEnumeratePhysicalDevices);
    QV_INSTANCE_PROC(vkGetPhysicalDeviceProperties);
    QV_INSTANCE_PROC(vkGetPhysicalDeviceFeatures2);
    QV_INSTANCE_PROC(vkGetPhysicalDeviceQueueFamilyProperties);
    QV_INSTANCE_PROC(vkGetPhysicalDeviceImageFormatProperties);
#undef QV_INSTANCE_PROC
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    for (VkPhysicalDevice physical : devices) {
        vkGetPhysicalDeviceProperties(physical, &report.properties);
        if (deviceName != report.properties.deviceName) continue;
        report.found = true;
        VkPhysicalDeviceFeatures2 features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
        features.pNext = &report.features12;
        vkGetPhysicalDeviceFeatures2(physical, &features);
        report.features = features.features;
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
        for (const VkQueueFamilyProperties& family : families) {
            if ((family.queueFlags & VK_QUEUE_GRAPHICS_BIT) && (family.queueFlags & VK_QUEUE_COMPUTE_BIT)) {
                report.family = family;
                break;
            }
        }
        VkImageFormatProperties image = {};
        vkGetPhysicalDeviceImageFormatProperties(physical, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TYPE_2D,
                                                 VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, 0,
                                                 &image);
        report.colorTargetSamples = image.sampleCounts & report.properties.limits.framebufferColorSampleCounts;
        vkGetPhysicalDeviceImageFormatProperties(physical, VK_FORMAT_D32_SFLOAT, VK_IMAGE_TYPE_2D,
                                                 VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                                                 0, &image);
        report.depthTargetSamples = image.sampleCounts & report.properties.limits.framebufferDepthSampleCounts;
        break;
    }
    vkDestroyInstance(instance, nullptr);
    dlclose(library);
    return report;
}

class DeviceTest : public GpuTest {};

TEST(Direct3D12, CreatingTheInterfaceFailsCleanlyHere) { EXPECT_EQ(createD3D12Interface(), nullptr); }

// Every capability is what the driver reports for the device (Vulkan's sample
// count bits are the interface's), whichever device and driver version runs
// the test.
TEST_F(DeviceTest, CapabilitiesAreWhatTheDriverReports) {
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    const DriverReport driver = askDriver(device->getDescription().name);
    ASSERT_TRUE(driver.found) << device->getDescription().name;
    const RenderDeviceCapabilities& caps = device->getCapabilities();
    const VkPhysicalDeviceLimits& limits = driver.properties.limits;
    const VkPhysicalDeviceVulkan12Features& f12 = driver.features12;
    EXPECT_EQ(caps.maxSampledImagesPerStage, limits.maxPerStageDescriptorSampledImages);
    EXPECT_EQ(caps.maxStorageImagesPerStage, limits.maxPerStageDescriptorStorageImages);
    EXPECT_EQ(caps.maxResourcesPerStage, limits.maxPerStageResources);
    EXPECT_EQ(caps.maxPushConstantsSize, limits.maxPushConstantsSize);
    EXPECT_EQ(caps.dualSourceBlending, bool(driver.features.dualSrcBlend));
    EXPECT_EQ(caps.depthClampControl, bool(driver.features.depthClamp));
    EXPECT_EQ(caps.scalarBlockLayout, bool(f12.scalarBlockLayout));
    EXPECT_EQ(caps.descriptorIndexing, f12.runtimeDescriptorArray && f12.descriptorBindingPartiallyBound &&
                                           f12.descriptorBindingVariableDescriptorCount &&
                                           f12.shaderSampledImageArrayNonUniformIndexing);
    EXPECT_EQ(caps.timestamps, limits.timestampComputeAndGraphics && driver.family.timestampValidBits > 0);
    EXPECT_GE(caps.queueCount, 1u);
    EXPECT_LE(caps.queueCount, driver.family.queueCount);
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM), driver.colorTargetSamples);
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::D32_FLOAT), driver.depthTargetSamples);
    EXPECT_EQ(device->getDescription().type == RenderDeviceType::CPU,
              driver.properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU);
    // What this back end does not offer on any device.
    EXPECT_FALSE(caps.sampleLocations);
    EXPECT_FALSE(caps.presentWait);
    EXPECT_FALSE(caps.raytracing);
}

// Each sample count the device reports makes a colour target; the others are
// refused by the interface rather than handed to the driver.
TEST_F(DeviceTest, ColourTargetsOfEveryReportedSampleCount) {
    const RenderSampleCounts supported = device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM);
    for (uint32_t count = 1; count <= 8; count *= 2) {
        RenderTextureDesc desc = RenderTextureDesc::ColorTarget(4, 4, RenderFormat::R8G8B8A8_UNORM);
        desc.multisampling.sampleCount = count;
        EXPECT_EQ(device->createTexture(desc) != nullptr, (supported & count) != 0) << count << " samples";
    }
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
