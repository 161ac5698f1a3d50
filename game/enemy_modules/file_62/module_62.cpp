// The enemy behaviour module of game file 62 (fighter kind 84). Out of close
// range it runs at the opponent at full tilt in bursts (10 frames of every 32)
// and, from beyond 25 units while the opponent's gauge is high, spends up to
// three long-range A presses in a battle. Below 15 units it engages: it
// circles until its power reaches 71, enters its move's zone, waits while the
// move resolves, recovers for 20 to 30 frames by its own gauge, then strikes
// with A at full power once it faces the battle axis; beyond 20 units it lets
// go. Its move choice prefers action state 19 with move 2 against a healthy
// opponent at long range, and answers an attack with its stat row's counter.
#include "battle/rules/real_convert.h"
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy62 {

namespace module_62_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0, kLongRange = 25.0;
inline constexpr uint32_t kWaitLength = 10, kLongPresses = 3;
inline constexpr uint32_t kBurstMask = 0x1F, kBurstFrames = 10;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr float kRecoveryBase = 20.0f;
inline constexpr int32_t kRecoverySpan = 10;
inline constexpr uint32_t kLongState = 19, kLongMove = 2, kBusyState = 2;

// Choice-process flag bits of this module.
inline constexpr uint32_t kReactBusy = kReasonStatus, kReactBusyAlt = kReasonStatusHalf, kReactLongRange = 0x100;
inline constexpr uint32_t kReactBusyKeep = 0xF9;

// Status word bit 31 marks the fighter busy with a move.
inline bool status_busy(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The other record's gauge lies above the fraction (a double of the section's data) of its maximum.
inline bool gauge_above(const Guest& g, uint32_t r, uint32_t fraction) {
    return static_cast<double>(g.s16(r + rec::kHp)) > static_cast<double>(g.s16(r + rec::kHpMax)) * g.f64(fraction);
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t choice, const Side& s) {
    choose_again(rdram, ctx, sym::enemy62::enemy_module_react, choice, s);
}

// Frames of recovery after a move: 20 at an empty gauge, 30 at a full one.
inline uint32_t recovery_length(const Guest& g, uint32_t own) {
    const float scaled = static_cast<float>(kRecoverySpan * g.s16(own + rec::kHp));
    const float t = kRecoveryBase + scaled / static_cast<float>(g.s16(own + rec::kHpMax));
    return ::game::battle::real_to_u16(t);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status_busy(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (power(g, s.own) < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (status_busy(g, s.own)) g.w8(steer + kAiSubstate, 3);
            wait_for_zone(g, steer, s, 4);
            break;
        case 3: {
            const uint32_t t = recovery_length(g, s.own);
            const uint32_t n = g.u8(steer + kAiMark);
            g.w8(steer + kAiMark, n + 1);
            if (!status_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 0);
            } else if (n > t) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kAiMark, 0);
            }
            break;
        }
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                g.w8(steer + kAiSubstate, 5);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 5:
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            break;
        default: break;
    }
}

}  // namespace module_62_detail

// (steering process) Clears the action fields, allows three long-range presses and starts the steering.
void enemy_module_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_62_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    g.w16(steer + kAiAuxAngle, kLongPresses);
    call(rdram, ctx, sym::process_goto, steer, sym::enemy62::enemy_module_main_state);
}

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_62_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    if (dist >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        // Far: bursts at the opponent, and the long-range presses.
        leave_close_range(g, steer, s);
        if (dist > kLongRange && gauge_above(g, s.other, sym::enemy62::long_press_gauge_fraction) &&
            power(g, s.own) >= kFullPower) {
            const int32_t left = g.s16(steer + kAiAuxAngle);
            if (left != 0) {
                press(g, s.input, kButtonA);
                g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(left - 1));
            }
        }
        if ((g.u32(steer + kAiClock) & kBurstMask) < kBurstFrames)
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        return;
    }

    // Near.
    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAiSubstate, 1);
    }
    if (dist > kDisengage) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        clear_state_bits(g, s.own);
        return;
    }
    if (opponent_attacking(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_62_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!opponent_attacking(g, other)) {
        if (status_busy(g, own)) {
            g.w8(own + rec::kActionState, kBusyState);
            g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactBusy);
            choose(rdram, ctx, q, own, 1);
        } else if (fighter_distance(g) > kLongRange &&
                   gauge_above(g, other, sym::enemy62::long_choice_gauge_fraction)) {
            g.w8(own + rec::kActionState, kLongState);
            g.w8(own + rec::kMoveIndex, kLongMove);
        } else {
            g.w8(own + rec::kActionState, 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_62_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy62::enemy_module_react, sym::enemy62::enemy_module_alt_state, true))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy62::enemy_module_react, true)) return;
    // A fresh row move every frame of an attack.
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t x = g.u16(q + kAiReactFlags);
    if (x & kReactCounter) {
        g.w16(q + kAiReactFlags, x & ~kReactCounter);
        react(rdram, ctx, q, s);
        return;
    }
    if (fighter_distance(g) > kLongRange) {
        if (x == 0 && gauge_above(g, s.other, sym::enemy62::long_rechoice_gauge_fraction)) {
            g.w16(q + kAiReactFlags, kReactLongRange);
            react(rdram, ctx, q, s);
            return;
        }
    } else if (x & kReactLongRange) {
        g.w16(q + kAiReactFlags, x & ~kReactLongRange);
        react(rdram, ctx, q, s);
        return;
    }
    // While the fighter is busy with a move, one choice for each kind of busy state.
    if (status_busy(g, s.own)) {
        if (status_unanswered(g, s.own, x)) react(rdram, ctx, q, s);
        return;
    }
    if ((x & (kReactBusy | kReactBusyAlt)) == 0) return;
    g.w16(q + kAiReactFlags, x & kReactBusyKeep);
    g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux));
    react(rdram, ctx, q, s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_62,
    QV_FN(enemy_module_spawn, 0x3C),
    QV_FN(enemy_module_main_state, 0x5C8),
    QV_FN(enemy_module_react, 0x138),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy62::enemy_module_react,
                                                       sym::enemy62::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x2BC),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy62
