// The enemy behaviour module of game file 78 (fighter kind 245). It walks its
// fighter along a heading of its own with Z held, turning a quarter turn
// toward the side its facing lies off the battle axis whenever a wall lies 40
// units ahead or after 61 frames on one heading, and presses A when it faces the axis within 40 units
// at full power (then rests 100 frames). Facing the axis within 20 units at
// full power it turns to attack: it presses A again and again, answering an
// opponent that attacks within 15 units only at full power, until the turn
// flow moves on. Its move choice keeps distance beyond 20 units, counters an
// attack with a random row move and otherwise asks the battle's move choice.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy78 {

namespace module_78_detail {

using namespace ::game::enemy_modules;

inline constexpr float kLookAhead = 40.0f, kAttackRange = 40.0f, kClose = 20.0f, kLatchClear = 18.0f;
inline constexpr float kAnswerRange = 15.0f;
inline constexpr uint32_t kWalkFrames = 60, kTurnStep = 0x800;
inline constexpr int32_t kFullPower = 100;
inline constexpr uint32_t kAttackRest = 100, kRepeatRest = 30;
inline constexpr uint32_t kKeepAwayState = 19;
inline constexpr uint32_t kChoiceVariant = 2;

// Steering process fields of this module.
inline constexpr uint32_t kAttackArmed = kAiSubstate;  // u8: 1 while the attack may press A
inline constexpr uint32_t kRest = 0x98;                // u16: frames before the next A
inline constexpr uint32_t kWalkCount = 0xAC;           // u16: frames since the last turn

// Choice flags of this module.
inline constexpr uint32_t kReactRandom = 0x0008, kReactStatus = 0x0002, kReactFar = 0x0100;

// The own fighter's yaw: its first display object's model.
inline constexpr uint32_t kFirstObject = 0x24, kObjectModel = 0x2C, kModelYaw = 0x12;

inline int32_t own_yaw(const Guest& g, const Side& s) {
    return g.s16(g.u32(g.u32(s.fighter + kFirstObject) + kObjectModel) + kModelYaw);
}
inline uint32_t axis_of(const Guest& g, const Side& s) { return g.u16(sym::battle_axis) + (s.a ? 0u : 0x1000u); }
// A 13-bit angle difference, sign-extended from bit 12.
inline int32_t signed13(uint32_t a) { return static_cast<int32_t>((a & 0x1FFF) ^ 0x1000) - 0x1000; }

// The steering gate of this module: the template's without the move latch.
inline bool gate_open(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAttackArmed, 0);
    }
    return !busy(g, s.own) && phase == kPhaseFight;
}

// The walk along the heading, turning at walls and after 61 frames.
void walk(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float dist) {
    Guest g(rdram, ctx);
    if (state_bits(g, s.own) == 2) clear_state_bits(g, s.own);
    const bool blocked = wall_blocked(rdram, ctx, s, g.u16(steer + kAiHeading) & 0x1FFF, kLookAhead);
    const uint32_t n = g.u16(steer + kWalkCount);
    if (!blocked) g.w16(steer + kWalkCount, n + 1);
    if (blocked || n > kWalkFrames) {
        const int32_t d = signed13(axis_of(g, s) - static_cast<uint32_t>(own_yaw(g, s)));
        const uint32_t h = g.u16(steer + kAiHeading);
        g.w16(steer + kAiHeading, d > 0 ? h - kTurnStep : h + kTurnStep);
        g.w16(steer + kWalkCount, 0);
    }
    const uint32_t rest = g.u16(steer + kRest);
    if (rest != 0) g.w16(steer + kRest, rest - 1);
    hold(g, s.input, kButtonZ);
    stick_toward(rdram, ctx, s.input, g.u16(steer + kAiHeading), v, kHalfTilt);
    if (faces_axis(rdram, ctx, steer) && power(g, s.own) >= kFullPower && g.u16(steer + kRest) == 0 &&
        dist < kAttackRange) {
        press(g, s.input, kButtonA);
        g.w16(steer + kRest, kAttackRest);
    }
}

}  // namespace module_78_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_78_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    if (!gate_open(g, steer, s)) return;

    const float dist = fighter_distance(g);
    const bool facing = faces_axis(rdram, ctx, steer);
    const bool attacking = g.u8(steer + kAiEngaged) == 1;
    if (!attacking && !(facing && g.u16(steer + kRest) == 0 && dist < kClose && power(g, s.own) >= kFullPower)) {
        walk(rdram, ctx, steer, s, v, dist);
        return;
    }
    if (!attacking) {
        g.w8(steer + kAiEngaged, 1);
        g.w8(steer + kAttackArmed, 1);
        return;
    }
    if ((attack_bits(g, s.other) && dist < kAnswerRange) || record_class(g, s.other) == kClassAttacking) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
    } else if (g.u8(steer + kAttackArmed) == 1) {
        clear_state_bits(g, s.own);
        press(g, s.input, kButtonA);
        g.w16(steer + kRest, kRepeatRest);
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_78_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactRandom);
    } else if (fighter_distance(g) > kClose) {
        g.w8(own + rec::kActionState, kKeepAwayState);
        g.w8(own + rec::kMoveIndex, 0);
    } else {
        g.w8(own + rec::kActionState, 0);
        choose(rdram, ctx, q, own, kChoiceVariant);
        const uint32_t k = g.u8(q + kAiSubstate);
        g.w8(q + kAiSubstateAux, k);
        g.w8(q + kAiSubstate, k + 1);
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const ::game::enemy_modules::Side s = ::game::enemy_modules::side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    call(rdram, ctx, sym::enemy78::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy78::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_78_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy78::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy78::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    if (z && (f & kReactRandom) == 0) {
        again();
        return;
    }
    if ((f & kReactStatus) == 0 && (status(g, s.own) & kStatus31) != 0) {
        again();
        return;
    }
    const float d = fighter_distance(g);
    if (d > kClose && f == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
    } else if (d <= kLatchClear && (f & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, f & ~kReactFar);
        again();
    } else if (!z && (f & kReactRandom) != 0) {
        g.w16(q + kAiReactFlags, f & ~kReactRandom);
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_78,
    QV_SHARED(enemy_module_spawn, 0x40,
              ::game::enemy_modules::spawn_body_aimed<sym::enemy78::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x470),
    QV_FN(enemy_module_react, 0xC4),
    QV_FN(enemy_module_spawn_alt, 0x88),
    QV_FN(enemy_module_alt_state, 0x218),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy78
