// The states a fighter runs through after an action or to answer the
// opponent's move: it plays its animation out and fixes stance and facing,
// turns back to the battle axis, and then by its action state takes a directed
// step (14), a reaction (13), the battle core's state 15 or stands again.
#include <cstdint>

#include "battle/actors/battle_actor.h"
#include "battle/reactions/reaction_steps.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace reaction_states_detail {

using reactions::Fighter;

inline constexpr uint32_t kStateReact = 13;
inline constexpr uint32_t kStateDirectedStep = 14;
inline constexpr uint32_t kStateCore15 = 15;
inline constexpr uint32_t kStateRelease = 20;
inline constexpr uint32_t kStanceToCore1 = 1;
inline constexpr uint32_t kStanceToCore4 = 4;
inline constexpr uint32_t kRoleStand = 0;
inline constexpr uint32_t kRoleMirroredDirectedStep = 32;
inline constexpr uint32_t kGaitAfterStep = 1;
inline constexpr uint32_t kReactionOther = 7;
inline constexpr uint32_t kElementSecondPart = 1;
inline constexpr uint32_t kPartAnimationTime = 0x50;  // f32 of the second part's model

void clear_node_flags(const Fighter& f) {
    call(f.rdram, f.ctx, sym::model_flags_clear_0300, f.list, f.node + actor::kNodeFlags);
    call(f.rdram, f.ctx, sym::model_flags_clear_0001, f.list, f.node + actor::kNodeFlags);
}
// The state after the turn, by the own action state. The stand path fixes the
// stance first only where the caller asks for it.
void by_action_state(const Fighter& f, bool fix_before_stand) {
    switch (f.action(f.own)) {
        case kStateDirectedStep: f.go(sym::battle::battle_fighter_directed_step); break;
        case kStateCore15: call(f.rdram, f.ctx, sym::battle_core::counter_begin, f.process, f.list); break;
        case kStateReact: f.go(sym::battle::battle_fighter_react_ready); break;
        default:
            if (fix_before_stand) f.stance_fix();
            f.go(sym::battle::battle_fighter_stand);
            break;
    }
}
// The down fighter collapses, the others stand.
void collapse_or_stand(const Fighter& f) {
    f.go(f.down() ? sym::battle::battle_fighter_collapse : sym::battle::battle_fighter_stand);
}

// Column and row of the reaction to the other's move m (rows 0 and 1 are
// the ones the own stance may swap).
struct Cell {
    uint32_t column, row;
};
Cell reaction_cell(uint32_t m, bool other_mirrored) {
    switch (m) {
        case 14:
        case 33: return {0, 1};
        case 15:
        case 32: return {0, 0};
        case 16: return {1, 1};
        case 17: return {1, 0};
        case 18:
        case 24:
        case 30: return {2, 1};
        case 19:
        case 25:
        case 31: return {2, 0};
        case 20:
        case 21:
        case 26:
        case 27: return {0, 2};
        case 22:
        case 23:
        case 28:
        case 29:
        case 34: return {1, 2};
        case 35: return {2, other_mirrored ? 0u : 1u};
        case 36: return {1, other_mirrored ? 0u : 1u};
        case 82: return {0, other_mirrored ? 1u : 0u};
        case 84: return {0, 2};
        default: break;
    }
    if (m <= 7) return {0, 2};
    return {1, 2};  // 8-13, 37-81, 83 and above
}

}  // namespace reaction_states_detail

