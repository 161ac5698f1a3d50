// The door record, the door kind table, the hook tables and the scene-wide
// door state, with the small readers every door routine shares.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main::door {

// Fields of a door's process record.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kModelId = 0x36;
constexpr uint32_t kSpawn = 0x38;
constexpr uint32_t kMesh = 0x74;
constexpr uint32_t kSavedPos = 0x78;
constexpr uint32_t kSavedRot = 0x84;
constexpr uint32_t kKind = 0x90;
constexpr uint32_t kFlags = 0x91;
constexpr uint32_t kSide = 0x92;
constexpr uint32_t kState = 0x93;
constexpr uint32_t kTimer = 0x94;
constexpr uint32_t kParkedMesh = 0x98;
constexpr uint32_t kSlot = 0x9C;
constexpr uint32_t kDestination = 0x9E;
constexpr uint32_t kRoomSide1 = 0xA0;
constexpr uint32_t kRoomSide2 = 0xA2;
constexpr uint32_t kEntryId = 0xA4;
constexpr uint32_t kExitId = 0xA5;
constexpr uint32_t kAccessLevel = 0xA6;

constexpr uint32_t kCollisionOn = 0x800;
constexpr uint32_t kReleaseStored = 0x8000;

// Flag bits of +0x91.
constexpr uint32_t kCloseAfterWalk = 0x01;
constexpr uint32_t kSecondMesh = 0x02;
constexpr uint32_t kHoldFadeIn = 0x04;
constexpr uint32_t kExitKind16 = 0x08;
constexpr uint32_t kStartAtSetup = 0x10;
constexpr uint32_t kAccessCheck = 0x20;
constexpr uint32_t kLocked = 0x40;

// Fields of a spawn record.
constexpr uint32_t kSpawnX = 0x06;
constexpr uint32_t kSpawnY = 0x08;
constexpr uint32_t kSpawnZ = 0x0A;
constexpr uint32_t kSpawnFacing = 0x0C;

// Fields of a door kind row (20 bytes).
constexpr uint32_t kRowSize = 20;
constexpr uint32_t kRowLeaves = 0x00;
constexpr uint32_t kRowHookType = 0x04;
constexpr uint32_t kRowTravel = 0x06;
constexpr uint32_t kRowStep = 0x08;
constexpr uint32_t kRowDepth = 0x0C;
constexpr uint32_t kRowMesh = 0x0E;
constexpr uint32_t kRowMesh2 = 0x10;
constexpr uint32_t kRowSound = 0x12;

// The two plain passage types: no leaf models, no take-over of the player.
constexpr uint32_t kPlainType = 0;
constexpr uint32_t kPlainType2 = 34;

// Fields of a leaf's slot record.
constexpr uint32_t kLeafRecord = 0x30;
constexpr uint32_t kLeafX = 0x04;
constexpr uint32_t kLeafY = 0x08;
constexpr uint32_t kLeafZ = 0x0C;
constexpr uint32_t kLeafRot = 0x10;
constexpr uint32_t kLeafYaw = 0x12;

// Door state of game_state.
constexpr uint32_t kRoomValue = 0x06;
constexpr uint32_t kArrivalYaw = 0x32;
constexpr uint32_t kPlayerObject = 0xE0;
constexpr uint32_t kLiveProcess = 0xDC;
constexpr uint32_t kCameraObject = 0xE8;
constexpr uint32_t kRoomLoading = 0x182;
constexpr uint32_t kRoomReleasing = 0x187;
constexpr uint32_t kWalkTarget = 0x198;
constexpr uint32_t kPassageIndex = 0x1B0;
constexpr uint32_t kCameraSaved = 0x1E8;
constexpr uint32_t kMoveTime = 0x200;
constexpr uint32_t kCameraDone = 0x2AC;
constexpr uint32_t kCameraPoint = 0x328;
constexpr uint32_t kCameraGoal = 0x334;
constexpr uint32_t kProbeHit = 0x380;
constexpr uint32_t kArrivalId = 0x3A6;
constexpr uint32_t kArrivalSide = 0x3A7;
constexpr uint32_t kArrivalPose = 0x3A8;
constexpr uint32_t kListBound = 0x3B8;
constexpr uint32_t kList = 0x3BC;
constexpr uint32_t kListSlots = 30;
constexpr uint32_t kGateSignal = 0x434;
constexpr uint32_t kPassage = 0x435;

