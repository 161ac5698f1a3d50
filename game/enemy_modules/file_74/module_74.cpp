// The enemy behaviour module of game file 74 (fighter kinds 241 and 50). With
// a power gauge above 100 it fights at close range (below 20 units, left
// beyond 25): it circles the opponent, gives its move's zone input once its
// power reaches 71 and presses A when it faces the battle axis. Out of close
// range it walks straight at the opponent at full power, and otherwise backs
// away from an opponent closer than 30 units, probing 20 units ahead and
// trying two other headings. It also sets the body mode of its fighter's model
// (1 at rest in the open, 3 on attacks and on one open-range frame in 32).
// Its choice takes the stat row's counter while the opponent attacks, else a
// drawn action through the row lists.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy74 {

namespace module_74_detail {

using namespace ::game::enemy_modules;

inline constexpr double kEngage = 20.0, kDisengage = 25.0, kRetreatRange = 30.0;
inline constexpr float kProbe = 20.0f;
inline constexpr uint32_t kWaitLength = 10;
inline constexpr int32_t kClosePower = 101, kFullPower = 100, kZonePower = 71;
inline constexpr uint32_t kMarkLimit = 31, kStatusState = 2, kFullGaugeState = 10;

// ai_react_flags bits of this module.
inline constexpr uint32_t kReactStatus = 0x02, kReactRow = 0x08;
// Choice process byte: the action state of the last free choice.
inline constexpr uint32_t kAiFreeState = 0x92;

// The fighter process's model_animation record and its body mode byte.
inline constexpr uint32_t kFighterModel = 0x5C;
inline constexpr uint32_t kBodyMode = 0x9C;
inline constexpr uint32_t kBodyRest = 1, kBodyTurning = 2, kBodyAttack = 3;

inline bool status_set(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The model record of the side's fighter.
inline uint32_t model_of(const Guest& g, const Side& s) {
    const uint32_t fighter = g.u32(s.a ? rec::kLivePtr : rec::kOpponentFighterPtr);
    return g.u32(fighter + kFighterModel);
}

// The close-range sub-states.
void close_substate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t model) {
    Guest g(rdram, ctx);
    const bool st = status_set(g, s.own);
    const int32_t pw = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (st) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 3);
            } else if (pw < kZonePower) {
                circle_step(rdram, ctx, steer, s);
            } else {
                open_move_zone(rdram, ctx, steer, s, 2);
                g.w8(model + kBodyMode, kBodyAttack);
            }
            break;
        case 2: follow_zone(g, steer, s.own); break;
        case 3:
            if (!st) {
                g.w8(steer + kAiSubstate, 1);
            } else if (g.u8(steer + kAiMark) >= kMarkLimit) {
                g.w8(steer + kAiMark, 0);
                g.w8(steer + kAiSubstate, 4);
            } else {
                g.w8(steer + kAiMark, g.u8(steer + kAiMark) + 1);
            }
            break;
        case 4:
            if (pw >= kFullPower && faces_axis(rdram, ctx, steer) && g.u8(model + kBodyMode) == 0) {
                g.w8(model + kBodyMode, kBodyAttack);
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                if (g.s16(s.own + rec::kPowerMax) == pw && !st) {
                    g.w8(s.own + rec::kActionState, kFullGaugeState);
                    g.w8(steer + kAiSubstate, static_cast<uint8_t>(draw(rdram, ctx, 2)));
                }
            } else {
                if (g.u8(model + kBodyMode) == kBodyTurning) g.w8(model + kBodyMode, kBodyAttack);
                circle_step(rdram, ctx, steer, s);
            }
            break;
        default: break;
    }
}

