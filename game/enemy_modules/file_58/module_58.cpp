// The enemy behaviour module of game file 58 (fighter kind 80). Out of close
// range it walks at the opponent at full tilt, weaving up to an eighth of a
// turn to either side over 64 frames, sidesteps a wall ahead and then walks
// at half tilt with Z held while the opponent is far. Within 15 units it
// engages: it sways at right angles to the opponent, enters its move's zone
// once its power exceeds 70 and presses A at full power while facing the
// battle axis; beyond 20 units it lets go. On a low gauge it backs away and
// spends up to three emergency moves; against a hard attack it answers with
// its stat row's counter.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "enemy_modules/template/zone_press_cycle.h"
#include "sym/enemy_modules.h"

namespace game::enemy58 {

namespace module_58_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 15.0f, kDisengage = 20.0f, kRetreatRange = 30.0f, kFar = 50.0f;
inline constexpr float kProbeNear = 20.0f, kProbeFar = 60.0f, kWeave = 1024.0f;
inline constexpr uint32_t kHoldFrames = 20, kWaitLength = 30, kReserve = 3;
inline constexpr uint32_t kRetreatPower = 31, kZonePower = 70, kFullPower = 100;  // the zone wants more than 70
inline constexpr uint32_t kEmergencyState = 11, kEmergencyMove = 1;

// The close-range sub-states (the steering process's ai_substate): the
// zone-and-press cycle, and sub-state 5 back to its start.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (zone_press_cycle(rdram, ctx, steer, s, kZonePower + 1, kFullPower)) return;
    if (g.u8(steer + kAiSubstate) == 5) g.w8(steer + kAiSubstate, 1);
}

}  // namespace module_58_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_58_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    const uint32_t waiting = wait_check(rdram, ctx, steer, s, kWaitLength);
    if (waiting == 1 || waiting == 2) return;

    const float dist = fighter_distance(g);
    const bool reserve_left = g.u8(g.u32(steer + kParent) + kAiReserve) != 0;
    const bool retreat = low_gauge(g, s.own) && reserve_left;
    if ((dist < kEngage || g.u8(steer + kAiEngaged) == 1) && !retreat) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiEngaged, 1);
            g.w8(steer + kAiSubstate, 1);
            return;
        }
        if (opponent_attacking_hard(g, s.other)) {
            if (power(g, s.own) >= static_cast<int32_t>(kFullPower)) press(g, s.input, kButtonA);
            return;
        }
        if (dist > kDisengage) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) {
            g.w8(steer + kAiMoveLatch, 3);
            g.w8(steer + kAiSubstate, 3);
        }
        close_range(rdram, ctx, steer, s);
        return;
    }

    // Open range.
    leave_close_range(g, steer, s);
    if (retreat) {
        const int32_t away = angle_to_opponent(rdram, ctx, steer) + 0x1000;
        if (power(g, s.own) >= static_cast<int32_t>(kRetreatPower) &&
            (dist > kRetreatRange || wall_blocked(rdram, ctx, s, away, kProbeNear))) {
            press(g, s.input, kButtonA);
            return;
        }
        g.w16(steer + kAiHoldCount, 0);
        g.w16(steer + kAiHeading, static_cast<uint16_t>(away));
    } else {
        const int32_t a = angle_to_opponent(rdram, ctx, steer);
        if (!wall_blocked(rdram, ctx, s, a, kProbeNear)) {
            const float w = sin_of(rdram, ctx, g.u8(steer + kAiClockLow) * 128u) * kWeave;
            g.w16(steer + kAiHeading, static_cast<uint16_t>(trunc_to_s32(static_cast<float>(a) + w)));
        } else {
            const bool side_clear = !wall_blocked(rdram, ctx, s, a + 0x800, kProbeFar);
            g.w16(steer + kAiHeading, static_cast<uint16_t>(side_clear ? a + 0x800 : a - 0x800));
            if (dist > kFar) g.w16(steer + kAiHoldCount, kHoldFrames);
        }
    }

    // Output.
    const int32_t h = g.s16(steer + kAiHeading);
    g.w16(steer + kAiHeading, 0);
    const int32_t n = g.s16(steer + kAiHoldCount);
    if (n >= 1) {
        g.w16(steer + kAiHoldCount, static_cast<uint16_t>(n - 1));
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
    } else {
        stick_toward(rdram, ctx, s.input, h, v, kFullTilt);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_58_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (low_gauge(g, own) && reserve != 0) {
        spend_emergency_move(g, q, own, kEmergencyState, kEmergencyMove);
    } else if (opponent_attacking_hard(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else {
        const uint32_t r = draw(rdram, ctx, 2);
        if (r == 0) {
            g.w8(own + rec::kActionState, 0);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else if (r == 1) {
            g.w8(own + rec::kActionState, 1);
            choose(rdram, ctx, q, own, 0);
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: three emergency moves, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_58_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy58::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy58::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_58_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy58::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy58::enemy_module_alt_state, true)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (low_gauge(g, s.own) && (flags & kReactLowGauge) == 0 && g.u8(q + kAiReserve) != 0) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy58::enemy_module_react, false)) return;
    if (opponent_attacking_hard(g, s.other)) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if (!attack_bits(g, s.other) && (flags & kReactCounter) != 0) {
        choose_again(rdram, ctx, react, q, s);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) ^ kReactCounter);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_58,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy58::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x83C),
    QV_FN(enemy_module_react, 0x11C),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x1C8),
    QV_SHARED(enemy_module_kind_action, 0x84, ::game::enemy_modules::kind_action_d))
// clang-format on

}  // namespace game::enemy58
