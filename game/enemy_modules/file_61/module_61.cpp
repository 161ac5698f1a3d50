// The enemy behaviour module of game file 61 (fighter kind 83). It keeps its
// distance: short of full power it backs away at half tilt from an opponent
// nearer than 50 (a quarter turn aside when a wall stands within 40 units
// behind it); at full power it walks at the opponent at half tilt with Z held
// in the second half of every 256 frames until it is within 10 units. Within
// 15 units, facing the battle axis, it presses R, waits for its own status
// word to show bit 31 and, at full power while both fighters' status words
// show bit 31 without bit 30, presses A on a frame whose clock is a multiple
// of 8. It lets go beyond 25 units or when it stops facing the axis. It does
// not steer at all while the opponent attacks, and it backs off while its own
// power is low against an opponent with many high moves learned.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy61 {

namespace module_61_detail {

using namespace ::game::enemy_modules;

inline constexpr float kApproachStop = 10.0f, kEngage = 15.0f, kDisengage = 25.0f, kBackOffRange = 50.0f;
inline constexpr float kProbeBehind = 40.0f;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr uint32_t kApproachFrom = 129;  // clock low byte: the second half of every 256 frames
inline constexpr uint32_t kPressEvery = 7;      // clock & 7 == 0
inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kManyHighMoves = 10;  // the other record's high move count
inline constexpr int32_t kWeakOpponent = 40;    // the other record's gauge below this: move mode 2
inline constexpr uint32_t kCounterState = 11, kCounterMove = 5;
inline constexpr uint32_t kReactWaiting = kReasonStatus, kReactWaitingLong = kReasonStatusHalf;
inline constexpr uint32_t kStatusBit30 = 0x40000000u;

// Bit 31 set and bit 30 clear in a record's status word.
inline bool set_not_down(const Guest& g, uint32_t r) {
    return (status(g, r) & (kStatus31 | kStatusBit30)) == kStatus31;
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            press(g, s.input, kButtonR);
            g.w8(steer + kAiSubstate, 2);
            break;
        case 2:
            if ((status(g, s.own) & kStatus31) != 0) {
                g.w8(steer + kAiSubstate, 3);
            } else if ((g.u32(s.own + rec::kFlags) & rec::kFlagLinkRunning) == 0) {
                g.w8(steer + kAiSubstate, 4);
            }
            break;
        case 3:
            if (power(g, s.own) >= kFullPower && set_not_down(g, s.own) && set_not_down(g, s.other)) {
                if ((g.u32(steer + kAiClock) & kPressEvery) == 0) {
                    press(g, s.input, kButtonA);
                    g.w8(steer + kAiSubstate, 4);
                }
            } else {
                circle_step(rdram, ctx, steer, s);
                if ((status(g, s.own) & kStatus31) == 0) g.w8(steer + kAiSubstate, 0);
            }
            break;
        case 4: g.w8(steer + kAiSubstate, 0); break;
        default: break;
    }
}

}  // namespace module_61_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_61_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    // This module's gate: no move latch, and it also lets go of its pause angle.
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return;
    const uint32_t phase = g.u8(sym::battle_phase);
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kAiAuxAngle, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight) return;
    if (attack_bits(g, s.other) || busy(g, s.own)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    const bool open_range = (dist >= kEngage && g.u8(steer + kAiSubstate) == 0) ||
                            (low_power(g, s.own) && g.u8(s.other + rec::kLearnedHigh) >= kManyHighMoves);
    if (open_range && record_class(g, s.other) == 0) {
        if (power(g, s.own) < kFullPower) {
            if (dist < kBackOffRange) {
                const int32_t a = angle_to_opponent(rdram, ctx, steer);
                const bool blocked = wall_blocked(rdram, ctx, s, a + 0x1000, kProbeBehind);
                stick_toward(rdram, ctx, s.input, blocked ? a + 0x800 : a + 0x1000, v, kHalfTilt);
            }
            return;
        }
        if (dist > kApproachStop && g.u8(steer + kAiClockLow) >= kApproachFrom) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
        }
        return;
    }

    // Close range.
    if (g.u8(steer + kAiSubstate) == 0) g.w8(steer + kAiSubstate, 1);
    if (dist > kDisengage || !faces_axis(rdram, ctx, steer)) {
        g.w8(steer + kAiSubstate, 0);
        return;
    }
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_61_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        g.w8(own + rec::kActionState, kCounterState);
        g.w8(own + rec::kMoveIndex, kCounterMove);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    } else if ((status(g, own) & kStatus31) != 0) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactWaiting);
        choose(rdram, ctx, q, own, g.s16(other + rec::kHp) < kWeakOpponent ? 2u : draw(rdram, ctx, 2));
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_61_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy61::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy61::enemy_module_alt_state, false)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (!attack_bits(g, s.other) && (flags & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactCounter);
        return;
    }
    if ((status(g, s.own) & kStatus31) == 0) {
        g.w16(q + kAiReactFlags, flags & ~(kReactWaiting | kReactWaitingLong));
    } else if (status_unanswered(g, s.own, flags)) {
        choose_again(rdram, ctx, react, q, s);
    }
}

// (dispatcher's process, record) A three-step cycle: nothing, the default, then
// the default at full power or nothing.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_61_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    switch (g.u8(r + kKindActionStep)) {
        case 0:
            g.w8(q + kKindActionResult, kResultNone);
            g.w8(r + kKindActionStep, 1);
            break;
        case 1:
            call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
            g.w8(r + kKindActionStep, 2);
            break;
        case 2:
            if (power(g, r) < kFullPower)
                g.w8(q + kKindActionResult, kResultNone);
            else
                call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
            g.w8(r + kKindActionStep, 0);
            break;
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_61,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy61::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x624),
    QV_FN(enemy_module_react, 0xD0),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy61::enemy_module_react,
                                                       sym::enemy61::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x190),
    QV_FN(enemy_module_kind_action, 0xA4))
// clang-format on

}  // namespace game::enemy61
