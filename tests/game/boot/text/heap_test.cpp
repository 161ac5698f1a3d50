// The game heap: placement from either end, block sizes, freeing, the repair
// of a broken back link, and the memory clear.
#include <gtest/gtest.h>

#include "boot/process/process.h"
#include "boot/process/system_work.h"
#include "boot/text/heap.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"

namespace {
namespace hd = game::boot::heap_descriptor;
namespace ht = game::boot::heap_trailer;

constexpr uint32_t kBase = 0x80400000;
constexpr uint32_t kSize = 0x1000;
constexpr uint32_t kEnd = kBase + kSize - 16;  // the end trailer

class HeapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        put32(sym::heap_align_mask, 7);
    }
    void init() {
        put_bytes(kBase, std::vector<uint8_t>(kSize, 0xEE));
        call(sym::heap_init, {kBase, kSize});
    }
    uint32_t alloc(uint32_t n) { return call(sym::heap_alloc, {n}); }
    uint32_t alloc_high(uint32_t n) { return call(sym::heap_alloc_high, {n}); }
    uint32_t free(uint32_t p) { return call(sym::heap_free, {p}); }
    // The trailers from the first to the end, each as {start, size}, with
    // both links checked on the way.
    std::vector<std::pair<uint32_t, uint32_t>> blocks() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        uint32_t prev = 0;
        for (uint32_t t = get32(sym::heap_descriptor + hd::first_trailer); t != 0; t = get32(t + ht::next)) {
            EXPECT_EQ(get32(t + ht::prev), prev) << std::hex << t;
            EXPECT_EQ(get32(t + ht::start) + get32(t + ht::size) - 16, t) << std::hex << t;
            out.emplace_back(get32(t + ht::start), get32(t + ht::size));
            prev = t;
            if (out.size() > 64) break;
        }
        return out;
    }
};

using Blocks = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(HeapTest, InitClearsTheAreaAndLinksTheFirstAndEndTrailers) {
    put32(kBase - 4, 0x11111111);
    put32(kBase + kSize, 0x22222222);
    init();
    EXPECT_EQ(get32(sym::heap_descriptor + hd::base), kBase);
    EXPECT_EQ(get32(sym::heap_descriptor + hd::size), kSize);
    EXPECT_EQ(get32(sym::heap_descriptor + hd::end_trailer), kEnd);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {kEnd, 16}}));
    EXPECT_EQ(get_bytes(kBase + 16, kSize - 32), std::vector<uint8_t>(kSize - 32, 0));
    EXPECT_EQ(get32(kBase - 4), 0x11111111u);
    EXPECT_EQ(get32(kBase + kSize), 0x22222222u);
}

TEST_F(HeapTest, LowAllocationsAreFirstFitWithTheirTrailerAndEightByteSizes) {
    init();
    // Request n takes (n + 16) rounded up to 8 bytes, its trailer at the end.
    EXPECT_EQ(alloc(1), kBase + 16);
    EXPECT_EQ(alloc(8), kBase + 40);
    EXPECT_EQ(alloc(9), kBase + 64);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {kBase + 16, 24}, {kBase + 40, 24}, {kBase + 64, 32}, {kEnd, 16}}));
    for (uint32_t bad : {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFF0u, kSize}) {
        const auto before = snapshot();
        EXPECT_EQ(alloc(bad), 0u) << std::hex << bad;
        EXPECT_EQ(alloc_high(bad), 0u) << std::hex << bad;
        expect_only_changed(before, {});
    }
    // The rest of the area exactly: the gap from kBase + 96 to the end trailer.
    EXPECT_EQ(alloc(kEnd - (kBase + 96) - 16), kBase + 96);
    EXPECT_EQ(alloc(1), 0u);
}

