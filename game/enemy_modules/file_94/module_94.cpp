// The enemy behaviour module of game file 94 (fighter kind 46). Beyond 60
// ground units it runs at the opponent at full tilt; nearer it approaches
// along a quarter-turn side step probed for walls (straight on three frames of
// every ten beyond 14 units, or while the opponent attacks), presses A from
// beyond 25 units at full power when facing the axis, and with 70 power below
// 12 units it goes in to enter its move's zone. Close in it follows the move,
// waits while its fighter is busy and finishes with A at full power facing
// the axis, circling meanwhile. Its choice spends emergency actions on a low
// gauge, takes moves 13 to 15 by two timed statuses, answers the opponent
// near by, and far off chains moves 30, 31 and 32, then 21 or 23. Its kind
// action draws one of three answers.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy94 {

namespace module_94_detail {

using namespace ::game::enemy_modules;

inline constexpr float kRun = 60.0f, kNear = 20.0f, kFollow = 15.0f, kStepRange = 14.0f, kRush = 12.0f;
inline constexpr float kFarShot = 25.0f, kProbe = 20.0f;
inline constexpr float kChoiceFar = 25.0f, kChoiceNear = 20.0f;
inline constexpr int32_t kRushPower = 70, kFullPower = 100;
inline constexpr uint32_t kWaitLength = 10, kBusyFrames = 30;
inline constexpr int32_t kQuarterTurn = 0x800;

// Steering process fields of this module.
inline constexpr uint32_t kAiWait = 0x90;        // u8: frames waited in state 3
inline constexpr uint32_t kAiStickAngle = 0x96;  // s16: stick angle of the last open side step (c included)

// Choice process fields and flag bits of this module.
inline constexpr uint32_t kAiFarChain = 0x98;  // u16: far moves 30, 31, 32 made (bits 0x1, 0x2, 0x4)
inline constexpr uint32_t kReactRow = 0x0008, kReactFar = 0x0100;
inline constexpr uint32_t kReserve = 7;

inline constexpr uint32_t kSpecialState = 11, kChainState = 12, kFinishState = 10, kBusyState = 2;
inline constexpr uint32_t kFirstEmergencyMove = 4, kEmergencyMove = 1;

// The own record's status word has its bit 31 set.
inline bool engaged(const Guest& g, uint32_t r) { return record_busy(g, r); }
inline void set_state(const Guest& g, uint32_t steer, uint32_t state) { g.w8(steer + kAiSubstate, state); }
inline void toward(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c, float m) {
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), c, m);
}
inline void wait_busy(const Guest& g, uint32_t steer) {
    g.w8(steer + kAiWait, 0);
    set_state(g, steer, 3);
}

// State 0 within 60 units: the side-step approach.
void side_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c) {
    Guest g(rdram, ctx);
    const float d = ground_distance(g);
    const uint32_t frame = g.u16(rec::kFrameCounter);
    const bool opponent_still = !attack_bits(g, s.other) && record_class(g, s.other) == 0;
    const int32_t k = (d > kStepRange && frame % 10 < 3) ? 0 : (opponent_still ? kQuarterTurn : 0);
    if (!attack_bits(g, s.other) && d > kFarShot && power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) &&
        record_class(g, s.other) == 0) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        return;
    }
    const int32_t step = (frame & 0x80) == 0 ? -k : k;
    const int32_t q = (angle_to_opponent(rdram, ctx, steer) + step) & 0x1FFF;
    // A wall ahead pushes along the last open step's angle.
    if (!wall_blocked(rdram, ctx, s, q, kProbe)) {
        const int32_t a = angle_to_opponent(rdram, ctx, steer);
        g.w16(steer + kAiStickAngle, static_cast<uint16_t>((a + step + static_cast<int32_t>(c)) & 0x1FFF));
    }
    stick_toward(rdram, ctx, s.input, g.s16(steer + kAiStickAngle), 0, kFullTilt);
}