// (process, object list) Plays the current animation out; the stance the
// switch animations end in and the turn of the turning animations are applied
// when it ends, then the fighter faces the axis.
void battle_fighter_finish_animation(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    f.clear_contact_code();
    if (f.paused()) return;
    const uint32_t k = f.stance_field();
    if (k == kStanceToCore1 || f.action(f.own) == kStateRelease) {
        f.go(sym::battle::battle_fighter_react_release);
        return;
    }
    if (k == kStanceToCore4) {
        f.clear_action_flags();
        g.w8(f.own + combatant::kReactionMark, 0);
        g.w8(f.own + combatant::kSettleCleared1, 0);
        g.w8(f.own + combatant::kSettleCleared3, 0);
        if (f.flags(f.own) & combatant::kFlagEndPoseMask) {
            f.go(sym::battle_core::fighter_down_handler);
        } else {
            call(rdram, ctx, sym::battle_core::fighter_start_hold_4, f.process, f.list);
        }
        return;
    }
    f.side_flag(1);
    clear_node_flags(f);
    f.stance_fix();
    const uint32_t i = call(rdram, ctx, sym::battle::battle_actor_state_index, f.node) & 0xFF;
    if (i == 0) {
        f.go(sym::battle::battle_fighter_face_axis);
        return;
    }
    const uint32_t frame = g.u16(f.node + actor::kNodeFrame);
    if ((i == 10 && frame >= f.frame_mark(5)) || ((i == 11 || i == 12) && frame >= f.frame_mark(8))) {
        f.set_stance(f.mirrored_node() ? 2u : 3u);
    }
    if (i >= 7 && i <= 9) call(rdram, ctx, sym::model_flags_set_0002, f.list, f.node + actor::kNodeFlags);
    if (!f.step()) return;

    const bool mirrored = f.mirrored_node();
    uint32_t t = 0;
    switch (i) {
        case 4: t = mirrored ? 0x800u : 0x1800u; break;
        case 5: t = mirrored ? 0x1800u : 0x800u; break;
        case 6:
            t = 0x1000u;
            f.set_stance(f.stance(f.own) ^ 1u);
            break;
        case 7:
        case 8:
        case 9: f.set_stance(mirrored ? 3u : 2u); break;
        case 10:
        case 11:
        case 12: f.set_stance(mirrored ? 2u : 3u); break;
        default: break;
    }
    const uint32_t model = f.model();
    g.w16(model + actor::kModelYaw, (g.u16(model + actor::kModelYaw) + t) & 0x1FFFu);
    if (t != 0) {
        f.set_animation(f.request(kRoleStand));
        f.step();
    }
    call(rdram, ctx, sym::battle::battle_actor_rotate_boxes, f.process, t);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(sym::battle::battle_fighter_face_axis);
}

// (process, object list) Blends to the stand animation while turning to the
// battle axis; a fighter still off the axis settles its turn first.
void battle_fighter_face_axis(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    f.clear_contact_code();
    if (f.paused()) return;
    const uint32_t r = f.action(f.own) == kStateDirectedStep
                           ? 0
                           : call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    f.stance_fix();
    if (!f.blend(f.request(kRoleStand), 3)) return;
    if (r != 0) {
        call(rdram, ctx, sym::battle::func_80224BEC_10EEB0C, f.process, f.list);
        f.go(sym::battle::battle_fighter_turn_settle);
        return;
    }
    by_action_state(f, false);
}

// (process, object list) Waits for the turn to the axis to end (kind 285 does
// not turn), then goes on by the action state.
void battle_fighter_turn_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    f.clear_contact_code();
    if (f.kind() != reactions::kKindStepMirrored) {
        const uint32_t r = call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list) & 0xFFFF;
        if (r != 0) return;
    }
    by_action_state(f, true);
}

// (process, object list) Action state 14: blends into the step of the move
// index's direction (mirrored in stance 3).
void battle_fighter_directed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    f.clear_contact_code();
    if (f.paused()) return;
    if (!f.released(f.other)) {
        f.go(sym::battle::battle_fighter_react_release);
        return;
    }
    uint32_t d = g.u8(f.own + combatant::kMoveIndex);
    if (d >= 8) {
        d &= 7;
        g.w8(f.own + combatant::kMoveIndex, d);
    }
    if (f.stance(f.own) == reactions::kStanceMirrored) d = (8 - d) & 7;
    reactions::Request req;
    if (f.kind() == reactions::kKindStepMirrored) {
        req = f.request(kRoleMirroredDirectedStep);
        if (d >= 5) req.w[1] |= actor::kAnimationMirrored;  // the request's u16 +6
    } else {
        req = f.request(g.u8(sym::battle::battle_move_roles + d));
    }
    if (f.blend(req, 1)) {
        f.set_gait(kGaitAfterStep);
        f.go(sym::battle::battle_fighter_directed_step_end);
    }
}

// (process, object list) Plays the directed step out.
void battle_fighter_directed_step_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    f.clear_contact_code();
    if (f.paused()) return;
    f.side_flag(1);
    if (!f.step()) return;
    if (f.down()) {
        f.go(sym::battle::battle_fighter_collapse);
        return;
    }
    f.stance_fix();
    f.go(sym::battle::battle_fighter_stand);
}

