// The zone-and-press cycle of the close range that several modules run as
// their sub-states 1 to 4: circling until the zone power, the move's zone,
// the wait for the zoned move, circling until full power while facing the
// battle axis, then the press of A.
#pragma once

#include <cstdint>

#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules {

// Runs sub-states 1 to 4 of the cycle; the press in sub-state 4 goes on to
// sub-state 5, which each module ends in its own way. False for a sub-state
// outside 1 to 4.
inline bool zone_press_cycle(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, int32_t zone_power,
                             int32_t full_power) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (power(g, s.own) >= zone_power)
                open_move_zone(rdram, ctx, steer, s, 2);
            else
                circle_step(rdram, ctx, steer, s);
            return true;
        case 2: wait_for_zone(g, steer, s, 3); return true;
        case 3:
            if (power(g, s.own) >= full_power && faces_axis(rdram, ctx, steer)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 4);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            return true;
        case 4:
            clear_state_bits(g, s.own);
            press(g, s.input, kButtonA);
            g.w8(steer + kAiMoveLatch, 0);
            g.w8(steer + kAiSubstate, 5);
            return true;
        default: return false;
    }
}

}  // namespace game::enemy_modules
