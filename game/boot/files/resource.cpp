// The resource slot table: 256 slots {file id, address} of the files resident
// in guest memory, kept compact (the slots in use form a prefix ended by a
// free slot). Beside it, the use table counts the users of files loaded by
// the staged loader so that the last release frees them.
#include "dirura/log.h"
#include "files.h"
#include "game/kit.h"

namespace game::boot {

namespace resource_detail {

namespace rt = resource_table;

inline uint32_t id_at(const Guest& g, uint32_t i) { return i < rt::kSlots ? g.u16(rt::slot(i) + rt::id) : rt::kEnd; }
inline uint32_t address_at(const Guest& g, uint32_t i) {
    return i < rt::kSlots ? g.u32(rt::slot(i) + rt::address) : 0xFFFFFFFFu;
}
inline void set_slot(const Guest& g, uint32_t i, uint32_t id, uint32_t address) {
    g.w16(rt::slot(i) + rt::id, id);
    g.w32(rt::slot(i) + rt::address, address);
}

// Stores a1 in the id or address field of slot a0.
template <uint32_t Field>
void set_field(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0();
    if (i >= rt::kSlots) {
        g.ret(0xFFFFFFFFu);
        return;
    }
    if constexpr (Field == rt::id) {
        g.w16(rt::slot(i) + Field, g.a1());
    } else {
        g.w32(rt::slot(i) + Field, g.a1());
    }
    g.ret(0);
}

// Index of the first of all 256 slots whose id (low 16 bits of a0) or
// address (a0) matches; -1 when none does.
template <uint32_t Field>
void find_first(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t want = Field == rt::id ? g.a0() & 0xFFFF : g.a0();
    for (uint32_t i = 0; i < rt::kSlots; i++) {
        if ((Field == rt::id ? id_at(g, i) : address_at(g, i)) == want) {
            g.ret(i);
            return;
        }
    }
    g.ret(0xFFFFFFFFu);
}

inline uint32_t find_free(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::resource_find_free_slot);
}

inline uint32_t use_count(const Guest& g) { return g.u16(rt::use_count); }
inline uint32_t use_id(const Guest& g, uint32_t i) { return g.u16(rt::use_ids + i * 2); }
inline int32_t use_uses(const Guest& g, uint32_t i) { return g.s16(rt::use_counts + i * 2); }
inline void set_use(const Guest& g, uint32_t i, uint32_t id, uint32_t uses) {
    g.w16(rt::use_ids + i * 2, id);
    g.w16(rt::use_counts + i * 2, uses);
}

// Index of the first use-table entry with the id, searching up to and
// including the zero entry at the count; -1 when none has it.
inline int32_t find_use(const Guest& g, uint32_t id) {
    const uint32_t n = use_count(g);
    for (uint32_t i = 0; i <= n && i < rt::kUseEntries; i++) {
        if (use_id(g, i) == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// Frees every registered resource for which `keep` is false.
template <class Keep>
uint32_t free_all_but(uint8_t* rdram, MipsContext* ctx, Keep keep) {
    const Guest g(rdram, ctx);
    uint32_t result = 0;
    uint32_t k = 0;
    while (k <= find_free(rdram, ctx) && id_at(g, k) != 0) {
        const uint32_t id = id_at(g, k);
        if (keep(id)) {
            k++;
        } else {
            result = call(rdram, ctx, sym::resource_free_by_id, id);
        }
    }
    return result;
}

}  // namespace resource_detail

namespace rt = resource_table;
using resource_detail::address_at;
using resource_detail::id_at;
using resource_detail::set_slot;

void resource_table_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < rt::kSlots; i++) set_slot(g, i, 0, 0);
}

// a0 = index: the slot's id; 0xFFFF for an index of 256 or more.
void resource_slot_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(id_at(g, g.a0()));
}

// a0 = index: the slot's address; -1 for an index of 256 or more.
void resource_slot_address(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(address_at(g, g.a0()));
}

// a0 = index, a1 = id (low 16 bits): v0 = 0, or -1 for an index of 256 or more.
void resource_set_slot_id(uint8_t* rdram, MipsContext* ctx) { resource_detail::set_field<rt::id>(rdram, ctx); }

// a0 = index, a1 = address: v0 = 0, or -1 for an index of 256 or more.
void resource_set_slot_address(uint8_t* rdram, MipsContext* ctx) {
    resource_detail::set_field<rt::address>(rdram, ctx);
}

// Index of the first free slot; 255 when there is none (slot 255 itself is
// never examined) or when a slot id of 0xFFFF ends the table first.
void resource_find_free_slot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t i = 0;
    while (true) {
        const uint32_t id = id_at(g, i);
        if (id == 0) break;
        if (id == rt::kEnd || ++i >= rt::kLastRegistrable) {
            i = rt::kLastRegistrable;
            break;
        }
    }
    g.ret(i);
}

// a0 = id (low 16 bits): index of the first slot with that id, -1 when none.
void resource_find_slot(uint8_t* rdram, MipsContext* ctx) { resource_detail::find_first<rt::id>(rdram, ctx); }

