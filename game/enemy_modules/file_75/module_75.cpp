// The enemy behaviour module of game file 75 (fighter kind 242). At close
// range (below 15 units, left beyond 20) it circles, gives its move's zone
// input with power of 70 or more, or presses R instead when the count of hits
// it has taken is 1 or 3 modulo 5; once in its follow-up it presses A whenever
// it faces the battle axis at full power. Against a plain attack or a long
// opening it only presses A at full power. Out of close range it runs a
// 64-frame cycle: 32 frames circling, 16 frames walking at the opponent at
// half tilt holding Z, 16 frames pressing B. Its choice takes the stat row's
// counter while the opponent attacks, else a drawn action through the row
// lists; its kind action chooses nothing.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy75 {

namespace module_75_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kFullPower = 100, kZonePower = 70;
inline constexpr uint32_t kMarkLimit = 20, kStatusState = 2, kFullGaugeState = 10;
inline constexpr uint32_t kButtonB = 0x4000;
inline constexpr uint32_t kCycleCircleMask = 0x20;

// ai_react_flags bits of this module.
inline constexpr uint32_t kReactStatus = kReasonStatus, kReactChosen = kReasonStatusHalf, kReactRow = 0x08;
// Choice process bytes: the kept choice and the one it falls back to.
inline constexpr uint32_t kAiChoiceKept = kAiChoiceByte92, kAiChoiceSpare = kAiChoiceByte93;

// The close-range sub-states.
void close_substate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    const bool set = (st & kStatus31) != 0;
    const int32_t pw = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1: {
            if (set) {
                g.w8(steer + kAiSubstate, 3);
                break;
            }
            const uint32_t h = g.u8(s.own + kHitsTaken) % 5;
            if (pw < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else if (h == 1 || h == 3) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        }
        case 2: {
            if (set) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 4);
            }
            wait_for_zone(g, steer, s, 4);
            break;
        }
        case 3:
            if (set) {
                const uint32_t mark = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, static_cast<uint8_t>(mark + 1));
                if (mark > kMarkLimit) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                    return;
                }
            }
            if ((st & kStatus29To31) == 0) g.w8(steer + kAiSubstate, 1);
            break;
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                if (!set && g.s16(s.own + rec::kPowerMax) == pw) {
                    g.w8(s.own + rec::kActionState, kFullGaugeState);
                    g.w8(s.own + rec::kMoveIndex, 0);
                }
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy75::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_75_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    const double d = fighter_distance(g);
    if (d < kEngage || g.u8(steer + kAiEngaged) == 1) {
        if (!engage_band(g, steer, d, kDisengage)) return;
        // A plain attack or a long opening: only A at full power.
        if (opening(g, s.other)) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
        close_substate(rdram, ctx, steer, s);
        return;
    }

    // Open range: the 64-frame cycle of the clock.
    leave_close_range(g, steer, s);
    const uint32_t n = g.u32(steer + kAiClock) & 0x3F;
    if (n < 0x20) {
        call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCycleCircleMask);
    } else if (n < 0x30) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
    } else {
        press(g, s.input, kButtonB);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if (status(g, own) & kStatus31) {
            g.w8(own + rec::kActionState, kStatusState);
            g.w16(q + kAiReactFlags, kReactStatus);
            choose(rdram, ctx, q, own, 0);
        } else {
            g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRow);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy75::enemy_module_react, sym::enemy75::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy75::enemy_module_react, false)) return;
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const uint32_t st = status(g, s.own);
    if (fl & kReactRow) {
        g.w16(q + kAiReactFlags, fl & ~kReactRow);
        react(rdram, ctx, q, s);
    } else if ((st & kStatus31) && status_unanswered(g, s.own, fl)) {
        react(rdram, ctx, q, s);
    } else if (st & kStatus31) {
        // Nothing while the status lasts.
    } else if (fl & (kReactStatus | kReactChosen)) {
        g.w16(q + kAiReactFlags, fl & 0xFFF9);
        g.w8(q + kAiChoiceKept, g.u8(q + kAiChoiceSpare));
        react(rdram, ctx, q, s);
    }
}

// (the dispatcher's process, a record) This fighter's kind action chooses nothing.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    g.w8(g.a0() + kKindActionResult, kResultNone);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_75,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy75::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x68C),
    QV_FN(enemy_module_react, 0xD0),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy75::enemy_module_react,
                                                      sym::enemy75::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x20C),
    QV_FN(enemy_module_kind_action, 0xC))
// clang-format on

}  // namespace game::enemy75
