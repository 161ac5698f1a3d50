// The enemy behaviour module of game file 82 (fighter kind 252). Its choice
// process keeps a stock of five long-range shots: while shots remain it keeps
// its distance beyond 25 units (action state 19, move 3) and presses A between
// 25 and 45 units when it faces the battle axis at full power and the
// opponent does not attack, each press using up a shot. Otherwise it walks at
// the opponent, holding Z at half tilt for 30 frames after the opponent was
// beyond 60 units and running at full tilt after that. Below 20 units it
// engages (until beyond 30): it answers openings with A, signals its gauge once
// for every hit the opponent has taken, enters its move's zone from power 71
// and strikes facing the axis at full power, backing off in timed steps.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy82 {

namespace module_82_detail {

using namespace ::game::enemy_modules;

inline constexpr double kClose = 20.0, kShotLow = 25.0, kShotHigh = 45.0, kLeave = 30.0, kWalkTrigger = 60.0;
inline constexpr double kKeepAway = 25.0, kLatchRelease = 20.0;
inline constexpr int32_t kFullPower = 100, kZonePower = 71;
inline constexpr uint32_t kWalkFrames = 30, kRunIndexLimit = 21, kTimedPhase = 4, kShots = 5;
inline constexpr uint32_t kKeepAwayState = 19, kKeepAwayMove = 3;
inline constexpr uint32_t kSpecialStanceBits = rec::kFlagSpecialStanceMask;  // bits 3-4 of the flag word
inline constexpr uint32_t kGaugeSignal = 0x44, kGaugeSignalValue = 50;       // u16 of the own record
inline constexpr uint32_t kShotsLeft = 0x98;                                 // s16 of the choice process
inline constexpr uint32_t kSignals = 0x98;                                   // s16 of the steering process
inline constexpr uint32_t kReactRandom = 0x0008, kReactFar = 0x0100;

inline void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    back_off_step(rdram, ctx, steer, s, kTimedPhase);
}

// Out of close range: a shot, else the walk and the run.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t index) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const int32_t h = angle_to_opponent(rdram, ctx, steer);
    const double d = fighter_distance(g);
    const uint32_t choice = g.u32(steer + kParent);
    if (d > kShotLow && d < kShotHigh && power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) &&
        g.s16(choice + kShotsLeft) != 0 && !attack_bits(g, s.other)) {
        press(g, s.input, kButtonA);
        g.w16(choice + kShotsLeft, static_cast<uint16_t>(g.s16(choice + kShotsLeft) - 1));
        return;
    }
    if (d > kWalkTrigger) g.w16(steer + kAiHoldCount, kWalkFrames);
    if (count_down_hold(g, steer) >= 1) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
    } else if (index < kRunIndexLimit && d <= kClose) {
        stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
    } else {
        stick_toward(rdram, ctx, s.input, h, v, kFullTilt);
    }
}

// Close range: openings, the gauge signal and the three-step combo.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (g.u32(s.own + rec::kFlags) & kSpecialStanceBits) return;
    if (!engage_band(g, steer, fighter_distance(g), kLeave)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    const int32_t signals = g.s16(steer + kSignals);
    if (power(g, s.own) >= kFullPower && signals < g.u8(s.other + kHitsTaken)) {
        g.w16(s.own + kGaugeSignal, kGaugeSignalValue);
        g.w8(s.own + rec::kSpecialStance, 1);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        g.w16(steer + kSignals, static_cast<uint16_t>(signals + 1));
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 3);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                timed_step(rdram, ctx, steer, s);
            }
            break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) timed_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

}  // namespace module_82_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_82_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    const uint32_t index = opponent_state_index(rdram, ctx, s);
    if (!steering_gate(g, steer, s)) return;
    if (fighter_distance(g) < kClose || g.u8(steer + kAiEngaged) == 1)
        close_range(rdram, ctx, steer, s);
    else
        far_range(rdram, ctx, steer, s, v, index);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_82_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (fighter_distance(g) > kKeepAway && g.s16(q + kShotsLeft) != 0) {
        g.w8(own + rec::kActionState, kKeepAwayState);
        g.w8(own + rec::kMoveIndex, kKeepAwayMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactRandom);
    } else if (draw(rdram, ctx, 2) == 0) {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 1);
    } else {
        g.w8(own + rec::kActionState, 1);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice (with no shots yet), then five shots and the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_82_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    call(rdram, ctx, sym::enemy82::enemy_module_react, q, s.own, s.other);
    g.w16(q + kShotsLeft, kShots);
    call(rdram, ctx, sym::process_goto, q, sym::enemy82::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_82_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy82::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy82::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const double d = fighter_distance(g);
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    if (d > kKeepAway && f == 0 && g.s16(q + kShotsLeft) != 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        choose_again();
    } else if (d <= kLatchRelease && (f & kReactFar)) {
        g.w16(q + kAiReactFlags, f & ~kReactFar);
        choose_again();
    } else if (z && (f & kReactRandom) == 0) {
        choose_again();
    } else if (z || (f & kReactRandom) == 0) {
        // Nothing new: the choice stands.
    } else {
        g.w16(q + kAiReactFlags, f & ~kReactRandom);
        choose_again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_82,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy82::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x604),
    QV_FN(enemy_module_react, 0xE4),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x1E4),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy82
