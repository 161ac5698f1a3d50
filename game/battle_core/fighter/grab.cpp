// The grab: the grabbing fighter reaches for the opponent and, when the reach
// made contact and neither fighter is of a kind that cannot be grabbed, takes
// the opponent over (the opponent's process is parked in the core's empty
// handler) and animates both fighters through a hold and a release before
// both return to the neutral state (or, in a linked action, the grabbing
// fighter goes on with its follow-up move). A reach without contact ends in a
// recovery animation and returns the fighter to the battle flow.
#include <cstdlib>

#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "battle_core/fighter/fighter_pair.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace grab_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

inline constexpr uint32_t kLastActingPhase = 9, kPhaseFrozen = 15, kPhaseLinked = 7;
inline constexpr uint32_t kHandOverToFlow = 5;
inline constexpr uint32_t kActionStateGrab = 2;
inline constexpr uint32_t kGameModeTwoPlayerFirst = 10, kGameModeTwoPlayerLast = 11;

// Animation ids.
inline constexpr uint32_t kReachFront = 0x019000AF, kReachRear = 0x019000C1;
inline constexpr uint32_t kMissFront = 0x019000B4, kMissRear = 0x019000C4;
inline constexpr uint32_t kHoldOwnFront = 0x019000B1, kHoldOtherFront = 0x019000B0;
inline constexpr uint32_t kHoldOwnRear = 0x019000C2, kHoldOtherRear = 0x019000C3;
inline constexpr uint32_t kReleaseOwnRear = 0x019000C9, kReleaseOtherRear = 0x019000CA;
inline constexpr uint32_t kBlendFrames = 3;

// The parts whose mark (part record u16 +0x6C, bit 0x200) the reach sets.
inline constexpr uint32_t kFirstMarkedPart = 7, kLastMarkedPart = 12;
inline constexpr uint32_t kPartFlags = 0x6C;
inline constexpr uint32_t kPartMark = 0x200;

inline constexpr uint32_t kGrabSound = 957;
inline constexpr uint32_t kOtherRumbleFrames = 20, kOtherRumbleStrength = 5;
inline constexpr uint32_t kOwnRumbleFrames = 5, kOwnRumbleStrength = 7;
inline constexpr uint32_t kPointKindGrab = 0;
inline constexpr uint32_t kGaugeRaise = 10;
inline constexpr uint32_t kReachMark = 4;  // handler mark after a frame of the reach or the contact
inline constexpr uint32_t kWhiffMark = 0x394;
inline constexpr uint32_t kGaugeShown = combatant::kPendingPowerLoss;  // u16 +0x44, the display's gauge value
inline constexpr uint32_t kContactNeeded = 2;
inline constexpr uint32_t kHalfTurn = 0x1000, kAngleMask = 0x1FFF, kFullTurn = 0x2000, kQuarterTurn = 0x800;

// Pair fields set while the grab runs.
inline constexpr uint32_t kExchangeGrab = 1, kActivityGrab = 1;
inline constexpr uint32_t kRoleGrabbing = 1, kRoleGrabbed = 2;

inline uint32_t list_objects(const Fighter& f, uint32_t process) {
    return call(f.rdram, f.ctx, sym::process_list_objects, process);
}
inline uint32_t other_fighter(const Fighter& f) { return battle::actor::other_fighter(f.g, f.process); }
inline uint32_t node_of(const Fighter& f, uint32_t process) { return f.g.u32(process + battle::fighter::kNode); }
inline void go(const Fighter& f, uint32_t process, uint32_t handler) {
    call(f.rdram, f.ctx, sym::process_goto, process, handler);
}

// Whether the opponent stands facing away from the grabbing fighter: its yaw
// within a quarter turn of the fighter's facing along the axis.
inline bool from_rear(const Fighter& f) {
    const Guest& g = f.g;
    const bool side_a = f.process == g.u32(combatant::kLivePtr);
    const uint32_t facing = (static_cast<uint32_t>(g.s16(sym::battle_axis)) + (side_a ? 0 : kHalfTurn)) & kAngleMask;
    const uint32_t yaw =
        static_cast<uint32_t>(g.s16(battle::actor::model_of(g, other_fighter(f)) + battle::actor::kModelYaw));
    int32_t d = static_cast<int32_t>((facing - yaw) & kAngleMask);
    if (d >= static_cast<int32_t>(kHalfTurn)) d -= static_cast<int32_t>(kFullTurn);
    return std::abs(d) <= static_cast<int32_t>(kQuarterTurn);
}

