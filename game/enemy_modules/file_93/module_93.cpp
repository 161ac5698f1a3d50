// The enemy behaviour module of game file 93 (fighter kind 329). Beyond 30
// units on the ground it runs at the opponent (at full tilt for 20 frames
// after it was near, then at half tilt with Z held); within 30 it side-steps a
// quarter turn around the opponent (straight at it on every tenth frame beyond
// 14 units and whenever it has full power), looking 20 units ahead for walls,
// and presses B in the last fifteen frames of every 256. Below 20 units with
// 70 power it closes in and starts its combo: R on every third strike, else
// its move's zone input, then the strike, which aims a quarter-turn step while
// its record asks for one, presses A by its status and power, and follows up
// with A or R by its status. Its choice spends three emergency actions below a
// fifth of its gauge, answers the opponent's attack bits with a row move and
// its own status with action state 2, and otherwise draws action state 0, 1,
// 2 or 10.
#include "enemy_modules/template/module_template.h"
#include "sym/enemy_modules.h"

namespace game::enemy93 {

namespace module_93_detail {

using namespace ::game::enemy_modules;

inline constexpr float kNear = 20.0f, kRunRange = 30.0f, kStrikeRange = 25.0f, kStepRange = 14.0f;
inline constexpr float kProbe = 20.0f, kQuarterTurn = 2048.0f, kAimLength = 80.0f;
inline constexpr double kAimScale = 20.0;
inline constexpr int32_t kZonePower = 70, kFullPower = 100, kOpeningCount = 11;
inline constexpr uint32_t kWaitLength = 10, kCoolDown = 20, kRunFrames = 20;
inline constexpr uint32_t kButtonB = 0x4000;
inline constexpr uint32_t kBPressFirst = 0xF1, kBPressLast = 0xFF;  // low byte of the frame counter
inline constexpr uint32_t kStatusState = 2, kFinishState = 10, kLowGaugeState = 11, kLowGaugeMove = 1;
inline constexpr uint32_t kReserve = 3;

// Steering process fields of this module.
inline constexpr uint32_t kAiCoolDown = 0x90;    // u8: frames before the strike may press A
inline constexpr uint32_t kAiStickAngle = 0x96;  // s16: stick angle of the near side step (V included)
inline constexpr uint32_t kAiRunFrames = 0x98;   // s16: full-tilt frames left on the way in
inline constexpr uint32_t kAiStrikes = 0x9A;     // s16: A presses of the strike

// Choice process flag bits of this module.
inline constexpr uint32_t kReactStatus = 0x0002, kReactChosen = 0x0004, kReactRow = 0x0008;

// Record fields.
inline constexpr uint32_t kOpeningTime = 0x312;  // s16 of the other record
inline constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
inline constexpr uint32_t kStatusStepShift = 26;  // bits 26-27
inline constexpr uint32_t kStepRequest = 3;

inline float ground_distance(const Guest& g) { return g.f32(sym::battle_distance_xz); }
inline uint32_t status(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }
inline uint32_t status_step(uint32_t st) { return (st >> kStatusStepShift) & 3; }
inline uint32_t state_bits(const Guest& g, uint32_t r) { return g.u8(r + kStateByte) & 3; }
inline void clear_state_bits(const Guest& g, uint32_t r) { g.w8(r + kStateByte, g.u8(r + kStateByte) & 0xFC); }
// The gauge strictly below a fifth of its maximum.
inline bool below_fifth(const Guest& g, uint32_t r) { return g.s16(r + rec::kHp) < g.s16(r + rec::kHpMax) / 5; }
// The opponent shows an opening: attack bits held 11 or more, or class 2.
inline bool opening(const Guest& g, uint32_t other) {
    return ((g.u32(other + rec::kFlags) & rec::kFlagEndPoseMask) != 0 &&
            g.s16(other + kOpeningTime) >= kOpeningCount) ||
           record_class(g, other) == kClassAttacking;
}
inline void set_state(const Guest& g, uint32_t steer, uint32_t state) { g.w8(steer + kAiSubstate, state); }
inline void count_strike(const Guest& g, uint32_t steer) {
    g.w16(steer + kAiStrikes, static_cast<uint16_t>(g.s16(steer + kAiStrikes) + 1));
}

// Positioning of state 0: runs in from beyond 30 units, side-steps within.
void position(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    set_state(g, steer, 0);
    if (ground_distance(g) > kRunRange) {
        const int32_t ang = angle_to_opponent(rdram, ctx, steer);
        const int32_t run = g.s16(steer + kAiRunFrames);
        if (run == 0) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, ang, v, kHalfTilt);
        } else {
            stick_toward(rdram, ctx, s.input, ang, v, kFullTilt);
            g.w16(steer + kAiRunFrames, static_cast<uint16_t>(run - 1));
        }
        return;
    }
    g.w16(steer + kAiRunFrames, kRunFrames);
    const uint32_t frame = g.u16(rec::kFrameCounter);
    // Straight at the opponent on every tenth frame beyond 14 units or at full power, else a quarter turn aside.
    const bool straight = (ground_distance(g) > kStepRange && frame % 10 == 0) || power(g, s.own) >= kFullPower;
    const float step = (straight ? 0.0f : 1.0f) * kQuarterTurn;
    const float ang = static_cast<float>(angle_to_opponent(rdram, ctx, steer));
    const float candidate = (frame & 0x100) == 0 ? ang - step : ang + step;
    // A wall ahead leaves the stick angle of the last open step in place.
    if (!wall_blocked(rdram, ctx, s, trunc_to_s32(candidate), kProbe))
        g.w16(steer + kAiStickAngle, static_cast<uint16_t>(trunc_to_s32(candidate + static_cast<float>(v)) & 0x1FFF));
    const uint32_t low = frame & 0xFF;
    if (low >= kBPressFirst && low <= kBPressLast)
        press(g, s.input, kButtonB);
    else
        stick_toward(rdram, ctx, s.input, g.s16(steer + kAiStickAngle), 0, kFullTilt);
}

