// The two exchanges of the neutral state that move both fighters at once: the
// disengage (R), in which both fighters play a paired animation and go back
// to the battle flow, and the circle (a double flick toward one side of the
// axis), in which one fighter moves round behind the other and both stay in
// rear mode, the leader facing the follower's back.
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

namespace disengage_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

inline constexpr uint32_t kPhaseFrozen = 15;
inline constexpr uint32_t kHandOverToFlow = 5;

// Animation ids.
inline constexpr uint32_t kDisengageOwn = 0x0190007E, kDisengageOther = 0x0190007F;
inline constexpr uint32_t kDisengageOwnRear = 0x019000C8, kDisengageOtherRear = 0x019000C7;
inline constexpr uint32_t kFollowerTurnRound = 0x019000CB;
inline constexpr uint32_t kRearStandLeader = 0x019000C9, kRearStandFollower = 0x019000CA;

inline constexpr uint32_t kDisengageSound = 939;
inline constexpr uint32_t kPointKindDisengage = 1;
inline constexpr uint32_t kSettleBlend = 6;
inline constexpr float kSettleFrame = 30.0f, kSettleFrameRear = 13.0f;
inline constexpr uint32_t kInterruptRumbleFrames = 20, kInterruptRumbleStrength = 2;
inline constexpr uint32_t kGaugeRaise = 10;
inline constexpr uint32_t kGaugeShown = combatant::kPendingPowerLoss;  // s16 +0x44, the display's gauge value

inline constexpr uint32_t kExchangeCircle = 1, kExchangeDisengage = 2;
inline constexpr uint32_t kActivityDisengaging = 1, kActivityCircling = 3;
inline constexpr uint32_t kCircleUnderWay = 4;
inline constexpr pair::Field kReadyBit{combatant::kFlags2, pair::kReady, 31};

inline constexpr uint32_t kPartTime = 0x50;  // f32 of a part record
inline constexpr uint32_t kViewBase = 0x2800, kHalfTurn = 0x1000, kAngleMask = 0x1FFF;
inline constexpr uint32_t kEighthTurn = 0x400, kQuarterShift = 11;

inline uint32_t mirror_flags(const Guest& g, uint32_t record) {
    return combatant::mirrored(g, record) ? pair::kMirrored : 0;
}
inline void enter(const Fighter& f, uint32_t handler) { call(f.rdram, f.ctx, handler, f.process, f.list); }
inline void go(const Fighter& f, uint32_t process, uint32_t handler) {
    call(f.rdram, f.ctx, sym::process_goto, process, handler);
}
inline void hand_over(const Fighter& f) { call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process, 1); }
inline uint32_t root_model(const Fighter& f) { return f.g.u32(f.g.u32(f.list) + battle::actor::kObjectModel); }
inline void turn_round(const Fighter& f) {
    const uint32_t model = root_model(f);
    f.g.w16(model + battle::actor::kModelYaw, (f.g.u16(model + battle::actor::kModelYaw) + kHalfTurn) & kAngleMask);
}

// The guard of the exchange handlers: a fighter that is out or falling falls;
// phase 15 freezes the exchange. True when the handler goes on.
inline bool guard(const Fighter& f) {
    if (f.down()) {
        enter(f, sym::battle::battle_fighter_fall);
        return false;
    }
    return f.phase() != kPhaseFrozen;
}

// The frame mark n x speed of the fighter's animation.
inline uint32_t frame_mark(const Fighter& f, float n) {
    const float product = n * f.g.f32(f.node + battle::fighter::kNodeSpeed);
    const uint32_t mark = static_cast<uint32_t>(trunc_to_s32(product)) & 0xFFFF;
    return call(f.rdram, f.ctx, sym::frame_count_scale, mark) & 0xFFFF;
}
inline bool disengage_goes_on(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle::func_802320DC_10FBFFC) != 0;
}

}  // namespace disengage_detail

