// Processes: pools, the process tree and the per-frame run.
#include "boot/process/process.h"

#include <unordered_set>

#include "boot/process/display_object.h"
#include "boot/process/pool_state.h"
#include "boot/process/system_work.h"
#include "boot/process/tree.h"
#include "game/kit.h"

namespace game::boot {

namespace process_detail {

namespace pr = process_record;
namespace sw = system_work;

// Chains count records of the given size from block through +0x00, the last
// with 0, and stores the chain as a free list.
inline void build_free_list(const Guest& g, uint32_t head, uint32_t block, uint32_t count, uint32_t size) {
    g.w32(head, count != 0 ? block : 0);
    if (block == 0) return;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t rec = block + i * size;
        g.w32(rec + tree_detail::kNext, i + 1 < count ? rec + size : 0);
    }
}

// A process that a handler freed (with its links left as they were) is not
// run or descended into.
inline bool is_live(uint32_t p) { return !pool_state::record_is_free(p); }

inline uint32_t heap_alloc(const Guest& g, uint32_t size) { return call(g.rdram(), g.ctx(), sym::heap_alloc, size); }

// Allocates a type-record pool and its use map (zero-filled). A pool that the
// heap cannot provide is stored with a count of 0, so that it never hands out
// a record.
inline void build_record_pool(const Guest& g, uint32_t count, uint32_t record_size, uint32_t count_word,
                              uint32_t pool_word, uint32_t map_word) {
    g.w16(count_word, count);
    const uint32_t pool = heap_alloc(g, count * record_size);
    const uint32_t map = heap_alloc(g, count);
    g.w32(pool_word, pool);
    g.w32(map_word, map);
    if (pool == 0 || map == 0) {
        g.w16(count_word, 0);
        return;
    }
    for (uint32_t i = 0; i < count; i++) g.w8(map + i, 0);
}

inline bool callable_handler(const Guest& g, uint32_t p, uint32_t field) {
    return handler_is_callable(g.u32(p + field));
}

inline void call_handler(const Guest& g, uint32_t p, uint32_t field) {
    call(g.rdram(), g.ctx(), g.u32(p + field), p, sym::process_object_list);
}

}  // namespace process_detail

void process_run_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.w8(sym::run_abort_flag, 0);
    const uint32_t first = g.u32(sym::root_process_sentinel + pr::next);
    if (first == 0) {
        g.w32(sym::run_current_process, 0);
        return;
    }
    g.w32(sym::run_current_process, first);
    tree_detail::WalkStack stack(g, sym::process_run_stack);

    for (;;) {
        const uint32_t s = g.u32(sym::run_current_process);
        g.w32(sym::run_saved_next, g.u32(s + pr::next));
        call(rdram, ctx, sym::process_list_objects, s);

        const bool paused =
            call(rdram, ctx, sym::pause_is_enabled) != 0 && call(rdram, ctx, sym::process_is_pausable, s) != 0;
        if (!paused) {
            const uint32_t c = g.u32(sym::run_current_process);
            if (c != 0 && callable_handler(g, c, pr::first_handler)) call_handler(g, c, pr::first_handler);
            // A handler that frees its own process clears the current word; one
            // that frees an ancestor frees this process with it.
            if (g.u32(sym::run_current_process) == s && is_live(s) && callable_handler(g, s, pr::main_handler)) {
                call_handler(g, s, pr::main_handler);
            }
            if (g.u32(sym::run_current_process) == s && is_live(s) && callable_handler(g, s, pr::last_handler)) {
                call_handler(g, s, pr::last_handler);
            }
        }

        // Advance: children after the handlers ran, then the saved sibling,
        // then the siblings waiting on the stack. Records that handlers freed
        // are passed over.
        const uint32_t c = g.u32(sym::run_current_process);
        const uint32_t saved = g.u32(sym::run_saved_next);
        uint32_t next;
        if (c != 0 && is_live(c) && g.u32(c + pr::first_child) != 0) {
            if (saved != 0) stack.push(saved);
            next = g.u32(c + pr::first_child);
        } else if (saved != 0) {
            next = saved;
        } else {
            next = stack.empty() ? 0 : stack.pop();
        }
        while (next != 0 && !is_live(next)) next = stack.empty() ? 0 : stack.pop();
        g.w32(sym::run_current_process, next);

        if (next == 0 || g.u8(sym::run_abort_flag) != 0) return;
    }
}

