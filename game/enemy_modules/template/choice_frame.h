// Two steps of the choice process that the enemy modules repeat: the part
// mask's refresh at the head of the choice state (a change is answered by a
// choice made again), and the note of the action state and move a choice left.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules::choice_frame {

// Refreshes the own record's part mask; when the refresh answers 1 (changed),
// clears the change mark and chooses again through `react` for the side's
// records. True when it chose again.
inline bool chose_on_mask_change(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react) {
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 1) return false;
    Guest(rdram, ctx).w8(q + kAiMaskChanged, 0);
    call(rdram, ctx, react, q, s.own, s.other);
    return true;
}

// Notes the action state and move the choice left in the own record.
inline void note_choice(const Guest& g, uint32_t q, uint32_t own) {
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

}  // namespace game::enemy_modules::choice_frame
