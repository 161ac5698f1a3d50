// Our GPU memory allocator: blocks taken from the device, ranges placed in
// them by a RangeAllocator.
#include <algorithm>
#include <bit>
#include <climits>

#include "backend.h"

namespace prism::vulkan {

struct MemoryBlock {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t memoryType = 0;
    bool image = false;
    bool coherent = true;
    uint8_t* mapped = nullptr;
    RangeAllocator ranges;

    MemoryBlock(uint64_t size, RangeAllocator::Strategy strategy) : ranges(size, strategy) {}
};

namespace memory_detail {

constexpr uint64_t kDefaultBlockSize = 64ull << 20;

struct TypePreference {
    VkMemoryPropertyFlags required;
    VkMemoryPropertyFlags preferred;
};

TypePreference preferenceFor(RenderHeapType heapType) {
    switch (heapType) {
        case RenderHeapType::UPLOAD:
            return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0};
        case RenderHeapType::READBACK:
            return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                    VK_MEMORY_PROPERTY_HOST_CACHED_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT};
        case RenderHeapType::DEFAULT:
        case RenderHeapType::UNKNOWN: break;
    }
    return {0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT};
}

}  // namespace memory_detail

MemoryAllocator::MemoryAllocator(VulkanDevice* device, RangeAllocator::Strategy strategy, uint64_t blockSize)
    : device_(device), strategy_(strategy), blockSize_(blockSize != 0 ? blockSize : memory_detail::kDefaultBlockSize) {}

MemoryAllocator::~MemoryAllocator() {
    for (auto& block : blocks_) {
        if (block->mapped != nullptr) {
            device_->vk.vkUnmapMemory(device_->device, block->memory);
        }
        device_->vk.vkFreeMemory(device_->device, block->memory, nullptr);
    }
}

