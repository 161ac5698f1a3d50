// The slot record that the scene's effect objects draw through, and the first
// step of their set-up states: the display object created for the process and
// listed, so that entry 0 of the object list is the new object.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::scene_script::fx_slot {

// display_object: visible flag and the slot record.
constexpr uint32_t kVisible = 0x22, kSlot = 0x30;

// display_slot (80 bytes).
constexpr uint32_t kResourceA = 0x00;                         // u16
constexpr uint32_t kPosX = 0x04, kPosY = 0x08, kPosZ = 0x0C;  // floats
constexpr uint32_t kRotX = 0x10, kRotY = 0x12, kRotZ = 0x14;  // u16 angles
constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20;
constexpr uint32_t kDrawFlags = 0x24;  // with 0x100 the primitive colour, with 0x200 the environment colour
constexpr uint32_t kDisplayList = 0x28;
constexpr uint32_t kResourceB = 0x2C;  // u16
constexpr uint32_t kMaterial = 0x30;   // display list | kMaterialFlag, or 0
constexpr uint32_t kTexture = 0x40;
constexpr uint32_t kPrimColour = 0x48, kEnvColour = 0x4C;  // R, G, B, A bytes each

constexpr uint32_t kBothColours = 0x300;
constexpr uint32_t kMaterialFlag = 0x40000000;

// A rotation given in degrees as a 13-bit angle word: degrees x 2048 / 90 in
// single precision, truncated toward zero.
inline uint16_t degrees_to_angle(float degrees) {
    const float scaled = degrees * 2048.0f;
    return static_cast<uint16_t>(trunc_to_s32(scaled / 90.0f));
}

// The slot record of entry 0 of a process's object list.
inline uint32_t first_listed_slot(const Guest& g, uint32_t object_list) { return g.u32(g.u32(object_list) + kSlot); }

// Creates the process's display object from the descriptor and lists the
// process's objects. Returns the new object's slot record, or 0 when no
// display object was free: nothing was created, and the set-up state leaves
// the process as it is to try again in its next turn.
inline uint32_t create_listed(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor,
                              uint32_t object_list) {
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::object_create, process, descriptor) == 0) return 0;
    call(rdram, ctx, sym::process_list_objects, process);
    return first_listed_slot(g, object_list);
}

// The texture address of a model-table entry into the slot record.
inline void resolve_texture(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, uint32_t table,
                            uint32_t entry) {
    call(rdram, ctx, sym::model_table_resolve_entry, process, slot + kTexture, table, entry);
}

}  // namespace game::scene_script::fx_slot
