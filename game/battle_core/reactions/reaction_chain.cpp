// The reaction chain of both fighters. The reacting fighter picks its
// reaction state and move from the way the opponent faces, takes the model
// sequences of its reaction entry, walks to the reaction place beside the
// opponent, turns to the opponent's facing and then hands the pair on: to the
// reaction sequence of both, to the opponent's counter-strike or to its
// evasion. Meanwhile the opponent plays a short hold animation and waits.
// The empty state of a fighter whose exchange the opponent took is here too.
#include <cstdlib>

#include "battle_core/reactions/reaction_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace reaction_chain_detail {

namespace rec = records;
namespace cb = combatant;
namespace rx = reactions;

// Reaction moves of the four reaction states.
inline constexpr uint32_t kMoveBehindA = 66, kMoveBehindB = 74, kMoveFrontA = 68, kMoveFrontB = 71;
// Both models blend into their sequences over 10 steps.
inline constexpr uint32_t kSequenceBlend = rec::kSeqBlendReaction;
inline constexpr uint32_t kStanceState = 0;  // the kind list's stance
inline constexpr uint32_t kStartBlend = 1, kHoldBlend = 5;
// The opponent's hold animations: after a reaction to the front, and any other.
inline constexpr uint32_t kHoldFront = 0x01900018, kHoldOther = 0x01900017;
inline constexpr uint32_t kHandsOpen = 0;
inline constexpr float kTurnStepFactor = 128.0f;
inline constexpr float kCameraSpeed = 1.0f;

struct Pair {
    uint32_t fighter, list, opponent, own, other, model, other_model;
};
Pair pair_of(const Guest& g) {
    const uint32_t fighter = g.a0();
    const uint32_t opponent = rec::opponent_of(g, fighter);
    const uint32_t own = rec::own_record(g, fighter);
    return {
        fighter, g.a1(), opponent, own, cb::other_record(own), rec::model_of(g, fighter), rec::model_of(g, opponent)};
}

uint32_t yaw_of(const Guest& g, uint32_t fighter) {
    return static_cast<uint32_t>(g.s16(rec::root_of(g, fighter) + rec::kRootYaw));
}
uint32_t action_state(const Guest& g, uint32_t record) { return g.u8(record + cb::kActionState); }
void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}
void set_move(const Guest& g, uint32_t record, uint32_t state, uint32_t move) {
    g.w8(record + cb::kActionState, state);
    g.w8(record + cb::kMoveIndex, move);
    g.w8(record + cb::kBlowRepeat, 0);
    g.w32(record + cb::kMoveRow, cb::move_row(move));
}
void set_stance(const Guest& g, uint32_t record, uint32_t stance) {
    rec::set_flag_field(g, record, cb::kFlagStanceMask, cb::kFlagStanceShift, stance);
}
void change_flags(const Guest& g, uint32_t record, uint32_t clear, uint32_t set) {
    g.w32(record + cb::kFlags, (g.u32(record + cb::kFlags) & ~clear) | set);
}
// The place offset of the fighter's reaction: x and z as float bits.
struct Offset {
    uint32_t x, z;
};
Offset place_offset(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t list) {
    GuestFrame v(ctx, 12);
    call(rdram, ctx, sym::battle_core::reaction_place_offset, v.addr(), fighter, list);
    const Guest g(rdram, ctx);
    return {g.u32(v.addr()), g.u32(v.addr() + 8)};
}
// Calls a routine for the opponent with the opponent's objects listed.
void call_for_opponent(uint8_t* rdram, MipsContext* ctx, const Pair& p, uint32_t routine) {
    rec::OpponentObjects objects(rdram, ctx, p.fighter, p.opponent);
    call(rdram, ctx, routine, p.opponent, rec::OpponentObjects::list());
}

}  // namespace reaction_chain_detail

