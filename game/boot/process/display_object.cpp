// Display objects: the draw tree, the chains of each process's objects and
// the type-record pools.
#include "boot/process/display_object.h"

#include <algorithm>
#include <vector>

#include "boot/process/pool_state.h"
#include "boot/process/process.h"
#include "boot/process/system_work.h"
#include "boot/process/tree.h"
#include "dirura/log.h"
#include "game/kit.h"

namespace game::boot {

namespace display_object_detail {

namespace dob = display_object;
namespace dod = display_object_descriptor;
namespace sw = system_work;

// Takes the first free record of a pool by its use map.
inline uint32_t record_alloc(const Guest& g, uint32_t count_word, uint32_t pool_word, uint32_t map_word,
                             uint32_t record_size) {
    const uint32_t count = g.u16(count_word);
    const uint32_t pool = g.u32(pool_word);
    const uint32_t map = g.u32(map_word);
    for (uint32_t i = 0; i < count; i++) {
        if (g.u8(map + i) == 0) {
            g.w8(map + i, 1);
            return pool + i * record_size;
        }
    }
    return 0;
}

// Returns a record to its pool. A record that does not belong to the current
// pool (one left from before the pools were rebuilt) marks nothing.
inline void record_release(const Guest& g, uint32_t record, uint32_t count_word, uint32_t pool_word, uint32_t map_word,
                           uint32_t record_size) {
    const uint32_t offset = record - g.u32(pool_word);
    const uint32_t index = offset / record_size;
    if (index < g.u16(count_word)) g.w8(g.u32(map_word) + index, 0);
}

// Pops the display-object free list; 0 when it is empty.
inline uint32_t pop_free(const Guest& g) {
    const uint32_t obj = g.u32(sw::kObjectFreeList);
    if (obj != 0) g.w32(sw::kObjectFreeList, g.u32(obj + dob::next));
    return obj;
}

inline void push_free(const Guest& g, uint32_t obj) {
    g.w32(obj + dob::next, g.u32(sw::kObjectFreeList));
    g.w32(sw::kObjectFreeList, obj);
}

// The objects of a process's chain, in order.
inline std::vector<uint32_t> process_chain(const Guest& g, uint32_t process) {
    std::vector<uint32_t> chain;
    for (uint32_t o = g.u32(process + process_record::first_object); o != 0; o = g.u32(o + dob::process_next)) {
        chain.push_back(o);
    }
    return chain;
}

// Takes an object out of its process's chain.
inline void chain_remove(const Guest& g, uint32_t obj) {
    const uint32_t prev = g.u32(obj + dob::process_prev);
    const uint32_t next = g.u32(obj + dob::process_next);
    if (prev != 0) {
        g.w32(prev + dob::process_next, next);
    } else {
        const uint32_t process = g.u32(obj + dob::process);
        if (process != 0) g.w32(process + process_record::first_object, next);
    }
    if (next != 0) g.w32(next + dob::process_prev, prev);
}

// Puts an object into its process's chain right after `after` (first when 0).
inline void chain_insert_after(const Guest& g, uint32_t process, uint32_t obj, uint32_t after) {
    const uint32_t next = after != 0 ? g.u32(after + dob::process_next) : g.u32(process + process_record::first_object);
    g.w32(obj + dob::process_next, next);
    g.w32(obj + dob::process_prev, after);
    if (after != 0) {
        g.w32(after + dob::process_next, obj);
    } else {
        g.w32(process + process_record::first_object, obj);
    }
    if (next != 0) g.w32(next + dob::process_prev, obj);
}

// The common body of object_create and object_create_with_priority.
inline uint32_t create_in_root(const Guest& g, uint32_t process, uint32_t desc, uint32_t priority) {
    uint8_t* rdram = g.rdram();
    MipsContext* ctx = g.ctx();
    const uint32_t obj = call(rdram, ctx, sym::object_alloc_linked, sym::root_object_sentinel, priority);
    if (obj == 0) return 0;
    if (call(rdram, ctx, sym::object_attach_type_record, obj, g.u16(desc + dod::type)) == 0) {
        call(rdram, ctx, sym::func_8000659C_719C, obj);
        push_free(g, obj);
        return 0;
    }
    call(rdram, ctx, sym::object_append_to_process, process, obj);
    call(rdram, ctx, sym::func_800065EC_71EC, obj, desc);
    g.w32(obj + dob::parent, 0);
    return obj;
}

}  // namespace display_object_detail

void slot_record_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    g.ret(record_alloc(g, sw::kSlotRecordCount, sw::kSlotRecordPool, sw::kSlotRecordUseMap, slot_record::size));
}

