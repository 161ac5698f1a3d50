// The enemy behaviour module of game file 91 (fighter kind 327). It only
// fights at full power: then it engages below 15 units (until beyond 20),
// answers openings with A, gives its move's zone input, waits for the move and
// circles until it faces the battle axis for the A; out of close range it
// walks at the opponent at half tilt with Z held, and beyond 40 units, facing
// the axis, strikes with A on every fourth hit it has taken while the three
// far strikes its choice process grants last. Short of full power it keeps
// away: when the opponent comes within 50 units it picks a retreat straight
// away from it or a quarter turn to either side of that, the first whose 50
// units are free of walls, and walks it with Z held for 50 frames. Its
// choice answers attack bits with a random row move, takes action 19, move 3
// beyond 25 units while far strikes are left, and otherwise lets the battle's
// move choice pick for action state 0.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy91 {

namespace module_91_detail {

using namespace ::game::enemy_modules;

inline constexpr float kNear = 15.0f, kLetGo = 20.0f, kFarChoice = 25.0f, kFarStrike = 40.0f, kKeepAway = 50.0f;
inline constexpr float kRetreatProbe = 50.0f;
inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kWaitLength = 10, kRetreatFrames = 50, kFarStrikes = 3;
inline constexpr uint32_t kFarState = 19, kFarMove = 3;
// Retreat directions tried in turn: straight away from the opponent, then a quarter turn to either side of that.
inline constexpr int32_t kRetreatOffsets[] = {0x1000, 0x1800, 0x800};

// Steering process fields of this module.
inline constexpr uint32_t kAiRetreatAngle = 0x96;   // s16: stick angle of the retreat (V included)
inline constexpr uint32_t kAiRetreatFrames = 0x98;  // s16
// Choice process: far strikes left (s16; the steering process spends it through its parent).
inline constexpr uint32_t kAiFarStrikes = 0x98;
// Choice process flag bits of this module.
inline constexpr uint32_t kReactRandom = 0x0008, kReactFar = 0x0100;

inline void set_state(const Guest& g, uint32_t steer, uint32_t state) { g.w8(steer + kAiSubstate, state); }

// Close mode (at full power): the engagement below 15 units.
void close_mode(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    if (!engage_band(g, steer, fighter_distance(g), kLetGo)) return;
    if (opening(g, s.other)) {
        press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) set_state(g, steer, 3);
    switch (g.u8(steer + kAiSubstate)) {
        case 1: open_move_zone(rdram, ctx, steer, s, 2); break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            // Only ever at full power here.
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) circle_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

// Short of full power: a retreat chosen against walls when the opponent comes near, walked for 50 frames.
void keep_away(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    const int32_t left = g.s16(steer + kAiRetreatFrames);
    if (fighter_distance(g) < kKeepAway && left == 0) {
        const int32_t ang = angle_to_opponent(rdram, ctx, steer);
        // All three blocked: the retreat keeps its last angle.
        uint32_t stick = g.u16(steer + kAiRetreatAngle);
        for (int32_t offset : kRetreatOffsets) {
            if (!wall_blocked(rdram, ctx, s, ang + offset, kRetreatProbe)) {
                stick = (static_cast<uint32_t>(ang) + v + static_cast<uint32_t>(offset)) & 0x1FFF;
                break;
            }
        }
        g.w16(steer + kAiRetreatAngle, static_cast<uint16_t>(stick));
        g.w16(steer + kAiRetreatFrames, kRetreatFrames);
        return;
    }
    if (left == 0) return;
    g.w16(steer + kAiRetreatFrames, static_cast<uint16_t>(left - 1));
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, g.s16(steer + kAiRetreatAngle), 0, kHalfTilt);
}

// Far mode: keeps away short of full power, else walks in and spends its far strikes.
void far_mode(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (power(g, s.own) < kFullPower) {
        keep_away(rdram, ctx, steer, s, v);
        return;
    }
    const uint32_t choice = g.u32(steer + kParent);
    if (fighter_distance(g) > kFarStrike && faces_axis(rdram, ctx, steer) && g.s16(choice + kAiFarStrikes) != 0 &&
        g.u8(s.own + kHitsTaken) % 4 == 3) {
        press(g, s.input, kButtonA);
        g.w16(choice + kAiFarStrikes, static_cast<uint16_t>(g.s16(choice + kAiFarStrikes) - 1));
        return;
    }
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kHalfTilt);
}

}  // namespace module_91_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_91_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    if (power(g, s.own) >= kFullPower && (fighter_distance(g) < kNear || g.u8(steer + kAiEngaged) == 1))
        close_mode(rdram, ctx, steer, s);
    else
        far_mode(rdram, ctx, steer, s, v);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_91_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRandom);
    } else if (fighter_distance(g) > kFarChoice && g.s16(q + kAiFarStrikes) != 0) {
        g.w8(own + rec::kActionState, kFarState);
        g.w8(own + rec::kMoveIndex, kFarMove);
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: three far strikes, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_91_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w16(q + kAiFarStrikes, kFarStrikes);
    choose_again(rdram, ctx, sym::enemy91::enemy_module_react, q, s);
    call(rdram, ctx, sym::process_goto, q, sym::enemy91::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_91_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy91::enemy_module_react, sym::enemy91::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy91::enemy_module_react, false)) return;
    const uint32_t m = g.u16(q + kAiReactFlags);
    const bool attacked = attack_bits(g, s.other);
    if (attacked && (m & kReactRandom) == 0) {
        choose_again(rdram, ctx, sym::enemy91::enemy_module_react, q, s);
        return;
    }
    if (!attacked && (m & kReactRandom) != 0) {
        g.w16(q + kAiReactFlags, m & ~kReactRandom);
        choose_again(rdram, ctx, sym::enemy91::enemy_module_react, q, s);
        return;
    }
    const float d = fighter_distance(g);
    if (d > kFarChoice && m == 0 && g.s16(q + kAiFarStrikes) != 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        choose_again(rdram, ctx, sym::enemy91::enemy_module_react, q, s);
        return;
    }
    if (d > kLetGo || (m & kReactFar) == 0) return;
    g.w16(q + kAiReactFlags, m & ~kReactFar);
    choose_again(rdram, ctx, sym::enemy91::enemy_module_react, q, s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_91,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy91::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x750),
    QV_FN(enemy_module_react, 0xCC),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x1E0),
    QV_SHARED(enemy_module_kind_action, 0x3C, ::game::enemy_modules::kind_action_b))
// clang-format on

}  // namespace game::enemy91