// State 0: close in below 20 units with 70 power, else keep position.
void approach(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    if (g.u8(steer + kAiMoveLatch) == 1) g.w8(steer + kAiMoveLatch, 2);
    if (power(g, s.own) < kZonePower || ground_distance(g) >= kNear) {
        position(rdram, ctx, steer, s, v);
    } else if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    } else {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        set_state(g, steer, 1);
        g.w8(steer + kAiCoolDown, 0);
    }
    if (state_bits(g, s.own) == 2) clear_state_bits(g, s.own);
}

// State 1: R on every third strike, the move's zone, or straight to the strike.
void choose_zone(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (status(g, s.own) & kStatusSet) {
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.s16(steer + kAiStrikes) % 3 == 2) {
        press(g, s.input, kButtonR);
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    } else if (g.u8(steer + kAiMoveLatch) == 2 || g.u8(s.own + rec::kActionState) == kStatusState) {
        set_state(g, steer, 3);
    } else {
        move_zone_input(rdram, ctx, s);
        g.w8(steer + kAiMoveLatch, 1);
        set_state(g, steer, 2);
    }
}

// State 2: waits for the move to be ready.
void wait_ready(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    if (status(g, s.own) & kStatusSet) {
        g.w8(steer + kAiCoolDown, kCoolDown);
        set_state(g, steer, 3);
    }
    if (state_bits(g, s.own) == 2) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        set_state(g, steer, 3);
    }
    if (state_bits(g, s.own) == 0) set_state(g, steer, 1);
}

