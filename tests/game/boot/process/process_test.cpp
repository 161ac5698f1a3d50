// The process tree: pools, sibling order, the per-frame walk with handlers
// that change the tree while it runs, searches and counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "boot/process/model_record.h"
#include "boot/text/heap.h"
#include "boot_fixture.h"

namespace boot_process_test {
namespace {

class ProcessTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        init_pools(20, 20, 4, 8, 8);
    }
    void run_all() { call(sym::process_run_all); }
    void destroy(uint32_t p) { call(sym::process_destroy, {p}); }
};

TEST_F(ProcessTest, SystemInitChainsThePoolsAndEmptiesTheTrees) {
    EXPECT_EQ(get32(sym::process_ready_marker), sw::kReadyMagic);
    EXPECT_EQ(get16(sym::process_pool_count), 20u);
    EXPECT_EQ(get8(sym::run_abort_flag), 1u);
    EXPECT_EQ(free_count(sw::kProcessFreeList), 20u);
    EXPECT_EQ(free_count(sw::kObjectFreeList), 20u);
    // Free records are chained in address order.
    EXPECT_EQ(get32(get32(sw::kProcessFreeList)), get32(sw::kProcessFreeList) + pr::size);
    EXPECT_EQ(get16(sw::kModelRecordCount), 8u);
    EXPECT_EQ(get16(sw::kSlotRecordCount), 8u);
    EXPECT_EQ(get16(sw::kMatricesPerBuffer), 4u);
    EXPECT_NE(get32(sw::kMatrixBuffer0), 0u);
    EXPECT_EQ(get32(sw::kMatrixBuffer1), get32(sw::kMatrixBuffer0) + 4 * 64);
    EXPECT_EQ(call(sym::process_capacity), 20u);
    EXPECT_EQ(call(sym::process_count_free), 20u);
    EXPECT_EQ(call(sym::process_count_used), 0u);
    EXPECT_TRUE(root_processes().empty());
}

// The pools come from the game heap itself, at the start-up counts and at
// those of every mode, over the heap area of a mode bootstrap: every pool is
// in the area, none overlaps another, and a re-initialised heap gives a fresh
// set of pools that a process tree runs on.
TEST_F(ProcessTest, PoolsFromTheGameHeapAtEveryModeSize) {
    register_function_override(sym::heap_alloc, game::boot::heap_alloc);
    register_function_override(sym::heap_free, game::boot::heap_free);
    put32(sym::heap_align_mask, 7);
    constexpr uint32_t kArea = game::sections::file_9.ram, kAreaEnd = 0x8038F800;
    struct Counts {
        uint32_t processes, objects, matrices, models, slots;
    };
    for (const Counts& c : {Counts{10, 100, 10, 10, 10}, Counts{10, 20, 20, 20, 20}, Counts{100, 200, 400, 200, 100},
                            Counts{100, 300, 400, 200, 300}, Counts{150, 500, 400, 250, 300}}) {
        SCOPED_TRACE(c.objects);
        call(sym::heap_init, {kArea, kAreaEnd - kArea});
        init_pools(c.processes, c.objects, c.matrices, c.models, c.slots);
        EXPECT_EQ(call(sym::process_capacity), c.processes);
        EXPECT_EQ(call(sym::process_count_free), c.processes);
        EXPECT_EQ(free_count(sw::kObjectFreeList), c.objects);
        EXPECT_EQ(get16(sw::kModelRecordCount), c.models);
        EXPECT_EQ(get16(sw::kSlotRecordCount), c.slots);
        const std::vector<std::pair<uint32_t, uint32_t>> blocks = {
            {get32(sw::kProcessFreeList), c.processes * pr::size},
            {get32(sw::kObjectFreeList), c.objects * dob::size},
            {get32(sw::kModelRecordPool), c.models * game::boot::model_record::size},
            {get32(sw::kModelRecordUseMap), c.models},
            {get32(sw::kSlotRecordPool), c.slots * game::boot::slot_record::size},
            {get32(sw::kSlotRecordUseMap), c.slots},
            {get32(sw::kMatrixBuffer0), c.matrices * 64},
            {get32(sw::kMatrixBuffer1), c.matrices * 64},
        };
        for (size_t i = 0; i < blocks.size(); i++) {
            const auto [a, n] = blocks[i];
            EXPECT_GE(a, kArea) << i;
            EXPECT_LE(a + n, kAreaEnd) << i;
            for (size_t j = 0; j < i; j++) {
                EXPECT_TRUE(a + n <= blocks[j].first || blocks[j].first + blocks[j].second <= a) << i << " " << j;
            }
        }
        for (uint32_t i = 0; i < c.models; i++) ASSERT_EQ(get8(get32(sw::kModelRecordUseMap) + i), 0u);
        for (uint32_t i = 0; i < c.slots; i++) ASSERT_EQ(get8(get32(sw::kSlotRecordUseMap) + i), 0u);

        const uint32_t h = handler();
        const uint32_t p = create_root(process_desc(1, 1, h));
        const uint32_t kid = create_child(p, process_desc(2, 1, h));
        ASSERT_NE(create_object(kid, object_desc(3, 1, 12)), 0u);
        events_.clear();
        run_all();
        EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{p, kid}));
        destroy(p);
        EXPECT_EQ(call(sym::process_count_free), c.processes);
        EXPECT_EQ(free_count(sw::kObjectFreeList), c.objects);
        desc_count_ = 0;
    }
}

