// What the struck fighter's states share after its reaction: the flag-word
// fields they read and write (turned state, down bits, hold mode, mode), the
// frozen and get-up phases, and the first steps each of these handlers
// takes (the frozen phase, a fighter that is out, the mode-5 hand-over).
#pragma once

#include <cstdint>

#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::battle_core::struck {

using battle::fighter::Fighter;

// The mode that hands a fighter to the battle overlay's mode-5 handler.
inline constexpr uint32_t kModeHandOver = 5;
// Hold modes.
inline constexpr uint32_t kHoldNone = 0, kHoldLoop = 1, kHoldKeptDown = 2, kHoldCleared = 3, kHoldStill = 4;
// Turned states (bits 19-20): 0 facing; 1 and 3 from heavy hits; 1 and 2 from walls.
inline constexpr uint32_t kTurnedNone = 0, kTurned01 = 1, kTurned10 = 2, kTurned11 = 3;
// The kind state with which a hold resumes the fighter.
inline constexpr uint32_t kResumeState = 5;

inline uint32_t hold_mode(const Guest& g, uint32_t record) {
    return records::flag_field(g, record, combatant::kFlagHoldModeMask, combatant::kFlagHoldModeShift);
}
inline void set_hold_mode(const Guest& g, uint32_t record, uint32_t v) {
    records::set_flag_field(g, record, combatant::kFlagHoldModeMask, combatant::kFlagHoldModeShift, v);
}
inline uint32_t turned(const Guest& g, uint32_t record) {
    return records::flag_field(g, record, combatant::kFlagTurnedMask, combatant::kFlagTurnedShift);
}
inline void set_turned(const Guest& g, uint32_t record, uint32_t v) {
    records::set_flag_field(g, record, combatant::kFlagTurnedMask, combatant::kFlagTurnedShift, v);
}
using records::down_bits;
inline bool mode_hand_over(const Guest& g, uint32_t record) {
    return records::flag_field(g, record, combatant::kFlagModeMask, combatant::kFlagModeShift) == kModeHandOver;
}
using combatant::mirrored;
inline bool frozen(const Guest& g) { return g.u8(records::kBattlePhaseByte) == records::kPhaseFrozen; }
inline bool get_up_phase(const Guest& g) { return g.u8(records::kBattlePhaseByte) == records::kPhaseGetUp; }

// Hands a fighter in mode 5 to the battle overlay; true when it did.
inline bool hand_over_mode5(const Fighter& f) {
    if (!mode_hand_over(f.g, f.own)) return false;
    call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process);
    return true;
}
// The fighter's sequence step at speed 1.0; true when the sequence has ended.
inline bool animate_sequence(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::common::fighter_sequence_step, f.process, f.list, 0) != 0;
}

}  // namespace game::battle_core::struck
