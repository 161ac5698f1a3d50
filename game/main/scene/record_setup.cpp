// Set-up of the records of a process's display objects: a model-table entry
// of the process's own kind, the captured placement of a slot-record object,
// and a fixed display list in the scene's tint.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::record_setup {

namespace {

constexpr uint32_t kFlags = 0x2C, kModelId = 0x36;  // process: u32, u16
constexpr uint32_t kCapturedTransform = 0x800;
constexpr uint32_t kBoundModel = 0x74;
constexpr uint32_t kCapturedPosition = 0x78;  // floats x, y, z
constexpr uint32_t kCapturedRotation = 0x84;  // s16 x, y, z
constexpr uint32_t kFirstObject = 0x24, kSlotRecord = 0x30;
constexpr uint32_t kPosition = 0x04, kRotation = 0x10;
constexpr uint32_t kDrawFlags = 0x24, kDisplayList = 0x30, kTint = 0x4C;  // slot record
constexpr uint32_t kDrawFixedList = 0x400;
constexpr uint32_t kSceneTint = sym::game_state + 0xF32;  // four bytes

}  // namespace

// (process, object list index, entry) Binds entry of the process's model-table
// id to the listed object.
void object_set_model_entry_of_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1(), entry = g.a2();
    call(rdram, ctx, sym::object_set_model_entry, process, index, g.u16(process + kModelId), entry);
}

// (process, model-table id, entry) The model pointer of the entry, and the
// first object's slot-record position and rotation, kept in the process.
void process_capture_slot_transform(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), id = g.a1(), entry = g.a2();
    g.w32(process + kFlags, g.u32(process + kFlags) | kCapturedTransform);
    const uint32_t table_record = g.u32(sym::model_table + 4 * (id - 1));
    const uint32_t first_resource = g.u16(g.u32(table_record));
    const uint32_t word = g.u32(g.u32(table_record + 4) + 4 * entry);
    g.w32(process + kBoundModel, call(rdram, ctx, sym::resource_pointer, first_resource, word));
    const uint32_t slot = g.u32(g.u32(process + kFirstObject) + kSlotRecord);
    for (uint32_t i = 0; i < 3; i++) {
        g.w32(process + kCapturedPosition + 4 * i, g.u32(slot + kPosition + 4 * i));
        g.w16(process + kCapturedRotation + 2 * i, g.u16(slot + kRotation + 2 * i));
    }
}

// (object list index) The listed object's slot record draws the fixed display
// list in the scene's tint.
void object_set_slot_dl_tint(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.u32(sym::process_object_list + 4 * g.a0());
    const uint32_t slot = g.u32(object + kSlotRecord);
    g.w32(slot + kDrawFlags, g.u32(slot + kDrawFlags) | kDrawFixedList);
    g.w32(slot + kDisplayList, sym::tinted_slot_display_list);
    for (uint32_t i = 0; i < 4; i++) g.w8(slot + kTint + i, g.u8(kSceneTint + i));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_capture_slot_transform, 0xB4),
    QV_FN(object_set_slot_dl_tint, 0x9C),
    QV_FN(object_set_model_entry_of_kind, 0x118))
// clang-format on

}  // namespace game::main::record_setup