TEST_F(ProcessTest, CountsAreZeroBeforeThePoolsExist) {
    put32(sym::process_ready_marker, 0);
    EXPECT_EQ(call(sym::process_capacity), 0u);
    EXPECT_EQ(call(sym::process_count_free), 0u);
    EXPECT_EQ(call(sym::process_count_used), 0u);
}

TEST_F(ProcessTest, CreateFillsTheRecordFromTheDescriptor) {
    const uint32_t free_head = get32(sw::kProcessFreeList);
    // Dirty the record first: creation must clear the work area and flags.
    for (uint32_t i = 0; i < pr::size; i += 4) put32(free_head + i, 0xA5A5A5A5);
    put32(sw::kProcessFreeList, free_head);
    put32(free_head, 0);  // keep the free list short but valid
    const uint32_t p = create_root(process_desc(0x1234, 7, 0x80200000, 0x80200010, 0x80200020));
    ASSERT_EQ(p, free_head);
    EXPECT_EQ(get32(p + pr::id), 0x1234u);
    EXPECT_EQ(get32(p + pr::priority), 7u);
    EXPECT_EQ(get32(p + pr::first_handler), 0x80200000u);
    EXPECT_EQ(get32(p + pr::main_handler), 0x80200010u);
    EXPECT_EQ(get32(p + pr::last_handler), 0x80200020u);
    EXPECT_EQ(get32(p + pr::first_object), 0u);
    EXPECT_EQ(get32(p + pr::first_child), 0u);
    EXPECT_EQ(get32(p + pr::parent), 0u);
    EXPECT_EQ(get32(p + pr::prev), sym::root_process_sentinel);
    EXPECT_EQ(get16(p + pr::flags), 0u);
    EXPECT_EQ(get16(p + pr::unused_2a), 0xA5A5u);  // not the engine core's
    for (uint32_t i = 0; i < pr::work_size; i++) ASSERT_EQ(get8(p + pr::work + i), 0u) << i;
    // The pool is now empty.
    EXPECT_EQ(create_root(process_desc(1, 1)), 0u);
    EXPECT_EQ(create_child(p, process_desc(1, 1)), 0u);
}

struct OrderCase {
    const char* name;
    std::vector<uint32_t> priorities;  // in creation order
    std::vector<int> expected;         // creation indices in list order
};

