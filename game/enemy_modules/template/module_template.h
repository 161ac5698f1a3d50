// What every enemy behaviour module shares: the side of a module process, the
// work-area fields of its steering and choice processes, the steering
// vocabulary (stick toward a world heading, presses, circle steps, wall
// probes, the wait check, the gauge tests), the steering gate and the common
// frame of the choice state, and the folded bodies that several modules hold
// at their own addresses (the spawns and the kind actions).
//
// A module plays its fighter like a player: the steering process (grandchild
// of the fighter) writes the side's input record once a frame, the choice
// process (child of the fighter) writes the move fields of the side's record.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::enemy_modules {

namespace rec = ::game::combatant;

// Process record.
inline constexpr uint32_t kParent = 0x0C;  // word

// Steering process work area.
inline constexpr uint32_t kAiMark = 0x90;          // u8
inline constexpr uint32_t kAiMoveLatch = 0x91;     // u8: 1 after a move-zone input, 2 resume, 3 resumed
inline constexpr uint32_t kAiSubstate = 0x92;      // u8: close-range sub-state
inline constexpr uint32_t kAiSubstateAux = 0x93;   // u8
inline constexpr uint32_t kAiWaitCount = 0x94;     // u8
inline constexpr uint32_t kAiEngaged = 0x95;       // u8: 1 in close-range mode
inline constexpr uint32_t kAiHeading = 0x96;       // s16: world heading of this frame
inline constexpr uint32_t kAiAuxAngle = 0x98;      // s16
inline constexpr uint32_t kAiHoldCount = 0x9A;     // s16: frames of half tilt with Z held
inline constexpr uint32_t kAiClock = 0x9C;         // u32: frames of the fight
inline constexpr uint32_t kAiClockLow = 0x9F;      // u8: the clock's low byte
inline constexpr uint32_t kAiStepCount = 0xA4;     // u8
inline constexpr uint32_t kAiWaitCountAlt = 0xA8;  // u8

// Choice process work area.
inline constexpr uint32_t kAiMaskChanged = 0x91;    // u8: cleared when the part mask changes
inline constexpr uint32_t kAiReactFlags = 0x9A;     // u16
inline constexpr uint32_t kAiReserve = 0xA0;        // u8: low-gauge moves left
inline constexpr uint32_t kAiLastState = 0xA1;      // u8
inline constexpr uint32_t kAiLastMove = 0xA2;       // u8
inline constexpr uint32_t kAiPartMask = 0xA3;       // u8
inline constexpr uint32_t kAiChoiceGate = 0xA8;     // u8: 2 choose next frame, 1 held, 0 free
inline constexpr uint32_t kAiResumeSecond = 0xAC;   // word (some modules)
inline constexpr uint32_t kAiResumeHandler = 0xB0;  // word
inline constexpr uint32_t kReactLowGauge = 0x20, kReactCounter = 0x08;
inline constexpr uint32_t kGateFree = 0, kGateHeld = 1, kGateChoose = 2;

// Kind actions: the result byte of the dispatcher's process and the record's step.
inline constexpr uint32_t kKindActionResult = 0xA5;  // u8
inline constexpr uint32_t kKindActionStep = 0x333;   // u8 of the record
inline constexpr uint32_t kResultNone = 0, kResultPower = 1, kResultDefault = 2;

// Input record (the controller record's layout).
inline constexpr uint32_t kInputHeld = 0x02, kInputPressed = 0x04, kInputStickX = 0x06, kInputStickY = 0x08;
inline constexpr uint32_t kInputSize = 0x20;
inline constexpr uint32_t kButtonA = 0x8000, kButtonZ = 0x2000, kButtonR = 0x0010;

// Record fields the modules read.
inline constexpr uint32_t kStateByte = 0x32;  // u8: bits 0-1 a two-bit state
inline constexpr uint32_t kOpponentStage = 0x2D1;
inline constexpr uint32_t kClassShift = 25, kClassMask = 0xF;
inline constexpr uint32_t kClassIdle = 1, kClassAttacking = 2;

// Battle phases.
inline constexpr uint32_t kPhaseFight = 5, kPhaseHold = 6, kPhasePark = 7, kPhasePause = 15;

inline constexpr float kFullTilt = 80.0f, kHalfTilt = 40.0f;

// The fighter, records, input record and display object of a module process's side.
struct Side {
    bool a;
    uint32_t fighter, own, other, input, object;
};

