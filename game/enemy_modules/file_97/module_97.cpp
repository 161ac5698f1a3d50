// The enemy behaviour module of game file 97 (fighter kind 285). Out of close
// range (30 units and more) it walks at the opponent at half tilt, holds Z
// from 450 power and presses A facing the battle axis from 500 power, at most
// once in 100 far frames. Within 30 units it engages and presses A at full
// power whenever it faces the battle axis; beyond 40 it lets go. Its choice is
// a one-frame handler of the choice process and depends only on whether the
// fighter faces the battle axis: it chooses again whenever that changes. It
// waits out the hold phase in a handler of its own, and its kind action
// answers by the side B fighter's yaw against the battle axis.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy97 {

namespace module_97_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 30.0f, kDisengage = 40.0f;
inline constexpr int32_t kHoldPower = 450, kFarPressPower = 500, kFullPower = 100;
inline constexpr uint32_t kCoolDown = 100;

// Steering process: the far press cool-down.
inline constexpr uint32_t kAiCoolDown = 0x90;  // u8

// Choice process: bit set while the last choice was made facing the battle axis.
inline constexpr uint32_t kReactFacing = 0x80;
inline constexpr uint32_t kChoseAside = 0x92;  // u8: 1 after a choice made not facing the axis

// The choices: the turn move while not facing the axis, else one of three
// long-range moves.
inline constexpr uint32_t kTurnState = 1, kTurnMove = 36;
inline constexpr uint32_t kLongState = 19;
inline constexpr uint32_t kLongMoves[3] = {5, 4, 7};
inline constexpr uint32_t kLongMoveWhileTimed = 5;

// Kind action answers and the record's answer mark.
inline constexpr uint32_t kAnswerMark = rec::kSettleCleared3;  // u8 of both records
inline constexpr uint32_t kAnswerAhead = 3, kAnswerBehind = 4, kTurnLeft = 6, kTurnRight = 2;

inline uint32_t fighter_faces_axis(uint8_t* rdram, MipsContext* ctx, uint32_t fighter) {
    return call(rdram, ctx, sym::battle::battle_fighter_faces_axis, fighter);
}
inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

}  // namespace module_97_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    // This module's gate: no move latch and no class test; it also lets go of
    // the word at +0x98.
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0) return;
    const uint32_t phase = g.u8(sym::battle_phase);
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kAiAuxAngle, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight || busy(g, s.own)) return;

    const float dist = fighter_distance(g);
    const int32_t p = power(g, s.own);
    if (dist >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        if (p >= kHoldPower) hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
        if (p >= kFarPressPower && faces_axis(rdram, ctx, steer) && g.u8(steer + kAiCoolDown) == 0) {
            press(g, s.input, kButtonA);
            g.w8(steer + kAiCoolDown, kCoolDown);
        }
        const uint32_t cool = g.u8(steer + kAiCoolDown);
        if (cool != 0) g.w8(steer + kAiCoolDown, cool - 1);
        return;
    }

    if (!engage_band(g, steer, dist, kDisengage)) return;
    if (g.u8(steer + kAiSubstate) == 1 && p >= kFullPower && faces_axis(rdram, ctx, steer)) press(g, s.input, kButtonA);
}

// (choice process, passed on) First run: clears the action fields and makes
// the first choice in the next frame.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q, g.a1());
    go(rdram, ctx, q, sym::enemy97::enemy_module_react);
}

// (choice process) One frame: chooses the fighter's next action state and
// move, then goes back to the choice state.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (fighter_faces_axis(rdram, ctx, s.fighter) == 0) {
        g.w8(s.own + rec::kActionState, kTurnState);
        g.w8(s.own + rec::kMoveIndex, kTurnMove);
        g.w32(s.own + rec::kMoveRow, rec::move_row(kTurnMove));
        g.w8(q + kChoseAside, 1);
    } else {
        g.w8(s.own + rec::kActionState, kLongState);
        const uint32_t r = call(rdram, ctx, sym::random_below, 3);
        if (r == 2 && g.u16(s.other + rec::kStatusCounter) != 0) {
            g.w8(s.own + rec::kMoveIndex, kLongMoveWhileTimed);
        } else if (r < 3) {
            g.w8(s.own + rec::kMoveIndex, kLongMoves[r]);
        }
        g.w8(q + kChoseAside, 0);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactFacing);
    }
    note_choice(g, q, s.own);
    go(rdram, ctx, q, sym::enemy97::enemy_module_alt_state);
}

// (choice process) Once a frame: waits out the hold phase, and chooses again
// when the fighter's facing of the battle axis has changed since the last choice.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const uint32_t f = fighter_faces_axis(rdram, ctx, g.u32(q + kParent));
    if (g.u8(sym::battle_phase) == kPhaseHold) {
        go(rdram, ctx, q, sym::enemy97::enemy_module_phase_wait);
        return;
    }
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (f != 0 && (flags & kReactFacing) == 0) {
        go(rdram, ctx, q, sym::enemy97::enemy_module_react);
    } else if (f == 0 && (flags & kReactFacing) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactFacing);
        go(rdram, ctx, q, sym::enemy97::enemy_module_react);
    }
}

// (choice process) Once a frame of the hold phase: back in the fight phase it
// chooses again when its side is the target of the exchange, else it restores
// its last choice.
void enemy_module_phase_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w16(q + kAiReactFlags, 0);
    if (g.u8(sym::battle_phase) != kPhaseFight) return;
    if (g.u8(sym::battle_acting_side) == (s.a ? 0u : 1u)) {
        go(rdram, ctx, q, sym::enemy97::enemy_module_react);
        return;
    }
    g.w8(s.own + rec::kActionState, g.u8(q + kAiLastState));
    g.w8(s.own + rec::kMoveIndex, g.u8(q + kAiLastMove));
    go(rdram, ctx, q, sym::enemy97::enemy_module_alt_state);
}

// (the dispatcher's process, record) Answers by the side B fighter's yaw
// against the battle axis: 3 ahead, 4 behind, 2 with a turn move to either side.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_97_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    const uint32_t b = rec::other_record(r);
    const uint32_t fighter = g.u32(g.u32(sym::opponent_actor_ref));
    const uint32_t model = g.u32(g.u32(fighter + 0x24) + 0x2C);
    const uint32_t d = (static_cast<uint32_t>(g.u16(model + 0x12)) - g.u16(sym::battle_axis)) & 0x1FFF;
    if (d < 0x400 || d > 0x1800) {
        g.w8(r + kAnswerMark, 1);
        g.w8(q + kKindActionResult, kAnswerAhead);
    } else if (d <= 0xC00) {
        g.w8(b + kAnswerMark, 0);
        g.w8(r + kAnswerMark, 0);
        g.w8(q + kKindActionResult, kResultDefault);
        g.w8(r + rec::kMoveIndex, kTurnLeft);
    } else if (d < 0x1400) {
        g.w8(r + kAnswerMark, 1);
        g.w8(q + kKindActionResult, kAnswerBehind);
    } else {
        g.w8(b + kAnswerMark, 0);
        g.w8(r + kAnswerMark, 0);
        g.w8(q + kKindActionResult, kResultDefault);
        g.w8(r + rec::kMoveIndex, kTurnRight);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_97,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy97::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x298),
    QV_FN(enemy_module_spawn_alt, 0x34),
    QV_FN(enemy_module_react, 0x160),
    QV_FN(enemy_module_alt_state, 0xB8),
    QV_FN(enemy_module_phase_wait, 0xAC),
    QV_FN(enemy_module_kind_action, 0xEC))
// clang-format on

}  // namespace game::enemy97
