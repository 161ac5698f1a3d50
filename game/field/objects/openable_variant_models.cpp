// The model routines of the first-class openable objects' variants: each
// creates the object's display object and gives the first listed one its
// model-table entry, a uniform scale from the overlay's scale table and the
// object's place, 2.0 above its position.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable_models {

// field_openable work fields.
constexpr uint32_t kPosition = 0x90, kYaw = 0x9C, kOptions = 0xA8;
constexpr uint32_t kInert = 0x0001;
// Slot record of a display object, and its fields.
constexpr uint32_t kSlot = 0x30;
constexpr uint32_t kSlotPosition = 0x04, kSlotYaw = 0x12, kSlotScale = 0x18, kSlotData = 0x30;
constexpr float kHeight = 2.0f;

// One variant: model table `table`, its entry `entry`, the scale at the
// routine's place `index` (0-based) in the scale table.
void model(uint8_t* rdram, MipsContext* ctx, uint32_t table, uint32_t entry, uint32_t index) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if ((g.u16(process + kOptions) & kInert) != 0) return;
    if (call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor) == 0) return;
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, table, entry);
    const uint32_t slot = g.u32(g.u32(objects) + kSlot);
    g.w32(slot + kSlotData, sym::material_table_kind20);
    g.wf32(slot + kSlotScale + 8, g.f32(sym::field::field_openable_variant_scales + 4 * index));
    g.wf32(slot + kSlotScale + 4, g.f32(slot + kSlotScale + 8));
    g.wf32(slot + kSlotScale, g.f32(slot + kSlotScale + 4));
    g.wf32(slot + kSlotPosition, g.f32(process + kPosition));
    g.wf32(slot + kSlotPosition + 4, kHeight + g.f32(process + kPosition + 4));
    g.wf32(slot + kSlotPosition + 8, g.f32(process + kPosition + 8));
    g.w16(slot + kSlotYaw, g.u16(process + kYaw));
}

}  // namespace openable_models

#define QV_OPENABLE_MODEL(n, table, entry)                                    \
    void field_openable_variant_model_##n(uint8_t* rdram, MipsContext* ctx) { \
        openable_models::model(rdram, ctx, table, entry, 1##n - 101);         \
    }
QV_OPENABLE_MODEL(01, 527, 0)
QV_OPENABLE_MODEL(02, 527, 1)
QV_OPENABLE_MODEL(03, 527, 2)
QV_OPENABLE_MODEL(04, 527, 3)
QV_OPENABLE_MODEL(05, 528, 0)
QV_OPENABLE_MODEL(06, 528, 1)
QV_OPENABLE_MODEL(07, 528, 2)
QV_OPENABLE_MODEL(08, 528, 3)
QV_OPENABLE_MODEL(09, 529, 0)
QV_OPENABLE_MODEL(10, 529, 1)
QV_OPENABLE_MODEL(11, 529, 2)
QV_OPENABLE_MODEL(12, 529, 3)
QV_OPENABLE_MODEL(13, 530, 0)
QV_OPENABLE_MODEL(14, 530, 2)
QV_OPENABLE_MODEL(15, 530, 4)
QV_OPENABLE_MODEL(16, 531, 0)
QV_OPENABLE_MODEL(17, 531, 2)
QV_OPENABLE_MODEL(18, 531, 4)
QV_OPENABLE_MODEL(19, 531, 6)
QV_OPENABLE_MODEL(20, 532, 0)
QV_OPENABLE_MODEL(21, 533, 0)
QV_OPENABLE_MODEL(22, 532, 1)
QV_OPENABLE_MODEL(23, 533, 1)
QV_OPENABLE_MODEL(24, 532, 2)
QV_OPENABLE_MODEL(25, 533, 2)
QV_OPENABLE_MODEL(26, 532, 3)
QV_OPENABLE_MODEL(27, 533, 3)
QV_OPENABLE_MODEL(28, 532, 4)
QV_OPENABLE_MODEL(29, 533, 4)
QV_OPENABLE_MODEL(30, 534, 0)
QV_OPENABLE_MODEL(31, 534, 2)
QV_OPENABLE_MODEL(32, 534, 4)
QV_OPENABLE_MODEL(33, 535, 0)
QV_OPENABLE_MODEL(34, 535, 2)
QV_OPENABLE_MODEL(35, 536, 0)
QV_OPENABLE_MODEL(36, 536, 1)
QV_OPENABLE_MODEL(37, 536, 2)
QV_OPENABLE_MODEL(38, 539, 0)
#undef QV_OPENABLE_MODEL

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_variant_model_01, 0xF0),
    QV_FN(field_openable_variant_model_02, 0xF0),
    QV_FN(field_openable_variant_model_03, 0xF0),
    QV_FN(field_openable_variant_model_04, 0xF0),
    QV_FN(field_openable_variant_model_05, 0xF0),
    QV_FN(field_openable_variant_model_06, 0xF0),
    QV_FN(field_openable_variant_model_07, 0xF0),
    QV_FN(field_openable_variant_model_08, 0xF0),
    QV_FN(field_openable_variant_model_09, 0xF0),
    QV_FN(field_openable_variant_model_10, 0xF0),
    QV_FN(field_openable_variant_model_11, 0xF0),
    QV_FN(field_openable_variant_model_12, 0xF0),
    QV_FN(field_openable_variant_model_13, 0xF0),
    QV_FN(field_openable_variant_model_14, 0xF0),
    QV_FN(field_openable_variant_model_15, 0xF0),
    QV_FN(field_openable_variant_model_16, 0xF0),
    QV_FN(field_openable_variant_model_17, 0xF0),
    QV_FN(field_openable_variant_model_18, 0xF0),
    QV_FN(field_openable_variant_model_19, 0xF0),
    QV_FN(field_openable_variant_model_20, 0xF0),
    QV_FN(field_openable_variant_model_21, 0xF0),
    QV_FN(field_openable_variant_model_22, 0xF0),
    QV_FN(field_openable_variant_model_23, 0xF0),
    QV_FN(field_openable_variant_model_24, 0xF0),
    QV_FN(field_openable_variant_model_25, 0xF0),
    QV_FN(field_openable_variant_model_26, 0xF0),
    QV_FN(field_openable_variant_model_27, 0xF0),
    QV_FN(field_openable_variant_model_28, 0xF0),
    QV_FN(field_openable_variant_model_29, 0xF0),
    QV_FN(field_openable_variant_model_30, 0xF0),
    QV_FN(field_openable_variant_model_31, 0xF0),
    QV_FN(field_openable_variant_model_32, 0xF0),
    QV_FN(field_openable_variant_model_33, 0xF0),
    QV_FN(field_openable_variant_model_34, 0xF0),
    QV_FN(field_openable_variant_model_35, 0xF0),
    QV_FN(field_openable_variant_model_36, 0xF0),
    QV_FN(field_openable_variant_model_37, 0xF0),
    QV_FN(field_openable_variant_model_38, 0xF0))
// clang-format on

}  // namespace game::field
