// Display objects: draw-list order, type records and their pools, process
// chains, replacement, search and the type init switch.
#include <gtest/gtest.h>

#include <cstdio>

#include "boot_fixture.h"
#include "testkit/main_log.h"

namespace boot_process_test {
namespace {

class DisplayObjectTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        init_pools(8, 30, 2, 6, 3);
        proc_ = create_root(process_desc(1, 0));
    }
    uint32_t create_under(uint32_t parent, uint32_t desc, uint32_t process = 0) {
        return call(sym::object_create_under, {process != 0 ? process : proc_, parent, desc});
    }
    uint32_t used(uint32_t map_word, uint32_t count) const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; i++) n += get8(get32(map_word) + i);
        return n;
    }
    uint32_t proc_ = 0;
};

TEST_F(DisplayObjectTest, RootListIsSortedHighestFirstWithEqualsInCreationOrder) {
    const uint32_t ten = create_object(proc_, object_desc(1, 10, 6));
    const uint32_t top1 = create_object(proc_, object_desc(2, 0xFFFFFFFF, 6));
    const uint32_t top2 = create_object(proc_, object_desc(3, 0xFFFFFFFF, 6));
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{top1, top2, ten}));
    EXPECT_EQ(get32(top1 + dob::prev), sym::root_object_sentinel);
    EXPECT_EQ(get32(ten + dob::prev), top2);
    for (uint32_t o : {ten, top1, top2}) EXPECT_EQ(get32(o + dob::parent), 0u);
    // The process chain keeps creation order.
    EXPECT_EQ(process_objects(proc_), (std::vector<uint32_t>{ten, top1, top2}));
    EXPECT_EQ(get32(top1 + dob::process_prev), ten);
    EXPECT_EQ(get32(ten + dob::process_prev), 0u);
    EXPECT_EQ(get32(top2 + dob::process), proc_);
}

TEST_F(DisplayObjectTest, TypeSwitchStoresTheDescriptorAndRunsTheTypeInit) {
    const uint32_t o = create_object(proc_, object_desc(0xABCD1234, 77, 9, 0x8001, 0x80250000));
    ASSERT_NE(o, 0u);
    EXPECT_EQ(get16(o + dob::id), 0x1234u);
    EXPECT_EQ(get32(o + dob::priority), 77u);
    EXPECT_EQ(get16(o + dob::group_mask), 0x8001u);
    EXPECT_EQ(get16(o + dob::type), 9u);
    EXPECT_EQ(get32(o + dob::matrix), 0u);
    ASSERT_EQ(type_init_fakes_[9]->count(), 1u);
    EXPECT_EQ(type_init_fakes_[9]->call().a[0], o);
    EXPECT_EQ(type_init_fakes_[9]->call().a[1], 0x80250000u);
    // Types outside 1..13 get a model record and no init.
    const uint32_t odd = create_object(proc_, object_desc(5, 1, 14));
    ASSERT_NE(odd, 0u);
    EXPECT_NE(get32(odd + dob::model), 0u);
    for (uint32_t t = 1; t <= 13; t++) EXPECT_EQ(type_init_fakes_[t]->count(), t == 9 ? 1u : 0u) << t;
}

TEST_F(DisplayObjectTest, TypeRecordsComeFromTheirPoolsAndGoBack) {
    const uint32_t slot_obj = create_object(proc_, object_desc(1, 1, 12));
    const uint32_t model_obj = create_object(proc_, object_desc(2, 1, 6));
    EXPECT_EQ(get32(slot_obj + dob::model), 0u);
    EXPECT_EQ(get32(slot_obj + dob::slot), get32(sw::kSlotRecordPool));
    EXPECT_EQ(get32(model_obj + dob::slot), 0u);
    EXPECT_EQ(get32(model_obj + dob::model), get32(sw::kModelRecordPool));
    const uint32_t second_slot = create_object(proc_, object_desc(3, 1, 13));
    EXPECT_EQ(get32(second_slot + dob::slot), get32(sw::kSlotRecordPool) + game::boot::slot_record::size);
    EXPECT_EQ(used(sw::kSlotRecordUseMap, 3), 2u);
    call(sym::object_destroy, {slot_obj});
    EXPECT_EQ(get8(get32(sw::kSlotRecordUseMap)), 0u);
    EXPECT_EQ(get8(get32(sw::kSlotRecordUseMap) + 1), 1u);
    EXPECT_EQ(get32(slot_obj + dob::slot), 0u);
    // The freed slot is the first one handed out again.
    const uint32_t again = create_object(proc_, object_desc(4, 1, 12));
    EXPECT_EQ(get32(again + dob::slot), get32(sw::kSlotRecordPool));
}

