// The field light object: a process that shows one display object placed
// from its spawn record and, by two flags of the spawn record, keeps the
// shared light direction of game_state turning around the vertical axis and
// copies the shared light colour into its object every frame.
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace field_light {

// Process fields.
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kKind = 0x36;
constexpr uint32_t kSpawn = 0x38;
constexpr uint32_t kModelEntry = 0x74;
constexpr uint32_t kSavedPos = 0x78;
constexpr uint32_t kSavedRotX = 0x84, kSavedYaw = 0x86, kSavedRotZ = 0x88;
constexpr uint32_t kAngle = 0x90;
constexpr uint32_t kPlaced = 0x800;

// Spawn record fields and flags.
constexpr uint32_t kSpawnFlags = 0x10;
constexpr uint32_t kEntryIndex = 0x14, kBattleEntryIndex = 0x15, kKindEntry = 0x16;
constexpr uint32_t kCopyColour = 0x001, kClearByte22 = 0x002, kTurn = 0x200;

// Display object and slot record fields.
constexpr uint32_t kSlotRecord = 0x30;
constexpr uint32_t kObjectByte22 = 0x22;
constexpr uint32_t kPos = 0x04, kYaw = 0x12, kScale = 0x18;
constexpr uint32_t kKindCode = 0x24, kData = 0x30, kColour = 0x4C;
constexpr uint32_t kLightKindCode = 19;

// The display object descriptor's priority word.
constexpr uint32_t kDescriptorSize = 16, kPriority = 4, kLightPriority = 0x80000C00;

// game_state: the shared light direction bytes and colour.
constexpr uint32_t kDirX = 0xF24, kDirY = 0xF26, kDirZ = 0xF28;
constexpr uint32_t kSharedColour = 0xF32;

// The battle phase in which the battle entry is not used.
constexpr uint32_t kNoBattleEntryPhase = 14;

constexpr float kRadius = 40.0f, kHeight = 40.0f, kHeightSq = 1600.0f, kScaleTo = 100.0f;

uint32_t gs(uint32_t off) { return sym::game_state + off; }

// The slot record of the first listed display object.
uint32_t first_slot(const Guest& g, uint32_t objects) { return g.u32(g.u32(objects) + kSlotRecord); }

// Resolves the model entry of the given index in the model table of the
// process's kind (1-based) into the process's model-entry word.
void resolve_model_entry(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index) {
    Guest g(rdram, ctx);
    const uint32_t kind_record = g.u32(sym::model_table + 4 * (g.u16(process + kKind) - 1u));
    const uint32_t header = g.u32(kind_record), entries = g.u32(kind_record + 4);
    g.w32(process + kModelEntry, call(rdram, ctx, sym::resource_pointer, g.u16(header), g.u32(entries + 4 * index)));
}

void copy_colour(const Guest& g, uint32_t slot) {
    for (uint32_t k = 0; k < 4; k++) g.w8(slot + kColour + k, g.u8(gs(kSharedColour) + k));
}

float float_call(uint8_t* rdram, MipsContext* ctx, uint32_t vram, float x) {
    return GuestCall(rdram, ctx).f12(x).call(vram).f0();
}

uint32_t direction_byte(float v) { return static_cast<uint32_t>(trunc_to_s32(v)) & 0xFF; }

}  // namespace field_light

// Waits for the spawn record's resource, then creates the object, places it,
// resolves its model entry, keeps its pose, and goes on to the update.
void field_light_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace field_light;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::process_release_deferred) == 0) return;

    const uint32_t spawn = g.u32(process + kSpawn);
    {
        GuestFrame descriptor(ctx, kDescriptorSize);
        for (uint32_t k = 0; k < kDescriptorSize; k += 4)
            g.w32(descriptor.addr(k), g.u32(sym::spawn_slot_object_descriptor + k));
        g.w32(descriptor.addr(kPriority), kLightPriority);
        call(rdram, ctx, sym::process_set_pausable, process);
        call(rdram, ctx, sym::object_create, process, descriptor.addr());
    }
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, g.u8(spawn + kKindEntry));

    const uint32_t slot = first_slot(g, objects);
    for (uint32_t k = 0; k < 3; k++) g.wf32(slot + kScale + 4 * k, 1.0f);
    g.w32(process + kWork, g.u32(process + kWork) | kPlaced);
    resolve_model_entry(rdram, ctx, process, g.u8(spawn + kEntryIndex));
    for (uint32_t k = 0; k < 3; k++) g.w32(process + kSavedPos + 4 * k, g.u32(slot + kPos + 4 * k));
    g.w16(process + kSavedRotX, 0);
    g.w16(process + kSavedRotZ, 0);
    g.w16(process + kSavedYaw, g.u16(slot + kYaw));
    g.w32(slot + kData, sym::material_table_kind1);

    const uint32_t flags = g.u32(spawn + kSpawnFlags);
    if (flags & kCopyColour) {
        g.w32(slot + kKindCode, kLightKindCode);
        g.w32(slot + kData, call(rdram, ctx, sym::func_8000C3B0_CFB0, g.u32(objects)));
        copy_colour(g, slot);
    }
    if (flags & kClearByte22) g.w8(g.u32(objects) + kObjectByte22, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_light_update);
}

// Each frame: the model entry (the battle entry during a battle), the shared
// light direction turned one step around the vertical axis, and the shared
// colour copied into the object.
void field_light_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace field_light;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t spawn = g.u32(process + kSpawn);

    uint32_t index = g.u8(spawn + kEntryIndex);
    if (call(rdram, ctx, sym::battle_flag_get) == 1 && g.u8(sym::battle_phase) != kNoBattleEntryPhase &&
        g.u8(spawn + kBattleEntryIndex) != 0)
        index = g.u8(spawn + kBattleEntryIndex);
    resolve_model_entry(rdram, ctx, process, index);

    const uint32_t flags = g.u32(spawn + kSpawnFlags);
    if (flags & kTurn) {
        const float angle =
            static_cast<float>(static_cast<double>(g.f32(process + kAngle)) + g.D(sym::field::field_light_angle_step));
        g.wf32(process + kAngle, angle);
        const float s = float_call(rdram, ctx, sym::float_sin, float_call(rdram, ctx, sym::float_wrap_period, angle));
        const float a = kRadius * s + kRadius;
        const float c = float_call(rdram, ctx, sym::float_cos, float_call(rdram, ctx, sym::float_wrap_period, angle));
        const float b = kRadius + kRadius * c;
        const float n = float_call(rdram, ctx, sym::math_sqrtf, a * a + b * b + kHeightSq);
        g.w8(gs(kDirY), direction_byte(kScaleTo * a / n));
        g.w8(gs(kDirX), direction_byte(kScaleTo * b / n));
        g.w8(gs(kDirZ), direction_byte(kScaleTo * kHeight / n));
    }
    if (flags & kCopyColour) copy_colour(g, first_slot(g, objects));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_light_init, 0x22C),
    QV_FN(field_light_update, 0x28C))
// clang-format on

}  // namespace game::field
