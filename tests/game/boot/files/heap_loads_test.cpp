// Loads that take their memory from the game heap itself: the shared load
// block, resource files, item scratch and staged resource loads get blocks
// from the heap and give every one of them back when they are released.
#include <gtest/gtest.h>

#include "boot/text/heap.h"
#include "dirura/lookup.h"
#include "files_fixture.h"

namespace files_test {
namespace {

constexpr uint32_t kArea = 0x80300000;
constexpr uint32_t kAreaSize = 0x10000;
constexpr uint32_t kDest = 0x80200000;

class HeapLoadsTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        register_function_override(sym::heap_alloc, game::boot::heap_alloc);
        register_function_override(sym::heap_alloc_high, game::boot::heap_alloc_high);
        register_function_override(sym::heap_free, game::boot::heap_free);
        put32(sym::heap_align_mask, 7);
        call(sym::heap_init, kArea, kAreaSize);
    }
    bool inside_heap(uint32_t block, uint32_t size) const {
        return block >= kArea && block + size <= kArea + kAreaSize;
    }
    // True when one block of nearly the whole area can be had (and gives it back).
    bool heap_is_empty() {
        const uint32_t block = call(sym::heap_alloc, kAreaSize - 0x100);
        if (block != 0) call(sym::heap_free, block);
        return block != 0;
    }
};

TEST_F(HeapLoadsTest, EveryBlockTakenByTheLoadersGoesBack) {
    cart.plain_file(3, mixed_data(0x1200, 3))
        .compressed_file(4, mixed_data(300, 4))
        .archive(7, 0x8000, {mixed_data(40, 1), mixed_data(0x100, 2)});
    install();
    ASSERT_TRUE(heap_is_empty());

    // The shared load block comes from the top of the heap, once.
    const uint32_t shared = call(sym::resource_alloc_shared_block, 0x4000);
    ASSERT_TRUE(inside_heap(shared, 0x4000));
    EXPECT_EQ(call(sym::resource_alloc_shared_block, 0x4000), 0u);
    EXPECT_EQ(call(sym::file_load_to_shared_block, 3), shared);
    EXPECT_EQ(bytes(shared, 0x1200), cart.contents(3));

    const uint32_t file = call(sym::file_load_resource, 4);
    ASSERT_TRUE(inside_heap(file, 300));
    EXPECT_EQ(bytes(file, 300), cart.contents(4));
    EXPECT_EQ(call(sym::resource_address, 4), file);

    // An item borrows 8 KB of heap scratch while it is copied.
    EXPECT_EQ(call(sym::item_load_unpacked, 0x8001, kDest), 0u);
    EXPECT_EQ(bytes(kDest, 0x100), mixed_data(0x100, 2));

    // A staged resource load counts its user; the last release frees it.
    put32(game::boot::staged_load::budget, 0x1000);
    uint32_t staged = 0;
    for (int calls = 0; staged == 0 && calls < 10; calls++) staged = call(sym::staged_load_resource, 3);
    ASSERT_TRUE(inside_heap(staged, 0x1200));
    EXPECT_EQ(bytes(staged, 0x1200), cart.contents(3));
    EXPECT_FALSE(heap_is_empty());

    EXPECT_EQ(call(sym::resource_use_drop, 3), 1u);
    EXPECT_EQ(call(sym::resource_find_slot, 3), 0xFFFFFFFFu);
    call(sym::resource_free_by_id, 4);
    EXPECT_EQ(call(sym::resource_free_shared_block), shared);
    EXPECT_TRUE(resident().empty());
    EXPECT_TRUE(heap_is_empty());
}

}  // namespace
}  // namespace files_test
