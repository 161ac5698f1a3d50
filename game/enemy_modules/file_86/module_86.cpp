// The enemy behaviour module of game file 86 (fighter kind 283). Out of close
// range it runs at the opponent, walking with Z held for 30 frames after the
// opponent was farther than 60 units, and it pauses 30 frames each time the
// fighters part. Below 20 units it engages (until beyond 25): against an
// attacking opponent it presses A at full power; otherwise the hits it has
// taken plus a counter kept in the module's data pick its opening (R into a
// wait, R into a sidestep aimed a quarter turn off the opponent, or its move's
// zone input from power 71) before it circles to the battle axis for the
// follow-up A. Its move choice counters an attack with a row entry and spends
// up to five lunges while its gauge is below a fifth of its maximum.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy86 {

namespace module_86_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 20.0f, kDisengage = 25.0f, kFar = 60.0f;
inline constexpr uint32_t kWaitLength = 4, kCircleMask = 4, kStepLength = 4;
inline constexpr int16_t kPauseAfterLeave = 30, kRunFrames = 30;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kLongWait = 31;      // frames counted in sub-state 3 before the follow-up
inline constexpr uint32_t kStopped = 99;       // a sub-state that stops the open-range run
inline constexpr uint32_t kSlowOpponent = 21;  // opponent state indices below this are walked at
inline constexpr uint32_t kLunges = 5, kLungeState = 11, kLungeMove = 1, kCounterChoice = 0x08;
inline constexpr uint32_t kSpecialState = 10;  // the action state whose follow-up needs a full power gauge

// Steering process work area.
inline constexpr uint32_t kAiPause = 0x98;     // s16: frames to stand after the fighters parted
inline constexpr uint32_t kAiRunTimer = 0x9A;  // s16: frames of the Z walk left
// Choice flags of this module beside the template's 0x20 and 0x08.
inline constexpr uint32_t kReactBusy = 0x02, kReactBusyHalf = 0x04;

// The record's status word: bit 31 busy, bit 28 its second half.
inline constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;

inline bool is_busy(const Guest& g, uint32_t r) { return (status(g, r) & kBusy) != 0; }

// The module's counter in its own data, moved on each return to the opening sub-state.
inline void count_return(const Guest& g) {
    g.w8(sym::enemy86::enemy_module_counter, g.u8(sym::enemy86::enemy_module_counter) + 1);
}

// Steps 2 to 5 of the steering: the template's gate, which here also clears the pause.
inline bool gate_open(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kAiPause, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight || busy(g, s.own)) return false;
    return alt_wait_check(rdram, ctx, steer, s, kWaitLength) == 0;
}

// Open range: the pause after parting, then the run at the opponent.
void open_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t opp) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (g.u8(steer + kAiSubstate) == kStopped) return;
    const int32_t pause = g.s16(steer + kAiPause);
    if (pause != 0) {
        g.w16(steer + kAiPause, static_cast<uint16_t>(pause - 1));
        return;
    }
    const double d = fighter_distance(g);
    if (d > kFar) g.w16(steer + kAiRunTimer, static_cast<uint16_t>(kRunFrames));
    if (count_down_field(g, steer + kAiRunTimer) >= 1) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
    } else {
        const float m = (opp < kSlowOpponent && !(d > kEngage)) ? kHalfTilt : kFullTilt;
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, m);
    }
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const bool busy_now = is_busy(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1: {
            if (busy_now) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
                break;
            }
            const uint32_t k = (g.u8(s.own + rec::kLinksActing) + g.u8(sym::enemy86::enemy_module_counter)) % 3;
            const bool full = power(g, s.own) >= kFullPower;
            if (k == 0) {
                if (power(g, s.own) < kZonePower)
                    back_off_step(rdram, ctx, steer, s, kStepLength);
                else
                    open_move_zone(rdram, ctx, steer, s, 2);
            } else if (full) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, k == 1 ? 3 : 5);
            } else {
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMask);
            }
            break;
        }
        case 2: {
            if (busy_now) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            }
            wait_for_zone(g, steer, s, 4);
            break;
        }
        case 3:
            if (busy_now) {
                const uint32_t n = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, static_cast<uint8_t>(n + 1));
                if (n >= kLongWait) {
                    g.w8(steer + kAiSubstate, 4);
                    g.w8(steer + kAiMark, 0);
                    break;
                }
            } else {
                g.w8(steer + kAiSubstate, 1);
                count_return(g);
            }
            break;
        case 4: {
            const uint32_t state = g.u8(s.own + rec::kActionState);
            const bool ready =
                (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) && state != kSpecialState) ||
                (g.s16(s.own + rec::kPowerMax) == g.s16(s.own + rec::kPower) && state == kSpecialState);
            if (ready) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMask);
            }
            break;
        }
        case 5: {
            g.w8(steer + kAiMark, static_cast<uint8_t>(g.u8(steer + kAiMark) + 1));
            aim_aside(rdram, ctx, steer, s, v);
            const uint32_t st = status(g, s.own);
            if ((st & kBusy) == 0) {
                g.w8(steer + kAiSubstate, 1);
                count_return(g);
            } else if (st & kBusyHalf) {
                g.w8(steer + kAiSubstate, 4);
            }
            break;
        }
        default: break;
    }
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy86::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_86_detail