// Handler (fighter F, list): the reaction's first frame. F takes reaction 4
// (move 66) or 5 (74) when the opponent is turned away by its move, else 6
// (68) or 7 (71), by the angle between F's axis direction and the opponent's
// facing; a fighter already in one of the pair keeps its state and move. F
// drives the pair and the opponent follows; both models take the sequences
// of F's reaction entry. F goes on to the approach and the opponent to its
// hold.
void fighter_reaction_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const Pair p = pair_of(g);
    const int32_t d = rec::angle_signed(rec::axis_direction(g, p.fighter) - yaw_of(g, p.opponent));
    rx::set_step_mode(g, p.own, rx::kStepNone);
    g.w8(p.own + cb::kImpactByte, 0);
    g.w8(p.other + cb::kImpactByte, 0);
    const uint32_t state = action_state(g, p.own);
    if (rx::turned_state(g, p.other) == rx::kTurnedAway) {
        if (state != rx::kStateBehindA && state != rx::kStateBehindB) {
            if (d < static_cast<int32_t>(rx::kQuarterTurn)) {
                set_move(g, p.own, rx::kStateBehindA, kMoveBehindA);
            } else {
                set_move(g, p.own, rx::kStateBehindB, kMoveBehindB);
            }
        }
    } else if (state != rx::kStateFrontA && state != rx::kStateFrontB) {
        if (d > static_cast<int32_t>(rx::kQuarterTurn)) {
            set_move(g, p.own, rx::kStateFrontA, kMoveFrontA);
        } else {
            set_move(g, p.own, rx::kStateFrontB, kMoveFrontB);
        }
    }
    call(rdram, ctx, sym::model_blend_reset, p.list, p.model);
    change_flags(g, p.own, cb::kFlagFollower, 0);
    change_flags(g, p.other, 0, cb::kFlagFollower | cb::kFlagPartnerBit);

    const uint32_t entry = call(rdram, ctx, sym::battle_core::reaction_entry_find, p.own);
    g.w32(p.model + rec::kModelSequence, g.u32(entry + rx::kEntrySequence));
    g.w32(p.other_model + rec::kModelSequence, g.u32(entry + rx::kEntryPartnerSequence));
    for (uint32_t m : {p.model, p.other_model}) {
        g.w16(m + rec::kModelSeqParam, kSequenceBlend);
        g.w16(m + rec::kModelSeqState, rec::kSeqBlend);
    }

    {
        GuestFrame request(ctx, rec::kRequestSize);
        const uint32_t r = request.addr();
        call(rdram, ctx, sym::battle::battle_actor_request_state, r, p.fighter, kStanceState);
        GuestCall c(rdram, ctx);
        c.a(0, p.list).a(1, p.model).a(2, g.u32(r)).a(3, g.u32(r + 4)).stack(4, g.u32(r + 8)).stack(5, kStartBlend);
        c.call(sym::model_animate_ex);
    }
    go(rdram, ctx, p.fighter, sym::battle_core::fighter_reaction_approach_start);
    {
        rec::OpponentObjects objects(rdram, ctx, p.fighter, p.opponent);
        call(rdram, ctx, sym::model_blend_reset, rec::OpponentObjects::list(), p.other_model);
    }
    go(rdram, ctx, p.opponent, sym::battle_core::fighter_reaction_partner_start);
}

// Handler (fighter F, list): waits for F's stance step to settle, then
// records the side on which the opponent turns and starts the first step
// toward the reaction place.
void fighter_reaction_approach_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    if ((call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, fighter, list) & 0xFFFF) != 0) return;
    g.w8(sym::battle_core::reaction_side_last, call(rdram, ctx, sym::battle_core::opponent_turn_side, fighter));
    const Offset o = place_offset(rdram, ctx, fighter, list);
    call(rdram, ctx, sym::battle_core::fighter_step_start, fighter, list, o.x, o.z);
    go(rdram, ctx, fighter, sym::battle_core::fighter_reaction_approach);
}

// Handler (fighter F, list): one frame of the walk to the reaction place,
// turning toward the battle axis; on arrival F goes on to face the opponent.
void fighter_reaction_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const Offset o = place_offset(rdram, ctx, fighter, list);
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, fighter, 0);
    if (call(rdram, ctx, sym::battle_core::fighter_step_update, fighter, list, o.x, o.z) == 1)
        go(rdram, ctx, fighter, sym::battle_core::fighter_reaction_face);
}

