// The enemy behaviour module of game file 70 (fighter kind 91). With a full
// power gauge it holds a close-range band (entered below 20 units, left above
// 25): it presses A on every opening the opponent shows, attacks with a
// move-zone input on every third hit count of its own record and presses R
// otherwise, and circles until it faces the battle axis for the follow-up A.
// Outside the band, with half its power or more it sets a stick gesture toward
// the opponent every 41 frames; with less, a gesture away every 21 frames, or
// inside 20 units a 21-frame side-walk holding Z and a 31-frame pause. Tired
// (stamina below 10) it walks at the opponent; far off at full power it
// presses A. Its move choice takes move 32 far off, its stat row's counter
// move against an attack, and otherwise the battle's own move pick.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy70 {

namespace module_70_detail {

using namespace ::game::enemy_modules;

inline constexpr double kBandEnter = 20.0, kBandLeave = 25.0, kFar = 30.0;
inline constexpr uint32_t kWaitLength = 12, kMarkLimit = 30;
inline constexpr int32_t kFullPower = 100, kGesturePower = 50, kTiredStamina = 10;
inline constexpr int32_t kTowardPause = 40, kAwayPause = 20, kSideWalk = 50, kSideWalkEnd = 30;
inline constexpr uint32_t kSubReady = 1, kSubZone = 2, kSubWait = 3, kSubFollowUp = 4, kSubWalk = 10, kSubPause = 11;
inline constexpr uint32_t kFarState = 11, kFarMove = 32;
inline constexpr uint32_t kReactStatus = kReasonStatus, kReactDrawn = kReasonStatusHalf, kReactFar = 0x0100;
inline constexpr uint32_t kBlocksFar = 0x10;  // bit of the record's byte +0xA6

// The close-range sub-states (the power gauge is full on this path).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case kSubReady:
            if (st & kStatus31) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, kSubWait);
            } else if (g.u8(s.own + kHitsTaken) % 3 == 0) {
                open_move_zone(rdram, ctx, steer, s, kSubZone);
            } else {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, kSubWait);
            }
            break;
        case kSubZone: follow_zone(g, steer, s.own); break;
        case kSubWait:
            if (st & kStatus31) {
                const uint32_t mark = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, mark + 1);
                if (mark > kMarkLimit) {
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, kSubFollowUp);
                    return;
                }
            }
            if ((st & kStatus29To31) == 0) g.w8(steer + kAiSubstate, kSubReady);
            break;
        case kSubFollowUp:
            if (call(rdram, ctx, sym::battle::battle_actor_faces_axis, steer) == 1) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

// Outside the band (or inside it without a full power gauge).
void middle_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const double dist = fighter_distance(g);
    if (g.s16(s.own + rec::kStamina) < kTiredStamina) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
        return;
    }
    if (dist > kFar && (g.u8(s.own + rec::kStatusBits) & kBlocksFar) == 0 && power(g, s.own) >= kFullPower) {
        press(g, s.input, kButtonA);
        return;
    }
    int32_t n = g.s16(steer + kAiAuxAngle);
    if (power(g, s.own) >= kGesturePower && n == 0) {
        stick_gesture(rdram, ctx, s, angle_to_opponent(rdram, ctx, steer), v);
        g.w16(steer + kAiAuxAngle, kTowardPause);
        return;
    }
    const uint32_t sub = g.u8(steer + kAiSubstate);
    if (sub == kSubWalk && n != 0) {
        // The side-walk's heading is already a stick angle.
        hold(g, s.input, kButtonZ);
        const uint32_t h = static_cast<uint32_t>(g.s16(steer + kAiHeading));
        const float x = -cos_of(rdram, ctx, h) * kHalfTilt;
        const float y = sin_of(rdram, ctx, h) * kHalfTilt;
        g.w16(s.input + kInputStickX, static_cast<uint16_t>(trunc_to_s32(x)));
        g.w16(s.input + kInputStickY, static_cast<uint16_t>(trunc_to_s32(y)));
        if (n == kSideWalkEnd)
            g.w8(steer + kAiSubstate, kSubPause);
        else
            n -= 1;
    } else if (sub == kSubPause) {
        if (n == 0)
            g.w8(steer + kAiSubstate, 0);
        else
            n -= 1;
    } else if (dist >= kBandEnter || n != 0) {
        if (n == 0) {
            stick_gesture(rdram, ctx, s, angle_to_opponent(rdram, ctx, steer) + 0x1000, v);
            n = kAwayPause;
        } else {
            n -= 1;
        }
    } else {
        g.w8(steer + kAiSubstate, kSubWalk);
        const int32_t t = angle_to_opponent(rdram, ctx, steer);
        const int32_t d = draw(rdram, ctx, 2) == 0 ? 0x800 : -0x800;
        g.w16(steer + kAiHeading, static_cast<uint16_t>((static_cast<uint32_t>(t + d) + v) & 0x1FFF));
        n = kSideWalk;
    }
    g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(n));
}