// (process) The reaction index 0-7 to the other's move, in own move index:
// 7 unless the other stands, acts or is in state 9, 10 or 15.
void func_80221CA0_10EBBC0(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t own = combatant::record_of(g, g.a0());
    const uint32_t other = combatant::other_record(own);
    g.w8(own + combatant::kBodyContactCode, 0);
    const uint32_t s = g.u8(other + combatant::kActionState);
    if (s != 0 && s != 1 && s != 9 && s != 10 && s != 15) {
        g.w8(own + combatant::kMoveIndex, kReactionOther);
        return;
    }
    Cell c = reaction_cell(g.u8(other + combatant::kMoveIndex), combatant::mirrored(g, other));
    if (c.row <= 1 && combatant::mirrored(g, own)) c.row ^= 1;
    g.w8(own + combatant::kMoveIndex, c.column + 3 * c.row);
}

// (process, object list) Action state 13: blends to standing, then picks the
// reaction to the other's move.
void battle_fighter_react_ready(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    f.clear_contact_code();
    if (f.paused()) return;
    if (!f.released(f.other)) {
        f.go(sym::battle::battle_fighter_react_release);
        return;
    }
    g.w8(f.own + combatant::kReactionMark, 0);
    g.w8(f.own + reactions::kReactionClear365, 0);
    g.wf32(f.own + reactions::kReactionClear370, 0.0f);
    g.wf32(f.own + reactions::kReactionClear36C, 0.0f);
    g.wf32(f.own + reactions::kReactionClear368, 0.0f);
    f.stance_fix();
    if (f.blend(f.request(kRoleStand), 3)) {
        call(rdram, ctx, sym::battle::func_80221CA0_10EBBC0, f.process);
        f.go(sym::battle::battle_fighter_react_play);
    }
}

// (process, object list) Blends into the reaction animation at the own speed;
// the reaction mark rises once the second part's time reaches three frames.
void battle_fighter_react_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    f.clear_contact_code();
    if (f.paused()) return;
    if (!f.released(f.other)) {
        f.go(sym::battle::battle_fighter_react_release);
        return;
    }
    const float v = g.f32(f.own + combatant::kMotionRate);
    const uint32_t second = g.u32(g.u32(f.list + 4 * kElementSecondPart) + actor::kObjectModel);
    if (g.f32(second + kPartAnimationTime) >= 3.0f * v) g.w8(f.own + combatant::kReactionMark, 1);
    const uint32_t id = g.u32(sym::battle::battle_reaction_animations + 4 * g.u8(f.own + combatant::kMoveIndex));
    const float product = 7.0f * v;
    const uint32_t b = product < 0.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(trunc_to_s32(product));
    if (f.blend(f.request_id(id), b)) f.go(sym::battle::battle_fighter_react_hold);
}

// (process, object list) Holds the reaction while the other's move lasts.
void battle_fighter_react_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    f.clear_contact_code();
    if (f.paused()) return;
    f.set_gait(0);
    if (f.down()) f.go(sym::battle::battle_fighter_collapse);
    call(rdram, ctx, sym::battle_core::battle_core_react_hold_step, f.process, f.list);
    const uint32_t s = f.action(f.other);
    if (s == 9 || s == 10) {
        if (g.u8(f.other + combatant::kLinkEndMark) == 0) return;
        g.w8(f.own + combatant::kReactionMark, 0);
    } else if (f.released(f.other)) {
        return;
    }
    call(rdram, ctx, sym::battle::battle_actor_rumble_stop, f.process);
    f.stance_fix();
    f.go(sym::battle::battle_fighter_react_release);
}

// (process, object list) Plays the current animation out and collapses or
// stands.
void battle_fighter_react_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_states_detail;
    const Fighter f(rdram, ctx);
    f.clear_contact_code();
    if (f.paused()) return;
    clear_node_flags(f);
    if (f.step()) collapse_or_stand(f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_finish_animation, 0x6B0),
    QV_FN(battle_fighter_face_axis, 0x1B4),
    QV_FN(battle_fighter_turn_settle, 0x124),
    QV_FN(battle_fighter_directed_step, 0x1B0),
    QV_FN(battle_fighter_directed_step_end, 0xF8),
    QV_FN(func_80221CA0_10EBBC0, 0x1FC),
    QV_FN(battle_fighter_react_ready, 0x154),
    QV_FN(battle_fighter_react_play, 0x220),
    QV_FN(battle_fighter_react_hold, 0x160),
    QV_FN(battle_fighter_react_release, 0xE0))
// clang-format on

}  // namespace game::battle
