// The attack start chain of a fighter given an attack: it waits for the
// battle overlay's turn, records the acting side, optionally turns in and
// steps in, settles the stance, marks the striking limb and queues the
// strike's animation steps behind an approach step chosen by the reach band,
// then hands the fighter to the strike handlers.
#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "battle/rules/real_convert.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace attack_start_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;
using namespace strikes;

// Entries of the fighter kind's animation list.
inline constexpr uint32_t kReadyEntry = 0, kStepInEntry = 29;
// Blend lengths back to the ready animation.
inline constexpr uint32_t kBlendFromNeutral = 10, kBlendFromStance = 3;
// The move that strikes without an approach step.
inline constexpr uint32_t kMoveNoApproach = 36;
// Reach bands and the approach columns and lengths they give.
inline constexpr uint32_t kBandNear = 3, kBandMiddle = 2;
inline constexpr uint32_t kApproachRows = 5, kApproachColumns = 3;

// The fighter's turn toward the battle overlay's axis: 0 once it faces it.
uint32_t turn_step(const Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list);
}
uint32_t stance(const Fighter& f) { return combatant::stance(f.g, f.own); }

}  // namespace attack_start_detail

// (fighter, list): waits while the opponent's bit 24 is set or the fighter is
// still turning, then records the acting side and starts the attack.
void attack_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_start_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    const uint32_t v = f.kind() == battle::fighter::kKindSpecial285 ? 0 : turn_step(f) & 0xFFFF;
    if ((f.flags(f.other) & combatant::kFlagLinkRunning) == 0 && v == 0) {
        g.w8(sym::battle_acting_side, acting_side_of(g, f.process));
        g.w8(f.own + kPowerUpFlag, 0);
        if (g.u8(f.other + kSnapshotRequest) != 0) {
            g.w8(f.other + kSnapshotRequest, 0);
            call(rdram, ctx, sym::battle::battle_set_pending_costs);
        }
        f.go(g.u8(f.own + kTurnInRequest) != 0 ? sym::battle_core::attack_turn_in : sym::battle_core::attack_wind_up);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): back to the ready animation, then the step-in when the
// fighter faces the axis, or the overlay's turn first.
void attack_turn_in(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_start_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.side_flag(1);
    const uint32_t facing = f.kind() == battle::fighter::kKindSpecial285
                                ? 0
                                : call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0) & 0xFF;
    if ((call(rdram, ctx, sym::battle::battle_actor_state_index, f.node) & 0xFF) != 0) {
        f.stance_fix();
        const Request ready = f.request(kReadyEntry);
        if (!f.blend(ready, stance(f) == 0 ? kBlendFromNeutral : kBlendFromStance)) {
            g.w8(f.own + combatant::kBodyContactCode, 0);
            return;
        }
    }
    f.stance_fix();
    if (facing == 0) {
        f.set_animation(f.request(kStepInEntry));
        f.go(sym::battle_core::attack_step_in);
    } else {
        call(rdram, ctx, sym::battle::func_80224BEC_10EEB0C, f.process, f.list);
        f.go(sym::battle_core::attack_turn_wait);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): waits for the overlay's turn, then starts the step-in.
void attack_turn_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_start_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if ((turn_step(f) & 0xFFFF) == 0) {
        f.set_animation(f.request(kStepInEntry));
        f.go(sym::battle_core::attack_step_in);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): plays the step-in, then the ready animation and the wind-up.
void attack_step_in(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_start_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.step()) {
        f.set_animation(f.request(kReadyEntry));
        f.go(sym::battle_core::attack_wind_up);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): settles the stance, marks the striking limb, queues the
// strike behind an approach step and hands the fighter to a strike handler.
void attack_wind_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_start_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const bool special = f.kind() == battle::fighter::kKindSpecial285;
    if (stance(f) == 0) {
        if (!f.blend(f.request(kReadyEntry), kBlendFromNeutral)) {
            if (!special) call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
            g.w8(f.own + combatant::kBodyContactCode, 0);
            return;
        }
        f.stance_fix();
    }
    if (!special && (turn_step(f) & 0xFF) != 0) {
        g.w8(f.own + combatant::kBodyContactCode, 0);
        return;
    }
    f.stance_fix();
    const uint32_t row = call(rdram, ctx, sym::battle_core::combatant_move_row, f.own);
    const uint32_t limb = g.u8(row + kRowLimbClass);
    call(rdram, ctx, sym::battle_core::func_803605E4_131B2B4, f.list, f.own, limb);

    // The strike's steps, blended into when the row asks for a blend.
    const uint32_t blend = g.u16(row + kRowStrikeBlend);
    g.w32(f.node + kNodeStep, g.u32(row + kRowStrikeStep));
    g.w16(f.node + kNodeSequencer, blend != 0 ? kSequencerBlend : kSequencerLoad);
    g.w16(f.node + kNodeBlendFrames, blend);

    call(rdram, ctx, sym::battle_core::fighter_strike_point, f.own + kStrikeReference, f.process, f.list);
    call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, 0);
    g.w8(f.own + combatant::kContactActive, 0);
    const uint32_t percent = g.u16(g.u32(f.own + combatant::kMoveRow) + kMoveContactSize);
    g.wf32(f.own + combatant::kActionFactor, static_cast<float>(static_cast<double>(percent) / 100.0));

    const uint32_t move = g.u8(f.own + combatant::kMoveIndex);
    if (move != kMoveNoApproach) {
        const uint32_t band = call(rdram, ctx, sym::battle_core::move_reach_band, f.process, move);
        uint32_t column, n;
        if (band == kBandNear) {
            column = 0, n = 5;
        } else if (band == kBandMiddle) {
            const uint32_t unmirrored = call(rdram, ctx, sym::battle_core::move_row_find, move);
            column = 1, n = g.u8(unmirrored + kRowLimbClass) == 0 ? 4 : 3;
        } else {
            column = 2, n = 5;
        }
        g.w8(f.own + kApproachColumn, column);
        const uint32_t step =
            g.u32(sym::battle_core::attack_approach_steps + 4 * (kApproachColumns * (limb % kApproachRows) + column));
        g.w32(step + kStepNext, g.u32(f.node + kNodeStep));
        g.w32(f.node + kNodeStep, step);
        g.w16(step + kStepHold, 0);
        g.w16(f.node + kNodeSequencer, kSequencerBlend);
        const float speed = g.f32(f.own + (limb <= 1 ? combatant::kEffectRate : combatant::kStartRate));
        g.w16(f.node + kNodeBlendFrames, battle::real_to_u16(static_cast<float>(n) * speed));
    }
    const uint32_t state = g.u8(f.own + combatant::kActionState);
    f.go(state == kStateCombo9 || state == kStateCombo10 ? sym::battle_core::combo_strike_run
                                                         : sym::battle_core::strike_run);
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(attack_begin, 0x130),
    QV_FN(attack_turn_in, 0x1EC),
    QV_FN(attack_turn_wait, 0xA4),
    QV_FN(attack_step_in, 0xB0),
    QV_FN(attack_wind_up, 0x4F0))
// clang-format on

}  // namespace game::battle_core