uint32_t MemoryAllocator::findMemoryType(uint32_t typeBits, RenderHeapType heapType) const {
    const auto preference = memory_detail::preferenceFor(heapType);
    const VkPhysicalDeviceMemoryProperties& properties = device_->memoryProperties;
    uint32_t best = UINT32_MAX;
    int bestScore = INT_MIN;
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((typeBits & (1u << i)) == 0 || (flags & preference.required) != preference.required) {
            continue;
        }
        // Prefer the wanted properties, then fewer unwanted ones.
        int score = std::popcount(static_cast<uint32_t>(flags & preference.preferred)) * 8;
        if (heapType != RenderHeapType::DEFAULT && (flags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) != 0) {
            score -= 1;
        }
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

bool MemoryAllocator::allocate(const VkMemoryRequirements& requirements, RenderHeapType heapType, bool image,
                               Allocation* out) {
    const uint32_t memoryType = findMemoryType(requirements.memoryTypeBits, heapType);
    if (memoryType == UINT32_MAX) {
        reportError("no memory type fits a resource of %llu bytes", static_cast<unsigned long long>(requirements.size));
        return false;
    }
    const VkMemoryPropertyFlags flags = device_->memoryProperties.memoryTypes[memoryType].propertyFlags;
    const bool coherent = (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    uint64_t alignment = std::max<uint64_t>(requirements.alignment, 1);
    uint64_t size = requirements.size;
    if (!coherent && (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0) {
        // Flushes and invalidations work on whole atoms.
        const uint64_t atom = std::max<uint64_t>(device_->properties.limits.nonCoherentAtomSize, 1);
        alignment = std::max(alignment, atom);
        size = alignUp(size, atom);
    }
    if (size > blockSize_ / 2) {
        return allocateDedicated(memoryType, size, out);
    }

    std::lock_guard<std::mutex> lock(mutex_);
    MemoryBlock* chosen = nullptr;
    uint64_t offset = RangeAllocator::kNoRoom;
    for (auto& block : blocks_) {
        if (block->memoryType != memoryType || block->image != image) {
            continue;
        }
        offset = block->ranges.allocate(size, alignment);
        if (offset != RangeAllocator::kNoRoom) {
            chosen = block.get();
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = createBlock(memoryType, image, blockSize_);
        if (chosen == nullptr) {
            return false;
        }
        offset = chosen->ranges.allocate(size, alignment);
    }
    out->memory = chosen->memory;
    out->offset = offset;
    out->size = size;
    out->mapped = chosen->mapped != nullptr ? chosen->mapped + offset : nullptr;
    out->coherent = chosen->coherent;
    out->block = chosen;
    return true;
}

bool MemoryAllocator::allocateDeviceMemory(uint32_t memoryType, uint64_t size, DeviceMemory* out) {
    VkMemoryAllocateInfo info = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = memoryType;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const VkResult result = device_->vk.vkAllocateMemory(device_->device, &info, nullptr, &memory);
    if (result != VK_SUCCESS) {
        reportError("vkAllocateMemory of %llu bytes failed (%s)", static_cast<unsigned long long>(size),
                    resultName(result));
        return false;
    }
    const VkMemoryPropertyFlags flags = device_->memoryProperties.memoryTypes[memoryType].propertyFlags;
    void* mapped = nullptr;
    if ((flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0 &&
        device_->vk.vkMapMemory(device_->device, memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) {
        device_->vk.vkFreeMemory(device_->device, memory, nullptr);
        reportError("vkMapMemory failed");
        return false;
    }
    out->memory = memory;
    out->mapped = static_cast<uint8_t*>(mapped);
    out->coherent = (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    return true;
}

bool MemoryAllocator::allocateDedicated(uint32_t memoryType, uint64_t size, Allocation* out) {
    DeviceMemory memory;
    if (!allocateDeviceMemory(memoryType, size, &memory)) {
        return false;
    }
    out->memory = memory.memory;
    out->offset = 0;
    out->size = size;
    out->mapped = memory.mapped;
    out->coherent = memory.coherent;
    out->block = nullptr;
    return true;
}

MemoryBlock* MemoryAllocator::createBlock(uint32_t memoryType, bool image, uint64_t size) {
    DeviceMemory memory;
    if (!allocateDeviceMemory(memoryType, size, &memory)) {
        return nullptr;
    }
    auto block = std::make_unique<MemoryBlock>(size, strategy_);
    block->memory = memory.memory;
    block->memoryType = memoryType;
    block->image = image;
    block->coherent = memory.coherent;
    block->mapped = memory.mapped;
    blocks_.push_back(std::move(block));
    return blocks_.back().get();
}

void MemoryAllocator::destroyBlock(MemoryBlock* block) {
    if (block->mapped != nullptr) {
        device_->vk.vkUnmapMemory(device_->device, block->memory);
    }
    device_->vk.vkFreeMemory(device_->device, block->memory, nullptr);
    blocks_.erase(std::find_if(blocks_.begin(), blocks_.end(), [block](const auto& b) { return b.get() == block; }));
}

void MemoryAllocator::free(const Allocation& allocation) {
    if (allocation.memory == VK_NULL_HANDLE) {
        return;
    }
    if (allocation.block == nullptr) {
        if (allocation.mapped != nullptr) {
            device_->vk.vkUnmapMemory(device_->device, allocation.memory);
        }
        device_->vk.vkFreeMemory(device_->device, allocation.memory, nullptr);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    MemoryBlock* block = allocation.block;
    block->ranges.free(allocation.offset, allocation.size);
    if (!block->ranges.empty()) {
        return;
    }
    // Keep one empty block per memory type and kind so that steady create and
    // destroy cycles do not go back to the device each time.
    for (const auto& other : blocks_) {
        if (other.get() != block && other->memoryType == block->memoryType && other->image == block->image &&
            other->ranges.empty()) {
            destroyBlock(block);
            return;
        }
    }
}

}  // namespace prism::vulkan
