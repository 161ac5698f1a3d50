// The endings of a strike: a weak strike stopped at contact holds its pose,
// staggers and hands the fighter back to the battle overlay; any strike ends
// in that hand-back; and a combination pauses one frame between hits, then
// either plays its next hit, hands over to the auxiliary process (action
// state 9) or ends.
#include "battle/fighter/fighter_state.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace strike_endings_detail {

using battle::fighter::Fighter;
using namespace strikes;

// The stagger animation and its blend length.
inline constexpr uint32_t kStaggerAnimation = 0x01900157;
inline constexpr uint32_t kStaggerBlend = 10;
// The byte of the second flag word holding bits 31..24: the ready bit and the
// exchange code (bits 31..29) are cleared on the hand-back.
inline constexpr uint32_t kFlags2High = combatant::kFlags2;
inline constexpr uint32_t kClearReady = 0x7F, kClearReadyAndExchange = 0x1F;
// The byte of the flag word holding bits 23..16: its low three bits are the
// hand-over code, 2 when a combination of action state 9 goes on elsewhere.
inline constexpr uint32_t kHandOverByte = combatant::kFlags + 1;
inline constexpr uint32_t kHandOverKeep = 0xF8, kHandOverAux = 2;
// The byte of the flag word holding bits 31..24: bit 31 is its bit 7.
inline constexpr uint32_t kFlagsHigh = combatant::kFlags;
inline constexpr uint32_t kHighBit31 = 0x80;
// Opponent action states that hold a combination's first hit while bit 24 is set.
inline constexpr uint32_t kStateNeutral = 0, kStateQuick = 1;

}  // namespace strike_endings_detail

// (fighter, list): keeps the stopped model still until its animation ends,
// then staggers.
void strike_stopped(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_endings_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::model_flags_set_0002, f.list, f.node + kNodeFlags);
    if (f.step()) f.go(sym::battle_core::strike_stagger);
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): blends into the stagger over 10 frames, then hands back.
void strike_stagger(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_endings_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const battle::fighter::Request stagger = f.request_id(kStaggerAnimation);
    if (f.blend(stagger, kStaggerBlend)) f.go(sym::battle_core::strike_return_neutral);
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// (fighter, list): hands the fighter back to the battle overlay with the hold
// flag of the current animation step.
void strike_return_neutral(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_endings_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.side_flag(0);
    g.w8(f.own + kFlags2High, g.u8(f.own + kFlags2High) & kClearReady);
    g.w8(f.own + kFlags2High, g.u8(f.own + kFlags2High) & kClearReadyAndExchange);
    const uint32_t hold = g.u16(g.u32(f.node + kNodeStep) + kStepHold);
    call(rdram, ctx, sym::battle::battle_fighter_settle_to_stand, f.process, f.list, hold);
}

// (fighter, list): the one-frame pause between two hits of a combination.
void combo_resume_delay(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_goto, g.a0(), sym::battle_core::combo_resume);
}

// (fighter, list): ends the combination, holds its first hit while the
// opponent is busy, hands an action-state-9 combination over, or plays the
// next hit.
void combo_resume(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_endings_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t done = g.u8(f.own + kComboHitsDone);
    if (!f.other_up() || done >= g.u8(f.own + kComboHitsPlanned)) {
        f.go(sym::battle_core::strike_return_neutral);
        return;
    }
    const uint32_t other_state = g.u8(f.other + combatant::kActionState);
    if (done == 0 && (other_state == kStateCounter || other_state == kStateNeutral || other_state == kStateQuick) &&
        (f.flags(f.other) & combatant::kFlagLinkRunning) != 0) {
        return;
    }
    if (g.u8(f.own + combatant::kActionState) == kStateCombo9) {
        g.w8(f.own + kHandOverByte, (g.u8(f.own + kHandOverByte) & kHandOverKeep) | kHandOverAux);
        g.w8(f.other + kFlagsHigh, g.u8(f.other + kFlagsHigh) | kHighBit31);
        call(rdram, ctx, sym::battle::battle_aux_process_start, f.process);
        f.go(sym::battle_core::func_80364174_131EE44);
        return;
    }
    call(rdram, ctx, sym::chain_advance, f.own);
    call(rdram, ctx, sym::battle::battle_set_pending_costs);
    call(rdram, ctx, sym::battle_core::fighter_attack_end, f.process, f.list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(strike_stopped, 0x8C),
    QV_FN(strike_stagger, 0xB8),
    QV_FN(strike_return_neutral, 0x84),
    QV_FN(combo_resume_delay, 0x28),
    QV_FN(combo_resume, 0x150))
// clang-format on

}  // namespace game::battle_core
