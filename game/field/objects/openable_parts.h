// The steps that every kind of opening object shares: the set-up of one of
// its parts (display objects in list order) and the collision pose that ends
// each of its per-frame routines.
#pragma once

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::field::openable_parts {

// field_openable work fields.
constexpr uint32_t kFlags = 0x2C, kCollisionModel = 0x74, kPose = 0x78, kPosition = 0x90, kYaw = 0x9C;
constexpr uint32_t kState = 0x9E, kTimer = 0xA2, kFlagByte = 0xA4;
constexpr uint32_t kCollisionActive = 0x800;
// The link entry's flag byte: open (or opening), moving.
constexpr uint32_t kFlagOpen = 0x08, kFlagMoving = 0x04;
// A part's slot record (display object +0x30) and its fields.
constexpr uint32_t kSlot = 0x30;
constexpr uint32_t kSlotPosition = 0x04, kSlotYaw = 0x12, kSlotScale = 0x18, kSlotKind = 0x24, kSlotData = 0x30;
constexpr uint32_t kSlotColour = 0x4C;
constexpr uint32_t kPartKind = 19, kPartReady = 0x400;
// The game state's colour bytes that every part copies.
constexpr uint32_t kStateColour = 0xF32;
// The model table of the opening objects.
constexpr uint32_t kModelTable = 205;

inline uint32_t part_slot(const Guest& g, uint32_t objects, uint32_t i) {
    return g.u32(g.u32(objects + 4 * i) + kSlot);
}

struct PartPlace {
    float x, y, z;
    uint32_t yaw;
};

// Part i of the list `objects` after its model entry is set: kind 19, its
// kind's data table, unit scale, the place, and the game state's colours.
inline void part_finish(uint8_t* rdram, MipsContext* ctx, uint32_t objects, uint32_t i, const PartPlace& at) {
    Guest g(rdram, ctx);
    const uint32_t object = g.u32(objects + 4 * i), slot = g.u32(object + kSlot);
    g.w32(slot + kSlotKind, kPartKind);
    g.w32(slot + kSlotData, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
    g.wf32(slot + kSlotScale + 8, 1.0f);
    g.wf32(slot + kSlotScale + 4, g.f32(slot + kSlotScale + 8));
    g.wf32(slot + kSlotScale, g.f32(slot + kSlotScale + 4));
    g.wf32(slot + kSlotPosition, at.x);
    g.wf32(slot + kSlotPosition + 4, at.y);
    g.wf32(slot + kSlotPosition + 8, at.z);
    g.w16(slot + kSlotYaw, at.yaw);
    g.w32(slot + kSlotKind, g.u32(slot + kSlotKind) | kPartReady);
    for (uint32_t b = 0; b < 4; b++) g.w8(slot + kSlotColour + b, g.u8(sym::game_state + kStateColour + b));
}

// Part i of the list `objects`: entry `entry` of model table `table`, then the
// rest of its set-up.
inline void part_setup(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, uint32_t i, uint32_t table,
                       uint32_t entry, const PartPlace& at) {
    call(rdram, ctx, sym::object_set_model_entry, process, i, table, entry);
    part_finish(rdram, ctx, objects, i, at);
}

// The collision model sits at the process position, turned by its yaw alone.
inline void collision_pose(const Guest& g, uint32_t process) {
    for (uint32_t i = 0; i < 3; i++) g.w32(process + kPose + 4 * i, g.u32(process + kPosition + 4 * i));
    g.w16(process + kPose + 0x0C, 0);
    g.w16(process + kPose + 0x0E, g.u16(process + kYaw));
    g.w16(process + kPose + 0x10, 0);
}

inline uint32_t collision_model(uint8_t* rdram, MipsContext* ctx, uint32_t entry) {
    return call(rdram, ctx, sym::model_table_entry_address, kModelTable, entry);
}

}  // namespace game::field::openable_parts