// a0 = address: index of the first slot with that address, -1 when none.
void resource_find_slot_by_address(uint8_t* rdram, MipsContext* ctx) {
    resource_detail::find_first<rt::address>(rdram, ctx);
}

// a0 = id, a1 = address: enters the pair in the first free slot, moving the
// free slot up by one. v0 = 1, or 0 when the table is full.
void resource_register(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t address = g.a1();
    const uint32_t i = resource_detail::find_free(rdram, ctx);
    if (i >= rt::kLastRegistrable) {
        g.ret(0);
        return;
    }
    set_slot(g, i + 1, id_at(g, i), address_at(g, i));
    set_slot(g, i, id, address);
    g.ret(1);
}

// a0 = id, a1 = address, a2 = size: resource_register; when the table is full
// the free slot's address becomes address + size and v0 = 0.
void resource_register_sized(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t address = g.a1();
    const uint32_t size = g.a2();
    if (call(rdram, ctx, sym::resource_register, g.a0() & 0xFFFF, address) != 0) {
        g.ret(1);
        return;
    }
    const uint32_t i = resource_detail::find_free(rdram, ctx);
    call(rdram, ctx, sym::resource_set_slot_address, i, address + size);
    g.ret(0);
}

// a0 = index: removes the slot, moving the later ones (the free slot that
// ends the table included) down. v0 = 0, or -1 for an index beyond the table.
void resource_remove_slot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0();
    if (i >= rt::kSlots) {
        g.ret(0xFFFFFFFFu);
        return;
    }
    const uint32_t f = resource_detail::find_free(rdram, ctx);
    if (f < i) {
        g.ret(0xFFFFFFFFu);
        return;
    }
    for (uint32_t j = i; j <= f; j++) set_slot(g, j, id_at(g, j + 1), address_at(g, j + 1));
    g.ret(0);
}

// a0 = id: removes the file's slot and frees its heap block. v0 = 0 when the
// id is not resident, else what the heap release leaves.
void resource_free_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = call(rdram, ctx, sym::resource_find_slot, g.a0() & 0xFFFF);
    if (static_cast<int32_t>(slot) == -1) {
        g.ret(0);
        return;
    }
    const uint32_t block = call(rdram, ctx, sym::resource_slot_address, slot);
    call(rdram, ctx, sym::resource_remove_slot, slot);
    g.ret(call(rdram, ctx, sym::heap_free, block));
}

// a0 = id: removes the file's slot without freeing it. v0 = 0.
void resource_forget_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = call(rdram, ctx, sym::resource_find_slot, g.a0() & 0xFFFF);
    if (static_cast<int32_t>(slot) != -1) call(rdram, ctx, sym::resource_remove_slot, slot);
    g.ret(0);
}

// a0 = address: removes the slot holding it without freeing. v0 = the
// address, 0 when no slot holds it.
void resource_forget_by_address(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t address = g.a0();
    const uint32_t slot = call(rdram, ctx, sym::resource_find_slot_by_address, address);
    if (static_cast<int32_t>(slot) == -1) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::resource_remove_slot, slot);
    g.ret(address);
}

// a0 = load list: frees the file of every record up to the last-marked one.
// v0 = the last result.
void resource_free_list(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t result = 0;
    for (uint32_t rec = g.a0();; rec += 8) {
        const uint32_t word = g.u32(rec);
        result = call(rdram, ctx, sym::resource_free_by_id, word & 0xFFFF);
        if (word & files_data::kListLast) break;
    }
    g.ret(result);
}

// a0 = id, a1 = load list: 0 when a record up to the last-marked one carries
// the id, -1 when none does.
void resource_list_has_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    for (uint32_t rec = g.a1();; rec += 8) {
        const uint32_t word = g.u32(rec);
        if ((word & 0xFFFF) == id) {
            g.ret(0);
            return;
        }
        if (word & files_data::kListLast) break;
    }
    g.ret(0xFFFFFFFFu);
}

// a0 = id: frees every registered resource of another id. v0 = the last
// release's result, 0 when none was freed.
void resource_free_all_except(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t keep = g.a0() & 0xFFFF;
    g.ret(resource_detail::free_all_but(rdram, ctx, [&](uint32_t id) { return id == keep; }));
}

// a0 = load list: frees every registered resource whose id the list lacks.
void resource_free_all_except_list(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    g.ret(resource_detail::free_all_but(rdram, ctx, [&](uint32_t id) {
        return static_cast<int32_t>(call(rdram, ctx, sym::resource_list_has_id, id, list)) != -1;
    }));
}

void resource_count_used(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(resource_detail::find_free(rdram, ctx));
}

