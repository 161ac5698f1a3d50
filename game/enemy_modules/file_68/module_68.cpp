// The enemy behaviour module of game file 68 (fighter kind 89). It stalks the
// opponent on a rhythm of 160 counts of the game's frame counter: 48 counts
// moving, 32 standing, 48 moving the other way, 32 standing. With little
// power, or within 14 units, it moves at right angles to the opponent, else
// straight at it; a wall within 20 units of a step cancels that step. Beyond
// 60 units it runs straight in. It carries five long-range shots: beyond 35
// units, facing the battle axis at full power, it presses A and spends one.
// Within 12 units, facing the axis with 70 power, it closes in: a zoned move,
// a wait, then a follow-up A press once a 20-frame countdown has run out. Its
// move choice takes a long-range move beyond 35 units unless it is attacked.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy68 {

namespace module_68_detail {

using namespace ::game::enemy_modules;

// Horizontal distances (the fighters' ground distance).
inline constexpr double kClose = 12.0, kCross = 14.0, kLetGo = 18.0;
inline constexpr float kRunIn = 60.0f;
// Three-dimensional distances.
inline constexpr float kShotRange = 35.0f, kNearRange = 30.0f;
inline constexpr float kProbe = 20.0f, kCrossTurn = 2048.0f;
inline constexpr int32_t kCloseInPower = 70, kFullPower = 100;
inline constexpr uint32_t kShots = 5, kCountdown = 20, kWaitLength = 10;
inline constexpr uint32_t kRhythm = 160, kFirstEnd = 48, kSecondStart = 80, kSecondEnd = 128;
inline constexpr uint32_t kShotState = 12, kShotMove = 24;
inline constexpr uint32_t kReactFar = 0x0100;

// The own record's status word: bit 31 the wait state, bit 28 with it skips the follow-up.
inline bool waiting(const Guest& g, const Side& s) { return (status(g, s.own) & kStatus31) != 0; }
inline void start_countdown(const Guest& g, uint32_t steer) {
    g.w8(steer + kAiMark, kCountdown);
    g.w8(steer + kAiSubstate, 3);
}

// The steering gate: the template's, except that leaving the fight also
// throws away the long-range shots left.
bool gate(const Guest& g, uint32_t steer, const Side& s) {
    const uint32_t phase = g.u8(sym::battle_phase);
    if (g.u8(steer + kAiMoveLatch) == 1 && phase == kPhasePark) g.w8(steer + kAiMoveLatch, 2);
    if ((g.u32(s.own + rec::kFlags) & rec::kFlagStanceMask) == 0 || record_class(g, s.own) == kClassIdle) return false;
    if (phase > kPhaseHold && phase != kPhasePause) {
        g.w16(steer + kAiAuxAngle, 0);
        g.w8(steer + kAiEngaged, 0);
        g.w8(steer + kAiSubstate, 0);
    }
    if (phase != kPhaseFight) return false;
    return !busy(g, s.own);
}

// One step of the stalking rhythm, turned by `turn` from the opponent's
// direction: probed 20 units ahead first, no stick at all when blocked.
void stalk_step(uint8_t* rdram, MipsContext* ctx, const Side& s, int32_t h, float turn, uint32_t v) {
    const int32_t p = trunc_to_s32(static_cast<float>(h) + turn) & 0x1FFF;
    if (wall_blocked(rdram, ctx, s, p, kProbe)) return;
    const int32_t a = trunc_to_s32(static_cast<float>(h) + turn + static_cast<float>(v)) & 0x1FFF;
    stick_toward(rdram, ctx, s.input, a, 0, kFullTilt);
}

// Sub-state 0: stalking.
void stalk(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (waiting(g, s)) {
        start_countdown(g, steer);
        return;
    }
    const float hd = ground_distance(g);
    if (power(g, s.own) >= kCloseInPower && static_cast<double>(hd) < kClose && faces_axis(rdram, ctx, steer)) {
        g.w8(steer + kAiSubstate, 1);
        g.w8(steer + kAiMark, 0);
        return;
    }
    if (hd > kRunIn) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
        return;
    }
    const int32_t shots = g.s16(steer + kAiAuxAngle);
    if (g.u16(s.other + rec::kStatusCounter) == 0 && fighter_distance(g) > kShotRange && shots != 0 &&
        power(g, s.own) >= kFullPower && faces_axis(rdram, ctx, steer)) {
        press(g, s.input, kButtonA);
        g.w16(steer + kAiAuxAngle, static_cast<uint16_t>(shots - 1));
        return;
    }
    const float k = (power(g, s.own) < kCloseInPower || static_cast<double>(hd) <= kCross) ? 1.0f : 0.0f;
    const uint32_t m = g.u16(rec::kFrameCounter) % kRhythm;
    const int32_t h = angle_to_opponent(rdram, ctx, steer);
    if (m < kFirstEnd)
        stalk_step(rdram, ctx, s, h, kCrossTurn * k, v);
    else if (m >= kSecondStart && m < kSecondEnd)
        stalk_step(rdram, ctx, s, h, -kCrossTurn * k, v);
}

}  // namespace module_68_detail

