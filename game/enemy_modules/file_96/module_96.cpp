// The enemy behaviour module of game file 96 (fighter kind 50). Out of close
// range it walks at the opponent along a heading that weaves up to an eighth
// of a turn to either side with the fight clock, holding Z at half tilt for 20
// frames after the opponent was beyond 60 units and slowing to half tilt
// within 20 units of an opponent whose body runs one of the first 21 state
// handlers; in action state 12 at full power it presses A facing the battle
// axis. Below 15 units (kept up to 20) it answers an opening at full power,
// enters its move's zone from 71 power, waits out its busy state and finishes
// with A facing the axis, circling on a side that turns within 15 units
// otherwise. Its choice keeps five emergency moves for a low gauge (move 4,
// then move 1), counters an attack with a random row move, and far away draws
// move 26 or 27.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy96 {

namespace module_96_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 15.0f, kLetGo = 20.0f, kHoldRange = 60.0f, kSlowRange = 20.0f;
inline constexpr float kFarChoice = 20.0f, kNearChoice = 15.0f;
inline constexpr float kWeave = 1024.0f, kCircleTurnRange = 15.0f;
inline constexpr uint32_t kWeaveStep = 64;  // angle units per clock frame: a full turn every 128 frames
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kHoldFrames = 20;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kSlowHandlers = 21;  // opponent body states below this index slow the walk
inline constexpr uint32_t kBusyFrames = 31;
inline constexpr uint32_t kEmergencyState = 11, kFirstEmergencyMove = 4, kEmergencyMove = 1, kReserve = 5;
inline constexpr uint32_t kFarState = 12, kFarMove = 26, kFarMoveRare = 27;
inline constexpr uint32_t kPressState = 12;
inline constexpr uint32_t kFullGaugeState = 10, kFullGaugeMove = 3;

// Steering process: frames of the walk with Z held (s16).
inline constexpr uint32_t kHold = 0x98;

// Choice process: the last near draw, twice, and the reason bits.
inline constexpr uint32_t kDraw = 0x92, kDrawSaved = 0x93;
inline constexpr uint32_t kReasonCounter = 0x08;
inline constexpr uint32_t kReasonEmergency = 0x20, kReasonFar = 0x100;

// A side step whose side turns by a half turn within 15 units.
void circle(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    call(rdram, ctx, sym::battle::battle_actor_circle_step_near, steer, s.input, 4, f32_bits(kCircleTurnRange));
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (record_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            } else if (p < kZonePower) {
                circle(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3:
            if (record_busy(g, s.own)) {
                const uint32_t n = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, n + 1);
                if (n >= kBusyFrames) {
                    g.w8(steer + kAiSubstate, 4);
                    g.w8(steer + kAiMark, 0);
                }
            } else {
                g.w8(steer + kAiMark, 1);
            }
            break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                if (g.s16(s.own + rec::kPowerMax) == p && !record_busy(g, s.own)) {
                    g.w8(s.own + rec::kActionState, kFullGaugeState);
                    g.w8(s.own + rec::kMoveIndex, kFullGaugeMove);
                }
            } else {
                circle(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

// Out of close range: the far press of action state 12, else the weaving walk at the opponent.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c, uint32_t v, float d) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (power(g, s.own) >= kFullPower && g.u8(s.own + rec::kActionState) == kPressState &&
        faces_axis(rdram, ctx, steer)) {
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        return;
    }
    // The heading's sum is formed in single precision and truncated before the mask.
    const float weave = kWeave * sin_of(rdram, ctx, g.u8(steer + kAiClockLow) * kWeaveStep);
    const float sum =
        weave + static_cast<float>(angle_to_opponent(rdram, ctx, steer)) + static_cast<float>(static_cast<int32_t>(c));
    const int32_t heading = trunc_to_s32(sum) & 0x1FFF;
    if (d > kHoldRange) g.w16(steer + kHold, kHoldFrames);
    if (count_down_field(g, steer + kHold) >= 1) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, heading, 0, kHalfTilt);
    } else {
        const bool slow = v < kSlowHandlers && d <= kSlowRange;
        stick_toward(rdram, ctx, s.input, heading, 0, slow ? kHalfTilt : kFullTilt);
    }
}

}  // namespace module_96_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_96_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t c = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t v = opponent_state_index(rdram, ctx, s) & 0xFF;
    if (!steering_gate_clearing(g, steer, s, kHold)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float d = fighter_distance(g);
    if (!(d < kEngage || g.u8(steer + kAiEngaged) == 1)) {
        far_range(rdram, ctx, steer, s, c, v, d);
        return;
    }
    if (!engage_band(g, steer, d, kLetGo)) return;
    if (!no_opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_96_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto add_reason = [&](uint32_t bit) { g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bit); };
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && reserve != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, reserve == kReserve ? kFirstEmergencyMove : kEmergencyMove);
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
        g.w8(own + rec::kActionState, kFarState);
        g.w8(own + rec::kMoveIndex, draw(rdram, ctx, 5) == 0 ? kFarMoveRare : kFarMove);
    } else {
        const uint32_t r = draw(rdram, ctx, 2) == 0 ? 0 : 1;
        g.w8(own + rec::kActionState, r);
        choose(rdram, ctx, q, own, 1);
        g.w8(q + kDraw, r);
        g.w8(q + kDrawSaved, r);
    }
    note_choice(g, q, own);
}

// (choice process) First run: five emergency moves, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_96_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q, s.own, s.other);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy96::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy96::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_96_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy96::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy96::enemy_module_alt_state, false)) return;
    range_answer_rows(rdram, ctx, q, s, react, kFarChoice, kNearChoice, true);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_96,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy96::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x6A0),
    QV_FN(enemy_module_react, 0x1CC),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x2B0),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy96