TEST_F(DisplayObjectTest, ExhaustedRecordPoolMakesCreateFailWithoutATrace) {
    for (int i = 0; i < 6; i++) ASSERT_NE(create_object(proc_, object_desc(i, 1, 6)), 0u);
    const uint32_t parent = root_objects().front();
    const size_t free_before = free_count(sw::kObjectFreeList);
    const uint32_t d = object_desc(9, 5, 6);
    const uint32_t d2 = object_desc(9, 5, 7);
    const auto before = snapshot();
    EXPECT_EQ(create_object(proc_, d), 0u);
    EXPECT_EQ(call(sym::object_create_with_priority, {proc_, d2, 3}), 0u);
    EXPECT_EQ(create_under(parent, d), 0u);
    EXPECT_EQ(free_count(sw::kObjectFreeList), free_before);
    EXPECT_EQ(root_objects().size(), 6u);
    EXPECT_EQ(children(parent).size(), 0u);
    EXPECT_EQ(process_objects(proc_).size(), 6u);
    // Only the records that went back to the free list were touched.
    std::vector<std::pair<uint32_t, uint32_t>> allowed{{get32(sw::kObjectFreeList), get32(sw::kObjectFreeList) + 52}};
    expect_only_changed(before, allowed);
}

TEST_F(DisplayObjectTest, ExhaustedObjectPoolMakesCreateFail) {
    init_pools(4, 2, 1, 4, 1);
    const uint32_t p = create_root(process_desc(1, 0));
    EXPECT_NE(create_object(p, object_desc(1, 1, 6)), 0u);
    EXPECT_NE(create_object(p, object_desc(2, 1, 6)), 0u);
    EXPECT_EQ(create_object(p, object_desc(3, 1, 6)), 0u);
    EXPECT_EQ(create_under(root_objects().front(), object_desc(4, 1, 6), p), 0u);
    EXPECT_EQ(used(sw::kModelRecordUseMap, 4), 2u);
}

TEST_F(DisplayObjectTest, CreateUnderBuildsSortedChildListsAndKeepsTheParent) {
    const uint32_t parent = create_object(proc_, object_desc(1, 5, 6));
    const uint32_t first = create_under(parent, object_desc(2, 3, 6));
    EXPECT_EQ(get32(parent + dob::first_child), first);
    EXPECT_EQ(get32(first + dob::parent), parent);
    EXPECT_EQ(get32(first + dob::prev), 0u);
    const uint32_t high = create_under(parent, object_desc(3, 8, 6));
    const uint32_t low = create_under(parent, object_desc(4, 3, 6));
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{high, first, low}));
    for (uint32_t o : {high, first, low}) {
        EXPECT_EQ(get32(o + dob::parent), parent);
        EXPECT_EQ(get32(o + dob::process), proc_);
    }
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{parent}));
}

TEST_F(DisplayObjectTest, CreateWithPriorityLinksByTheArgumentButStoresTheDescriptors) {
    const uint32_t a = create_object(proc_, object_desc(1, 5, 6));
    const uint32_t b = call(sym::object_create_with_priority_forward, {proc_, object_desc(2, 1, 6), 9});
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{b, a}));
    EXPECT_EQ(get32(b + dob::priority), 1u);
    // Later links compare with the stored priority (1), so c (7) goes before b.
    const uint32_t c = call(sym::object_create_forward, {proc_, object_desc(3, 7, 6)});
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{c, b, a}));
}

TEST_F(DisplayObjectTest, ListObjectsFillsTheArrayAndLeavesItWhenEmpty) {
    put32(sym::process_object_list, 0xDEADBEEF);
    EXPECT_EQ(call(sym::process_list_objects, {proc_}), 0u);
    EXPECT_EQ(get32(sym::process_object_list), 0xDEADBEEFu);
    const uint32_t a = create_object(proc_, object_desc(1, 1, 6));
    const uint32_t b = create_object(proc_, object_desc(2, 9, 6));
    put32(sym::process_object_list + 8, 0x12345678);
    EXPECT_EQ(call(sym::process_list_objects, {proc_}), 2u);
    EXPECT_EQ(get32(sym::process_object_list), a);
    EXPECT_EQ(get32(sym::process_object_list + 4), b);
    EXPECT_EQ(get32(sym::process_object_list + 8), 0x12345678u);
}

