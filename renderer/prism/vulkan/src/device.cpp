// The Vulkan device: features, queues, capabilities and the small objects
// made straight from it.
#include <algorithm>

#include "backend.h"

namespace prism::vulkan {

namespace device_detail {

constexpr uint32_t kMaxHardwareQueues = 4;

RenderDeviceType typeOf(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return RenderDeviceType::INTEGRATED;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return RenderDeviceType::DISCRETE;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return RenderDeviceType::VIRTUAL;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return RenderDeviceType::CPU;
        default: return RenderDeviceType::UNKNOWN;
    }
}

RenderDeviceVendor vendorOf(uint32_t vendorId) {
    switch (vendorId) {
        case 0x1002: return RenderDeviceVendor::AMD;
        case 0x10DE: return RenderDeviceVendor::NVIDIA;
        case 0x8086: return RenderDeviceVendor::INTEL;
        default: return RenderDeviceVendor::UNKNOWN;
    }
}

}  // namespace device_detail

VulkanDevice::VulkanDevice(VulkanInterface* renderInterface, VkPhysicalDevice physicalDevice)
    : renderInterface(renderInterface), physicalDevice(physicalDevice) {}

VulkanDevice::~VulkanDevice() {
    if (device != VK_NULL_HANDLE) {
        waitIdle();
        allocator.reset();
        vk.vkDestroyDevice(device, nullptr);
    }
}

