// The enemy behaviour module of game file 64 (fighter kind 86). Out of close
// range it walks at half tilt with Z held along a remembered heading, probing
// 20 units ahead; when blocked, or after 41 frames, it stops for 20 frames,
// presses B halfway through and aims at the opponent again. Walking between
// 20 and 40 units from the opponent it spends up to three long-range A
// presses a battle (a budget its choice process keeps). Within 15 units it
// engages and opens by the hits it has taken, modulo 4: a move zone at power
// 71, an R press, or an R press followed by a directed move a quarter turn off
// the line to the opponent; then it strikes with A whenever it faces the
// battle axis at full power. Beyond 20 units it lets go.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy64 {

namespace module_64_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0;
inline constexpr float kDisengage = 20.0f, kLongNear = 20.0f, kLongFar = 40.0f, kProbe = 20.0f;
inline constexpr float kGestureScale = 20.0f;
inline constexpr uint32_t kWaitLength = 10, kStopFrames = 20, kStopPressAt = 10, kWalkLimit = 40;
inline constexpr uint32_t kBusyFrames = 30, kBudget = 3;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kButtonB = 0x4000;
inline constexpr uint32_t kLongState = 19, kLongMove = 7;
// Choice flags of this module beside the template's 0x08.
inline constexpr uint32_t kReactBusy = kReasonStatus, kReactBusyHalf = kReasonStatusHalf, kReactLong = 0x100;

// Steering process: the walk's frames since the last re-aim (s16); the stop
// countdown is ai_aux_angle. Choice process: the long-range A budget (s16).
inline constexpr uint32_t kWalkFrames = 0xAC;
inline constexpr uint32_t kLongBudget = 0x98;

// The record's status word: bit 31 busy, bit 28 its second half, bits 29-31 any.
inline constexpr uint32_t kBusy = kStatus31, kBusyHalf = kStatus28, kBusyAny = kStatus29To31;
inline constexpr uint32_t kStatusTimer = rec::kStatusCounter;  // u16: 0 when nothing runs

// A directed move a quarter turn off the line to the opponent, as a stick
// gesture's angle: the full-tilt stick of that heading scaled down by 20 and
// turned back by the view offset.
uint32_t directed_angle(uint8_t* rdram, MipsContext* ctx, uint32_t steer, uint32_t v) {
    const auto quarter_off = [&] {
        const int16_t t = static_cast<int16_t>(angle_to_opponent(rdram, ctx, steer) + 0x800);
        return static_cast<uint32_t>(static_cast<int32_t>(t));
    };
    const float c = cos_of(rdram, ctx, quarter_off());
    const float sn = sin_of(rdram, ctx, quarter_off());
    const float cx = kFullTilt * c, sy = kFullTilt * sn;
    const float u = static_cast<float>(static_cast<double>(cx) / static_cast<double>(kGestureScale));
    const float w = static_cast<float>(static_cast<double>(sy) / static_cast<double>(kGestureScale));
    const uint32_t a = GuestCall(rdram, ctx).f12(u).f14(w).call(sym::angle_atan2).v0();
    return (a - v) & 0x1FFF;
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    const bool busy_now = (st & kBusy) != 0;
    switch (g.u8(steer + kAiSubstate)) {
        case 1: {
            const uint32_t h = g.u8(s.own + kHitsTaken) & 3;
            if (busy_now) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (h == 1) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiSubstate, 4);
            } else if (h == 3) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 5);
            } else if (power(g, s.own) < kZonePower) {
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, 8);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        }
        case 2: follow_zone(g, steer, s.own); break;
        case 3:
            if (busy_now) {
                const uint32_t n = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, n + 1);
                if (n > kBusyFrames) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                }
            } else if ((st & kBusyAny) == 0) {
                g.w8(steer + kAiSubstate, 1);
            }
            break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                g.w16(steer + kAiHeading, static_cast<uint16_t>(angle_to_opponent(rdram, ctx, steer)));
                g.w16(steer + kWalkFrames, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 5:
            g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            g.w8(s.own + kGesturePhase, kGestureReady);
            g.w8(s.own + kGestureFrames, 0);
            g.w16(s.own + kGestureAngle, directed_angle(rdram, ctx, steer, v));
            if (!busy_now)
                g.w8(steer + kAiSubstate, 1);
            else if ((st & kBusyHalf) != 0)
                g.w8(steer + kAiSubstate, 4);
            break;
        default: break;
    }
}

