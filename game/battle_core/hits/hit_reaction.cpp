// The struck fighter's reaction: the handler that plays the reaction
// sequence (its frame events, the push of light hits, the quarter turn of
// side hits, the wall test of heavy hits) and chooses the next state when the
// sequence ends; the wall test that places a fighter against the wall it
// meets and starts its wall impact; and the wall impact's handler.
#include <cmath>

#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_reaction_detail {

using namespace struck;

// Attacker action states: these push the struck fighter on light hits
// (state 19 only with a move index up to 4); 12 and 19 keep the rumble on.
inline constexpr uint32_t kStateNeutral = 0, kStateQuick = 1, kStateItem = 12, kStateTechnique = 19;
inline constexpr uint32_t kLastPushingTechnique = 4;
// Hit levels: below 3 and 6 push; 3 to 5 test the walls.
inline constexpr uint32_t kLevelHeavy = 3, kLevelHeaviest = 5, kLevelPushed = 6;
// Side hits (directions 1 and 3) turn a quarter, the way of zone 3 or the other.
inline constexpr uint32_t kDirectionSide1 = 1, kDirectionSide3 = 3, kZoneTurnsLeft = 3, kZoneLow = 2;
inline constexpr int32_t kQuarterTurn = 0x800;

// Wall contacts from the animation's place in the reaction animations.
inline constexpr uint32_t kFirstWallAnimation = 0x01900045;
inline constexpr uint32_t kContactNone = 0, kContactBack = 1, kContactSide = 2;
// Model points of the wall test: the low zone's pair, else the pair and the
// point of the upper body.
inline constexpr uint32_t kLowPointA = 28, kLowPointB = 29, kUpperPointA = 30, kUpperPointB = 31, kUpperPoint = 32;
inline constexpr uint32_t kVec3Size = 12;
// The wall impact's sound and rumble.
inline constexpr uint32_t kWallSound = 783;
inline constexpr float kWallSoundScale = 1.2f;
inline constexpr uint32_t kWallRumbleStrength = 10, kWallRumbleFrames = 4;
inline constexpr uint32_t kTurnedWallBack = kTurned01, kTurnedWallSide = kTurned10;

// The wall impact's frame events.
inline constexpr uint32_t kSlideAnimationA = 0x0190006B, kSlideAnimationB = 0x0190006C, kBounceAnimation = 0x0190006E;
inline constexpr uint32_t kSlideSoundFrame = 9, kBounceFrame1 = 7, kBounceFrame2 = 21, kSlideEndFrame = 30;
inline constexpr uint32_t kFloorSound = 781, kPlainSound = 780;
inline constexpr float kSlideSoundScale = 1.0f;
inline constexpr uint32_t kImpactStrength = 0;
// The turn during the side-turn sequence: three quarters, one in the mirrored stance.
inline constexpr uint32_t kWallTurn = 0x1800, kWallTurnMirrored = 0x800;

struct Vec3 {
    float x, y, z;
};

// The contact kind of a reaction animation: 1 back, 2 side, 0 none.
uint32_t contact_kind(uint32_t animation) {
    const uint32_t i = animation - kFirstWallAnimation;
    if (i > 36 || (i >= 9 && i <= 16) || (i >= 25 && i <= 32)) return kContactNone;
    if (i <= 8) return (i % 2 == 0) ? kContactBack : kContactSide;
    if (i <= 24) return (i % 2 == 1) ? kContactBack : kContactSide;
    return (i % 2 == 0) ? kContactBack : kContactSide;
}

Vec3 point(const Fighter& f, uint32_t index) {
    GuestFrame v(f.ctx, kVec3Size);
    call(f.rdram, f.ctx, sym::model_get_point_position, v.addr(), f.list, f.node, index);
    return {f.g.f32(v.addr()), f.g.f32(v.addr() + 4), f.g.f32(v.addr() + 8)};
}
Vec3 midpoint(const Vec3& a, const Vec3& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }
float ground_distance(const Vec3& p, float x, float z) {
    const float dx = p.x - x, dz = p.z - z;
    return std::sqrt(dx * dx + dz * dz);
}

