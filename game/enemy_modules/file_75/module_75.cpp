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
#include "enemy_modules/template/module_template.h"
#include "sym/enemy_modules.h"

namespace game::enemy75 {

namespace module_75_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kFullPower = 100, kZonePower = 70, kOpeningCount = 11;
inline constexpr uint32_t kMarkLimit = 20, kStatusState = 2, kFullGaugeState = 10;
inline constexpr uint32_t kButtonB = 0x4000;
inline constexpr uint32_t kCycleCircleMask = 0x20;

// ai_react_flags bits of this module.
inline constexpr uint32_t kReactStatus = 0x02, kReactChosen = 0x04, kReactRow = 0x08;
// Choice process bytes: the kept choice and the one it falls back to.
inline constexpr uint32_t kAiChoiceKept = 0x92, kAiChoiceSpare = 0x93;

// Record fields.
inline constexpr uint32_t kHitCount = 0x2FC;     // u8: hits the fighter has taken
inline constexpr uint32_t kOpeningTime = 0x312;  // s16 of the other record
inline constexpr uint32_t kStatusSet = 0x80000000u, kStatusDown = 0x60000000u, kStatusHalf = 0x10000000u;

inline uint32_t status(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }
inline bool attack_bits(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) != 0; }
inline double distance(const Guest& g) { return g.f32(sym::battle_distance); }
inline void clear_state_bits(const Guest& g, uint32_t r) { g.w8(r + kStateByte, g.u8(r + kStateByte) & 0xFC); }

// The alt wait check: non-zero while the own record's alternative wait state is counted.
inline uint32_t alt_wait_check(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    return call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, n);
}

// The close-range sub-states.
void close_substate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t st = status(g, s.own);
    const bool set = (st & kStatusSet) != 0;
    const int32_t pw = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1: {
            if (set) {
                g.w8(steer + kAiSubstate, 3);
                break;
            }
            const uint32_t h = g.u8(s.own + kHitCount) % 5;
            if (pw < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else if (h == 1 || h == 3) {
                press(g, s.input, kButtonR);
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else {
                move_zone_input(rdram, ctx, s);
                g.w8(steer + kAiMoveLatch, 1);
                g.w8(steer + kAiSubstate, 2);
            }
            break;
        }
        case 2: {
            if (set) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 4);
            }
            const uint32_t c = g.u8(s.own + kStateByte) & 3;
            if (c == 2)
                g.w8(steer + kAiSubstate, 4);
            else if (c == 0)
                g.w8(steer + kAiSubstate, 1);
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
            if ((st & (kStatusSet | kStatusDown)) == 0) g.w8(steer + kAiSubstate, 1);
            break;
        case 4:
            if (pw >= kFullPower && faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                if (!set && g.s16(s.own + rec::kPowerMax) == pw) {
                    g.w8(s.own + rec::kActionState, kFullGaugeState);
                    g.w8(s.own + rec::kMoveIndex, 0);
                }
                g.w8(steer + kAiMoveLatch, 0);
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
    const double d = distance(g);
    if (d < kEngage || g.u8(steer + kAiEngaged) == 1) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiEngaged, 1);
            g.w8(steer + kAiSubstate, 1);
            return;
        }
        if (d > kDisengage) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            return;
        }
        // A plain attack or a long opening: only A at full power.
        if (record_class(g, s.other) == kClassAttacking ||
            (attack_bits(g, s.other) && g.s16(s.other + kOpeningTime) >= kOpeningCount)) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
        close_substate(rdram, ctx, steer, s);
        return;
    }

    // Open range: the 64-frame cycle of the clock.
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u8(s.own + kStateByte) & 3) == 2) clear_state_bits(g, s.own);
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
    const auto draw2 = [&] { return call(rdram, ctx, sym::battle::random_below_u16, 2) & 0xFFFF; };
    if (!attack_bits(g, other)) {
        if (status(g, own) & kStatusSet) {
            g.w8(own + rec::kActionState, kStatusState);
            g.w16(q + kAiReactFlags, kReactStatus);
            call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, 0);
        } else {
            g.w8(own + rec::kActionState, draw2() == 0 ? 0 : 1);
            call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, draw2());
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRow);
    }
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy75::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_75_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy75::enemy_module_react, sym::enemy75::enemy_module_alt_state, false))
        return;
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 0) {
        g.w8(q + kAiMaskChanged, 0);
        react(rdram, ctx, q, s);
        return;
    }
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const uint32_t st = status(g, s.own);
    if (fl & kReactRow) {
        g.w16(q + kAiReactFlags, fl & ~kReactRow);
        react(rdram, ctx, q, s);
    } else if ((st & kStatusSet) && (st & kStatusHalf) == 0 && (fl & kReactStatus) == 0) {
        react(rdram, ctx, q, s);
    } else if ((st & kStatusSet) && (st & kStatusHalf) && (fl & kReactChosen) == 0) {
        react(rdram, ctx, q, s);
    } else if (st & kStatusSet) {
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
    QV_FN(enemy_module_spawn_alt, 0x88),
    QV_FN(enemy_module_alt_state, 0x20C),
    QV_FN(enemy_module_kind_action, 0xC))
// clang-format on

}  // namespace game::enemy75
