// The services an enemy behaviour module (or the battle add-on) calls to steer
// a computer-driven fighter the way a player would: the angle toward the
// opponent, the facing test, stick steps at deflection 40, button waits, the
// guard zone, move picks from the fighter's stat row, the limb mask and the
// small kind actions that pick a direction.
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle {

namespace enemy_api_detail {

namespace rec = ::game::combatant;

inline constexpr uint32_t kCameraViewYaw = sym::game_state + 0x232;  // s16
inline constexpr float kStick = 40.0f;
inline constexpr uint32_t kButtonR = 0x10, kButtonL = 0x20;
inline constexpr uint32_t kDistance = sym::battle_delta + 0x10;  // f32: horizontal distance of the fighters
inline constexpr uint32_t kLimbs = 0x2BC;                        // 4 x s16, negative = limb out
inline constexpr uint32_t kLastZoneMove = 37;
inline constexpr uint32_t kMoveClass = 9;  // byte of a battle_move_table row
inline constexpr uint32_t kRowSpecialList = 0x7D, kRowRandomList = 0x7F;
inline constexpr uint32_t kRandomListLength = 0x38F;
inline constexpr uint32_t kProbeLength = 20;

inline uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n) & 0xFFFF;
}
inline float sin_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
}
inline float cos_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
}

// Writes the stick of a world angle w, relative to the camera.
inline void stick_toward(uint8_t* rdram, MipsContext* ctx, uint32_t in, uint32_t w) {
    Guest g(rdram, ctx);
    const uint32_t u = (w + 0x2800 - g.u16(kCameraViewYaw)) & 0x1FFF;
    const float x = kStick * -cos_of(rdram, ctx, u);
    const float y = kStick * sin_of(rdram, ctx, u);
    g.w16(in + actor::kInputStickX, static_cast<uint16_t>(trunc_to_s32(x)));
    g.w16(in + actor::kInputStickY, static_cast<uint16_t>(trunc_to_s32(y)));
}

inline uint32_t angle_to_opponent(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return call(rdram, ctx, sym::battle::battle_angle_to_opponent, a) & 0xFFFF;
}

// The angle from the actor's fighter toward its opponent, with offsets added to the differences.
inline uint32_t angle_with(uint8_t* rdram, MipsContext* ctx, uint32_t a, float ox, float oz) {
    Guest g(rdram, ctx);
    const uint32_t am = g.u32(g.u32(control::kPlayerObjectPtr) + actor::kObjectModel);
    const uint32_t bm = actor::opponent_model(g);
    float dz = g.f32(bm + actor::kModelZ) - g.f32(am + actor::kModelZ);
    float dx = g.f32(bm + actor::kModelX) - g.f32(am + actor::kModelX);
    if (actor::behaviour_fighter(g, a) != g.u32(rec::kLivePtr)) {
        dz = g.f32(am + actor::kModelZ) - g.f32(bm + actor::kModelZ);
        dx = g.f32(am + actor::kModelX) - g.f32(bm + actor::kModelX);
    }
    return GuestCall(rdram, ctx).f12(dz + oz).f14(dx + ox).call(sym::angle_atan2).v0();
}

inline void circle(uint8_t* rdram, MipsContext* ctx, uint32_t a, uint32_t in, uint32_t mask, bool reverse) {
    Guest g(rdram, ctx);
    uint32_t w = angle_to_opponent(rdram, ctx, a);
    w = (g.u32(a + actor::kBehaviourSteps) & mask & 0xFF) == 0 ? w - 0x800 : w + 0x800;
    if (reverse) w += 0x1000;
    stick_toward(rdram, ctx, in, w);
}

}  // namespace enemy_api_detail

// (actor) The world angle from the actor's fighter toward its opponent.
void battle_angle_to_opponent(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(enemy_api_detail::angle_with(rdram, ctx, g.a0(), 0.0f, 0.0f));
}

// (actor, x offset bits, z offset bits) The angle toward the opponent with offsets added.
void battle_angle_to_opponent_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(enemy_api_detail::angle_with(rdram, ctx, g.a0(), bits_f32(g.a1()), bits_f32(g.a2())));
}

