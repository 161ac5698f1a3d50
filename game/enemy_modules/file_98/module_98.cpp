// The enemy behaviour module of game file 98 (fighter kind 286). Out of close
// range it runs at the opponent at full tilt; for 20 frames after the
// opponent was beyond 60 units it walks in at half tilt with Z held, weaving
// up to an eighth of a turn to either side, and it walks at half tilt
// whenever its power is at its maximum. Below 20 units (unless the opponent
// is in a state of index 21 or more) it side-steps instead of running. Within
// 20 units it engages (let go beyond 25): it answers an opening with A at full
// power, presses R on its hits taken modulo 3 (on the second count also
// marking a direction a quarter turn off the opponent in its record), enters
// its move's zone, waits out the busy state and strikes with A facing the
// battle axis. Its choice puts the busy rule first, spends up to 99 emergency
// moves on a low gauge and draws a long-range move 0 to 4 far from the
// opponent; its kind action answers by the power alone.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy98 {

namespace module_98_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 20.0f, kDisengage = 25.0f, kFar = 60.0f, kRunRange = 20.0f;
inline constexpr float kWeave = 1024.0f;
inline constexpr int32_t kHoldFrames = 20;
inline constexpr uint32_t kWaitLength = 10, kTimedPhase = 4, kBusyFrames = 31;
inline constexpr uint32_t kRunningStates = 21;  // opponent state index from which it never side-steps
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kReserve = 99, kEmergencyState = 11, kEmergencyMove = 3;
inline constexpr uint32_t kLongState = 19, kLongMoves = 5, kFinishState = 10;
inline constexpr uint32_t kReactBusy = 0x02, kReactBusyHalf = 0x04;
inline constexpr uint32_t kAiHoldTimer = 0x98;  // s16 of the steering process

inline bool busy_half(const Guest& g, uint32_t r) { return (status(g, r) & kStatus28) != 0; }
inline bool at_max_power(const Guest& g, uint32_t r) { return g.s16(r + rec::kPowerMax) == power(g, r); }

void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t index) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const float dist = fighter_distance(g);
    if (dist > kFar) g.w16(steer + kAiHoldTimer, kHoldFrames);
    const int32_t t = count_down_field(g, steer + kAiHoldTimer);
    if (t >= 1) {
        // Weaves by the fight clock: a full swing every 512 frames.
        hold(g, s.input, kButtonZ);
        const uint32_t n = g.u32(steer + kAiClock);
        const float a = static_cast<float>(angle_to_opponent(rdram, ctx, steer));
        const float w = kWeave * sin_of(rdram, ctx, (16u * n) & 0xFFFF);
        const float sum = a + w + static_cast<float>(v);
        stick_toward(rdram, ctx, s.input, trunc_to_s32(sum) & 0x1FFF, 0, kHalfTilt);
        return;
    }
    const int32_t heading = angle_to_opponent(rdram, ctx, steer);
    if (index >= kRunningStates || dist > kRunRange)
        stick_toward(rdram, ctx, s.input, heading, v, kFullTilt);
    else
        circle_step(rdram, ctx, steer, s);
    if (at_max_power(g, s.own)) stick_toward(rdram, ctx, s.input, heading, v, kHalfTilt);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (record_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kAiMark, 0);
                break;
            }
            switch (g.u8(s.own + kHitsTaken) % 3) {
                case 1:
                    if (p < kFullPower) {
                        back_off_step(rdram, ctx, steer, s, kTimedPhase);
                    } else {
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiSubstate, 3);
                    }
                    break;
                case 2:
                    if (p >= kFullPower) {
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiSubstate, 5);
                    } else {
                        circle_step(rdram, ctx, steer, s);
                    }
                    break;
                default:
                    if (p < kZonePower) {
                        circle_step(rdram, ctx, steer, s);
                    } else {
                        open_move_zone(rdram, ctx, steer, s, 2);
                    }
                    break;
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3: wait_out_busy(g, steer, s.own, kBusyFrames); break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                if (at_max_power(g, s.own) && !record_busy(g, s.own)) {
                    g.w8(s.own + rec::kActionState, kFinishState);
                    g.w8(s.own + rec::kMoveIndex, draw(rdram, ctx, 2));
                }
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 5:
            g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            aim_aside(rdram, ctx, steer, s, v);
            if (!record_busy(g, s.own))
                g.w8(steer + kAiSubstate, 1);
            else if (busy_half(g, s.own))
                g.w8(steer + kAiSubstate, 4);
            break;
        default: break;
    }
}

}  // namespace module_98_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t index = opponent_state_index(rdram, ctx, s) & 0xFF;
    if (!steering_gate_clearing(g, steer, s, kAiHoldTimer)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    if (!(dist < kEngage || g.u8(steer + kAiEngaged) == 1)) {
        far_range(rdram, ctx, steer, s, v, index);
        return;
    }
    if (!engage_band(g, steer, dist, kDisengage)) return;
    // An opening it cannot sit out: A at full power, nothing else.
    const bool waits = record_class(g, s.other) != kClassAttacking &&
                       (!attack_bits(g, s.other) || g.s16(s.other + kOpeningTime) < kOpeningCount);
    if (!waits) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (record_busy(g, own)) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactBusy);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (gauge_below_fifth(g, own) && g.u8(q + kAiReserve) != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, kEmergencyMove);
        g.w8(q + kAiReserve, g.u8(q + kAiReserve) - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactLowGauge);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else if (fighter_distance(g) > kRunRange) {
        g.w8(own + rec::kActionState, kLongState);
        g.w8(own + rec::kMoveIndex, draw(rdram, ctx, kLongMoves));
    } else {
        g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: the emergency reserve, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q, s.own, s.other);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy98::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy98::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy98::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy98::enemy_module_alt_state, true)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const bool b = record_busy(g, s.own);
    if (b && (fl & kReactBusy) == 0) return again();
    if (b && (fl & kReactBusy) != 0 && busy_half(g, s.own) && (fl & kReactBusyHalf) == 0) return again();
    if (!b && (fl & (kReactBusy | kReactBusyHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        return again();
    }
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (fl & kReactLowGauge) == 0) return again();
    const bool attack = attack_bits(g, s.other);
    if (attack && (fl & kReactCounter) == 0) return again();
    if (!attack && (fl & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        return again();
    }
    chose_on_mask_refresh_nonzero(rdram, ctx, q, s, react, false);
}

// (the dispatcher's process, record) Answers 2 at full power, else 0.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    g.w8(g.a0() + kKindActionResult, power(g, g.a1()) >= kFullPower ? kResultDefault : kResultNone);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_98,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy98::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x80C),
    QV_FN(enemy_module_react, 0x17C),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x230),
    QV_FN(enemy_module_kind_action, 0x34))
// clang-format on

}  // namespace game::enemy98