void process_system_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t processes = g.a0() & 0xFFFF;
    const uint32_t objects = g.a1() & 0xFFFF;
    const uint32_t matrices = g.a2() & 0xFFFF;
    const uint32_t models = g.a3() & 0xFFFF;
    const uint32_t slots = g.arg(4) & 0xFFFF;

    g.w8(sym::run_abort_flag, 1);

    const uint32_t process_block = heap_alloc(g, processes * pr::size);
    build_free_list(g, sw::kProcessFreeList, process_block, processes, pr::size);
    pool_state::pool_rebuilt(process_block, processes, pr::size);
    g.w16(sym::process_pool_count, process_block != 0 ? processes : 0);
    g.w32(sym::process_ready_marker, sw::kReadyMagic);
    g.w32(sym::root_process_sentinel + pr::next, 0);

    build_free_list(g, sw::kObjectFreeList, heap_alloc(g, objects * display_object::size), objects,
                    display_object::size);
    g.w32(sym::root_object_sentinel + display_object::next, 0);

    build_record_pool(g, models, model_record::size, sw::kModelRecordCount, sw::kModelRecordPool,
                      sw::kModelRecordUseMap);
    build_record_pool(g, slots, slot_record::size, sw::kSlotRecordCount, sw::kSlotRecordPool, sw::kSlotRecordUseMap);

    g.w32(sw::kMatrixBuffer0, heap_alloc(g, matrices * 64));
    g.w32(sw::kMatrixBuffer1, heap_alloc(g, matrices * 64));
    g.w16(sw::kMatricesPerBuffer, matrices);
}

void process_create_root(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t desc = g.a0();
    const uint32_t p = call(rdram, ctx, sym::process_alloc_linked, sym::root_process_sentinel,
                            g.u32(desc + process_descriptor::priority));
    if (p != 0) call(rdram, ctx, sym::process_fill, p, desc);
    g.ret(p);
}

void process_create_child(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t parent = g.a0();
    const uint32_t desc = g.a1();
    const uint32_t first_child = g.u32(parent + pr::first_child);
    uint32_t p;
    if (first_child != 0) {
        p = call(rdram, ctx, sym::process_alloc_linked, first_child, g.u32(desc + process_descriptor::priority));
    } else {
        p = g.u32(sw::kProcessFreeList);
        if (p != 0) {
            pool_state::record_taken(p);
            g.w32(sw::kProcessFreeList, g.u32(p + pr::next));
            g.w32(parent + pr::first_child, p);
            g.w32(p + pr::next, 0);
            g.w32(p + pr::prev, 0);
            g.w32(p + pr::first_child, 0);
            g.w32(p + pr::parent, parent);
        }
    }
    if (p != 0) call(rdram, ctx, sym::process_fill, p, desc);
    g.ret(p);
}

void process_destroy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t p = g.a0();
    if (g.u32(sym::run_current_process) == p) g.w32(sym::run_current_process, 0);
    call(rdram, ctx, sym::process_free_one, p);
    const uint32_t child = g.u32(p + pr::first_child);
    if (child != 0) {
        g.w32(p + pr::first_child, 0);
        tree_detail::free_subtree(g, child, sym::process_search_stack, sym::process_free_one);
    }
}

void process_replace(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t p = g.a0();
    const uint32_t desc = g.a1();
    const uint32_t parent = g.u32(p + pr::parent);
    call(rdram, ctx, sym::process_destroy, p);
    const uint32_t created = parent != 0 ? call(rdram, ctx, sym::process_create_child, parent, desc)
                                         : call(rdram, ctx, sym::process_create_root, desc);
    g.ret(created);
}

void process_find_in_tree(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t id = g.a0();
    g.ret(tree_detail::walk_pre_order(g, g.a1(), sym::process_search_stack,
                                      [&](uint32_t node) { return g.u32(node + pr::id) == id; }));
}

void process_find_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.ret(call(rdram, ctx, sym::process_find_in_tree, g.a0(), sym::root_process_sentinel));
}

void process_goto(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.w32(g.a0() + pr::main_handler, g.a1());
}

void process_set_first_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.w32(g.a0() + pr::first_handler, g.a1());
}

void process_set_last_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.w32(g.a0() + pr::last_handler, g.a1());
}

void process_set_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t p = g.a0();
    const uint32_t priority = g.a1();
    const uint32_t prev = g.u32(p + pr::prev);
    if (prev == 0 && g.u32(p + pr::next) == 0) return;
    const bool was_saved_next = g.u32(sym::run_saved_next) == p;
    call(rdram, ctx, sym::tree_node_unlink, p);
    g.w32(p + pr::priority, priority);
    const uint32_t parent = g.u32(p + pr::parent);
    const uint32_t anchor = parent != 0 ? g.u32(parent + pr::first_child) : sym::root_process_sentinel;
    call(rdram, ctx, sym::process_link_by_priority, anchor, p);
    if (was_saved_next && prev != 0) g.w32(sym::run_saved_next, g.u32(prev + pr::next));
}

void process_alloc_linked(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t anchor = g.a0();
    const uint32_t p = g.u32(sw::kProcessFreeList);
    if (p == 0) {
        g.ret(0);
        return;
    }
    pool_state::record_taken(p);
    g.w32(sw::kProcessFreeList, g.u32(p + pr::next));
    g.w32(p + pr::priority, g.a1());
    g.w32(p + pr::first_child, 0);
    call(rdram, ctx, sym::process_link_by_priority, anchor, p);
    g.ret(p);
}

void process_link_by_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t n = g.a1();
    const uint32_t after = tree_detail::link_by_priority<pr::priority>(g, g.a0(), n);
    // A process linked right after the running one runs in this same walk.
    if (after != 0 && after == g.u32(sym::run_current_process)) g.w32(sym::run_saved_next, n);
}