inline uint32_t stance_of(const Guest& g, uint32_t record) { return combatant::stance(g, record); }
inline void set_stance(const Guest& g, uint32_t record, uint32_t stance) {
    const uint32_t w = g.u32(record + combatant::kFlags);
    g.w32(record + combatant::kFlags,
          (w & ~combatant::kFlagStanceMask) | ((stance << combatant::kFlagStanceShift) & combatant::kFlagStanceMask));
}
inline void fix_stance(const Guest& g, uint32_t record) {
    if (stance_of(g, record) == 0) set_stance(g, record, (g.u8(record + combatant::kStanceBase) + 2u) & 3u);
}

// The gate of the grab's single-fighter states: a fighter that is out or
// falling falls, the battle phases outside 0..9 freeze it (15) or resume the
// battle flow, and the battle flow's take-over hands it to the linked action.
// True when the state's own work runs.
inline bool single_gate(const Fighter& f) {
    if (f.down()) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        return false;
    }
    const uint32_t phase = f.phase();
    if (phase == kPhaseFrozen) return false;
    if (phase > kLastActingPhase) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_end_pose, f.process, f.list);
        return false;
    }
    if (f.link_code(f.own) == kHandOverToFlow) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process, 1);
        return false;
    }
    f.side_flag(1);
    return true;
}

// The gate of the paired states: a fallen fighter falls and the other one
// resumes the battle flow; phase 15 freezes both. True when the state acts.
inline bool paired_gate(const Fighter& f) {
    const uint32_t other = other_fighter(f);
    if (f.down()) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        list_objects(f, other);
        call(f.rdram, f.ctx, sym::battle::battle_fighter_end_pose, other, sym::process_object_list);
        list_objects(f, f.process);
        return false;
    }
    if (!f.other_up()) {
        list_objects(f, other);
        call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, other, sym::process_object_list);
        list_objects(f, f.process);
        call(f.rdram, f.ctx, sym::battle::battle_fighter_end_pose, f.process, f.list);
        return false;
    }
    return f.phase() != kPhaseFrozen;
}

inline uint32_t part_record(const Guest& g, uint32_t list, uint32_t i) {
    return g.u32(g.u32(list + 4 * i) + battle::actor::kObjectModel);
}
inline void mark_parts(const Guest& g, uint32_t list) {
    for (uint32_t i = kFirstMarkedPart; i <= kLastMarkedPart; i++) {
        const uint32_t part = part_record(g, list, i);
        g.w16(part + kPartFlags, g.u16(part + kPartFlags) | kPartMark);
    }
}

// One frame of the model's animation with an animation request; non-zero at its end.
inline uint32_t animate_ex(const Fighter& f, uint32_t list, uint32_t node, const Request& r) {
    GuestCall c(f.rdram, f.ctx);
    c.a(0, list).a(1, node).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, kBlendFrames);
    return c.call(sym::model_animate_ex).v0();
}

}  // namespace grab_detail

// (list) Clears the strike mark of the part records of list entries 7 to 12.
void fighter_grab_parts_unmark(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    for (uint32_t i = kFirstMarkedPart; i <= kLastMarkedPart; i++) {
        const uint32_t part = part_record(g, list, i);
        g.w16(part + kPartFlags, g.u16(part + kPartFlags) & ~kPartMark);
    }
}

// Handler (fighter, list): rewinds the parts and starts the reach.
void fighter_grab_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(sym::battle_core::fighter_grab_reach);
}

// Handler (fighter, list): the reach for the opponent, from the front or, when
// the opponent faces away, from the rear, at the record's reach speed (0 is
// 1.0) and mirrored in stance 3. At its end the hands are marked for contact.
void fighter_grab_reach(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!single_gate(f)) return;

    const uint32_t id = from_rear(f) ? kReachRear : kReachFront;
    float speed = static_cast<float>(static_cast<double>(g.u8(f.own + combatant::kBehaviourByte)) / 100.0);
    if (!(speed > 0.0f)) speed = 1.0f;
    fix_stance(g, f.own);
    Request r = pair::read_block(g, sym::battle_core::grab_reach_block);
    r.w[0] = id;
    if (combatant::mirrored(g, f.own)) r.w[1] ^= pair::kMirrored;
    r.w[2] = f32_bits(speed);
    pair::set(g, f.own, pair::kExchange, kExchangeGrab);
    pair::set(g, f.own, pair::kActivity, kActivityGrab);
    f.side_flag(1);

    if (animate_ex(f, f.list, f.node, r) != 0) {
        mark_parts(g, f.list);
        if (g.f32(f.own + combatant::kLevelFactor) == 0.0f) g.wf32(f.own + combatant::kLevelFactor, 1.0f);
        g.wf32(f.own + combatant::kActionFactor, g.f32(f.own + combatant::kLevelFactor));
        g.w8(f.own + combatant::kContactState, 0);
        f.go(sym::battle_core::fighter_grab_contact);
    }
    g.w8(f.own + combatant::kBodyContactCode, kReachMark);
}