void approach(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (engaged(g, s.own)) {
        wait_busy(g, steer);
        return;
    }
    const float d = ground_distance(g);
    if (power(g, s.own) >= kRushPower && d < kRush) {
        toward(rdram, ctx, steer, s, c, kFullTilt);
        set_state(g, steer, 1);
        g.w8(steer + kAiWait, 0);
        return;
    }
    if (d > kRun) {
        toward(rdram, ctx, steer, s, c, kFullTilt);
        return;
    }
    side_step(rdram, ctx, steer, s, c);
}

void enter_move(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (ground_distance(g) > kFollow && !faces_axis(rdram, ctx, steer)) {
        set_state(g, steer, 0);
    } else if (engaged(g, s.own)) {
        wait_busy(g, steer);
    } else if (g.u8(steer + kAiMoveLatch) == 2) {
        set_state(g, steer, 4);
    } else {
        open_move_zone(rdram, ctx, steer, s, 2);
    }
}

void follow(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t c) {
    Guest g(rdram, ctx);
    if (engaged(g, s.own)) {
        wait_busy(g, steer);
    } else if (ground_distance(g) > kFollow) {
        set_state(g, steer, 0);
    } else if (state_bits(g, s.own) == 2) {
        toward(rdram, ctx, steer, s, c, kHalfTilt);
        set_state(g, steer, 4);
    } else if (state_bits(g, s.own) == 0) {
        set_state(g, steer, 1);
    }
}

void wait(const Guest& g, uint32_t steer, const Side& s) {
    if (engaged(g, s.own)) {
        const uint32_t n = g.u8(steer + kAiWait);
        g.w8(steer + kAiWait, n + 1);
        if (n > kBusyFrames) {
            set_state(g, steer, 4);
            g.w8(steer + kAiWait, 0);
            return;
        }
    }
    if (!(ground_distance(g) <= kFollow && engaged(g, s.own))) set_state(g, steer, 0);
}

void finish(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        if (g.s16(s.own + rec::kPowerMax) == power(g, s.own) && !engaged(g, s.own)) {
            g.w8(s.own + rec::kActionState, kFinishState);
            g.w8(s.own + rec::kMoveIndex, draw(rdram, ctx, 2));
        } else if (g.u8(s.own + rec::kActionState) == kSpecialState) {
            // One special action spent: the budget of the choice process stops at 0.
            const uint32_t choice = g.u32(steer + kParent);
            const uint32_t left = g.u8(choice + kAiReserve);
            if (left != 0) g.w8(choice + kAiReserve, left - 1);
        }
        g.w8(steer + kAiMoveLatch, 0);
        set_state(g, steer, 0);
    } else if (ground_distance(g) <= kFollow) {
        call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, 7);
    } else {
        set_state(g, steer, 0);
    }
}

