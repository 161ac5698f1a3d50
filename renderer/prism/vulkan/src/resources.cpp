// Buffers, textures, their views, samplers and shaders.
#include <algorithm>
#include <cstring>

#include "backend.h"

namespace prism::vulkan {

// ---------------------------------------------------------------------------
// Buffers

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDesc& desc) {
    return createBufferIn(allocator, desc);
}

std::unique_ptr<RenderBuffer> VulkanDevice::createBufferIn(const std::shared_ptr<MemoryAllocator>& memory,
                                                           const RenderBufferDesc& desc) {
    if (desc.size == 0 || desc.heapType == RenderHeapType::UNKNOWN) {
        reportError("a buffer needs a size and a heap type");
        return nullptr;
    }
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (desc.flags & RenderBufferFlag::VERTEX) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (desc.flags & RenderBufferFlag::INDEX) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (desc.flags & RenderBufferFlag::CONSTANT) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (desc.flags & (RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS)) {
        usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    }
    if (desc.flags & RenderBufferFlag::FORMAT) {
        usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
        if (desc.flags & RenderBufferFlag::UNORDERED_ACCESS) {
            usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
        }
    }
    if (desc.flags & RenderBufferFlag::INDIRECT) usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;

    VkBufferCreateInfo info = {VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = desc.size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    auto buffer = std::make_unique<VulkanBuffer>();
    buffer->device = this;
    buffer->desc = desc;
    buffer->usage = usage;
    VkResult result = vk.vkCreateBuffer(device, &info, nullptr, &buffer->buffer);
    if (result != VK_SUCCESS) {
        reportError("vkCreateBuffer of %llu bytes failed (%s)", static_cast<unsigned long long>(desc.size),
                    resultName(result));
        buffer->buffer = VK_NULL_HANDLE;
        return nullptr;
    }
    VkMemoryRequirements requirements;
    vk.vkGetBufferMemoryRequirements(device, buffer->buffer, &requirements);
    if (!memory->allocate(requirements, desc.heapType, false, &buffer->allocation)) {
        return nullptr;
    }
    buffer->allocator = memory;
    result = vk.vkBindBufferMemory(device, buffer->buffer, buffer->allocation.memory, buffer->allocation.offset);
    if (result != VK_SUCCESS) {
        reportError("vkBindBufferMemory failed (%s)", resultName(result));
        return nullptr;
    }
    return buffer;
}

VulkanBuffer::~VulkanBuffer() {
    if (buffer != VK_NULL_HANDLE) {
        device->vk.vkDestroyBuffer(device->device, buffer, nullptr);
    }
    if (allocator != nullptr) {
        allocator->free(allocation);
    }
}

void* VulkanBuffer::map(uint32_t subresource, const RenderRange* readRange) {
    // Default-heap memory may be CPU-visible on some devices (lavapipe's is),
    // but the interface never promises it.
    if (allocation.mapped == nullptr || desc.heapType == RenderHeapType::DEFAULT) {
        reportError("a buffer in the default heap cannot be mapped");
        return nullptr;
    }
    if (!allocation.coherent) {
        VkMappedMemoryRange range = {VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = allocation.memory;
        range.offset = allocation.offset;
        range.size = allocation.size;
        device->vk.vkInvalidateMappedMemoryRanges(device->device, 1, &range);
    }
    return allocation.mapped;
}

void VulkanBuffer::unmap(uint32_t subresource, const RenderRange* writtenRange) {
    if (allocation.mapped == nullptr || allocation.coherent) {
        return;
    }
    if (writtenRange != nullptr && writtenRange->end <= writtenRange->begin) {
        return;
    }
    // The allocation covers whole atoms, so flushing all of it is allowed.
    VkMappedMemoryRange range = {VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
    range.memory = allocation.memory;
    range.offset = allocation.offset;
    range.size = allocation.size;
    device->vk.vkFlushMappedMemoryRanges(device->device, 1, &range);
}

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
    const VkFormat vkFormat = toVk(format);
    if ((desc.flags & RenderBufferFlag::FORMAT) == 0 || vkFormat == VK_FORMAT_UNDEFINED) {
        reportError("a formatted view needs a buffer made for formats and a known format");
        return nullptr;
    }
    const VkFormatFeatureFlags features = device->bufferFeatures(vkFormat);
    if (((usage & VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT) &&
         !(features & VK_FORMAT_FEATURE_UNIFORM_TEXEL_BUFFER_BIT)) ||
        ((usage & VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT) &&
         !(features & VK_FORMAT_FEATURE_STORAGE_TEXEL_BUFFER_BIT))) {
        reportError("the device has no formatted buffer views of %s", formatInfo(format).name);
        return nullptr;
    }
    VkBufferViewCreateInfo info = {VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    info.buffer = buffer;
    info.format = vkFormat;
    info.offset = 0;
    const uint64_t elementSize = formatBytesPerBlock(format);
    const uint64_t maxElements = device->properties.limits.maxTexelBufferElements;
    info.range = std::min<uint64_t>(desc.size / elementSize, maxElements) * elementSize;
    auto view = std::make_unique<VulkanBufferFormattedView>();
    view->device = device;
    const VkResult result = device->vk.vkCreateBufferView(device->device, &info, nullptr, &view->view);
    if (result != VK_SUCCESS) {
        reportError("vkCreateBufferView failed (%s)", resultName(result));
        view->view = VK_NULL_HANDLE;
        return nullptr;
    }
    return view;
}

void VulkanBuffer::setName(const std::string& name) {
    device->setObjectName(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(buffer), name);
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
    if (view != VK_NULL_HANDLE) {
        device->vk.vkDestroyBufferView(device->device, view, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Textures

namespace resources_detail {

bool isTypeless(RenderFormat format) { return std::strstr(formatInfo(format).name, "TYPELESS") != nullptr; }

VkImageViewType viewTypeOf(RenderTextureDimension dimension) {
    switch (dimension) {
        case RenderTextureDimension::TEXTURE_1D: return VK_IMAGE_VIEW_TYPE_1D;
        case RenderTextureDimension::TEXTURE_3D: return VK_IMAGE_VIEW_TYPE_3D;
        default: return VK_IMAGE_VIEW_TYPE_2D;
    }
}

}  // namespace resources_detail

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDesc& desc) {
    const VkFormat format = toVk(desc.format);
    VkImageType imageType;
    switch (desc.dimension) {
        case RenderTextureDimension::TEXTURE_1D: imageType = VK_IMAGE_TYPE_1D; break;
        case RenderTextureDimension::TEXTURE_2D: imageType = VK_IMAGE_TYPE_2D; break;
        case RenderTextureDimension::TEXTURE_3D: imageType = VK_IMAGE_TYPE_3D; break;
        default: reportError("a texture needs a dimension"); return nullptr;
    }
    if (format == VK_FORMAT_UNDEFINED) {
        reportError("a texture of an unknown format cannot be made");
        return nullptr;
    }
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.mipLevels == 0 || desc.arraySize == 0) {
        reportError("a texture needs a size");
        return nullptr;
    }
    const VkSampleCountFlagBits samples = toVkSamples(desc.multisampling.sampleCount);
    if (samples == 0) {
        reportError("%u samples is not a sample count", desc.multisampling.sampleCount);
        return nullptr;
    }
    if (desc.multisampling.sampleLocationsEnabled) {
        reportError("custom sample positions are not available on this device");
        return nullptr;
    }
    const bool depth = isDepthFormat(desc.format);
    const VkFormatFeatureFlags features = optimalFeatures(format);
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (features & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.flags & RenderTextureFlag::RENDER_TARGET) usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (desc.flags & RenderTextureFlag::DEPTH_TARGET) usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (desc.flags & RenderTextureFlag::STORAGE) usage |= VK_IMAGE_USAGE_STORAGE_BIT;

    VkImageCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.flags = resources_detail::isTypeless(desc.format) ? VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT : 0;
    info.imageType = imageType;
    info.format = format;
    info.extent = {desc.width, imageType == VK_IMAGE_TYPE_1D ? 1 : desc.height,
                   imageType == VK_IMAGE_TYPE_3D ? desc.depth : 1};
    info.mipLevels = desc.mipLevels;
    info.arrayLayers = imageType == VK_IMAGE_TYPE_3D ? 1 : desc.arraySize;
    info.samples = samples;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

    VkImageFormatProperties limits = {};
    if (renderInterface->vki.vkGetPhysicalDeviceImageFormatProperties(
            physicalDevice, format, imageType, VK_IMAGE_TILING_OPTIMAL, usage, info.flags, &limits) != VK_SUCCESS ||
        (limits.sampleCounts & samples) == 0 || info.extent.width > limits.maxExtent.width ||
        info.extent.height > limits.maxExtent.height || info.extent.depth > limits.maxExtent.depth ||
        info.mipLevels > limits.maxMipLevels || info.arrayLayers > limits.maxArrayLayers) {
        reportError("the device cannot make a %ux%u %s texture with %u samples for this use", desc.width, desc.height,
                    formatInfo(desc.format).name, desc.multisampling.sampleCount);
        return nullptr;
    }

    auto texture = std::make_unique<VulkanTexture>();
    texture->device = this;
    texture->desc = desc;
    texture->desc.optimizedClearValue = nullptr;
    texture->format = format;
    texture->depth = depth;
    VkResult result = vk.vkCreateImage(device, &info, nullptr, &texture->image);
    if (result != VK_SUCCESS) {
        reportError("vkCreateImage failed (%s)", resultName(result));
        texture->image = VK_NULL_HANDLE;
        return nullptr;
    }
    VkMemoryRequirements requirements;
    vk.vkGetImageMemoryRequirements(device, texture->image, &requirements);
    if (!allocator->allocate(requirements, RenderHeapType::DEFAULT, true, &texture->allocation)) {
        return nullptr;
    }
    result = vk.vkBindImageMemory(device, texture->image, texture->allocation.memory, texture->allocation.offset);
    if (result != VK_SUCCESS) {
        reportError("vkBindImageMemory failed (%s)", resultName(result));
        return nullptr;
    }
    if (usage & (VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                 VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
        VkImageViewType viewType = resources_detail::viewTypeOf(desc.dimension);
        if (info.arrayLayers > 1) {
            viewType = viewType == VK_IMAGE_VIEW_TYPE_1D ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        }
        texture->defaultView = texture->makeView(format, viewType, 0, desc.mipLevels);
        if (texture->defaultView == VK_NULL_HANDLE) {
            return nullptr;
        }
    }
    return texture;
}

VulkanTexture::~VulkanTexture() {
    if (defaultView != VK_NULL_HANDLE) {
        device->vk.vkDestroyImageView(device->device, defaultView, nullptr);
    }
    if (ownsImage) {
        if (image != VK_NULL_HANDLE) {
            device->vk.vkDestroyImage(device->device, image, nullptr);
        }
        device->allocator->free(allocation);
    }
}

VkImageView VulkanTexture::makeView(VkFormat viewFormat, VkImageViewType viewType, uint32_t firstMip,
                                    uint32_t mipCount) const {
    VkImageViewCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = image;
    info.viewType = viewType;
    info.format = viewFormat;
    info.subresourceRange.aspectMask = aspect();
    info.subresourceRange.baseMipLevel = firstMip;
    info.subresourceRange.levelCount = mipCount;
    info.subresourceRange.baseArrayLayer = 0;
    info.subresourceRange.layerCount = VK_REMAINING_ARRAY_LAYERS;
    VkImageView view = VK_NULL_HANDLE;
    const VkResult result = device->vk.vkCreateImageView(device->device, &info, nullptr, &view);
    if (result != VK_SUCCESS) {
        reportError("vkCreateImageView failed (%s)", resultName(result));
        return VK_NULL_HANDLE;
    }
    return view;
}

std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDesc& viewDesc) {
    VkImageViewType viewType;
    switch (viewDesc.dimension) {
        case RenderTextureViewDimension::TEXTURE_1D: viewType = VK_IMAGE_VIEW_TYPE_1D; break;
        case RenderTextureViewDimension::TEXTURE_2D: viewType = VK_IMAGE_VIEW_TYPE_2D; break;
        case RenderTextureViewDimension::TEXTURE_3D: viewType = VK_IMAGE_VIEW_TYPE_3D; break;
        default: reportError("a texture view needs a dimension"); return nullptr;
    }
    const VkFormat viewFormat = viewDesc.format == RenderFormat::UNKNOWN ? format : toVk(viewDesc.format);
    if (viewDesc.mipSlice >= desc.mipLevels) {
        reportError("a texture view starts past the last mip level");
        return nullptr;
    }
    const uint32_t mipCount = std::min(viewDesc.mipLevels, desc.mipLevels - viewDesc.mipSlice);
    auto view = std::make_unique<VulkanTextureView>();
    view->device = device;
    view->view = makeView(viewFormat, viewType, viewDesc.mipSlice, mipCount);
    if (view->view == VK_NULL_HANDLE) {
        return nullptr;
    }
    return view;
}

void VulkanTexture::setName(const std::string& name) {
    device->setObjectName(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<uint64_t>(image), name);
}

VulkanTextureView::~VulkanTextureView() {
    if (view != VK_NULL_HANDLE) {
        device->vk.vkDestroyImageView(device->device, view, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Samplers

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDesc& desc) {
    if ((desc.addressU == RenderTextureAddressMode::MIRROR_ONCE ||
         desc.addressV == RenderTextureAddressMode::MIRROR_ONCE ||
         desc.addressW == RenderTextureAddressMode::MIRROR_ONCE) &&
        !mirrorClampToEdgeEnabled) {
        reportError("the device has no mirror-once addressing");
        return nullptr;
    }
    VkSamplerCreateInfo info = {VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = desc.magFilter == RenderFilter::LINEAR ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = desc.minFilter == RenderFilter::LINEAR ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode =
        desc.mipmapMode == RenderMipmapMode::LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = toVk(desc.addressU);
    info.addressModeV = toVk(desc.addressV);
    info.addressModeW = toVk(desc.addressW);
    info.mipLodBias = desc.mipLODBias;
    info.anisotropyEnable = desc.anisotropyEnabled && anisotropyEnabled;
    info.maxAnisotropy =
        std::clamp(static_cast<float>(desc.maxAnisotropy), 1.0f, properties.limits.maxSamplerAnisotropy);
    info.compareEnable = desc.comparisonEnabled;
    info.compareOp = toVk(desc.comparisonFunction);
    info.minLod = desc.minLOD;
    info.maxLod = desc.maxLOD;
    switch (desc.borderColor) {
        case RenderBorderColor::TRANSPARENT_BLACK: info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK; break;
        case RenderBorderColor::OPAQUE_BLACK: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK; break;
        case RenderBorderColor::OPAQUE_WHITE: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE; break;
    }
    info.unnormalizedCoordinates = VK_FALSE;
    auto sampler = std::make_unique<VulkanSampler>();
    sampler->device = this;
    const VkResult result = vk.vkCreateSampler(device, &info, nullptr, &sampler->sampler);
    if (result != VK_SUCCESS) {
        reportError("vkCreateSampler failed (%s)", resultName(result));
        sampler->sampler = VK_NULL_HANDLE;
        return nullptr;
    }
    return sampler;
}

VulkanSampler::~VulkanSampler() {
    if (sampler != VK_NULL_HANDLE) {
        device->vk.vkDestroySampler(device->device, sampler, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Shaders

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                         RenderShaderFormat format) {
    if (format != RenderShaderFormat::SPIRV) {
        reportError("the Vulkan back end only takes SPIR-V programs");
        return nullptr;
    }
    if (data == nullptr || size < 20 || size % 4 != 0 || entryPointName == nullptr) {
        reportError("a SPIR-V program needs whole words, a header and an entry point");
        return nullptr;
    }
    // The bytes may come unaligned from stored data; Vulkan wants words.
    std::vector<uint32_t> words(size / 4);
    std::memcpy(words.data(), data, size);
    if (words[0] != 0x07230203u) {
        reportError("the program is not SPIR-V (magic 0x%08X)", words[0]);
        return nullptr;
    }
    VkShaderModuleCreateInfo info = {VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = size;
    info.pCode = words.data();
    auto shader = std::make_unique<VulkanShader>();
    shader->device = this;
    shader->entryPointName = entryPointName;
    const VkResult result = vk.vkCreateShaderModule(device, &info, nullptr, &shader->module);
    if (result != VK_SUCCESS) {
        reportError("vkCreateShaderModule failed (%s)", resultName(result));
        shader->module = VK_NULL_HANDLE;
        return nullptr;
    }
    return shader;
}

VulkanShader::~VulkanShader() {
    if (module != VK_NULL_HANDLE) {
        device->vk.vkDestroyShaderModule(device->device, module, nullptr);
    }
}

}  // namespace prism::vulkan