// Handler (fighter, list): the contact window of the reach (open from frame
// 2). At the animation's end the grab takes the opponent over when the reach
// made contact (stage 2 or more) and the rules allow the grab; otherwise the
// fighter plays the miss recovery.
void fighter_grab_contact(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!single_gate(f)) return;

    if (g.u16(f.node + battle::fighter::kNodeFrame) == 2) g.w8(f.own + combatant::kContactActive, 1);
    if (!f.step()) {
        g.w8(f.own + combatant::kBodyContactCode, kReachMark);
        return;
    }
    const uint32_t other = other_fighter(f);
    const bool grabbed = g.u8(f.own + combatant::kContactState) >= kContactNeeded &&
                         call(rdram, ctx, sym::battle::battle_grab_allowed) != 0;
    if (grabbed) {
        call(rdram, ctx, sym::battle::func_802264D0_10F03F0, f.process, kGrabSound);
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, other, kOtherRumbleFrames, kOtherRumbleStrength);
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, f.process, kOwnRumbleFrames, kOwnRumbleStrength);
        call(rdram, ctx, sym::battle_core::func_803711E8_132BEB8, f.process, f.list, kPointKindGrab);

        f.change_flags(f.other, combatant::kFlagOpening, 0);
        if (pair::get(g, f.other, pair::kActionCode) == 3) pair::set(g, f.other, pair::kActionCode, 0);

        const uint32_t mode = g.u16(combatant::kGameMode);
        if (mode == kGameModeTwoPlayerFirst || mode == kGameModeTwoPlayerLast) {
            set_stance(g, f.other, stance_of(g, f.own));
        } else {
            fix_stance(g, sym::combatant_a);
            set_stance(g, sym::combatant_b, stance_of(g, sym::combatant_a));
        }

        for (uint32_t record : {f.own, f.other}) {
            g.w32(record + combatant::kFlags2, g.u32(record + combatant::kFlags2) | pair::kReady);
            pair::set(g, record, pair::kExchange, kExchangeGrab);
            pair::set(g, record, pair::kStep, 0);
            pair::set(g, record, pair::kActivity, kActivityGrab);
        }
        pair::set(g, f.own, pair::kRole, kRoleGrabbing);
        pair::set(g, f.other, pair::kRole, kRoleGrabbed);
        g.w16(f.other + kGaugeShown, g.u16(f.other + kGaugeShown) + kGaugeRaise);

        const bool rear = from_rear(f);
        for (uint32_t record : {f.own, f.other}) {
            const uint32_t w = g.u32(record + combatant::kFlags2);
            g.w32(record + combatant::kFlags2, rear ? w | pair::kRearMode : w & ~pair::kRearMode);
        }

        call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
        list_objects(f, other);
        const uint32_t other_node = node_of(f, other);
        call(rdram, ctx, sym::model_blend_reset, sym::process_object_list, other_node);
        call(rdram, ctx, sym::model_flags_clear_0001, sym::process_object_list,
             other_node + battle::fighter::kNodeFlags);
        list_objects(f, f.process);
        go(f, f.process, sym::battle_core::fighter_grab_hold);
        go(f, other, sym::battle_core::func_8035DF74_1318C44);
    } else {
        if (f.phase() == kPhaseLinked && g.u8(f.own + combatant::kActionState) == kActionStateGrab) {
            g.w8(f.own + kWhiffMark, 1);
            f.change_flags(f.own, combatant::kFlagLinkRunning, 0);
        }
        pair::set(g, f.own, pair::kExchange, 0);
        const uint32_t id = g.u32(f.node + battle::fighter::kNodeAnimation) == kReachFront ? kMissFront : kMissRear;
        const Request r = pair::block(id, combatant::mirrored(g, f.own) ? pair::kMirrored : 0);
        pair::start_own(f, r);
        set_stance(g, f.own, stance_of(g, f.own) ^ 1u);
        f.go(sym::battle_core::fighter_grab_miss);
    }
    g.w8(f.own + combatant::kContactState, 0);
    call(rdram, ctx, sym::battle_core::fighter_grab_parts_unmark, f.list);
    g.w8(f.own + combatant::kContactActive, 0);
    g.w8(f.own + combatant::kBodyContactCode, kReachMark);
}

