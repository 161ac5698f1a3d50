// The enemy behaviour module of game file 84 (fighter kind 281). Beyond 30
// units at full power, unless its record forbids it, it presses A from afar
// (and chooses action 11 with move 30 for it); otherwise it walks at the
// opponent with Z held for 30 frames after the opponent was beyond 35 units,
// then at half or full tilt by the state the opponent is in. Below 15 units
// it engages (until beyond 20): it answers openings with A and runs five
// close-range sub-states led by the low bits of the hits it has taken: its
// move's zone, R and a wait for its record's state, R and a stick gesture a
// quarter turn off the opponent, and the strike facing the battle axis at
// full power with timed back-off steps in between.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy84 {

namespace module_84_detail {

using namespace ::game::enemy_modules;

inline constexpr double kClose = 15.0, kLeave = 20.0, kFar = 30.0, kRunTrigger = 35.0;
inline constexpr int32_t kFullPower = 100, kZonePower = 71;
inline constexpr uint32_t kRunFrames = 30, kRunIndexLimit = 21, kTimedPhase = 4, kWaitLength = 10;
inline constexpr uint32_t kMarkLimit = 31;
inline constexpr uint32_t kFarState = 11, kFarMove = 30;
inline constexpr uint32_t kSubReady = 1, kSubZone = 2, kSubWait = 3, kSubStrike = 4, kSubGesture = 5;
inline constexpr uint32_t kReactStatus = 0x0002, kReactDrawn = 0x0004, kReactCounter = 0x0008, kReactFar = 0x0100;
inline constexpr uint32_t kBlocksFar = 0x01;  // bit of the record's byte +0xA6
inline constexpr uint32_t kStrikes = 0x98;    // s16 of the steering process
// Two bytes of the choice process: the second is carried into the first when a choice is dropped.
inline constexpr uint32_t kChoiceCarry = 0x92, kChoiceCarrySource = 0x93;

inline bool blocks_far(const Guest& g, uint32_t own) { return (g.u8(own + rec::kStatusBits) & kBlocksFar) != 0; }
inline void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    back_off_step(rdram, ctx, steer, s, kTimedPhase);
}
inline void set_flags(const Guest& g, uint32_t q, uint32_t bits) {
    g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bits);
}
// The other fighter shows an opening: its class is 2, or bits 19-20 are set
// while its counter at +0x312 is 11 or more or its class is 1.
inline bool opening_84(const Guest& g, uint32_t other) {
    const uint32_t p = record_class(g, other);
    if (p == kClassAttacking) return true;
    if (!attack_bits(g, other)) return false;
    return g.s16(other + kOpeningTime) >= kOpeningCount || p == kClassIdle;
}

// The gate of this module: the stance, class, phase and busy tests of the
// template without its reset in the later phases, then the guarded wait.
bool gate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 1 && g.u8(sym::battle_phase) == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (g.u8(sym::battle_phase) != kPhaseFight || busy(g, s.own)) return false;
    return alt_wait_check(rdram, ctx, steer, s, kWaitLength) == 0;
}

// Out of close range: A from afar, else the walk with Z and the run.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t b, uint32_t index) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const double d = fighter_distance(g);
    if (d > kFar && power(g, s.own) >= kFullPower && !blocks_far(g, s.own)) {
        press(g, s.input, kButtonA);
        return;
    }
    if (d > kRunTrigger) g.w16(steer + kAiHoldCount, kRunFrames);
    if (count_down_hold(g, steer) >= 1) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), b, kHalfTilt);
    } else {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), b,
                     index < kRunIndexLimit ? kHalfTilt : kFullTilt);
    }
}