inline Side side_of_fighter(const Guest& g, uint32_t fighter) {
    const bool a = fighter == g.u32(rec::kLivePtr);
    const uint32_t own = a ? sym::combatant_a : sym::combatant_b;
    const uint32_t input = sym::fighter_input_record + (a ? 0 : kInputSize);
    const uint32_t object = g.u32(sym::game_state + (a ? 0xE0u : 0xF0u));
    return {a, fighter, own, rec::other_record(own), input, object};
}
// The choice process is the fighter's child, the steering process its grandchild.
inline Side side_of_choice(const Guest& g, uint32_t choice) { return side_of_fighter(g, g.u32(choice + kParent)); }
inline Side side_of_steer(const Guest& g, uint32_t steer) {
    return side_of_fighter(g, g.u32(g.u32(steer + kParent) + kParent));
}

// V: the offset from a world heading to a stick angle.
inline uint32_t view_offset(const Guest& g) {
    return (0x2800u - static_cast<uint32_t>(g.s16(sym::camera_view_yaw))) & 0x1FFF;
}

inline float sin_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
}
inline float cos_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
}
inline int32_t angle_to_opponent(uint8_t* rdram, MipsContext* ctx, uint32_t steer) {
    return static_cast<int32_t>(call(rdram, ctx, sym::battle::battle_angle_to_opponent, steer));
}

// Stick toward a world heading at magnitude m (each axis truncated toward zero).
inline void stick_toward(uint8_t* rdram, MipsContext* ctx, uint32_t input, int32_t heading, uint32_t v, float m) {
    Guest g(rdram, ctx);
    const uint32_t a = (static_cast<uint32_t>(heading) + v) & 0x1FFF;
    const float x = -cos_of(rdram, ctx, a) * m;
    const float y = sin_of(rdram, ctx, a) * m;
    g.w16(input + kInputStickX, static_cast<uint16_t>(trunc_to_s32(x)));
    g.w16(input + kInputStickY, static_cast<uint16_t>(trunc_to_s32(y)));
}
inline void press(const Guest& g, uint32_t input, uint32_t b) { g.w16(input + kInputPressed, b); }
inline void hold(const Guest& g, uint32_t input, uint32_t b) { g.w16(input + kInputHeld, b); }

// Half tilt at right angles to the opponent, the side chosen by bit 2 of the clock.
inline void circle_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, 4);
}
// Holds L and the zone button of the own record's current move.
inline void move_zone_input(uint8_t* rdram, MipsContext* ctx, const Side& s) {
    call(rdram, ctx, sym::battle::battle_set_move_zone, s.input, s.own);
}
inline bool faces_axis(uint8_t* rdram, MipsContext* ctx, uint32_t steer) {
    return call(rdram, ctx, sym::battle::battle_actor_faces_axis, steer) != 0;
}

// True when a body moving d units from the own model toward a world heading meets a wall.
inline bool wall_blocked(uint8_t* rdram, MipsContext* ctx, const Side& s, int32_t heading, float d) {
    Guest g(rdram, ctx);
    const uint32_t m = g.u32(s.object + 0x2C);
    const float x = g.f32(m + 0x04), y = g.f32(m + 0x08), z = g.f32(m + 0x0C);
    const uint32_t h = static_cast<uint32_t>(heading);
    const float ex = x + d * cos_of(rdram, ctx, h);
    const float ez = z + d * sin_of(rdram, ctx, h);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(ex)).stack(4, f32_bits(y)).stack(5, f32_bits(ez));
    return c.call(sym::collision_probe_any).v0() != 0;
}

// The wait check: 0 when the own record is not waiting, 1 while counting, 2 on the frame R is pressed.
inline uint32_t wait_check(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    return call(rdram, ctx, sym::battle::battle_wait_record_state, steer, s.own, s.input, n);
}

