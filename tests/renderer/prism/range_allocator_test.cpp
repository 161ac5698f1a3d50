// The placement of ranges inside GPU memory blocks.
#include <gtest/gtest.h>

#include "prism/vulkan/range_allocator.h"

namespace prism_test {
namespace {

using prism::vulkan::RangeAllocator;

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