inline void set_flags(const Guest& g, uint32_t q, uint32_t bits) {
    g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bits);
}

}  // namespace module_94_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_94_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t c = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    if (ground_distance(g) < kNear && !no_opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    switch (g.u8(steer + kAiSubstate)) {
        case 0: approach(rdram, ctx, steer, s, c); break;
        case 1: enter_move(rdram, ctx, steer, s); break;
        case 2: follow(rdram, ctx, steer, s, c); break;
        case 3: wait(g, steer, s); break;
        case 4: finish(rdram, ctx, steer, s); break;
        default: break;
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_94_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    const bool timed1 = g.u16(own + rec::kTimedStatus1) != 0, timed2 = g.u16(own + rec::kTimedStatus2) != 0;
    if (gauge_below_fifth(g, own) && (reserve & 7) != 0) {
        g.w8(own + rec::kActionState, kSpecialState);
        g.w8(own + rec::kMoveIndex, reserve == kReserve ? kFirstEmergencyMove : kEmergencyMove);
        set_flags(g, q, kReactLowGauge);
    } else if (timed1 || timed2) {
        g.w8(own + rec::kActionState, kSpecialState);
        g.w8(own + rec::kMoveIndex, timed1 && timed2 ? 15 : (timed1 ? 14 : 13));
    } else if (fighter_distance(g) <= kChoiceFar) {
        if (attack_bits(g, other)) {
            call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
            set_flags(g, q, kReactRow);
        } else if (engaged(g, own)) {
            g.w8(own + rec::kActionState, kBusyState);
            set_flags(g, q, kReasonStatus);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else if (draw(rdram, ctx, 2) != 0) {
            g.w8(own + rec::kActionState, 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else {
            g.w8(own + rec::kActionState, 0);
            choose(rdram, ctx, q, own, 1);
        }
    } else {
        g.w8(own + rec::kActionState, kSpecialState);
        const uint32_t made = g.u16(q + kAiFarChain);
        if ((made & 1) == 0) {
            g.w8(own + rec::kMoveIndex, 30);
            g.w16(q + kAiFarChain, made | 1);
        } else if ((made & 2) == 0) {
            g.w8(own + rec::kMoveIndex, 31);
            g.w16(q + kAiFarChain, made | 2);
        } else if ((made & 4) == 0) {
            g.w8(own + rec::kMoveIndex, 32);
            g.w16(q + kAiFarChain, made | 4);
        } else {
            g.w8(own + rec::kActionState, kChainState);
            g.w8(own + rec::kMoveIndex, 21 + 2 * draw(rdram, ctx, 2));
            g.w8(q + kAiSubstate, 3);
            g.w8(q + kAiSubstateAux, 3);
        }
        set_flags(g, q, kReactFar);
    }
    note_choice(g, q, own);
}

// (choice process) First run: seven special actions, the far chain from its start, the first choice.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_94_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiReserve, kReserve);
    g.w16(q + kAiFarChain, 0);
    choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy94::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_94_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy94::enemy_module_react, sym::enemy94::enemy_module_alt_state, false))
        return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (flags & kReactLowGauge) == 0) {
        choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy94::enemy_module_react, false)) return;
    if (opponent_attacking(g, s.other)) {
        choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    if (flags & kReactRow) {
        g.w16(q + kAiReactFlags, flags & ~kReactRow);
        choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    const float d = fighter_distance(g);
    if (d > kChoiceFar && (flags & kReactFar) == 0) {
        choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    if (d <= kChoiceNear && (flags & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactFar);
        choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    if (status(g, s.own) & kStatus31) {
        if (status_unanswered(g, s.own, flags)) choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
        return;
    }
    if ((flags & (kReasonStatus | kReasonStatusHalf)) == 0) return;
    g.w16(q + kAiReactFlags, 0);
    choose_again(rdram, ctx, sym::enemy94::enemy_module_react, q, s);
}

// (the battle's command process, a record) Draws one of three answers.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_94_detail;
    Guest g(rdram, ctx);
    const uint32_t cmd = g.a0(), r = g.a1();
    switch (draw(rdram, ctx, 3)) {
        case 0:
            g.w8(cmd + kKindActionResult, kResultNone);
            g.w8(r + kKindActionStep, g.u8(r + kKindActionStep) + 1);
            break;
        case 1:
            call(rdram, ctx, sym::battle::battle_kind_action_default, cmd, r);
            g.w8(r + kKindActionStep, g.u8(r + kKindActionStep) + 1);
            break;
        case 2:
            g.w8(cmd + kKindActionResult, power(g, r) >= kFullPower ? kResultDefault : kResultNone);
            g.w8(r + kKindActionStep, 0);
            break;
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_94,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy94::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0xA1C),
    QV_FN(enemy_module_react, 0x27C),
    QV_FN(enemy_module_spawn_alt, 0x84),
    QV_FN(enemy_module_alt_state, 0x2CC),
    QV_FN(enemy_module_kind_action, 0xB4))
// clang-format on

}  // namespace game::enemy94
