// The enemy behaviour module of game file 76 (fighter kind 243), a ranged
// fighter. Beyond 30 units it presses A from afar at full power unless its
// record forbids the long-range attack, and its choice process then takes the
// long-range move; otherwise it walks at the opponent at half tilt. Short of
// full power it answers an opponent closer than 25 units with a directional
// command away from it. At full power it fights at close range (below 25
// units, let go beyond 30): it enters its move's zone, waits out the stance
// and presses A facing the battle axis, marking its record as it does.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy76 {

namespace module_76_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 25.0f, kDisengage = 30.0f;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kFullPower = 100, kZonePower = 71;
inline constexpr uint32_t kStanceFrames = 31;  // the mark read before the 32nd frame
inline constexpr uint32_t kFarState = 11, kFarMove = 30;
inline constexpr uint32_t kReactStatus = kReasonStatus, kReactStatusHalf = kReasonStatusHalf, kReactFar = 0x100;

// Record fields of this module.
inline constexpr uint32_t kNoFarAttack = 0x01;  // bit of the own status bits byte
inline constexpr uint32_t kPressMark = 0x391;   // u8: 1 with the close-range press

inline bool far_attack_allowed(const Guest& g, uint32_t r) { return (g.u8(r + rec::kStatusBits) & kNoFarAttack) == 0; }

// The own record waits (status bit 31).
inline bool status_set(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status_set(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (power(g, s.own) < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3:
            if (status_set(g, s.own)) {
                const uint32_t m = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, m + 1);
                if (m == kStanceFrames) {
                    g.w8(steer + kAiSubstate, 4);
                    g.w8(steer + kAiMark, 0);
                }
            } else {
                g.w8(steer + kAiSubstate, 1);
            }
            break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower))
                g.w8(s.own + kPressMark, 1);
            else
                circle_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

}  // namespace module_76_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    const int32_t p = power(g, s.own);
    if ((dist < kEngage || g.u8(steer + kAiEngaged) == 1) && p >= kFullPower) {
        if (!engage_band(g, steer, dist, kDisengage)) return;
        // Against an attack it cannot sit out, it strikes at once.
        if (dist < kEngage && !no_opening(g, s.other)) {
            press(g, s.input, kButtonA);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
        close_range(rdram, ctx, steer, s);
        return;
    }

    // Open range.
    leave_close_range(g, steer, s);
    if (dist > kDisengage) {
        if (far_attack_allowed(g, s.own) && p >= kFullPower) {
            press(g, s.input, kButtonA);
            return;
        }
    } else if (p < kFullPower) {
        // A directional command away from the opponent.
        if (dist < kEngage) stick_gesture(rdram, ctx, s, angle_to_opponent(rdram, ctx, steer) + 0x1000, v);
        return;
    }
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if (status_set(g, own)) {
            g.w8(own + rec::kActionState, 2);
            g.w16(q + kAiReactFlags, kReactStatus);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else if (fighter_distance(g) > kDisengage && far_attack_allowed(g, own)) {
            g.w8(own + rec::kActionState, kFarState);
            g.w8(own + rec::kMoveIndex, kFarMove);
            g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactFar);
        } else {
            g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
            choose(rdram, ctx, q, own, 1);
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy76::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy76::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy76::enemy_module_react, false)) return;
    const float dist = fighter_distance(g);
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const bool attack = attack_bits(g, s.other);
    if (dist > kDisengage) {
        if ((fl & kReactFar) == 0 && far_attack_allowed(g, s.own)) {
            again();
            return;
        }
    } else if (dist < kDisengage && (fl & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
        return;
    }
    const bool set = status_set(g, s.own);
    if ((attack && (fl & kReactCounter) == 0) || (set && status_unanswered(g, s.own, fl))) {
        again();
        return;
    }
    if (!attack && (fl & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
        return;
    }
    if (set) return;
    if ((fl & (kReactStatus | kReactStatusHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_76,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy76::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x5E4),
    QV_FN(enemy_module_react, 0x130),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy76::enemy_module_react,
                                                      sym::enemy76::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x26C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy76
