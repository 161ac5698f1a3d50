// The resource slot table (limit, compaction, lookups, releases, the shared
// load block) and the use counts of staged resources.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace files_test {
namespace {

namespace rt = game::boot::resource_table;
namespace fd = game::boot::files_data;

using Slots = std::vector<std::pair<uint32_t, uint32_t>>;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kList = 0x80100000;

class ResourceTest : public FilesTest {
protected:
    void reg(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) ASSERT_EQ(call(sym::resource_register, id, 0x80400000 + id * 0x100), 1u);
    }
    uint32_t at(uint32_t id) const { return 0x80400000 + id * 0x100; }
    // A load list of ids, the last one marked.
    void list(std::initializer_list<uint32_t> ids) {
        uint32_t rec = kList;
        size_t i = 0;
        for (uint32_t id : ids) {
            put32(rec, id | (++i == ids.size() ? fd::kListLast : 0));
            put32(rec + 4, 0);
            rec += 8;
        }
        put32(rec, 999);  // past the marked record: never read
    }
    std::vector<uint32_t> freed() const {
        std::vector<uint32_t> v;
        for (const auto& c : heap_free->calls()) v.push_back(c.a[0]);
        return v;
    }
    std::vector<std::pair<uint32_t, int32_t>> uses() {
        std::vector<std::pair<uint32_t, int32_t>> v;
        for (uint32_t i = 0; i < get16(rt::use_count); i++) {
            v.push_back({get16(rt::use_ids + i * 2), static_cast<int16_t>(get16(rt::use_counts + i * 2))});
        }
        return v;
    }
};

TEST_F(ResourceTest, RegisterFindAndRemoveKeepTheTableCompact) {
    fill(sym::resource_slots, 16, 0x55);
    call(sym::resource_table_clear);
    EXPECT_EQ(call(sym::resource_find_free_slot), 0u);
    reg({5, 6, 7});
    EXPECT_EQ(call(sym::resource_find_free_slot), 3u);
    EXPECT_EQ(call(sym::resource_count_used), 3u);
    EXPECT_EQ(call(sym::resource_find_slot, 6), 1u);
    EXPECT_EQ(call(sym::resource_find_slot, 0x10006), 1u) << "low 16 bits";
    EXPECT_EQ(call(sym::resource_find_slot, 8), kNone);
    EXPECT_EQ(call(sym::resource_find_slot_by_address, at(7)), 2u);
    EXPECT_EQ(call(sym::resource_find_slot_by_address, 0x8040FFFF), kNone);
    EXPECT_EQ(call(sym::resource_remove_slot, 1), 0u);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}, {7, at(7)}}));
    EXPECT_EQ(call(sym::resource_slot_id, 2), 0u);
    EXPECT_EQ(call(sym::resource_remove_slot, 3), kNone) << "beyond the first free slot";
    EXPECT_EQ(call(sym::resource_remove_slot, 256), kNone);
    reg({5});
    EXPECT_EQ(call(sym::resource_find_slot, 5), 0u) << "the first of two equal ids";
    EXPECT_EQ(call(sym::resource_find_slot_by_address, at(5)), 0u);
    // The same routine stands at a second address.
    EXPECT_EQ(call(sym::func_8001F5D0_201D0, at(7)), 1u);
}

TEST_F(ResourceTest, AtMost255FilesAreRegistered) {
    for (uint32_t i = 0; i < 255; i++) ASSERT_EQ(call(sym::resource_register, 1 + i, 0x80400000 + i), 1u);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::resource_register, 600, 0x80500000), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(call(sym::resource_find_free_slot), 255u);
    EXPECT_EQ(call(sym::resource_slot_id, 255), 0u);
    EXPECT_EQ(call(sym::resource_register_sized, 600, 0x80500000, 0x40), 0u);
    EXPECT_EQ(call(sym::resource_slot_address, 255), 0x80500040u) << "the free slot records where the file ended";
    EXPECT_EQ(call(sym::resource_slot_id, 255), 0u);
    EXPECT_EQ(call(sym::resource_register_sized, 600, 0x80500000, 0x40), 0u);
    // Removing from the full table moves the end marker in.
    EXPECT_EQ(call(sym::resource_remove_slot, 0), 0u);
    EXPECT_EQ(call(sym::resource_slot_id, 0), 2u);
    EXPECT_EQ(call(sym::resource_find_free_slot), 254u);
    EXPECT_EQ(call(sym::resource_register_sized, 600, 0x80500000, 0x40), 1u);
}

TEST_F(ResourceTest, SlotAccessorsRefuseIndicesPastTheTable) {
    EXPECT_EQ(call(sym::resource_slot_id, 256), 0xFFFFu);
    EXPECT_EQ(call(sym::resource_slot_address, 300), kNone);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::resource_set_slot_id, 256, 5), kNone);
    EXPECT_EQ(call(sym::resource_set_slot_address, 256, 5), kNone);
    expect_only_changed(before, {});
    EXPECT_EQ(call(sym::resource_set_slot_id, 4, 0x10009), 0u);
    EXPECT_EQ(call(sym::resource_set_slot_address, 4, 0x80400000), 0u);
    EXPECT_EQ(call(sym::resource_slot_id, 4), 9u);
    EXPECT_EQ(call(sym::resource_slot_address, 4), 0x80400000u);
    // A slot id of 0xFFFF ends the table.
    reg({1, 2});
    call(sym::resource_set_slot_id, 1, 0xFFFF);
    EXPECT_EQ(call(sym::resource_find_free_slot), 255u);
}