class SiblingOrderTest : public ProcessTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SiblingOrderTest, ChildrenAndRootsRunHighestFirstAndEqualsInCreationOrder) {
    const auto& c = GetParam();
    const uint32_t parent = create_root(process_desc(1, 0));
    std::vector<uint32_t> kids, roots;
    for (uint32_t prio : c.priorities) kids.push_back(create_child(parent, process_desc(2, prio, handler())));
    for (uint32_t prio : c.priorities) roots.push_back(create_root(process_desc(3, prio)));
    std::vector<uint32_t> want_kids, want_roots{parent};
    for (int i : c.expected) want_kids.push_back(kids[i]);
    EXPECT_EQ(children(parent), want_kids);
    // The roots include the parent (priority 0) created first.
    std::vector<std::pair<uint32_t, int>> all{{0u, -1}};
    for (size_t i = 0; i < roots.size(); i++) all.push_back({c.priorities[i], static_cast<int>(i)});
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first > b.first; });
    want_roots.clear();
    for (auto& [prio, i] : all) want_roots.push_back(i < 0 ? parent : roots[i]);
    EXPECT_EQ(root_processes(), want_roots);

    run_all();
    EXPECT_EQ(ran_processes(), want_kids);
    // Links agree in both directions.
    for (size_t i = 0; i < want_kids.size(); i++) {
        EXPECT_EQ(get32(want_kids[i] + pr::prev), i == 0 ? 0u : want_kids[i - 1]);
        EXPECT_EQ(get32(want_kids[i] + pr::parent), parent);
    }
    EXPECT_EQ(get32(want_roots[0] + pr::prev), sym::root_process_sentinel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiblingOrderTest,
    ::testing::Values(OrderCase{"five_five_nine", {5, 5, 9}, {2, 0, 1}},
                      OrderCase{"all_equal", {3, 3, 3, 3}, {0, 1, 2, 3}}, OrderCase{"descending", {9, 5, 1}, {0, 1, 2}},
                      OrderCase{"ascending", {1, 5, 9}, {2, 1, 0}},
                      OrderCase{"unsigned_top", {0x80000000u, 0xFFFFFFFFu, 1, 0xFFFFFFFFu}, {1, 3, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessTest, WalkIsPreOrderWithAllThreeHandlersBeforeTheChildren) {
    const uint32_t a = create_root(process_desc(1, 10));
    const uint32_t b = create_root(process_desc(2, 5));
    const uint32_t h1 = handler(), h2 = handler(), h3 = handler();
    for (uint32_t p : {a, b}) {
        put32(p + pr::first_handler, h1);
        put32(p + pr::main_handler, h2);
        put32(p + pr::last_handler, h3);
    }
    const uint32_t a1 = create_child(a, process_desc(3, 1, h2));
    const uint32_t a1x = create_child(a1, process_desc(4, 1, h2));
    const uint32_t a2 = create_child(a, process_desc(5, 0, h2));
    run_all();
    const std::vector<Event> want{{h1, a}, {h2, a}, {h3, a}, {h2, a1}, {h2, a1x}, {h2, a2}, {h1, b}, {h2, b}, {h3, b}};
    EXPECT_EQ(events_, want);
    EXPECT_EQ(get32(sym::run_current_process), 0u);
    EXPECT_EQ(get8(sym::run_abort_flag), 0u);
}

TEST_F(ProcessTest, DisabledHandlerWordsAreSkipped) {
    const uint32_t h1 = handler(), h3 = handler();
    for (uint32_t disabled : {0u, 0x80800000u, h1 | 0x00800000u}) {
        events_.clear();
        put32(sym::root_process_sentinel, 0);
        init_pools(4, 4, 1, 1, 1);
        const uint32_t p = create_root(process_desc(1, 1, h1, disabled, h3));
        const uint32_t q = create_root(process_desc(2, 0, h1));
        run_all();
        EXPECT_EQ(events_, (std::vector<Event>{{h1, p}, {h3, p}, {h1, q}})) << std::hex << disabled;
    }
}

TEST_F(ProcessTest, ChildCreatedInAHandlerRunsInTheSameWalkAfterTheParent) {
    const uint32_t child_main = handler();
    const uint32_t last = handler();
    uint32_t created = 0;
    const uint32_t parent_main =
        handler([&](uint32_t p) { created = create_child(p, process_desc(9, 0, child_main)); });
    const uint32_t p = create_root(process_desc(1, 5, 0, parent_main, last));
    const uint32_t next = create_root(process_desc(2, 1, handler()));
    run_all();
    ASSERT_NE(created, 0u);
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{p, p, created, next}));
    EXPECT_EQ(events_[1].handler, last);
}

TEST_F(ProcessTest, SiblingCreatedRightAfterTheRunningProcessRunsInTheSameWalk) {
    uint32_t created = 0;
    const uint32_t h = handler([&](uint32_t) {
        if (created == 0) created = create_root(process_desc(9, 5, handler()));
    });
    const uint32_t a = create_root(process_desc(1, 5, h));
    const uint32_t b = create_root(process_desc(2, 1, handler()));
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{a, created, b}));
}

