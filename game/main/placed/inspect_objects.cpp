// Inspect objects: placed objects built like the area props, whose kind byte
// chooses a trigger sphere, an access terminal, a message point or a scene
// range override. The trigger sphere sets an event flag once the player comes
// near; the override replaces two scene range values and a scene colour byte
// while it lives and puts the scene's own back when a door passage runs or
// the process is released.
#include "game/kit.h"
#include "main/placed/placed_object.h"
#include "sym/main.h"

namespace game::main::inspect_objects {

using namespace placed;

namespace {

constexpr uint32_t kSpawnKind = 0x10, kSpawnColourByte = 0x11, kSpawnSize = 0x12, kSpawnFlag = 0x14;
constexpr uint32_t kSpawnRangeA = 0x14, kSpawnRangeB = 0x18;
constexpr uint32_t kSize = 0x90;
constexpr uint32_t kSphereRadiusPerSize = 10;
constexpr uint32_t kTerminalEntry = 2, kTerminalMeshEntry = 3;
constexpr uint32_t kTerminalWork = 0xC00;

enum Kind : uint32_t { kTriggerSphere, kTerminalA, kMessagePoint, kTerminalB, kRangeOverride, kNumKinds };

// Game state of the override.
constexpr uint32_t kRange = sym::game_state + 0x29C, kRangeDefault = sym::game_state + 0x2A4;
constexpr uint32_t kColourByte = sym::game_state + 0xF35, kColourByteDefault = sym::game_state + 0xF48;
constexpr uint32_t kOverrideSettled = sym::game_state + 0x110;

// An unsigned word as the game converts it: the signed conversion, with 2^32
// added when bit 31 is set.
float unsigned_to_float(uint32_t v) {
    float f = static_cast<float>(static_cast<int32_t>(v));
    if (static_cast<int32_t>(v) < 0) f = f + 4294967296.0f;
    return f;
}

void scene_range_restore(const Guest& g) {
    g.w32(kRange, g.u32(kRangeDefault));
    g.w32(kRange + 4, g.u32(kRangeDefault + 4));
    g.w8(kColourByte, g.u8(kColourByteDefault));
}

// The marker model, hidden from the draw pass.
void hidden_marker(const Guest& g, uint32_t object) {
    const uint32_t slot = slot_of(g, object);
    g.w16(slot + kResource, kMarkerResource);
    g.w32(slot + kModelAddress, kMarkerModel);
}

}  // namespace

// (process, objects) Waits until the object's resource file is loaded.
void inspect_object_gate(uint8_t* rdram, MipsContext* ctx) { resource_gate(rdram, ctx, sym::func_801359C0_102E190); }

// (process, objects) Builds the object by its kind and chooses its handler.
void func_801359C0_102E190(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t spawn = spawn_of(g, process);
    const uint32_t kind = g.u8(spawn + kSpawnKind);
    uint32_t next = sym::func_80135DD8_102E5A8;
    switch (kind) {
        case kTriggerSphere: {
            make_object(rdram, ctx, process, sym::spawn_slot_object_descriptor);
            const uint32_t object = g.u32(objects), slot = slot_of(g, object);
            hidden_marker(g, object);
            const uint32_t size = g.u16(spawn + kSpawnSize);
            g.w16(process + kSize, size);
            scale_all(g, slot, static_cast<float>(size));
            g.w32(slot + kRenderData, kRenderKind1Data);
            call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
            g.w8(object + kShown, 0);
            next = sym::trigger_sphere_wait;
            break;
        }
        case kTerminalA:
        case kTerminalB: {
            make_object(rdram, ctx, process, sym::spawn_slot_object_descriptor);
            call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, kTerminalEntry);
            const uint32_t object = g.u32(objects), slot = slot_of(g, object);
            g.w32(slot + kRender, kRenderKind19);
            g.w32(slot + kRenderData, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
            scene_colour_copy(g, slot);
            call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
            g.w32(process + kWork, g.u32(process + kWork) | kTerminalWork);
            collision_mesh_setup(rdram, ctx, process, slot, kTerminalMeshEntry);
            next = kind == kTerminalA ? sym::access_terminal_wait : sym::access_terminal_b_wait;
            break;
        }
        case kMessagePoint: {
            make_object(rdram, ctx, process, sym::spawn_slot_object_descriptor);
            const uint32_t object = g.u32(objects);
            hidden_marker(g, object);
            call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
            g.w8(object + kShown, 0);
            next = sym::message_point_wait;
            break;
        }
        case kRangeOverride:
            g.w32(process + kRelease, sym::scene_range_override_release);
            next = sym::scene_range_override_apply;
            break;
        default: break;
    }
    call(rdram, ctx, sym::process_goto, process, next);
}

// (process, objects) Nothing is built for kinds past the last.
void func_80135DD8_102E5A8(uint8_t*, MipsContext*) {}

// (process, objects) Sets the event flag once the player is inside the
// sphere, then rests.
void trigger_sphere_wait(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float radius = static_cast<float>(kSphereRadiusPerSize * g.u16(process + kSize));
    if (call(rdram, ctx, sym::process_near_player_3d, process, f32_bits(radius)) != 1) return;
    call(rdram, ctx, sym::event_flag_set, g.u16(spawn_of(g, process) + kSpawnFlag));
    call(rdram, ctx, sym::process_goto, process, sym::func_80135E54_102E624);
}

// (process, objects) The trigger has fired.
void func_80135E54_102E624(uint8_t*, MipsContext*) {}

// (process, objects) Applies the override every frame until the scene has
// settled; during a door passage the scene's own values stand instead.
void scene_range_override_apply(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::state_flag_bc025) != 0) {
        scene_range_restore(g);
        return;
    }
    const uint32_t spawn = spawn_of(g, process);
    g.w8(kColourByte, g.u8(spawn + kSpawnColourByte));
    g.wf32(kRange, unsigned_to_float(g.u32(spawn + kSpawnRangeA)));
    g.wf32(kRange + 4, unsigned_to_float(g.u32(spawn + kSpawnRangeB)));
    if (g.u16(kOverrideSettled) == 1) call(rdram, ctx, sym::process_goto, process, sym::scene_range_override_watch);
}

// (process, objects) Leaves the values as last applied, and puts the scene's
// own back during a door passage.
void scene_range_override_watch(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::state_flag_bc025) != 0) scene_range_restore(g);
}

// (process) The release routine: the scene's own values back, the process gone.
void scene_range_override_release(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    scene_range_restore(g);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(inspect_object_gate, 0x40),
    QV_FN(func_801359C0_102E190, 0x418),
    QV_FN(func_80135DD8_102E5A8, 0xC),
    QV_FN(trigger_sphere_wait, 0x70),
    QV_FN(func_80135E54_102E624, 0xC),
    QV_FN(scene_range_override_apply, 0xD4),
    QV_FN(scene_range_override_watch, 0x48),
    QV_FN(scene_range_override_release, 0x4C))
// clang-format on

}  // namespace game::main::inspect_objects