inline bool low_gauge(const Guest& g, uint32_t r) { return g.s16(r + rec::kHp) <= g.s16(r + rec::kHpMax) / 5; }
inline bool low_power(const Guest& g, uint32_t r) { return g.s16(r + rec::kPower) <= g.s16(r + rec::kPowerMax) / 5; }
inline int32_t power(const Guest& g, uint32_t r) { return g.s16(r + rec::kPower); }
inline uint32_t record_class(const Guest& g, uint32_t r) {
    return (g.u32(r + rec::kFlags) >> kClassShift) & kClassMask;
}
inline bool busy(const Guest& g, uint32_t r) { return (g.u16(r + rec::kFlags) & 7) != 0; }
// The other record attacks: bits 19 or 20 set, or its class is 2.
inline bool opponent_attacking(const Guest& g, uint32_t other) {
    return (g.u32(other + rec::kFlags) & rec::kFlagEndPoseMask) != 0 || record_class(g, other) == kClassAttacking;
}
inline bool opponent_attacking_hard(const Guest& g, uint32_t other) {
    return opponent_attacking(g, other) && g.u8(other + kOpponentStage) >= 5;
}

// Counts a signed 16-bit timer of a process down by one frame and answers the
// value it had; it rests at the bottom of its range rather than wrapping round
// (into a hold of 32767 frames, for the half-tilt hold count).
inline int32_t count_down_field(const Guest& g, uint32_t at) {
    const int32_t c = g.s16(at);
    if (c > INT16_MIN) g.w16(at, static_cast<uint16_t>(c - 1));
    return c;
}
// The half-tilt hold count, which runs on below zero while the opponent stays near.
inline int32_t count_down_hold(const Guest& g, uint32_t steer) { return count_down_field(g, steer + kAiHoldCount); }

namespace steering_gate_detail {
// The gate's steps; `timer` (when not null) names an s16 word of the steering
// process that the late phases let go of with the close range.
inline bool gate(const Guest& g, uint32_t steer, const Side& s, const uint32_t* timer) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    const uint32_t flags = g.u32(s.own + rec::kFlags);
    if ((flags & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        if (timer != nullptr) g.w16(steer + *timer, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight) return false;
    return !busy(g, s.own);
}
}  // namespace steering_gate_detail

// Steps 2 to 5 of every main state: false when the steering does nothing this frame.
inline bool steering_gate(const Guest& g, uint32_t steer, const Side& s) {
    return steering_gate_detail::gate(g, steer, s, nullptr);
}
// The same gate, also letting go of the s16 word at `timer` of the steering
// process in the late phases.
inline bool steering_gate_clearing(const Guest& g, uint32_t steer, const Side& s, uint32_t timer) {
    return steering_gate_detail::gate(g, steer, s, &timer);
}

// Steps 2 to 4 of every choice state: false when the frame is done. `resume` is
// the module's own choice state; `both` stores it in the second word too.
inline bool choice_gate(uint8_t* rdram, MipsContext* ctx, uint32_t choice, const Side& s, uint32_t react,
                        uint32_t resume, bool both) {
    Guest g(rdram, ctx);
    if (g.u8(choice + kAiChoiceGate) == kGateChoose) {
        call(rdram, ctx, react, choice, s.own, s.other);
        g.w8(choice + kAiChoiceGate, kGateFree);
        return false;
    }
    const uint32_t phase = g.u8(sym::battle_phase);
    if (busy(g, s.own) || phase == kPhaseHold) {
        g.w8(choice + kAiChoiceGate, kGateHeld);
        return false;
    }
    if (phase == kPhasePark) {
        if (both) g.w32(choice + kAiResumeSecond, resume);
        g.w32(choice + kAiResumeHandler, resume);
        call(rdram, ctx, sym::process_goto, choice, sym::battle::battle_apply_stored_action_handler);
        return false;
    }
    return true;
}

// Spawn bodies 1 and 2: clear the action fields and go to the main state.
template <uint32_t MainState>
void spawn_body(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    call(rdram, ctx, sym::process_goto, steer, MainState);
}

// Spawn body 3: also keeps the angle to the opponent as the first heading.
template <uint32_t MainState>
void spawn_body_aimed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    g.w16(steer + kAiHeading, static_cast<uint16_t>(angle_to_opponent(rdram, ctx, steer)));
    call(rdram, ctx, sym::process_goto, steer, MainState);
}

// Kind actions (a0 = the dispatcher's process, a1 = a record).
void kind_action_a(uint8_t* rdram, MipsContext* ctx);  // the default only
void kind_action_b(uint8_t* rdram, MipsContext* ctx);  // power, else the default
void kind_action_c(uint8_t* rdram, MipsContext* ctx);  // steps: nothing, default, power
void kind_action_d(uint8_t* rdram, MipsContext* ctx);  // steps: default, default, power or default

}  // namespace game::enemy_modules