TEST_F(ProcessTest, ProcessThatDestroysItselfStopsItsHandlersAndTheWalkGoesOn) {
    const uint32_t self_destroy = handler([&](uint32_t p) { destroy(p); });
    const uint32_t main = handler(), last = handler(), child_h = handler(), next_h = handler();
    const uint32_t a = create_root(process_desc(1, 5, self_destroy, main, last));
    create_child(a, process_desc(2, 0, child_h));
    const uint32_t b = create_root(process_desc(3, 1, next_h));
    run_all();
    EXPECT_EQ(events_, (std::vector<Event>{{self_destroy, a}, {next_h, b}}));
    EXPECT_EQ(free_count(sw::kProcessFreeList), 19u);  // a and its child came back
}

// Freeing leaves a record's previous-sibling and parent links as they were
// (game code reads them after a destroy); the walk still never runs a record
// that a handler freed, children included, and the record comes back whole.
TEST_F(ProcessTest, FreedRecordsKeepTheirLinksAndAreNotRun) {
    const uint32_t parent = create_root(process_desc(1, 9, handler()));
    const uint32_t a = create_child(parent, process_desc(2, 5, handler()));
    uint32_t b = 0;
    const uint32_t kill_b = handler([&](uint32_t) { destroy(b); });
    b = create_child(parent, process_desc(3, 4, handler()));
    const uint32_t b_kid = create_child(b, process_desc(4, 0, handler()));
    call(sym::process_set_first_handler, {a, kill_b});
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{parent, a}));
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{a}));
    EXPECT_EQ(get32(b + pr::prev), a);
    EXPECT_EQ(get32(b + pr::parent), parent);
    EXPECT_EQ(get32(b_kid + pr::prev), 0u);
    EXPECT_EQ(get32(b_kid + pr::parent), b);
    EXPECT_EQ(free_count(sw::kProcessFreeList), 18u);
    // Both records are handed out again and run as live processes.
    events_.clear();
    const uint32_t again = create_root(process_desc(5, 1, handler()));
    const uint32_t again_kid = create_child(again, process_desc(6, 1, handler()));
    EXPECT_EQ((std::vector<uint32_t>{again, again_kid}), (std::vector<uint32_t>{b_kid, b}));
    call(sym::process_set_first_handler, {a, 0});
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{parent, again, again_kid}));
}

TEST_F(ProcessTest, GotoInTheFirstHandlerSelectsTheMainHandlerOfThisFrame) {
    const uint32_t old_main = handler(), new_main = handler();
    const uint32_t first = handler([&](uint32_t p) { call(sym::process_goto, {p, new_main}); });
    const uint32_t p = create_root(process_desc(1, 1, first, old_main));
    run_all();
    EXPECT_EQ(events_, (std::vector<Event>{{first, p}, {new_main, p}}));
    EXPECT_EQ(get32(p + pr::main_handler), new_main);
}

TEST_F(ProcessTest, PausedProcessIsFrozenButItsChildrenRun) {
    const uint32_t h = handler();
    const uint32_t a = create_root(process_desc(1, 5, h, h, h));
    put16(a + pr::flags, pr::flag_pausable);
    const uint32_t kid = create_child(a, process_desc(2, 0, h));
    const uint32_t frozen_kid = create_child(a, process_desc(3, 0, h));
    put16(frozen_kid + pr::flags, pr::flag_pausable | 0x10);
    const uint32_t grandkid = create_child(frozen_kid, process_desc(4, 0, h));
    put32(sym::pause_word, 1);
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{kid, grandkid}));
    events_.clear();
    put32(sym::pause_word, 2);  // only bit 0 pauses
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{a, a, a, kid, frozen_kid, grandkid}));
}