// An opening of the other fighter: class 2, or bits 19-20 set while its
// counter at +0x312 is 11 or more or its class is 1 (the class-1 case is this
// module's own, beyond the template's opening).
inline bool opening_or_idle(const Guest& g, uint32_t other) {
    const uint32_t k = record_class(g, other);
    return k == kClassAttacking ||
           (attack_bits(g, other) && (g.s16(other + kOpeningTime) >= kOpeningCount || k == kClassIdle));
}

inline void set_flags(const Guest& g, uint32_t q, uint32_t bits) {
    g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | bits);
}

}  // namespace module_70_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_70_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const double dist = fighter_distance(g);
    if ((dist < kBandEnter || g.u8(steer + kAiEngaged) == 1) && power(g, s.own) >= kFullPower) {
        if (!engage_band(g, steer, dist, kBandLeave)) return;
        if (opening_or_idle(g, s.other)) {
            press(g, s.input, kButtonA);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, kSubFollowUp);
        close_range(rdram, ctx, steer, s);
        return;
    }
    middle_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_70_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if (status(g, own) & kStatus31) {
            g.w8(own + rec::kActionState, 2);
            set_flags(g, q, kReactStatus);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else if (fighter_distance(g) > kFar && (g.u8(own + rec::kStatusBits) & kBlocksFar) == 0) {
            g.w8(own + rec::kActionState, kFarState);
            g.w8(own + rec::kMoveIndex, kFarMove);
            set_flags(g, q, kReactFar);
        } else {
            g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        set_flags(g, q, kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_70_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy70::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy70::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy70::enemy_module_react, true)) return;
    // A finished choice is dropped: the flags are cleared and the second byte carried over.
    auto drop_and_choose = [&] {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiChoiceByte92, g.u8(q + kAiChoiceByte93));
        choose_again();
    };
    const uint32_t flags = g.u16(q + kAiReactFlags);
    const uint32_t st = status(g, s.own);
    const double dist = fighter_distance(g);
    const bool blocks_far = (g.u8(s.own + rec::kStatusBits) & kBlocksFar) != 0;
    if (dist > kFar && (flags & kReactFar) == 0 && !blocks_far) {
        choose_again();
    } else if (dist < kFar && (flags & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, 0);
        choose_again();
    } else if (attack_bits(g, s.other) || record_class(g, s.other) == kClassAttacking) {
        choose_again();
    } else if (flags & kReactCounter) {
        drop_and_choose();
    } else if ((st & kStatus31) && status_unanswered(g, s.own, flags)) {
        choose_again();
    } else if (st & kStatus31) {
        // Waiting in a chosen move: nothing.
    } else if (flags & (kReactStatus | kReactDrawn)) {
        drop_and_choose();
    }
}

// (dispatcher's process, record) The power action at a full power gauge, else the battle's default pick.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_70_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    if (power(g, r) < kFullPower)
        call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
    else
        call(rdram, ctx, sym::battle::battle_kind_action_mark, q);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_70,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy70::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x7F4),
    QV_FN(enemy_module_react, 0x130),
    QV_SHARED(enemy_module_spawn_alt, 0x78,
              ::game::enemy_modules::choice_spawn_body_bytes<sym::enemy70::enemy_module_react,
                                                      sym::enemy70::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x29C),
    QV_FN(enemy_module_kind_action, 0x40))
// clang-format on

}  // namespace game::enemy70