// The camera record's eye and look-at, and a model record's position and yaw.
constexpr uint32_t kRecord = 0x2C;
constexpr uint32_t kEye = 0x30;
constexpr uint32_t kLookAt = 0x3C;
constexpr uint32_t kModelX = 0x04;
constexpr uint32_t kModelY = 0x08;
constexpr uint32_t kModelZ = 0x0C;
constexpr uint32_t kModelYaw = 0x12;

inline uint32_t gs(uint32_t off) { return sym::game_state + off; }

inline uint32_t kind_row(const Guest& g, uint32_t door) { return sym::door_kind_table + kRowSize * g.u8(door + kKind); }
inline uint32_t hook_type(const Guest& g, uint32_t door) { return g.u16(kind_row(g, door) + kRowHookType); }
inline bool plain_type(uint32_t type) { return type == kPlainType || type == kPlainType2; }

// The slot record of the door's first leaf (its first display object).
inline uint32_t first_leaf(const Guest& g, uint32_t door) { return g.u32(g.u32(door + kFirstObject) + kLeafRecord); }

// The slot record of entry i of a leaf array.
inline uint32_t leaf_at(const Guest& g, uint32_t leaves, uint32_t i) {
    return g.u32(g.u32(leaves + 4 * i) + kLeafRecord);
}

// Home position coordinate (spawn +0x06, +0x08 or +0x0A) in world units.
inline double home(const Guest& g, uint32_t door, uint32_t field) { return g.s16(g.u32(door + kSpawn) + field) / 10.0; }

inline float sine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
}
inline float cosine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
}

// Calls the hook table's entry for index i with the door and its leaf array;
// a missing hook (0) is skipped. Answers whether a hook ran and its result.
struct HookResult {
    bool ran;
    uint32_t result;
};
inline HookResult run_hook(uint8_t* rdram, MipsContext* ctx, uint32_t table, uint32_t i, uint32_t door,
                           uint32_t leaves) {
    const uint32_t hook = Guest(rdram, ctx).u32(table + 4 * i);
    if (hook == 0) return {false, 0};
    return {true, call(rdram, ctx, hook, door, leaves)};
}

// A camera shot: the words after the mode byte are the mode word, a float,
// the eye, a float, the look-at, then 0.0, 35.0, -1, -1.
struct ShotPoints {
    float a;
    float eye[3];
    float b;
    float at[3];
};
inline uint32_t camera_shot(uint8_t* rdram, MipsContext* ctx, uint32_t data, uint32_t id, uint32_t process,
                            uint32_t mode_byte, uint32_t mode_word, const ShotPoints& s) {
    GuestCall c(rdram, ctx);
    c.a(0, data).a(1, id).a(2, process).a(3, mode_byte).stack(4, mode_word).stackf(5, s.a);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, s.eye[i]);
    c.stackf(9, s.b);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, s.at[i]);
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    return c.call(sym::camera_set_shot).v0();
}

// Copies n floats between guest addresses.
inline void copy_floats(const Guest& g, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w32(to + 4 * i, g.u32(from + 4 * i));
}

// Saves the first leaf's position and rotation in the door record.
inline void save_leaf_pose(const Guest& g, uint32_t door) {
    const uint32_t leaf = first_leaf(g, door);
    copy_floats(g, door + kSavedPos, leaf + kLeafX, 3);
    for (uint32_t k = 0; k < 3; k++) g.w16(door + kSavedRot + 2 * k, g.u16(leaf + kLeafRot + 2 * k));
}

}  // namespace game::main::door
