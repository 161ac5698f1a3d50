// The fighter-state guard: the checks with which the special actions' handlers
// (and other fighter handlers of the battle core) begin every frame, in this
// order: a fighter whose gauge is spent or who is being knocked down goes to
// the battle overlay's down state; the frozen battle phase does nothing; a
// fighter in the linked mode 5 goes to the battle overlay's mode-5 start.
// Each returns true when it ended the frame.
#pragma once

#include <cstdint>

#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"

namespace game::battle_core::special {

using battle::fighter::Fighter;

// The battle phase that freezes the fighter handlers.
inline constexpr uint32_t kPhaseFrozen = 15;
// The linked mode of flag bits 16-18.
inline constexpr uint32_t kModeLinked = 5;

// Steps 1 and 2: gauge 0 or below, or the knock-down bits 29-30 set.
inline bool guard_down(const Fighter& f) {
    if (f.g.s16(f.own + combatant::kHp) > 0 && (f.own_flags() & combatant::kFlagDownMask) == 0) return false;
    call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
    return true;
}
// Step 3: the frozen phase.
inline bool guard_frozen(const Fighter& f) { return f.phase() == kPhaseFrozen; }
// Step 4: mode 5 in flag bits 16-18; the handlers differ in the second word
// they leave in a1 for the mode-5 start.
inline bool guard_linked(const Fighter& f, uint32_t a1) {
    if (((f.own_flags() & combatant::kFlagLinkCodeMask) >> combatant::kFlagLinkCodeShift) != kModeLinked) return false;
    call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process, a1);
    return true;
}
// Steps 1 to 3.
inline bool guard_down_or_frozen(const Fighter& f) { return guard_down(f) || guard_frozen(f); }
// Steps 1 to 4.
inline bool fighter_state_guard(const Fighter& f, uint32_t a1) {
    return guard_down(f) || guard_frozen(f) || guard_linked(f, a1);
}

// The flag-word fields the special actions write.
inline uint32_t stance_phase(const Fighter& f) {
    return (f.own_flags() & combatant::kFlagSpecialStanceMask) >> combatant::kFlagSpecialStanceShift;
}
inline void set_stance_phase(const Fighter& f, uint32_t v) {
    f.change_flags(f.own, combatant::kFlagSpecialStanceMask,
                   (v << combatant::kFlagSpecialStanceShift) & combatant::kFlagSpecialStanceMask);
}
inline void set_gait(const Fighter& f, uint32_t v) {
    f.change_flags(f.own, combatant::kFlagGaitMask, (v << combatant::kFlagGaitShift) & combatant::kFlagGaitMask);
}
inline bool mirrored_stance(const Fighter& f) {
    return ((f.own_flags() & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift) == combatant::kMirroredStance;
}

}  // namespace game::battle_core::special