// The far walk: a stop countdown, or a step along the remembered heading.
void far_walk(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float dist) {
    Guest g(rdram, ctx);
    const int32_t n = g.s16(steer + kAiAuxAngle);
    if (n != 0) {
        if (n == static_cast<int32_t>(kStopPressAt)) press(g, s.input, kButtonB);
        g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(n - 1));
        if (n - 1 == 0) {
            g.w16(steer + kAiHeading, static_cast<uint16_t>(angle_to_opponent(rdram, ctx, steer)));
            g.w16(steer + kWalkFrames, 0);
        }
        return;
    }
    const int32_t heading = g.s16(steer + kAiHeading);
    if (wall_blocked(rdram, ctx, s, heading & 0x1FFF, kProbe)) {
        g.w16(steer + kAiAuxAngle, kStopFrames);
        return;
    }
    const int32_t k = g.s16(steer + kWalkFrames);
    g.w16(steer + kWalkFrames, static_cast<uint16_t>(k + 1));
    if (k > static_cast<int32_t>(kWalkLimit)) {
        g.w16(steer + kAiAuxAngle, kStopFrames);
        return;
    }
    const uint32_t choice = g.u32(steer + kParent);
    const int32_t budget = g.s16(choice + kLongBudget);
    if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) && dist > kLongNear && dist < kLongFar &&
        budget != 0 && g.u16(s.other + kStatusTimer) == 0) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w16(choice + kLongBudget, static_cast<uint16_t>(budget - 1));
        return;
    }
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, heading, v, kHalfTilt);
}

}  // namespace module_64_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_64_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const float dist = fighter_distance(g);
    const bool far = static_cast<double>(dist) >= kEngage && g.u8(steer + kAiEngaged) != 1;
    if (far || g.s16(steer + kAiAuxAngle) != 0) {
        leave_close_range(g, steer, s);
        far_walk(rdram, ctx, steer, s, v, dist);
        return;
    }

    if (!engage_band(g, steer, dist, kDisengage)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_64_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto choose_mode = [&](uint32_t mode) { choose(rdram, ctx, q, own, mode); };
    auto draw2 = [&] { return draw(rdram, ctx, 2); };
    if (fighter_distance(g) > kLongNear && g.u16(other + kStatusTimer) == 0) {
        g.w8(own + rec::kActionState, kLongState);
        g.w8(own + rec::kMoveIndex, kLongMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else if ((status(g, own) & kBusy) != 0) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, kReactBusy);
        choose_mode(draw2());
    } else if (draw2() == 0 && gauge_below_fifth(g, own)) {
        g.w8(own + rec::kActionState, 0);
        choose_mode(2);
    } else {
        g.w8(own + rec::kActionState, 1);
        choose_mode(draw2());
    }
    note_choice(g, q, own);
}

// (choice process) First run: the long-range A budget, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_64_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w16(q + kLongBudget, kBudget);
    call(rdram, ctx, sym::enemy64::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy64::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_64_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy64::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy64::enemy_module_alt_state, false)) return;
    auto again = [&] { choose_again(rdram, ctx, react, q, s); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy64::enemy_module_react, true)) return;
    const uint32_t x = g.u16(q + kAiReactFlags);
    if (fighter_distance(g) > kLongNear) {
        if (x == 0 && g.u16(s.other + kStatusTimer) == 0 && g.s16(q + kLongBudget) != 0) {
            g.w16(q + kAiReactFlags, kReactLong);
            again();
            return;
        }
    } else if ((x & kReactLong) != 0) {
        g.w16(q + kAiReactFlags, x & ~kReactLong);
        again();
        return;
    }
    const bool turned = attack_bits(g, s.other);
    if (turned && (x & kReactCounter) == 0) {
        again();
        return;
    }
    if (!turned && (x & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, x & ~kReactCounter);
        again();
        return;
    }
    if ((status(g, s.own) & kBusy) != 0) {
        if (status_unanswered(g, s.own, x)) again();
        return;
    }
    if ((x & (kReactBusy | kReactBusyHalf)) == 0) return;
    g.w16(q + kAiReactFlags, 0);
    g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux));
    again();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_64,
    QV_SHARED(enemy_module_spawn, 0x40,
              ::game::enemy_modules::spawn_body_aimed<sym::enemy64::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x77C),
    QV_FN(enemy_module_react, 0x13C),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x27C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy64
