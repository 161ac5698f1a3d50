// The enemy behaviour module of game file 73 (fighter kind 240). With a full
// power gauge it engages below 15 units (until beyond 20): it presses A on
// every opening the opponent shows, attacks through its move's zone on every
// third hit it has taken and presses R otherwise, sidesteps with a stick
// gesture while its own status allows it, and circles until it faces the
// battle axis for the follow-up A. Between 25 and 35 units, at full power and
// facing the axis, it presses A at most four times a battle. Otherwise it runs
// at the opponent at full power; with less it backs off between 20 and 25
// units, closes in below 20 and circles beyond. Its choice takes action 19,
// move 6 beyond 25 units while the far presses last, a random row move while
// the opponent's attack bits are set, else a drawn action.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy73 {

namespace module_73_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0, kBackOffFar = 25.0, kFarLimit = 35.0;
inline constexpr uint32_t kWaitLength = 10, kFarPresses = 4;
inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kLongSubstateFrames = 80;
inline constexpr uint32_t kFarState = 19, kFarMove = 6, kSpecialState = 1, kSpecialMove = 35, kStatusState = 2;
inline constexpr uint32_t kCircleMaskFar = 8;

// Choice process: far A presses left (s16; the steering process reads and spends it through its parent).
inline constexpr uint32_t kAiFarBudget = 0x98;
// ai_react_flags bits of this module.
inline constexpr uint32_t kReactStatus = kReasonStatus, kReactChosen = kReasonStatusHalf, kReactRandom = 0x0008,
                          kReactFar = 0x0100;

// Record fields.
inline constexpr uint32_t kFarGuard = 0x396;  // u8 of the other record: 0 allows the far move
inline constexpr uint32_t kStatusDown = 0x60000000u;
// Bits 26 and 27 of the status word.
inline uint32_t status_phase(uint32_t st) { return (st >> 26) & 3; }

// Close range (the power gauge is full here).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    if (!engage_band(g, steer, fighter_distance(g), kDisengage)) return;
    if (opening(g, s.other)) {
        press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    const uint32_t st = status(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (st & kStatus31) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + kHitsTaken) % 3 == 0) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3: {
            const uint32_t mark = g.u8(steer + kAiMark);
            g.w8(steer + kAiMark, static_cast<uint8_t>(mark + 1));
            if (mark > kLongSubstateFrames && (st & kStatus31) && (st & kStatusDown) == 0) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kAiMark, 0);
            }
            if ((st & (kStatus31 | kStatusDown)) == 0) g.w8(steer + kAiSubstate, 1);
            if ((st & kStatus31) && (st & kStatus28) == 0 && status_phase(st) == 1)
                stick_gesture(rdram, ctx, s, angle_to_opponent(rdram, ctx, steer) + 0x800, v);
            break;
        }
        case 4:
            if (faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else if ((st & kStatus31) && (st & kStatus28) && status_phase(st) == 1 && g.u8(steer + kAiMark) == 0) {
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
                g.w16(steer + kAiHoldCount, static_cast<uint16_t>(g.s16(steer + kAiHoldCount) + 1));
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

// Middle range (also close range while the power gauge is not full).
void middle_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const uint32_t choice = g.u32(steer + kParent);
    const int32_t budget = g.s16(choice + kAiFarBudget);
    const bool full = power(g, s.own) >= kFullPower;
    const double d = fighter_distance(g);
    if (budget != 0 && full && faces_axis(rdram, ctx, steer) && d > kBackOffFar && d < kFarLimit) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w16(choice + kAiFarBudget, static_cast<uint16_t>(budget - 1));
        return;
    }
    if (full) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        return;
    }
    if (d > kDisengage && d < kBackOffFar)
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer) + 0x1000, v, kFullTilt);
    else if (d < kDisengage)
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
    else
        call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMaskFar);
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy73::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_73_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_73_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    if ((fighter_distance(g) < kEngage || g.u8(steer + kAiEngaged) == 1) && power(g, s.own) >= kFullPower)
        close_range(rdram, ctx, steer, s, v);
    else
        middle_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_73_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (status(g, own) & kStatus31) {
        g.w8(own + rec::kActionState, kStatusState);
        g.w16(q + kAiReactFlags, kReactStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (fighter_distance(g) > kBackOffFar && g.u8(other + kFarGuard) == 0 && g.s16(q + kAiFarBudget) != 0) {
        g.w8(own + rec::kActionState, kFarState);
        g.w8(own + rec::kMoveIndex, kFarMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactRandom);
    } else if (draw(rdram, ctx, 2) != 0) {
        g.w8(own + rec::kActionState, kSpecialState);
        g.w8(own + rec::kMoveIndex, kSpecialMove);
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: four far presses, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_73_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w16(q + kAiFarBudget, kFarPresses);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy73::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_73_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy73::enemy_module_react, sym::enemy73::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy73::enemy_module_react, true)) return;
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const double d = fighter_distance(g);
    const bool attacked = attack_bits(g, s.other);
    const uint32_t st = status(g, s.own);
    if (d > kBackOffFar && fl == 0 && g.u8(s.other + kFarGuard) == 0 && g.s16(q + kAiFarBudget) != 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        react(rdram, ctx, q, s);
    } else if (d <= kDisengage && (fl & kReactFar)) {
        g.w16(q + kAiReactFlags, fl & ~kReactFar);
        react(rdram, ctx, q, s);
    } else if (attacked && (fl & kReactRandom) == 0) {
        react(rdram, ctx, q, s);
    } else if (!attacked && (fl & kReactRandom)) {
        g.w16(q + kAiReactFlags, 0);
        react(rdram, ctx, q, s);
    } else if ((st & kStatus31) && status_unanswered(g, s.own, fl)) {
        react(rdram, ctx, q, s);
    } else if (st & kStatus31) {
        // Nothing while the status lasts.
    } else if (fl & (kReactStatus | kReactChosen)) {
        g.w16(q + kAiReactFlags, 0);
        react(rdram, ctx, q, s);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_73,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy73::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x7E4),
    QV_FN(enemy_module_react, 0x124),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x280),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy73
