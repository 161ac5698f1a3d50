// The side-step approach some modules share: beyond a run range the fighter
// runs at the opponent (at full tilt for a number of frames after it was near,
// then at half tilt with Z held); within it, it side-steps a quarter turn
// around the opponent, turning its side every 256 frames, looking ahead for
// walls, and presses B in a window of every 256 frames. Close enough with the
// zone power it closes in (state 1), answering an opening with A at full power
// instead; state 2 waits for the move to be ready.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules::side_step {

// Steering process fields of the approach.
inline constexpr uint32_t kAiCoolDown = 0x90;    // u8: frames before the strike may press A
inline constexpr uint32_t kAiStickAngle = 0x96;  // s16: stick angle of the near side step (V included)
inline constexpr uint32_t kAiRunFrames = 0x98;   // s16: full-tilt frames left on the way in

inline constexpr uint32_t kButtonB = 0x4000;

// A module's numbers for the approach.
struct Approach {
    float run_range;     // beyond it (ground units): the run-in
    float near;          // below it with the zone power: close in
    float step_range;    // beyond it the tenth frames go straight at the opponent
    float probe;         // length of the wall probe ahead of the side step
    float quarter_turn;  // angle of the side step off the opponent
    int32_t zone_power, full_power;
    uint32_t run_frames;          // full-tilt frames of the run-in
    uint32_t cool_down;           // frames of the strike's cool-down once the status is set
    uint32_t b_first, b_last;     // low bytes of the frame counter on which B is pressed
    bool straight_at_full_power;  // the side step goes straight at the opponent at full power too
};

inline void set_state(const Guest& g, uint32_t steer, uint32_t state) { g.w8(steer + kAiSubstate, state); }

// Positioning of state 0: runs in from beyond the run range, side-steps within.
inline void position(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, const Approach& p) {
    Guest g(rdram, ctx);
    set_state(g, steer, 0);
    if (ground_distance(g) > p.run_range) {
        const int32_t ang = angle_to_opponent(rdram, ctx, steer);
        const int32_t run = g.s16(steer + kAiRunFrames);
        if (run == 0) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, ang, v, kHalfTilt);
        } else {
            stick_toward(rdram, ctx, s.input, ang, v, kFullTilt);
            g.w16(steer + kAiRunFrames, static_cast<uint16_t>(run - 1));
        }
        return;
    }
    g.w16(steer + kAiRunFrames, p.run_frames);
    const uint32_t frame = g.u16(rec::kFrameCounter);
    // Straight at the opponent on every tenth frame beyond the step range (or
    // at full power where the module says so), else a quarter turn aside.
    const bool straight = (ground_distance(g) > p.step_range && frame % 10 == 0) ||
                          (p.straight_at_full_power && power(g, s.own) >= p.full_power);
    const float step = (straight ? 0.0f : 1.0f) * p.quarter_turn;
    const float ang = static_cast<float>(angle_to_opponent(rdram, ctx, steer));
    const float candidate = (frame & 0x100) == 0 ? ang - step : ang + step;
    // A wall ahead leaves the stick angle of the last open step in place.
    if (!wall_blocked(rdram, ctx, s, trunc_to_s32(candidate), p.probe))
        g.w16(steer + kAiStickAngle, static_cast<uint16_t>(trunc_to_s32(candidate + static_cast<float>(v)) & 0x1FFF));
    const uint32_t low = frame & 0xFF;
    if (low >= p.b_first && low <= p.b_last)
        press(g, s.input, kButtonB);
    else
        stick_toward(rdram, ctx, s.input, g.s16(steer + kAiStickAngle), 0, kFullTilt);
}

// State 0: close in below the near range with the zone power, else keep position.
inline void approach(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, const Approach& p) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if (power(g, s.own) < p.zone_power || ground_distance(g) >= p.near) {
        position(rdram, ctx, steer, s, v, p);
    } else if (opening(g, s.other)) {
        if (power(g, s.own) >= p.full_power) press(g, s.input, kButtonA);
        return;
    } else {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        set_state(g, steer, 1);
        g.w8(steer + kAiCoolDown, 0);
    }
    if (state_bits(g, s.own) == 2) clear_state_bits(g, s.own);
}

// State 2: waits for the move to be ready.
inline void wait_ready(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, const Approach& p) {
    Guest g(rdram, ctx);
    if (status(g, s.own) & kStatus31) {
        g.w8(steer + kAiCoolDown, p.cool_down);
        set_state(g, steer, 3);
    }
    if (state_bits(g, s.own) == 2) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        set_state(g, steer, 3);
    }
    if (state_bits(g, s.own) == 0) set_state(g, steer, 1);
}

}  // namespace game::enemy_modules::side_step