void process_free_one(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t p = g.a0();
    if (g.u32(sym::run_saved_next) == p) g.w32(sym::run_saved_next, g.u32(p + pr::next));
    call(rdram, ctx, sym::tree_node_unlink, p);
    g.w32(p + pr::next, g.u32(sw::kProcessFreeList));
    g.w32(sw::kProcessFreeList, p);
    pool_state::record_freed(p);
    for (uint32_t obj = g.u32(p + pr::first_object); obj != 0;) {
        call(rdram, ctx, sym::object_destroy, obj);
        const uint32_t following = g.u32(p + pr::first_object);
        if (following == obj) break;  // not taken off the chain: never loop on it
        obj = following;
    }
}

void tree_node_unlink(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t node = g.a0();
    const uint32_t next = g.u32(node + tree_detail::kNext);
    const uint32_t prev = g.u32(node + tree_detail::kPrev);
    const uint32_t parent = g.u32(node + tree_detail::kParent);
    if (prev != 0) g.w32(prev + tree_detail::kNext, next);
    if (next != 0) g.w32(next + tree_detail::kPrev, prev);
    if (parent != 0 && g.u32(parent + tree_detail::kFirstChild) == node) {
        g.w32(parent + tree_detail::kFirstChild, next);
    }
}

void process_fill(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    const uint32_t p = g.a0();
    const uint32_t desc = g.a1();
    g.w32(p + pr::id, g.u32(desc + process_descriptor::id));
    g.w32(p + pr::priority, g.u32(desc + process_descriptor::priority));
    g.w32(p + pr::first_handler, g.u32(desc + process_descriptor::first_handler));
    g.w32(p + pr::main_handler, g.u32(desc + process_descriptor::main_handler));
    g.w32(p + pr::last_handler, g.u32(desc + process_descriptor::last_handler));
    g.w32(p + pr::first_object, 0);
    for (uint32_t i = 0; i < pr::work_size; i += 4) g.w32(p + pr::work + i, 0);
    g.w16(p + pr::flags, 0);
}

void process_capacity(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.ret(g.u32(sym::process_ready_marker) == sw::kReadyMagic ? g.u16(sym::process_pool_count) : 0);
}

void process_count_used(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    if (g.u32(sym::process_ready_marker) != sw::kReadyMagic) {
        g.ret(0);
        return;
    }
    const uint32_t free_records = call(rdram, ctx, sym::process_count_free_list);
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(g.u16(sym::process_pool_count)) -
                                static_cast<int32_t>(free_records & 0xFFFF)));
}

void process_count_free(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    g.ret(g.u32(sym::process_ready_marker) == sw::kReadyMagic ? call(rdram, ctx, sym::process_count_free_list) : 0);
}

void process_count_free_list(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace process_detail;
    uint32_t n = 0;
    for (uint32_t p = g.u32(sw::kProcessFreeList); p != 0 && n < 0xFFFF; p = g.u32(p + pr::next)) n++;
    g.ret(n);
}

namespace pool_state {

namespace {
struct PoolState {
    std::unordered_set<uint32_t> free;
    std::unordered_set<uint32_t> overflow_reported;
};
PoolState& state() {
    static PoolState s;
    return s;
}
}  // namespace

void pool_rebuilt(uint32_t block, uint32_t count, uint32_t size) {
    PoolState& s = state();
    s.free.clear();
    s.overflow_reported.clear();
    if (block == 0) return;
    for (uint32_t i = 0; i < count; i++) s.free.insert(block + i * size);
}

void record_freed(uint32_t process) {
    state().free.insert(process);
    state().overflow_reported.erase(process);
}

void record_taken(uint32_t process) { state().free.erase(process); }

bool record_is_free(uint32_t process) { return state().free.count(process) != 0; }

bool first_list_overflow(uint32_t process) { return state().overflow_reported.insert(process).second; }

}  // namespace pool_state

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(process_run_all, 0x1D4),
    QV_FN(process_system_init, 0x1E0),
    QV_FN(process_create_root, 0x4C),
    QV_FN(process_create_child, 0x90),
    QV_FN(process_destroy, 0xDC),
    QV_FN(process_replace, 0x50),
    QV_FN(process_find_in_tree, 0x8C),
    QV_FN(process_find_by_id, 0x24),
    QV_FN(process_goto, 0x8),
    QV_FN(process_set_first_handler, 0x8),
    QV_FN(process_set_last_handler, 0x8),
    QV_FN(process_set_priority, 0xBC),
    QV_FN(process_alloc_linked, 0x54),
    QV_FN(process_link_by_priority, 0xC8),
    QV_FN(process_free_one, 0x7C),
    QV_FN(tree_node_unlink, 0x50),
    QV_FN(process_fill, 0x60),
    QV_FN(process_capacity, 0x2C),
    QV_FN(process_count_used, 0x4C),
    QV_FN(process_count_free, 0x40),
    QV_FN(process_count_free_list, 0x2C))
// clang-format on

}  // namespace game::boot
