// The steps of the choice process that several modules share: the choice made
// again, and the spending of an emergency move.
#pragma once

#include <cstdint>

#include "enemy_modules/template/choice_process.h"
#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules {

// Chooses again through the module's choice routine.
inline void choose_again(uint8_t* rdram, MipsContext* ctx, uint32_t react, uint32_t choice, const Side& s) {
    call(rdram, ctx, react, choice, s.own, s.other);
}

// Spends one of the emergency moves the choice process keeps (its reserve
// byte, not zero): the own record takes the module's emergency action state
// and move, the low-gauge reason alone is noted, and one move fewer is left.
inline void spend_emergency_move(const Guest& g, uint32_t choice, uint32_t own, uint32_t state, uint32_t move) {
    const uint32_t reserve = g.u8(choice + kAiReserve);
    g.w8(own + rec::kActionState, state);
    g.w8(own + rec::kMoveIndex, move);
    g.w16(choice + kAiReactFlags, kReactLowGauge);
    g.w8(choice + kAiReserve, reserve - 1);
}

}  // namespace game::enemy_modules
