// Special action 5, the sequenced stance: the model plays the battle core's
// animation sequence while the fighter keeps turning to the battle axis. The
// stance phase in the flag word is 2 while the active animation plays and 1
// otherwise; a phase of 3 written from outside ends the stance, a change of
// special_action goes back to the dispatcher, and a press of A in the active
// phase starts the power move.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "battle_core/special/state_guard.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::battle_core {

namespace sequenced_stance_detail {

inline constexpr uint32_t kSpecialAction = 5;
inline constexpr uint32_t kActiveAnimation = 0x03200062;
inline constexpr uint32_t kFirstBlend = 5;
inline constexpr uint32_t kPhaseWaiting = 1, kPhaseActive = 2, kPhaseEnd = 3;
inline constexpr int32_t kPowerNeeded = 30;  // the power move needs more
inline constexpr float kSequenceRate = 4.0f;

}  // namespace sequenced_stance_detail

void special_action5_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequenced_stance_detail;
    Guest g(rdram, ctx);
    const special::Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    g.w32(f.node + records::kModelSequence, sym::battle_core::special_action5_sequence);
    g.w16(f.node + records::kModelSeqParam, kFirstBlend);
    g.w16(f.node + records::kModelSeqState, records::kSeqBlend);
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    f.go(sym::battle_core::special_action5_update);
}

void special_action5_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace sequenced_stance_detail;
    Guest g(rdram, ctx);
    const special::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (special::guard_down_or_frozen(f)) return;
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    if (special::guard_linked(f, f.list)) return;
    if (g.u8(f.own + combatant::kSpecialStance) != kSpecialAction) {
        special::set_stance_phase(f, 0);
        g.w8(f.own + combatant::kGestureState, 0);
        call(rdram, ctx, sym::battle_core::func_8036E960_1329630, f.process, f.list);
        return;
    }
    const uint32_t pad = g.u32(f.process + records::kProcPad);
    if ((g.u16(pad + records::kPadPressed) & records::kButtonA) != 0 &&
        (f.flags(f.other) & combatant::kFlagLinkRunning) == 0 &&
        g.u32(f.node + records::kModelAnimation) == kActiveAnimation &&
        g.s16(f.own + combatant::kPower) > kPowerNeeded) {
        call(rdram, ctx, sym::battle::battle_fighter_link_start, f.process, f.list);
        return;
    }
    call(rdram, ctx, sym::common::actor_anim_step, f.process, f.list, f32_bits(kSequenceRate),
         special::mirrored_stance(f) ? 1 : 0);
    if (g.u16(f.node + records::kModelSeqState) == records::kSeqStart) special::set_stance_phase(f, kPhaseActive);
    if (special::stance_phase(f) == kPhaseEnd) {
        g.w8(f.own + combatant::kSpecialStance, 0);
        special::set_stance_phase(f, 0);
        f.go(sym::battle::battle_fighter_stance_dispatch);
    } else {
        special::set_stance_phase(
            f, g.u32(f.node + records::kModelAnimation) == kActiveAnimation ? kPhaseActive : kPhaseWaiting);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(special_action5_start, 0x6C),
    QV_FN(special_action5_update, 0x258))
// clang-format on

}  // namespace game::battle_core