// (actor) 1 when the actor's fighter faces along its side's battle axis within its tolerance.
void battle_actor_faces_axis(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t f = actor::behaviour_fighter(g, g.a0());
    const bool side_a = f == g.u32(rec::kLivePtr);
    const uint32_t r = side_a ? sym::combatant_a : sym::combatant_b;
    const int32_t tol = static_cast<int16_t>(g.u16(r + rec::kFacingTolerance));
    const uint32_t target = g.u16(sym::battle_axis) + (side_a ? 0 : 0x1000);
    const uint32_t yaw = g.u16(actor::model_of(g, f) + actor::kModelYaw);
    int32_t d = static_cast<int32_t>((target - yaw) & 0x1FFF);
    if (d >= 0x1000) d -= 0x2000;
    g.ret((d < 0 ? -d : d) < tol ? 1 : 0);
}

// (actor, input record, n) Backs away for n cycles, waits 2n, steps in for n, then restarts.
void battle_actor_back_off_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), in = g.a1(), n = g.a2() & 0xFF;
    const uint32_t c = g.u8(a + actor::kBehaviourCycles);
    if (c < n) {
        stick_toward(rdram, ctx, in, angle_to_opponent(rdram, ctx, a) + 0x1000);
    } else if (c < 3 * n) {
    } else if (c < 4 * n) {
        stick_toward(rdram, ctx, in, angle_to_opponent(rdram, ctx, a));
    } else {
        g.w8(a + actor::kBehaviourCycles, 0);
    }
}

// (actor, input record, mask) Steps a quarter turn to one side of the opponent.
void battle_actor_circle_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    enemy_api_detail::circle(rdram, ctx, g.a0(), g.a1(), g.a2() & 0xFF, false);
}

// (actor, input record, mask, distance bits) As the circle step, reversed when the fighters are closer than the
// distance.
void battle_actor_circle_step_near(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const bool near = g.f32(kDistance) < bits_f32(g.a3());
    circle(rdram, ctx, g.a0(), g.a1(), g.a2() & 0xFF, near);
}

// (actor, record, input record, n) Waits n + 1 frames of the record's held state, then presses R.
void battle_wait_record_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), r = g.a1(), in = g.a2(), n = g.a3() & 0xFF;
    if ((g.u32(r + combatant::kFlags2) & 0xE0000000u) == 0x80000000u) {
        const uint32_t c = g.u8(a + actor::kBehaviourWait);
        if (c <= n) {
            g.w8(a + actor::kBehaviourWait, c + 1);
            g.ret(1);
        } else {
            g.w16(in + actor::kInputPressed, enemy_api_detail::kButtonR);
            g.w8(a + actor::kBehaviourWait, 0);
            g.ret(2);
        }
        return;
    }
    g.w8(a + actor::kBehaviourWait, 0);
    g.ret(0);
}

// (actor, record, input record, n) The wait of the record's second held state.
void battle_wait_record_state_alt(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), r = g.a1(), in = g.a2(), n = g.a3() & 0xFF;
    if ((g.u32(r + combatant::kFlags2) & 0x9C000000u) == 0x98000000u) {
        const uint32_t c = g.u8(a + actor::kBehaviourMark);
        if (c > n) {
            g.w16(in + actor::kInputPressed, enemy_api_detail::kButtonR);
            g.w8(a + actor::kBehaviourMark, 0);
        } else {
            g.w8(a + actor::kBehaviourMark, c + 1);
        }
        g.ret(1);
        return;
    }
    g.w8(a + actor::kBehaviourMark, 0);
    g.ret(0);
}

// (input record, record) Holds L with the C button of the zone the current move guards.
void battle_set_move_zone(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t in = g.a0(), r = g.a1();
    const uint32_t m = g.u8(r + rec::kMoveIndex);
    if (m >= kLastZoneMove) return;
    uint32_t h = m >= 14 ? 1 : 0;
    const uint32_t cls = g.u8(rec::move_row(m) + kMoveClass);
    uint32_t k = (cls == 1 || cls == 3) ? 1 : 0;
    switch (g.u8(r + rec::kZoneSwapMode)) {
        case 1: k ^= 1; break;
        case 2: h ^= 1; break;
        case 3:
            k ^= 1;
            h ^= 1;
            break;
        default: break;
    }
    static constexpr uint16_t kZone[2][2] = {{1, 4}, {8, 2}};
    g.w16(in + actor::kInputHeld, kButtonL | kZone[k][h]);
}

// (record) Picks the row entry by the opponent's end-pose bits and whether it faces the record.
void battle_pick_row_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t row = g.u32(r + rec::kStatRow);
    const uint32_t s = (g.u32(rec::other_record(r) + rec::kFlags) & rec::kFlagEndPoseMask) >> rec::kFlagEndPoseShift;
    const bool faced = call(rdram, ctx, sym::battle_core::combatant_is_faced_by_opponent, r) != 0;
    const uint32_t at = s == 1 ? (faced ? 0x81 : 0x7F) : (faced ? 0x80 : 0x82);
    g.w8(r + rec::kMoveIndex, g.u8(row + at));
    call(rdram, ctx, sym::battle_core::combatant_set_state_from_move, r);
}

