// The enemy behaviour module of game file 98 (fighter kind 286). Out of close
// range it runs at the opponent at full tilt; for 20 frames after the
// opponent was beyond 60 units it walks in at half tilt with Z held, weaving
// up to an eighth of a turn to either side, and it walks at half tilt
// whenever its power is at its maximum. Below 20 units (unless the opponent
// is in a state of index 21 or more) it side-steps instead of running. Within
// 20 units it engages (let go beyond 25): it answers an opening with A at full
// power, presses R on its hits taken modulo 3 (on the second count also
// marking a direction a quarter turn off the opponent in its record), enters
// its move's zone, waits out the busy state and strikes with A facing the
// battle axis. Its choice puts the busy rule first, spends up to 99 emergency
// moves on a low gauge and draws a long-range move 0 to 4 far from the
// opponent; its kind action answers by the power alone.
#include "enemy_modules/template/module_template.h"
#include "sym/enemy_modules.h"

namespace game::enemy98 {

namespace module_98_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 20.0f, kDisengage = 25.0f, kFar = 60.0f, kRunRange = 20.0f;
inline constexpr float kWeave = 1024.0f;
inline constexpr int32_t kHoldFrames = 20;
inline constexpr uint32_t kWaitLength = 10, kTimedPhase = 4, kBusyFrames = 31;
inline constexpr uint32_t kRunningStates = 21;  // opponent state index from which it never side-steps
inline constexpr int32_t kZonePower = 71, kFullPower = 100, kOpeningCount = 11;
inline constexpr uint32_t kReserve = 99, kEmergencyState = 11, kEmergencyMove = 3;
inline constexpr uint32_t kLongState = 19, kLongMoves = 5, kFinishState = 10;
inline constexpr uint32_t kReactBusy = 0x02, kReactBusyHalf = 0x04;
inline constexpr uint32_t kAiHoldTimer = 0x98;  // s16 of the steering process

// Record fields.
inline constexpr uint32_t kBusyBit = 0x80000000u, kBusyHalfBit = 0x10000000u;  // status word bits 31 and 28
inline constexpr uint32_t kOpeningTime = rec::kLyingCounter;                   // s16 of the other record
inline constexpr uint32_t kHitsTaken = rec::kLinksActing;                      // u8, saturating
inline constexpr uint32_t kStepAside = 3;                                      // the record's step request

// Fields of a fighter process and of a process record.
inline constexpr uint32_t kBodyProcess = 0x5C, kMainHandler = 0x1C;

inline uint32_t status(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }
inline bool is_busy(const Guest& g, uint32_t r) { return (status(g, r) & kBusyBit) != 0; }
inline bool busy_half(const Guest& g, uint32_t r) { return (status(g, r) & kBusyHalfBit) != 0; }
inline uint32_t zone_state(const Guest& g, uint32_t r) { return g.u8(r + kStateByte) & 3; }
inline void clear_zone_state(const Guest& g, uint32_t r) { g.w8(r + kStateByte, g.u8(r + kStateByte) & ~3u); }
inline uint32_t attack_field(const Guest& g, uint32_t r) {
    return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) >> rec::kFlagEndPoseShift;
}
inline bool link_running(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags) & rec::kFlagLinkRunning) != 0; }
// The gauge strictly below a fifth of its maximum.
inline bool gauge_below_fifth(const Guest& g, uint32_t r) { return g.s16(r + rec::kHp) < g.s16(r + rec::kHpMax) / 5; }
inline bool at_max_power(const Guest& g, uint32_t r) { return g.s16(r + rec::kPowerMax) == power(g, r); }

inline uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n) & 0xFFFF;
}

// Index (0-37, 255 for none) of the state handler the other fighter's body process runs.
inline uint32_t opponent_state_index(uint8_t* rdram, MipsContext* ctx, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.u32(s.a ? rec::kOpponentFighterPtr : rec::kLivePtr);
    const uint32_t body = g.u32(fighter + kBodyProcess);
    return call(rdram, ctx, sym::battle::battle_kind_list_find, g.u32(body + kMainHandler)) & 0xFF;
}

