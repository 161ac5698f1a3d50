// The enemy behaviour module of game file 80 (fighter kind 250). From 25
// units out it walks at the opponent in the last quarter of every 256 fight
// frames; in the other frames it presses A beyond 40 units when it faces the
// battle axis at full power. Below 25 units it engages (letting go beyond
// 30): it answers an attacking opponent with A at full power, aims its move's
// zone from power 71, waits for the zone, then presses A facing the axis,
// circling meanwhile. Its move choice keeps distance beyond 25 (with move 5
// within 40), counters an attack with a random row move, and otherwise takes
// the battle's move choice or move 35 by a coin toss.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy80 {

namespace module_80_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 25.0f, kDisengage = 30.0f, kFarShot = 40.0f, kLatchClear = 20.0f;
inline constexpr uint32_t kWaitLength = 10, kWalkFrom = 192;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kKeepAwayState = 19, kKeepAwayFarMove = 0, kKeepAwayNearMove = 5;
inline constexpr uint32_t kCloseState = 1, kCoinMove = 35;

// Choice flags of this module.
inline constexpr uint32_t kReactRandom = 0x0008, kReactFar = 0x0100;

// The combo steps of close range (the steering process's ai_substate).
void combo(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) circle_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

}  // namespace module_80_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_80_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    if (!steering_gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    if (dist >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        leave_close_range(g, steer, s);
        if ((g.u32(steer + kAiClock) & 0xFF) >= kWalkFrom) {
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
        } else if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) && dist > kFarShot) {
            clear_state_bits(g, s.own);
            press(g, s.input, kButtonA);
        }
        return;
    }

    if (!engage_band(g, steer, dist, kDisengage)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 3);
    combo(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_80_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const float dist = fighter_distance(g);
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactRandom);
        g.w8(q + kAiSubstate, 0);
    } else if (dist > kEngage) {
        g.w8(own + rec::kActionState, kKeepAwayState);
        g.w8(own + rec::kMoveIndex, dist > kFarShot ? kKeepAwayFarMove : kKeepAwayNearMove);
        g.w8(q + kAiSubstate, 0);
    } else {
        g.w8(own + rec::kActionState, kCloseState);
        const uint32_t r = draw(rdram, ctx, 2);
        if (r == 1) {
            choose(rdram, ctx, q, own, 0);
            g.w8(q + kAiSubstate, 1);
        } else if (r == 0) {
            g.w8(own + rec::kMoveIndex, kCoinMove);
            g.w8(q + kAiSubstate, 0);
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const ::game::enemy_modules::Side s = ::game::enemy_modules::side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    call(rdram, ctx, sym::enemy80::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy80::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_80_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy80::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy80::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const float d = fighter_distance(g);
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    if (d > kEngage && f == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
    } else if (d <= kLatchClear && (f & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, f & ~kReactFar);
        again();
    } else if (z && (f & kReactRandom) == 0) {
        again();
    } else if (!z && (f & kReactRandom) != 0) {
        g.w16(q + kAiReactFlags, f & ~kReactRandom);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_80,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy80::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x444),
    QV_FN(enemy_module_react, 0x110),
    QV_FN(enemy_module_spawn_alt, 0x88),
    QV_FN(enemy_module_alt_state, 0x1D4),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy80
