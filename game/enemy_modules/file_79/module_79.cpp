// The enemy behaviour module of game file 79 (fighter kind 249). It closes in
// on the opponent, walking with Z held beyond its approach distance and for
// 14 frames after, then pushing the stick at full tilt only at full power.
// Within 15 units it engages (letting go beyond 20): short of full power it
// asks its record for a step away from the opponent and rests 30 frames;
// otherwise it answers an attacking opponent with A at full power, presses A
// facing the axis after its move choice took action state 2, and runs its
// combo: aim a move zone with L and a C button from power 70 (at full power
// with its record's stance bits clear it instead raises the record's special
// action flag and lets go), wait for the zone or a 22-frame count, then press
// A facing the axis, circling meanwhile. Its
// move choice cycles through action states 1, 2, 1, 1; its kind action picks
// a direction by the opponent's part damage.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy79 {

namespace module_79_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 15.0f, kDisengage = 20.0f;
inline constexpr uint32_t kWaitLength = 10, kWalkFrames = 15, kStepRest = 30, kZoneWait = 21;
inline constexpr int32_t kZonePower = 70, kFullPower = 100;
inline constexpr uint32_t kStanceGauge = 50;

// Steering process fields of this module.
inline constexpr uint32_t kZoneCount = kAiMark;  // u8: frames waited in combo step 3
inline constexpr uint32_t kTimer = 0x98;         // s16: walk frames left, or the rest after a step
// The choice process's previous cycle value, read by the steering process.
inline constexpr uint32_t kChoicePrevious = kAiSubstateAux;

// Choice flags of this module.
inline constexpr uint32_t kReactStatus = 0x0002, kReactStatusHalf = 0x0004, kReactRandom = 0x0008;

// Record fields: the special stance bits 3-4 of the flag word (bits 3-4 of its
// byte +0x33), the stance flag and the gauge set with it.
inline constexpr uint32_t kSpecialBits = rec::kFlagSpecialStanceMask;
inline constexpr uint32_t kFlagsLowByte = 0x33;
inline constexpr uint32_t kStanceFlag = rec::kSpecialStance;  // u8
inline constexpr uint32_t kStanceGaugeField = 0x44;           // u16

inline uint32_t special_bits(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags) & kSpecialBits; }
inline bool status_set(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// Asks the own record for a step away from the opponent: the stick gesture of
// a full-tilt push away from it.
void step_away(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    stick_gesture(rdram, ctx, s, static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer) + 0x1000), v);
}

// The combo steps of close range (the steering process's ai_substate).
void combo(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (status_set(g, s.own) || g.u8(s.own + rec::kActionState) == 2) {
                g.w8(steer + kAiSubstate, 3);
            } else if (special_bits(g, s.own) == 0 && power(g, s.own) >= kFullPower) {
                g.w16(s.own + kStanceGaugeField, kStanceGauge);
                g.w8(s.own + kStanceFlag, 1);
                g.w8(steer + kAiEngaged, 0);
                g.w8(steer + kAiSubstate, 0);
            } else if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (status_set(g, s.own)) g.w8(steer + kAiSubstate, 3);
            wait_for_zone(g, steer, s, 4);
            break;
        case 3: {
            const uint32_t n = g.u8(steer + kZoneCount);
            g.w8(steer + kZoneCount, n + 1);
            if (n >= kZoneWait) {
                g.w8(steer + kAiSubstate, 4);
                g.w8(steer + kZoneCount, 0);
            }
            break;
        }
        case 4:
            if (strike_on_axis(rdram, ctx, steer, s, kFullPower)) {
                g.w16(steer + kTimer, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

}  // namespace module_79_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_79_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;
    if (special_bits(g, s.own) == kSpecialBits)
        g.w8(s.own + kFlagsLowByte, g.u8(s.own + kFlagsLowByte) & ~kSpecialBits);
    if (g.u8(s.own + kStanceFlag) == 1 && special_bits(g, s.own) != 0) return;

    const float dist = fighter_distance(g);
    if (dist >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        leave_close_range(g, steer, s);
        const int32_t h = angle_to_opponent(rdram, ctx, steer);
        if (static_cast<double>(dist) > g.f64(sym::enemy79::enemy_approach_distance))
            g.w16(steer + kTimer, kWalkFrames);
        const int32_t n = g.s16(steer + kTimer);
        if (n >= 1) {
            hold(g, s.input, kButtonZ);
            stick_toward(rdram, ctx, s.input, h, v, kHalfTilt);
            g.w16(steer + kTimer, static_cast<uint16_t>(n - 1));
        } else if (power(g, s.own) >= kFullPower) {
            stick_toward(rdram, ctx, s.input, h, v, kFullTilt);
        }
        return;
    }

    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAiSubstate, 1);
        return;
    }
    if (power(g, s.own) < kFullPower && g.s16(steer + kTimer) == 0) {
        g.w16(steer + kTimer, kStepRest);
        step_away(rdram, ctx, steer, s, v);
        return;
    }
    if (dist > kDisengage) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        return;
    }
    if ((attack_bits(g, s.other) && g.s16(s.other + kOpeningTime) != 0) ||
        record_class(g, s.other) == kClassAttacking) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(g.u32(steer + kParent) + kChoicePrevious) == 1 && power(g, s.own) >= kFullPower &&
        faces_axis(rdram, ctx, steer)) {
        press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    combo(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_79_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRandom);
    } else if (status_set(g, own)) {
        g.w8(own + rec::kActionState, 2);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactStatus);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
    } else {
        const uint32_t k = g.u8(q + kAiSubstate);
        if (k <= 3) {
            g.w8(own + rec::kActionState, k == 1 ? 2 : 1);
            choose(rdram, ctx, q, own, k == 1 ? draw(rdram, ctx, 2) : 1);
            g.w8(q + kAiSubstateAux, k);
            g.w8(q + kAiSubstate, k == 3 ? 0 : k + 1);
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: the cycle from its start, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_79_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    call(rdram, ctx, sym::enemy79::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy79::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_79_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy79::enemy_module_react;
    if (g.u8(s.own + kStanceFlag) == 1 && special_bits(g, s.own) != 0) return;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy79::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (special_bits(g, s.own) == kSpecialBits) {
        again();
        return;
    }
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    const uint32_t st = status(g, s.own);
    const bool set = (st & kStatus31) != 0, half = (st & kStatus28) != 0;
    if ((z && (f & kReactRandom) == 0) || (set && !half && (f & kReactStatus) == 0) ||
        (set && half && (f & kReactStatusHalf) == 0)) {
        again();
        return;
    }
    if (status_set(g, s.other) || z || f == 0) return;
    g.w16(q + kAiReactFlags, 0);
    again();
}

// (the dispatcher's process, a record) The kind answer by the opponent's part damage.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::battle::battle_kind_action_aim, g.a0(), g.a1());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_79,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy79::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x644),
    QV_FN(enemy_module_react, 0x180),
    QV_FN(enemy_module_spawn_alt, 0x78),
    QV_FN(enemy_module_alt_state, 0x21C),
    QV_FN(enemy_module_kind_action, 0x20))
// clang-format on

}  // namespace game::enemy79
