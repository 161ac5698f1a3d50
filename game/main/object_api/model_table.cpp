// Model-table lookups and the bindings that attach a table entry to a display
// object's record.
#include "main/object_api/model_table.h"

namespace game::main {

namespace model_binding_detail {
using namespace model_table_detail;
inline constexpr uint32_t kFirstResource = 0x00;   // u16
inline constexpr uint32_t kEntryWord = 0x28;       // u32: raw (segmented) entry
inline constexpr uint32_t kSecondResource = 0x2C;  // u16
inline constexpr uint32_t kWord40 = 0x40;          // resolved entry, segment 9
inline constexpr uint32_t kWord44 = 0x44;          // resolved entry, segment 10

inline void resolve_into(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t dest, uint32_t id,
                         uint32_t index) {
    GuestCall(rdram, ctx).a(0, process).a(1, dest).a(2, id).a(3, index).call(sym::model_table_resolve_entry);
}
}  // namespace model_binding_detail

// (process, list index, id, entry index) The raw entry word and the record's
// two resource ids into listed object i's model record, or its slot record.
void object_set_model_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = model_or_slot_record(g, listed_object(g, g.a1()));
    const uint32_t record = table_record(g, g.a2());
    g.w32(rec + kEntryWord, record_entry(g, record, g.a3()));
    const uint32_t ids = g.u32(record);
    g.w16(rec + kFirstResource, g.u16(ids));
    g.w16(rec + kSecondResource, g.u16(ids + 2));
}

// (id, entry index) -> the entry's guest address, always inside the record's
// first resource.
void model_table_entry_address(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t record = table_record(g, g.a0());
    const uint32_t entry = record_entry(g, record, g.a1());
    g.ret(call(rdram, ctx, sym::resource_pointer, g.u16(g.u32(record)), entry));
}

// (process, destination, id, entry index) Writes the entry's 24-bit physical
// address to the destination word.
void model_table_resolve_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t dest = g.a1();
    const uint32_t record = table_record(g, g.a2() & 0xFFFF);
    const uint32_t entry = record_entry(g, record, g.a3());
    g.w32(dest, resolve_entry(rdram, ctx, record, entry));
}

// (process, id, entry index) The resolved entry into word +0x40 of the first
// display object's model record, or its slot record.
void model_bind_word40(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = model_or_slot_record(g, g.u32(process + kFirstObject));
    resolve_into(rdram, ctx, process, rec + kWord40, g.a1() & 0xFFFF, g.a2());
}

// (process, id, entry index) The resolved entry into word +0x44 of the first
// display object's model record.
void model_bind_word44(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = g.u32(g.u32(process + kFirstObject) + kModelRecord);
    resolve_into(rdram, ctx, process, rec + kWord44, g.a1() & 0xFFFF, g.a2());
}

// (process, id, entry index, list index, selector) The resolved entry into
// listed object i's record: word +0x44 when the selector is non-zero, else +0x40.
void object_bind_word44(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_binding_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = record_by_first_object(g, process, g.a3() & 0xFF);
    const uint32_t record = table_record(g, g.a1() & 0xFFFF);
    const uint32_t resolved = resolve_entry(rdram, ctx, record, record_entry(g, record, g.a2()));
    g.w32(rec + ((g.arg(4) & 0xFF) != 0 ? kWord44 : kWord40), resolved);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(object_set_model_entry, 0xE0),
    QV_FN(model_table_entry_address, 0x44),
    QV_FN(model_table_resolve_entry, 0xD8),
    QV_FN(model_bind_word40, 0x50),
    QV_FN(model_bind_word44, 0x34),
    QV_FN(object_bind_word44, 0x178))
// clang-format on

}  // namespace game::main