TEST_F(DisplayObjectTest, ListObjectsNeverRunsPastTheList) {
    init_pools(2, 120, 1, 120, 1);
    const uint32_t p = create_root(process_desc(1, 0));
    for (int i = 0; i < 110; i++) ASSERT_NE(create_object(p, object_desc(i, 1, 6)), 0u);
    put32(sym::process_object_list + 4 * sw::kProcessObjectListEntries, 0x5A5A5A5A);
    EXPECT_EQ(call(sym::process_list_objects, {p}), sw::kProcessObjectListEntries);
    EXPECT_EQ(get32(sym::process_object_list + 4 * sw::kProcessObjectListEntries), 0x5A5A5A5Au);
}

// A process that owns more objects than the list holds: the list gets the
// first ones and the loss goes to the main log once per process (a record
// handed out again is a new process).
TEST_F(DisplayObjectTest, ListOverflowIsLoggedOncePerProcess) {
    const testkit::MainLogInFolder log("qv_list_overflow");
    auto log_lines = [&](uint32_t process) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X", process);
        return log.lines_with({"process_list_objects", name});
    };

    init_pools(3, 260, 1, 260, 1);
    const uint32_t p = create_root(process_desc(1, 0));
    const uint32_t q = create_root(process_desc(2, 0));
    for (int i = 0; i < 100; i++) ASSERT_NE(create_object(p, object_desc(i, 1, 6)), 0u);
    EXPECT_EQ(call(sym::process_list_objects, {p}), 100u);
    EXPECT_EQ(log_lines(p), 0);  // exactly full is no loss
    for (int i = 0; i < 5; i++) ASSERT_NE(create_object(p, object_desc(i, 1, 6)), 0u);
    for (int i = 0; i < 101; i++) ASSERT_NE(create_object(q, object_desc(i, 1, 6)), 0u);
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(call(sym::process_list_objects, {p}), 100u);
        EXPECT_EQ(call(sym::process_list_objects, {q}), 100u);
    }
    EXPECT_EQ(log_lines(p), 1);
    EXPECT_EQ(log_lines(q), 1);
    call(sym::process_destroy, {p});
    const uint32_t again = create_root(process_desc(3, 0));
    ASSERT_EQ(again, p);
    for (int i = 0; i < 101; i++) ASSERT_NE(create_object(again, object_desc(i, 1, 6)), 0u);
    EXPECT_EQ(call(sym::process_list_objects, {again}), 100u);
    EXPECT_EQ(log_lines(p), 2);
}

TEST_F(DisplayObjectTest, SetPriorityResortsAndIgnoresAnOnlyChild) {
    const uint32_t parent = create_object(proc_, object_desc(1, 5, 6));
    const uint32_t only = create_under(parent, object_desc(2, 3, 6));
    const auto before = snapshot();
    call(sym::object_set_priority, {only, 99});
    expect_only_changed(before, {});
    const uint32_t a = create_object(proc_, object_desc(3, 5, 6));
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{parent, a}));
    call(sym::object_set_priority, {a, 6});
    EXPECT_EQ(root_objects(), (std::vector<uint32_t>{a, parent}));
    EXPECT_EQ(get32(a + dob::prev), sym::root_object_sentinel);
    EXPECT_EQ(get32(a + dob::priority), 6u);
}

TEST_F(DisplayObjectTest, DestroyTakesDescendantsOfOtherProcessesOutOfTheirChains) {
    const uint32_t other = create_root(process_desc(2, 0));
    const uint32_t mine_first = create_object(other, object_desc(9, 1, 6));
    const uint32_t parent = create_object(proc_, object_desc(1, 5, 6));
    const uint32_t foreign_child = create_under(parent, object_desc(2, 3, 6), other);
    const uint32_t grandchild = create_under(foreign_child, object_desc(3, 3, 12), proc_);
    const uint32_t mine_last = create_object(other, object_desc(4, 1, 6));
    EXPECT_EQ(process_objects(other), (std::vector<uint32_t>{mine_first, foreign_child, mine_last}));
    const size_t free_before = free_count(sw::kObjectFreeList);
    call(sym::object_destroy, {parent});
    EXPECT_EQ(process_objects(other), (std::vector<uint32_t>{mine_first, mine_last}));
    EXPECT_TRUE(process_objects(proc_).empty());
    EXPECT_EQ(free_count(sw::kObjectFreeList), free_before + 3);
    EXPECT_EQ(used(sw::kSlotRecordUseMap, 3), 0u);
    EXPECT_EQ(used(sw::kModelRecordUseMap, 6), 2u);
    EXPECT_EQ(get32(grandchild + dob::model) | get32(grandchild + dob::slot), 0u);
}

