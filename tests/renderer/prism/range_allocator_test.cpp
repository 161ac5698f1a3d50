// The placement of ranges inside GPU memory blocks.
#include <gtest/gtest.h>

#include "prism/vulkan/range_allocator.h"

namespace prism_test {
namespace {

using prism::vulkan::alignUp;
using prism::vulkan::RangeAllocator;

TEST(AlignUp, RoundsUpToAnyAlignmentAndNeverWraps) {
    constexpr uint64_t kMax = UINT64_MAX;
    constexpr uint64_t kHalf = 1ull << 63;
    const struct {
        uint64_t value, alignment, expected;
    } cases[] = {
        {0, 8, 0},
        {1, 8, 8},
        {8, 8, 8},
        {9, 8, 16},
        {5, 0, 5},
        {5, 1, 5},
        {10, 3, 12},  // not a power of two
        {25, 24, 48},
        {kMax - 7, 8, kMax - 7},  // the last multiple of 8
        {kMax - 8, 8, kMax - 7},
        {kMax - 6, 8, kMax},  // no multiple of 8 left
        {1, kHalf, kHalf},
        {kHalf + 1, kHalf, kMax},
        {kMax, kMax, kMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(alignUp(c.value, c.alignment), c.expected) << c.value << " to " << c.alignment;
    }
}

// An alignment whose next multiple lies past the end of the address range is
// no room, not a wrap to offset 0 over a range already handed out.
TEST(RangeAllocator, AlignmentPastTheEndOfTheRangeIsNoRoom) {
    RangeAllocator ranges(UINT64_MAX, RangeAllocator::Strategy::FREE_LIST);
    EXPECT_EQ(ranges.allocate(1, 1), 0u);
    EXPECT_EQ(ranges.allocate(1ull << 63, 1), 1u);
    EXPECT_EQ(ranges.allocate(1, 1ull << 63), RangeAllocator::kNoRoom);
}

TEST(RangeAllocator, FreeListAlignsFillsAndMergesFreedNeighbours) {
    RangeAllocator ranges(1024, RangeAllocator::Strategy::FREE_LIST);
    EXPECT_EQ(ranges.allocate(100, 1), 0u);
    EXPECT_EQ(ranges.allocate(100, 256), 256u);  // the gap 100..255 stays free
    EXPECT_EQ(ranges.allocate(100, 4), 100u);    // and is used by the next fit
    EXPECT_EQ(ranges.allocate(600, 1), 356u);
    EXPECT_EQ(ranges.allocate(100, 1), RangeAllocator::kNoRoom);
    EXPECT_EQ(ranges.allocationCount(), 4u);
    EXPECT_EQ(ranges.usedBytes(), 900u);

    // Freeing the middle ranges in any order gives one range back.
    ranges.free(100, 100);
    ranges.free(256, 100);
    EXPECT_EQ(ranges.allocate(256, 1), 100u);
    ranges.free(100, 256);
    ranges.free(0, 100);
    ranges.free(356, 600);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(ranges.largestFreeRange(), 1024u);
    EXPECT_EQ(ranges.allocate(1024, 1), 0u);
}

TEST(RangeAllocator, LinearFollowsOnAndStartsOverWhenAllAreFreed) {
    RangeAllocator ranges(1024, RangeAllocator::Strategy::LINEAR);
    EXPECT_EQ(ranges.allocate(100, 1), 0u);
    EXPECT_EQ(ranges.allocate(100, 64), 128u);
    ranges.free(0, 100);
    // Freed space is not reused while anything is still placed.
    EXPECT_EQ(ranges.allocate(100, 1), 228u);
    EXPECT_EQ(ranges.allocate(800, 1), RangeAllocator::kNoRoom);
    ranges.free(128, 100);
    ranges.free(228, 100);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(ranges.allocate(1024, 1), 0u);
}

}  // namespace
}  // namespace prism_test