TEST_F(HeapTest, HighAllocationsTakeTheTopOfTheHighestGap) {
    init();
    const uint32_t need = (100 + 23) & ~7u;
    EXPECT_EQ(alloc_high(100), (kEnd - need) & ~7u);
    const uint32_t low = alloc(0x100);
    EXPECT_EQ(low, kBase + 16);
    EXPECT_EQ(alloc_high(8), kEnd - need - 24);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {low, 0x110}, {kEnd - need - 24, 24}, {kEnd - need, need}, {kEnd, 16}}));
}

TEST_F(HeapTest, FreedBlocksAreClearedAndTheirPlaceServesTheNextFit) {
    init();
    const uint32_t a = alloc(0x20), b = alloc(0x20), c = alloc(0x20);
    put_bytes(b, std::vector<uint8_t>(0x20, 0x5A));
    EXPECT_EQ(free(b), 0u);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {a, 0x30}, {c, 0x30}, {kEnd, 16}}));
    EXPECT_EQ(get_bytes(b, 0x30), std::vector<uint8_t>(0x30, 0));
    EXPECT_EQ(alloc(0x40), c + 0x30);  // too large for the hole
    EXPECT_EQ(alloc(0x20), b);
    // Addresses where no block starts, and the trailers that are not blocks.
    for (uint32_t p : {b + 8, kBase, kEnd, 0u}) {
        const auto before = snapshot();
        EXPECT_EQ(free(p), p) << std::hex << p;
        expect_only_changed(before, {});
    }
}

TEST_F(HeapTest, FreeMeetingABrokenBackLinkRepairsTheListAndFreesNothing) {
    init();
    const uint32_t a = alloc(0x20), b = alloc(0x20);
    const uint32_t ta = a + 0x30 - 16, tb = b + 0x30 - 16;
    put32(tb + ht::prev, 0x80123450);  // b's back link no longer names a
    EXPECT_EQ(free(b), b);
    EXPECT_EQ(get32(tb + ht::prev), ta);
    EXPECT_EQ(get32(ta + ht::next), tb);
    EXPECT_EQ(free(b), 0u);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {a, 0x30}, {kEnd, 16}}));

    // An end trailer whose back link is no address is rebuilt.
    put32(kEnd + ht::prev, 0x1234);
    put32(kEnd + ht::start, 0);
    EXPECT_EQ(free(a), a);
    EXPECT_EQ(get32(kEnd + ht::prev), ta);
    EXPECT_EQ(get32(kEnd + ht::start), kEnd);
    EXPECT_EQ(blocks(), (Blocks{{kBase, 16}, {a, 0x30}, {kEnd, 16}}));
}

TEST_F(HeapTest, MemZeroClearsExactlyItsRange) {
    for (uint32_t start : {0u, 1u, 3u, 4u}) {
        for (uint32_t n : {0u, 1u, 5u, 8u, 19u}) {
            const uint32_t at = 0x80500000 + start;
            put_bytes(0x80500000, std::vector<uint8_t>(40, 0xC3));
            call(sym::mem_zero, {at, n});
            for (uint32_t i = 0; i < 40; i++) {
                const bool inside = i >= start && i < start + n;
                EXPECT_EQ(get8(0x80500000 + i), inside ? 0 : 0xC3) << start << " " << n << " " << i;
            }
        }
    }
}