// Handler (fighter F, list): turns F to the opponent's facing (away from it
// in reaction 5) by 128 x F's speed a frame. Once aligned both take the
// reaction's stance, and the exchange is decided: the opponent's counter-
// strike (F idles), its evasion (F plays its reaction sequence), or the
// reaction sequence of both under the move camera.
void fighter_reaction_face(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const Pair p = pair_of(g);
    const float scaled = kTurnStepFactor * g.f32(p.own + cb::kMotionRate);
    const int32_t step = std::abs(rec::angle_signed(static_cast<uint32_t>(trunc_to_s32(scaled))));
    call(rdram, ctx, sym::battle::battle_side_flag_store, p.fighter, 1);
    g.w8(sym::battle_core::reaction_impact_count, 0);

    const uint32_t opponent_yaw = yaw_of(g, p.opponent);
    int32_t target = static_cast<int32_t>(opponent_yaw);
    if (action_state(g, p.own) == rx::kStateBehindB) target = (target + rec::kHalfTurn) & rec::kAngleMask;
    const uint32_t root = rec::root_of(g, p.fighter);
    int32_t yaw = g.s16(root + rec::kRootYaw);
    const int32_t e = rec::angle_signed(static_cast<uint32_t>(yaw - target));
    if (e < -step) {
        yaw += step;
    } else if (e > step) {
        yaw -= step;
    } else {
        yaw = target;
    }
    yaw &= rec::kAngleMask;
    g.w16(root + rec::kRootYaw, yaw);
    if (yaw != target) return;

    rx::set_step_mode(g, p.own, rx::kStepNone);
    const bool mirrored = call(rdram, ctx, sym::battle_core::reaction_side_mirrored, p.fighter, opponent_yaw) == 1;
    const uint32_t stance = mirrored ? rx::kStanceMirrored : rx::kStancePlain;
    set_stance(g, p.other, stance);
    set_stance(g, p.own, stance);

    const uint32_t other_state = action_state(g, p.other);
    const bool other_takes = g.u8(p.other + cb::kExchangeMark) != 0;
    if (other_state == rx::kStateCounter && other_takes) {
        g.w8(p.own + cb::kHitMark, 0);
        g.w8(p.other + cb::kExchangeMark, 1);
        call_for_opponent(rdram, ctx, p, sym::battle_core::fighter_counter_start);
        go(rdram, ctx, p.fighter, sym::battle_core::func_8036B14C_1325E1C);
        return;
    }
    go(rdram, ctx, p.fighter, sym::battle_core::fighter_reaction_sequence);
    if (other_state == rx::kStateEvasion && other_takes &&
        call(rdram, ctx, sym::battle_core::fighter_guard_zone_matches, p.opponent) == 1 &&
        call(rdram, ctx, sym::battle_core::fighter_side_clear, p.opponent) == 1) {
        g.w8(p.own + cb::kHitMark, 0);
        g.w8(p.other + cb::kExchangeMark, 1);
        call_for_opponent(rdram, ctx, p, sym::battle_core::fighter_evade_start);
        return;
    }
    call(rdram, ctx, sym::battle_core::move_camera_start, p.fighter, f32_bits(kCameraSpeed));
    g.w8(p.own + cb::kHitMark, 1);
    g.w8(p.other + cb::kExchangeMark, 0);
    go(rdram, ctx, p.opponent, sym::battle_core::fighter_reaction_sequence);
}

// Handler (opponent, list): blends into the hold animation (the front one
// when the reacting fighter is in state 6 or 7, with turned state 2; else
// turned state 1) over 5 frames, then holds.
void fighter_reaction_partner_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const Pair p = pair_of(g);
    const uint32_t reacting = action_state(g, p.other);
    const bool front = reacting == rx::kStateFrontA || reacting == rx::kStateFrontB;
    rec::set_flag_field(g, p.own, cb::kFlagTurnedMask, cb::kFlagTurnedShift,
                        front ? rx::kTurnedOther : rx::kTurnedAway);
    GuestFrame request(ctx, rec::kRequestSize);
    const uint32_t r = request.addr();
    call(rdram, ctx, sym::battle::battle_fill_state_request, r, p.fighter, front ? kHoldFront : kHoldOther);
    GuestCall c(rdram, ctx);
    c.a(0, p.list).a(1, p.model).a(2, g.u32(r)).a(3, g.u32(r + 4)).stack(4, g.u32(r + 8)).stack(5, kHoldBlend);
    if (c.call(sym::model_animate_ex).v0() != 0)
        go(rdram, ctx, p.fighter, sym::battle_core::fighter_reaction_partner_hold);
}

// Handler (opponent, list): holds, with open hands and the hold animation
// looping, until the reacting fighter moves it on.
void fighter_reaction_partner_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_chain_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t model = rec::model_of(g, fighter);
    rx::set_step_mode(g, rec::own_record(g, fighter), rx::kStepNone);
    call(rdram, ctx, sym::fighter_part_meshes_set, fighter, list, kHandsOpen);
    call(rdram, ctx, sym::model_flags_set_0100, list, model + rec::kModelAnimFlags);
    call(rdram, ctx, sym::model_animate, list, model);
}

// Handler: the state of a fighter whose exchange the opponent took; it does
// nothing.
void func_8036B14C_1325E1C(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_reaction_start, 0x2E8),
    QV_FN(fighter_reaction_approach_start, 0x78),
    QV_FN(fighter_reaction_approach, 0x64),
    QV_FN(fighter_reaction_face, 0x3A8),
    QV_FN(fighter_reaction_partner_start, 0x118),
    QV_FN(fighter_reaction_partner_hold, 0x78),
    QV_FN(func_8036B14C_1325E1C, 0x8))
// clang-format on

}  // namespace game::battle_core