bool VulkanDevice::setup() {
    using namespace device_detail;
    const InstanceFunctions& vki = renderInterface->vki;
    vki.vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    vki.vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);
    const char* name = properties.deviceName;
    if (properties.apiVersion < VK_API_VERSION_1_2) {
        reportError("%s offers Vulkan %u.%u; 1.2 is needed", name, VK_API_VERSION_MAJOR(properties.apiVersion),
                    VK_API_VERSION_MINOR(properties.apiVersion));
        return false;
    }
    const bool core13 = properties.apiVersion >= VK_API_VERSION_1_3;

    uint32_t count = 0;
    vki.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vki.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data());

    // One queue family does all work: graphics, compute and copies. Splitting
    // copies onto a transfer family would need ownership transfers of every
    // resource they touch.
    vki.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vki.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, families.data());
    uint32_t family = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        const VkQueueFlags flags = families[i].queueFlags;
        if ((flags & VK_QUEUE_GRAPHICS_BIT) && (flags & VK_QUEUE_COMPUTE_BIT)) {
            family = i;
            break;
        }
    }
    if (family == UINT32_MAX) {
        reportError("%s has no queue family for graphics and compute", name);
        return false;
    }
    queueFamily = family;
    const uint32_t queueCount = std::min(families[family].queueCount, kMaxHardwareQueues);

    // Features the device has.
    VkPhysicalDeviceFeatures2 features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    VkPhysicalDeviceVulkan12Features features12 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    VkPhysicalDeviceVulkan13Features features13 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceDynamicRenderingFeatures dynamicRendering = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES};
    VkPhysicalDeviceSynchronization2Features synchronization2 = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SYNCHRONIZATION_2_FEATURES};
    features.pNext = &features12;
    if (core13) {
        features12.pNext = &features13;
    } else {
        features12.pNext = &dynamicRendering;
        dynamicRendering.pNext = &synchronization2;
    }
    vki.vkGetPhysicalDeviceFeatures2(physicalDevice, &features);

    std::vector<const char*> enabledExtensions;
    bool hasDynamicRendering = false;
    bool hasSynchronization2 = false;
    if (core13) {
        hasDynamicRendering = features13.dynamicRendering;
        hasSynchronization2 = features13.synchronization2;
    } else {
        hasDynamicRendering = hasExtension(extensions, "VK_KHR_dynamic_rendering") && dynamicRendering.dynamicRendering;
        hasSynchronization2 = hasExtension(extensions, "VK_KHR_synchronization2") && synchronization2.synchronization2;
        if (hasDynamicRendering) enabledExtensions.push_back("VK_KHR_dynamic_rendering");
        if (hasSynchronization2) enabledExtensions.push_back("VK_KHR_synchronization2");
    }
    if (!features12.timelineSemaphore || !hasDynamicRendering || !hasSynchronization2) {
        reportError("%s lacks timeline semaphores, dynamic rendering or synchronization2", name);
        return false;
    }
    if (renderInterface->surfaceSupported && hasExtension(extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
        enabledExtensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
        swapchainSupported = true;
    }

    // Features turned on: what is needed, and what is there of the optional.
    const VkPhysicalDeviceFeatures& available = features.features;
    VkPhysicalDeviceFeatures2 enable = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    enable.features.dualSrcBlend = available.dualSrcBlend;
    enable.features.depthClamp = available.depthClamp;
    enable.features.samplerAnisotropy = available.samplerAnisotropy;
    enable.features.independentBlend = available.independentBlend;
    enable.features.textureCompressionBC = available.textureCompressionBC;
    enable.features.fragmentStoresAndAtomics = available.fragmentStoresAndAtomics;
    enable.features.vertexPipelineStoresAndAtomics = available.vertexPipelineStoresAndAtomics;
    enable.features.shaderStorageImageWriteWithoutFormat = available.shaderStorageImageWriteWithoutFormat;
    enable.features.shaderStorageImageReadWithoutFormat = available.shaderStorageImageReadWithoutFormat;
    enable.features.imageCubeArray = available.imageCubeArray;
    enable.features.shaderInt16 = available.shaderInt16;
    // The raster programs index their texture arrays by the draw's tile.
    enable.features.shaderSampledImageArrayDynamicIndexing = available.shaderSampledImageArrayDynamicIndexing;
    // Programs that read each sample of a multisampled input by its sample
    // index run once per sample.
    enable.features.sampleRateShading = available.sampleRateShading;
    depthClampEnabled = available.depthClamp;
    anisotropyEnabled = available.samplerAnisotropy;

    VkPhysicalDeviceVulkan12Features enable12 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    enable12.timelineSemaphore = VK_TRUE;
    enable12.scalarBlockLayout = features12.scalarBlockLayout;
    enable12.samplerMirrorClampToEdge = features12.samplerMirrorClampToEdge;
    enable12.hostQueryReset = features12.hostQueryReset;
    enable12.uniformAndStorageBuffer8BitAccess = features12.uniformAndStorageBuffer8BitAccess;
    enable12.storageBuffer8BitAccess = features12.storageBuffer8BitAccess;
    mirrorClampToEdgeEnabled = features12.samplerMirrorClampToEdge;
    const bool descriptorIndexing = features12.runtimeDescriptorArray && features12.descriptorBindingPartiallyBound &&
                                    features12.descriptorBindingVariableDescriptorCount &&
                                    features12.shaderSampledImageArrayNonUniformIndexing;
    if (descriptorIndexing) {
        enable12.runtimeDescriptorArray = VK_TRUE;
        enable12.descriptorBindingPartiallyBound = VK_TRUE;
        enable12.descriptorBindingVariableDescriptorCount = VK_TRUE;
        enable12.shaderSampledImageArrayNonUniformIndexing = VK_TRUE;
        enable12.descriptorBindingSampledImageUpdateAfterBind = features12.descriptorBindingSampledImageUpdateAfterBind;
        updateAfterBindSampledImages = features12.descriptorBindingSampledImageUpdateAfterBind;
    }
    VkPhysicalDeviceVulkan13Features enable13 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceDynamicRenderingFeatures enableDynamicRendering = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES};
    VkPhysicalDeviceSynchronization2Features enableSynchronization2 = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SYNCHRONIZATION_2_FEATURES};
    enable.pNext = &enable12;
    if (core13) {
        enable13.dynamicRendering = VK_TRUE;
        enable13.synchronization2 = VK_TRUE;
        // Pixel programs may leave the shared vertex program's coordinate
        // unread (the copies that read at the fragment's own pixel).
        enable13.maintenance4 = features13.maintenance4;
        enable12.pNext = &enable13;
    } else {
        enableDynamicRendering.dynamicRendering = VK_TRUE;
        enableSynchronization2.synchronization2 = VK_TRUE;
        enable12.pNext = &enableDynamicRendering;
        enableDynamicRendering.pNext = &enableSynchronization2;
    }

    std::vector<float> priorities(queueCount, 1.0f);
    VkDeviceQueueCreateInfo queueInfo = {VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = family;
    queueInfo.queueCount = queueCount;
    queueInfo.pQueuePriorities = priorities.data();

    VkDeviceCreateInfo info = {VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.pNext = &enable;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = static_cast<uint32_t>(enabledExtensions.size());
    info.ppEnabledExtensionNames = enabledExtensions.data();
    const VkResult result = vki.vkCreateDevice(physicalDevice, &info, nullptr, &device);
    if (result != VK_SUCCESS) {
        reportError("vkCreateDevice for %s failed (%s)", name, resultName(result));
        device = VK_NULL_HANDLE;
        return false;
    }
    loadDeviceFunctions(vki, device, &vk);
    for (uint32_t i = 0; i < queueCount; ++i) {
        auto hardwareQueue = std::make_unique<HardwareQueue>();
        vk.vkGetDeviceQueue(device, family, i, &hardwareQueue->queue);
        hardwareQueues.push_back(std::move(hardwareQueue));
    }
    allocator = std::make_shared<MemoryAllocator>(this, RangeAllocator::Strategy::FREE_LIST, 0);

    description_.name = properties.deviceName;
    description_.vendorId = properties.vendorID;
    description_.vendor = vendorOf(properties.vendorID);
    description_.driverVersion = properties.driverVersion;
    description_.type = typeOf(properties.deviceType);
    for (uint32_t i = 0; i < memoryProperties.memoryHeapCount; ++i) {
        if (memoryProperties.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            description_.dedicatedVideoMemory += memoryProperties.memoryHeaps[i].size;
        }
    }

    const VkPhysicalDeviceLimits& limits = properties.limits;
    capabilities_.raytracing = false;
    capabilities_.sampleLocations = false;  // custom sample positions are not offered by this back end
    capabilities_.descriptorIndexing = descriptorIndexing;
    capabilities_.scalarBlockLayout = features12.scalarBlockLayout;
    capabilities_.presentWait = false;
    capabilities_.displayTiming = false;
    capabilities_.preferHDR = false;
    capabilities_.dualSourceBlending = available.dualSrcBlend;
    capabilities_.depthClampControl = available.depthClamp;
    capabilities_.timestamps = limits.timestampComputeAndGraphics && families[family].timestampValidBits > 0;
    capabilities_.resolveRegion = true;
    capabilities_.maxSampledImagesPerStage = limits.maxPerStageDescriptorSampledImages;
    capabilities_.maxResourcesPerStage = limits.maxPerStageResources;
    capabilities_.maxStorageImagesPerStage = limits.maxPerStageDescriptorStorageImages;
    capabilities_.maxPushConstantsSize = limits.maxPushConstantsSize;
    capabilities_.queueCount = queueCount;
    return true;
}

void VulkanDevice::setObjectName(VkObjectType type, uint64_t handle, const std::string& name) {
    if (!renderInterface->debugUtils || renderInterface->vki.vkSetDebugUtilsObjectNameEXT == nullptr) {
        return;
    }
    VkDebugUtilsObjectNameInfoEXT info = {VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = handle;
    info.pObjectName = name.c_str();
    renderInterface->vki.vkSetDebugUtilsObjectNameEXT(device, &info);
}

VkFormatFeatureFlags VulkanDevice::bufferFeatures(VkFormat format) const {
    VkFormatProperties formatProperties = {};
    renderInterface->vki.vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &formatProperties);
    return formatProperties.bufferFeatures;
}

VkFormatFeatureFlags VulkanDevice::optimalFeatures(VkFormat format) const {
    VkFormatProperties formatProperties = {};
    renderInterface->vki.vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &formatProperties);
    return formatProperties.optimalTilingFeatures;
}