uint32_t root_yaw_address(const Fighter& f) { return records::root_of(f.g, f.process) + records::kRootYaw; }
void rotate_frames(const Fighter& f, int32_t angle) {
    call(f.rdram, f.ctx, sym::battle::battle_actor_rotate_boxes, f.process, static_cast<uint32_t>(angle));
}

}  // namespace hit_reaction_detail

// (fighter, list): plays the reaction sequence and, when it ends, goes on to
// the down state, a hold, the knock-down, out or the action's end.
void fighter_hit_reaction_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reaction_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (frozen(g)) return;
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    f.change_flags(f.own, 0, combatant::kFlagPartnerBit);

    const uint32_t event = call(rdram, ctx, sym::battle_core::animation_frame_event, f.node + records::kModelRequest);
    if (event != 0) call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, event);

    const uint32_t attacker_state = g.u8(f.other + combatant::kActionState);
    const uint32_t level = g.u8(f.own + combatant::kHitLevel);
    const bool pushing_attack =
        attacker_state == kStateItem || attacker_state == kStateNeutral || attacker_state == kStateQuick ||
        (attacker_state == kStateTechnique && g.u8(f.other + combatant::kMoveIndex) <= kLastPushingTechnique);
    if (pushing_attack && (level < kLevelHeavy || level == kLevelPushed))
        call(rdram, ctx, sym::battle_core::battle_core_react_hold_step, f.process, f.list);

    const uint32_t direction = g.u8(f.own + combatant::kHitDirection);
    if (g.u16(f.node + records::kModelSeqState) == records::kSeqStart &&
        (direction == kDirectionSide1 || direction == kDirectionSide3)) {
        int32_t turn = g.u8(f.own + combatant::kHitZone) == kZoneTurnsLeft ? kQuarterTurn : -kQuarterTurn;
        if (mirrored(g, f.own)) turn = -turn;
        const uint32_t yaw = root_yaw_address(f);
        g.w16(yaw, (g.u16(yaw) + static_cast<uint32_t>(turn)) & records::kAngleMask);
        rotate_frames(f, turn);
    }

    if (!animate_sequence(f)) {
        if (level >= kLevelHeavy && level <= kLevelHeaviest &&
            call(rdram, ctx, sym::battle_core::func_80365410_13200E0, f.process, f.list) != kContactNone)
            return;
        g.w8(f.own + combatant::kBodyContactCode, 0);
        return;
    }

    if (attacker_state != kStateItem && attacker_state != kStateTechnique)
        call(rdram, ctx, sym::battle::battle_actor_rumble_stop, f.process);
    if (g.s16(f.own + combatant::kHp) < 1 && !down_bits(g, f.own))
        f.change_flags(f.own, combatant::kFlagDownMask, combatant::kDownLying << combatant::kFlagDownShift);

    const bool down = down_bits(g, f.own);
    if (turned(g, f.own) == kTurnedNone) {
        const uint32_t hold = hold_mode(g, f.own);
        if (down) {
            call(rdram, ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        } else if (hold == kHoldLoop) {
            call(rdram, ctx, sym::battle_core::fighter_start_hold_1, f.process, f.list);
        } else if (hold == kHoldStill || g.u8(f.own + combatant::kHoldStrength) != 0) {
            call(rdram, ctx, sym::battle_core::fighter_start_hold_4, f.process, f.list);
        } else {
            f.go(sym::battle_core::strike_return_neutral);
        }
    } else if (!down) {
        call(rdram, ctx, sym::battle_core::fighter_start_down, f.process, f.list);
    } else {
        f.go(sym::battle::battle_fighter_down_wait);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): the wall test of a heavy reaction: probes from the
// model's reference point past the body point the hit drives; on a contact
// places the fighter against the wall, turns it to the wall, picks the wall
// impact sequence, spawns the impact effect with sound and rumble and starts
// the wall impact. v0: 0 without contact, else the contact kind.
void func_80365410_13200E0(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reaction_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.change_flags(f.own, 0, combatant::kFlagPartnerBit);
    const uint32_t kind = contact_kind(g.u32(f.node + records::kModelAnimation));
    if (kind == kContactNone || g.u16(f.node + records::kModelSeqState) == records::kSeqStart) {
        g.ret(kContactNone);
        return;
    }

    const float ref_x = g.f32(f.node + records::kModelRefX), ref_z = g.f32(f.node + records::kModelRefZ);
    const bool low = g.u8(f.own + combatant::kHitZone) == kZoneLow;
    Vec3 body;
    if (low) {
        body = midpoint(point(f, kLowPointA), point(f, kLowPointB));
    } else {
        const Vec3 m = midpoint(point(f, kUpperPointA), point(f, kUpperPointB));
        const Vec3 p = point(f, kUpperPoint);
        body = ground_distance(m, ref_x, ref_z) > ground_distance(p, ref_x, ref_z) ? m : p;
    }
    const float dx = body.x - ref_x, dz = body.z - ref_z;
    const double k0 = g.f64(sym::battle_core::wall_probe_scale_x), k1 = g.f64(sym::battle_core::wall_probe_scale_z);
    const uint32_t root = records::root_of(g, f.process);
    const float end_x = static_cast<float>(static_cast<double>(g.f32(root + records::kRootX)) + dx * k0);
    const float end_z = static_cast<float>(static_cast<double>(g.f32(root + records::kRootZ)) + dz * k1);

    GuestCall probe(rdram, ctx);
    probe.f12(ref_x).f14(body.y).a(2, f32_bits(ref_z)).a(3, f32_bits(end_x));
    probe.stack(4, f32_bits(body.y)).stack(5, f32_bits(end_z));
    if (probe.call(sym::collision_probe_excl1).v0() == 0) {
        g.wf32(f.own + combatant::kPushVector, body.x);
        g.wf32(f.own + combatant::kPushVector + 4, body.y);
        g.wf32(f.own + combatant::kPushVector + 8, body.z);
        g.ret(kContactNone);
        return;
    }

    const Vec3 c{g.f32(records::kProbeContact), g.f32(records::kProbeContact + 4), g.f32(records::kProbeContact + 8)};
    const Vec3 v{g.f32(records::kProbeSurface), g.f32(records::kProbeSurface + 4), g.f32(records::kProbeSurface + 8)};
    if (low) {
        g.wf32(root + records::kRootX, static_cast<float>(static_cast<double>(c.x) - dx * k0));
        g.wf32(root + records::kRootZ, static_cast<float>(static_cast<double>(c.z) - dz * k1));
    } else {
        float length = std::sqrt(v.x * v.x + v.z * v.z);
        if (static_cast<double>(length) < g.f64(sym::battle_core::wall_vector_min_length)) length = 1.0f;
        const bool side = kind == kContactSide;
        const float d = g.f32(f.node + (side ? records::kModelWallDistance2 : records::kModelWallDistance1));
        const double k =
            g.f64(side ? sym::battle_core::wall_offset_scale_side : sym::battle_core::wall_offset_scale_back);
        g.wf32(root + records::kRootX, static_cast<float>(static_cast<double>(c.x) + ((v.x / length) * d) * k));
        g.wf32(root + records::kRootZ, static_cast<float>(static_cast<double>(c.z) + ((v.z / length) * d) * k));
    }

    g.w8(f.own + combatant::kImpactByte, 2);
    GuestCall atan(rdram, ctx);
    const uint32_t angle = atan.f12(v.x).f14(v.z).call(sym::angle_atan2).v0();
    const uint32_t yaw = root + records::kRootYaw;
    if (kind == kContactSide) {
        g.w32(f.node + records::kModelSequence, sym::battle_core::wall_sequence_side);
        set_turned(g, f.own, kTurnedWallSide);
        g.w16(yaw, (angle + records::kHalfTurn) & records::kAngleMask);
    } else {
        g.w16(yaw, angle & records::kAngleMask);
        if (g.s16(f.own + combatant::kLyingCounter) == 0 && hold_mode(g, f.own) == kHoldNone &&
            g.s16(f.own + combatant::kHp) > 0 && !down_bits(g, f.own)) {
            g.w32(f.node + records::kModelSequence, sym::battle_core::wall_sequence_action_end);
            set_turned(g, f.own, kTurnedNone);
        } else {
            g.w32(f.node + records::kModelSequence, sym::battle_core::wall_sequence_turned);
            set_turned(g, f.own, kTurnedWallBack);
        }
    }

    GuestCall spawn(rdram, ctx);
    spawn.a(0, f.process).a(1, f32_bits(c.x)).a(2, f32_bits(c.y)).a(3, f32_bits(c.z));
    spawn.stack(4, f32_bits(v.x)).stack(5, f32_bits(v.y)).stack(6, f32_bits(v.z));
    spawn.call(sym::common::directed_burst_spawn);
    g.w16(f.node + records::kModelSeqState, records::kSeqStart);
    g.w16(f.node + records::kModelSeqParam, 0);
    call(rdram, ctx, sym::battle::battle_actor_sound_at, f.process, kWallSound, f32_bits(kWallSoundScale));
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, f.process, kWallRumbleStrength, kWallRumbleFrames);
    animate_sequence(f);
    f.go(sym::battle_core::fighter_wall_impact_handler);
    g.ret(kind);
}

