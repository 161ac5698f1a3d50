// The door motion steps that the door routines of the gameplay common overlay
// share: sliding the first leaf along its yaw and back, putting it back on its
// spawn point, counting frames and the positional sound at the spawn point.
// The door's fields and its kind row are those of the main segment's doors.
#pragma once

#include <cstdint>

#include "../../main/doors/door.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::common::door_motion {

using namespace game::main::door;

// The range of the positional sound at the door's spawn point.
constexpr float kSpawnSoundRange = 500.0f;

inline float row_step(const Guest& g, uint32_t door) { return g.f32(kind_row(g, door) + kRowStep); }

// Adds the row's step to the progress (double precision) and answers whether
// the progress has reached the row's travel.
inline bool advance(const Guest& g, uint32_t door) {
    const float progress = static_cast<float>(static_cast<double>(g.f32(door + kTimer)) + row_step(g, door));
    g.wf32(door + kTimer, progress);
    return static_cast<float>(g.u16(kind_row(g, door) + kRowTravel)) <= progress;
}

// Moves a slot record by the row's step along the yaw of the door's first
// leaf: x by sign * step * cos, z by -sign * step * sin (double precision).
inline void shift(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t slot, double sign) {
    Guest g(rdram, ctx);
    const float c = cosine(rdram, ctx, g.u16(first_leaf(g, door) + kLeafYaw));
    g.wf32(slot + kLeafX,
           static_cast<float>(g.f32(slot + kLeafX) + sign * (static_cast<double>(row_step(g, door)) * c)));
    const float s = sine(rdram, ctx, g.u16(first_leaf(g, door) + kLeafYaw));
    g.wf32(slot + kLeafZ,
           static_cast<float>(g.f32(slot + kLeafZ) - sign * (static_cast<double>(row_step(g, door)) * s)));
}

// One frame of the opening slide of the first leaf; true once the progress
// has reached the travel.
inline bool slide_step(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    shift(rdram, ctx, door, first_leaf(g, door), 1.0);
    return advance(g, door);
}

// One frame of the slide back.
inline bool return_step(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    shift(rdram, ctx, door, first_leaf(g, door), -1.0);
    return advance(g, door);
}

// Puts the first leaf back on the spawn point's x and z.
inline void spawn_reset(const Guest& g, uint32_t door) {
    const uint32_t leaf = first_leaf(g, door);
    g.wf32(leaf + kLeafX, static_cast<float>(home(g, door, kSpawnX)));
    g.wf32(leaf + kLeafZ, static_cast<float>(home(g, door, kSpawnZ)));
}

// Counts one frame in the progress.
inline float frame_count(const Guest& g, uint32_t door) {
    const float next = g.f32(door + kTimer) + 1.0f;
    g.wf32(door + kTimer, next);
    return next;
}

// Plays a sound at the door's spawn point, unless the id is 0.
inline void spawn_sound(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t id) {
    if (id == 0) return;
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(static_cast<float>(home(g, door, kSpawnX))).f14(static_cast<float>(home(g, door, kSpawnY)));
    c.a(2, f32_bits(static_cast<float>(home(g, door, kSpawnZ)))).a(3, f32_bits(kSpawnSoundRange)).stack(4, id);
    c.call(sym::field::field_play_positional_sound);
}

// The phase byte and progress: a new phase starts its progress at 0.0.
inline uint32_t phase(const Guest& g, uint32_t door) { return g.u8(door + kState); }
inline void enter_phase(const Guest& g, uint32_t door, uint32_t next) {
    g.w8(door + kState, next);
    g.wf32(door + kTimer, 0.0f);
}

}  // namespace game::common::door_motion