TEST_F(ProcessTest, ModeBootstrapInAHandlerEndsTheWalkAndTheNextFrameRunsTheNewTree) {
    uint32_t fresh = 0;
    const uint32_t fresh_h = handler();
    const uint32_t bootstrap = handler([&](uint32_t) {
        init_pools(10, 10, 1, 1, 1);
        fresh = create_root(process_desc(7, 0, fresh_h));
        put32(sym::run_current_process, fresh);
    });
    const uint32_t later = handler();
    const uint32_t a = create_root(process_desc(1, 5, bootstrap, later, later));
    create_root(process_desc(2, 1, later));
    run_all();
    EXPECT_EQ(events_, (std::vector<Event>{{bootstrap, a}}));
    events_.clear();
    run_all();
    EXPECT_EQ(events_, (std::vector<Event>{{fresh_h, fresh}}));
}

TEST_F(ProcessTest, DestroyingTheNextSiblingInAHandlerSkipsIt) {
    uint32_t b = 0;
    const uint32_t h = handler([&](uint32_t) { destroy(b); });
    const uint32_t a = create_root(process_desc(1, 9, h));
    b = create_root(process_desc(2, 5, handler()));
    const uint32_t c = create_root(process_desc(3, 1, handler()));
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{a, c}));
}

TEST_F(ProcessTest, RaisingTheSavedNextSiblingBelowTheRestKeepsTheWalkOnTheList) {
    // a (10), b (5), c (1): a's handler moves b to the end; the walk goes on
    // with c and then reaches b.
    uint32_t b = 0;
    const uint32_t h = handler([&](uint32_t) { call(sym::process_set_priority, {b, 0}); });
    const uint32_t a = create_root(process_desc(1, 10, h));
    b = create_root(process_desc(2, 5, handler()));
    const uint32_t c = create_root(process_desc(3, 1, handler()));
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{a, c, b}));
    EXPECT_EQ(root_processes(), (std::vector<uint32_t>{a, c, b}));
}

TEST_F(ProcessTest, HandlerThatFreesAnAncestorOrAWaitingSiblingNeverRunsAFreedRecord) {
    // Tree: a (children c1, c2) then b. c1's handler destroys a: c1's own
    // remaining handlers and c2 are freed with it; b still runs.
    const uint32_t later = handler();
    uint32_t a = 0;
    const uint32_t kill_parent = handler([&](uint32_t) { destroy(a); });
    a = create_root(process_desc(1, 9, handler()));
    const uint32_t c1 = create_child(a, process_desc(2, 5, kill_parent, later, later));
    create_child(c1, process_desc(3, 0, later));
    create_child(a, process_desc(4, 1, later));
    const uint32_t b = create_root(process_desc(5, 1, handler()));
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{a, c1, b}));
    EXPECT_EQ(free_count(sw::kProcessFreeList), 19u);

    // A handler that destroys the sibling of its parent that waits on the
    // walk stack: the walk ends instead of running the freed record.
    events_.clear();
    put32(sym::root_process_sentinel, 0);
    init_pools(20, 20, 1, 1, 1);
    uint32_t waiting = 0;
    const uint32_t kill_waiting = handler([&](uint32_t) { destroy(waiting); });
    const uint32_t p = create_root(process_desc(1, 9, handler()));
    const uint32_t kid = create_child(p, process_desc(2, 0, kill_waiting));
    waiting = create_root(process_desc(3, 1, handler()));
    run_all();
    EXPECT_EQ(ran_processes(), (std::vector<uint32_t>{p, kid}));
}

TEST_F(ProcessTest, FindReturnsTheFirstMatchInWalkOrder) {
    const uint32_t a = create_root(process_desc(1, 9));
    const uint32_t a1 = create_child(a, process_desc(7, 5));
    const uint32_t b = create_root(process_desc(7, 1));
    const uint32_t b1 = create_child(b, process_desc(8, 1));
    EXPECT_EQ(call(sym::process_find_by_id, {7}), a1);
    EXPECT_EQ(call(sym::process_find_by_id, {8}), b1);
    EXPECT_EQ(call(sym::process_find_by_id, {0}), sym::root_process_sentinel);
    EXPECT_EQ(call(sym::process_find_by_id, {99}), 0u);
    // From a start node: itself, its children, then its following siblings.
    EXPECT_EQ(call(sym::process_find_in_tree, {7, b}), b);
    EXPECT_EQ(call(sym::process_find_in_tree, {1, b}), 0u);
    EXPECT_EQ(call(sym::process_find_in_tree, {8, a}), b1);
}