// Handler (fighter, list): the disengage on R. Both records leave the ready
// state and take the disengage's exchange and activity codes; the own fighter
// plays its disengage (the rear pair of animations in rear mode) and the
// other fighter its part of it.
void fighter_disengage_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::battle_core::func_803711E8_132BEB8, f.process, f.list, kPointKindDisengage);
    call(rdram, ctx, sym::battle::func_802264D0_10F03F0, f.process, kDisengageSound);
    pair::set_both(g, f.own, f.other, kReadyBit, 0);
    pair::set_both(g, f.own, f.other, pair::kExchange, kExchangeDisengage);
    pair::set_both(g, f.own, f.other, pair::kActivity, kActivityDisengaging);
    f.side_flag(1);

    const bool rear = pair::rear_mode(g, f.own);
    pair::start_own(f, pair::block(rear ? kDisengageOwnRear : kDisengageOwn, mirror_flags(g, f.own)));
    go(f, f.process, sym::battle_core::fighter_disengage_end);
    const uint32_t other = battle::actor::other_fighter(g, f.process);
    pair::start_other(f, other, pair::block(rear ? kDisengageOtherRear : kDisengageOther, mirror_flags(g, f.other)));
    go(f, other, sym::battle_core::fighter_disengage_partner);
}

// Handler (fighter, list): the other fighter's disengage. Outside rear mode it
// leaves for the settle blend once its frame passes 30 x speed; in rear mode
// the rules are asked at frame 13 x speed and it plays to the animation's end.
// When the rules refuse, the disengage is interrupted.
void fighter_disengage_partner(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!guard(f)) return;
    f.side_flag(1);
    pair::set(g, f.own, pair::kExchange, kExchangeDisengage);
    const bool ended = f.step();
    const uint32_t frame = g.u16(f.node + battle::fighter::kNodeFrame);
    if (!pair::rear_mode(g, f.own)) {
        if (frame <= frame_mark(f, kSettleFrame)) return;
        if (disengage_goes_on(f)) {
            f.go(sym::battle_core::fighter_disengage_settle);
        } else {
            enter(f, sym::battle_core::fighter_disengage_interrupt);
        }
        return;
    }
    if (frame == frame_mark(f, kSettleFrameRear) && !disengage_goes_on(f)) {
        enter(f, sym::battle_core::fighter_disengage_interrupt);
        return;
    }
    if (ended) f.go(sym::battle_core::fighter_disengage_end);
}

// Handler (fighter, list): the other fighter blends from its disengage into
// the settle block over 6 frames, then ends the disengage; the battle flow's
// take-over hands it to the linked action instead.
void fighter_disengage_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    Request r = pair::read_block(g, sym::battle_core::disengage_settle_block);
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (!guard(f)) return;
    f.side_flag(1);
    if (f.link_code(f.own) == kHandOverToFlow) {
        pair::set(g, f.own, pair::kExchange, 0);
        hand_over(f);
        return;
    }
    pair::set(g, f.own, pair::kExchange, kExchangeDisengage);
    r.w[1] ^= mirror_flags(g, f.own);
    if (f.blend(r, kSettleBlend)) f.go(sym::battle_core::fighter_disengage_end);
}

// Handler (fighter, list): both fighters play their disengage to its end (the
// follower of a rear-mode pair then turns round, when its parts' animation
// was rewound), leave the exchange (ready, exchange code, rear mode and
// activity cleared; the pair role is kept) and go back to the battle flow.
void fighter_disengage_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (!guard(f)) return;
    f.side_flag(1);
    if (f.link_code(f.own) == kHandOverToFlow) {
        pair::set(g, f.own, pair::kExchange, 0);
        pair::set(g, f.own, pair::kActivity, 0);
        hand_over(f);
        return;
    }
    pair::set(g, f.own, pair::kExchange, kExchangeDisengage);
    if (!f.step()) return;

    if (g.f32(root_model(f) + kPartTime) == 0.0f && pair::rear_mode(g, f.own) &&
        pair::role(g, f.own) == pair::kRoleFollower) {
        pair::start_own(f, pair::block(kFollowerTurnRound, mirror_flags(g, f.own)));
        f.step();
        turn_round(f);
    }
    g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
    pair::set(g, f.own, pair::kActivity, 0);
    f.go(sym::battle::battle_fighter_stand);
}

// Handler (fighter, list): a disengage the rules refused. The other fighter's
// controller rumbles, both models keep their pose, and the own fighter
// finishes the pair's animation for both while the other one is parked.
void fighter_disengage_interrupt(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t other = battle::actor::other_fighter(g, f.process);
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, other, kInterruptRumbleFrames, kInterruptRumbleStrength);
    call(rdram, ctx, sym::model_flags_set_0002, f.list, f.node + battle::fighter::kNodeFlags);
    call(rdram, ctx, sym::process_list_objects, other);
    call(rdram, ctx, sym::model_flags_set_0002, sym::process_object_list,
         g.u32(other + battle::fighter::kNode) + battle::fighter::kNodeFlags);
    call(rdram, ctx, sym::process_list_objects, f.process);
    go(f, f.process, sym::battle_core::fighter_paired_finish);
    go(f, other, sym::battle_core::func_8035DF74_1318C44);
}