RenderSampleCounts VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
    const VkFormat vkFormat = toVk(format);
    if (vkFormat == VK_FORMAT_UNDEFINED) {
        return 0;
    }
    const bool depth = isDepthFormat(format);
    VkImageFormatProperties imageProperties = {};
    const VkImageUsageFlags usage =
        depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (renderInterface->vki.vkGetPhysicalDeviceImageFormatProperties(physicalDevice, vkFormat, VK_IMAGE_TYPE_2D,
                                                                      VK_IMAGE_TILING_OPTIMAL, usage, 0,
                                                                      &imageProperties) != VK_SUCCESS) {
        return 0;
    }
    const VkPhysicalDeviceLimits& limits = properties.limits;
    const VkSampleCountFlags framebufferCounts =
        depth ? limits.framebufferDepthSampleCounts : limits.framebufferColorSampleCounts;
    return fromVkSamples(imageProperties.sampleCounts & framebufferCounts);
}

void VulkanDevice::waitIdle() const {
    // Waiting for the device touches every queue, which other threads may be
    // submitting to.
    std::vector<std::unique_lock<std::mutex>> locks;
    for (const auto& hardwareQueue : hardwareQueues) {
        locks.emplace_back(hardwareQueue->mutex);
    }
    vk.vkDeviceWaitIdle(device);
}

