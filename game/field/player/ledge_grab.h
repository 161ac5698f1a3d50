// The ledge grab of the player's jumps and falls: four probes in front of the
// player find a ledge top within reach, room below its edge and at head
// height, and the wall to hang on; each routine that runs it passes its own
// reach, ledge height, drop and order of the last writes.
#pragma once

#include <cstdint>

#include "player_steps.h"

namespace game::field::player_steps {

// What the check found: no ledge (the caller goes on), blocked (the caller
// returns), or grabbed (the player hangs or falls; the caller returns).
enum class LedgeOutcome { NoLedge, Blocked, Grabbed };

// The order of the request, the work word and the live word when the grab
// finds no wall to hang on.
enum class LedgeFallOrder { ApplyFirst, ApplyLast, ApplyBetween };

struct LedgeParams {
    double reach;       // of the first probe, ahead of the player
    bool accepts_0x23;  // the ledge attribute only the standing jump takes
    uint32_t height;    // the double: height of the probe below the edge
    uint32_t drop;      // the double: hang drop below the ledge top of attributes 8 and 0x11
    bool normal_rate;   // the hang request is written with rate 1.0
    LedgeFallOrder order;
};

constexpr LedgeParams kLedgeRunJump{
    6.0, false, sym::field::run_jump_ledge_height, sym::field::run_jump_ledge_drop, true, LedgeFallOrder::ApplyFirst};
constexpr LedgeParams kLedgeStandJump{5.0,
                                      true,
                                      sym::field::stand_jump_ledge_height,
                                      sym::field::stand_jump_ledge_drop,
                                      false,
                                      LedgeFallOrder::ApplyLast};
constexpr LedgeParams kLedgeAirStep{
    6.0, false, sym::field::air_step_ledge_height, sym::field::air_step_ledge_drop, true, LedgeFallOrder::ApplyBetween};

LedgeOutcome ledge_grab_check(const PlayerStep& s, const LedgeParams& p);

}  // namespace game::field::player_steps
