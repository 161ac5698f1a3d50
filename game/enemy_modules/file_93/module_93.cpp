// The enemy behaviour module of game file 93 (fighter kind 329). Beyond 30
// units on the ground it runs at the opponent (at full tilt for 20 frames
// after it was near, then at half tilt with Z held); within 30 it side-steps a
// quarter turn around the opponent (straight at it on every tenth frame beyond
// 14 units and whenever it has full power), looking 20 units ahead for walls,
// and presses B in the last fifteen frames of every 256. Below 20 units with
// 70 power it closes in and starts its combo: R on every third strike, else
// its move's zone input, then the strike, which aims a quarter-turn step while
// its record asks for one, presses A by its status and power, and follows up
// with A or R by its status. Its choice spends three emergency actions below a
// fifth of its gauge, answers the opponent's attack bits with a row move and
// its own status with action state 2, and otherwise draws action state 0, 1,
// 2 or 10.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "enemy_modules/template/side_step_approach.h"
#include "sym/enemy_modules.h"

namespace game::enemy93 {

namespace module_93_detail {

using namespace ::game::enemy_modules;

inline constexpr side_step::Approach kApproach = {
    .run_range = 30.0f,
    .near = 20.0f,
    .step_range = 14.0f,
    .probe = 20.0f,
    .quarter_turn = 2048.0f,
    .zone_power = 70,
    .full_power = 100,
    .run_frames = 20,
    .cool_down = 20,
    .b_first = 0xF1,  // low byte of the frame counter
    .b_last = 0xFF,
    .straight_at_full_power = true,
};
inline constexpr float kStrikeRange = 25.0f, kAimLength = 80.0f;
inline constexpr double kAimScale = 20.0;
inline constexpr int32_t kFullPower = kApproach.full_power;
inline constexpr uint32_t kWaitLength = 10, kCoolDown = kApproach.cool_down;
inline constexpr uint32_t kStatusState = 2, kFinishState = 10, kLowGaugeState = 11, kLowGaugeMove = 1;
inline constexpr uint32_t kReserve = 3;

// Steering process field of this module (beyond the approach's).
inline constexpr uint32_t kAiStrikes = 0x9A;  // s16: A presses of the strike
using side_step::kAiCoolDown;
using side_step::set_state;

// Status word bits 26-27: the step of the status.
inline constexpr uint32_t kStatusStepShift = 26;
inline constexpr uint32_t kStepRequest = 3;

inline uint32_t status_step(uint32_t st) { return (st >> kStatusStepShift) & 3; }
inline void count_strike(const Guest& g, uint32_t steer) {
    g.w16(steer + kAiStrikes, static_cast<uint16_t>(g.s16(steer + kAiStrikes) + 1));
}

// State 1: R on every third strike, the move's zone, or straight to the strike.
void choose_zone(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (status(g, s.own) & kStatus31) {
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.s16(steer + kAiStrikes) % 3 == 2) {
        press(g, s.input, kButtonR);
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.u8(steer + kAiMoveLatch) == 2 || g.u8(s.own + rec::kActionState) == kStatusState) {
        set_state(g, steer, 3);
    } else {
        open_move_zone(rdram, ctx, steer, s, 2);
    }
}

// State 3: the step aim, the strike by status and power, and the follow-ups.
void strike(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (ground_distance(g) > kStrikeRange) {
        set_state(g, steer, 0);
        return;
    }
    uint32_t u = status(g, s.own);
    if ((u & kStatus31) && !(u & kStatus28) && status_step(u) == 1) {
        g.w8(s.own + rec::kGestureState, kStepRequest);
        g.w8(s.own + rec::kGestureFrames, 0);
        const auto theta = static_cast<int16_t>(angle_to_opponent(rdram, ctx, steer) + 0x800);
        const auto t = static_cast<uint32_t>(static_cast<int32_t>(theta));
        const auto x = static_cast<float>(static_cast<double>(kAimLength * cos_of(rdram, ctx, t)) / kAimScale);
        const auto z = static_cast<float>(static_cast<double>(kAimLength * sin_of(rdram, ctx, t)) / kAimScale);
        const uint32_t aim = GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
        g.w16(s.own + rec::kGestureAngle, static_cast<uint16_t>(aim));
        return;
    }
    uint32_t c = g.u8(steer + kAiCoolDown);
    const int32_t p = power(g, s.own);
    const uint32_t act = g.u8(s.own + rec::kActionState);
    bool hit = !(u & kStatus31) && faces_axis(rdram, ctx, steer) && p >= kFullPower && c == 0 && act != kFinishState;
    if (!hit && (u & kStatus31) && !(u & kStatus28)) {
        hit = p >= kFullPower && c == 0;
    } else if (!hit) {
        hit = act == kFinishState && g.s16(s.own + rec::kPowerMax) == p && faces_axis(rdram, ctx, steer);
    }
    if (hit) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        g.w8(s.own + rec::kSettleCleared1, 1);
        count_strike(g, steer);
    }
    u = status(g, s.own);
    c = g.u8(steer + kAiCoolDown);
    if ((u & kStatus31) && (u & kStatus28) && status_step(u) == 1 && c == 0) {
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        count_strike(g, steer);
    }
    u = status(g, s.own);
    c = g.u8(steer + kAiCoolDown);
    if ((u & kStatus31) && (u & kStatus28) && status_step(u) == 2 && c == 0) press(g, s.input, kButtonR);
    if (c != 0) g.w8(steer + kAiCoolDown, c - 1);
}

}  // namespace module_93_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;
    switch (g.u8(steer + kAiSubstate)) {
        case 0: side_step::approach(rdram, ctx, steer, s, v, kApproach); break;
        case 1: choose_zone(rdram, ctx, steer, s); break;
        case 2: side_step::wait_ready(rdram, ctx, steer, s, v, kApproach); break;
        case 3: strike(rdram, ctx, steer, s); break;
        default: break;
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && reserve != 0) {
        g.w8(own + rec::kActionState, kLowGaugeState);
        g.w8(own + rec::kMoveIndex, kLowGaugeMove);
        g.w8(q + kAiReserve, reserve - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactLowGauge);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonRow);
    } else if (status(g, own) & kStatus31) {
        g.w8(own + rec::kActionState, kStatusState);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonStatus);
        const uint32_t variant = g.s16(other + rec::kHp) < kFullPower ? 2u : draw(rdram, ctx, 2);
        choose(rdram, ctx, q, own, variant);
    } else {
        switch (call(rdram, ctx, sym::random_below, 6)) {
            case 0:
            case 1:
                g.w8(own + rec::kActionState, 0);
                choose(rdram, ctx, q, own, 1);
                g.w8(q + kAiSubstate, 0);
                break;
            case 2:
            case 3:
                g.w8(own + rec::kActionState, 1);
                choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
                g.w8(q + kAiSubstate, 1);
                break;
            case 4:
                g.w8(own + rec::kActionState, kFinishState);
                g.w8(own + rec::kMoveIndex, 0);
                g.w8(q + kAiSubstate, 2);
                break;
            case 5:
                g.w8(own + rec::kActionState, kStatusState);
                choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
                g.w8(q + kAiSubstate, 3);
                break;
            default: break;
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: three emergency actions, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiReserve, kReserve);
    choose_again(rdram, ctx, sym::enemy93::enemy_module_react, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy93::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy93::enemy_module_react, sym::enemy93::enemy_module_alt_state, false))
        return;
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (g.u16(q + kAiReactFlags) & kReactLowGauge) == 0) {
        choose_again(rdram, ctx, sym::enemy93::enemy_module_react, q, s);
        return;
    }
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy93::enemy_module_react, false)) return;
    answer_rows(rdram, ctx, q, s, sym::enemy93::enemy_module_react, RestoreSubstate::kNever);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_93,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy93::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0xB08),
    QV_FN(enemy_module_react, 0x1D8),
    QV_FN(enemy_module_spawn_alt, 0x80),
    QV_FN(enemy_module_alt_state, 0x24C),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy93