// Out of close range: approach at full power, else back away from a near opponent.
void open_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, uint32_t model) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (g.u8(model + kBodyMode) == 0) g.w8(model + kBodyMode, kBodyRest);
    if (power(g, s.own) >= kFullPower) {
        stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
    } else if (fighter_distance(g) < kRetreatRange) {
        const int32_t opp = angle_to_opponent(rdram, ctx, steer);
        // Probe heading and the heading it opens. With every way blocked the
        // fighter still pushes straight away from the opponent.
        const int32_t tries[3][2] = {{0x1000, 0x1000}, {0x400, 0xC00}, {-0x400, -0xC00}};
        int32_t heading = opp + 0x1000;
        for (const auto& t : tries) {
            if (!wall_blocked(rdram, ctx, s, (opp + t[0]) & 0x1FFF, kProbe)) {
                heading = opp + t[1];
                break;
            }
        }
        stick_toward(rdram, ctx, s.input, heading, v, kFullTilt);
    }
    if ((g.u32(steer + kAiClock) & 0x1F) == 0x1F) g.w8(model + kBodyMode, kBodyAttack);
}

inline void react(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s) {
    call(rdram, ctx, sym::enemy74::enemy_module_react, q, s.own, s.other);
}

}  // namespace module_74_detail

// (steering process) First run: the model's body mode at rest, a random
// eighth-turn heading, then the main state.
void enemy_module_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_74_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t model = model_of(g, side_of_steer(g, steer));
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, steer);
    g.w8(model + kBodyMode, kBodyRest);
    const uint32_t eighth = draw(rdram, ctx, 8);
    g.w16(steer + kAiHeading, static_cast<uint16_t>(eighth << 10));
    call(rdram, ctx, sym::process_goto, steer, sym::enemy74::enemy_module_main_state);
}

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_74_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (alt_wait_check(rdram, ctx, steer, s, kWaitLength) != 0) return;
    const uint32_t model = model_of(g, s);
    const double d = fighter_distance(g);
    const int32_t pw = power(g, s.own);
    if (!((d < kEngage || g.u8(steer + kAiEngaged) == 1 || status_set(g, s.own)) && pw >= kClosePower)) {
        open_range(rdram, ctx, steer, s, v, model);
        return;
    }
    if (!engage_band(g, steer, d, kDisengage)) return;
    if (opponent_attacking(g, s.other)) {
        g.w8(model + kBodyMode, kBodyAttack);
        if (pw >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 4);
    close_substate(rdram, ctx, steer, s, model);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_74_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (!attack_bits(g, other)) {
        if (status_set(g, own)) {
            g.w8(own + rec::kActionState, kStatusState);
            choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        } else {
            const uint32_t state = draw(rdram, ctx, 3) == 0 ? 0 : 1;
            g.w8(own + rec::kActionState, state);
            choose(rdram, ctx, q, own, 1);
            g.w8(q + kAiFreeState, state);
        }
    } else {
        call(rdram, ctx, sym::battle::battle_pick_row_entry, own);
        g.w16(q + kAiReactFlags, kReactRow);
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_74_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    if (!choice_gate(rdram, ctx, q, s, sym::enemy74::enemy_module_react, sym::enemy74::enemy_module_alt_state, false))
        return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy74::enemy_module_react, false)) return;
    // While the opponent attacks, a fresh row move every frame.
    if (opponent_attacking(g, s.other)) {
        react(rdram, ctx, q, s);
        return;
    }
    const uint32_t fl = g.u16(q + kAiReactFlags);
    if (fl & kReactRow) {
        g.w16(q + kAiReactFlags, fl & ~kReactRow);
        react(rdram, ctx, q, s);
    } else if (status_set(g, s.own)) {
        if ((fl & kReactStatus) == 0) {
            g.w16(q + kAiReactFlags, fl | kReactStatus);
            react(rdram, ctx, q, s);
        }
    } else if (fl & kReactStatus) {
        g.w16(q + kAiReactFlags, fl & ~kReactStatus);
        react(rdram, ctx, q, s);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_74,
    QV_FN(enemy_module_spawn, 0x88),
    QV_FN(enemy_module_main_state, 0x81C),
    QV_FN(enemy_module_react, 0xE4),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy74::enemy_module_react,
                                                      sym::enemy74::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x1D0),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy74
