// The enemy behaviour module of game file 65 (fighter kind 246). Out of close
// range it weaves at the opponent at half tilt with Z held, along a fixed
// 304-frame pattern of straight and sideways stretches that ends in a
// 32-frame pause. Below 15 units it engages: it circles the opponent and
// strikes with A at full power whenever it faces the battle axis; after a
// strike it weaves again for 30 weaving frames, and beyond 20 units it lets
// go. Its move choice alternates between action states 0 and 1, and answers
// the start of an attack with a random move of its stat row.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy65 {

namespace module_65_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 15.0, kDisengage = 20.0;
inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kCoolDown = 30;

// The weave: a heading offset from the opponent by the frame of the 304-frame pattern.
inline constexpr uint32_t kWeavePeriod = 304, kWeavePause = 272;
inline int32_t weave_offset(uint32_t p) {
    if (p < 48) return 0;
    if (p < 96) return 0x800;
    if (p < 144) return 0;
    if (p < 192) return -0x800;
    if (p < 224) return 0;
    return 0x800;  // up to the pause
}

// The steering gate of this module: the template's without the move latch.
inline bool gate(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight) return false;
    return !busy(g, s.own);
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t choice, const Side& s) {
    choose_again(rdram, ctx, sym::enemy65::enemy_module_react, choice, s);
}

}  // namespace module_65_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_65_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gate(g, steer, s)) return;

    const float dist = fighter_distance(g);
    const bool cooling = g.s16(steer + kAiAuxAngle) != 0;
    if ((dist < kEngage || g.u8(steer + kAiEngaged) == 1) && !cooling) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiEngaged, 1);
            g.w8(steer + kAiSubstate, 1);
            return;
        }
        // An opening is what this module answers.
        if (opening(g, s.other)) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        if (dist > kDisengage) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            return;
        }
        if (g.u8(steer + kAiSubstate) == 1) {
            if (power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w16(steer + kAiAuxAngle, kCoolDown);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
        }
        return;
    }

    // Weaving (far, or near while the cool-down runs).
    if (state_bits(g, s.own) == 2) clear_state_bits(g, s.own);
    const uint32_t p = (g.u32(steer + kAiClock) % kWeavePeriod) & 0xFFFF;
    if (p >= kWeavePause) return;
    const int32_t heading = angle_to_opponent(rdram, ctx, steer) + weave_offset(p);
    const int32_t left = g.s16(steer + kAiAuxAngle);
    if (left != 0) g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(left - 1));
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, heading & 0x1FFF, v, kHalfTilt);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_65_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        const uint32_t n = g.u8(q + kAiSubstate);
        if (n == 0) {
            g.w8(own + rec::kActionState, 0);
            choose(rdram, ctx, q, own, 1);
            g.w8(q + kAiSubstateAux, n);
            g.w8(q + kAiSubstate, n + 1);
        } else if (n == 1) {
            g.w8(own + rec::kActionState, 1);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
            g.w8(q + kAiSubstate, 0);
            g.w8(q + kAiSubstateAux, 0);
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactCounter);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again: when the
// part mask changes, when an attack starts and when it ends.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_65_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy65::enemy_module_react, sym::enemy65::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy65::enemy_module_react, true)) return;
    const uint32_t x = g.u16(q + kAiReactFlags);
    if (attack_bits(g, s.other)) {
        if ((x & kReactCounter) == 0) react(rdram, ctx, q, s);
        return;
    }
    if (x & kReactCounter) {
        g.w16(q + kAiReactFlags, x & ~kReactCounter);
        react(rdram, ctx, q, s);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_65,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy65::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x45C),
    QV_FN(enemy_module_react, 0xC4),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy65::enemy_module_react,
                                                       sym::enemy65::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x158),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy65