// The close-range sub-states.
void close_machine(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t b) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, kSubStrike);
    switch (g.u8(steer + kAiSubstate)) {
        case kSubReady:
            if (status(g, s.own) & kStatus31) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, kSubStrike);
            } else if (power(g, s.own) < kZonePower) {
                timed_step(rdram, ctx, steer, s);
            } else {
                switch (g.u8(s.own + kHitsTaken) & 3) {
                    case 1:
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiSubstate, kSubWait);
                        break;
                    case 3:
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiMark, 0);
                        g.w8(steer + kAiSubstate, kSubGesture);
                        break;
                    default: open_move_zone(rdram, ctx, steer, s, kSubZone); break;
                }
            }
            break;
        case kSubZone:
            if (status(g, s.own) & kStatus31) g.w8(steer + kAiSubstate, kSubStrike);
            wait_for_zone(g, steer, s, kSubStrike);
            break;
        case kSubWait: wait_out_status(g, steer, s, kMarkLimit, kSubStrike); break;
        case kSubStrike:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower))
                g.w16(steer + kStrikes, static_cast<uint16_t>(g.s16(steer + kStrikes) + 1));
            else
                timed_step(rdram, ctx, steer, s);
            break;
        case kSubGesture: sidestep_gesture(rdram, ctx, steer, s, b, kSubStrike); break;
        default: break;
    }
}

}  // namespace module_84_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_84_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t b = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t index = opponent_state_index(rdram, ctx, s);
    if (!gate(rdram, ctx, steer, s)) return;
    const double d = fighter_distance(g);
    if (d >= kClose && g.u8(steer + kAiEngaged) != 1) {
        far_range(rdram, ctx, steer, s, b, index);
        return;
    }
    if (!engage_band(g, steer, d, kLeave)) return;
    if (opening_84(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    close_machine(rdram, ctx, steer, s, b);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_84_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        set_flags(g, q, kReactCounter);
    } else if (fighter_distance(g) > kFar && !blocks_far(g, own)) {
        g.w8(own + rec::kActionState, kFarState);
        g.w8(own + rec::kMoveIndex, kFarMove);
        set_flags(g, q, kReactFar);
    } else {
        if (status(g, own) & kStatus31) {
            g.w8(own + rec::kActionState, 2);
            set_flags(g, q, kReactStatus);
        } else {
            const uint32_t r = draw(rdram, ctx, 2);
            g.w8(own + rec::kActionState, r != 0 ? 1 : 0);
        }
        const uint32_t variant = draw(rdram, ctx, 2);
        choose(rdram, ctx, q, own, variant);
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_84_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kChoiceCarry, 0);
    g.w8(q + kChoiceCarrySource, 0);
    call(rdram, ctx, sym::enemy84::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy84::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_84_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy84::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy84::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const double d = fighter_distance(g);
    if (d > kFar && (g.u16(q + kAiReactFlags) & kReactFar) == 0 && !blocks_far(g, s.own)) {
        choose_again();
        return;
    }
    if (d < kFar && (g.u16(q + kAiReactFlags) & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, 0);
        choose_again();
        return;
    }
    if (attack_bits(g, s.other) || record_class(g, s.other) == kClassAttacking) {
        choose_again();
        return;
    }
    // A finished choice is dropped: the carried byte comes back and it chooses again.
    const uint32_t f = g.u16(q + kAiReactFlags);
    const uint32_t w = status(g, s.own);
    if (f & kReactCounter) {
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) & ~kReactCounter);
        g.w8(q + kChoiceCarry, g.u8(q + kChoiceCarrySource));
        choose_again();
    } else if ((w & kStatus31) && (w & kStatus28) == 0 && (f & kReactStatus) == 0) {
        choose_again();
    } else if ((w & kStatus31) && (w & kStatus28) && (f & kReactDrawn) == 0) {
        choose_again();
    } else if (w & kStatus31) {
        // Waiting in a chosen move: nothing.
    } else if (f & (kReactStatus | kReactDrawn)) {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kChoiceCarry, g.u8(q + kChoiceCarrySource));
        choose_again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_84,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy84::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x740),
    QV_FN(enemy_module_react, 0x12C),
    QV_FN(enemy_module_spawn_alt, 0x78),
    QV_FN(enemy_module_alt_state, 0x29C),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy84
