// The enemy behaviour module of game file 72 (fighter kind 93). It holds a
// close-range band entered below 15 units and left beyond 20, whatever its
// gauges. In the band it first looks for an opening of the opponent (an A
// press at full power), then follows a pattern picked by its own hit count
// turned on by a counter that moves on each time it comes back to the ready
// sub-state: R and a wait, R and sidestep gestures, or a move-zone attack (or
// a circle step short of 70 power) with a follow-up A facing the battle axis.
// Outside the band it runs at the opponent in the first 10 frames of every 64
// and walks at it at half tilt with Z held from frame 49 on. Its move choice
// alternates at random between action states 0 and 1 and takes the stat row's
// counter move while the opponent attacks.
//
// The pattern counter is the byte just past the module's section: nothing in
// the module resets it, so it carries over from one battle to the next.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy72 {

namespace module_72_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr uint32_t kClockCycleMask = 0x3F, kRunFrames = 10, kWalkFrom = 49;
inline constexpr int32_t kZonePower = 70, kFullPower = 100;
inline constexpr uint32_t kReadyWaitFrames = 15;
inline constexpr uint32_t kReactWaiting = 0x0002, kReactWaitingLong = 0x0004;

// Back to the ready sub-state, the pattern turned on by one.
void back_to_ready(const Guest& g, uint32_t steer) {
    g.w8(steer + kAiSubstate, 1);
    g.w8(sym::enemy72::ai_pattern_offset, g.u8(sym::enemy72::ai_pattern_offset) + 1);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1: {
            if ((status(g, s.own) & kStatus31) != 0) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
                break;
            }
            const uint32_t m = (g.u8(s.own + kHitsTaken) + g.u8(sym::enemy72::ai_pattern_offset)) & 3;
            if (m == 1 || m == 2) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiSubstate, m == 1 ? 3 : 5);
                g.w8(steer + kAiMark, 0);
            } else if (power(g, s.own) >= kZonePower) {
                move_zone_input(rdram, ctx, s);
                g.w8(steer + kAiSubstate, 2);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        }
        case 2: follow_zone(g, steer, s.own); break;
        case 3:
            if ((status(g, s.own) & kStatus31) != 0) {
                const uint32_t mark = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, mark + 1);
                if (mark > kReadyWaitFrames) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 4);
                    break;
                }
            }
            if ((status(g, s.own) & kStatus29To31) == 0) back_to_ready(g, steer);
            break;
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) circle_step(rdram, ctx, steer, s);
            break;
        case 5:
            g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            stick_gesture(rdram, ctx, s, static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer) + 0x800), v);
            if ((status(g, s.own) & (kStatus31 | kStatus28)) == (kStatus31 | kStatus28)) {
                g.w8(steer + kAiSubstate, 4);
            }
            if ((status(g, s.own) & kStatus29To31) == 0) back_to_ready(g, steer);
            break;
        default: break;
    }
}

}  // namespace module_72_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_72_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const double dist = fighter_distance(g);
    if (dist < kEngage || g.u8(steer + kAiEngaged) == 1) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiEngaged, 1);
            g.w8(steer + kAiSubstate, 1);
            return;
        }
        if (opening(g, s.other)) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        if (dist > kDisengage) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
        close_range(rdram, ctx, steer, s, v);
        return;
    }

    // Middle range.
    leave_close_range(g, steer, s);
    const uint32_t c = g.u32(steer + kAiClock) & kClockCycleMask;
    if (c < kRunFrames) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
    } else if (c >= kWalkFrom) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_72_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if ((status(g, own) & kStatus31) != 0) {
            g.w8(own + rec::kActionState, 2);
            g.w16(q + kAiReactFlags, kReactWaiting);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else {
            const uint32_t r = draw(rdram, ctx, 2);
            if (r == 0) {
                g.w8(own + rec::kActionState, 0);
                choose(rdram, ctx, q, own, 1);
            } else if (r == 1) {
                g.w8(own + rec::kActionState, 1);
                choose(rdram, ctx, q, own, 0);
            }
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_72_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy72::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy72::enemy_module_alt_state, false)) return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy72::enemy_module_react, true)) return;
    const bool attacking = attack_bits(g, s.other);
    const bool k2 = record_class(g, s.other) == kClassAttacking;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    const uint32_t st = status(g, s.own);
    const bool bit31 = (st & kStatus31) != 0, bit28 = (st & kStatus28) != 0;
    if (attacking && k2) {
        call(rdram, ctx, react, q, s.own, s.other);
    } else if (!attacking && !k2 && (flags & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactCounter);
        call(rdram, ctx, react, q, s.own, s.other);
    } else if (bit31 && !bit28 && (flags & kReactWaiting) == 0) {
        g.w16(q + kAiReactFlags, flags | kReactWaiting);
        call(rdram, ctx, react, q, s.own, s.other);
    } else if (bit31 && bit28 && (flags & kReactWaitingLong) == 0) {
        call(rdram, ctx, react, q, s.own, s.other);
    } else if (bit31) {
        // Waiting with its choice made.
    } else if ((flags & (kReactWaiting | kReactWaitingLong)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiChoiceByte92, g.u8(q + kAiChoiceByte93));
        call(rdram, ctx, react, q, s.own, s.other);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_72,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy72::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x67C),
    QV_FN(enemy_module_react, 0xE4),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy72::enemy_module_react,
                                                      sym::enemy72::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x214),
    QV_SHARED(enemy_module_kind_action, 0x3C, ::game::enemy_modules::kind_action_b))
// clang-format on

}  // namespace game::enemy72