// Counts the Z timer down by one frame and answers the count it had. The count
// runs on below zero while the opponent stays near, and rests at the bottom of
// its range rather than wrapping round into a hold of 32767 frames.
inline int32_t count_down_timer(const Guest& g, uint32_t steer) {
    const int32_t t = g.s16(steer + kAiHoldTimer);
    if (t > INT16_MIN) g.w16(steer + kAiHoldTimer, static_cast<uint16_t>(t - 1));
    return t;
}

// The gate of this module: the template's, except that leaving the fight also
// lets go of the Z timer.
bool gate(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kAiHoldTimer, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    return phase == kPhaseFight && !busy(g, s.own);
}

void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t index) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if (zone_state(g, s.own) == 2) clear_zone_state(g, s.own);
    const float dist = g.f32(sym::battle_distance);
    if (dist > kFar) g.w16(steer + kAiHoldTimer, kHoldFrames);
    const int32_t t = count_down_timer(g, steer);
    if (t >= 1) {
        // Weaves by the fight clock: a full swing every 512 frames.
        hold(g, s.input, kButtonZ);
        const uint32_t n = g.u32(steer + kAiClock);
        const float a = static_cast<float>(angle_to_opponent(rdram, ctx, steer));
        const float w = kWeave * sin_of(rdram, ctx, (16u * n) & 0xFFFF);
        const float sum = a + w + static_cast<float>(v);
        stick_toward(rdram, ctx, s.input, trunc_to_s32(sum) & 0x1FFF, 0, kHalfTilt);
        return;
    }
    const int32_t heading = angle_to_opponent(rdram, ctx, steer);
    if (index >= kRunningStates || dist > kRunRange)
        stick_toward(rdram, ctx, s.input, heading, v, kFullTilt);
    else
        circle_step(rdram, ctx, steer, s);
    if (at_max_power(g, s.own)) stick_toward(rdram, ctx, s.input, heading, v, kHalfTilt);
}

