// The enemy behaviour module of game file 59 (fighter kind 81). It walks
// straight at the opponent, at full tilt while farther than 30 and at half
// tilt closer in, and holds Z at half tilt for 30 frames whenever the opponent
// is farther than 60. Within 18 units it engages: it waits out its own wait
// state up to 60 frames, sways at right angles to the opponent, enters its
// move's zone once its power exceeds 70 (50 against an opponent with few low
// moves learned) and presses A facing the battle axis at full power. After a
// finished wait it charges at full tilt and presses A inside 12 units. Beyond
// 25 units it lets go and pauses its steering for 30 frames. Against an
// attacking opponent it takes a random move from its stat row's list.
//
// Its kind action is the one the kind dispatcher also gives the kinds it does
// not know.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy59 {

namespace module_59_detail {

using namespace ::game::enemy_modules;

inline constexpr float kChargePress = 12.0f, kEngage = 18.0f, kDisengage = 25.0f, kHalfTiltRange = 30.0f, kFar = 60.0f;
inline constexpr uint32_t kWaitLength = 60, kPauseAfterLeave = 30, kPauseAfterPress = 50, kHoldFrames = 30;
inline constexpr int32_t kZonePower = 70, kLowZonePower = 50, kPressPower = 99, kFullPower = 100;
inline constexpr uint32_t kFewLowMoves = 8;  // the other record's low move count below this eases both thresholds
inline constexpr uint32_t kCharge = 4;       // sub-state after a finished wait

// The other record's status word: bit 29 set with bit 30 clear stops the steering.
inline bool other_held_down(const Guest& g, uint32_t other) { return (status(g, other) & 0x60000000u) == 0x20000000u; }
inline bool few_low_moves(const Guest& g, uint32_t other) { return g.u8(other + rec::kLearnedLow) < kFewLowMoves; }

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float dist) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (p > kZonePower || (few_low_moves(g, s.other) && p > kLowZonePower)) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            if ((p > kPressPower || few_low_moves(g, s.other)) && faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
                g.w16(steer + kAiAuxAngle, kPauseAfterPress);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case kCharge:
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
            if (dist < kChargePress) {
                press(g, s.input, kButtonA);
                g.w16(steer + kAiAuxAngle, kPauseAfterLeave);
            }
            break;
        default: break;
    }
}

}  // namespace module_59_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_59_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (other_held_down(g, s.other)) return;

    const float dist = fighter_distance(g);
    if (dist < kEngage || g.u8(steer + kAiEngaged) == 1) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiSubstate, 1);
            g.w8(steer + kAiEngaged, 1);
            return;
        }
        if ((attack_bits(g, s.other) && g.u8(s.other + kOpponentStage) >= 5) ||
            record_class(g, s.other) == kClassAttacking) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        const uint32_t waiting = wait_check(rdram, ctx, steer, s, kWaitLength);
        if (waiting == 2) {
            g.w8(steer + kAiSubstate, kCharge);
            return;
        }
        if (waiting == 1) return;
        if (dist > kDisengage && g.u8(steer + kAiSubstate) != kCharge) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            g.w16(steer + kAiAuxAngle, kPauseAfterLeave);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 3);
        close_range(rdram, ctx, steer, s, v, dist);
        return;
    }

    // Open range.
    leave_close_range(g, steer, s);
    const int32_t pause = g.s16(steer + kAiAuxAngle);
    if (pause != 0) {
        g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(pause - 1));
        return;
    }
    const int32_t h = angle_to_opponent(rdram, ctx, steer);
    if (dist > kFar) g.w16(steer + kAiHoldCount, kHoldFrames);
    const int32_t c = count_down_hold(g, steer);
    if (c > 0) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
    } else {
        stick_toward(rdram, ctx, s.input, h, v, dist <= kHalfTiltRange ? kHalfTilt : kFullTilt);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_59_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        if (!few_low_moves(g, other)) {
            // A choice against a seasoned opponent clears the two bytes.
            g.w8(q + kAiChoiceByte92, 0);
            g.w8(q + kAiChoiceByte93, 0);
        }
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_59_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy59::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy59::enemy_module_alt_state, false)) return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy59::enemy_module_react, false)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (opponent_attacking(g, s.other) && (flags & kReactCounter) == 0) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if (!attack_bits(g, s.other) && (flags & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactCounter);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_59,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy59::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x69C),
    QV_FN(enemy_module_react, 0xBC),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy59::enemy_module_react,
                                                       sym::enemy59::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x168),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy59
