// What the enemy modules of game files 70 to 73 share beyond the template: the
// stick gesture they set directly in the fighter's record, and their steering
// gate, which ends the frame while the record waits in a guarded state.
#pragma once

#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules::gesture {

// Stick-gesture fields of the record: phase, frame count, angle (s16).
inline constexpr uint32_t kGesturePhase = 0x328, kGestureFrames = 0x329, kGestureAngle = 0x32A;
// Phase 3: the fighter acts on the gesture as on a recognised flick of the stick.
inline constexpr uint32_t kGestureReady = 3;

// The record's two-bit field of bits 19 and 20 (non-zero while it attacks).
inline bool hb_bits(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) != 0; }
// Bits of the record's status word.
inline constexpr uint32_t kStatus31 = 0x80000000u, kStatus28 = 0x10000000u, kStatus29To31 = 0xE0000000u;
inline uint32_t status(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }

// Sets a stick gesture toward world heading b: the angle of a full-tilt stick
// toward b, scaled as the gesture detector scales the stick, less V.
inline void stick_gesture(uint8_t* rdram, MipsContext* ctx, const Side& s, uint32_t b, uint32_t v) {
    Guest g(rdram, ctx);
    g.w8(s.own + kGesturePhase, kGestureReady);
    g.w8(s.own + kGestureFrames, 0);
    const float x = static_cast<float>(static_cast<double>(kFullTilt * cos_of(rdram, ctx, b)) / 20.0);
    const float y = static_cast<float>(static_cast<double>(kFullTilt * sin_of(rdram, ctx, b)) / 20.0);
    const uint32_t a = GuestCall(rdram, ctx).f12(x).f14(y).call(sym::angle_atan2).v0();
    g.w16(s.own + kGestureAngle, static_cast<uint16_t>((a - v) & 0x1FFF));
}

// The steering gate of these modules: the template's gate, then no steering
// while the wait of the guarded state counts (R is pressed once it passes n).
inline bool gesture_gate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    Guest g(rdram, ctx);
    if (!steering_gate(g, steer, s)) return false;
    return call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, n) == 0;
}

}  // namespace game::enemy_modules::gesture
