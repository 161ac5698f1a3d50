// The fighter's neutral state between two exchanges: the dispatcher that
// hands the fighter to its fall, the battle flow, its command (A), a
// disengage (R) or a circle, the stick decision with its round dead zone, the
// stand, and the paired walk in which the other fighter's model plays the
// matching step and is kept at its spacing.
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

namespace neutral_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

inline constexpr uint32_t kPhaseNeutral = 5, kPhaseFrozen = 15;
inline constexpr uint32_t kPhaseResumeFirst = 10, kPhaseResumeLast = 14;
inline constexpr uint32_t kHandOverToFlow = 5;
inline constexpr uint32_t kButtonA = 0x8000, kButtonR = 0x0010;
inline constexpr int32_t kAttackGaugeNeeded = 31;
inline constexpr uint32_t kCircleRequested = 3;
inline constexpr double kStickScale = 20.0;
inline constexpr uint32_t kViewBase = 0x2800;
inline constexpr uint32_t kHalfTurn = 0x1000, kQuarterTurn = 0x800, kFullTurn = 0x2000, kAngleMask = 0x1FFF;
inline constexpr uint32_t kStandBlend = 10;
inline constexpr uint32_t kStandMarkFrame = 3;
inline constexpr uint32_t kPointStand = 4, kPointWalk = 3;

// Animation ids.
inline constexpr uint32_t kWalkFirst = 0x01900082, kWalkLast = 0x01900089;
inline constexpr uint32_t kRearWalkFirst = 0x019000A2, kRearWalkLast = 0x019000A5;
inline constexpr uint32_t kRearStandLeader = 0x019000C9, kRearStandFollower = 0x019000CA;
inline constexpr uint32_t kStandOther = 0x01900154;

inline bool walking(uint32_t id) {
    return (id >= kWalkFirst && id <= kWalkLast) || (id >= kRearWalkFirst && id <= kRearWalkLast);
}
inline bool standing(uint32_t id) { return id == kRearStandLeader || id == kRearStandFollower || id == kStandOther; }

// A walk step: the own and the other fighter's animation and the direction class.
struct Step {
    uint32_t own, other, cls;
};
// The step toward d, the walking direction relative to the fighter's facing
// along the axis (13-bit). In the mirrored stance the sideways steps swap.
inline Step step_toward(uint32_t d, bool rear, bool mirrored) {
    if (rear) {
        const int32_t e =
            d >= kHalfTurn ? static_cast<int32_t>(d) - static_cast<int32_t>(kFullTurn) : static_cast<int32_t>(d);
        return e > -static_cast<int32_t>(kQuarterTurn) && e < static_cast<int32_t>(kQuarterTurn)
                   ? Step{0x019000A2, 0x019000A3, 1}
                   : Step{0x019000A4, 0x019000A5, 2};
    }
    const uint32_t v = mirrored ? (kFullTurn - d) & kAngleMask : d;
    if (v < 0x400 || v >= 0x1C01) return {0x01900082, 0x01900083, 1};
    if (v <= 0xC00) return {0x01900088, 0x01900089, 4};
    if (v <= 0x13FF) return {0x01900084, 0x01900085, 2};
    return {0x01900086, 0x01900087, 3};
}

// The stand block: the game's default, its id replaced in rear mode by the
// leader's or the follower's stand.
inline Request stand_block(const Fighter& f) {
    Request r = pair::read_block(f.g, sym::battle_core::fighter_stand_block);
    if (pair::rear_mode(f.g, f.own))
        r.w[0] = pair::role(f.g, f.own) == pair::kRoleLeader ? kRearStandLeader : kRearStandFollower;
    return r;
}
// Blends from whatever the fighter plays into the stand; the model's own block
// is left as it is and the stance does not mirror the blend.
inline void blend_to_stand(const Fighter& f) { f.blend(stand_block(f), kStandBlend); }

inline void keep_spacing(const Fighter& f, uint32_t flag) {
    call(f.rdram, f.ctx, sym::battle_core::fighter_keep_spacing, f.process, flag);
}
// The follower keeps its spacing on every frame of a walk cycle.
inline void follow(const Fighter& f) {
    if (pair::role(f.g, f.own) == pair::kRoleFollower) keep_spacing(f, 1);
}
inline void clear_steps(const Fighter& f) {
    pair::set_both(f.g, f.own, f.other, pair::kStep, 0);
    pair::set_both(f.g, f.own, f.other, pair::kActivity, 0);
}
inline uint32_t mirror_flags(const Fighter& f) { return combatant::mirrored(f.g, f.own) ? pair::kMirrored : 0; }
inline void enter(const Fighter& f, uint32_t handler) { call(f.rdram, f.ctx, handler, f.process, f.list); }

}  // namespace neutral_detail