void model_record_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    g.ret(record_alloc(g, sw::kModelRecordCount, sw::kModelRecordPool, sw::kModelRecordUseMap, model_record::size));
}

void object_attach_type_record(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    const uint32_t type = g.a1() & 0xFFFF;
    uint32_t record;
    if (type_takes_slot_record(type)) {
        record = call(rdram, ctx, sym::slot_record_alloc);
        g.w32(obj + dob::slot, record);
        g.w32(obj + dob::model, 0);
    } else {
        record = call(rdram, ctx, sym::model_record_alloc);
        g.w32(obj + dob::model, record);
        g.w32(obj + dob::slot, 0);
    }
    g.w16(obj + dob::type, type);
    g.ret(record);
}

void object_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t desc = g.a1();
    g.ret(create_in_root(g, g.a0(), desc, g.u32(desc + dod::priority)));
}

void object_create_with_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    g.ret(create_in_root(g, g.a0(), g.a1(), g.a2()));
}

void object_create_forward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::object_create, g.a0(), g.a1()));
}

void object_create_with_priority_forward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::object_create_with_priority, g.a0(), g.a1(), g.a2()));
}

void object_create_under(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t process = g.a0();
    const uint32_t parent = g.a1();
    const uint32_t desc = g.a2();
    const uint32_t first_child = g.u32(parent + dob::first_child);
    uint32_t obj;
    if (first_child != 0) {
        obj = call(rdram, ctx, sym::object_alloc_linked, first_child, g.u32(desc + dod::priority));
        if (obj == 0) {
            g.ret(0);
            return;
        }
    } else {
        obj = pop_free(g);
        if (obj == 0) {
            g.ret(0);
            return;
        }
        g.w32(parent + dob::first_child, obj);
        g.w32(obj + dob::next, 0);
        g.w32(obj + dob::prev, 0);
        g.w32(obj + dob::first_child, 0);
        g.w32(obj + dob::parent, parent);
        g.w32(obj + dob::process, process);
        g.w32(obj + dob::matrix, 0);
    }
    if (call(rdram, ctx, sym::object_attach_type_record, obj, g.u16(desc + dod::type)) == 0) {
        call(rdram, ctx, sym::func_8000659C_719C, obj);
        push_free(g, obj);
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::object_append_to_process, process, obj);
    call(rdram, ctx, sym::func_800065EC_71EC, obj, desc);
    g.ret(obj);
}

void object_destroy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    call(rdram, ctx, sym::object_free_one, obj);
    const uint32_t child = g.u32(obj + dob::first_child);
    if (child != 0) tree_detail::free_subtree(g, child, sym::object_search_stack, sym::object_free_one);
}

void object_replace(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    const uint32_t desc = g.a1();
    const uint32_t process = g.u32(obj + dob::process);
    const uint32_t parent = g.u32(obj + dob::parent);

    // The objects before the old one in its process's chain. Some of them may
    // be its own descendants and go with it; the new object is placed after
    // the nearest one that survives.
    std::vector<uint32_t> before;
    for (uint32_t o = g.u32(process + process_record::first_object); o != 0 && o != obj;
         o = g.u32(o + dob::process_next)) {
        before.push_back(o);
    }

    call(rdram, ctx, sym::object_destroy, obj);

    const std::vector<uint32_t> survivors = process_chain(g, process);
    uint32_t after = 0;
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (std::find(survivors.begin(), survivors.end(), *it) != survivors.end()) {
            after = *it;
            break;
        }
    }

    const uint32_t created = parent != 0 ? call(rdram, ctx, sym::object_create_under, process, parent, desc)
                                         : call(rdram, ctx, sym::object_create, process, desc);
    if (created == 0) {
        g.ret(0);
        return;
    }
    chain_remove(g, created);
    chain_insert_after(g, process, created, after);
    g.ret(created);
}

void process_list_objects(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t process = g.a0();
    uint32_t n = 0;
    uint32_t o = g.u32(process + process_record::first_object);
    for (; o != 0 && n < sw::kProcessObjectListEntries; o = g.u32(o + dob::process_next)) {
        g.w32(sym::process_object_list + 4 * n, o);
        n++;
    }
    // The list ends where the cartridge busy flag begins: a process that owns
    // more objects gets the first ones, and the loss is reported once.
    if (o != 0 && pool_state::first_list_overflow(process)) {
        log_printf(
            "process_list_objects: process %08X owns more than %u display objects; only the first %u are listed\n",
            process, sw::kProcessObjectListEntries, sw::kProcessObjectListEntries);
    }
    g.ret(n);
}

