// The side attack on a turned opponent: a fighter in its stance whose
// opponent has been turned away walks to a place beside it, winds up and
// strikes; at the strike's seventh frame the opponent is knocked into a side
// hit chosen by how it is turned, then turned a half turn further and sent
// down. The attacker falls back to its stance when the opponent faces it
// again, goes down or is out before the strike.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "battle_core/special/state_guard.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace side_attack_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

inline constexpr uint32_t kStrikeAnimation = 0x019001C0;
// The opponent's side hit by turned state 1..3, and its falls.
inline constexpr uint32_t kSideHit[4] = {0, 0x019001C1, 0x019001C2, 0x019001C3};
inline constexpr uint32_t kFallFromFirst = 0x0190001C, kFallOther = 0x0190001B;
inline constexpr uint32_t kBlendFrames = 5;
inline constexpr uint32_t kHitFrame = 7;
inline constexpr uint32_t kHitSound = 957;
inline constexpr uint32_t kMirrorBit = 0x1000;  // of the axis-minus-yaw difference

inline uint32_t turned(const Guest& g, uint32_t record) {
    return (g.u32(record + combatant::kFlags) & combatant::kFlagTurnedMask) >> combatant::kFlagTurnedShift;
}
inline uint32_t yaw(const Guest& g, uint32_t fighter) {
    return static_cast<uint32_t>(static_cast<int32_t>(g.s16(records::root_of(g, fighter) + records::kRootYaw)));
}

// The attacker's guard: the fighter-state guard with its freeze first. True
// when the frame ends.
inline bool guard(const Fighter& f) {
    return special::guard_frozen(f) || special::guard_down(f) || special::guard_linked(f, f.list);
}
// The opponent no longer offers its side: it faces again, is down or out.
inline bool opponent_gone(const Fighter& f) { return turned(f.g, f.other) == 0 || !Fighter::up(f.g, f.other); }

// The side place's offset from the opponent, as float bits of x and z.
struct Offset {
    uint32_t x, z;
};
inline Offset side_offset(const Fighter& f) {
    GuestFrame local(f.ctx, 16);
    call(f.rdram, f.ctx, sym::battle_core::side_attack_offset, local.addr(), f.process);
    return {f.g.u32(local.addr()), f.g.u32(local.addr(8))};
}

}  // namespace side_attack_detail

// (fighter, list): starts the walk to the opponent's side when the opponent
// is turned away.
void side_attack_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (turned(g, f.other) != 0) f.go(sym::battle_core::side_attack_settle);
}

// (Vec3 out, fighter): the offset of the place beside the opponent from the
// opponent's position, on the side the opponent's axis direction is turned to.
void side_attack_offset(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1();
    const uint32_t opponent = records::opponent_of(g, fighter);
    const uint32_t theta = yaw(g, opponent);
    const float s = GuestCall(rdram, ctx).a(0, theta).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, theta).call(sym::angle_cos).f0();
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);
    const uint32_t own_model = records::model_of(g, fighter), opp_model = records::model_of(g, opponent);
    float d = static_cast<float>(g.D(sym::battle_core::side_attack_reach_factor) *
                                     static_cast<double>(g.f32(opp_model + records::kModelClearance)) +
                                 g.D(sym::battle_core::side_attack_clearance_factor) *
                                     (static_cast<double>(g.f32(own_model + records::kModelReach50)) -
                                      static_cast<double>(g.f32(own_model + records::kModelReach60))));
    if (((records::axis_direction(g, opponent) - theta) & records::kAngleMask) >= records::kHalfTurn + 1) d = -d;
    g.wf32(out, d * c);
    g.wf32(out + 4, 0.0f);
    g.wf32(out + 8, -d * s);
}

// Handler (fighter, list): settles the stance, then starts the walk to the
// side place.
void side_attack_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const Offset o = side_offset(f);
    if (guard(f)) return;
    if (opponent_gone(f)) {
        f.go(sym::battle::battle_fighter_stance_dispatch);
        return;
    }
    if ((call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list) & 0xFFFF) != 0) return;
    call(rdram, ctx, sym::battle_core::fighter_step_start, f.process, f.list, o.x, o.z);
    f.go(sym::battle_core::side_attack_approach);
}

