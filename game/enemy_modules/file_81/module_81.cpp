// The enemy behaviour module of game file 81 (fighter kind 251). From 20
// units out it shoots: facing the battle axis at full power, strictly between
// 25 and 40 units and unless the opponent's record forbids it, it presses A
// and rests 50 far frames; otherwise it pushes at the opponent at full tilt in
// the first 63 frames of every 128. Below 20 units it engages (letting go
// beyond 25): it answers an attacking opponent with A at full power, aims its
// move's zone from power 70, waits for the zone, then presses A facing the
// axis, circling meanwhile. Its move choice keeps distance with move 6 beyond
// 25 (unless forbidden), counters an attack with a random row move, and
// otherwise takes the battle's move choice or move 35 by a coin toss. Its kind
// action answers 2 at full power and takes the default below.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy81 {

namespace module_81_detail {

using namespace ::game::enemy_modules;

inline constexpr float kEngage = 20.0f, kDisengage = 25.0f, kShotNear = 25.0f, kShotFar = 40.0f;
inline constexpr float kKeepAway = 25.0f, kLatchClear = 20.0f;
inline constexpr uint32_t kWaitLength = 10, kShotRest = 50, kPushWindow = 63;
inline constexpr int32_t kZonePower = 70, kFullPower = 100;
inline constexpr uint32_t kKeepAwayState = 19, kKeepAwayMove = 6, kCoinState = 1, kCoinMove = 35;

// Steering process fields of this module.
inline constexpr uint32_t kShotRestLeft = 0x98;  // u16: far frames before the next shot
// Choice flags of this module.
inline constexpr uint32_t kReactRandom = 0x0008, kReactFar = 0x0100;
// Other record field: the byte that forbids the ranged choices.
inline constexpr uint32_t kKeepsNear = rec::kEffectStanceCountdown;  // u8

inline bool ranged_allowed(const Guest& g, uint32_t other) { return g.u8(other + kKeepsNear) == 0; }

// The combo steps of close range (the steering process's ai_substate).
void combo(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s) {
    Guest g(rdram, ctx);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (power(g, s.own) >= kZonePower) {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower)) circle_step(rdram, ctx, steer, s);
            break;
        default: break;
    }
}

}  // namespace module_81_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_81_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    if (!gesture_gate(rdram, ctx, steer, s, kWaitLength)) return;

    const float dist = fighter_distance(g);
    if (dist >= kEngage && g.u8(steer + kAiEngaged) != 1) {
        leave_close_range(g, steer, s);
        if (g.u16(steer + kShotRestLeft) == 0 && power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer) &&
            dist > kShotNear && dist < kShotFar && ranged_allowed(g, s.other)) {
            clear_state_bits(g, s.own);
            press(g, s.input, kButtonA);
            g.w16(steer + kShotRestLeft, kShotRest);
            return;
        }
        const uint32_t rest = g.u16(steer + kShotRestLeft);
        if (rest != 0) g.w16(steer + kShotRestLeft, rest - 1);
        if ((g.u32(steer + kAiClock) & 0x7F) < kPushWindow)
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        return;
    }

    if (!engage_band(g, steer, dist, kDisengage)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 3);
    combo(rdram, ctx, steer, s);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_81_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (fighter_distance(g) > kKeepAway && ranged_allowed(g, other)) {
        g.w8(own + rec::kActionState, kKeepAwayState);
        g.w8(own + rec::kMoveIndex, kKeepAwayMove);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactRandom);
    } else {
        const uint32_t r = draw(rdram, ctx, 2);
        if (r == 0) {
            g.w8(own + rec::kActionState, 0);
            choose(rdram, ctx, q, own, 1);
        } else if (r == 1) {
            g.w8(own + rec::kActionState, kCoinState);
            g.w8(own + rec::kMoveIndex, kCoinMove);
        }
    }
    note_choice(g, q, own);
}

// (choice process) First run: the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_81_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiSubstate, 0);
    g.w8(q + kAiSubstateAux, 0);
    call(rdram, ctx, sym::enemy81::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy81::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_81_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy81::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy81::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const float d = fighter_distance(g);
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    if (d > kKeepAway && f == 0 && ranged_allowed(g, s.other)) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
    } else if (d <= kLatchClear && (f & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, f & ~kReactFar);
        again();
    } else if (z && (f & kReactRandom) == 0) {
        again();
    } else if (!z && (f & kReactRandom) != 0) {
        again();
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) ^ kReactRandom);
    }
}

// (the dispatcher's process, a record) At full power answers 2 and leaves the
// record's move alone; below it takes the default answer.
void enemy_module_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_81_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    if (power(g, r) < kFullPower)
        call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
    else
        g.w8(q + kKindActionResult, kResultDefault);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_81,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy81::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x468),
    QV_FN(enemy_module_react, 0xEC),
    QV_FN(enemy_module_spawn_alt, 0x78),
    QV_FN(enemy_module_alt_state, 0x1F4),
    QV_FN(enemy_module_kind_action, 0x3C))
// clang-format on

}  // namespace game::enemy81
