// Descriptor-set layouts, descriptor sets and pipeline layouts.
#include <algorithm>
#include <map>

#include "backend.h"

namespace prism::vulkan {

namespace descriptors_detail {

// Descriptors each shader stage sees, by kind, as the device limits count them.
struct StageCounts {
    uint64_t samplers = 0;
    uint64_t uniformBuffers = 0;
    uint64_t storageBuffers = 0;
    uint64_t sampledImages = 0;
    uint64_t storageImages = 0;

    void add(VkDescriptorType type, uint64_t count) {
        switch (type) {
            case VK_DESCRIPTOR_TYPE_SAMPLER: samplers += count; break;
            case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER: uniformBuffers += count; break;
            case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER: storageBuffers += count; break;
            case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
            case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER: sampledImages += count; break;
            case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
            case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER: storageImages += count; break;
            default: break;
        }
    }
};

bool checkLimits(const StageCounts& counts, const VkPhysicalDeviceLimits& limits, bool updateAfterBind) {
    struct Check {
        const char* what;
        uint64_t count;
        uint64_t limit;
    };
    const Check checks[] = {
        {"samplers", counts.samplers, limits.maxPerStageDescriptorSamplers},
        {"constant buffers", counts.uniformBuffers, limits.maxPerStageDescriptorUniformBuffers},
        {"storage buffers", counts.storageBuffers, limits.maxPerStageDescriptorStorageBuffers},
        {"sampled images", counts.sampledImages, limits.maxPerStageDescriptorSampledImages},
        {"storage images", counts.storageImages, limits.maxPerStageDescriptorStorageImages},
    };
    for (const Check& check : checks) {
        // Update-after-bind sets count against their own, larger limits, which
        // only devices with descriptor indexing have; they are checked there.
        if (!updateAfterBind && check.count > check.limit) {
            reportError("a pipeline layout needs %llu %s per shader stage; the device allows %llu",
                        static_cast<unsigned long long>(check.count), check.what,
                        static_cast<unsigned long long>(check.limit));
            return false;
        }
    }
    return true;
}

}  // namespace descriptors_detail

VkDescriptorSetLayout createSetLayout(VulkanDevice* device, const RenderDescriptorSetDesc& desc, SetLayoutInfo* info) {
    const bool indexing = device->getCapabilities().descriptorIndexing;
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    std::vector<VkDescriptorBindingFlags> bindingFlags;
    std::vector<std::vector<VkSampler>> immutableSamplers(desc.descriptorRanges.size());
    bindings.reserve(desc.descriptorRanges.size());
    info->ranges.clear();
    info->variableCount = false;
    info->updateAfterBind = false;
    uint32_t firstIndex = 0;
    for (size_t i = 0; i < desc.descriptorRanges.size(); ++i) {
        const RenderDescriptorRange& range = desc.descriptorRanges[i];
        const VkDescriptorType type = toVk(range.type);
        if (type == VK_DESCRIPTOR_TYPE_MAX_ENUM || range.type == RenderDescriptorRangeType::ACCELERATION_STRUCTURE) {
            reportError("descriptor range %zu has a kind the device does not offer", i);
            return VK_NULL_HANDLE;
        }
        VkDescriptorSetLayoutBinding binding = {};
        binding.binding = range.binding;
        binding.descriptorType = type;
        binding.descriptorCount = range.count;
        binding.stageFlags = VK_SHADER_STAGE_ALL;
        const bool immutable = !range.immutableSamplers.empty();
        if (immutable) {
            if (range.type != RenderDescriptorRangeType::SAMPLER || range.immutableSamplers.size() != range.count) {
                reportError("descriptor range %zu names immutable samplers but is not a sampler range of that count",
                            i);
                return VK_NULL_HANDLE;
            }
            for (const RenderSampler* sampler : range.immutableSamplers) {
                immutableSamplers[i].push_back(static_cast<const VulkanSampler*>(sampler)->sampler);
            }
            binding.pImmutableSamplers = immutableSamplers[i].data();
        }
        VkDescriptorBindingFlags flags = 0;
        const bool boundless = desc.lastRangeIsBoundless && i + 1 == desc.descriptorRanges.size();
        if (boundless && indexing) {
            flags = VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT | VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT;
            if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE && device->updateAfterBindSampledImages) {
                flags |= VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT;
                info->updateAfterBind = true;
            }
            info->variableCount = true;
        }
        // Without descriptor indexing a boundless range is an ordinary array of its
        // upper bound: layouts of pipelines and of sets must agree on its size.
        bindings.push_back(binding);
        bindingFlags.push_back(flags);
        info->ranges.push_back({firstIndex, range.count, range.binding, range.type, immutable});
        firstIndex += range.count;
    }

    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo = {
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO};
    flagsInfo.bindingCount = static_cast<uint32_t>(bindingFlags.size());
    flagsInfo.pBindingFlags = bindingFlags.data();
    VkDescriptorSetLayoutCreateInfo layoutInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    if (info->variableCount) {
        layoutInfo.pNext = &flagsInfo;
    }
    if (info->updateAfterBind) {
        layoutInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    layoutInfo.bindingCount = static_cast<uint32_t>(bindings.size());
    layoutInfo.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    const VkResult result = device->vk.vkCreateDescriptorSetLayout(device->device, &layoutInfo, nullptr, &layout);
    if (result != VK_SUCCESS) {
        reportError("vkCreateDescriptorSetLayout failed (%s)", resultName(result));
        return VK_NULL_HANDLE;
    }
    return layout;
}

// ---------------------------------------------------------------------------
// Descriptor sets

std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDesc& desc) {
    auto set = std::make_unique<VulkanDescriptorSet>();
    set->device = this;
    set->layout = createSetLayout(this, desc, &set->info);
    if (set->layout == VK_NULL_HANDLE) {
        return nullptr;
    }
    set->boundlessSize = desc.boundlessRangeSize;

    // A pool of its own holds exactly this set's descriptors.
    std::map<VkDescriptorType, uint32_t> counts;
    for (size_t i = 0; i < set->info.ranges.size(); ++i) {
        const SetLayoutInfo::Range& range = set->info.ranges[i];
        const bool variable = set->info.variableCount && i + 1 == set->info.ranges.size();
        const uint32_t count = variable ? desc.boundlessRangeSize : range.count;
        if (count > 0) {
            counts[toVk(range.type)] += count;
        }
    }
    std::vector<VkDescriptorPoolSize> poolSizes;
    for (const auto& [type, count] : counts) {
        poolSizes.push_back({type, count});
    }
    if (poolSizes.empty()) {
        poolSizes.push_back({VK_DESCRIPTOR_TYPE_SAMPLER, 1});
    }
    VkDescriptorPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    poolInfo.flags = set->info.updateAfterBind ? VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT : 0;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = static_cast<uint32_t>(poolSizes.size());
    poolInfo.pPoolSizes = poolSizes.data();
    VkResult result = vk.vkCreateDescriptorPool(device, &poolInfo, nullptr, &set->pool);
    if (result != VK_SUCCESS) {
        reportError("vkCreateDescriptorPool failed (%s)", resultName(result));
        set->pool = VK_NULL_HANDLE;
        return nullptr;
    }
    VkDescriptorSetVariableDescriptorCountAllocateInfo variableInfo = {
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO};
    const uint32_t variableCount = desc.boundlessRangeSize;
    variableInfo.descriptorSetCount = 1;
    variableInfo.pDescriptorCounts = &variableCount;
    VkDescriptorSetAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    if (set->info.variableCount) {
        allocateInfo.pNext = &variableInfo;
    }
    allocateInfo.descriptorPool = set->pool;
    allocateInfo.descriptorSetCount = 1;
    allocateInfo.pSetLayouts = &set->layout;
    result = vk.vkAllocateDescriptorSets(device, &allocateInfo, &set->set);
    if (result != VK_SUCCESS) {
        reportError("vkAllocateDescriptorSets failed (%s)", resultName(result));
        return nullptr;
    }
    return set;
}