// (record) A random move of the row's random list, in action state 8.
void battle_pick_random_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    g.w8(r + rec::kActionState, 8);
    const uint32_t i = draw(rdram, ctx, g.u8(r + kRandomListLength));
    g.w8(r + rec::kMoveIndex, g.u8(g.u32(r + rec::kStatRow) + kRowRandomList + i));
}

// (actor) Clears the actor's action bytes, words and step counter.
void battle_actor_clear_action_fields(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0();
    for (uint32_t o = 0x92; o <= 0x95; o++) g.w8(a + o, 0);
    for (uint32_t o = 0x96; o <= 0x9A; o += 2) g.w16(a + o, 0);
    g.w32(a + actor::kBehaviourSteps, 0);
}

// (actor, record) Keeps the mask of the record's limbs that are out; 1 when a new non-empty mask appeared.
void battle_actor_refresh_flag_mask(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), r = g.a1();
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 4; i++)
        if (static_cast<int16_t>(g.u16(r + kLimbs + 2 * i)) < 0) mask |= 1u << i;
    const bool fresh = mask != g.u8(a + actor::kBehaviourLimbs) && mask != 0;
    g.w8(a + actor::kBehaviourLimbs, mask);
    g.ret(fresh ? 1 : 0);
}

// (process, ignored) Marks the process.
void battle_kind_action_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(g.a0() + actor::kBehaviourKindMark, 1);
}

// (process, record) Picks a direction toward open ground behind or beside side B's fighter.
void battle_kind_action_default(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    g.w8(q + actor::kBehaviourKindMark, 2);
    const uint32_t m = actor::opponent_model(g);
    const float x = g.f32(m + actor::kModelX), y = g.f32(m + actor::kModelY), z = g.f32(m + actor::kModelZ);
    const uint32_t yaw = g.u16(m + actor::kModelYaw);
    static constexpr uint32_t kTurns[3] = {0x1000, 0x800, 0x1800};
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t u = (yaw + kTurns[i]) & 0x1FFF;
        const float ex = x + static_cast<float>(kProbeLength) * cos_of(rdram, ctx, u);
        const float ez = z + static_cast<float>(kProbeLength) * sin_of(rdram, ctx, u);
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(ex)).stack(4, f32_bits(y)).stack(5, f32_bits(ez));
        if (c.call(sym::collision_probe_any).v0() != 0) continue;
        const uint32_t dir = i == 0 ? draw(rdram, ctx, 8) : (i == 1 ? 2 : 6);
        g.w8(r + rec::kMoveIndex, dir);
        return;
    }
}

// (process, record) Aims by the other record's levels 2 and 3.
void battle_kind_action_aim(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_api_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    g.w8(q + actor::kBehaviourKindMark, 2);
    const uint32_t o = rec::other_record(r);
    const uint32_t p2 = g.u16(o + rec::kFirstLevels + 4), p3 = g.u16(o + rec::kFirstLevels + 6);
    uint32_t dir;
    if (p3 < p2) {
        dir = 1 + draw(rdram, ctx, 3);
    } else if (p3 > p2) {
        dir = 5 + draw(rdram, ctx, 3);
    } else {
        dir = draw(rdram, ctx, 8);
    }
    g.w8(r + rec::kMoveIndex, dir);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_angle_to_opponent, 0xA4),
    QV_FN(battle_angle_to_opponent_offset, 0xCC),
    QV_FN(battle_actor_faces_axis, 0xCC),
    QV_FN(battle_actor_back_off_step, 0x174),
    QV_FN(battle_actor_circle_step, 0xF8),
    QV_FN(battle_actor_circle_step_near, 0x134),
    QV_FN(battle_wait_record_state, 0x64),
    QV_FN(battle_wait_record_state_alt, 0x70),
    QV_FN(battle_set_move_zone, 0x134),
    QV_FN(battle_pick_row_entry, 0xB8),
    QV_FN(battle_pick_random_move, 0x44),
    QV_FN(battle_actor_clear_action_fields, 0x24),
    QV_FN(battle_kind_action_mark, 0x10),
    QV_FN(battle_kind_action_default, 0x274),
    QV_FN(battle_kind_action_aim, 0xB0),
    QV_FN(battle_actor_refresh_flag_mask, 0x80))
// clang-format on

}  // namespace game::battle