TEST_F(ProcessTest, SetPriorityResortsAndLeavesALoneChildAlone) {
    const uint32_t parent = create_root(process_desc(1, 0));
    const uint32_t only = create_child(parent, process_desc(2, 5));
    call(sym::process_set_priority, {only, 99});
    EXPECT_EQ(get32(only + pr::priority), 5u);

    const uint32_t x = create_child(parent, process_desc(3, 5));
    const uint32_t y = create_child(parent, process_desc(4, 1));
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{only, x, y}));
    call(sym::process_set_priority, {y, 5});  // after its equals
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{only, x, y}));
    call(sym::process_set_priority, {y, 6});
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{y, only, x}));
    EXPECT_EQ(get32(y + pr::prev), 0u);
    call(sym::process_set_priority, {y, 0});
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{only, x, y}));
    EXPECT_EQ(get32(parent + pr::first_child), only);
}

TEST_F(ProcessTest, ReplaceCreatesInTheSameParentOrAsARoot) {
    const uint32_t parent = create_root(process_desc(1, 0));
    const uint32_t kid = create_child(parent, process_desc(2, 5));
    create_child(kid, process_desc(3, 5));
    const uint32_t fresh = call(sym::process_replace, {kid, process_desc(4, 1)});
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(get32(fresh + pr::parent), parent);
    EXPECT_EQ(children(parent), (std::vector<uint32_t>{fresh}));
    EXPECT_EQ(get32(fresh + pr::id), 4u);
    const uint32_t root_again = call(sym::process_replace, {parent, process_desc(5, 1)});
    EXPECT_EQ(root_processes(), (std::vector<uint32_t>{root_again}));
    EXPECT_EQ(call(sym::process_count_used), 1u);
}

TEST_F(ProcessTest, DestroyFreesTheProcessDisplayObjects) {
    const uint32_t p = create_root(process_desc(1, 0));
    for (int i = 0; i < 3; i++) ASSERT_NE(create_object(p, object_desc(i, 1, 6)), 0u);
    EXPECT_EQ(free_count(sw::kObjectFreeList), 17u);
    destroy(p);
    EXPECT_EQ(free_count(sw::kObjectFreeList), 20u);
    EXPECT_TRUE(root_objects().empty());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get8(get32(sw::kModelRecordUseMap) + i), 0u);
}

TEST_F(ProcessTest, DeepTreesBeyondTheWalkStackAreWalkedAndFreedWhole) {
    // 120 levels, each with a sibling waiting: more pending entries than the
    // 100-entry stacks hold.
    init_pools(260, 4, 1, 1, 1);
    const uint32_t h = handler();
    uint32_t node = create_root(process_desc(1, 1, h));
    const uint32_t top = node;
    std::vector<uint32_t> order{node};
    std::vector<uint32_t> pending;
    for (int level = 0; level < 120; level++) {
        const uint32_t down = create_child(node, process_desc(2, 9, h));
        const uint32_t side = create_child(node, process_desc(3, 1, h));
        order.push_back(down);
        pending.push_back(side);
        node = down;
    }
    order.insert(order.end(), pending.rbegin(), pending.rend());
    run_all();
    EXPECT_EQ(ran_processes(), order);
    EXPECT_EQ(call(sym::process_find_by_id, {3}), pending.back());  // the deepest side branch is found first
    destroy(top);
    EXPECT_EQ(free_count(sw::kProcessFreeList), 260u);
}

