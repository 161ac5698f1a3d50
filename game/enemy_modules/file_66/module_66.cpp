// The enemy behaviour module of game file 66 (fighter kind 87). It keeps a
// close-range zone with hysteresis: it engages below 20 units and lets go
// beyond 25. Inside the zone it runs a five-step routine: by the rhythm of its
// hit count it presses R or side-steps, or inputs its move's zone once its
// power reaches 71 (backing away on a weaving path while it is lower), then
// presses A at full power while facing the battle axis. Outside the zone it
// walks at the opponent, at half tilt with Z held while beyond 60 units and
// for 30 frames after, then at full tilt. Its move choice takes a long-range
// move (action state 12, move 20) beyond 25 units unless the opponent is
// attacking or the fighter is waiting.
#include <cstdint>

#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy66 {

namespace module_66_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 20.0, kDisengage = 25.0, kFar = 60.0;
inline constexpr float kChoiceNear = 20.0f, kChoiceFar = 25.0f, kWeave = 1024.0f;
inline constexpr uint32_t kWaitLength = 10, kHoldFrames = 30, kMarkLimit = 20;
inline constexpr int32_t kZonePower = 71, kRPower = 80, kFullPower = 100, kStrikeCounterLimit = 11;
inline constexpr uint32_t kLongRangeState = 12, kLongRangeMove = 20;
inline constexpr uint32_t kCircleMaskRhythm = 7, kCircleMaskFacing = 4;

// The other record's strike counter.
inline constexpr uint32_t kStrikeCounter = kOpeningTime;  // s16

// Choice flags of this module besides the counter.
inline constexpr uint32_t kReactWaited = kReasonStatus, kReactWaitedMenu = kReasonStatusHalf, kReactFar = 0x0100;

// Status word bit 31: the fighter waits.
inline bool waiting(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The opponent attacks: bits 19-20 set with its strike counter at 11 or more or
// its class 1, or its class is 2.
inline bool opponent_attacks(const Guest& g, uint32_t other) {
    const uint32_t cls = record_class(g, other);
    return (attack_bits(g, other) && (g.s16(other + kStrikeCounter) >= kStrikeCounterLimit || cls == kClassIdle)) ||
           cls == kClassAttacking;
}

// Backs away from the opponent at half tilt on a path swinging an eighth of a turn each way.
void weave_away(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const int32_t h = angle_to_opponent(rdram, ctx, steer);
    const float w = kWeave * sin_of(rdram, ctx, g.u32(steer + kAiClock) * 0x80u);
    const float sum = w + static_cast<float>(h + 0x1000) + static_cast<float>(v);
    const uint32_t a = static_cast<uint16_t>(static_cast<int16_t>(trunc_to_s32(sum))) & 0x1FFFu;
    stick_toward(rdram, ctx, s.input, static_cast<int32_t>(a), 0, kHalfTilt);
}

// The close-range routine (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (waiting(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + kHitsTaken) % 3 == 1) {
                if (power(g, s.own) >= kRPower) {
                    press(g, s.input, kButtonR);
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                } else {
                    call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMaskRhythm);
                }
            } else if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                weave_away(rdram, ctx, steer, s, v);
            }
            break;
        case 2:
            if (waiting(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else {
                wait_for_zone(g, steer, s, 4);
            }
            break;
        case 3:
            if (waiting(g, s.own)) {
                const uint32_t mark = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, mark + 1);
                if (mark > kMarkLimit) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                }
            } else if ((status(g, s.own) & kStatus29To31) == 0) {
                g.w8(steer + kAiSubstate, 1);
            }
            break;
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMaskFacing);
            }
            break;
        default: break;
    }
}

// Out of the zone (or with the long-range move chosen): walk at the opponent.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, double d) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (power(g, s.own) >= kFullPower && g.u8(s.own + rec::kActionState) == kLongRangeState &&
        faces_axis(rdram, ctx, steer)) {
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        return;
    }
    if (d > kFar) g.w16(steer + kAiHoldCount, kHoldFrames);
    const int32_t c = count_down_hold(g, steer);
    const int32_t h = angle_to_opponent(rdram, ctx, steer);
    if (c <= 0) {
        stick_toward(rdram, ctx, s.input, h, v, kFullTilt);
    } else {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
    }
}

}  // namespace module_66_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_66_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const double d = fighter_distance(g);
    const bool close =
        (d < kEngage || g.u8(steer + kAiEngaged) == 1) && g.u8(s.own + rec::kActionState) != kLongRangeState;
    if (!close) {
        far_range(rdram, ctx, steer, s, v, d);
        return;
    }
    if (!engage_band(g, steer, d, kDisengage)) return;
    if (opponent_attacks(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_66_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto draw2 = [&] { return draw(rdram, ctx, 2); };
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else if (waiting(g, own)) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactWaited);
        choose(rdram, ctx, q, own, draw2());
    } else if (fighter_distance(g) > kChoiceFar) {
        g.w8(own + rec::kActionState, kLongRangeState);
        g.w8(own + rec::kMoveIndex, kLongRangeMove);
    } else {
        g.w8(own + rec::kActionState, draw2() == 0 ? 1 : 0);
        choose(rdram, ctx, q, own, draw2());
    }
    note_choice(g, q, own);
}

// (choice process) First run: clears the sub-state bytes and the gate, makes the first choice.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_66_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiChoiceGate, kGateFree);
    call(rdram, ctx, sym::enemy66::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy66::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_66_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy66::enemy_module_react;
    auto again = [&] { choose_again(rdram, ctx, react, q, s); };
    auto restart = [&] {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux));
        again();
    };
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy66::enemy_module_alt_state, false)) return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy66::enemy_module_react, true)) return;
    if (opponent_attacking(g, s.other)) {
        again();
        return;
    }
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if ((flags & kReactCounter) != 0) {
        restart();
        return;
    }
    const float d = fighter_distance(g);
    if (d > kChoiceFar && flags == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
        return;
    }
    if (d < kChoiceNear && (flags & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactFar);
        again();
        return;
    }
    if (waiting(g, s.own)) {
        if (status_unanswered(g, s.own, flags)) again();
        return;
    }
    if ((flags & (kReactWaited | kReactWaitedMenu)) != 0) restart();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_66,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy66::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x670),
    QV_FN(enemy_module_react, 0x110),
    QV_FN(enemy_module_spawn_alt, 0x7C),
    QV_FN(enemy_module_alt_state, 0x294),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy66