// State 3: the step aim, the strike by status and power, and the follow-ups.
void strike(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (ground_distance(g) > kStrikeRange) {
        set_state(g, steer, 0);
        return;
    }
    uint32_t u = status(g, s.own);
    if ((u & kStatusSet) && !(u & kStatusHalf) && status_step(u) == 1) {
        g.w8(s.own + rec::kGestureState, kStepRequest);
        g.w8(s.own + rec::kGestureFrames, 0);
        const auto theta = static_cast<int16_t>(angle_to_opponent(rdram, ctx, steer) + 0x800);
        const auto t = static_cast<uint32_t>(static_cast<int32_t>(theta));
        const auto x = static_cast<float>(static_cast<double>(kAimLength * cos_of(rdram, ctx, t)) / kAimScale);
        const auto z = static_cast<float>(static_cast<double>(kAimLength * sin_of(rdram, ctx, t)) / kAimScale);
        const uint32_t aim = GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
        g.w16(s.own + rec::kGestureAngle, static_cast<uint16_t>(aim));
        return;
    }
    uint32_t c = g.u8(steer + kAiCoolDown);
    const int32_t p = power(g, s.own);
    const uint32_t act = g.u8(s.own + rec::kActionState);
    bool hit = !(u & kStatusSet) && faces_axis(rdram, ctx, steer) && p >= kFullPower && c == 0 && act != kFinishState;
    if (!hit && (u & kStatusSet) && !(u & kStatusHalf)) {
        hit = p >= kFullPower && c == 0;
    } else if (!hit) {
        hit = act == kFinishState && g.s16(s.own + rec::kPowerMax) == p && faces_axis(rdram, ctx, steer);
    }
    if (hit) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        g.w8(s.own + rec::kSettleCleared1, 1);
        count_strike(g, steer);
    }
    u = status(g, s.own);
    c = g.u8(steer + kAiCoolDown);
    if ((u & kStatusSet) && (u & kStatusHalf) && status_step(u) == 1 && c == 0) {
        press(g, s.input, kButtonA);
        g.w8(steer + kAiMoveLatch, 0);
        count_strike(g, steer);
    }
    u = status(g, s.own);
    c = g.u8(steer + kAiCoolDown);
    if ((u & kStatusSet) && (u & kStatusHalf) && status_step(u) == 2 && c == 0) press(g, s.input, kButtonR);
    if (c != 0) g.w8(steer + kAiCoolDown, c - 1);
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy93::enemy_module_react, q, s.own, s.other);
}
inline void choose(uint8_t* rdram, MipsContext* ctx, uint32_t q, uint32_t own, uint32_t variant) {
    call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, variant);
}
inline uint32_t coin(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::battle::random_below_u16, 2) & 0xFFFF;
}

}  // namespace module_93_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, kWaitLength) != 0) return;
    switch (g.u8(steer + kAiSubstate)) {
        case 0: approach(rdram, ctx, steer, s, v); break;
        case 1: choose_zone(rdram, ctx, steer, s); break;
        case 2: wait_ready(rdram, ctx, steer, s, v); break;
        case 3: strike(rdram, ctx, steer, s); break;
        default: break;
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (below_fifth(g, own) && reserve != 0) {
        g.w8(own + rec::kActionState, kLowGaugeState);
        g.w8(own + rec::kMoveIndex, kLowGaugeMove);
        g.w8(q + kAiReserve, reserve - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactLowGauge);
    } else if ((g.u32(other + rec::kFlags) & rec::kFlagEndPoseMask) != 0) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRow);
    } else if (status(g, own) & kStatusSet) {
        g.w8(own + rec::kActionState, kStatusState);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactStatus);
        const uint32_t variant = g.s16(other + rec::kHp) < kFullPower ? 2u : coin(rdram, ctx);
        choose(rdram, ctx, q, own, variant);
    } else {
        switch (call(rdram, ctx, sym::random_below, 6)) {
            case 0:
            case 1:
                g.w8(own + rec::kActionState, 0);
                choose(rdram, ctx, q, own, 1);
                g.w8(q + kAiSubstate, 0);
                break;
            case 2:
            case 3:
                g.w8(own + rec::kActionState, 1);
                choose(rdram, ctx, q, own, coin(rdram, ctx));
                g.w8(q + kAiSubstate, 1);
                break;
            case 4:
                g.w8(own + rec::kActionState, kFinishState);
                g.w8(own + rec::kMoveIndex, 0);
                g.w8(q + kAiSubstate, 2);
                break;
            case 5:
                g.w8(own + rec::kActionState, kStatusState);
                choose(rdram, ctx, q, own, coin(rdram, ctx));
                g.w8(q + kAiSubstate, 3);
                break;
            default: break;
        }
    }
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

// (choice process) First run: three emergency actions, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    g.w8(q + kAiReserve, kReserve);
    react(rdram, ctx, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy93::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_93_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy93::enemy_module_react, sym::enemy93::enemy_module_alt_state, false))
        return;
    if (below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (g.u16(q + kAiReactFlags) & kReactLowGauge) == 0) {
        react(rdram, ctx, q, s);
        return;
    }
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 0) {
        g.w8(q + kAiMaskChanged, 0);
        react(rdram, ctx, q, s);
        return;
    }
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t m = g.u16(q + kAiReactFlags);
    if (m & kReactRow) {
        g.w16(q + kAiReactFlags, m & ~kReactRow);
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t st = status(g, s.own);
    if (st & kStatusSet) {
        const bool half = (st & kStatusHalf) != 0;
        if ((!half && (m & kReactStatus) == 0) || (half && (m & kReactChosen) == 0)) react(rdram, ctx, q, s);
        return;
    }
    if ((m & (kReactStatus | kReactChosen)) == 0) return;
    g.w16(q + kAiReactFlags, 0);
    react(rdram, ctx, q, s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_93,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy93::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0xB08),
    QV_FN(enemy_module_react, 0x1D8),
    QV_FN(enemy_module_spawn_alt, 0x80),
    QV_FN(enemy_module_alt_state, 0x24C),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy93