// Handler (fighter, list): walks to the side place, then winds up.
void side_attack_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const Offset o = side_offset(f);
    if (guard(f)) return;
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    if (opponent_gone(f)) {
        f.go(sym::battle::battle_fighter_stance_dispatch);
        return;
    }
    if (call(rdram, ctx, sym::battle_core::fighter_step_update, f.process, f.list, o.x, o.z) != 0)
        f.go(sym::battle_core::side_attack_windup);
}

// Handler (fighter, list): blends into the strike over 5 frames at the
// wind-up speed.
void side_attack_windup(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (guard(f)) return;
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    if (opponent_gone(f)) {
        call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
        f.go(sym::battle::battle_fighter_stance_dispatch);
        return;
    }
    Request request = f.request_id(kStrikeAnimation);
    request.w[2] = g.u32(sym::battle_core::side_attack_windup_speed);
    if (f.blend(request, kBlendFrames)) f.go(sym::battle_core::side_attack_strike);
}

// Handler (fighter, list): plays the strike; at its seventh frame a turned
// opponent is hit; the action ends with the animation.
void side_attack_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (guard(f)) return;
    if (f.at_frame_mark(kHitFrame) && turned(g, f.other) != 0)
        call(rdram, ctx, sym::battle_core::side_attack_hit, f.process);
    if (f.step()) f.go(sym::battle::battle_fighter_stand);
}

// (fighter): knocks the opponent into its side hit and sends it to the
// victim's state.
void side_attack_hit(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t opponent = records::opponent_of(g, fighter);
    const uint32_t own = records::own_record(g, fighter), other = combatant::other_record(own);
    const uint32_t t = sym::battle_core::side_attack_hit_request;
    Request request{{g.u32(t), g.u32(t + 4), g.u32(t + 8)}};
    const uint32_t a = records::axis_direction(g, opponent);
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);
    if (((a - yaw(g, opponent)) & kMirrorBit) == 0) request.w[1] |= records::kAnimMirrored;
    const uint32_t state = turned(g, other);
    if (state != 0) request.w[0] = kSideHit[state];
    {
        const records::OpponentObjects objects(rdram, ctx, fighter, opponent);
        call(rdram, ctx, sym::model_blend_reset, objects.list(), records::model_of(g, opponent));
        call(rdram, ctx, sym::model_set_parts_vec3_18, objects.list(), request.w[0], request.w[1], request.w[2]);
    }
    call(rdram, ctx, sym::sound_play, kHitSound);
    call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::side_attack_victim);
}

// Handler (opponent, list): plays the side hit out, then turns a half turn,
// takes its fall and goes down.
void side_attack_victim(uint8_t* rdram, MipsContext* ctx) {
    using namespace side_attack_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t t = sym::battle_core::side_attack_after_request;
    Request request{{g.u32(t), g.u32(t + 4), g.u32(t + 8)}};
    f.change_flags(f.own, 0, combatant::kFlagPartnerBit | combatant::kFlagBit31);
    if (f.down()) {
        f.go(sym::battle::battle_fighter_down_wait);
        return;
    }
    if (f.paused()) return;
    if (special::guard_linked(f, f.list)) return;
    f.side_flag(1);
    if (!f.step()) return;
    if (turned(g, f.own) == 1) {
        f.change_flags(f.own, combatant::kFlagTurnedMask, 2u << combatant::kFlagTurnedShift);
        request.w[0] = kFallFromFirst;
    } else {
        f.change_flags(f.own, combatant::kFlagTurnedMask, 1u << combatant::kFlagTurnedShift);
        request.w[0] = kFallOther;
    }
    const uint32_t root = records::root_of(g, f.process);
    g.w16(root + records::kRootYaw, (g.u16(root + records::kRootYaw) + records::kHalfTurn) & records::kAngleMask);
    f.set_animation(request);
    f.step();
    f.side_flag(0);
    call(rdram, ctx, sym::battle_core::fighter_start_down, f.process, f.list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(battle_core_close_r_action, 0x5C, side_attack_start),
    QV_FN(side_attack_offset, 0x1E4),
    QV_FN(side_attack_settle, 0x15C),
    QV_FN(side_attack_approach, 0x160),
    QV_FN(side_attack_windup, 0x198),
    QV_FN(side_attack_strike, 0x1DC),
    QV_FN(side_attack_hit, 0x208),
    QV_FN(side_attack_victim, 0x1DC))
// clang-format on

}  // namespace game::battle_core