VulkanDescriptorSet::~VulkanDescriptorSet() {
    if (pool != VK_NULL_HANDLE) {
        device->vk.vkDestroyDescriptorPool(device->device, pool, nullptr);
    }
    if (layout != VK_NULL_HANDLE) {
        device->vk.vkDestroyDescriptorSetLayout(device->device, layout, nullptr);
    }
}

const SetLayoutInfo::Range* VulkanDescriptorSet::findRange(uint32_t descriptorIndex, const char* operation) const {
    auto it =
        std::upper_bound(info.ranges.begin(), info.ranges.end(), descriptorIndex,
                         [](uint32_t index, const SetLayoutInfo::Range& range) { return index < range.firstIndex; });
    if (it != info.ranges.begin()) {
        const SetLayoutInfo::Range& range = *std::prev(it);
        const bool variable = info.variableCount && &range == &info.ranges.back();
        const uint32_t count = variable ? boundlessSize : range.count;
        if (descriptorIndex - range.firstIndex < count) {
            return &range;
        }
    }
    reportError("%s: descriptor index %u is outside the set", operation, descriptorIndex);
    return nullptr;
}

void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                    const RenderBufferStructuredView* structuredView,
                                    const RenderBufferFormattedView* formattedView) {
    const SetLayoutInfo::Range* range = findRange(descriptorIndex, "setBuffer");
    if (range == nullptr || buffer == nullptr) {
        return;
    }
    VkWriteDescriptorSet write = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.dstBinding = range->binding;
    write.dstArrayElement = descriptorIndex - range->firstIndex;
    write.descriptorCount = 1;
    write.descriptorType = toVk(range->type);
    VkDescriptorBufferInfo bufferInfo = {};
    VkBufferView texelView = VK_NULL_HANDLE;
    switch (range->type) {
        case RenderDescriptorRangeType::FORMATTED_BUFFER:
        case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
            if (formattedView == nullptr) {
                reportError("setBuffer: a formatted range needs a formatted view");
                return;
            }
            texelView = static_cast<const VulkanBufferFormattedView*>(formattedView)->view;
            write.pTexelBufferView = &texelView;
            break;
        case RenderDescriptorRangeType::CONSTANT_BUFFER:
        case RenderDescriptorRangeType::STRUCTURED_BUFFER:
        case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
        case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
        case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: {
            const auto* vulkanBuffer = static_cast<const VulkanBuffer*>(buffer);
            bufferInfo.buffer = vulkanBuffer->buffer;
            bufferInfo.offset = structuredView != nullptr
                                    ? uint64_t(structuredView->firstElement) * structuredView->structureByteStride
                                    : 0;
            if (bufferInfo.offset >= vulkanBuffer->desc.size) {
                reportError("setBuffer: the view starts past the end of the buffer");
                return;
            }
            bufferInfo.range = bufferSize == UINT64_MAX
                                   ? VK_WHOLE_SIZE
                                   : std::min(bufferSize, vulkanBuffer->desc.size - bufferInfo.offset);
            write.pBufferInfo = &bufferInfo;
            break;
        }
        default: reportError("setBuffer: descriptor %u is not a buffer", descriptorIndex); return;
    }
    device->vk.vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout layout,
                                     const RenderTextureView* textureView) {
    const SetLayoutInfo::Range* range = findRange(descriptorIndex, "setTexture");
    if (range == nullptr || texture == nullptr) {
        return;
    }
    if (range->type != RenderDescriptorRangeType::TEXTURE &&
        range->type != RenderDescriptorRangeType::READ_WRITE_TEXTURE) {
        reportError("setTexture: descriptor %u is not a texture", descriptorIndex);
        return;
    }
    const auto* vulkanTexture = static_cast<const VulkanTexture*>(texture);
    VkDescriptorImageInfo imageInfo = {};
    imageInfo.imageView =
        textureView != nullptr ? static_cast<const VulkanTextureView*>(textureView)->view : vulkanTexture->defaultView;
    imageInfo.imageLayout = toVk(layout, vulkanTexture->depth);
    VkWriteDescriptorSet write = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.dstBinding = range->binding;
    write.dstArrayElement = descriptorIndex - range->firstIndex;
    write.descriptorCount = 1;
    write.descriptorType = toVk(range->type);
    write.pImageInfo = &imageInfo;
    device->vk.vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
    const SetLayoutInfo::Range* range = findRange(descriptorIndex, "setSampler");
    if (range == nullptr || sampler == nullptr) {
        return;
    }
    if (range->type != RenderDescriptorRangeType::SAMPLER || range->immutable) {
        reportError("setSampler: descriptor %u is not a sampler that can be written", descriptorIndex);
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    imageInfo.sampler = static_cast<const VulkanSampler*>(sampler)->sampler;
    VkWriteDescriptorSet write = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.dstBinding = range->binding;
    write.dstArrayElement = descriptorIndex - range->firstIndex;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
    write.pImageInfo = &imageInfo;
    device->vk.vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Pipeline layouts

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDesc& desc) {
    auto layout = std::make_unique<VulkanPipelineLayout>();
    layout->device = this;
    layout->pushConstantRanges = desc.pushConstantRanges;
    descriptors_detail::StageCounts counts;
    bool updateAfterBind = false;
    for (const RenderDescriptorSetDesc& setDesc : desc.descriptorSetDescs) {
        SetLayoutInfo info;
        VkDescriptorSetLayout setLayout = createSetLayout(this, setDesc, &info);
        if (setLayout == VK_NULL_HANDLE) {
            return nullptr;
        }
        layout->setLayouts.push_back(setLayout);
        updateAfterBind = updateAfterBind || info.updateAfterBind;
        for (const RenderDescriptorRange& range : setDesc.descriptorRanges) {
            counts.add(toVk(range.type), range.count);
        }
    }
    if (!descriptors_detail::checkLimits(counts, properties.limits, updateAfterBind)) {
        return nullptr;
    }
    std::vector<VkPushConstantRange> ranges;
    for (const RenderPushConstantRange& range : desc.pushConstantRanges) {
        if (range.offset + range.size > properties.limits.maxPushConstantsSize) {
            reportError("push constants up to byte %u exceed the device's %u", range.offset + range.size,
                        properties.limits.maxPushConstantsSize);
            return nullptr;
        }
        ranges.push_back({toVkStages(range.stageFlags), range.offset, range.size});
    }
    VkPipelineLayoutCreateInfo info = {VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = static_cast<uint32_t>(layout->setLayouts.size());
    info.pSetLayouts = layout->setLayouts.data();
    info.pushConstantRangeCount = static_cast<uint32_t>(ranges.size());
    info.pPushConstantRanges = ranges.data();
    const VkResult result = vk.vkCreatePipelineLayout(device, &info, nullptr, &layout->layout);
    if (result != VK_SUCCESS) {
        reportError("vkCreatePipelineLayout failed (%s)", resultName(result));
        layout->layout = VK_NULL_HANDLE;
        return nullptr;
    }
    return layout;
}

VulkanPipelineLayout::~VulkanPipelineLayout() {
    if (layout != VK_NULL_HANDLE) {
        device->vk.vkDestroyPipelineLayout(device->device, layout, nullptr);
    }
    for (VkDescriptorSetLayout setLayout : setLayouts) {
        device->vk.vkDestroyDescriptorSetLayout(device->device, setLayout, nullptr);
    }
}

}  // namespace prism::vulkan
