// The enemy behaviour module of game file 90 (fighter kind 326). It keeps a
// 256-frame rhythm on its fight clock: in the first half of every 512 frames
// it stays in its far mode, walking at the opponent at half tilt only in
// frames 161 to 255 of every 256 (with Z held beyond 50 units and for 30
// moving frames after), and striking with A at full power when facing the
// battle axis below 25 units while the budget of five far strikes its choice
// process grants lasts. In the other half it engages below 15 units (until
// beyond 20): it answers openings with A at full power, backs off and closes
// in on a timed step below 71 power, gives its move's zone input, waits for
// the move and strikes with A at full power facing the axis. Its choice takes
// action 19, move 7 beyond 15 units, answers attack bits with a row move, its
// status with action state 2, and otherwise draws action state 0 or 1.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy90 {

namespace module_90_detail {

using namespace ::game::enemy_modules;

inline constexpr float kNear = 15.0f, kLetGo = 20.0f, kStrikeRange = 25.0f, kFar = 50.0f;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kWaitLength = 30, kTimedStepPhase = 7, kFarStrikes = 5;
inline constexpr int32_t kZHoldFrames = 30;
inline constexpr uint32_t kCloseHalf = 0x100, kMovingFrom = 161;  // bits of the fight clock
inline constexpr uint32_t kFarState = 19, kFarMove = 7, kStatusState = 2;

// Choice process: far strikes left (s16; the steering process spends it through its parent).
inline constexpr uint32_t kAiFarStrikes = 0x98;
// Choice process flag bits of this module.
inline constexpr uint32_t kReactFar = 0x0100;

inline void set_state(const Guest& g, uint32_t steer, uint32_t state) { g.w8(steer + kAiSubstate, state); }

// Far mode: the rhythm's walk and the far strikes.
void far_mode(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (g.u8(steer + kAiClockLow) < kMovingFrom) return;
    const float d = fighter_distance(g);
    if (d > kFar) g.w16(steer + kAiHoldCount, kZHoldFrames);
    // The count goes on falling below zero on every moving frame.
    if (count_down_hold(g, steer) > 0) hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
    if (power(g, s.own) < kFullPower) return;
    if (!faces_axis(rdram, ctx, steer)) return;
    const uint32_t choice = g.u32(steer + kParent);
    const int32_t left = g.s16(choice + kAiFarStrikes);
    if (left != 0 && d < kStrikeRange) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w16(choice + kAiFarStrikes, static_cast<uint16_t>(left - 1));
    }
}

// Close mode: the engagement below 15 units.
void close_mode(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (!engage_band(g, steer, fighter_distance(g), kLetGo)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) set_state(g, steer, 3);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status(g, s.own) & kStatus31) {
                set_state(g, steer, 3);
            } else if (power(g, s.own) < kZonePower) {
                back_off_step(rdram, ctx, steer, s, kTimedStepPhase);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (status(g, s.own) & kStatus31) set_state(g, steer, 3);
            wait_for_zone(g, steer, s, 3);
            break;
        case 3: strike_on_axis(rdram, ctx, steer, s, kFullPower); break;
        default: break;
    }
}

}  // namespace module_90_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_90_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    const bool close = fighter_distance(g) < kNear || g.u8(steer + kAiEngaged) == 1;
    if (close && (g.u32(steer + kAiClock) & kCloseHalf) != 0)
        close_mode(rdram, ctx, steer, s);
    else
        far_mode(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_90_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (fighter_distance(g) > kNear) {
        g.w8(own + rec::kActionState, kFarState);
        g.w8(own + rec::kMoveIndex, kFarMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonRow);
    } else if (status(g, own) & kStatus31) {
        g.w8(own + rec::kActionState, kStatusState);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (draw(rdram, ctx, 10) >= 7) {
        g.w8(own + rec::kActionState, 1);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: five far strikes, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_90_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w16(q + kAiFarStrikes, kFarStrikes);
    choose_again(rdram, ctx, sym::enemy90::enemy_module_react, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy90::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_90_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy90::enemy_module_react, sym::enemy90::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy90::enemy_module_react, false)) return;
    const float d = fighter_distance(g);
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (d > kNear && flags == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        choose_again(rdram, ctx, sym::enemy90::enemy_module_react, q, s);
        return;
    }
    if (d <= kNear && (flags & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactFar);
        choose_again(rdram, ctx, sym::enemy90::enemy_module_react, q, s);
        return;
    }
    answer_rows(rdram, ctx, q, s, sym::enemy90::enemy_module_react, RestoreSubstate::kAfterRow);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_90,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy90::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x4E0),
    QV_FN(enemy_module_react, 0x12C),
    QV_FN(enemy_module_spawn_alt, 0x80),
    QV_FN(enemy_module_alt_state, 0x260),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy90