TEST_F(HeapTest, PageAlignedAllocationsRestoreTheMaskAndZeroedOnesClearTheRequest) {
    constexpr uint32_t kPageBase = 0x80401000, kPageSize = 0x4000;
    put_bytes(kPageBase, std::vector<uint8_t>(kPageSize, 0xEE));
    call(sym::heap_init, {kPageBase, kPageSize});
    // The first gap starts at the first trailer's end; the next page is one
    // page up, and the high block sits on the highest page below the end trailer.
    EXPECT_EQ(call(sym::heap_alloc_page_aligned, {100}), kPageBase + 0x1000);
    EXPECT_EQ(get32(sym::heap_align_mask), 7u);
    EXPECT_EQ(call(sym::heap_alloc_high_page_aligned, {100}), kPageBase + 0x3000);
    EXPECT_EQ(get32(sym::heap_align_mask), 7u);

    // Only the n requested bytes are cleared, not the rounding.
    const uint32_t low = call(sym::heap_alloc, {5});
    call(sym::heap_free, {low});
    put_bytes(low, std::vector<uint8_t>(8, 0xEE));
    EXPECT_EQ(call(sym::heap_alloc_zeroed, {5}), low);
    EXPECT_EQ(get_bytes(low, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE}));
    // The top gap lies above the high page block, under the end trailer.
    const uint32_t expected_high = (kPageBase + kPageSize - 16 - 24) & ~7u;
    put_bytes(expected_high, std::vector<uint8_t>(8, 0xEE));
    const uint32_t high = call(sym::heap_alloc_high_zeroed, {3});
    EXPECT_EQ(high, expected_high);
    EXPECT_EQ(get_bytes(high, 4), (std::vector<uint8_t>{0, 0, 0, 0xEE}));

    // A failed allocation returns 0 and clears nothing.
    auto& zero = fake(sym::mem_zero);
    EXPECT_EQ(call(sym::heap_alloc_zeroed, {kPageSize}), 0u);
    EXPECT_EQ(call(sym::heap_alloc_high_zeroed, {kPageSize}), 0u);
    EXPECT_EQ(zero.count(), 0u);
}

TEST_F(HeapTest, VerifyRepairsEveryBrokenBackLinkAndMemCopyCopiesUpwards) {
    init();
    const uint32_t a = alloc(8), b = alloc(8);
    (void)b;
    const auto good = blocks();
    // Break the back link of the block after a: the verify links it to a again.
    const uint32_t a_trailer = a + 8;
    const uint32_t b_trailer = get32(a_trailer + ht::next);
    put32(b_trailer + ht::prev, 0x80000010);
    call(sym::heap_verify);
    EXPECT_EQ(get32(b_trailer + ht::prev), a_trailer);
    EXPECT_EQ(blocks(), good);
    // An intact list is left as it is.
    const auto before = snapshot();
    call(sym::heap_verify);
    expect_only_changed(before, {});

    // mem_copy goes byte by byte upwards: an overlapping copy one byte up
    // repeats the first byte.
    put_bytes(0x80500000, {1, 2, 3, 4, 5});
    call(sym::mem_copy, {0x80500001, 0x80500000, 4});
    EXPECT_EQ(get_bytes(0x80500000, 6), (std::vector<uint8_t>{1, 1, 1, 1, 1, 0}));
}

// The mode bootstrap's order: a fresh heap over the overlay area, then the
// engine core's pools carved from it.
TEST_F(HeapTest, ProcessPoolsAreCarvedFromTheHeap) {
    namespace sw = game::boot::system_work;
    constexpr uint32_t kArea = game::sections::file_9.ram, kAreaSize = 0x8038F800 - kArea;
    call(sym::heap_init, {kArea, kAreaSize});
    game::GuestCall(rdram(), ctx()).a(0, 10).a(1, 100).a(2, 10).a(3, 10).stack(4, 10).call(sym::process_system_init);
    const uint32_t processes = kArea + 16;
    const uint32_t objects = processes + ((10 * 180 + 23) & ~7u);
    EXPECT_EQ(get32(sw::kProcessFreeList), processes);
    EXPECT_EQ(get32(sw::kObjectFreeList), objects);
    EXPECT_EQ(get32(sw::kModelRecordPool), objects + ((100 * 52 + 23) & ~7u));
    EXPECT_EQ(call(sym::process_count_free), 10u);
    // Eight blocks between the first and end trailers, the last the second
    // matrix buffer.
    const auto list = blocks();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[8].first, get32(sw::kMatrixBuffer1));
    EXPECT_EQ(list[8].second, (10u * 64 + 23) & ~7u);
}

}  // namespace
