// The field's fixtures, static objects with a collision model from their
// kind's model table, and the object whose bound model word the story flags
// switch every frame.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace fixture {

// process_record work fields.
constexpr uint32_t kFlags = 0x2C, kKind = 0x36, kCollisionModel = 0x74;
constexpr uint32_t kHasCollision = 0x800;
// Model-table record: header (first u16 the resource id) and entry array.
constexpr uint32_t kTableHeader = 0, kTableEntries = 4;
// The flag-switched object's model tables and the story flags that pick its entry.
constexpr uint32_t kFlagModelTable = 134, kFlagBindTable = 120;
constexpr uint32_t kFlagFirst = 5, kFlagSecond = 3, kFlagThird = 6;

// The record of a model table, 1-based by id.
uint32_t model_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table + 4 * (id - 1u)); }

void make_object(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
}

void start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    make_object(rdram, ctx, process);
    g.w32(process + kFlags, g.u32(process + kFlags) | kHasCollision);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, 0);
    const uint32_t record = model_record(g, g.u16(process + kKind));
    const uint32_t resource = g.u16(g.u32(record + kTableHeader));
    const uint32_t collision = g.u32(g.u32(record + kTableEntries) + 4);
    g.w32(process + kCollisionModel, call(rdram, ctx, sym::resource_pointer, resource, collision));
    call(rdram, ctx, sym::process_goto, process, sym::field::field_empty_handler);
}

void flag_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    make_object(rdram, ctx, process);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, kFlagModelTable, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_flag_model_update);
}

void flag_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t m = 0;
    if (call(rdram, ctx, sym::event_flag_test, kFlagFirst) != 0) m = 1;
    if (call(rdram, ctx, sym::event_flag_test, kFlagSecond) != 0) m |= 2;
    if (call(rdram, ctx, sym::event_flag_test, kFlagThird) != 0) m |= 4;
    const uint32_t entry = m == 0 || m == 3 ? 1 : 0;
    call(rdram, ctx, sym::model_bind_word40, process, kFlagBindTable, entry);
}

}  // namespace fixture

void field_fixture_start(uint8_t* rdram, MipsContext* ctx) { fixture::start(rdram, ctx); }
void field_empty_handler(uint8_t*, MipsContext*) {}
void field_flag_model_start(uint8_t* rdram, MipsContext* ctx) { fixture::flag_start(rdram, ctx); }
void field_flag_model_update(uint8_t* rdram, MipsContext* ctx) { fixture::flag_update(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_fixture_start, 0xA0),
    QV_FN(field_empty_handler, 0xC),
    QV_FN(field_flag_model_start, 0x6C),
    QV_FN(field_flag_model_update, 0x110))
// clang-format on

}  // namespace game::field
