// The steps of the close-range play that many enemy modules share: leaving
// close range (the move latch resumed, a zoned move's state dropped), the
// engage band (entering it arms the first sub-state, leaving it resets both),
// the zone opening, the wait for the zoned move (or following it through the
// busy state and waiting that out), the wait out of the record's status, the
// sidestep gesture, the strike facing the battle axis, and the timed back-off
// step.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules {

// Out of close range: a move latch set by a zone input resumes, and a zoned
// move under way is dropped.
inline void leave_close_range(const Guest& g, uint32_t steer, const Side& s) {
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if (state_bits(g, s.own) == 2) clear_state_bits(g, s.own);
}

// The engage band: the first frame inside it sets close-range mode and the
// first sub-state; beyond `leave` both are cleared. False when the frame ends
// there.
inline bool engage_band(const Guest& g, uint32_t steer, double d, double leave) {
    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAiSubstate, 1);
        return false;
    }
    if (d > leave) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        return false;
    }
    return true;
}

// Holds L and the move's zone button, marks the latch and goes on to sub-state `next`.
inline void open_move_zone(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t next) {
    Guest g(rdram, ctx);
    move_zone_input(rdram, ctx, s);
    g.w8(steer + kAiMoveLatch, 1);
    g.w8(steer + kAiSubstate, next);
}

// The wait for the zoned move: on to `under_way` once its state is 2, back to
// sub-state 1 when it is dropped.
inline void wait_for_zone(const Guest& g, uint32_t steer, const Side& s, uint32_t under_way) {
    const uint32_t b = state_bits(g, s.own);
    if (b == 2) g.w8(steer + kAiSubstate, under_way);
    if (b == 0) g.w8(steer + kAiSubstate, 1);
}

// The strike: at full power facing the battle axis the zoned state is dropped,
// A pressed and the latch cleared. False when it does not strike.
inline bool strike_on_axis(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, int32_t full_power) {
    Guest g(rdram, ctx);
    if (power(g, s.own) < full_power || !faces_axis(rdram, ctx, steer)) return false;
    clear_state_bits(g, s.own);
    press(g, s.input, kButtonA);
    g.w8(steer + kAiMoveLatch, 0);
    return true;
}

// The wait out of the own record's status: each frame of bit 31 counts into
// the mark, and past `limit` frames it goes on to `next` with the mark
// cleared; once bits 29 to 31 are all clear it goes back to sub-state 1.
inline void wait_out_status(const Guest& g, uint32_t steer, const Side& s, uint32_t limit, uint32_t next) {
    if (status(g, s.own) & kStatus31) {
        const uint32_t n = g.u8(steer + kAiMark);
        g.w8(steer + kAiMark, n + 1);
        if (n >= limit) {
            g.w8(steer + kAiSubstate, next);
            g.w8(steer + kAiMark, 0);
            return;
        }
    }
    if ((status(g, s.own) & kStatus29To31) == 0) g.w8(steer + kAiSubstate, 1);
}

// The sidestep: counts into the mark and sets the stick gesture a quarter turn
// off the opponent; back to sub-state 1 once the status (bit 31) ends, on to
// `next` in its second half (bit 28).
inline void sidestep_gesture(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v,
                             uint32_t next) {
    Guest g(rdram, ctx);
    g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
    stick_gesture(rdram, ctx, s, static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer) + 0x800), v);
    const uint32_t st = status(g, s.own);
    if ((st & kStatus31) == 0)
        g.w8(steer + kAiSubstate, 1);
    else if (st & kStatus28)
        g.w8(steer + kAiSubstate, next);
}

// The timed back-off step of phase length n.
inline void back_off_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    call(rdram, ctx, sym::battle::battle_actor_back_off_step, steer, s.input, n);
}

// Sub-state 2 of the modules that follow the move's zone: busy goes to 3 (the
// mark cleared), the zone ready to 4, dropped back to 1.
inline void follow_zone(const Guest& g, uint32_t steer, uint32_t own) {
    if (record_busy(g, own)) {
        g.w8(steer + kAiSubstate, 3);
        g.w8(steer + kAiMark, 0);
    }
    if (state_bits(g, own) == 2) g.w8(steer + kAiSubstate, 4);
    if (state_bits(g, own) == 0) g.w8(steer + kAiSubstate, 1);
}

// Sub-state 3 after it: counts the busy frames into the mark; after `frames`
// more goes to 4, and once neither busy nor a link runs back to 1.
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

}  // namespace game::enemy_modules
