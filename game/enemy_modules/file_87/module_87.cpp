// The enemy behaviour module of game file 87 (fighter kind 323). Out of close
// range it walks at the opponent with Z held for 30 frames after the opponent
// was farther than 60 units, pressing A instead while it faces the battle axis
// at full power; within 60 it then moves by a fixed stick pattern paced by its
// fight clock. Below 20 units it engages (until beyond 25): it answers an
// attacking opponent with A at full power, opens with A from action state 2
// or with its move's zone from power 71, waits out its status, sidesteps aimed
// a quarter turn off the opponent after a long wait, and follows up with A
// facing the axis, turning to action state 10 when its gauge is full after six
// hits taken. Its move choice spends up to five lunges on a gauge below a
// fifth, lunges with move 32 from beyond 25 and counters an attack with a row
// entry. Its kind action gives no answer inside 15 units.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy87 {

namespace module_87_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 20.0f, kDisengage = 25.0f, kFar = 60.0f, kKindActionRange = 15.0f;
inline constexpr uint32_t kWaitLength = 10, kCircleMask = 4;
inline constexpr int16_t kRunFrames = 30;
inline constexpr int32_t kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kLongWait = 31;   // frames counted in sub-state 3 before the sidestep
inline constexpr int32_t kLateAnswer = 11;  // the other record's +0x312 from which its attack bits are answered
inline constexpr uint32_t kWaitState = 2, kSpecialState = 10, kSpecialHits = 6;
inline constexpr uint32_t kLunges = 5, kLungeState = 11, kLungeMove = 3, kFarLungeMove = 32;

// Steering process work area.
inline constexpr uint32_t kAiFollowUps = 0x98;  // s16: A presses of the follow-up
inline constexpr uint32_t kAiRunTimer = 0x9A;   // s16: frames of the Z walk left
// Choice process work area.
inline constexpr uint32_t kAiHeld = 0x98;  // s16, 0 from the first choice on
// Choice flags of this module beside the template's 0x20 and 0x08.
inline constexpr uint32_t kReactBusy = 0x02, kReactBusyHalf = 0x04, kReactFar = 0x100;

// Record fields: the status word (bit 31 busy, bit 28 its second half).
inline constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;

// The slowed status keeps the fighter from its far moves.
inline bool slowed(const Guest& g, uint32_t r) { return (g.u8(r + rec::kStatusBits) & rec::kStatusRateDown) != 0; }

inline void push(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, int32_t offset, float m) {
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer) + offset, v, m);
}

// The pattern within 60 units, by the low byte of the fight clock: an offset
// from the line to the opponent, or -1 for no stick.
inline int32_t pattern_offset(uint32_t l) {
    if (l < 0x20) return 0x800;
    if (l < 0x40) return -1;
    if (l < 0x80) return 0x1800;
    if (l < 0xA0) return 0x800;
    if (l < 0xC0) return -1;
    if (l < 0xE0) return 0;
    return -1;
}