// Handler (fighter, list): the neutral state between exchanges. A fighter that
// is out or falling falls; other battle phases hand it back to the battle flow
// or leave it still; the battle flow may take it over; an action code of 1 or
// 4 keeps it standing; A starts its command when it is ready, the other
// fighter is in no exchange, it is not the follower in rear mode, it has the
// attack gauge for it and the other fighter is not out; R starts a disengage
// when the other fighter is in no exchange and it is not the leader in rear
// mode; a double flick circles; otherwise the stick decides.
void fighter_neutral_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace neutral_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (g.s16(f.own + combatant::kHp) <= 0 || (f.own_flags() & pair::kFallCode) != 0) {
        enter(f, sym::battle::battle_fighter_fall);
        return;
    }
    const uint32_t phase = f.phase();
    if ((phase >= kPhaseResumeFirst && phase <= kPhaseResumeLast) || phase > kPhaseFrozen) {
        enter(f, sym::battle::battle_fighter_end_pose);
        return;
    }
    if (phase != kPhaseNeutral || (f.own_flags() & pair::kBusy) != 0) return;

    pair::set(g, f.own, pair::kExchange, 0);
    if (pair::rear_mode(g, f.own)) {
        g.w8(f.own + combatant::kGestureState, 0);
    } else {
        call(rdram, ctx, sym::battle::func_8022518C_10EF0AC, f.process, f.list);
    }
    if (pair::get(g, f.own, pair::kHandOver) == kHandOverToFlow) {
        g.w8(f.own + combatant::kGestureState, 0);
        enter(f, sym::battle::battle_fighter_link_join);
        return;
    }
    const uint32_t code = pair::get(g, f.own, pair::kActionCode);
    if (code == 2 || code == 3) pair::set(g, f.own, pair::kActionCode, 0);
    if (code == 1 || code == 4) {
        enter(f, sym::battle_core::func_8035E438_1319108);
        return;
    }

    const uint32_t pressed = g.u16(g.u32(f.process + battle::fighter::kInputRecord) + battle::actor::kInputPressed);
    const bool rear = pair::rear_mode(g, f.own);
    const uint32_t role = pair::role(g, f.own);
    const bool other_free = pair::get(g, f.other, pair::kExchange) == 0;
    if ((pressed & kButtonA) != 0 && (g.u32(f.own + combatant::kFlags2) & pair::kReady) != 0 && other_free &&
        !(rear && role == pair::kRoleFollower) && g.s16(f.own + combatant::kPower) >= kAttackGaugeNeeded &&
        g.s16(f.other + combatant::kHp) != 0) {
        g.w8(f.own + combatant::kGestureState, 0);
        enter(f, sym::battle::battle_fighter_link_start);
        return;
    }
    if ((pressed & kButtonR) != 0 && other_free && !(rear && role == pair::kRoleLeader)) {
        g.w8(f.own + combatant::kGestureState, 0);
        pair::set_both(g, f.own, f.other, pair::kExchange, pair::kExchangeDisengage);
        pair::set_both(g, f.own, f.other, pair::kActivity, pair::kActivityDisengage);
        enter(f, sym::battle_core::fighter_disengage_start);
        return;
    }
    enter(f, g.u8(f.own + combatant::kGestureState) == kCircleRequested ? sym::battle_core::fighter_circle_start
                                                                        : sym::battle_core::fighter_neutral_stick);
}

// Handler (fighter, list): faces the fighter along the axis (the follower in
// rear mode away from its opponent) and walks toward the stick's world
// direction when the stick is out of its dead zone of radius 20 and the
// fighter may walk (not the follower in rear mode); else it stands.
void fighter_neutral_stick(uint8_t* rdram, MipsContext* ctx) {
    using namespace neutral_detail;
    namespace actor = battle::actor;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t view = (kViewBase - static_cast<uint32_t>(g.s16(sym::camera_view_yaw))) & kAngleMask;
    const bool side_a = f.process == g.u32(combatant::kLivePtr);
    const bool rear = pair::rear_mode(g, f.own);
    const uint32_t role = pair::role(g, f.own);
    uint32_t yaw = (static_cast<uint32_t>(g.s16(sym::battle_axis)) + (side_a ? 0 : kHalfTurn)) & kAngleMask;
    if (rear && role == pair::kRoleFollower) yaw = (yaw + kHalfTurn) & kAngleMask;
    g.w16(g.u32(g.u32(f.list) + actor::kObjectModel) + actor::kModelYaw, yaw);

    const uint32_t pad = g.u32(f.process + battle::fighter::kInputRecord);
    const float u =
        static_cast<float>(static_cast<double>(-static_cast<int32_t>(g.s16(pad + actor::kInputStickX))) / kStickScale);
    const float w = static_cast<float>(static_cast<double>(g.s16(pad + actor::kInputStickY)) / kStickScale);
    const float reach = u * u + w * w;
    if (static_cast<double>(reach) > 1.0 && (!rear || role == pair::kRoleLeader)) {
        f.side_flag(1);
        const uint32_t angle = GuestCall(rdram, ctx).f12(u).f14(w).call(sym::angle_atan2).v0();
        const uint32_t dir = static_cast<uint32_t>(static_cast<int16_t>(angle + view));
        call(rdram, ctx, sym::battle_core::func_8035E89C_131956C, f.process, f.list, dir);
        return;
    }
    enter(f, sym::battle_core::func_8035E438_1319108);
}

