// The enemy behaviour module of game file 92 (fighter kind 328). On first
// contact (nearer than 15 units) it marks its record for the contact stance
// and then backs off along a weaving line with Z held, probing for walls,
// until it is 40 units away; it waits out its cool-down, starts a charge once
// its power reaches 80, waits for full power and strikes with A when it faces
// the battle axis and its charge bits read 2. Its move choice takes action
// state 19 with move 1 or 2 by the other record, or an emergency action while
// its gauge is below a fifth (three a battle).
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy92 {

namespace module_92_detail {

using namespace ::game::enemy_modules;

// Steering process fields of this module.
inline constexpr uint32_t kCoolDown = 0x90;      // u8
inline constexpr uint32_t kState = 0x92;         // u8: 0 back off, 1 start the charge, 2 charging, 3 strike
inline constexpr uint32_t kContactTimer = 0x95;  // u8: frames after a first contact
inline constexpr uint32_t kPhaseCleared = 0x98;  // s16: cleared in the late phases
inline constexpr uint32_t kSpawnCleared = 0xA0;  // u8

inline constexpr float kContact = 15.0f, kBackOff = 40.0f, kWeave = 1024.0f;
inline constexpr uint32_t kContactFrames = 40, kChargeCoolDown = 20, kStrikeCoolDown = 120;
inline constexpr int32_t kChargePower = 80, kFullPower = 100;
inline constexpr uint32_t kStanceContact = 1, kStanceCharging = 5;
inline constexpr uint32_t kChargeBits = 0x18;  // bits 3-4 of the flag word (byte +0x33)
inline constexpr uint32_t kFlagByte3 = rec::kFlags + 3;
inline constexpr uint32_t kLowGaugeState = 11, kLowGaugeMove = 4, kChoiceState = 19;
inline constexpr uint32_t kReserve = 3;

inline uint32_t charge(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags) >> 3) & 3; }

// The steering gate of this module: it acts only while bits 19-20 of its own
// flag word are clear, and also clears its timer word in the late phases.
bool gate(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagEndPoseMask) != 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kPhaseCleared, 0);
        g.w8(steer + kContactTimer, 0);
        g.w8(steer + kState, 0);
    }
    if (phase != kPhaseFight) return false;
    return !busy(g, s.own);
}

// State 0 nearer than 40 units: back away from the opponent, weaving, with Z held.
void back_off(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const int32_t opp = angle_to_opponent(rdram, ctx, steer);
    // A wall on every way out still pushes: straight away from the opponent.
    int32_t heading = (opp + 0x1000 + static_cast<int32_t>(v)) & 0x1FFF;
    if (!wall_blocked(rdram, ctx, s, opp + 0x1000, kBackOff)) {
        const auto a = static_cast<int16_t>(g.u32(steer + kAiClock) * 256u);
        const float w = kWeave * sin_of(rdram, ctx, static_cast<uint32_t>(static_cast<int32_t>(a)));
        heading = trunc_to_s32(w + static_cast<float>(opp + 0x1000) + static_cast<float>(v)) & 0x1FFF;
    } else {
        if (!wall_blocked(rdram, ctx, s, opp + 0x400, kBackOff))
            heading = (opp + static_cast<int32_t>(v) + 0x400) & 0x1FFF;
        if (!wall_blocked(rdram, ctx, s, opp - 0x400, kBackOff))
            heading = (opp + static_cast<int32_t>(v) - 0x400) & 0x1FFF;
    }
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, heading, 0, kHalfTilt);
}

}  // namespace module_92_detail

// (steering process) Clears the action fields and its spare byte, then steers.
void enemy_module_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_92_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    g.w8(steer + kSpawnCleared, 0);
    call(rdram, ctx, sym::process_goto, steer, sym::enemy92::enemy_module_main_state);
}

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_92_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, 10) != 0) return;

    const float d = fighter_distance(g);
    if (d < kContact && g.u8(steer + kContactTimer) == 0) {
        g.w8(s.own + rec::kSpecialStance, kStanceContact);
        g.w8(s.own + kFlagByte3, g.u8(s.own + kFlagByte3) & ~kChargeBits);
        g.w8(steer + kState, 0);
        g.w8(steer + kContactTimer, kContactFrames);
        return;
    }
    if (g.u8(steer + kContactTimer) != 0) g.w8(steer + kContactTimer, g.u8(steer + kContactTimer) - 1);

    const uint32_t cool = g.u8(steer + kCoolDown);
    switch (g.u8(steer + kState)) {
        case 0:
            g.w8(s.own + rec::kSpecialStance, 0);
            if (d >= kBackOff) {
                if (cool == 0)
                    g.w8(steer + kState, 1);
                else
                    g.w8(steer + kCoolDown, cool - 1);
            } else {
                back_off(rdram, ctx, steer, s, v);
            }
            break;
        case 1:
            if (power(g, s.own) >= kChargePower) {
                g.w8(steer + kContactTimer, 0);
                g.w8(s.own + rec::kSpecialStance, kStanceCharging);
                g.w8(steer + kCoolDown, kChargeCoolDown);
                g.w8(steer + kState, 2);
            }
            break;
        case 2:
            if (power(g, s.own) >= kFullPower && cool == 0) {
                g.w8(steer + kState, 3);
            } else if (charge(g, s.own) == 0 && g.u8(s.own + rec::kSpecialStance) == 0) {
                g.w8(steer + kState, 0);
            } else if (cool != 0) {
                g.w8(steer + kCoolDown, cool - 1);
            }
            break;
        case 3:
            if (faces_axis(rdram, ctx, steer) && charge(g, s.own) == 2) {
                press(g, s.input, kButtonA);
                g.w8(steer + kCoolDown, kStrikeCoolDown);
                g.w8(steer + kAiMoveLatch, 0);
                g.w8(s.own + kFlagByte3, g.u8(s.own + kFlagByte3) | kChargeBits);
            }
            break;
        default: break;
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_92_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && reserve != 0 && charge(g, own) == 0) {
        g.w8(own + rec::kActionState, kLowGaugeState);
        g.w8(own + rec::kMoveIndex, kLowGaugeMove);
        g.w8(q + kAiReserve, reserve - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactLowGauge);
    } else {
        g.w8(own + rec::kActionState, kChoiceState);
        const uint32_t r = draw(rdram, ctx, 5);
        uint32_t move = 0;
        if (r == 0 && g.u8(other + rec::kEffectStanceCountdown) == 0) move = 1;
        if (r == 1 && g.u16(other + rec::kStatusCounter) == 0) move = 2;
        g.w8(own + rec::kMoveIndex, move);
    }
    note_choice(g, q, own);
}

// (choice process) First run: three emergency actions, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_92_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy92::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy92::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_92_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy92::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy92::enemy_module_alt_state, false)) return;
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (g.u16(q + kAiReactFlags) & kReactLowGauge) == 0 &&
        charge(g, s.own) == 0) {
        call(rdram, ctx, react, q, s.own, s.other);
        return;
    }
    chose_on_mask_refresh_nonzero(rdram, ctx, q, s, react, false);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_92,
    QV_FN(enemy_module_spawn, 0x38),
    QV_FN(enemy_module_main_state, 0x638),
    QV_FN(enemy_module_react, 0x110),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x15C),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy92