// (fighter, list): plays the wall impact with its frame events and ends in
// out, the action's end or the knock-down.
void fighter_wall_impact_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reaction_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.change_flags(f.own, 0, combatant::kFlagPartnerBit);
    if (frozen(g)) return;

    const uint32_t sequence = f.node + records::kModelSequence;
    const uint32_t hold = hold_mode(g, f.own);
    if (g.u32(sequence) == sym::battle_core::wall_sequence_action_end &&
        (g.s16(f.own + combatant::kHp) <= 0 || hold == kHoldLoop || hold == kHoldStill)) {
        g.w32(sequence, sym::battle_core::wall_sequence_turned);
        set_turned(g, f.own, kTurnedWallBack);
    }

    const uint32_t animation = g.u32(f.node + records::kModelAnimation);
    if ((animation == kSlideAnimationA || animation == kSlideAnimationB) && f.at_frame_mark(kSlideSoundFrame)) {
        const bool floor = call(rdram, ctx, sym::common::ground_flag_b_get, f.process) == 1;
        call(rdram, ctx, sym::battle::battle_actor_sound_at, f.process, floor ? kFloorSound : kPlainSound,
             f32_bits(kSlideSoundScale));
    }
    if ((animation == kBounceAnimation && (f.at_frame_mark(kBounceFrame1) || f.at_frame_mark(kBounceFrame2))) ||
        (animation == kSlideAnimationB && f.at_frame_mark(kSlideEndFrame)))
        call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, kImpactStrength);

    if (g.u16(f.node + records::kModelSeqState) == records::kSeqStart &&
        g.u32(sequence) == sym::battle_core::reaction_sequence_side_turn) {
        const uint32_t turn = mirrored(g, f.own) ? kWallTurnMirrored : kWallTurn;
        const uint32_t yaw = root_yaw_address(f);
        g.w16(yaw, (g.u16(yaw) + turn) & 0xFFFF);
        rotate_frames(f, static_cast<int32_t>(turn));
    }

    if (animate_sequence(f)) {
        call(rdram, ctx, sym::battle::battle_actor_rumble_stop, f.process);
        if (down_bits(g, f.own) || g.s16(f.own + combatant::kHp) < 1) {
            f.go(sym::battle::battle_fighter_down_wait);
        } else if (turned(g, f.own) == kTurnedNone) {
            f.go(sym::battle_core::strike_return_neutral);
        } else {
            call(rdram, ctx, sym::battle_core::fighter_start_down, f.process, f.list);
        }
    }
    g.w8(f.own + combatant::kBodyContactCode, 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_hit_reaction_handler, 0x364),
    QV_FN(func_80365410_13200E0, 0x69C),
    QV_FN(fighter_wall_impact_handler, 0x534))
// clang-format on

}  // namespace game::battle_core
