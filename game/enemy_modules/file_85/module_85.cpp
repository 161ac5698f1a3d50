// The enemy behaviour module of game file 85 (fighter kind 282). From 15
// units out it runs at the opponent at full tilt, holding Z beyond 45 units on
// the ground (beyond 35 in one stance of its record). Below 15 units (until
// beyond 20) it answers openings with A, turns away once with a stick gesture
// when its power has fallen to half, and runs five close-range sub-states led
// by the hits it has taken modulo 5: R and a wait for its record's state, R
// and a stick gesture a quarter turn off the opponent, or its move's zone, and
// the strike facing the battle axis at full power, with timed back-off steps
// in between. Its move choice has no distance rule.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy85 {

namespace module_85_detail {

using namespace ::game::enemy_modules;

inline constexpr double kClose = 15.0, kLeave = 20.0, kHoldFar = 45.0, kHoldNear = 35.0;
inline constexpr int32_t kFullPower = 100, kRPower = 80, kZonePower = 70;
inline constexpr uint32_t kWaitLength = 10, kTimedPhase = 7, kMarkLimit = 31, kHitCycle = 5;
inline constexpr uint32_t kNearHoldStance = 3;  // top three bits of the record's byte +0x32
inline constexpr uint32_t kSubReady = 1, kSubZone = 2, kSubWait = 3, kSubStrike = 4, kSubGesture = 5;
inline constexpr uint32_t kReactStatus = 0x0002, kReactDrawn = 0x0004, kReactCounter = 0x0008;
inline constexpr uint32_t kTurnedAway = 0x9A;  // s16 of the steering process: 1 after the turn-away
// Two bytes of the choice process: the first is carried into the second by a drawn choice.
inline constexpr uint32_t kChoiceCarry = 0x92, kChoiceCarrySource = 0x93;

inline void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    back_off_step(rdram, ctx, steer, s, kTimedPhase);
}
inline void set_flags(const Guest& g, uint32_t q, uint32_t bits) {
    g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bits);
}
// A stick gesture toward the angle to the opponent turned by o.
inline void aim(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t o, uint32_t b) {
    stick_gesture(rdram, ctx, s, static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer)) + o, b);
}

// The close-range sub-states.
void close_machine(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t b) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, kSubStrike);
    const auto to_wait = [&] {
        g.w8(steer + kAiMark, 0);
        g.w8(steer + kAiSubstate, kSubWait);
    };
    switch (g.u8(steer + kAiSubstate)) {
        case kSubReady: {
            if (status(g, s.own) & kStatus31) {
                to_wait();
                break;
            }
            const uint32_t k = g.u8(s.own + kHitsTaken) % kHitCycle;
            const int32_t e = power(g, s.own);
            if (k == 2 && e >= kRPower) {
                press(g, s.input, kButtonR);
                to_wait();
            } else if (k == 4 && e >= kRPower) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, kSubGesture);
            } else if ((k == 0 || k == 1 || k == 3) && e >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, kSubZone);
            } else {
                timed_step(rdram, ctx, steer, s);
            }
            break;
        }
        case kSubZone:
            if (status(g, s.own) & kStatus31) {
                to_wait();
            } else {
                switch (state_bits(g, s.own)) {
                    case 2: g.w8(steer + kAiSubstate, kSubStrike); break;
                    case 0: g.w8(steer + kAiSubstate, kSubReady); break;
                    default: timed_step(rdram, ctx, steer, s); break;
                }
            }
            break;
        case kSubWait: wait_out_status(g, steer, s, kMarkLimit, kSubStrike); break;
        case kSubStrike:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower))
                g.w16(steer + kTurnedAway, 0);
            else
                timed_step(rdram, ctx, steer, s);
            break;
        case kSubGesture: sidestep_gesture(rdram, ctx, steer, s, b, kSubStrike); break;
        default: break;
    }
}

}  // namespace module_85_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_85_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t b = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;
    const double d = fighter_distance(g);
    if (d >= kClose && g.u8(steer + kAiEngaged) != 1) {
        leave_close_range(g, steer, s);
        const double gd = ground_distance(g);
        if (gd > kHoldFar || (gd > kHoldNear && (g.u16(s.own + kStateByte) >> 13) == kNearHoldStance))
            hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), b, kFullTilt);
        return;
    }
    // The frame the band is entered or left goes on.
    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAiSubstate, kSubReady);
    }
    if (d > kLeave) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (power(g, s.own) <= g.s16(s.own + rec::kPowerMax) / 2 && g.s16(steer + kTurnedAway) == 0) {
        g.w16(steer + kTurnedAway, 1);
        aim(rdram, ctx, steer, s, 0x1000, b);
        return;
    }
    close_machine(rdram, ctx, steer, s, b);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_85_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        set_flags(g, q, kReactCounter);
    } else if (status(g, own) & kStatus31) {
        g.w8(own + rec::kActionState, 2);
        set_flags(g, q, kReactStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else {
        g.w8(own + rec::kActionState, draw(rdram, ctx, 2) != 0 ? 1 : 0);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        g.w8(q + kChoiceCarrySource, g.u8(q + kChoiceCarry));
        g.w8(q + kChoiceCarry, 0);
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_85_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kChoiceCarry, 0);
    g.w8(q + kChoiceCarrySource, 0);
    call(rdram, ctx, sym::enemy85::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy85::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_85_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy85::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy85::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    if (attack_bits(g, s.other) || record_class(g, s.other) == kClassAttacking) {
        choose_again();
        return;
    }
    const uint32_t f = g.u16(q + kAiReactFlags);
    const uint32_t w = status(g, s.own);
    if (f & kReactCounter) {
        g.w16(q + kAiReactFlags, f & ~kReactCounter);
        choose_again();
    } else if (((w & kStatus31) && (w & kStatus28) == 0 && (f & kReactStatus) == 0) ||
               ((w & kStatus31) && (w & kStatus28) && (f & kReactDrawn) == 0)) {
        choose_again();
    } else if (w & kStatus31) {
        // Waiting in a chosen move: nothing.
    } else if (f & (kReactStatus | kReactDrawn)) {
        g.w16(q + kAiReactFlags, 0);
        choose_again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_85,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy85::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x750),
    QV_FN(enemy_module_react, 0xEC),
    QV_FN(enemy_module_spawn_alt, 0x78),
    QV_FN(enemy_module_alt_state, 0x204),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy85