// Handler (fighter, list): the stand. A walk cycle in progress plays to its
// end (the follower keeping its spacing), then both records leave the walk
// and the fighter starts its stand; a stand plays on with a spacing step; any
// other animation blends into the stand over 10 frames.
void func_8035E438_1319108(uint8_t* rdram, MipsContext* ctx) {
    using namespace neutral_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    pair::set_ready(g, f.own);
    const uint32_t id = g.u32(f.node + battle::fighter::kNodeAnimation);
    const bool rear = pair::rear_mode(g, f.own);
    if (walking(id)) {
        f.side_flag(1);
        if (!f.step()) {
            follow(f);
            return;
        }
        if (!rear) pair::set_both(g, f.own, f.other, pair::kRole, 0);
        clear_steps(f);
        keep_spacing(f, 0);
        Request r = stand_block(f);
        r.w[1] ^= mirror_flags(f);
        pair::start_own(f, r);
    } else if (standing(id)) {
        f.side_flag(0);
        f.step();
        keep_spacing(f, 0);
        call(rdram, ctx, sym::model_flags_set_0100, f.list, f.node + battle::fighter::kNodeFlags);
        if (!rear) {
            pair::set_both(g, f.own, f.other, pair::kRole, 0);
            if (f.process == g.u32(combatant::kLivePtr) &&
                g.u16(f.node + battle::fighter::kNodeFrame) == kStandMarkFrame)
                call(rdram, ctx, sym::battle_core::func_803711E8_132BEB8, f.process, f.list, kPointStand);
        }
        clear_steps(f);
    } else {
        blend_to_stand(f);
    }
}

// Handler (fighter, list, s16 direction): the paired walk toward a world
// direction. The direction against the fighter's axis facing picks the step
// (class 1 ahead, 2 back, 3 and 4 sideways; in rear mode only ahead or back).
// A new cycle starts only when the previous one has ended or from a stand:
// the own model takes the step, the other fighter's model the matching one,
// and the records take the pair roles, the direction class and the walk.
void func_8035E89C_131956C(uint8_t* rdram, MipsContext* ctx) {
    using namespace neutral_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t dir = g.a2();
    const bool side_a = f.process == g.u32(combatant::kLivePtr);
    const uint32_t axis = static_cast<uint32_t>(g.s16(sym::battle_axis)) + (side_a ? 0 : kHalfTurn);
    pair::set_ready(g, f.own);
    const uint32_t d = (dir - axis) & kAngleMask;
    const bool rear = pair::rear_mode(g, f.own);
    const Step step = step_toward(d, rear, combatant::mirrored(g, f.own));
    const uint32_t flags = mirror_flags(f);
    const uint32_t other_fighter = battle::actor::other_fighter(g, f.process);

    const uint32_t id = g.u32(f.node + battle::fighter::kNodeAnimation);
    if (walking(id)) {
        if (!f.step()) {
            follow(f);
            return;
        }
        keep_spacing(f, 0);
        call(rdram, ctx, sym::battle_core::func_803711E8_132BEB8, f.process, f.list, kPointWalk);
        pair::start_own(f, pair::block(step.own, flags));
        if (!rear) {
            pair::set(g, f.own, pair::kRole, pair::kRoleLeader);
            pair::set(g, f.other, pair::kRole, pair::kRoleFollower);
        }
        pair::set_both(g, f.own, f.other, pair::kStep, step.cls);
        pair::set_both(g, f.own, f.other, pair::kActivity, pair::kActivityWalk);
        pair::start_other(f, other_fighter, pair::block(step.other, flags));
    } else if (standing(id)) {
        pair::set_both(g, f.own, f.other, pair::kActivity, pair::kActivityWalk);
        pair::start_own(f, pair::block(step.own, flags));
        pair::start_other(f, other_fighter, pair::block(step.other, flags));
    } else {
        blend_to_stand(f);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_neutral_state, 0x310),
    QV_FN(fighter_neutral_stick, 0x1A8),
    QV_FN(func_8035E438_1319108, 0x464),
    QV_FN(func_8035E89C_131956C, 0x6C4))
// clang-format on

}  // namespace game::battle_core