TEST_F(ResourceTest, ReleasesByIdAddressAndList) {
    reg({5, 6, 7, 8});
    heap_free->returns(0x77);
    EXPECT_EQ(call(sym::resource_free_by_id, 0x10006), 0x77u);
    EXPECT_EQ(call(sym::resource_free_by_id, 6), 0u) << "not resident";
    EXPECT_EQ(freed(), (std::vector<uint32_t>{at(6)}));
    EXPECT_EQ(call(sym::resource_forget_by_id, 7), 0u);
    EXPECT_EQ(call(sym::resource_forget_by_address, at(8)), at(8));
    EXPECT_EQ(call(sym::resource_forget_by_address, at(8)), 0u);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}}));
    EXPECT_EQ(freed().size(), 1u) << "forgetting frees nothing";

    reg({6, 7, 8});
    list({6, 8});
    EXPECT_EQ(call(sym::resource_list_has_id, 8, kList), 0u);
    EXPECT_EQ(call(sym::resource_list_has_id, 5, kList), kNone);
    call(sym::resource_free_list, kList);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}, {7, at(7)}}));
}

TEST_F(ResourceTest, FreeAllExceptKeepsOnlyTheNamedFiles) {
    reg({5, 6, 5, 7, 8});
    heap_free->returns(0x33);
    EXPECT_EQ(call(sym::resource_free_all_except, 5), 0x33u);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}, {5, at(5)}}));
    EXPECT_EQ(freed(), (std::vector<uint32_t>{at(6), at(7), at(8)}));
    EXPECT_EQ(call(sym::resource_free_all_except, 5), 0u) << "nothing freed";

    reg({6, 7, 8});
    list({8, 5});
    call(sym::resource_free_all_except_list, kList);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}, {5, at(5)}, {8, at(8)}}));
}

TEST_F(ResourceTest, SharedLoadBlock) {
    EXPECT_EQ(call(sym::resource_alloc_shared_block, 0x4000), kHeapHighBase);
    EXPECT_EQ(get32(fd::shared_block), kHeapHighBase);
    EXPECT_EQ(resident(), (Slots{{0xFFFE, kHeapHighBase}}));
    EXPECT_EQ(call(sym::resource_alloc_shared_block, 0xC000), 0u) << "one exists already";
    EXPECT_EQ(heap_alloc_high->count(), 1u);
    reg({5});
    EXPECT_EQ(call(sym::resource_free_shared_block), kHeapHighBase);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}}));
    EXPECT_EQ(freed(), (std::vector<uint32_t>{kHeapHighBase}));
    EXPECT_EQ(get32(fd::shared_block), 0u);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::resource_free_shared_block), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(freed().size(), 1u);
}

TEST_F(ResourceTest, SharedBlockWithoutHeapRoomIsNotEntered) {
    heap_fails = true;
    EXPECT_EQ(call(sym::resource_alloc_shared_block, 0x4000), 0u);
    EXPECT_EQ(get32(fd::shared_block), 0u);
    EXPECT_TRUE(resident().empty());
}

TEST_F(ResourceTest, UseCountsFreeOnTheLastRelease) {
    EXPECT_EQ(call(sym::resource_register_counted, 0x10005, at(5)), 1u);
    call(sym::resource_register_counted, 6, at(6));
    call(sym::resource_register_counted, 7, at(7));
    EXPECT_EQ(uses(), (std::vector<std::pair<uint32_t, int32_t>>{{5, 1}, {6, 1}, {7, 1}}));
    EXPECT_EQ(call(sym::resource_use_table_walk), 4u);
    EXPECT_EQ(call(sym::resource_use_add, 6), 1u);
    EXPECT_EQ(call(sym::resource_use_add, 9), 0u);

    EXPECT_EQ(call(sym::resource_use_drop, 6), 1u);
    EXPECT_TRUE(freed().empty()) << "one user left";
    EXPECT_EQ(call(sym::resource_use_drop, 6), 1u);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{at(6)}));
    EXPECT_EQ(uses(), (std::vector<std::pair<uint32_t, int32_t>>{{5, 1}, {7, 1}}));
    EXPECT_EQ(get16(rt::use_ids + 2 * 2), 0) << "the zero entry follows the last";
    EXPECT_EQ(get16(rt::use_counts + 2 * 2), 0);
    EXPECT_EQ(resident(), (Slots{{5, at(5)}, {7, at(7)}}));
    EXPECT_EQ(call(sym::resource_use_drop, 9), 0u);

    EXPECT_EQ(call(sym::resource_use_release_all), 1u);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{at(6), at(7), at(5)})) << "last first";
    EXPECT_TRUE(uses().empty());
    EXPECT_EQ(get16(rt::use_ids), 0);
    EXPECT_TRUE(resident().empty());
}

// The use table keeps a zero entry after its last one, so 255 entries fit;
// a further counted registration is entered in the slot table only.
TEST_F(ResourceTest, UseTableStopsAt255Entries) {
    for (uint32_t i = 0; i < 255; i++) call(sym::resource_register_counted, 1 + i, 0x80400000 + i);
    EXPECT_EQ(get16(rt::use_count), 255);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::resource_register_counted, 300, 0x80500000), 1u);
    expect_only_changed(before, {});  // the slot table is full as well
    EXPECT_EQ(get16(rt::use_count), 255);
    EXPECT_EQ(get16(rt::use_ids + 255 * 2), 0);
    EXPECT_EQ(get16(rt::use_counts), 1) << "the counts beside the ids are intact";
}

}  // namespace
}  // namespace files_test
