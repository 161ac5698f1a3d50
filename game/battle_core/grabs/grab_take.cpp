// The first handlers of a grab: the grabber puts the opponent into its held
// pose, settles its stance, walks to the grab place next to the opponent
// (recalculated every frame, so that a moving opponent is followed) and, once
// it faces the battle axis, decides the exchange: the opponent answers with a
// counter-strike or an evasion, or the grabber takes hold and goes on to the
// blows while the opponent stays held.
#include "battle/fighter/fighter_state.h"
#include "battle_core/grabs/grab_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace grab_take_detail {

namespace rec = records;
namespace cb = combatant;
namespace gr = grabs;
using battle::fighter::Fighter;

// The opponent's held pose by its turned state.
inline constexpr uint32_t kHeldFacing = 0x01900017, kHeldTurned2 = 0x01900018, kHeldTurned3 = 0x01900019;
inline constexpr uint32_t kTurned2 = 2, kTurned3 = 3;
inline constexpr uint32_t kStanceMirrored = 3, kStancePlain = 2;
inline constexpr uint32_t kStateEvade = 14, kStateCounter = 15;
inline constexpr uint32_t kOpeningBlend = 1;
inline constexpr double kSpeedPercent = 100.0;

struct Offset {
    uint32_t x, z;  // float bits
};
// The grab place's offset from the opponent, this frame.
Offset place_offset(const Fighter& f) {
    GuestFrame v(f.ctx, gr::kVec3Size);
    call(f.rdram, f.ctx, sym::battle_core::grab_place_offset, v.addr(), f.process, f.list);
    return {f.g.u32(v.addr()), f.g.u32(v.addr(8))};
}
uint32_t turn_to_axis(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0) & 0xFFFFu;
}
void set_stance(const Guest& g, uint32_t record, uint32_t stance) {
    const uint32_t w = g.u32(record + cb::kFlags);
    g.w32(record + cb::kFlags, (w & ~cb::kFlagStanceMask) | (stance << cb::kFlagStanceShift));
}

}  // namespace grab_take_detail

// Handler (grabber, list): resets the grab's fields, starts the grabber's
// opening animation, holds the opponent in the pose of its turned state and
// goes on to the settle.
void fighter_grab_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_take_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(sym::battle_core::reaction_exchange_flag, 0);
    g.w8(f.own + cb::kGrabHitState, 0);
    g.w8(f.own + cb::kGripState, 0);
    g.w8(f.own + cb::kBlowDone, 0);
    g.wf32(f.own + cb::kGrabSpeed, 1.0f);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    g.wf32(f.own + cb::kGrabWindow, 0.0f);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.blend(f.request(0), kOpeningBlend);
    f.go(sym::battle_core::fighter_grab_settle);

    const uint32_t opponent = rec::opponent_of(g, f.process);
    const uint32_t turned = (g.u32(f.other + cb::kFlags) & cb::kFlagTurnedMask) >> cb::kFlagTurnedShift;
    const uint32_t held = turned == kTurned2 ? kHeldTurned2 : turned == kTurned3 ? kHeldTurned3 : kHeldFacing;
    {
        const rec::OpponentObjects objects(rdram, ctx, f.process, opponent);
        const Fighter o(rdram, ctx, opponent, objects.list());
        call(rdram, ctx, sym::model_blend_reset, o.list, o.node);
        o.set_animation(o.request_id(held));
    }
    call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::fighter_reaction_partner_hold);
}

// Handler (grabber, list): settles the stance, then starts the walk to the
// grab place.
void fighter_grab_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_take_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const Offset offset = place_offset(f);
    if ((call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list) & 0xFFFFu) != 0) return;
    call(rdram, ctx, sym::battle_core::fighter_step_start, f.process, f.list, offset.x, offset.z);
    f.go(sym::battle_core::fighter_grab_approach);
}

