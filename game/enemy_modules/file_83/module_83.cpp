// The enemy behaviour module of game file 83 (fighter kind 253). From 20
// units out it weaves at the opponent at full tilt, the stick swung up to an
// eighth of a turn either way by a sine of its fight clock, and marks its
// fighter's body process while it weaves. Below 20 units (until beyond 25) it
// answers openings with A and runs a four-step combo: its move's zone from
// power 71 (timed back-off steps before that), a wait for the zone state, a
// wait for the body process to clear its mark, and the strike facing the
// battle axis at full power, circling otherwise. Once a battle, with its gauge
// below a fifth, it chooses an emergency move.
#include "enemy_modules/template/choice_steps.h"
#include "enemy_modules/template/close_range.h"
#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"
#include "sym/enemy_modules.h"

namespace game::enemy83 {

namespace module_83_detail {

using namespace ::game::enemy_modules;

inline constexpr double kClose = 20.0, kLeave = 25.0, kWeaveReset = 40.0;
inline constexpr float kSwing = 1024.0f, kSecondRow = 4096.0f;
inline constexpr int32_t kFullPower = 100, kZonePower = 71;
inline constexpr int32_t kRowEnd = 60, kLastRow = 119, kFirstMark = 50, kSecondMark = 110;
inline constexpr uint32_t kPhaseLength = 16;
inline constexpr uint32_t kEmergencyState = 11, kEmergencyMove = 3;
inline constexpr uint32_t kReactRandom = 0x0008, kReactEmergency = 0x0020;
inline constexpr uint32_t kWeaveTimer = 0x98;  // s16 of the steering process
inline constexpr uint32_t kBodyMark = 0x9C;    // u8 of the fighter's body process
inline constexpr uint32_t kMarkWeave = 1, kMarkStrike = 3;

// From 20 units out: the weave toward the opponent.
void weave(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t body, uint32_t v) {
    Guest g(rdram, ctx);
    leave_close_range(g, steer, s);
    if (fighter_distance(g) > kWeaveReset) g.w16(steer + kWeaveTimer, 0);
    const int32_t t = g.s16(steer + kWeaveTimer);
    float k = 0.0f;
    if (t < kRowEnd) {
        if (t == 0) g.w8(body + kBodyMark, kMarkWeave);
        if (t == kFirstMark) g.w8(body + kBodyMark, kMarkStrike);
    } else if (t <= kLastRow) {
        if (t == kRowEnd) g.w8(body + kBodyMark, kMarkWeave);
        if (t == kSecondMark) g.w8(body + kBodyMark, kMarkStrike);
        k = kSecondRow;
    } else {
        return;
    }
    const int32_t a = angle_to_opponent(rdram, ctx, steer);
    // The clock times 128, cut to 16 bits: one swing every 64 frames.
    const int32_t sigma = static_cast<int16_t>(static_cast<uint16_t>(g.u32(steer + kAiClock) << 7));
    const float sw = sin_of(rdram, ctx, static_cast<uint32_t>(sigma));
    const float phi = static_cast<float>(a) + kSwing * sw + k + static_cast<float>(v);
    const int32_t heading = trunc_to_s32(phi) & 0x1FFF;
    stick_toward(rdram, ctx, s.input, heading, 0, kFullTilt);
}

// Below 20 units: openings and the four-step combo.
void close_range(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t body) {
    Guest g(rdram, ctx);
    if (!engage_band(g, steer, fighter_distance(g), kLeave)) return;
    if (opening(g, s.other)) {
        if (power(g, s.own) >= kFullPower) press(g, s.input, kButtonA);
        return;
    }
    switch (g.u8(steer + kAiSubstate)) {
        case 1:
            if (power(g, s.own) >= kZonePower)
                open_move_zone(rdram, ctx, steer, s, 2);
            else
                back_off_step(rdram, ctx, steer, s, kPhaseLength);
            break;
        case 2: {
            const uint32_t b = state_bits(g, s.own);
            if (b == 2) {
                g.w8(body + kBodyMark, kMarkStrike);
                g.w8(steer + kAiSubstate, 3);
            }
            if (b == 0) g.w8(steer + kAiSubstate, 1);
            break;
        }
        case 3:
            if (g.u8(body + kBodyMark) == 0) g.w8(steer + kAiSubstate, 4);
            break;
        case 4:
            if (!strike_on_axis(rdram, ctx, steer, s, kFullPower))
                call(rdram, ctx, sym::battle::battle_actor_circle_step, steer, s.input, kPhaseLength);
            break;
        default: break;
    }
}

}  // namespace module_83_detail

// (steering process) Steers the fighter once a frame.
void enemy_module_main_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_83_detail;
    Guest g(rdram, ctx);
    const uint32_t steer = g.a0();
    const Side s = side_of_steer(g, steer);
    const uint32_t v = view_offset(g);
    const uint32_t body = g.u32(s.fighter + kBodyProcess);
    if (!steering_gate(g, steer, s)) return;
    if (fighter_distance(g) >= kClose && g.u8(steer + kAiEngaged) != 1)
        weave(rdram, ctx, steer, s, body, v);
    else
        close_range(rdram, ctx, steer, s, body);
}