std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
    if (type == RenderCommandListType::UNKNOWN) {
        reportError("a command queue needs a type");
        return nullptr;
    }
    auto queue = std::make_unique<VulkanCommandQueue>();
    queue->device = this;
    queue->type = type;
    // Queues are spread over the hardware queues there are; with one, every
    // command queue submits to it in turn.
    const uint32_t index = nextHardwareQueue.fetch_add(1) % static_cast<uint32_t>(hardwareQueues.size());
    queue->hardwareQueue = hardwareQueues[index].get();
    return queue;
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() {
    VkSemaphoreTypeCreateInfo typeInfo = {VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    typeInfo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    typeInfo.initialValue = 0;
    VkSemaphoreCreateInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    info.pNext = &typeInfo;
    auto fence = std::make_unique<VulkanCommandFence>();
    fence->device = this;
    const VkResult result = vk.vkCreateSemaphore(device, &info, nullptr, &fence->timeline);
    if (result != VK_SUCCESS) {
        reportError("a command fence could not be created (%s)", resultName(result));
        return nullptr;
    }
    return fence;
}

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
    VkSemaphoreCreateInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    auto semaphore = std::make_unique<VulkanCommandSemaphore>();
    semaphore->device = this;
    const VkResult result = vk.vkCreateSemaphore(device, &info, nullptr, &semaphore->semaphore);
    if (result != VK_SUCCESS) {
        reportError("a command semaphore could not be created (%s)", resultName(result));
        return nullptr;
    }
    return semaphore;
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
    if (queryCount == 0 || !capabilities_.timestamps) {
        reportError("a timestamp query pool of %u queries is not available", queryCount);
        return nullptr;
    }
    VkQueryPoolCreateInfo info = {VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = queryCount;
    auto pool = std::make_unique<VulkanQueryPool>();
    pool->device = this;
    pool->results.assign(queryCount, 0);
    const VkResult result = vk.vkCreateQueryPool(device, &info, nullptr, &pool->pool);
    if (result != VK_SUCCESS) {
        reportError("a query pool could not be created (%s)", resultName(result));
        return nullptr;
    }
    return pool;
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDesc& desc) {
    if (desc.heapType == RenderHeapType::UNKNOWN) {
        reportError("a memory pool needs a heap type");
        return nullptr;
    }
    return std::make_unique<VulkanPool>(this, desc);
}

VulkanPool::VulkanPool(VulkanDevice* device, const RenderPoolDesc& desc)
    : device(device),
      heapType(desc.heapType),
      allocator(std::make_shared<MemoryAllocator>(
          device, desc.useLinearAlgorithm ? RangeAllocator::Strategy::LINEAR : RangeAllocator::Strategy::FREE_LIST,
          desc.blockSize)) {}

std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDesc& desc) {
    if (desc.heapType != heapType) {
        reportError("a buffer of another heap type cannot come from this pool");
        return nullptr;
    }
    return device->createBufferIn(allocator, desc);
}

}  // namespace prism::vulkan
