// The work area that every field object kind shares, the per-kind record and
// the list of objects that can strike a field object.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::kinds {

// Work area of a field object (offsets into its process record).
constexpr uint32_t kWorkFlags = 0x2C;           // u32: 0x800 movable collision model
constexpr uint32_t kWorkDyingHold = 0x36;       // u16: not 0, an ending object goes dying
constexpr uint32_t kWorkSpawnRecord = 0x38;     // u32: area spawn record, 0 at run time
constexpr uint32_t kWorkTimer = 0x3C;           // u16: frames in the current state
constexpr uint32_t kWorkVelocity = 0x40;        // f32 x3: per frame
constexpr uint32_t kWorkOwnerTag = 0x72;        // u16
constexpr uint32_t kWorkCollisionModel = 0x74;  // u32: model-table entry data
constexpr uint32_t kWorkModelPos = 0x78;        // f32 x3
constexpr uint32_t kWorkModelRot = 0x84;        // u16 x3
constexpr uint32_t kWorkDetachRoutine = 0x8C;   // u32
constexpr uint32_t kWorkState = 0x90;           // u8: 0 inert, 2 at spawn
constexpr uint32_t kWorkKind = 0x91;            // u8
constexpr uint32_t kWorkAux = 0x92;             // u16
constexpr uint32_t kWorkPosition = 0x94;        // f32 x3
constexpr uint32_t kWorkAngles = 0xA0;          // u16 x3, 13-bit; +0xA2 the facing
constexpr uint32_t kWorkFacing = 0xA2;
constexpr uint32_t kWorkAux2 = 0xA6;           // u16
constexpr uint32_t kWorkParam = 0xA8;          // u32: spawn parameter
constexpr uint32_t kWorkSpawnFlags = 0xAC;     // u8
constexpr uint32_t kWorkSerial = 0xAD;         // u8
constexpr uint32_t kWorkTurnCountdown = 0xAE;  // s16
constexpr uint32_t kWorkHitPoints = 0xB0;      // u8

constexpr uint32_t kWorkFlagCollisionModel = 0x800;
constexpr uint32_t kStateInert = 0, kStateSpawned = 2;

// Kind record: hit points by difficulty, the hit point's offset (turned by the
// facing) and the hit radius.
constexpr uint32_t kKindHitPoints = 0x00, kKindHitOffset = 0x04, kKindHitRadius = 0x10;

// The kind's record, 0 when it has none.
inline uint32_t kind_record(const Guest& g, uint32_t process) {
    return g.u32(sym::field::field_variant_params + 4 * g.u8(process + kWorkKind));
}

// The four processes that can strike field objects (each 0 or a process); a
// listed object keeps its position at +0x90, its starting point at +0xA4 and
// its velocity at +0x40.
constexpr uint32_t kFieldListedObjects = sym::game_state + 0x20C;
constexpr uint32_t kListedCount = 4;
constexpr uint32_t kListedPosition = 0x90, kListedStart = 0xA4, kListedVelocity = 0x40;

// Angles are 13-bit.
constexpr uint32_t kAngleMask = 0x1FFF;

}  // namespace game::field::kinds
