// The pair fields of the two fighters' records that the battle core's fighter
// states keep together (ready, exchange code, rear mode, pair role, step
// direction and pair activity code), and the start of an animation block on a
// fighter's own parts or on the other fighter's. Offsets are from the start
// of a combatant_record; bit numbers count from bit 31 of the big-endian word.
#pragma once

#include <cstdint>

#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core::pair {

// A bit field of one of the two flag words.
struct Field {
    uint32_t word;  // combatant::kFlags or combatant::kFlags2
    uint32_t mask;
    uint32_t shift;
};

// Word +0x38.
inline constexpr uint32_t kReady = combatant::kFlagBit31;               // bit 31, set by the stand and walk handlers
inline constexpr uint32_t kRearMode = 0x10000000u;                      // bit 28: one fighter stands behind the other
inline constexpr Field kExchange{combatant::kFlags2, 0x60000000u, 29};  // 0 neutral, 1 circle, 2 disengage
inline constexpr Field kRole{combatant::kFlags2, 0x0C000000u, 26};      // 1 leader, 2 follower
inline constexpr Field kStep{combatant::kFlags2, 0x03800000u, 23};      // direction class 1..4 of a walk
// Word +0x30.
inline constexpr Field kActivity{combatant::kFlags, combatant::kFlagGaitMask, combatant::kFlagGaitShift};
inline constexpr Field kActionCode{combatant::kFlags, combatant::kFlagEffectStanceMask,
                                   combatant::kFlagEffectStanceShift};
inline constexpr Field kHandOver{combatant::kFlags, combatant::kFlagLinkCodeMask, combatant::kFlagLinkCodeShift};
inline constexpr uint32_t kFallCode = combatant::kFlagDownMask;  // bits 30..29
inline constexpr uint32_t kBusy = combatant::kFlagBit31;

inline constexpr uint32_t kRoleLeader = 1, kRoleFollower = 2;
inline constexpr uint32_t kExchangeDisengage = 2;
inline constexpr uint32_t kActivityWalk = 1, kActivityDisengage = 2;

inline uint32_t get(const Guest& g, uint32_t record, const Field& f) {
    return (g.u32(record + f.word) & f.mask) >> f.shift;
}
inline void set(const Guest& g, uint32_t record, const Field& f, uint32_t v) {
    const uint32_t a = record + f.word;
    g.w32(a, (g.u32(a) & ~f.mask) | ((v << f.shift) & f.mask));
}
// Sets the field of the other record and copies it to the own record: the
// two records always hold the same value.
inline void set_both(const Guest& g, uint32_t own, uint32_t other, const Field& f, uint32_t v) {
    set(g, other, f, v);
    set(g, own, f, get(g, other, f));
}
inline bool rear_mode(const Guest& g, uint32_t record) { return (g.u32(record + combatant::kFlags2) & kRearMode) != 0; }
inline uint32_t role(const Guest& g, uint32_t record) { return get(g, record, kRole); }
inline void set_ready(const Guest& g, uint32_t record) {
    g.w32(record + combatant::kFlags2, g.u32(record + combatant::kFlags2) | kReady);
}

// The 12-byte animation block {id, frame, flags, speed} of a model_animation
// record at +0x1C.
inline constexpr uint32_t kNodeBlock = 0x1C;
inline constexpr uint32_t kBlockFlags = 0x06;  // u16 of the block
inline constexpr uint32_t kMirrored = 0x10;
inline constexpr uint32_t kSpeedOne = 0x3F800000;  // 1.0

// {id, frame 0, flags, speed 1.0}.
inline battle::fighter::Request block(uint32_t id, uint32_t flags) { return {{id, flags & 0xFFFF, kSpeedOne}}; }
inline battle::fighter::Request read_block(const Guest& g, uint32_t a) {
    return {{g.u32(a), g.u32(a + 4), g.u32(a + 8)}};
}
inline void write_block(const Guest& g, uint32_t a, const battle::fighter::Request& r) {
    for (uint32_t i = 0; i < 3; i++) g.w32(a + 4 * i, r.w[i]);
}

// Writes the block into the fighter's model and starts it on parts 0 to 17.
inline void start_own(const battle::fighter::Fighter& f, const battle::fighter::Request& r) {
    write_block(f.g, f.node + kNodeBlock, r);
    f.set_animation(r);
}
// Writes the block into the other fighter's model and starts it on that
// fighter's parts, listed into the shared object list for the call; the own
// parts are listed again afterwards.
inline void start_other(const battle::fighter::Fighter& f, uint32_t other_fighter, const battle::fighter::Request& r) {
    write_block(f.g, f.g.u32(other_fighter + battle::fighter::kNode) + kNodeBlock, r);
    call(f.rdram, f.ctx, sym::process_list_objects, other_fighter);
    call(f.rdram, f.ctx, sym::model_set_parts_vec3_18, sym::process_object_list, r.w[0], r.w[1], r.w[2]);
    call(f.rdram, f.ctx, sym::process_list_objects, f.process);
}

}  // namespace game::battle_core::pair