TEST_F(DisplayObjectTest, ReplaceKeepsTheChainPlace) {
    const uint32_t first = create_object(proc_, object_desc(1, 1, 6));
    const uint32_t second = create_object(proc_, object_desc(2, 1, 6));
    const uint32_t third = create_object(proc_, object_desc(3, 1, 6));
    const uint32_t fresh = call(sym::object_replace, {second, object_desc(4, 1, 6)});
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(process_objects(proc_), (std::vector<uint32_t>{first, fresh, third}));
    EXPECT_EQ(get32(third + dob::process_prev), fresh);
    EXPECT_EQ(get32(fresh + dob::process_prev), first);
    // The first object replaced goes first again; a child is replaced under its parent.
    const uint32_t head = call(sym::object_replace, {first, object_desc(5, 1, 6)});
    EXPECT_EQ(process_objects(proc_), (std::vector<uint32_t>{head, fresh, third}));
    EXPECT_EQ(get32(proc_ + pr::first_object), head);
    const uint32_t kid = create_under(third, object_desc(6, 1, 6));
    const uint32_t kid2 = call(sym::object_replace, {kid, object_desc(7, 1, 6)});
    EXPECT_EQ(get32(kid2 + dob::parent), third);
    EXPECT_EQ(children(third), (std::vector<uint32_t>{kid2}));
}

TEST_F(DisplayObjectTest, ReplaceLinksOnlyToObjectsThatSurvive) {
    // Chain: a, kid (a child object of old), old, b. Replacing old frees kid
    // too; the new object goes after a, the nearest survivor before old.
    const uint32_t a = create_object(proc_, object_desc(1, 1, 6));
    const uint32_t old = create_object(proc_, object_desc(2, 1, 6));
    const uint32_t kid = create_under(old, object_desc(3, 1, 6));
    const uint32_t b = create_object(proc_, object_desc(4, 1, 6));
    // Move old after kid in the chain: a, kid, old, b.
    put32(a + dob::process_next, kid);
    put32(kid + dob::process_prev, a);
    put32(kid + dob::process_next, old);
    put32(old + dob::process_prev, kid);
    put32(old + dob::process_next, b);
    put32(b + dob::process_prev, old);
    const uint32_t fresh = call(sym::object_replace, {old, object_desc(5, 1, 6)});
    EXPECT_EQ(process_objects(proc_), (std::vector<uint32_t>{a, fresh, b}));
    EXPECT_EQ(get32(b + dob::process_prev), fresh);
}

TEST_F(DisplayObjectTest, ReplaceWhoseCreationFailsReturnsZero) {
    init_pools(2, 4, 1, 1, 0);  // no slot records
    const uint32_t q = create_root(process_desc(1, 0));
    const uint32_t o2 = create_object(q, object_desc(1, 1, 6));
    EXPECT_EQ(call(sym::object_replace, {o2, object_desc(2, 1, 12)}), 0u);
    EXPECT_TRUE(process_objects(q).empty());
    EXPECT_TRUE(root_objects().empty());
}

TEST_F(DisplayObjectTest, FindSearchesInWalkOrderByTheSixteenBitId) {
    const uint32_t a = create_object(proc_, object_desc(0x10005, 9, 6));
    const uint32_t a1 = create_under(a, object_desc(7, 1, 6));
    const uint32_t b = create_object(proc_, object_desc(7, 1, 6));
    EXPECT_EQ(call(sym::object_find_by_id, {7}), a1);
    EXPECT_EQ(call(sym::object_find_by_id, {5}), a);
    EXPECT_EQ(call(sym::object_find_by_id, {0x10005}), 0u);
    EXPECT_EQ(call(sym::object_find_by_id, {0}), sym::root_object_sentinel);
    EXPECT_EQ(call(sym::object_find_in_tree, {7, b}), b);
}

TEST_F(DisplayObjectTest, DeepObjectTreesAreFreedWhole) {
    init_pools(2, 300, 1, 300, 1);
    const uint32_t p = create_root(process_desc(1, 0));
    const uint32_t top = create_object(p, object_desc(1, 1, 6));
    uint32_t node = top;
    for (int level = 0; level < 130; level++) {
        const uint32_t down = create_under(node, object_desc(2, 9, 6), p);
        ASSERT_NE(create_under(node, object_desc(3, 1, 6), p), 0u);
        node = down;
    }
    EXPECT_EQ(free_count(sw::kObjectFreeList), 300u - 261u);
    call(sym::object_destroy, {top});
    EXPECT_EQ(free_count(sw::kObjectFreeList), 300u);
    EXPECT_EQ(used(sw::kModelRecordUseMap, 300), 0u);
    EXPECT_TRUE(process_objects(p).empty());
}

}  // namespace
}  // namespace boot_process_test
