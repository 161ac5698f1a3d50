// The close-range move's first states: the set-up that clears the move's
// bookkeeping, the turn toward the battle axis, the wind-up that picks the
// animation by fighter kind and move index, marks the attacking side and
// blends the animation in, and the second stage of kind 328's animation.
// The strikes that follow are in close_move_strikes.cpp.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace close_move_setup_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

// Wind-up animations.
inline constexpr uint32_t kAnim285Turned = 0x019100A1, kAnim285Straight = 0x019100A0;
inline constexpr uint32_t kAnim328First = 0x03200063, kAnim328Second = 0x03200064;
inline constexpr uint32_t kAnimKind244 = 0x019100AF;
inline constexpr uint32_t kAnimNear = 0x01910004, kAnimTimed = 0x01910003;
// Move indices below this take the strike at a hit frame, the others the timed strike.
inline constexpr uint32_t kTimedMoves = 5;
// The opponent's action state that holds the wind-up (with its bit 24).
inline constexpr uint32_t kHoldingState = 12;
inline constexpr uint32_t kBlendFrames = 10;
inline constexpr uint32_t kRepeatFlag = 0x100;  // in the request's flags (low half of word 1)
inline constexpr float kFirstStageSpeed = 2.0f, kSecondStageSpeed = 3.0f;
inline constexpr uint32_t kModelCleared84 = 0x84;
inline constexpr uint32_t kRecordCleared394 = 0x394;  // u8 of the record

inline uint32_t move_index(const Fighter& f) { return f.g.u8(f.own + combatant::kMoveIndex); }
inline uint32_t turn_to_axis(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
}
// The request with its speed replaced.
inline Request with_speed(Request r, float speed) {
    r.w[2] = f32_bits(speed);
    return r;
}
// The repeat flag when the record's repeat count is not 0.
inline Request with_repeat(const Fighter& f, Request r) {
    if (f.g.s8(f.own + combatant::kBlowRepeat) != 0) r.w[1] |= kRepeatFlag;
    return r;
}

}  // namespace close_move_setup_detail

// Handler (fighter, list): clears the move's bookkeeping in the records, the
// strike reaction and the strike marks of the parts, and goes on to the turn.
void close_move_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_setup_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w32(sym::battle_core::hit_effect_director_ptr, 0);
    f.change_flags(f.own, combatant::kFlagStepModeMask, 0);
    g.w8(f.own + combatant::kContactState, 0);
    g.w8(f.own + combatant::kBlowDone, 0);
    g.w8(f.own + combatant::kContactActive, 0);
    g.wf32(f.own + combatant::kActionFactor, 1.0f);
    g.w8(f.other + combatant::kHitLevel, 0);
    g.w8(f.own + combatant::kHitLevel, 0);
    g.w8(f.own + combatant::kImpactByte, 0);
    g.w8(f.own + kRecordCleared394, 0);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    g.w8(f.node + kModelCleared84, 0);
    g.wf32(f.own + combatant::kContactValue, 0.0f);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, 0);
    f.go(sym::battle_core::close_move_face);
}

// Handler (fighter, list): turns toward the battle axis (kinds 285 and 328
// for the near moves) or takes a stance step, until settled; kind 285's
// timed moves go on at once.
void close_move_face(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_setup_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    const uint32_t kind = f.kind();
    const bool near = move_index(f) < kTimedMoves;
    if (!(kind == records::kKind285 && !near)) {
        uint32_t turn;
        if ((kind == records::kKind285 || kind == records::kKind328) && near) {
            turn = turn_to_axis(f);
        } else {
            turn = call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list);
        }
        if ((turn & 0xFFFF) != 0) return;
    }
    f.go(sym::battle_core::close_move_windup);
}

// Handler (fighter, list): turns, marks the attacking side and blends the
// wind-up animation in; it leaves once blended in and facing the axis. While
// the opponent is held in action state 12 with bit 24 it only turns and marks.
void close_move_windup(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_setup_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    g.w8(f.own + combatant::kStrikeRepeat, 0);

    const uint32_t kind = f.kind();
    uint32_t animation;
    uint32_t turn = 0;
    if (kind == records::kKind285) {
        if (move_index(f) < kTimedMoves) {
            turn = turn_to_axis(f) & 0xFF;
            animation = kAnim285Turned;
        } else {
            animation = kAnim285Straight;
        }
    } else {
        turn = turn_to_axis(f) & 0xFF;
        const bool near = move_index(f) < kTimedMoves;
        if (kind == records::kKind328) {
            animation = near ? kAnim328First : kAnimTimed;
        } else if (kind == records::kKind244 || kind == records::kKind245 || kind == records::kKind246) {
            animation = near ? kAnimKind244 : kAnimTimed;
        } else {
            animation = near ? kAnimNear : kAnimTimed;
        }
    }

    const bool side_a = records::is_side_a(g, f.process);
    if (g.u8(f.other + combatant::kActionState) == kHoldingState &&
        (f.flags(f.other) & combatant::kFlagPartnerBit) != 0) {
        g.w8(records::kHitSideByte, side_a ? 1 : 0);
        return;
    }
    g.w8(records::kHitSideByte, side_a ? 0 : 1);

    const Request request = f.request_id(animation);
    bool done;
    if (animation == kAnim328First) {
        f.set_animation(with_speed(request, kFirstStageSpeed));
        done = true;
    } else {
        done = f.blend(with_repeat(f, request), kBlendFrames);
    }
    if (!done || turn != 0) return;
    if (animation == kAnim328First) {
        f.go(sym::battle_core::close_move_second_stage);
    } else if (move_index(f) < kTimedMoves) {
        f.go(sym::battle_core::close_move_strike);
    } else {
        f.go(sym::battle_core::close_move_timed_strike);
    }
}

// Handler (fighter, list): plays kind 328's first animation out, then starts
// its second at speed 3.0 and goes on to the strike.
void close_move_second_stage(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_setup_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (!f.step()) return;
    f.set_animation(with_repeat(f, with_speed(f.request_id(kAnim328Second), kSecondStageSpeed)));
    f.go(sym::battle_core::close_move_strike);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(battle_core_state19_action, 0xF0, close_move_start),
    QV_FN(close_move_face, 0xD4),
    QV_FN(close_move_windup, 0x330),
    QV_FN(close_move_second_stage, 0xD8))
// clang-format on

}  // namespace game::battle_core
