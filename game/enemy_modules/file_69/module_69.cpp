// The enemy behaviour module of game file 69 (fighter kind 90). It engages
// below 18 units and lets go beyond 25. Engaged, it answers an attacking
// opponent with an A press from 50 power, presses R at once on its hit-count
// rhythm, backs off in timed steps while its power is low, enters its move's
// zone from 71 power and finishes with an A press at full power while facing
// the battle axis. Out of range it keeps away: at full power it runs in (or,
// beyond 30 units, fires a long-range shot unless its status forbids it),
// with less it runs straight away while within its retreat distance and
// circles the opponent beyond it.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy69 {

namespace module_69_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 18.0, kLetGo = 25.0, kKindActionRange = 13.0;
inline constexpr float kShotRange = 30.0f;
inline constexpr int32_t kAnswerPower = 50, kZonePower = 71, kFullPower = 100;
inline constexpr int32_t kHardStage = 11;
inline constexpr uint32_t kWaitLength = 15, kWaitLimit = 30;
inline constexpr uint32_t kBackOffStep = 16, kFinishCircle = 8, kFarCircle = 32;
inline constexpr uint32_t kShotState = 11, kShotMove = 31;
inline constexpr uint32_t kReactWaiting = kReasonStatus, kReactWaitHalf = kReasonStatusHalf, kReactFar = 0x0100;
// Own status byte: bit 2 forbids the long-range shot.
inline constexpr uint32_t kNoShot = 0x04;

inline bool no_shot(const Guest& g, uint32_t own) { return (g.u8(own + rec::kStatusBits) & kNoShot) != 0; }
// An attack to answer: bits 19-20 with a late stage or the idle class, or the attacking class.
inline bool attack_to_answer(const Guest& g, uint32_t other) {
    const uint32_t cls = record_class(g, other);
    return (attack_bits(g, other) &&
            (g.s16(other + rec::kFaceOffOrStaminaLossPercent) >= kHardStage || cls == kClassIdle)) ||
           cls == kClassAttacking;
}

// The engaged sub-states.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const bool waiting = (status(g, s.own) & kStatus31) != 0;
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (waiting) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + kHitsTaken) % 3 == 1) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 4);
            } else if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                call(rdram, ctx, sym::battle::battle_actor_back_off_step, steer, s.input, kBackOffStep);
            }
            break;
        case 2:
            if (waiting) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else {
                wait_for_zone(g, steer, s, 4);
            }
            break;
        case 3:
            if (!waiting) {
                g.w8(steer + kAiSubstate, 1);
            } else {
                const uint32_t mark = g.u8(steer + kAiMark);
                if (mark > kWaitLimit) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                } else {
                    g.w8(steer + kAiMark, mark + 1);
                }
            }
            break;
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower))
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kFinishCircle);
            break;
        default: break;
    }
}

// Out of range: shoot, run in, run away or circle.
void keep_away(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float d) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const bool full = power(g, s.own) >= kFullPower;
    if (d > kShotRange && !no_shot(g, s.own) && full) {
        press(g, s.input, kButtonA);
    } else if (full) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
    } else if (static_cast<double>(d) <= g.f64(sym::enemy69::enemy_retreat_distance)) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer) + 0x1000, v, kFullTilt);
    } else {
        call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kFarCircle);
    }
}

}  // namespace module_69_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_69_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float d = fighter_distance(g);
    if (!(static_cast<double>(d) < kEngage || g.u8(steer + kAiEngaged) == 1)) {
        keep_away(rdram, ctx, steer, s, v, d);
        return;
    }
    if (!engage_band(g, steer, d, kLetGo)) return;
    if (attack_to_answer(g, s.other)) {
        if (power(g, s.own) >= kAnswerPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_69_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto choose_state = [&](uint32_t state, uint32_t mode) {
        g.w8(own + rec::kActionState, state);
        choose(rdram, ctx, q, own, mode);
    };
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else if ((status(g, own) & kStatus31) != 0) {
        g.w16(q + kAiReactFlags, kReactWaiting);  // before the choice, which may add 0x0004
        choose_state(2, 1);
    } else if (fighter_distance(g) > kShotRange && !no_shot(g, own)) {
        g.w8(own + rec::kActionState, kShotState);
        g.w8(own + rec::kMoveIndex, kShotMove);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactFar);
    } else if (draw(rdram, ctx, 2) == 0 && gauge_below_fifth(g, own)) {
        choose_state(0, 2);
    } else {
        choose_state(1, draw(rdram, ctx, 2));
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_69_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy69::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy69::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy69::enemy_module_react, true)) return;
    const float d = fighter_distance(g);
    const uint32_t flags = g.u16(q + kAiReactFlags);
    const bool hit = attack_bits(g, s.other);
    if (hit && (flags & kReactCounter) == 0) {
        again();
        return;
    }
    if (!hit && (flags & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
        return;
    }
    if (d > kShotRange) {
        if ((flags & kReactFar) == 0 && !no_shot(g, s.own)) {
            again();
            return;
        }
    } else if (d < kShotRange) {
        if ((flags & kReactFar) != 0) {
            g.w16(q + kAiReactFlags, 0);
            again();
            return;
        }
    }
    const uint32_t st = status(g, s.own);
    if ((st & kStatus31) != 0) {
        if (status_unanswered(g, s.own, flags)) again();
        return;
    }
    if ((flags & (kReactWaiting | kReactWaitHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
    }
}

// (dispatcher's process, record) Full power away from the opponent: the default action, else none.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_69_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    const bool act = power(g, r) >= kFullPower && static_cast<double>(fighter_distance(g)) > kKindActionRange;
    g.w8(q + kKindActionResult, act ? kResultDefault : kResultNone);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_69,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy69::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x5A8),
    QV_FN(enemy_module_react, 0x14C),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy69::enemy_module_react,
                                                      sym::enemy69::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x268),
    QV_FN(enemy_module_kind_action, 0x4C))
// clang-format on

}  // namespace game::enemy69