// (steering process) First run: resets the module's counter, then steers.
void enemy_module_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    g.w8(sym::enemy86::enemy_module_counter, 0);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    call(rdram, ctx, sym::process_goto, steer, sym::enemy86::enemy_module_main_state);
}

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_86_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t opp = opponent_state_index(rdram, ctx, s);
    if (!gate_open(rdram, ctx, steer, s)) return;

    const double d = fighter_distance(g);
    if (d >= kEngage && g.u8(steer + kAiEngaged) != 1 && !is_busy(g, s.own)) {
        open_range(rdram, ctx, steer, s, v, opp);
        return;
    }
    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiSubstate, 1);
        g.w8(steer + kAiEngaged, 1);
        return;
    }
    if (d > kDisengage) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        g.w16(steer + kAiPause, static_cast<uint16_t>(kPauseAfterLeave));
        return;
    }
    if (opponent_attacking(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_86_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto add_flags = [&](uint32_t f) { g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | f); };
    const uint32_t lunges = g.u8(q + kAiReserve);
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, kCounterChoice);
    } else if (is_busy(g, own)) {
        g.w8(own + rec::kActionState, 2);
        add_flags(kReactBusy);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (gauge_below_fifth(g, own) && lunges != 0) {
        g.w8(own + rec::kActionState, kLungeState);
        g.w8(own + rec::kMoveIndex, kLungeMove);
        g.w8(q + kAiReserve, lunges - 1);
        add_flags(kReactLowGauge);
    } else {
        g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 1 : 0);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: five lunges, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_86_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w8(q + kAiReserve, kLunges);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy86::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_86_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy86::enemy_module_react, sym::enemy86::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, sym::enemy86::enemy_module_react)) return;
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t f = g.u16(q + kAiReactFlags);
    const uint32_t w = status(g, s.own);
    const bool busy_now = (w & kBusy) != 0, half = (w & kBusyHalf) != 0;
    if (f & kCounterChoice) {
        g.w16(q + kAiReactFlags, f & ~kCounterChoice);
        react(rdram, ctx, q, s);
    } else if ((busy_now && !half && (f & kReactBusy) == 0) || (busy_now && half && (f & kReactBusyHalf) == 0)) {
        react(rdram, ctx, q, s);
    } else if (!busy_now && (f & (kReactBusy | kReactBusyHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        react(rdram, ctx, q, s);
    } else if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (f & kReactLowGauge) == 0) {
        react(rdram, ctx, q, s);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_86,
    QV_FN(enemy_module_spawn, 0x3C),
    QV_FN(enemy_module_main_state, 0x7F0),
    QV_FN(enemy_module_react, 0x12C),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x24C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy86
