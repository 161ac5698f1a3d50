// The dodge-and-counter chain of a fighter in action state 15: it dodges the
// opponent's strike with the pose of the body area the opponent's move aims at
// (left and right swapped in the mirrored stance), freezes in the pose until
// the opponent's strike has whiffed, ends the dodge with the pose's quarter
// turn and then strikes back as the acting side with the counter move of that
// area.
#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace counter_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

// Hit-area code: low nibble the dodge pose, bits 0xF0 the body area.
inline constexpr uint32_t kPoseMask = 0x0F, kAreaMask = 0xF0, kAreaShift = 4;
inline constexpr uint32_t kSidePoseBits = 0x0C;  // clear for the left/right poses 0..3
inline constexpr uint32_t kNoArea = 4;           // the opponent does not strike
inline constexpr uint32_t kAreaTop = 0x00, kAreaLast = 0x30, kAreaStep = 0x10;
// Opponent action states in which it strikes.
inline constexpr uint32_t kStrikingStates[] = {0, 1, 9, 10};
// core_move_rows byte holding the hit-area code.
inline constexpr uint32_t kRowHitArea = 0x03;
// The s16 part value of each body area (a negative value marks the area).
inline constexpr uint32_t kAreaValues = 0x2BC;
// The dodge pose's anim_step: its animation, flags and start frame.
inline constexpr uint32_t kStepAnimation = 0x00, kStepFlags = 0x04, kStepStart = 0x0C;
// Poses that freeze on a frame of their own, and the frames.
inline constexpr uint32_t kPoseHigh = 0x01900013, kPoseLow = 0x01900014, kPoseWide = 0x01900015;
inline constexpr uint32_t kFreezeFrame = 7, kFreezeFrameWide = 10;
// Dodge ends with their own end pose; others end with the kind's ready entry.
inline constexpr uint32_t kDodgeLeft = 0x0190007A, kDodgeRight = 0x0190007B;
inline constexpr uint32_t kDodgeLeftEnd = 0x0190007C, kDodgeRightEnd = 0x0190007D;
inline constexpr uint32_t kReadyEntry = 0;
// The dodge's quarter turns by pose.
inline constexpr uint32_t kTurnPose0 = 0x800, kTurnPose1 = 0x1800, kAngleMask = 0x1FFF;

inline uint32_t hit_area(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle_core::opponent_hit_area, f.process) & 0xFF;
}
inline bool opponent_whiffed(const Fighter& f) { return f.g.u8(f.other + strikes::kWhiffMark) != 0; }
inline void body_code_clear(const Fighter& f) { f.g.w8(f.own + combatant::kBodyContactCode, 0); }

}  // namespace counter_detail

// (fighter) -> the hit-area code of the opponent's move while it strikes
// (action state 0, 1, 9 or 10), else 4. A move without a core row aims at no
// area either.
void opponent_hit_area(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    const Guest g(rdram, ctx);
    const uint32_t other = combatant::other_record(combatant::record_of(g, g.a0()));
    const uint32_t state = g.u8(other + combatant::kActionState);
    uint32_t code = kNoArea;
    for (uint32_t s : kStrikingStates) {
        if (state != s) continue;
        const uint32_t row = call(rdram, ctx, sym::battle_core::move_row_find, g.u8(other + combatant::kMoveIndex));
        if (row != 0) code = g.u8(row + kRowHitArea);
    }
    g.ret(code);
}

// (record, area code) -> 1 when the s16 part value of the area (bits 0xF0:
// 0x00 to 0x30) is negative, 0 when it is not; 1 for any other area.
void part_value_negative(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    const Guest g(rdram, ctx);
    const uint32_t area = g.a1() & kAreaMask;
    if (area > kAreaLast) {
        g.ret(1);
        return;
    }
    g.ret(g.s16(g.a0() + kAreaValues + 2 * (area >> kAreaShift)) < 0 ? 1 : 0);
}

// (record, area code) -> the counter move of the area. The walk over the
// areas that follow a marked area finds a free one but does not change the
// result.
void counter_move_for_area(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    const Guest g(rdram, ctx);
    const uint32_t record = g.a0(), area = g.a1() & 0xFF;
    auto marked = [&](uint32_t a) { return call(rdram, ctx, sym::battle_core::part_value_negative, record, a) != 0; };
    if (marked(area) && marked(kAreaTop)) {
        for (uint32_t a = kAreaTop + kAreaStep; a <= kAreaLast && marked(a); a += kAreaStep) {
        }
    }
    g.ret(g.u16(sym::battle_core::counter_moves + 2 * ((area & kAreaMask) >> kAreaShift)));
}

