// The close range several modules share beyond the close play's pieces: the
// opening the close range does not sit out, the steering gate that also lets
// go of a timer word, and the sub-states that follow the move's zone and wait
// out the busy state.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules::close_range {

// The other fighter leaves no opening the close range should wait for: not in
// class 2, and either no attack bits or held for less than 11 frames outside class 1.
inline bool no_opening(const Guest& g, uint32_t other) {
    const uint32_t cls = record_class(g, other);
    return cls != kClassAttacking &&
           (!attack_bits(g, other) || (g.s16(other + kOpeningTime) < kOpeningCount && cls != kClassIdle));
}

// The template's steering gate, also letting go of the s16 word at `timer` of
// the steering process in the late phases.
inline bool gate_clearing(const Guest& g, uint32_t steer, const Side& s, uint32_t timer) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + timer, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    return !busy(g, s.own) && phase == kPhaseFight;
}

inline bool record_busy(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// Sub-state 2: follows the move's zone; busy goes to 3, the zone ready to 4, dropped back to 1.
inline void follow_zone(const Guest& g, uint32_t steer, uint32_t own) {
    if (record_busy(g, own)) {
        g.w8(steer + kAiSubstate, 3);
        g.w8(steer + kAiMark, 0);
    }
    if (state_bits(g, own) == 2) g.w8(steer + kAiSubstate, 4);
    if (state_bits(g, own) == 0) g.w8(steer + kAiSubstate, 1);
}

// Sub-state 3: counts the busy frames into the mark; after `frames` more goes
// to 4, and once neither busy nor a link runs back to 1.
inline void wait_out_busy(const Guest& g, uint32_t steer, uint32_t own, uint32_t frames) {
    if (record_busy(g, own)) {
        const uint32_t n = g.u8(steer + kAiMark);
        g.w8(steer + kAiMark, n + 1);
        if (n >= frames) {
            g.w8(steer + kAiSubstate, 4);
            g.w8(steer + kAiMark, 0);
        }
    } else if ((g.u32(own + rec::kFlags) & rec::kFlagLinkRunning) == 0) {
        g.w8(steer + kAiSubstate, 1);
    }
}

}  // namespace game::enemy_modules::close_range
