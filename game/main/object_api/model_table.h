// The model table: a (model-table id, entry index) pair names a piece of a
// loaded resource. Shared by the bindings and the frame sequences.
#pragma once

#include "game/kit.h"
#include "sym/main.h"

namespace game::main::model_table_detail {

// Display-object and record fields used by the bindings.
inline constexpr uint32_t kObjectShown = 0x22;  // u8 of a display object
inline constexpr uint32_t kObjectNext = 0x10;   // word: next object of the process
inline constexpr uint32_t kModelRecord = 0x2C;  // word of a display object
inline constexpr uint32_t kSlotRecord = 0x30;   // word of a display object
inline constexpr uint32_t kFirstObject = 0x24;  // word of a process record
inline constexpr uint32_t kSecondResourceSegment = 0x0D000000;

// The table record of an id (ids count from 1).
inline uint32_t table_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table + 4 * (id - 1)); }

// Word `index` of a record's entry array.
inline uint32_t record_entry(const Guest& g, uint32_t record, uint32_t index) {
    return g.u32(g.u32(record + 4) + 4 * index);
}

// Listed display object i of the running process.
inline uint32_t listed_object(const Guest& g, uint32_t i) { return g.u32(sym::process_object_list + 4 * i); }

// An object's model record, or its slot record when it has none.
inline uint32_t model_or_slot_record(const Guest& g, uint32_t obj) {
    const uint32_t rec = g.u32(obj + kModelRecord);
    return rec != 0 ? rec : g.u32(obj + kSlotRecord);
}

// Listed object i's model record when the process's first display object has
// a model record, else listed object i's slot record.
inline uint32_t record_by_first_object(const Guest& g, uint32_t process, uint32_t i) {
    const uint32_t first = g.u32(process + kFirstObject);
    const uint32_t obj = listed_object(g, i);
    return g.u32(first + kModelRecord) != 0 ? g.u32(obj + kModelRecord) : g.u32(obj + kSlotRecord);
}

// The 24-bit physical address of an entry of a table record: segment 13
// selects the record's second resource id, every other segment its first.
inline uint32_t resolve_entry(uint8_t* rdram, MipsContext* ctx, uint32_t record, uint32_t entry) {
    const Guest g(rdram, ctx);
    const uint32_t ids = g.u32(record);
    const uint32_t id = (entry & 0x0F000000) == kSecondResourceSegment ? g.u16(ids + 2) : g.u16(ids);
    call(rdram, ctx, sym::resource_find_slot, id);
    const uint32_t base = call(rdram, ctx, sym::resource_address, id);
    return (entry + base) & 0x00FFFFFF;
}

}  // namespace game::main::model_table_detail