// Model-based random test: random creates, destroys, re-prioritisations and
// replacements against a host model of the tree; after each step the guest
// tree must equal the model and every record must be either free or live.
TEST_F(ProcessTest, RandomCreateAndDestroyKeepsSiblingsSortedAndLosesNoRecord) {
    constexpr uint32_t kPool = 40;
    init_pools(kPool, 60, 1, 60, 10);
    struct Node {
        uint32_t parent;
        uint32_t priority;
    };
    std::map<uint32_t, Node> model;                     // live process -> parent, priority
    std::map<uint32_t, std::vector<uint32_t>> kids;     // 0 = roots
    std::map<uint32_t, std::vector<uint32_t>> objects;  // process -> its objects
    auto insert_sorted = [&](std::vector<uint32_t>& list, uint32_t p, uint32_t prio) {
        auto it = std::find_if(list.begin(), list.end(), [&](uint32_t q) { return model[q].priority < prio; });
        list.insert(it, p);
    };
    std::function<void(uint32_t)> forget = [&](uint32_t p) {
        for (uint32_t k : std::vector<uint32_t>(kids[p])) forget(k);
        kids.erase(p);
        objects.erase(p);
        model.erase(p);
    };
    auto remove_from_parent = [&](uint32_t p) {
        auto& list = kids[model[p].parent];
        list.erase(std::find(list.begin(), list.end(), p));
    };
    std::mt19937 rng(12345);
    auto pick = [&]() {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        return it->first;
    };
    for (int step = 0; step < 3000; step++) {
        const uint32_t prio = rng() % 4 == 0 ? 0xFFFFFFF0u + rng() % 16 : rng() % 6;
        const int op = static_cast<int>(rng() % 10);
        if (op < 4 || model.empty()) {
            const bool root = model.empty() || rng() % 3 == 0;
            const uint32_t parent = root ? 0 : pick();
            const uint32_t p =
                root ? create_root(process_desc(step, prio)) : create_child(parent, process_desc(step, prio));
            desc_count_ = 0;
            if (model.size() == kPool) {
                ASSERT_EQ(p, 0u);
                continue;
            }
            ASSERT_NE(p, 0u);
            model[p] = {parent, prio};
            insert_sorted(kids[parent], p, prio);
            if (rng() % 2 == 0) {
                const uint32_t o = create_object(p, object_desc(step, prio, rng() % 2 ? 6 : 12));
                desc_count_ = 0;
                if (o != 0) objects[p].push_back(o);
            }
        } else if (op < 7) {
            const uint32_t p = pick();
            remove_from_parent(p);
            forget(p);
            destroy(p);
        } else if (op < 9) {
            const uint32_t p = pick();
            auto& list = kids[model[p].parent];
            const bool lone_child = model[p].parent != 0 && list.size() == 1;
            call(sym::process_set_priority, {p, prio});
            if (!lone_child) {
                list.erase(std::find(list.begin(), list.end(), p));
                model[p].priority = prio;
                insert_sorted(list, p, prio);
            }
        } else {
            const uint32_t p = pick();
            const uint32_t parent = model[p].parent;
            remove_from_parent(p);
            forget(p);
            const uint32_t q = call(sym::process_replace, {p, process_desc(step, prio)});
            desc_count_ = 0;
            ASSERT_NE(q, 0u);
            model[q] = {parent, prio};
            insert_sorted(kids[parent], q, prio);
        }

        // The guest tree equals the model, every list is sorted, parents agree.
        std::function<void(uint32_t, uint32_t)> check = [&](uint32_t guest_parent, uint32_t key) {
            const std::vector<uint32_t> got = key == 0 ? root_processes() : children(key);
            ASSERT_EQ(got, kids[key]) << "step " << step;
            for (size_t i = 0; i < got.size(); i++) {
                ASSERT_EQ(get32(got[i] + pr::parent), guest_parent);
                if (i > 0) {
                    ASSERT_GE(get32(got[i - 1] + pr::priority), get32(got[i] + pr::priority));
                    ASSERT_EQ(get32(got[i] + pr::prev), got[i - 1]);
                }
                ASSERT_EQ(process_objects(got[i]), objects[got[i]]);
                check(got[i], got[i]);
            }
        };
        check(0, 0);
        ASSERT_EQ(free_count(sw::kProcessFreeList) + model.size(), kPool) << "step " << step;
        size_t live_objects = 0;
        for (auto& [p, list] : objects) live_objects += list.size();
        ASSERT_EQ(free_count(sw::kObjectFreeList) + live_objects, 60u) << "step " << step;
        ASSERT_EQ(root_objects().size(), live_objects);
        size_t used_records = 0;
        for (uint32_t i = 0; i < 60; i++) used_records += get8(get32(sw::kModelRecordUseMap) + i);
        for (uint32_t i = 0; i < 10; i++) used_records += get8(get32(sw::kSlotRecordUseMap) + i);
        ASSERT_EQ(used_records, live_objects);
    }
}

}  // namespace
}  // namespace boot_process_test
