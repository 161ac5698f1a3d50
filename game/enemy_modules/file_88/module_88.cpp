// The enemy behaviour module of game file 88 (fighter kind 324). Out of close
// range it walks at the opponent with Z held while the opponent is farther
// than 60 units on the ground (35 in one stance of its own), otherwise at half
// tilt against a slow opponent state and at full tilt else. Below 15 units it
// engages (until beyond 20): it answers the opponent's late attack bits with A
// at full power and with R below it, opens with R or its move's zone from
// power 70, waits out its status and follows up with A facing the battle axis,
// stepping back and forth with the timed step meanwhile. Its move choice
// counters an attack with a row entry and takes no lunges.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy88 {

namespace module_88_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 15.0f, kDisengage = 20.0f, kFar = 60.0f, kStanceFar = 35.0f;
inline constexpr uint32_t kWaitLength = 10, kStepLength = 7;
inline constexpr int32_t kZonePower = 70, kFullPower = 100;
inline constexpr uint32_t kLongWait = 31;      // frames counted in sub-state 3 before the follow-up
inline constexpr int32_t kLateAnswer = 10;     // the other record's +0x312 above which its attack bits are answered
inline constexpr uint32_t kSlowOpponent = 21;  // opponent state indices below this are walked at
inline constexpr uint32_t kFarStance = 3;      // top three bits of the own byte +0x32

// Steering process work area.
inline constexpr uint32_t kAiRhythm = 0x9A;  // s16: read by the opening, zero from the spawn on
// Choice flags of this module.
inline constexpr uint32_t kReactBusy = 0x02, kReactBusyHalf = 0x04;

// Record fields: the status word (bit 31 busy, bit 28 its second half).
inline constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;

inline void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    back_off_step(rdram, ctx, steer, s, kStepLength);
}

// Open range: the walk at the opponent.
void open_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t opp) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const double ground = ground_distance(g);
    const bool far_stance = (g.u16(s.own + kStateByte) >> 13) == kFarStance;
    if (ground > kFar || (ground > kStanceFar && far_stance)) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
    } else {
        const float m = opp < kSlowOpponent ? kHalfTilt : kFullTilt;
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, m);
    }
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    const bool busy_now = (st & kBusy) != 0;
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (busy_now) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            } else if (g.s16(steer + kAiRhythm) % 3 == 0) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiSubstate, 3);
            } else if (power(g, s.own) < kZonePower) {
                timed_step(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (busy_now) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            } else {
                switch (state_bits(g, s.own)) {
                    case 2: g.w8(steer + kAiSubstate, 4); break;
                    case 0: g.w8(steer + kAiSubstate, 1); break;
                    default: timed_step(rdram, ctx, steer, s); break;
                }
            }
            break;
        case 3: wait_out_status(g, steer, s, kLongWait, 4); break;
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) timed_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy88::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_88_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_88_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t opp = opponent_state_index(rdram, ctx, s);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const double d = fighter_distance(g);
    if (d >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        open_range(rdram, ctx, steer, s, v, opp);
        return;
    }
    if (!engage_band(g, steer, d, kDisengage)) return;
    if (attack_bits(g, s.other) &&
        (g.s16(s.other + kOpeningTime) > kLateAnswer || record_class(g, s.other) == kClassAttacking)) {
        press(g, s.input, power(g, s.own) >= kFullPower ? kButtonA : kButtonR);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_88_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
    } else if (status(g, own) & kBusy) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactBusy);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 0);
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_88_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy88::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_88_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy88::enemy_module_react, sym::enemy88::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, sym::enemy88::enemy_module_react)) return;
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t f = g.u16(q + kAiReactFlags);
    const uint32_t w = status(g, s.own);
    const bool busy_now = (w & kBusy) != 0, half = (w & kBusyHalf) != 0;
    if ((busy_now && !half && (f & kReactBusy) == 0) || (busy_now && half && (f & kReactBusyHalf) == 0)) {
        react(rdram, ctx, q, s);
    } else if (busy_now) {
        // Nothing while the status lasts.
    } else if (f & (kReactBusy | kReactBusyHalf)) {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux));
        react(rdram, ctx, q, s);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_88,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy88::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x604),
    QV_FN(enemy_module_react, 0xB4),
    QV_FN(enemy_module_spawn_alt, 0x78),
    QV_FN(enemy_module_alt_state, 0x1C8),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy88
