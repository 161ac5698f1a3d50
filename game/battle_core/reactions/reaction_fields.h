// What the reaction routines share: the layout of a reaction_entry (32-byte
// rows of reaction_table, keyed by move index), the action states and flag
// fields they test and set, and the segment probe against the scene.
// Offsets are from the start of the record named; data is big-endian.
#pragma once

#include <cstdint>

#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/main.h"

namespace game::battle_core::reactions {

// reaction_entry.
inline constexpr uint32_t kEntrySize = 32;
inline constexpr uint32_t kEntryKey = 0x00;              // u8: the move index the row serves; 87 ends the table
inline constexpr uint32_t kEntryFlags = 0x01;            // u8: bits 3-4 side kind
inline constexpr uint32_t kEntryOffsetX = 0x10;          // f32, in the opponent's frame
inline constexpr uint32_t kEntryOffsetZ = 0x14;          // f32
inline constexpr uint32_t kEntrySequence = 0x18;         // word: the reacting fighter's model sequence
inline constexpr uint32_t kEntryPartnerSequence = 0x1C;  // word: the opponent's model sequence
inline constexpr uint32_t kTableEnd = 87;
inline constexpr uint32_t kSideKindShift = 3, kSideKindMask = 0x18;

// Action states.
// The reactions 4 and 5 answer an opponent that is turned away by its move,
// 6 and 7 any other opponent.
inline constexpr uint32_t kStateBehindA = 4, kStateBehindB = 5, kStateFrontA = 6, kStateFrontB = 7;
inline constexpr uint32_t kStateClose = 8;  // close moves (grabs)
inline constexpr uint32_t kStateAttackItem = 12;
inline constexpr uint32_t kStateEvasion = 14;
inline constexpr uint32_t kStateCounter = 15;
inline constexpr uint32_t kStateTechnique = 19;

// Turned state (flag word bits 19-20): 1 turned away by the opponent's move.
inline constexpr uint32_t kTurnedAway = 1, kTurnedOther = 2;
// Opponent turn sides.
inline constexpr uint32_t kSideOne = 1, kSideTwo = 2;
// Step modes (flag word bits 13-15).
inline constexpr uint32_t kStepNone = 0, kStepping = 1, kStepFar = 2;
// Stances (flag word bits 21-22).
inline constexpr uint32_t kStancePlain = 2, kStanceMirrored = 3;

inline constexpr uint32_t kQuarterTurn = 0x800;
inline constexpr float kSideProbeLength = 20.0f;

inline uint32_t side_kind(const Guest& g, uint32_t entry) {
    return (g.u8(entry + kEntryFlags) & kSideKindMask) >> kSideKindShift;
}
inline uint32_t turned_state(const Guest& g, uint32_t record) {
    return records::flag_field(g, record, combatant::kFlagTurnedMask, combatant::kFlagTurnedShift);
}
inline void set_step_mode(const Guest& g, uint32_t record, uint32_t mode) {
    records::set_flag_field(g, record, combatant::kFlagStepModeMask, combatant::kFlagStepModeShift, mode);
}

// Whether the segment from (x0, y0, z0) to (x1, y1, z1) meets the scene.
inline bool probe(uint8_t* rdram, MipsContext* ctx, float x0, float y0, float z0, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stack(4, f32_bits(y1)).stack(5, f32_bits(z1));
    return c.call(sym::collision_probe_any).v0() != 0;
}

}  // namespace game::battle_core::reactions
