// The enemy behaviour module of game file 63 (fighter kind 85). Out of close
// range it runs straight at the opponent at full tilt, but for 30 frames
// after the opponent was farther than the section's re-arm distance it walks
// at half tilt with Z held. Within 15 units it engages and moves with the
// battle overlay's timed step: on every third hit it has taken it enters its
// move's zone at power 71, otherwise it presses R at power 80; after either it
// strikes with A whenever it faces the battle axis at full power. Beyond 20
// units it lets go. On a gauge below a fifth its move choice spends up to
// three emergency moves.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy63 {

namespace module_63_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0;
inline constexpr float kDisengage = 20.0f;
inline constexpr uint32_t kWaitLength = 10, kStepLength = 7, kHoldFrames = 30, kBusyFrames = 30;
inline constexpr int32_t kZonePower = 71, kRPower = 80, kFullPower = 100;
inline constexpr uint32_t kReserve = 3, kEmergencyState = 11, kEmergencyMove = 1;
// Choice flags of this module beside the template's 0x20 and 0x08.
inline constexpr uint32_t kReactBusy = kReasonStatus, kReactBusyHalf = kReasonStatusHalf;

// The record's status word: bit 31 busy.
inline constexpr uint32_t kBusy = kStatus31;

inline void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    back_off_step(rdram, ctx, steer, s, kStepLength);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const bool busy_now = (status(g, s.own) & kBusy) != 0;
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (busy_now) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + kHitsTaken) % 3 == 0) {
                if (power(g, s.own) < kZonePower) {
                    timed_step(rdram, ctx, steer, s);
                } else {
                    open_move_zone(rdram, ctx, steer, s, 4);
                }
            } else if (power(g, s.own) < kRPower) {
                timed_step(rdram, ctx, steer, s);
            } else {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiSubstate, 4);
            }
            break;
        case 3:
            if (busy_now) {
                const uint32_t n = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, n + 1);
                if (n > kBusyFrames) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                }
            } else {
                g.w8(steer + kAiSubstate, 1);
            }
            break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                g.w16(steer + kAiAuxAngle, g.u16(steer + kAiAuxAngle) + 1);
            } else {
                timed_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

}  // namespace module_63_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_63_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const float dist = fighter_distance(g);
    if (static_cast<double>(dist) >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        leave_close_range(g, steer, s);
        const int32_t h = angle_to_opponent(rdram, ctx, steer);
        if (static_cast<double>(dist) > g.f64(sym::enemy63::enemy_hold_rearm_distance))
            g.w16(steer + kAiHoldCount, kHoldFrames);
        const int32_t n = g.s16(steer + kAiHoldCount);
        g.w16(steer + kAiHoldCount, static_cast<uint16_t>(n - 1));
        if (n >= 1) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
        } else {
            stick_toward(rdram, ctx, s.input, h, v, kFullTilt);
        }
        return;
    }

    if (!engage_band(g, steer, dist, kDisengage)) return;
    if (opponent_attacking(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_63_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    auto choose_mode = [&](uint32_t mode) { choose(rdram, ctx, q, own, mode); };
    auto draw2 = [&] { return draw(rdram, ctx, 2); };
    auto add_flags = [&](uint32_t f) { g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | f); };
    if (gauge_below_fifth(g, own) && reserve != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, kEmergencyMove);
        g.w8(q + kAiReserve, reserve - 1);
        add_flags(kReactLowGauge);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        add_flags(kReactCounter);
    } else if ((status(g, own) & kBusy) != 0) {
        add_flags(kReactBusy);
        g.w8(own + rec::kActionState, 2);
        choose_mode(draw2());
    } else if (draw2() != 0) {
        g.w8(own + rec::kActionState, 0);
        choose_mode(draw2());
    } else {
        g.w8(own + rec::kActionState, 1);
        choose_mode(1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: three emergency moves, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_63_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy63::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy63::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_63_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy63::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy63::enemy_module_alt_state, false)) return;
    auto again = [&] { choose_again(rdram, ctx, react, q, s); };
    const uint32_t x = g.u16(q + kAiReactFlags);
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (x & kReactLowGauge) == 0) {
        again();
        return;
    }
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy63::enemy_module_react, true)) return;
    if (opponent_attacking(g, s.other)) {
        again();
        return;
    }
    const bool busy_now = (status(g, s.own) & kBusy) != 0;
    if (busy_now && status_unanswered(g, s.own, x)) {
        again();
        return;
    }
    if ((!busy_now && (x & (kReactBusy | kReactBusyHalf)) != 0) || (x & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_63,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy63::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x548),
    QV_FN(enemy_module_react, 0x148),
    QV_FN(enemy_module_spawn_alt, 0x80),
    QV_FN(enemy_module_alt_state, 0x23C),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy63
