// The guest heap: placement, fragment sizes, coalescing, failures and refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dirura/heap.h"
#include "testkit/guest.h"

namespace {

class HeapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testing::internal::CaptureStdout();
        init_heap(rdram(), 0x81000000);
        init_line_ = testing::internal::GetCapturedStdout();
    }
    uint32_t alloc(uint32_t n) {
        ctx()->r4 = n;
        dirura_alloc(rdram(), ctx());
        return static_cast<uint32_t>(ctx()->r2);
    }
    void free_block(uint32_t a) {
        ctx()->r4 = sext32(a);
        dirura_free(rdram(), ctx());
    }
    // The first 16 MiB and the heap's first 2 MiB, where its header and the
    // blocks of these tests lie.
    testkit::Snapshot heap_snapshot() const {
        return snapshot({{0x80000000u, 0x81000000u}, {0x81000000u, 0x81200000u}});
    }
    std::string init_line_;
};

TEST_F(HeapTest, StartsAboveTheModsAndServesTheFirstBlock) {
    EXPECT_EQ(init_line_, "Initializing dirura heap at offset 0x01000000 with size 0x3F000000\n");
    const uint32_t capacity = heap_stats(rdram()).capacity;
    EXPECT_EQ(capacity, (0x3F000000u - 160u) & ~31u);
    EXPECT_EQ(alloc(1), 0x810000B0u);  // 160-byte header, 16-byte fragment header
    EXPECT_EQ(heap_stats(rdram()).allocated, 32u);
    EXPECT_EQ(ctx()->r2, sext32(0x810000B0));  // sign-extended
}

TEST_F(HeapTest, FragmentSizesArePowersOfTwo) {
    struct Case {
        uint32_t request, fragment;
    } cases[] = {{1, 32}, {16, 32}, {17, 64}, {48, 64}, {49, 128}, {1000, 1024}, {1009, 2048}};
    uint32_t before = 0;
    for (auto c : cases) {
        ASSERT_NE(alloc(c.request), 0u);
        const uint32_t now = heap_stats(rdram()).allocated;
        EXPECT_EQ(now - before, c.fragment) << c.request;
        before = now;
    }
    EXPECT_EQ(heap_stats(rdram()).largest_request, 1009u);
}

TEST_F(HeapTest, AdjacentFreesCoalesceInEitherOrder) {
    for (int order = 0; order < 2; order++) {
        const uint32_t a = alloc(100), b = alloc(100), c = alloc(100);
        ASSERT_EQ(b, a + 128);
        free_block(order == 0 ? a : b);
        free_block(order == 0 ? b : a);
        // The merged fragment of 256 bytes serves a 240-byte request at a.
        EXPECT_EQ(alloc(240), a) << order;
        free_block(a);
        free_block(c);
        EXPECT_EQ(heap_stats(rdram()).allocated, 0u);
    }
    // Everything merged back: the largest possible block fits again.
    const uint32_t capacity = heap_stats(rdram()).capacity;
    EXPECT_NE(alloc(capacity / 2 - 16), 0u);
}

TEST_F(HeapTest, MiddleFreeMergesWithBothNeighbours) {
    const uint32_t a = alloc(10), b = alloc(10), c = alloc(10), d = alloc(10);
    free_block(a);
    free_block(c);
    free_block(b);            // absorbs a before it and c after it
    EXPECT_EQ(alloc(48), a);  // a 64-byte fragment from the merged 96 bytes at a
    free_block(d);
}

TEST_F(HeapTest, ImpossibleRequestLeavesTheHeapUnchanged) {
    const GuestHeapStats before = heap_stats(rdram());
    EXPECT_EQ(alloc(before.capacity - 15), 0u);
    EXPECT_EQ(alloc(0), 0u);
    const GuestHeapStats after = heap_stats(rdram());
    EXPECT_EQ(after.allocated, before.allocated);
    EXPECT_EQ(after.failed_requests, before.failed_requests);
    EXPECT_EQ(after.largest_request, before.largest_request);
}

TEST_F(HeapTest, ExhaustionCountsAFailedRequest) {
    const uint32_t capacity = heap_stats(rdram()).capacity;
    ASSERT_NE(alloc(capacity / 2), 0u);  // a 512 MiB fragment; what is left is smaller
    EXPECT_EQ(alloc(capacity / 2), 0u);
    EXPECT_GE(heap_stats(rdram()).failed_requests, 1u);
}

TEST_F(HeapTest, FreeOfNullIsIgnored) {
    const auto before = heap_snapshot();
    free_block(0);
    expect_only_changed(before, {});
}

TEST_F(HeapTest, ForeignAndDoubleFreesAreRefused) {
    const uint32_t a = alloc(64);
    const uint32_t b = alloc(64);
    for (uint32_t bogus : {a + 4, a + 16, 0x80100000u, 0x81000000u, b + 0x100000}) {
        testing::internal::CaptureStderr();
        const auto before = heap_snapshot();
        free_block(bogus);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refused"), std::string::npos) << std::hex << bogus;
        expect_only_changed(before, {});
    }
    free_block(a);
    testing::internal::CaptureStderr();
    free_block(a);  // already free
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(heap_stats(rdram()).allocated, 128u);
}

// A random mix of allocations and frees keeps the accounting exact and never
// hands out overlapping blocks.
TEST_F(HeapTest, RandomWorkloadKeepsBlocksDisjoint) {
    std::mt19937 rng(1234);
    struct Block {
        uint32_t addr, size;
    };
    std::vector<Block> live;
    for (int step = 0; step < 4000; step++) {
        if (live.empty() || rng() % 3 != 0) {
            const uint32_t n = 1 + rng() % 5000;
            const uint32_t a = alloc(n);
            ASSERT_NE(a, 0u);
            for (const auto& b : live) ASSERT_TRUE(a + n <= b.addr || b.addr + b.size <= a);
            live.push_back({a, n});
        } else {
            const size_t i = rng() % live.size();
            free_block(live[i].addr);
            live.erase(live.begin() + static_cast<long>(i));
        }
    }
    for (const auto& b : live) free_block(b.addr);
    EXPECT_EQ(heap_stats(rdram()).allocated, 0u);
    EXPECT_EQ(alloc(heap_stats(rdram()).capacity / 2 - 16), 0x810000B0u);
}

}  // namespace
