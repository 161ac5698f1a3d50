// The enemy behaviour module of game file 71 (fighter kind 92). It holds a
// close-range band (entered below 15 units, left above 20) whatever its power
// and presses A on the opponent's openings when its power is full. Up close it
// follows the two low bits of its own hit count: 1 presses R, 3 presses R and
// then sidesteps by stick gestures while it waits, 0 and 2 attack with a
// move-zone input from 70 power up or circle. Outside the band it is paced in
// 64-frame cycles: at full power it runs at the opponent for the first 10
// frames and enters its move's zone at frame 32; below half power it sets a
// stick gesture in one of two fixed directions every frame. Its move choice
// alternates at random between action states 0 and 1 and takes its stat row's
// counter move when the opponent attacks.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy71 {

namespace module_71_detail {

using namespace ::game::enemy_modules;

inline constexpr double kBandEnter = 15.0, kBandLeave = 20.0;
inline constexpr uint32_t kWaitLength = 10, kMarkLimit = 31;
inline constexpr int32_t kFullPower = 100, kZonePower = 70, kGesturePower = 50;
inline constexpr uint32_t kRunFrames = 10, kZoneFrame = 32, kCycleMask = 0x3F;
inline constexpr uint32_t kSubReady = 1, kSubZone = 2, kSubWait = 3, kSubFollowUp = 4, kSubSidestep = 5;
inline constexpr uint32_t kReactStatus = 0x0002, kReactDrawn = 0x0004;

// The close-range sub-states.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case kSubReady:
            if (status(g, s.own) & kStatus31) {
                g.w8(steer + kAiSubstate, kSubWait);
                g.w8(steer + kAiMark, 0);
                break;
            }
            switch (g.u8(s.own + kHitsTaken) & 3) {
                case 1:
                    // The wait count is kept from an earlier wait.
                    press(g, s.input, kButtonR);
                    g.w8(steer + kAiSubstate, kSubWait);
                    break;
                case 3:
                    press(g, s.input, kButtonR);
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, kSubSidestep);
                    break;
                default:
                    if (power(g, s.own) < kZonePower) {
                        circle_step(rdram, ctx, steer, s);
                    } else {
                        open_move_zone(rdram, ctx, steer, s, kSubZone);
                    }
                    break;
            }
            break;
        case kSubZone: follow_zone(g, steer, s.own); break;
        case kSubWait:
            if (status(g, s.own) & kStatus31) {
                const uint32_t mark = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, mark + 1);
                if (mark >= kMarkLimit) {
                    g.w8(steer + kAiSubstate, kSubFollowUp);
                    g.w8(steer + kAiMark, 0);
                }
            }
            if ((status(g, s.own) & kStatus31) == 0) g.w8(steer + kAiSubstate, kSubReady);
            break;
        case kSubFollowUp:
            if (power(g, s.own) >= kFullPower && call(rdram, ctx, sym::battle::battle_actor_faces_axis, steer) == 1) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case kSubSidestep:
            g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            stick_gesture(rdram, ctx, s, angle_to_opponent(rdram, ctx, steer) + 0x800, v);
            if ((status(g, s.own) & (kStatus31 | kStatus28)) == (kStatus31 | kStatus28))
                g.w8(steer + kAiSubstate, kSubFollowUp);
            if ((status(g, s.own) & kStatus31) == 0) g.w8(steer + kAiSubstate, kSubReady);
            break;
        default: break;
    }
}

// Outside the band: paced by the clock at full power, gestures in a fixed direction below half power.
void middle_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (power(g, s.own) >= kFullPower) {
        const uint32_t c = g.u32(steer + kAiClock) & kCycleMask;
        if (c < kRunFrames) {
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
            return;
        }
        if (c == kZoneFrame && (g.u8(s.own + kStateByte) & 3) == 0) {
            move_zone_input(rdram, ctx, s);
            return;
        }
    }
    if (power(g, s.own) < kGesturePower) {
        // A gesture toward a stick angle of 0x0800 or 0x1800, whatever the camera or the opponent.
        g.w8(s.own + kGesturePhase, kGestureReady);
        g.w8(s.own + kGestureFrames, 0);
        const uint32_t r = draw(rdram, ctx, 2);
        const uint32_t h = ((r << 12) | 0x800) & 0xFFFF;
        g.w16(steer + kAiHeading, h);
        const float x = -2.0f * cos_of(rdram, ctx, h);
        const float y = 2.0f * sin_of(rdram, ctx, h);
        const uint32_t a = GuestCall(rdram, ctx).f12(x).f14(y).call(sym::angle_atan2).v0();
        g.w16(s.own + kGestureAngle, static_cast<uint16_t>(a));
    }
}

}  // namespace module_71_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_71_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const double dist = fighter_distance(g);
    if (!(dist < kBandEnter || g.u8(steer + kAiEngaged) == 1)) {
        middle_range(rdram, ctx, steer, s, v);
        return;
    }
    if (!engage_band(g, steer, dist, kBandLeave)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, kSubFollowUp);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_71_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if (status(g, own) & kStatus31) {
            g.w8(own + rec::kActionState, 2);
            g.w16(q + kAiReactFlags, kReactStatus);
            choose(rdram, ctx, q, own, 0);
        } else if (draw(rdram, ctx, 2) == 0) {
            g.w8(own + rec::kActionState, 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else {
            g.w8(own + rec::kActionState, 0);
            choose(rdram, ctx, q, own, 1);
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_71_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy71::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy71::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy71::enemy_module_react, true)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    const uint32_t st = status(g, s.own);
    if (attack_bits(g, s.other) || record_class(g, s.other) == kClassAttacking) {
        choose_again();
    } else if (flags & kReactCounter) {
        g.w16(q + kAiReactFlags, 0);
        choose_again();
    } else if ((st & kStatus31) && (flags & kReactStatus) == 0) {
        choose_again();
    } else if ((st & kStatus31) && (st & kStatus28) && (flags & kReactDrawn) == 0) {
        choose_again();
    } else if (st & kStatus31) {
        // Waiting in a chosen move: nothing.
    } else if (flags & (kReactStatus | kReactDrawn)) {
        // A finished choice is dropped: the flags are cleared and the second byte carried over.
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiChoiceByte92, g.u8(q + kAiChoiceByte93));
        choose_again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_71,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy71::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x674),
    QV_FN(enemy_module_react, 0xE4),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy71::enemy_module_react,
                                                      sym::enemy71::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x204),
    QV_SHARED(enemy_module_kind_action, 0x3C, ::game::enemy_modules::kind_action_b))
// clang-format on

}  // namespace game::enemy71
