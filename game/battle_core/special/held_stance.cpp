// Special action 2, the held stance of a kind-285 fighter: an entry
// animation, a hold while Z is held, and a release animation, each set on all
// 24 model parts from a request template of the battle core with the
// fighter's own animation speed. During the hold a press of A starts the
// power move; releasing Z asks for the release, which returns the fighter to
// its stance.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "battle_core/special/state_guard.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace held_stance_detail {

using battle::fighter::Request;
using special::Fighter;

inline constexpr uint32_t kSpecialAction = 2;
inline constexpr uint32_t kPhaseMoving = 1, kPhaseHolding = 2, kPhaseRelease = 3;
inline constexpr uint32_t kGaitMoving = 1;
inline constexpr uint32_t kStanceHeld = 2;
inline constexpr uint32_t kPhaseOpen = 5;
inline constexpr uint32_t kWaitingMode = 1;
inline constexpr int32_t kPowerNeeded = 30;  // the power move needs more

// The template with the fighter's animation speed.
inline Request template_request(const Fighter& f, uint32_t address) {
    return {{f.g.u32(address + records::kRequestAnimation), f.g.u32(address + records::kRequestFrame),
             f.g.u32(f.own + combatant::kMotionRate)}};
}
inline void set_all_parts(const Fighter& f, const Request& r) {
    call(f.rdram, f.ctx, sym::model_set_parts_vec3_24, f.list, r.w[0], r.w[1], r.w[2]);
}
// The entry and the release: only a kind-285 fighter takes the held stance.
inline void template_start(const Fighter& f, uint32_t address, uint32_t next) {
    const Request r = template_request(f, address);
    if (f.kind() != records::kKind285) return;
    f.change_flags(f.own, combatant::kFlagStanceMask, kStanceHeld << combatant::kFlagStanceShift);
    set_all_parts(f, r);
    f.go(next);
}
inline bool opponent_up(const Fighter& f) { return Fighter::up(f.g, f.other); }
inline bool power_move_ready(const Fighter& f) {
    const uint32_t pad = f.g.u32(f.process + records::kProcPad);
    return (f.g.u16(pad + records::kPadPressed) & records::kButtonA) != 0 &&
           (f.flags(f.other) & combatant::kFlagLinkRunning) == 0 && f.g.s16(f.own + combatant::kPower) > kPowerNeeded;
}

}  // namespace held_stance_detail

void special_action2_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    held_stance_detail::template_start(special::Fighter(rdram, ctx, g.a0(), g.a1()),
                                       sym::battle_core::special_action2_entry_request,
                                       sym::battle_core::special_action2_enter);
}

void special_action2_enter(uint8_t* rdram, MipsContext* ctx) {
    using namespace held_stance_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (special::fighter_state_guard(f, f.node + records::kModelAnimFlags)) return;
    g.w8(f.own + combatant::kSpecialStance, kSpecialAction);
    special::set_stance_phase(f, kPhaseMoving);
    special::set_gait(f, kGaitMoving);
    call(rdram, ctx, sym::model_flags_clear_0300, f.list, f.node + records::kModelAnimFlags);
    if (f.step()) call(rdram, ctx, sym::battle_core::battle_core_special_stance_kind285, f.process, f.list);
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

void special_action2_hold_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace held_stance_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    set_all_parts(f, template_request(f, sym::battle_core::special_action2_hold_request));
    g.w8(f.own + combatant::kSpecialStance, kSpecialAction);
    special::set_stance_phase(f, kPhaseHolding);
    f.go(sym::battle_core::special_action2_hold);
}

void special_action2_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace held_stance_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (special::guard_down(f)) return;
    if (f.phase() != kPhaseOpen && opponent_up(f)) return;
    if ((f.own_flags() & combatant::kFlagBit31) != 0) return;
    if (special::guard_linked(f, f.list)) return;
    if (((f.own_flags() & combatant::kFlagEffectStanceMask) >> combatant::kFlagEffectStanceShift) == kWaitingMode &&
        opponent_up(f))
        return;
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    f.step();
    const uint32_t pad = g.u32(f.process + records::kProcPad);
    if ((g.u16(pad + records::kPadHeld) & records::kButtonZ) == 0) special::set_stance_phase(f, kPhaseRelease);
    if (power_move_ready(f)) {
        g.w8(f.own + combatant::kGestureState, 0);
        call(rdram, ctx, sym::battle::battle_fighter_link_start, f.process, f.list);
    } else if (special::stance_phase(f) == kPhaseRelease) {
        call(rdram, ctx, sym::battle_core::special_action2_release_start, f.process, f.list);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

void special_action2_release_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    held_stance_detail::template_start(special::Fighter(rdram, ctx, g.a0(), g.a1()),
                                       sym::battle_core::special_action2_release_request,
                                       sym::battle_core::special_action2_release);
}

void special_action2_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace held_stance_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (special::fighter_state_guard(f, f.list)) return;
    special::set_stance_phase(f, kPhaseMoving);
    special::set_gait(f, kGaitMoving);
    if (f.step()) {
        g.w8(f.own + combatant::kSpecialStance, 0);
        special::set_stance_phase(f, 0);
        f.go(sym::battle::battle_fighter_stance_dispatch);
    }
    g.w8(f.own + combatant::kBodyContactCode, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(special_action2_start, 0xC4),
    QV_FN(special_action2_enter, 0x11C),
    QV_SHARED(battle_core_special_stance_kind285, 0xC0, special_action2_hold_start),
    QV_FN(special_action2_hold, 0x1EC),
    QV_FN(special_action2_release_start, 0xC4),
    QV_FN(special_action2_release, 0x118))
// clang-format on

}  // namespace game::battle_core
