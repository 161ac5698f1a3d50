// The enemy behaviour module of game file 89 (fighter kind 325). Beyond 20
// units on the ground it runs at the opponent (at full tilt for 20 frames
// after it was near, then at half tilt with Z held); within 20 it side-steps a
// quarter turn around the opponent, turning its side every 256 frames, looking
// 20 units ahead for walls, and presses B for eight frames of every 256. Below
// 15 units with 70 power it closes in and starts its combo: R on every third
// hit taken, else its move's zone input, then A at full power when facing the
// battle axis and its cool-down has run out; it answers openings with A at
// full power. Its choice answers the opponent's attack bits with a row move,
// its own status with action state 2, and otherwise draws action state 0 or 1.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "enemy_modules/template/side_step_approach.h"
#include "sym/enemy_modules.h"

namespace game::enemy89 {

namespace module_89_detail {

using namespace ::game::enemy_modules;

inline constexpr side_step::Approach kApproach = {
    .run_range = 20.0f,
    .near = 15.0f,
    .step_range = 14.0f,
    .probe = 20.0f,
    .quarter_turn = 2048.0f,
    .zone_power = 70,
    .full_power = 100,
    .run_frames = 20,
    .cool_down = 20,
    .b_first = 0x91,  // low byte of the frame counter
    .b_last = 0x98,
    .straight_at_full_power = false,
};
inline constexpr float kStrikeRange = 20.0f;
inline constexpr int32_t kFullPower = kApproach.full_power;
inline constexpr uint32_t kWaitLength = 10, kCoolDown = kApproach.cool_down;
inline constexpr uint32_t kStatusState = 2;

// Steering process field of this module (beyond the approach's).
inline constexpr uint32_t kAiStrikes = 0x9A;  // s16: A presses of the strike
using side_step::kAiCoolDown;
using side_step::set_state;

// State 1: R on every third hit taken, the move's zone, or straight to the strike.
void choose_zone(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (status(g, s.own) & kStatus31) {
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.u8(s.own + kHitsTaken) % 3 == 2) {
        press(g, s.input, kButtonR);
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.u8(steer + kAiMoveLatch) == 2) {
        set_state(g, steer, 3);
    } else {
        open_move_zone(rdram, ctx, steer, s, 2);
    }
}

// State 3: A at full power facing the axis once the cool-down has run out.
void strike(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (ground_distance(g) > kStrikeRange) {
        set_state(g, steer, 0);
        return;
    }
    const uint32_t cool = g.u8(steer + kAiCoolDown);
    if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) && cool == 0) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        g.w16(steer + kAiStrikes, static_cast<uint16_t>(g.s16(steer + kAiStrikes) + 1));
    }
    if (cool != 0) g.w8(steer + kAiCoolDown, cool - 1);
}

}  // namespace module_89_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_89_detail;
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
    using namespace module_89_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonRow);
    } else if (status(g, own) & kStatus31) {
        g.w8(own + rec::kActionState, kStatusState);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReasonStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (call(rdram, ctx, sym::random_below, 3) == 0) {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 0);
        g.w8(q + kAiSubstate, 0);
    } else {
        g.w8(own + rec::kActionState, 1);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        g.w8(q + kAiSubstate, 1);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_89_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy89::enemy_module_react, sym::enemy89::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy89::enemy_module_react, false)) return;
    answer_rows(rdram, ctx, q, s, sym::enemy89::enemy_module_react, RestoreSubstate::kAfterStatus);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_89,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy89::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x924),
    QV_FN(enemy_module_react, 0xFC),
    QV_SHARED(enemy_module_spawn_alt, 0x78,
              ::game::enemy_modules::choice_spawn_body_bytes<sym::enemy89::enemy_module_react,
                                                             sym::enemy89::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x20C),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy89
