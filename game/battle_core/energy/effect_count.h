// How a battle-core process that spawns effects counts them: the technique
// effect process, the energy effect controller and the hit effect director.
//
// - effect_spawn raises the owner's u16 +0x4E (spawned) for each effect it
//   creates; an effect that ends raises the owner's u16 +0x4C (ended), a
//   two-phase effect once more when its first phase ends.
// - Bit 15 of +0x4C is the stop request: it asks all the owner's effects to
//   end at once.
// - An owner adds counts of its own to +0x4C (a 1 stored when its first
//   effect is out, counts added by the states that read it). It is done when
//   its end count reaches its spawn count plus a bias: 0x8000 (the stop
//   request) plus the counts it added itself, compared as signed 32-bit values.
// - A spawn that gives no effect (an empty process pool, an unknown type)
//   counts as an effect that was spawned and ended at once, with all its
//   phases, so that the owner's counts still reach their end condition and
//   every test on them goes on as if the effect had run.
//
// Shared by the technique effect process, the energy effect controller and
// the hit effect director's release states: use these rather than raw
// offsets, and settle a failed spawn right after the owner's own store to
// +0x4C (a store would overwrite the settled counts).
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::battle_core::effect_count {

inline constexpr uint32_t kEnded = 0x4C;    // u16: effects ended plus the owner's own counts; bit 15 stop request
inline constexpr uint32_t kSpawned = 0x4E;  // u16: effects spawned
inline constexpr uint32_t kStopRequest = 0x8000;
inline constexpr int32_t kBias = 0x8000;

inline uint16_t ended(const Guest& g, uint32_t owner) { return g.u16(owner + kEnded); }
inline uint16_t spawned(const Guest& g, uint32_t owner) { return g.u16(owner + kSpawned); }

inline void add_ended(const Guest& g, uint32_t owner, uint32_t n) { g.w16(owner + kEnded, ended(g, owner) + n); }
inline void add_spawned(const Guest& g, uint32_t owner, uint32_t n) { g.w16(owner + kSpawned, spawned(g, owner) + n); }
inline void request_stop(const Guest& g, uint32_t owner) { g.w16(owner + kEnded, ended(g, owner) | kStopRequest); }

// Whether an end count has reached a spawn count plus the bias and the
// owner's own counts.
inline bool end_reached(uint16_t ended_count, uint16_t spawned_count, int32_t own_counts) {
    return static_cast<int32_t>(ended_count) >= static_cast<int32_t>(spawned_count) + kBias + own_counts;
}

// Whether the owner is done: its own end count against its own spawn count.
inline bool owner_done(const Guest& g, uint32_t owner, int32_t own_counts) {
    return end_reached(ended(g, owner), spawned(g, owner), own_counts);
}

// Whether every effect the owner spawned has ended (no stop request needed).
inline bool all_ended(const Guest& g, uint32_t owner) { return ended(g, owner) >= spawned(g, owner); }

// After a spawn under `owner`: when it gave no effect, counts one effect as
// spawned and as ended with its `phases` end counts (1, or 2 for a two-phase
// type). Returns the effect (0 when none was made).
inline uint32_t settle_spawn(const Guest& g, uint32_t owner, uint32_t effect, uint32_t phases) {
    if (effect == 0) {
        add_spawned(g, owner, 1);
        add_ended(g, owner, phases);
    }
    return effect;
}

}  // namespace game::battle_core::effect_count