// Handler (grabber, list): walks toward the grab place, turning to the axis,
// until it arrives.
void fighter_grab_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_take_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const Offset offset = place_offset(f);
    turn_to_axis(f);
    if (call(rdram, ctx, sym::battle_core::fighter_step_update, f.process, f.list, offset.x, offset.z) != 0)
        f.go(sym::battle_core::fighter_grab_take);
}

// Handler (grabber, list): once the grabber faces the axis, the opponent's
// counter-strike, or the grip (the looping grab sequence, the grip point, the
// grab speed) followed by the opponent's evasion or its hold.
void fighter_grab_take(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_take_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (turn_to_axis(f) != 0) return;

    const uint32_t opponent = rec::opponent_of(g, f.process);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(rec::root_of(g, opponent) + rec::kRootYaw));
    const bool mirrored = call(rdram, ctx, sym::battle_core::reaction_side_mirrored, f.process, yaw) == 1;
    set_stance(g, f.other, mirrored ? kStanceMirrored : kStancePlain);

    const uint32_t other_state = g.u8(f.other + cb::kActionState);
    if (other_state == kStateCounter && g.u8(f.other + cb::kExchangeMark) != 0) {
        g.w8(f.own + cb::kHitMark, 0);
        g.w8(f.other + cb::kExchangeMark, 1);
        {
            const rec::OpponentObjects objects(rdram, ctx, f.process, opponent);
            call(rdram, ctx, sym::battle_core::fighter_counter_start, opponent, objects.list());
        }
        f.go(sym::battle_core::func_8036B14C_1325E1C);
        return;
    }

    const uint32_t entry = call(rdram, ctx, sym::battle_core::grab_entry_find, f.own);
    call(rdram, ctx, sym::battle_core::func_803605E4_131B2B4, f.list, f.own, g.u8(entry + gr::kEntryBodyPoint));
    const uint32_t sequence = g.u32(entry + gr::kEntrySequence);
    const uint32_t resume = g.u16(entry + gr::kEntryContinue);
    g.w32(f.node + rec::kModelSequence, sequence);
    g.w16(f.node + rec::kModelSeqState, resume == 0 ? rec::kSeqStart : rec::kSeqBlend);
    g.w16(f.node + rec::kModelSeqParam, resume);
    g.w32(sequence + rec::kEntryNext, sequence);
    call(rdram, ctx, sym::battle_core::grab_point_position, f.own + cb::kReferencePoint, f.process, f.list);
    call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, 0);
    g.w8(f.own + cb::kGripState, 0);
    const uint32_t row = g.u32(f.own + cb::kMoveRow);
    float speed = static_cast<float>(static_cast<double>(g.u16(row + cb::kMoveGrabSpeed)) / kSpeedPercent);
    if (speed <= 0.0f) speed = 1.0f;
    g.wf32(f.own + cb::kGrabSpeed, speed);
    f.go(sym::battle_core::fighter_grab_update);

    if (other_state == kStateEvade && g.u8(f.other + cb::kExchangeMark) != 0 &&
        call(rdram, ctx, sym::battle_core::fighter_guard_zone_matches, opponent) == 1 &&
        call(rdram, ctx, sym::battle_core::fighter_side_clear, opponent) == 1) {
        g.w8(f.own + cb::kHitMark, 0);
        g.w8(f.other + cb::kExchangeMark, 1);
        const rec::OpponentObjects objects(rdram, ctx, f.process, opponent);
        call(rdram, ctx, sym::battle_core::fighter_evade_start, opponent, objects.list());
        return;
    }
    g.w8(f.own + cb::kHitMark, 1);
    g.w8(f.other + cb::kExchangeMark, 0);
    call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::fighter_reaction_partner_hold);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_grab_start, 0x1E8),
    QV_FN(fighter_grab_settle, 0x64),
    QV_FN(fighter_grab_approach, 0x64),
    QV_FN(fighter_grab_take, 0x2FC))
// clang-format on

}  // namespace game::battle_core