// Marks a step a quarter turn off the opponent's direction in the own record,
// as an angle of the stick.
void mark_step_aside(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    g.w8(s.own + rec::kGestureState, kStepAside);
    g.w8(s.own + rec::kGestureFrames, 0);
    const uint32_t ax = static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer)) + 0x800;
    const float x = static_cast<float>(static_cast<double>(80.0f * cos_of(rdram, ctx, ax)) / 20.0);
    const uint32_t az = static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer)) + 0x800;
    const float z = static_cast<float>(static_cast<double>(80.0f * sin_of(rdram, ctx, az)) / 20.0);
    const uint32_t a = GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
    g.w16(s.own + rec::kGestureAngle, (a - v) & 0x1FFF);
}

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (is_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kAiMark, 0);
                break;
            }
            switch (g.u8(s.own + kHitsTaken) % 3) {
                case 1:
                    if (p < kFullPower) {
                        call(rdram, ctx, sym::battle::battle_actor_back_off_step, steer, s.input, kTimedPhase);
                    } else {
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiSubstate, 3);
                    }
                    break;
                case 2:
                    if (p >= kFullPower) {
                        press(g, s.input, kButtonR);
                        g.w8(steer + kAiSubstate, 5);
                    } else {
                        circle_step(rdram, ctx, steer, s);
                    }
                    break;
                default:
                    if (p < kZonePower) {
                        circle_step(rdram, ctx, steer, s);
                    } else {
                        move_zone_input(rdram, ctx, s);
                        g.w8(steer + kAiMoveLatch, 1);
                        g.w8(steer + kAiSubstate, 2);
                    }
                    break;
            }
            break;
        case 2:
            if (is_busy(g, s.own)) {
                g.w8(steer + kAiSubstate, 3);
                g.w8(steer + kAiMark, 0);
            }
            if (zone_state(g, s.own) == 2) g.w8(steer + kAiSubstate, 4);
            if (zone_state(g, s.own) == 0) g.w8(steer + kAiSubstate, 1);
            break;
        case 3:
            if (is_busy(g, s.own)) {
                const uint32_t m = g.u8(steer + kAiMark);
                g.w8(steer + kAiMark, m + 1);
                if (m >= kBusyFrames) {
                    g.w8(steer + kAiSubstate, 4);
                    g.w8(steer + kAiMark, 0);
                    break;
                }
            }
            if (!is_busy(g, s.own) && !link_running(g, s.own)) g.w8(steer + kAiSubstate, 1);
            break;
        case 4:
            if (p >= kFullPower && faces_axis(rdram, ctx, steer)) {
                clear_zone_state(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
                if (at_max_power(g, s.own) && !is_busy(g, s.own)) {
                    g.w8(s.own + rec::kActionState, kFinishState);
                    g.w8(s.own + rec::kMoveIndex, draw(rdram, ctx, 2));
                }
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 5:
            g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            mark_step_aside(rdram, ctx, steer, s, v);
            if (!is_busy(g, s.own))
                g.w8(steer + kAiSubstate, 1);
            else if (busy_half(g, s.own))
                g.w8(steer + kAiSubstate, 4);
            break;
        default: break;
    }
}

}  // namespace module_98_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    const uint32_t index = opponent_state_index(rdram, ctx, s);
    if (!gate(g, steer, s)) return;
    if (call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, kWaitLength) != 0) return;

    const float dist = g.f32(sym::battle_distance);
    if (!(dist < kEngage || g.u8(steer + kAiEngaged) == 1)) {
        far_range(rdram, ctx, steer, s, v, index);
        return;
    }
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
    // An opening it cannot sit out: A at full power, nothing else.
    const bool waits = record_class(g, s.other) != kClassAttacking &&
                       (attack_field(g, s.other) == 0 || g.s16(s.other + kOpeningTime) < kOpeningCount);
    if (!waits) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_range(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (is_busy(g, own)) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactBusy);
        const uint32_t mode = draw(rdram, ctx, 2);
        call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, mode);
    } else if (gauge_below_fifth(g, own) && g.u8(q + kAiReserve) != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, kEmergencyMove);
        g.w8(q + kAiReserve, g.u8(q + kAiReserve) - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactLowGauge);
    } else if (attack_field(g, other) != 0) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else if (g.f32(sym::battle_distance) > kRunRange) {
        g.w8(own + rec::kActionState, kLongState);
        g.w8(own + rec::kMoveIndex, draw(rdram, ctx, kLongMoves));
    } else {
        g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
        call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, 1);
    }
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

// (choice process) First run: the emergency reserve, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q, s.own, s.other);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy98::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy98::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy98::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy98::enemy_module_alt_state, true)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    const uint32_t fl = g.u16(q + kAiReactFlags);
    const bool b = is_busy(g, s.own);
    if (b && (fl & kReactBusy) == 0) return again();
    if (b && (fl & kReactBusy) != 0 && busy_half(g, s.own) && (fl & kReactBusyHalf) == 0) return again();
    if (!b && (fl & (kReactBusy | kReactBusyHalf)) != 0) {
        g.w16(q + kAiReactFlags, 0);
        return again();
    }
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (fl & kReactLowGauge) == 0) return again();
    const uint32_t attack = attack_field(g, s.other);
    if (attack != 0 && (fl & kReactCounter) == 0) return again();
    if (attack == 0 && (fl & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        return again();
    }
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 0) {
        g.w8(q + kAiMaskChanged, 0);
        again();
    }
}

// (the dispatcher's process, record) Answers 2 at full power, else 0.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_98_detail;
    Guest g(rdram, ctx);
    g.w8(g.a0() + kKindActionResult, power(g, g.a1()) >= kFullPower ? kResultDefault : kResultNone);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_98,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy98::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x80C),
    QV_FN(enemy_module_react, 0x17C),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x230),
    QV_FN(enemy_module_kind_action, 0x34))
// clang-format on

}  // namespace game::enemy98
