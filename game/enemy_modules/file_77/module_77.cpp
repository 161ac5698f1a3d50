// The enemy behaviour module of game file 77 (fighter kind 244). Out of close
// range it walks at the opponent: at half tilt with Z held while the opponent
// is farther than 50 units and for 19 frames after, then at full tilt beyond
// 30 units and at half tilt nearer. In its long-range action state at full
// power it presses A from beyond 30 units while facing the battle axis, and
// its choice process takes that long-range move whenever the opponent is
// beyond 30 units. Within 15 units it engages from half power (let go beyond
// 20): it circles, enters its move's zone, answers every fourth hit it takes
// with R and presses A at full power facing the battle axis.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy77 {

namespace module_77_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 15.0f, kDisengage = 20.0f, kLongRange = 30.0f, kNearChoice = 25.0f, kFar = 50.0f;
inline constexpr uint32_t kWaitLength = 20;
inline constexpr int32_t kEngagePower = 51, kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kStanceFrames = 11;
inline constexpr int32_t kHoldFrames = 20;
inline constexpr uint32_t kLongState = 19, kLongMove = 1, kLongPressState = 12;
inline constexpr uint32_t kReactStatus = kReasonStatus, kReactStatusHalf = kReasonStatusHalf, kReactFar = 0x100;

// Record fields of this module.
inline constexpr uint32_t kKeepsNear = rec::kHoldStrength;  // u8 of the other record
// Choice process bytes: the second is copied into the first when a stance choice ends.
inline constexpr uint32_t kChoiceByte = kAiChoiceByte92, kChoiceByteSaved = kAiChoiceByte93;

// The own record waits (status bit 31).
inline bool status_set(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status_set(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + rec::kActionState) == kLongState) {
                g.w8(steer + kAiSubstate, 4);
            } else if ((g.u8(s.own + kHitsTaken) & 3) == 1) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (power(g, s.own) < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (status_set(g, s.own)) g.w8(steer + kAiSubstate, 3);
            wait_for_zone(g, steer, s, 4);
            break;
        case 3: {
            const uint32_t m = (g.u8(steer + kAiMark) + 1) & 0xFF;
            g.w8(steer + kAiMark, m);
            if (m == kStanceFrames) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kAiMark, 0);
            }
            break;
        }
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) circle_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

}  // namespace module_77_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_77_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float dist = fighter_distance(g);
    const int32_t p = power(g, s.own);
    if ((dist < kEngage || g.u8(steer + kAiEngaged) == 1) && p >= kEngagePower) {
        if (!engage_band(g, steer, dist, kDisengage)) return;
        // Against an attack it cannot sit out, it strikes at full power or waits.
        if (opening(g, s.other)) {
            if (p >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        close_range(rdram, ctx, steer, s);
        return;
    }

    // Open range.
    leave_close_range(g, steer, s);
    if (p >= kFullPower && g.u8(s.own + rec::kActionState) == kLongPressState && faces_axis(rdram, ctx, steer) &&
        dist > kLongRange) {
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        return;
    }
    if (dist > kFar) g.w16(steer + kAiHoldCount, kHoldFrames);
    const int32_t n = count_down_hold(g, steer);
    const int32_t opp = angle_to_opponent(rdram, ctx, steer);
    if (n > 0) {
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, opp, v, kHalfTilt);
    } else {
        stick_toward(rdram, ctx, s.input, opp, v, dist > kLongRange ? kFullTilt : kHalfTilt);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_77_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    } else if (status_set(g, own)) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else if (fighter_distance(g) > kLongRange) {
        g.w8(own + rec::kActionState, kLongState);
        g.w8(own + rec::kMoveIndex, kLongMove);
    } else if (draw(rdram, ctx, 5) < 3) {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 1);
    } else {
        g.w8(own + rec::kActionState, 1);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_77_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy77::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy77::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy77::enemy_module_react, false)) return;
    const float dist = fighter_distance(g);
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const bool attack = attack_bits(g, s.other);
    const bool set = status_set(g, s.own);
    if ((attack && (fl & kReactCounter) == 0) || (set && status_unanswered(g, s.own, fl))) {
        again();
        return;
    }
    if (dist > kLongRange && fl == 0 && g.u8(s.other + kKeepsNear) == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
        return;
    }
    if (dist <= kNearChoice && (fl & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, fl & ~kReactFar);
        again();
        return;
    }
    if (!set && (fl & (kReactStatus | kReactStatusHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kChoiceByte, g.u8(q + kChoiceByteSaved));
        again();
        return;
    }
    if (attack) return;
    if ((fl & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, fl & ~kReactCounter);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_77,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy77::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x63C),
    QV_FN(enemy_module_react, 0x138),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy77::enemy_module_react,
                                                      sym::enemy77::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x27C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy77