void object_find_in_tree(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t id = g.a0();
    g.ret(tree_detail::walk_pre_order(g, g.a1(), sym::object_search_stack,
                                      [&](uint32_t node) { return g.u16(node + dob::id) == id; }));
}

void object_find_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    g.ret(call(rdram, ctx, sym::object_find_in_tree, g.a0(), sym::root_object_sentinel));
}

void object_set_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    if (g.u32(obj + dob::prev) == 0 && g.u32(obj + dob::next) == 0) return;
    call(rdram, ctx, sym::func_8000659C_719C, obj);
    g.w32(obj + dob::priority, g.a1());
    const uint32_t parent = g.u32(obj + dob::parent);
    const uint32_t anchor = parent != 0 ? g.u32(parent + dob::first_child) : sym::root_object_sentinel;
    call(rdram, ctx, sym::object_link_by_priority, anchor, obj);
}

void object_append_to_process(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t process = g.a0();
    const uint32_t obj = g.a1();
    uint32_t last = g.u32(process + process_record::first_object);
    if (last == 0) {
        g.w32(process + process_record::first_object, obj);
    } else {
        for (uint32_t o = g.u32(last + dob::process_next); o != 0; o = g.u32(o + dob::process_next)) last = o;
        g.w32(last + dob::process_next, obj);
    }
    g.w32(obj + dob::process_prev, last);
    g.w32(obj + dob::process_next, 0);
    g.w32(obj + dob::process, process);
}

void object_alloc_linked(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t anchor = g.a0();
    const uint32_t obj = pop_free(g);
    if (obj == 0) {
        g.ret(0);
        return;
    }
    g.w32(obj + dob::priority, g.a1());
    g.w32(obj + dob::first_child, 0);
    g.w32(obj + dob::matrix, 0);
    call(rdram, ctx, sym::object_link_by_priority, anchor, obj);
    g.ret(obj);
}

void object_link_by_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    tree_detail::link_by_priority<display_object::priority>(g, g.a0(), g.a1());
}

void object_free_one(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    call(rdram, ctx, sym::func_8000659C_719C, obj);
    chain_remove(g, obj);
    push_free(g, obj);
    g.w32(obj + dob::matrix, 0);
    const uint32_t model = g.u32(obj + dob::model);
    const uint32_t slot = g.u32(obj + dob::slot);
    if (model != 0) {
        record_release(g, model, sw::kModelRecordCount, sw::kModelRecordPool, sw::kModelRecordUseMap,
                       model_record::size);
    } else if (slot != 0) {
        record_release(g, slot, sw::kSlotRecordCount, sw::kSlotRecordPool, sw::kSlotRecordUseMap, slot_record::size);
    }
    g.w32(obj + dob::model, 0);
    g.w32(obj + dob::slot, 0);
}

void func_800065EC_71EC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace display_object_detail;
    const uint32_t obj = g.a0();
    const uint32_t desc = g.a1();
    const uint32_t type = g.u16(desc + dod::type);
    g.w16(obj + dob::type, type);
    g.w16(obj + dob::id, g.u32(desc + dod::id) & 0xFFFF);
    g.w32(obj + dob::priority, g.u32(desc + dod::priority));
    g.w16(obj + dob::group_mask, g.u16(desc + dod::group_mask));
    if (type >= 1 && type <= 13) {
        call(rdram, ctx, kDisplayObjectTypes[type].init, obj, g.u32(desc + dod::type_data));
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(slot_record_alloc, 0x60),
    QV_FN(model_record_alloc, 0x60),
    QV_FN(object_attach_type_record, 0xA8),
    QV_FN(object_create, 0x94),
    QV_FN(object_create_with_priority, 0x94),
    QV_FN(object_create_forward, 0x20),
    QV_FN(object_create_with_priority_forward, 0x20),
    QV_FN(object_create_under, 0xDC),
    QV_FN(object_destroy, 0xC0),
    QV_FN(object_replace, 0xCC),
    QV_FN(process_list_objects, 0x34),
    QV_FN(object_find_in_tree, 0x8C),
    QV_FN(object_find_by_id, 0x24),
    QV_FN(object_set_priority, 0x78),
    QV_FN(object_append_to_process, 0x4C),
    QV_FN(object_alloc_linked, 0x58),
    QV_FN(object_link_by_priority, 0xB0),
    QV_FN(object_free_one, 0xD8),
    QV_SHARED(func_8000659C_719C, 0x50, tree_node_unlink),
    QV_FN(func_800065EC_71EC, 0xF0))
// clang-format on

}  // namespace game::boot
