// The enemy behaviour module of game file 76 (fighter kind 243), a ranged
// fighter. Beyond 30 units it presses A from afar at full power unless its
// record forbids the long-range attack, and its choice process then takes the
// long-range move; otherwise it walks at the opponent at half tilt. Short of
// full power it answers an opponent closer than 25 units with a directional
// command away from it. At full power it fights at close range (below 25
// units, let go beyond 30): it enters its move's zone, waits out the stance
// and presses A facing the battle axis, marking its record as it does.
#include "enemy_modules/template/module_template.h"
#include "sym/enemy_modules.h"

namespace game::enemy76 {

namespace module_76_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 25.0f, kDisengage = 30.0f;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kFullPower = 100, kZonePower = 71, kGuardLimit = 11;
inline constexpr uint32_t kStanceFrames = 31;  // the mark read before the 32nd frame
inline constexpr uint32_t kFarState = 11, kFarMove = 30;
inline constexpr uint32_t kReactStatus = 0x02, kReactStatusHalf = 0x04, kReactFar = 0x100;

// The directional command: the stick the fighter's gesture code would see at full tilt.
inline constexpr uint32_t kCommandGo = 3;
inline constexpr float kCommandTilt = 80.0f;
inline constexpr double kCommandScale = 20.0;

// Record fields of this module.
inline constexpr uint32_t kNoFarAttack = 0x01;          // bit of the own status bits byte
inline constexpr uint32_t kPressMark = 0x391;           // u8: 1 with the close-range press
inline constexpr uint32_t kGuard = rec::kLyingCounter;  // s16 of the other record
inline constexpr uint32_t kStatusSet = 0x80000000u;     // bit 31 of the status word
inline constexpr uint32_t kStatusHalf = 0x10000000u;    // bit 28 of the status word

inline uint32_t status_word(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }
inline bool status_set(const Guest& g, uint32_t r) { return (status_word(g, r) & kStatusSet) != 0; }
// Bits 19 and 20 of a record's flag word: non-zero while it attacks.
inline uint32_t attack_field(const Guest& g, uint32_t r) {
    return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) >> rec::kFlagEndPoseShift;
}
inline uint32_t stance_c(const Guest& g, uint32_t r) { return g.u8(r + kStateByte) & 3; }
inline void clear_c(const Guest& g, uint32_t r) { g.w8(r + kStateByte, g.u8(r + kStateByte) & ~3u); }
inline bool far_attack_allowed(const Guest& g, uint32_t r) { return (g.u8(r + rec::kStatusBits) & kNoFarAttack) == 0; }

// The alt wait check: true while the own record's stance wait runs (R pressed at its end).
inline bool alt_waiting(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    return call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, n) != 0;
}

inline void choose(uint8_t* rdram, MipsContext* ctx, uint32_t q, uint32_t own, uint32_t mode) {
    call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, mode);
}
inline uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n) & 0xFFFF;
}

