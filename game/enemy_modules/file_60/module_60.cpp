// The enemy behaviour module of game file 60 (fighter kind 82), a variant of
// file 59's. It walks straight at the opponent at full tilt, but within 30
// units it moves only in the first 10 frames of every 64 and otherwise leaves
// the stick as it was. Within 15 units it engages: it waits out its own wait
// state up to 30 frames, sways at right angles to the opponent, enters its
// move's zone at power 70 (50 against an opponent with few middle moves
// learned) and presses A facing the battle axis at full power. After a
// finished wait it charges at full tilt and presses A inside 11 units. Beyond
// 20 units it lets go, also in the middle of a charge. Against an attacking
// opponent it takes a random move from its stat row's list.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy60 {

namespace module_60_detail {

using namespace ::game::enemy_modules;

inline constexpr float kChargePress = 11.0f, kEngage = 15.0f, kDisengage = 20.0f, kPacedRange = 30.0f;
inline constexpr uint32_t kWaitLength = 30;
inline constexpr uint32_t kClockCycleMask = 0x3F, kActiveFrames = 10;  // moves in frames 0 to 9 of 64
inline constexpr int32_t kZonePower = 70, kLowZonePower = 50, kFullPower = 100;
// The other record's middle move count: at most 5 eases the zone threshold,
// below 6 the attack press; 6 or more clears the choice bytes.
inline constexpr uint32_t kFewMiddleMovesZone = 5, kFewMiddleMovesPress = 6;
inline constexpr uint32_t kCharge = 4;  // sub-state after a finished wait

// The other record's status word: bit 29 set with bit 30 clear stops the steering.
inline bool other_held_down(const Guest& g, uint32_t other) { return (status(g, other) & 0x60000000u) == 0x20000000u; }
inline uint32_t middle_moves(const Guest& g, uint32_t other) { return g.u8(other + rec::kLearnedMiddle); }

// The close-range sub-states (the steering process's ai_substate).
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v, float dist) {
    Guest g(rdram, ctx);
    const int32_t p = power(g, s.own);
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (p >= kZonePower || (middle_moves(g, s.other) <= kFewMiddleMovesZone && p >= kLowZonePower)) {
                open_move_zone(rdram, ctx, steer, s, 2);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case 2: wait_for_zone(g, steer, s, 3); break;
        case 3:
            if ((p >= kFullPower || middle_moves(g, s.other) < kFewMiddleMovesPress) && faces_axis(rdram, ctx, steer)) {
                clear_state_bits(g, s.own);
                press(g, s.input, kButtonA);
                g.w8(steer + kAiMoveLatch, 0);
            } else {
                circle_step(rdram, ctx, steer, s);
            }
            break;
        case kCharge:
            stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
            if (dist < kChargePress) press(g, s.input, kButtonA);
            break;
        default: break;
    }
}

}  // namespace module_60_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_60_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const uint32_t v = view_offset(g);
    const Side s = side_of_steer(g, steer);
    if (!steering_gate(g, steer, s)) return;
    if (other_held_down(g, s.other)) return;

    const float dist = fighter_distance(g);
    if (dist < kEngage || g.u8(steer + kAiEngaged) == 1) {
        if (g.u8(steer + kAiEngaged) == 0) {
            g.w8(steer + kAiSubstate, 1);
            g.w8(steer + kAiEngaged, 1);
            return;
        }
        if (opponent_attacking_hard(g, s.other)) {
            if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
            return;
        }
        const uint32_t waiting = wait_check(rdram, ctx, steer, s, kWaitLength);
        if (waiting == 2) {
            g.w8(steer + kAiSubstate, kCharge);
            return;
        }
        if (waiting == 1) return;
        if (dist > kDisengage) {
            g.w8(steer + kAiEngaged, 0);
            g.w8(steer + kAiSubstate, 0);
            return;
        }
        if (g.u8(steer + kAiMoveLatch) == 2) g.w8(steer + kAiSubstate, 3);
        close_range(rdram, ctx, steer, s, v, dist);
        return;
    }

    // Open range.
    leave_close_range(g, steer, s);
    if ((g.u32(steer + kAiClock) & kClockCycleMask) >= kActiveFrames && dist <= kPacedRange) return;
    stick_toward(rdram, ctx, s.input, angle_to_opponent(rdram, ctx, steer), v, kFullTilt);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_60_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    if (opponent_attacking_hard(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactCounter);
    } else {
        g.w8(own + rec::kActionState, 1);
        choose(rdram, ctx, q, own, draw(rdram, ctx, 2));
        if (middle_moves(g, other) >= kFewMiddleMovesPress) {
            // A choice against a seasoned opponent clears the two bytes.
            g.w8(q + kAiChoiceByte92, 0);
            g.w8(q + kAiChoiceByte93, 0);
        }
    }
    note_choice(g, q, own);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_60_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy60::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy60::enemy_module_alt_state, false)) return;
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, sym::enemy60::enemy_module_react, false)) return;
    const uint32_t flags = g.u16(q + kAiReactFlags);
    const bool attacking = attack_bits(g, s.other);
    if (attacking && (flags & kReactCounter) == 0) {
        choose_again(rdram, ctx, react, q, s);
        return;
    }
    if (!attacking && (flags & kReactCounter) != 0) g.w16(q + kAiReactFlags, flags & ~kReactCounter);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_60,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy60::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x500),
    QV_FN(enemy_module_react, 0xE4),
    QV_SHARED(enemy_module_spawn_alt, 0x88,
              ::game::enemy_modules::choice_spawn_body<sym::enemy60::enemy_module_react,
                                                       sym::enemy60::enemy_module_alt_state>),
    QV_FN(enemy_module_alt_state, 0x158),
    QV_SHARED(enemy_module_kind_action, 0x3C, ::game::enemy_modules::kind_action_b))
// clang-format on

}  // namespace game::enemy60
