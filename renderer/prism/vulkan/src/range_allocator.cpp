#include "prism/vulkan/range_allocator.h"

#include <algorithm>
#include <cassert>

namespace prism::vulkan {

RangeAllocator::RangeAllocator(uint64_t size, Strategy strategy) : size_(size), strategy_(strategy) {
    if (strategy_ == Strategy::FREE_LIST && size_ > 0) {
        free_.emplace(0, size_);
    }
}

uint64_t RangeAllocator::allocate(uint64_t size, uint64_t alignment) {
    if (size == 0) {
        size = 1;
    }
    if (alignment == 0) {
        alignment = 1;
    }
    if (strategy_ == Strategy::LINEAR) {
        const uint64_t offset = alignUp(head_, alignment);
        if (offset > size_ || size > size_ - offset) {
            return kNoRoom;
        }
        head_ = offset + size;
        used_ += size;
        ++count_;
        return offset;
    }
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        const uint64_t start = it->first;
        const uint64_t end = start + it->second;
        const uint64_t offset = alignUp(start, alignment);
        if (offset >= end || size > end - offset) {
            continue;
        }
        free_.erase(it);
        if (offset > start) {
            free_.emplace(start, offset - start);
        }
        if (offset + size < end) {
            free_.emplace(offset + size, end - (offset + size));
        }
        used_ += size;
        ++count_;
        return offset;
    }
    return kNoRoom;
}

void RangeAllocator::free(uint64_t offset, uint64_t size) {
    if (size == 0) {
        size = 1;
    }
    assert(count_ > 0 && used_ >= size);
    used_ -= size;
    --count_;
    if (strategy_ == Strategy::LINEAR) {
        if (count_ == 0) {
            head_ = 0;
        }
        return;
    }
    uint64_t start = offset;
    uint64_t end = offset + size;
    auto next = free_.lower_bound(start);
    if (next != free_.end() && next->first == end) {
        end += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            start = prev->first;
            free_.erase(prev);
        }
    }
    free_.emplace(start, end - start);
}

uint64_t RangeAllocator::largestFreeRange() const {
    if (strategy_ == Strategy::LINEAR) {
        return count_ == 0 ? size_ : size_ - head_;
    }
    uint64_t largest = 0;
    for (const auto& [offset, size] : free_) {
        largest = std::max(largest, size);
    }
    return largest;
}

}  // namespace prism::vulkan