// Open range: the clock's pattern within 60 units, else the Z walk or a far A.
void open_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    const double d = fighter_distance(g);
    if (d <= kFar && g.s16(steer + kAiRunTimer) == 0) {
        const int32_t offset = pattern_offset(g.u8(steer + kAiClockLow));
        if (offset >= 0) push(rdram, ctx, steer, s, v, offset, kFullTilt);
        return;
    }
    g.w16(steer + kAiRunTimer, static_cast<uint16_t>(d > kFar ? kRunFrames : g.s16(steer + kAiRunTimer) - 1));
    if (!slowed(g, s.own) && power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
        press(g, s.input, kButtonA);
        return;
    }
    hold(g, s.input, kButtonZ);
    push(rdram, ctx, steer, s, v, 0, kHalfTilt);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    const bool busy_now = (st & kBusy) != 0;
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (busy_now) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (g.u8(s.own + rec::kActionState) == kWaitState) {
                if (power(g, s.own) >= kFullPower) {
                    press(g, s.input, kButtonA);
                    g.w8(steer + kAiMark, 0);
                    g.w8(steer + kAiSubstate, 3);
                } else {
                    call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMask);
                }
            } else if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kCircleMask);
            }
            break;
        case 2:
            if (busy_now) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else {
                wait_for_zone(g, steer, s, 4);
            }
            break;
        case 3: wait_out_status(g, steer, s, kLongWait, 5); break;
        case 4:
            if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) && !busy(g, s.own)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                if (g.s16(s.own + rec::kPowerMax) == g.s16(s.own + rec::kPower) &&
                    g.u8(s.own + rec::kLinksActing) >= kSpecialHits && !busy_now) {
                    g.w8(s.own + rec::kActionState, kSpecialState);
                    g.w8(s.own + rec::kMoveIndex,
                         static_cast<uint8_t>(call(rdram, ctx, sym::battle::random_below_u16, 2)));
                }
                g.w8(steer + kAiMoveLatch, 0);
                g.w16(steer + kAiFollowUps, static_cast<uint16_t>(g.s16(steer + kAiFollowUps) + 1));
            }
            break;
        case 5:
            g.w8(steer + kAiMark, static_cast<uint8_t>(g.u8(steer + kAiMark) + 1));
            aim_aside(rdram, ctx, steer, s, v);
            if (!busy_now)
                g.w8(steer + kAiSubstate, 1);
            else if (st & kBusyHalf)
                g.w8(steer + kAiSubstate, 4);
            break;
        default: break;
    }
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy87::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_87_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_87_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const double d = fighter_distance(g);
    if (d >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        open_range(rdram, ctx, steer, s, v);
        return;
    }
    if (!engage_band(g, steer, d, kDisengage)) return;
    const uint32_t p = record_class(g, s.other);
    const bool r = attack_bits(g, s.other);
    const bool run = p != kClassAttacking && (!r || (g.s16(s.other + kOpeningTime) < kLateAnswer && p != kClassIdle));
    if (!run) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_87_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    auto add_flags = [&](uint32_t f) { g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | f); };
    auto set_state = [&](uint32_t st) { g.w8(own + rec::kActionState, st); };
    const uint32_t lunges = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && lunges != 0) {
        set_state(kLungeState);
        g.w8(own + rec::kMoveIndex, kLungeMove);
        g.w8(q + kAiReserve, lunges - 1);
        add_flags(kReactLowGauge);
    } else if (fighter_distance(g) > kDisengage && !slowed(g, own)) {
        set_state(kLungeState);
        g.w8(own + rec::kMoveIndex, kFarLungeMove);
        add_flags(kReactFar);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        add_flags(kReactCounter);
    } else if (status(g, own) & kBusy) {
        set_state(2);
        add_flags(kReactBusy);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else {
        switch (draw(rdram, ctx, 3)) {
            case 0:
                set_state(0);
                choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
                break;
            case 1:
                set_state(1);
                choose(rdram, ctx, q, own, 1);
                break;
            case 2:
                set_state(2);
                choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
                break;
            default: break;
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: five lunges, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_87_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiReserve, kLunges);
    g.w16(q + kAiHeld, 0);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy87::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_87_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy87::enemy_module_react, sym::enemy87::enemy_module_alt_state, false))
        return;
    auto restore_and_react = [&] {
        g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux));
        react(rdram, ctx, q, s);
    };
    const uint32_t f0 = g.u16(q + kAiReactFlags);
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (f0 & kReactLowGauge) == 0) {
        react(rdram, ctx, q, s);
        return;
    }
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, sym::enemy87::enemy_module_react)) return;
    const double d = fighter_distance(g);
    if (d > kDisengage && g.s16(q + kAiHeld) == 0 && g.u16(q + kAiReactFlags) == 0 && !slowed(g, s.own)) {
        react(rdram, ctx, q, s);
        return;
    }
    if (d <= kEngage && (g.u16(q + kAiReactFlags) & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) & ~kReactFar);
        react(rdram, ctx, q, s);
        return;
    }
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t f = g.u16(q + kAiReactFlags);
    const uint32_t w = status(g, s.own);
    const bool busy_now = (w & kBusy) != 0, half = (w & kBusyHalf) != 0;
    if (f & kReactCounter) {
        g.w16(q + kAiReactFlags, f & ~kReactCounter);
        restore_and_react();
    } else if ((busy_now && !half && (f & kReactBusy) == 0) || (busy_now && half && (f & kReactBusyHalf) == 0)) {
        react(rdram, ctx, q, s);
    } else if (busy_now) {
        // Nothing while the status lasts.
    } else if (f & (kReactBusy | kReactBusyHalf)) {
        g.w16(q + kAiReactFlags, 0);
        restore_and_react();
    }
}

// (battle command process, record) The kind's answer: none inside 15 units, else the default pick.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_87_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    if (fighter_distance(g) < kKindActionRange)
        g.w8(q + kKindActionResult, kResultNone);
    else
        call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_87,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy87::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x8AC),
    QV_FN(enemy_module_react, 0x1D4),
    QV_FN(enemy_module_spawn_alt, 0x84),
    QV_FN(enemy_module_alt_state, 0x2DC),
    QV_FN(enemy_module_kind_action, 0x4C))
// clang-format on

}  // namespace game::enemy87
