// The end of a fighter's attack: the strike state is tidied, the move id is
// fixed up by kind (and, in training, by C-down), the parts are rewound and
// the fighters measured; then the same fighter goes on to its next attack, or
// the turn passes to an opponent held in a special state and the fighter
// waits in its ready animation until it may begin again.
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

namespace attack_end_detail {

using battle::fighter::Fighter;
using namespace strikes;

// The game mode in which C-down on the pad changes the next move.
inline constexpr uint32_t kTrainingMode = 10;
inline constexpr uint32_t kButtonCDown = 0x0004;
// Fighter kinds with rules of their own here.
inline constexpr uint32_t kKind243 = 243, kKind329 = 329;
// Model part count (u16 of the animation node) from which move 35 is kept.
inline constexpr uint32_t kNodePartCount = 0x0C;
inline constexpr uint32_t kFullBodyParts = 24;
// Moves rewritten on the way out.
inline constexpr uint32_t kMoveFullBody = 35, kMoveSpecial = 36, kMovePlain = 8;
inline constexpr uint32_t kStateQuick = 1;
// The opponent's action state that passes the turn.
inline constexpr uint32_t kStateHeld = 12;
// The gauge display's raise for kinds 243 and 329 under C-down.
inline constexpr uint32_t kGaugeRaise = 10;
// Blend lengths into the ready animation.
inline constexpr uint32_t kBlendFromStance = 3, kBlendFromNeutral = 10;
inline constexpr uint32_t kReadyEntry = 0;

}  // namespace attack_end_detail

// (fighter, list): tidies the strike state and starts the next attack, or
// hands the turn to the opponent and waits.
void fighter_attack_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_end_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kContactState, 0);
    g.w8(f.own + kContactLatch, 0);
    g.w8(f.own + combatant::kContactActive, 0);
    g.w8(f.own + kWhiffMark, 0);
    f.change_flags(f.own, combatant::kFlagGaitMask, 0);
    g.wf32(f.own + combatant::kActionFactor, 1.0f);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    g.w8(f.node + kNodeFollowKind, 0);

    const uint32_t kind = f.kind();
    const bool full_body = g.u16(f.node + kNodePartCount) >= kFullBodyParts;
    if (g.u16(combatant::kGameMode) == kTrainingMode) {
        const uint32_t pad = g.u32(f.process + battle::fighter::kInputRecord);
        if ((g.u16(pad + battle::actor::kInputHeld) & kButtonCDown) != 0) {
            if (full_body && g.u8(f.own + combatant::kActionState) == kStateQuick) {
                g.w8(f.own + combatant::kMoveIndex, kMoveFullBody);
                g.w32(f.own + combatant::kMoveRow, combatant::move_row(kMoveFullBody));
            }
            if (kind == kKind243 || kind == kKind329) {
                g.w8(f.own + kTurnInRequest, 1);
                g.w16(f.own + combatant::kPendingPowerLoss, g.u16(f.own + combatant::kPendingPowerLoss) + kGaugeRaise);
            }
        }
    }
    // Only the move id changes here, not its row.
    const uint32_t move = g.u8(f.own + combatant::kMoveIndex);
    if (kind == battle::fighter::kKindSpecial285) {
        g.w8(f.own + combatant::kMoveIndex, kMoveSpecial);
    } else if (move == kMoveSpecial || (move == kMoveFullBody && !full_body)) {
        g.w8(f.own + combatant::kMoveIndex, kMovePlain);
    }
    g.wf32(f.own + combatant::kContactValue, 0.0f);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    call(rdram, ctx, sym::battle::battle_geometry_update);

    const uint32_t side = acting_side_of(g, f.process);
    if (g.u8(f.other + kSnapshotRequest) == 0 && g.u8(f.other + combatant::kActionState) != kStateHeld) {
        g.w8(sym::battle_acting_side, side);
        f.go(g.u8(f.own + kTurnInRequest) != 0 ? sym::battle_core::attack_turn_in : sym::battle_core::attack_wind_up);
    } else {
        g.w8(sym::battle_acting_side, side ^ 1);
        g.w8(f.own + kPowerUpFlag, 1);
        f.go(sym::battle_core::fighter_attack_wait);
    }
}

// (fighter, list): faces the battle axis and blends into the ready animation;
// once the blend has ended the attack begins again.
void fighter_attack_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace attack_end_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.kind() != battle::fighter::kKindSpecial285) {
        call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    }
    f.stance_fix();
    const battle::fighter::Request ready = f.request(kReadyEntry);
    const uint32_t blend = combatant::stance(g, f.own) != 0 ? kBlendFromStance : kBlendFromNeutral;
    if (f.blend(ready, blend)) f.go(sym::battle_core::attack_begin);
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_attack_end, 0x290),
    QV_FN(fighter_attack_wait, 0x134))
// clang-format on

}  // namespace game::battle_core
