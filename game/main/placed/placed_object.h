// The process, display-object and slot-record fields that the placed objects
// share, and the set-up steps they share: the object made from a descriptor,
// the collision mesh of a model-table entry with its pose, and the scene
// colour.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/object_api/model_table.h"
#include "sym/main.h"

namespace game::main::placed {

// Process record.
inline constexpr uint32_t kFirstHandler = 0x18;
inline constexpr uint32_t kLastHandler = 0x20;
inline constexpr uint32_t kFirstObject = 0x24;
inline constexpr uint32_t kWork = 0x2C;
inline constexpr uint32_t kModelId = 0x36;
inline constexpr uint32_t kSpawn = 0x38;
inline constexpr uint32_t kMesh = 0x74;
inline constexpr uint32_t kMeshPos = 0x78;
inline constexpr uint32_t kMeshRot = 0x84;
inline constexpr uint32_t kRelease = 0x8C;
inline constexpr uint32_t kCollisionOn = 0x800;

// Display object.
inline constexpr uint32_t kShown = 0x22;
inline constexpr uint32_t kPriority = 0x24;
inline constexpr uint32_t kModelRecord = 0x2C;
inline constexpr uint32_t kSlotRecord = 0x30;

// Slot record.
inline constexpr uint32_t kResource = 0x00;
inline constexpr uint32_t kPos = 0x04;
inline constexpr uint32_t kRotX = 0x10, kYaw = 0x12, kRotZ = 0x14;
inline constexpr uint32_t kScale = 0x18;
inline constexpr uint32_t kRender = 0x24;
inline constexpr uint32_t kModelAddress = 0x28;
inline constexpr uint32_t kRenderData = 0x30;
inline constexpr uint32_t kRed = 0x48, kGreen = 0x49, kBlue = 0x4A, kAlpha = 0x4B;
inline constexpr uint32_t kSecondColour = 0x4C;

// The marker model: a resource id and its display list in segment 3.
inline constexpr uint32_t kMarkerResource = 115;
inline constexpr uint32_t kMarkerModel = 0x03000210;
inline constexpr uint32_t kRenderKind19 = 19;
// The render data that the render-kind lookup gives render kind 1.
inline constexpr uint32_t kRenderKind1Data = sym::material_table_kind1;

// Game state.
inline constexpr uint32_t kSceneColour = sym::game_state + 0xF32;

inline uint32_t spawn_of(const Guest& g, uint32_t process) { return g.u32(process + kSpawn); }
inline uint32_t slot_of(const Guest& g, uint32_t object) { return g.u32(object + kSlotRecord); }
// The slot record of the process's first display object.
inline uint32_t first_slot(const Guest& g, uint32_t process) { return slot_of(g, g.u32(process + kFirstObject)); }
// The slot record of entry 0 of a display-object array.
inline uint32_t listed_slot(const Guest& g, uint32_t objects) { return slot_of(g, g.u32(objects)); }

// Makes the process's object from a descriptor and lists the objects.
inline void make_object(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor) {
    call(rdram, ctx, sym::object_create_forward, process, descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
}

inline void scene_colour_copy(const Guest& g, uint32_t slot) {
    for (uint32_t i = 0; i < 4; i++) g.w8(slot + kSecondColour + i, g.u8(kSceneColour + i));
}

inline void scale_all(const Guest& g, uint32_t slot, float s) {
    for (uint32_t i = 0; i < 3; i++) g.wf32(slot + kScale + 4 * i, s);
}

// The gate of a placed object: once the object's resource file is loaded
// (the release routine handed on being the plain respawning release), the
// process goes on to its set-up handler.
inline void resource_gate(uint8_t* rdram, MipsContext* ctx, uint32_t setup) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::process_release_deferred) != 0) {
        call(rdram, ctx, sym::process_goto, process, setup);
    }
}

// The collision mesh of an entry of the process's model-table record, posed
// where the slot record stands and turned by its yaw.
inline void collision_mesh_setup(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, uint32_t entry) {
    const Guest g(rdram, ctx);
    const uint32_t record = model_table_detail::table_record(g, g.u16(process + kModelId));
    const uint32_t resource = g.u16(g.u32(record));
    const uint32_t word = model_table_detail::record_entry(g, record, entry);
    g.w32(process + kMesh, call(rdram, ctx, sym::resource_pointer, resource, word));
    for (uint32_t i = 0; i < 3; i++) g.w32(process + kMeshPos + 4 * i, g.u32(slot + kPos + 4 * i));
    g.w16(process + kMeshRot + 0, 0);
    g.w16(process + kMeshRot + 2, g.u16(slot + kYaw));
    g.w16(process + kMeshRot + 4, 0);
}

}  // namespace game::main::placed