// Called (fighter, list) for a fighter in action state 15: clears the strike
// fields, takes the dodge pose of the opponent's hit area and the counter
// move of its body area, starts the pose on all parts and waits in the hold.
void counter_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kContactState, 0);
    g.w8(f.own + combatant::kContactActive, 0);
    g.w8(f.own + strikes::kApproachColumn, 0);
    g.wf32(f.own + combatant::kActionFactor, 1.0f);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);

    const bool mirrored = combatant::mirrored(g, f.own);
    const uint32_t code = hit_area(f);
    uint32_t pose = code & kPoseMask;
    if ((code & kSidePoseBits) == 0 && mirrored) pose ^= 1;
    g.w32(f.node + strikes::kNodeStep, g.u32(sym::battle_core::dodge_poses + 4 * pose));

    const uint32_t move = call(rdram, ctx, sym::battle_core::counter_move_for_area, f.own, code) & 0xFF;
    g.w8(f.own + combatant::kMoveIndex, move);
    g.w32(f.own + combatant::kMoveRow, combatant::move_row(move));

    const uint32_t step = g.u32(f.node + strikes::kNodeStep);
    g.w32(f.node + strikes::kNodeAnimation, g.u32(step + kStepAnimation));
    g.w16(f.node + strikes::kNodeFrame, call(rdram, ctx, sym::frame_count_scale, g.u16(step + kStepStart)));
    g.w16(f.node + strikes::kNodeFlags, g.u16(step + kStepFlags) | (mirrored ? battle::actor::kAnimationMirrored : 0));
    g.wf32(f.node + strikes::kNodeSpeed, g.f32(f.own + combatant::kMotionRate));
    f.set_animation(f.read_request(f.node + strikes::kNodeAnimation));

    f.side_flag(1);
    f.go(sym::battle_core::counter_hold);
}

// Handler (fighter, list): the dodge pose plays (turned to the axis) and
// freezes on its hold frame until the opponent's strike whiffs; then, at the
// pose's end, the dodge ends with the pose's quarter turn and its end pose
// and the fighter goes on to the counter strike.
void counter_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.kind() != battle::fighter::kKindSpecial285) {
        call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    }
    const uint32_t pose = hit_area(f) & kPoseMask;
    const uint32_t flags = f.node + strikes::kNodeFlags;
    if (!f.step()) {
        const uint32_t animation = g.u32(f.node + strikes::kNodeAnimation);
        if (((animation == kPoseHigh || animation == kPoseLow) && f.at_frame_mark(kFreezeFrame)) ||
            (animation == kPoseWide && f.at_frame_mark(kFreezeFrameWide))) {
            call(rdram, ctx, sym::model_flags_set_0001, f.list, flags);
        }
        if (opponent_whiffed(f)) call(rdram, ctx, sym::model_flags_clear_0001, f.list, flags);
        body_code_clear(f);
        return;
    }
    if (!opponent_whiffed(f)) return;

    const uint32_t turn = pose == 0 ? kTurnPose0 : pose == 1 ? kTurnPose1 : 0;
    const uint32_t animation = g.u32(f.node + strikes::kNodeAnimation);
    const Request next = animation == kDodgeLeft    ? f.request_id(kDodgeLeftEnd)
                         : animation == kDodgeRight ? f.request_id(kDodgeRightEnd)
                                                    : f.request(kReadyEntry);
    const uint32_t model = g.u32(g.u32(f.list) + battle::actor::kObjectModel);  // the root part
    g.w16(model + battle::actor::kModelYaw, (g.u16(model + battle::actor::kModelYaw) + turn) & kAngleMask);
    call(rdram, ctx, sym::battle::battle_actor_rotate_boxes, f.process, turn);
    f.set_animation(next);
    f.step();
    f.go(sym::battle_core::counter_strike);
}

// Handler (fighter, list): once the opponent's strike has whiffed, the
// fighter becomes the acting side, takes its power snapshot, counts as a
// powered-up strike of its counter move and starts the attack.
void counter_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    body_code_clear(f);
    if (!opponent_whiffed(f)) return;
    g.w8(sym::battle_acting_side, strikes::acting_side_of(g, f.process));
    call(rdram, ctx, sym::battle::battle_set_pending_costs);
    g.w8(f.own + combatant::kActionState, g.u8(f.own + combatant::kMoveIndex) < strikes::kFirstFastMove ? 0 : 1);
    g.w8(f.own + strikes::kPowerUpFlag, 1);
    call(rdram, ctx, sym::battle::battle_bump_hit_counters);
    call(rdram, ctx, sym::battle_core::fighter_attack_end, f.process, f.list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(opponent_hit_area, 0x78),
    QV_FN(part_value_negative, 0xC8),
    QV_FN(counter_move_for_area, 0x98),
    QV_FN(counter_begin, 0x19C),
    QV_FN(counter_hold, 0x3A0),
    QV_FN(counter_strike, 0xD4))
// clang-format on

}  // namespace game::battle_core