// Handler (fighter, list): the hold. Both fighters play their hold (the rear
// pair of animations in rear mode; both mirrored in stance 3) while the
// grabbed one is kept at its spacing; when both have ended, the release.
void fighter_grab_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!paired_gate(f)) return;

    Request own = pair::read_block(g, sym::battle_core::grab_hold_block);
    Request oth = pair::read_block(g, sym::battle_core::grab_held_block);
    const bool rear = pair::rear_mode(g, f.own);
    own.w[0] = rear ? kHoldOwnRear : kHoldOwnFront;
    oth.w[0] = rear ? kHoldOtherRear : kHoldOtherFront;
    if (combatant::mirrored(g, f.own)) {
        const uint32_t flags = (oth.w[1] & 0xFFFF) ^ pair::kMirrored;
        own.w[1] = (own.w[1] & 0xFFFF0000u) | flags;
        oth.w[1] = (oth.w[1] & 0xFFFF0000u) | flags;
    }
    const uint32_t other = other_fighter(f);
    uint32_t ended = animate_ex(f, f.list, f.node, own) != 0 ? 1 : 0;
    list_objects(f, other);
    ended += animate_ex(f, sym::process_object_list, node_of(f, other), oth) != 0 ? 1 : 0;
    call(rdram, ctx, sym::battle_core::fighter_keep_spacing, f.process, 1);
    list_objects(f, f.process);
    if (ended == 2) f.go(sym::battle_core::fighter_paired_finish);
}

// Handler (fighter, list): both fighters play on to the end of their paired
// animation, the other one kept at its spacing; then both leave the pair
// (exchange and activity cleared) with the stand (the rear stands in rear
// mode) and return to the neutral state, or in a linked action the grabbing
// fighter goes on with its follow-up move.
void fighter_paired_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!paired_gate(f)) return;

    const uint32_t other = other_fighter(f);
    const uint32_t other_node = node_of(f, other);
    uint32_t ended = call(rdram, ctx, sym::model_animate, f.list, f.node) != 0 ? 1 : 0;
    list_objects(f, other);
    ended += call(rdram, ctx, sym::model_animate, sym::process_object_list, other_node) != 0 ? 1 : 0;
    call(rdram, ctx, sym::battle_core::fighter_keep_spacing, f.process, 1);
    list_objects(f, f.process);
    if (ended != 2) return;

    call(rdram, ctx, sym::battle::battle_actor_rumble_stop, other);
    for (uint32_t record : {f.own, f.other}) {
        pair::set(g, record, pair::kExchange, 0);
        pair::set(g, record, pair::kActivity, 0);
    }
    Request own = pair::read_block(g, sym::battle_core::fighter_stand_block);
    Request oth = own;
    if (pair::rear_mode(g, f.own)) {
        own.w[0] = kReleaseOwnRear;
        oth.w[0] = kReleaseOtherRear;
    }
    if (combatant::mirrored(g, f.own)) {
        own.w[1] ^= pair::kMirrored;
        oth.w[1] = own.w[1];
    }
    pair::start_own(f, own);
    pair::start_other(f, other, oth);

    if (f.phase() == kPhaseLinked && g.u8(f.own + combatant::kActionState) == kActionStateGrab) {
        g.w8(f.own + combatant::kHitMark, 1);
        call(rdram, ctx, sym::battle_core::func_80367914_13225E4, f.process, f.list);
    } else {
        go(f, f.process, sym::battle_core::fighter_neutral_state);
        go(f, other, sym::battle_core::fighter_neutral_state);
    }
}

// Handler (fighter, list): the recovery after a reach that missed; at its end
// the fighter leaves the pair and returns to the battle flow.
void fighter_grab_miss(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!single_gate(f)) return;

    if (f.step()) {
        set_stance(g, f.own, stance_of(g, f.own) | 2u);
        g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
        pair::set(g, f.own, pair::kActivity, 0);
        f.go(sym::battle::battle_fighter_stand);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// Handler (fighter, list): the core's empty handler, where a fighter whose
// model another fighter's handler moves and animates is parked.
void func_8035DF74_1318C44(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_grab_parts_unmark, 0x7C),
    QV_FN(fighter_grab_begin, 0x44),
    QV_FN(fighter_grab_reach, 0x3D8),
    QV_FN(fighter_grab_contact, 0x620),
    QV_FN(fighter_grab_hold, 0x298),
    QV_FN(fighter_paired_finish, 0x39C),
    QV_FN(fighter_grab_miss, 0x170),
    QV_FN(func_8035DF74_1318C44, 0xC))
// clang-format on

}  // namespace game::battle_core
