// The enemy behaviour module of game file 95 (fighter kind 49). Out of close
// range, in its run states (0, 1 and 8), it runs at the opponent, holding Z at
// half tilt for 30 frames after the opponent was beyond 60 units and slowing
// to half tilt within 20 units of an opponent whose body runs one of the first
// 21 state handlers. In any other action state it presses A beyond 25 units at
// full power facing the battle axis (then rests 30 frames), else circles; nearer
// it backs off along the first of three directions that a 20-unit probe finds
// free. Below 10 units (kept up to 15, then a 30-frame rest) it answers an
// opening at full power, presses R on its first hit taken, enters its move's
// zone, waits out its busy state and finishes with A. Its choice keeps one
// emergency move for a low gauge, counters an attack with a random row move,
// and far away works through moves 30, 31 and 32 until the record's effect
// bits show all three, then draws move 28 or 29.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy95 {

namespace module_95_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 10.0f, kLetGo = 15.0f, kRunFar = 60.0f, kBackOffRange = 25.0f;
inline constexpr float kSlowRange = 20.0f, kProbeLength = 20.0f, kFarChoice = 25.0f, kNearChoice = 20.0f;
inline constexpr uint32_t kWaitLength = 6;
inline constexpr int32_t kRestFrames = 30, kRunHoldFrames = 30;
inline constexpr int32_t kHitPower = 70, kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kSlowHandlers = 21;  // opponent body states below this index slow the run
inline constexpr uint32_t kBusyFrames = 31;
inline constexpr uint32_t kEmergencyState = 11, kEmergencyMove = 4, kReserve = 1;
inline constexpr uint32_t kChainState = 11, kChainEndState = 12;
inline constexpr uint32_t kFullGaugeState = 10;
inline constexpr uint32_t kCircleBackOff = 8;
inline constexpr int32_t kBackOffTurns[] = {0x1000, 0x800, -0x800};

// Steering process fields.
inline constexpr uint32_t kRest = 0x98;  // s16: frames the open range does nothing
// (s16 +0x9A, kAiHoldCount: frames of the run with Z held)

// Choice process: the last draw of the choice, and its reason bits.
inline constexpr uint32_t kDraw = 0x92;
inline constexpr uint32_t kReasonCounter = 0x08;
inline constexpr uint32_t kReasonEmergency = 0x20, kReasonFar = 0x100;

// Record fields.
inline constexpr uint32_t kEffectBits = rec::kItemEffectBits;  // u8: the far chain's three bits
inline constexpr uint32_t kChainBits[] = {0x01, 0x04, 0x10};
inline constexpr uint32_t kChainMoves[] = {30, 31, 32};

inline uint32_t action_state(const Guest& g, uint32_t r) { return g.u8(r + rec::kActionState); }

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    const bool full_gauge_state = action_state(g, s.own) == kFullGaugeState;
    const bool full_gauge = g.s16(s.own + rec::kPowerMax) == p && full_gauge_state;
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (record_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            } else if ((g.u8(s.own + kHitsTaken) & 3) == 1) {
                if (p >= kHitPower) {
                    press(g, s.input, kButtonR);
                    g.w8(steer + kAiSubstate, 3);
                    g.w8(steer + kAiMark, 0);
                } else {
                    circle_step(rdram, ctx, steer, s);
                }
            } else if ((p >= kZonePower && !full_gauge_state) || full_gauge) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3: wait_out_busy(g, steer, s.own, kBusyFrames); break;
        case 4:
            if ((p >= kFullPower && faces_axis(rdram, ctx, steer) && !full_gauge_state) || full_gauge) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

// Out of close range: the run at the opponent, or the back-off of the other action states.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c, uint32_t v, float d) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const int32_t rest = g.s16(steer + kRest);
    if (rest != 0) {
        g.w16(steer + kRest, static_cast<uint16_t>(rest - 1));
        return;
    }
    const uint32_t state = action_state(g, s.own);
    if (state == 0 || state == 1 || state == 8) {
        const int32_t heading = angle_to_opponent(rdram, ctx, steer);
        if (d > kRunFar) g.w16(steer + kAiHoldCount, kRunHoldFrames);
        if (count_down_hold(g, steer) >= 1) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, heading, c, kHalfTilt);
        } else {
            const bool slow = v < kSlowHandlers && d <= kSlowRange;
            stick_toward(rdram, ctx, s.input, heading, c, slow ? kHalfTilt : kFullTilt);
        }
        return;
    }
    if (d > kBackOffRange) {
        if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
            press(g, s.input, kButtonA);
            g.w8(steer + kAiMoveLatch, 0);
            g.w16(steer + kRest, kRestFrames);
        } else {
            call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleBackOff);
        }
        return;
    }
    for (int32_t turn : kBackOffTurns) {
        const int32_t q = (angle_to_opponent(rdram, ctx, steer) + turn) & 0x1FFF;
        if (!wall_blocked(rdram, ctx, s, q, kProbeLength)) {
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer) + turn, c, kFullTilt);
            return;
        }
    }
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), c, kFullTilt);
}

}  // namespace module_95_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_95_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t c = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t v = opponent_state_index(rdram, ctx, s) & 0xFF;
    if (!steering_gate_clearing(g, steer, s, kRest)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float d = fighter_distance(g);
    const uint32_t state = action_state(g, s.own);
    const bool close = d < kEngage || g.u8(steer + kAiEngaged) == 1;
    if (!close || !(state == 0 || state == 1 || state == 2 || state == 8)) {
        far_range(rdram, ctx, steer, s, c, v, d);
        return;
    }
    if (!engage_band(g, steer, d, kLetGo)) {
        // Let go (rather than just engaged): the open range rests.
        if (g.u8(steer + kAiEngaged) == 0) g.w16(steer + kRest, kRestFrames);
        return;
    }
    if (!no_opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_95_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto add_reason = [&](uint32_t bit) { g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bit); };
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && reserve != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, kEmergencyMove);
        g.w8(q + kAiReserve, reserve - 1);
        add_reason(kReasonEmergency);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReasonCounter);
    } else if (record_busy(g, own)) {
        g.w8(own + rec::kActionState, 2);
        add_reason(kReasonStatus);
        choose(rdram, ctx, q, own, 0);
    } else if (fighter_distance(g) > kFarChoice) {
        // Moves 30, 31 and 32 until the record shows the bit of each, then 28 or 29.
        const uint32_t bits = g.u8(own + kEffectBits);
        bool chained = false;
        for (size_t i = 0; i < 3 && !chained; i++) {
            if ((bits & kChainBits[i]) == 0) {
                g.w8(own + rec::kActionState, kChainState);
                g.w8(own + rec::kMoveIndex, kChainMoves[i]);
                chained = true;
            }
        }
        if (!chained) {
            const uint32_t r = draw(rdram, ctx, 5);
            g.w8(q + kDraw, r);
            g.w8(own + rec::kActionState, kChainEndState);
            g.w8(own + rec::kMoveIndex, r < 4 ? 28 : 29);
        }
        add_reason(kReasonFar);
    } else {
        const uint32_t r = draw(rdram, ctx, 2);
        g.w8(q + kDraw, r);
        g.w8(own + rec::kActionState, r == 0 ? 0 : 1);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: one emergency move, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_95_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q, s.own, s.other);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy95::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy95::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_95_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy95::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy95::enemy_module_alt_state, false)) return;
    range_answer_rows(rdram, ctx, q, s, react, kFarChoice, kNearChoice, false);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_95,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy95::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0xB98),
    QV_FN(enemy_module_react, 0x234),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x2B0),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy95