// a0 = size: creates the shared load block from the high end of the heap and
// enters it under id 0xFFFE. v0 = the block, or 0 when one exists already or
// the heap has no room.
void resource_alloc_shared_block(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t size = g.a0();
    if (g.u32(files_data::shared_block) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t block = call(rdram, ctx, sym::heap_alloc_high, size);
    if (block == 0) {
        log_printf("[files] no shared load block: the heap has no %u bytes\n", size);
        g.ret(0);
        return;
    }
    g.w32(files_data::shared_block, block);
    call(rdram, ctx, sym::resource_register, rt::kSharedBlockId, block);
    g.ret(block);
}

// Removes and frees the shared load block. v0 = the old block, 0 when none.
void resource_free_shared_block(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t block = g.u32(files_data::shared_block);
    if (block != 0) {
        const uint32_t slot = call(rdram, ctx, sym::resource_find_slot_by_address, block);
        if (static_cast<int32_t>(slot) != -1) call(rdram, ctx, sym::resource_remove_slot, slot);
        call(rdram, ctx, sym::heap_free, block);
        g.w32(files_data::shared_block, 0);
    }
    g.ret(block);
}

// a0 = id, a1 = address: resource_register, then a use-table entry for the id
// with its use count raised by 1. v0 = 1. The table keeps its zero entry
// after the last one: when that would be lost the entry is not added.
void resource_register_counted(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    call(rdram, ctx, sym::resource_register, id, g.a1());
    const uint32_t n = resource_detail::use_count(g);
    if (n + 1 >= rt::kUseEntries) {
        log_printf("[files] use table full: file %u is not counted\n", id);
        g.ret(1);
        return;
    }
    resource_detail::set_use(g, n, id, resource_detail::use_uses(g, n) + 1);
    g.w16(rt::use_count, n + 1);
    g.ret(1);
}

// a0 = id: raises the id's use count. v0 = 1 when found, 0 when not.
void resource_use_add(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const int32_t i = resource_detail::find_use(g, id);
    if (i < 0) {
        g.ret(0);
        return;
    }
    resource_detail::set_use(g, i, id, resource_detail::use_uses(g, i) + 1);
    g.ret(1);
}

// a0 = id: lowers the id's use count; below 1 the resource is freed and its
// entry removed. v0 = 1 when found, 0 when not.
void resource_use_drop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const int32_t found = resource_detail::find_use(g, id);
    if (found < 0) {
        g.ret(0);
        return;
    }
    const uint32_t i = static_cast<uint32_t>(found);
    const int32_t uses = resource_detail::use_uses(g, i) - 1;
    resource_detail::set_use(g, i, id, static_cast<uint32_t>(uses));
    if (uses > 0) {
        g.ret(1);
        return;
    }
    call(rdram, ctx, sym::resource_free_by_id, id);
    const uint32_t n = resource_detail::use_count(g);
    if (i < n) {
        for (uint32_t j = i; j < n; j++) {
            resource_detail::set_use(g, j, resource_detail::use_id(g, j + 1),
                                     static_cast<uint32_t>(resource_detail::use_uses(g, j + 1)));
        }
        resource_detail::set_use(g, n, 0, 0);
        g.w16(rt::use_count, n - 1);
    }
    g.ret(1);
}

// Frees every resource of the use table, last first, and empties it. v0 = 1.
void resource_use_release_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t n = resource_detail::use_count(g);
    while (n != 0) {
        n--;
        g.w16(rt::use_count, n);
        call(rdram, ctx, sym::resource_free_by_id, resource_detail::use_id(g, n));
        resource_detail::set_use(g, n, 0, 0);
    }
    g.w16(rt::use_count, 0);
    g.ret(1);
}

// v0 = the use table's count plus 1.
void resource_use_table_walk(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(resource_detail::use_count(g) + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(resource_table_clear, 0x50),
    QV_FN(resource_alloc_shared_block, 0x6C),
    QV_FN(resource_register, 0x88),
    QV_FN(resource_register_sized, 0x5C),
    QV_FN(resource_find_free_slot, 0x84),
    QV_FN(resource_slot_id, 0x28),
    QV_FN(resource_slot_address, 0x28),
    QV_FN(resource_find_slot, 0x64),
    QV_FN(resource_free_by_id, 0x58),
    QV_FN(resource_forget_by_id, 0x44),
    QV_FN(resource_free_list, 0x6C),
    QV_FN(resource_free_all_except, 0x84),
    QV_FN(resource_free_all_except_list, 0xA0),
    QV_FN(resource_free_shared_block, 0x50),
    QV_FN(resource_forget_by_address, 0x40),
    QV_FN(resource_set_slot_id, 0x34),
    QV_FN(resource_set_slot_address, 0x2C),
    QV_FN(resource_remove_slot, 0x9C),
    QV_FN(resource_list_has_id, 0x4C),
    QV_FN(resource_find_slot_by_address, 0x60),
    QV_FN(resource_register_counted, 0x68),
    QV_FN(resource_use_add, 0x74),
    QV_FN(resource_use_release_all, 0x94),
    QV_FN(resource_use_drop, 0x120),
    QV_FN(resource_count_used, 0x3C),
    QV_FN(resource_use_table_walk, 0x28),
    QV_SHARED(func_8001F5D0_201D0, 0x60, resource_find_slot_by_address))
// clang-format on

}  // namespace game::boot
