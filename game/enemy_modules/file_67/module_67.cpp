// The enemy behaviour module of game file 67 (fighter kind 88). It walks at
// the opponent on a weaving path, looking 20 units ahead for a wall and
// side-stepping a quarter turn when one is there (looking 60 units to the one
// side to choose), at half tilt with Z held for 20 frames while beyond 30
// units. Within 18 units it engages, and keeps the engagement up to 23: it
// answers an attack with A at full power, otherwise inputs its move's zone
// once its power reaches 71, waits for the move and follows up with A at full
// power while facing the battle axis. Its choices alternate action states 0
// and 1; on a low gauge it keeps one emergency move (action state 11, move 1)
// and, while it lasts, stays out of the engagement, runs from the opponent
// and fires it beyond 30 units or with its back to a wall.
#include <cstdint>

#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "enemy_modules/template/zone_press_cycle.h"
#include "sym/enemy_modules.h"

namespace game::enemy67 {

namespace module_67_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 18.0, kDisengage = 23.0;
inline constexpr float kEscapeRange = 30.0f, kHoldRange = 30.0f;
inline constexpr float kProbeNear = 20.0f, kProbeFar = 60.0f, kWeave = 1024.0f;
inline constexpr uint32_t kWaitLength = 30, kHoldFrames = 20, kReserve = 1;
inline constexpr int32_t kEscapePower = 31, kZonePower = 71, kFullPower = 100;
inline constexpr uint32_t kEmergencyState = 11, kEmergencyMove = 1;
inline constexpr uint32_t kClassStill = 4;  // a class in which the steering does nothing, like 1

// Choice process: the rotation index of the choices and its previous value.
inline constexpr uint32_t kRotation = 0x92, kRotationPrevious = 0x93;

inline bool reserve_left(const Guest& g, uint32_t steer) { return g.u8(g.u32(steer + kParent) + kAiReserve) != 0; }

// Steps 2 to 5 of the steering: the template's gate, except that class 4 stops it as class 1 does.
bool gate(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    const uint32_t cls = record_class(g, s.own);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || cls == kClassIdle || cls == kClassStill)
        return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight) return false;
    return !busy(g, s.own);
}

// The close-range sub-states (the steering process's ai_substate): the
// zone-and-press cycle, and sub-state 5 back to its start in the fight.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (zone_press_cycle(rdram, ctx, steer, s, kZonePower, kFullPower)) return;
    if (g.u8(steer + kAiSubstate) == 5 && g.u8(sym::battle_phase) == kPhaseFight) g.w8(steer + kAiSubstate, 1);
}

// Out of the engagement: escape on a low gauge while the emergency move lasts, else approach.
void far_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float d) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (low_gauge(g, s.own) && reserve_left(g, steer)) {
        const int32_t away = angle_to_opponent(rdram, ctx, steer) + 0x1000;
        if (g.u8(s.own + rec::kActionState) == kEmergencyState && power(g, s.own) >= kEscapePower &&
            (d > kEscapeRange || wall_blocked(rdram, ctx, s, away, kProbeNear))) {
            press(g, s.input, kButtonA);
            return;
        }
        g.w16(steer + kAiHoldCount, 0);
        g.w16(steer + kAiHeading, static_cast<uint16_t>(away));
    } else {
        const int32_t h = angle_to_opponent(rdram, ctx, steer);
        if (!wall_blocked(rdram, ctx, s, h, kProbeNear)) {
            const float w = kWeave * sin_of(rdram, ctx, g.u8(steer + kAiClockLow) * 0x80u);
            g.w16(steer + kAiHeading, static_cast<uint16_t>(trunc_to_s32(w + static_cast<float>(h))));
        } else {
            const bool side_clear = !wall_blocked(rdram, ctx, s, h + 0x800, kProbeFar);
            g.w16(steer + kAiHeading, static_cast<uint16_t>(side_clear ? h + 0x800 : h - 0x800));
        }
    }

    // Stick output.
    const int32_t heading = g.s16(steer + kAiHeading);
    g.w16(steer + kAiHeading, 0);
    if (d > kHoldRange) g.w16(steer + kAiHoldCount, kHoldFrames);
    const int32_t n = g.s16(steer + kAiHoldCount);
    if (n < 1) {
        stick_toward(rdram, ctx, s.input, heading, v, kFullTilt);
    } else {
        g.w16(steer + kAiHoldCount, static_cast<uint16_t>(n - 1));
        hold(g, s.input, kButtonZ);
        stick_toward(rdram, ctx, s.input, heading, v, kHalfTilt);
    }
}

}  // namespace module_67_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_67_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const float d = fighter_distance(g);
    const bool close = static_cast<double>(d) < kEngage || g.u8(steer + kAiEngaged) == 1;
    if (!close || (low_gauge(g, s.own) && reserve_left(g, steer))) {
        far_range(rdram, ctx, steer, s, v, d);
        return;
    }
    if (g.u8(steer + kAiEngaged) == 0) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAiSubstate, 1);
        return;
    }
    if (opponent_attacking(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (static_cast<double>(d) > kDisengage) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) {
        g.w8(steer + kAiMoveLatch, 3);
        g.w8(steer + kAiSubstate, 3);
    }
    close_range(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_67_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t reserve = g.u8(q + kAiReserve);
    if (low_gauge(g, own) && reserve != 0) {
        spend_emergency_move(g, q, own, kEmergencyState, kEmergencyMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    } else {
        // Action states 0, 1, 0, 1 in turn.
        const uint32_t i = g.u8(q + kRotation);
        if (i <= 3) {
            g.w8(own + rec::kActionState, i & 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
            g.w8(q + kRotationPrevious, i);
            g.w8(q + kRotation, i == 3 ? 0 : i + 1);
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: one emergency move, the rotation from its start, the first choice.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_67_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kRotation, 0);
    g.w8(q + kRotationPrevious, 0);
    g.w16(q + kAiReactFlags, 0);
    g.w8(q + kAiReserve, kReserve);
    call(rdram, ctx, sym::enemy67::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy67::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_67_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy67::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy67::enemy_module_alt_state, true)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    // Strictly below a fifth here, unlike the steering and the choice.
    if (gauge_below_fifth(g, s.own) && (flags & kReactLowGauge) == 0 && g.u8(q + kAiReserve) != 0) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy67::enemy_module_react, true)) return;
    if (opponent_attacking(g, s.other)) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if ((flags & kReactCounter) != 0) {
        choose_again(rdram, ctx, react, q, s);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) ^ kReactCounter);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_67,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy67::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x840),
    QV_FN(enemy_module_react, 0x19C),
    QV_FN(enemy_module_spawn_alt, 0x84),
    QV_FN(enemy_module_alt_state, 0x1CC),
    QV_SHARED(enemy_module_kind_action, 0x84, ::game::enemy_modules::kind_action_d))
// clang-format on

}  // namespace game::enemy67