// Makes the fighter act as on a stick gesture pointing away from the opponent.
void directional_command(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    g.w8(s.own + rec::kGestureState, kCommandGo);
    g.w8(s.own + rec::kGestureFrames, 0);
    const uint32_t a = static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer) + 0x1000);
    const float x = kCommandTilt * cos_of(rdram, ctx, a);
    const float z = kCommandTilt * sin_of(rdram, ctx, a);
    const float cx = static_cast<float>(static_cast<double>(x) / kCommandScale);
    const float cz = static_cast<float>(static_cast<double>(z) / kCommandScale);
    const uint32_t t = GuestCall(rdram, ctx).f12(cx).f14(cz).call(sym::angle_atan2).v0();
    g.w16(s.own + rec::kGestureAngle, static_cast<uint16_t>((t - v) & 0x1FFF));
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status_set(g, s.own)) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (power(g, s.own) < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else {
                move_zone_input(rdram, ctx, s);
                g.w8(steer + kAiMoveLatch, 1);
                g.w8(steer + kAiSubstate, 2);
            }
            break;
        case 2: {
            if (status_set(g, s.own)) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            }
            const uint32_t c = stance_c(g, s.own);
            if (c == 2) g.w8(steer + kAiSubstate, 4);
            if (c == 0) g.w8(steer + kAiSubstate, 1);
            break;
        }
        case 3:
            if (status_set(g, s.own)) {
                const uint32_t m = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, m + 1);
                if (m == kStanceFrames) {
                    g.w8(steer + kAiSubstate, 4);
                    g.w8(steer + kAiMark, 0);
                }
            } else {
                g.w8(steer + kAiSubstate, 1);
            }
            break;
        case 4:
            if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
                g.w8(s.own + kPressMark, 1);
                clear_c(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

}  // namespace module_76_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_waiting(rdram, ctx, steer, s, kWaitLength)) return;

    const float dist = g.f32(sym::battle_distance);
    const int32_t p = power(g, s.own);
    if ((dist < kEngage || g.u8(steer + kAiEngaged) == 1) && p >= kFullPower) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiEngaged, 1);
            g.w8(steer + kAiSubstate, 1);
            return;
        }
        if (dist > kDisengage) {
            g.w8(steer + kAiSubstate, 0);
            g.w8(steer + kAiEngaged, 0);
            return;
        }
        if (dist < kEngage) {
            // Against an attack it cannot sit out, it strikes at once.
            const uint32_t cls = record_class(g, s.other);
            const bool waits = cls != kClassAttacking && (attack_field(g, s.other) == 0 ||
                                                          (g.s16(s.other + kGuard) < kGuardLimit && cls != kClassIdle));
            if (!waits) {
                press(g, s.input, kButtonA);
                return;
            }
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
        close_range(rdram, ctx, steer, s);
        return;
    }

    // Open range.
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if (stance_c(g, s.own) == 2) clear_c(g, s.own);
    if (dist > kDisengage) {
        if (far_attack_allowed(g, s.own) && p >= kFullPower) {
            press(g, s.input, kButtonA);
            return;
        }
    } else if (p < kFullPower) {
        if (dist < kEngage) directional_command(rdram, ctx, steer, s, v);
        return;
    }
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_field(g, other) == 0) {
        if (status_set(g, own)) {
            g.w8(own + rec::kActionState, 2);
            g.w16(q + kAiReactFlags, kReactStatus);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else if (g.f32(sym::battle_distance) > kDisengage && far_attack_allowed(g, own)) {
            g.w8(own + rec::kActionState, kFarState);
            g.w8(own + rec::kMoveIndex, kFarMove);
            g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactFar);
        } else {
            g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
            choose(rdram, ctx, q, own, 1);
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    }
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    call(rdram, ctx, sym::enemy76::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy76::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_76_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy76::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy76::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 0) {
        g.w8(q + kAiMaskChanged, 0);
        again();
        return;
    }
    const float dist = g.f32(sym::battle_distance);
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const uint32_t o = status_word(g, s.own);
    const uint32_t attack = attack_field(g, s.other);
    if (dist > kDisengage) {
        if ((fl & kReactFar) == 0 && far_attack_allowed(g, s.own)) {
            again();
            return;
        }
    } else if (dist < kDisengage && (fl & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
        return;
    }
    const bool set = (o & kStatusSet) != 0, half = (o & kStatusHalf) != 0;
    if ((attack != 0 && (fl & kReactCounter) == 0) || (set && !half && (fl & kReactStatus) == 0) ||
        (set && half && (fl & kReactStatusHalf) == 0)) {
        again();
        return;
    }
    if (attack == 0 && (fl & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
        return;
    }
    if (set) return;
    if ((fl & (kReactStatus | kReactStatusHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_76,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy76::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x5E4),
    QV_FN(enemy_module_react, 0x130),
    QV_FN(enemy_module_spawn_alt, 0x88),
    QV_FN(enemy_module_alt_state, 0x26C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy76
