// Places byte ranges inside one block of GPU memory. The block itself is the
// caller's; this only keeps the account of what is in use.
#pragma once

#include <cstdint>
#include <map>

namespace prism::vulkan {

// `value` rounded up to a multiple of `alignment` (any alignment; 0 and 1 leave
// the value as it is). UINT64_MAX when no multiple at or above `value` fits in
// 64 bits.
inline uint64_t alignUp(uint64_t value, uint64_t alignment) {
    if (alignment <= 1) {
        return value;
    }
    const uint64_t remainder = value % alignment;
    if (remainder == 0) {
        return value;
    }
    const uint64_t step = alignment - remainder;
    return value > UINT64_MAX - step ? UINT64_MAX : value + step;
}

class RangeAllocator {
public:
    static constexpr uint64_t kNoRoom = UINT64_MAX;

    enum class Strategy {
        FREE_LIST,  // first fit over the free ranges; freed ranges merge with their neighbours
        LINEAR,     // ranges follow one another; the block starts over once all are freed
    };

    RangeAllocator(uint64_t size, Strategy strategy);

    // Offset of a new range of `size` bytes aligned to `alignment`, or kNoRoom.
    uint64_t allocate(uint64_t size, uint64_t alignment);
    // Gives back a range returned by allocate.
    void free(uint64_t offset, uint64_t size);

    uint64_t size() const { return size_; }
    uint64_t usedBytes() const { return used_; }
    uint32_t allocationCount() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The largest range a free-list block could still hand out unaligned.
    uint64_t largestFreeRange() const;

private:
    uint64_t size_;
    Strategy strategy_;
    uint64_t used_ = 0;
    uint32_t count_ = 0;
    uint64_t head_ = 0;                  // linear: first byte not yet handed out
    std::map<uint64_t, uint64_t> free_;  // free list: offset -> size
};

}  // namespace prism::vulkan