// (steering process) First run: five long-range shots, then the main state.
void enemy_module_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_68_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    g.w16(steer + kAiAuxAngle, kShots);
    call(rdram, ctx, sym::process_goto, steer, sym::enemy68::enemy_module_main_state);
}

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_68_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!gate(g, steer, s)) return;
    if (wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;

    const double hd = ground_distance(g);
    switch (g.u8(steer + kAiSubstate)) {
        case 0: stalk(rdram, ctx, steer, s, v); break;
        case 1:
            if (!attack_bits(g, s.other) && hd > kLetGo) {
                g.w8(steer + kAiSubstate, 0);
                break;
            }
            if (attack_bits(g, s.other) && power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            if (waiting(g, s)) {
                start_countdown(g, steer);
            } else if (g.u8(steer + kAiMoveLatch) == 2) {
                g.w8(steer + kAiSubstate, 3);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
            }
            break;
        case 2:
            if (waiting(g, s)) {
                start_countdown(g, steer);
            } else if (hd > kLetGo) {
                g.w8(steer + kAiSubstate, 0);
            } else {
                wait_for_zone(g, steer, s, 3);
            }
            break;
        case 3: {
            if (hd > kLetGo) {
                g.w8(steer + kAiSubstate, 0);
                break;
            }
            const bool skip = (status(g, s.own) & (kStatus31 | kStatus28)) == (kStatus31 | kStatus28);
            if (!skip && power(g, s.own) >= kFullPower && g.u8(steer + kAiMark) == 0 && faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
                g.w8(steer + kAiSubstate, 4);
            }
            const uint32_t mark = g.u8(steer + kAiMark);
            if (mark != 0) g.w8(steer + kAiMark, mark - 1);
            break;
        }
        case 4:
            if (g.u8(sym::battle_phase) == kPhaseFight) g.w8(steer + kAiSubstate, 0);
            break;
        default: break;
    }
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_68_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    } else if (fighter_distance(g) > kShotRange) {
        g.w8(own + rec::kActionState, kShotState);
        g.w8(own + rec::kMoveIndex, kShotMove);
    } else {
        g.w8(own + rec::kActionState, draw(rdram, ctx, 2) == 0 ? 0 : 1);
        choose(rdram, ctx, q, own, 1);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_68_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy68::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy68::enemy_module_alt_state, false)) return;
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy68::enemy_module_react, true)) return;
    const float d = fighter_distance(g);
    const uint32_t flags = g.u16(q + kAiReactFlags);
    if (d > kShotRange && flags == 0) {
        g.w16(q + kAiReactFlags, kReactFar);
        again();
        return;
    }
    if (d <= kNearRange && (flags & kReactFar) != 0) {
        g.w16(q + kAiReactFlags, flags & ~kReactFar);
        again();
        return;
    }
    if (attack_bits(g, s.other)) {
        if ((flags & kReactCounter) == 0) again();
        return;
    }
    if ((flags & kReactCounter) != 0) {
        g.w16(q + kAiReactFlags, 0);
        g.w8(q + kAiChoiceByte92, g.u8(q + kAiChoiceByte93));  // restored after a counter
        again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_68,
    QV_FN(enemy_module_spawn, 0x3C),
    QV_FN(enemy_module_main_state, 0x904),
    QV_FN(enemy_module_react, 0xD4),
    QV_SHARED(enemy_module_spawn_alt, 0x78,
              ::game::enemy_modules::choice_spawn_body_bytes<sym::enemy68::enemy_module_react,
                                                      sym::enemy68::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x1DC),
    QV_SHARED(enemy_module_kind_action, 0x90, ::game::enemy_modules::kind_action_c))
// clang-format on

}  // namespace game::enemy68