// Handler (fighter, list): the circle on a double flick. The flick's quarter
// relative to the fighter's facing along the axis (quarters 1 and 3 swapped in
// stance 3) picks the side; a flick toward the front or the back does not
// circle and the fighter goes on to the stick. The own fighter leads, the
// other follows, each with the circle animation of that side.
void fighter_circle_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t view = (kViewBase - static_cast<uint32_t>(g.s16(sym::camera_view_yaw))) & kAngleMask;
    const bool side_a = f.process == g.u32(combatant::kLivePtr);
    const int16_t axis =
        static_cast<int16_t>(static_cast<uint32_t>(g.s16(sym::battle_axis)) + (side_a ? 0 : kHalfTurn));
    const int16_t flick = static_cast<int16_t>(static_cast<uint32_t>(g.s16(f.own + combatant::kGestureAngle)) + view);
    const int16_t rel = static_cast<int16_t>(flick - axis);
    uint32_t q = ((static_cast<uint32_t>(static_cast<int32_t>(rel)) + kEighthTurn) & kAngleMask) >> kQuarterShift;
    if (combatant::mirrored(g, f.own)) q = (4 - q) & 3;
    if (q == 0 || q == 2) {
        g.w8(f.own + combatant::kGestureState, 0);
        enter(f, sym::battle_core::fighter_neutral_stick);
        return;
    }
    const uint32_t i = q >> 1;
    pair::start_own(f, pair::block(g.u32(sym::battle_core::circle_ids_own + 4 * i), mirror_flags(g, f.own)));
    pair::set(g, f.own, pair::kActivity, kActivityCircling);
    pair::set(g, f.own, pair::kExchange, kExchangeCircle);
    pair::set(g, f.own, pair::kRole, pair::kRoleLeader);
    g.w8(f.own + combatant::kGestureState, kCircleUnderWay);
    f.side_flag(1);
    g.w16(f.own + kGaugeShown, g.u16(f.own + kGaugeShown) + kGaugeRaise);
    go(f, f.process, sym::battle_core::fighter_circle_end);

    const uint32_t other = battle::actor::other_fighter(g, f.process);
    pair::start_other(f, other,
                      pair::block(g.u32(sym::battle_core::circle_ids_other + 4 * i), mirror_flags(g, f.other)));
    pair::set(g, f.other, pair::kActivity, 0);
    pair::set(g, f.other, pair::kExchange, kExchangeCircle);
    pair::set(g, f.other, pair::kRole, pair::kRoleFollower);
    call(rdram, ctx, sym::battle::battle_side_flag_store, other, 1);
    go(f, other, sym::battle_core::fighter_circle_end);
}

// Handler (fighter, list): each fighter plays its circle animation; at its end
// it enters rear mode with its rear stand (the leader turned round to face
// the follower's back) and returns to the neutral state.
void fighter_circle_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace disengage_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (!guard(f)) return;
    pair::set(g, f.own, pair::kExchange, kExchangeCircle);
    f.side_flag(1);
    if (!f.step()) return;

    g.w8(f.own + combatant::kGestureState, 0);
    pair::set(g, f.own, pair::kActivity, 0);
    g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) | pair::kRearMode);
    Request r = pair::read_block(g, sym::battle_core::fighter_stand_block);
    if (pair::role(g, f.own) == pair::kRoleLeader) {
        r.w[0] = kRearStandLeader;
        turn_round(f);
    } else {
        r.w[0] = kRearStandFollower;
    }
    r.w[2] = pair::kSpeedOne;
    r.w[1] ^= mirror_flags(g, f.own);
    pair::start_own(f, r);
    f.step();
    f.go(sym::battle_core::fighter_neutral_state);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_disengage_start, 0x2C4),
    QV_FN(fighter_disengage_partner, 0x320),
    QV_FN(fighter_disengage_settle, 0x170),
    QV_FN(fighter_disengage_end, 0x224),
    QV_FN(fighter_disengage_interrupt, 0xBC),
    QV_FN(fighter_circle_start, 0x364),
    QV_FN(fighter_circle_end, 0x1C8))
// clang-format on

}  // namespace game::battle_core