// (choice process, own record, other record) Chooses the fighter's next action state and move.
void enemy_module_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_83_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), own = g.a1(), other = g.a2();
    const uint32_t left = g.u8(q + kAiReserve);
    if (gauge_below_fifth(g, own) && left != 0) {
        g.w8(own + rec::kActionState, kEmergencyState);
        g.w8(own + rec::kMoveIndex, kEmergencyMove);
        g.w8(q + kAiReserve, left - 1);
        g.w16(q + kAiReactFlags, g.u16(q + kAiReactFlags) | kReactEmergency);
    } else if (attack_bits(g, other)) {
        call(rdram, ctx, sym::battle::battle_pick_random_move, own);
        g.w16(q + kAiReactFlags, kReactRandom);
    } else {
        const uint32_t r = draw(rdram, ctx, 2);
        g.w8(own + rec::kActionState, r == 1 ? 1 : 0);
        const uint32_t variant = draw(rdram, ctx, 2);
        choose(rdram, ctx, q, own, variant);
    }
    note_choice(g, q, own);
}

// (choice process) First run: one emergency choice in store, the first choice, then the choice state.
void enemy_module_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_83_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    g.w8(q + kAiReserve, 1);
    call(rdram, ctx, sym::enemy83::enemy_module_react, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, sym::enemy83::enemy_module_alt_state);
}

// (choice process) Decides once a frame whether to choose again.
void enemy_module_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_83_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    const uint32_t react = sym::enemy83::enemy_module_react;
    if (!choice_gate(rdram, ctx, q, s, react, sym::enemy83::enemy_module_alt_state, false)) return;
    auto choose_again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (g.u16(q + kAiReactFlags) & kReactEmergency) == 0) {
        choose_again();
        return;
    }
    if (chose_on_mask_refresh_one(rdram, ctx, q, s, react)) return;
    const uint32_t f = g.u16(q + kAiReactFlags);
    const bool z = attack_bits(g, s.other);
    if (z && (f & kReactRandom) == 0) {
        choose_again();
    } else if (z || (f & kReactRandom) == 0) {
        // Nothing new: the choice stands.
    } else {
        g.w16(q + kAiReactFlags, f & ~kReactRandom);
        choose_again();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_83,
    QV_SHARED(enemy_module_spawn, 0x34,
              ::game::enemy_modules::spawn_body<sym::enemy83::enemy_module_main_state>),
    QV_FN(enemy_module_main_state, 0x5A8),
    QV_FN(enemy_module_react, 0xEC),
    QV_FN(enemy_module_spawn_alt, 0x90),
    QV_FN(enemy_module_alt_state, 0x1A4),
    QV_SHARED(enemy_module_kind_action, 0x20, ::game::enemy_modules::kind_action_a))
// clang-format on

}  // namespace game::enemy83
