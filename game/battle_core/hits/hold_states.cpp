// The two hold states a fighter stays in after its reaction while its hold
// mode says so: hold 1 blends into a looping hold animation and plays it
// while the battle phase lets holds run; hold 4 keeps the fighter still.
// Both resume the fighter through the battle overlay when the hold mode
// changes or the opponent goes out, and send a fighter that is out down.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"

namespace game::battle_core {

namespace hold_states_detail {

using namespace struck;

// The looping hold animation, its loop flag and its blend length.
inline constexpr uint32_t kHoldAnimation = 0x01900073;
inline constexpr uint32_t kLoopFlag = records::kAnimLoop;
inline constexpr uint32_t kHoldBlend = 5;

// Flag-word bits cleared when a hold starts: 31, 24 and 23.
inline constexpr uint32_t kStartCleared =
    combatant::kFlagBit31 | combatant::kFlagPartnerBit | combatant::kFlagLinkReady;

// The twin starts: tidy the record, rewind the parts and go to the hold.
void start_hold(uint8_t* rdram, MipsContext* ctx, uint32_t next) {
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.side_flag(0);
    g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
    f.change_flags(f.own, kStartCleared, 0);
    g.w8(f.own + combatant::kReactionMark, 0);
    g.w8(f.own + combatant::kSettleCleared1, 0);
    g.w8(f.own + combatant::kSettleCleared3, 0);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(next);
}

bool hold_goes_on(const Fighter& f, uint32_t mode) { return hold_mode(f.g, f.own) == mode && f.other_up(); }

void resume(const Fighter& f) {
    call(f.rdram, f.ctx, sym::battle::battle_fighter_settle_to_stand, f.process, f.list, kResumeState);
}

// The first steps of every hold handler: no body contact, nothing while
// frozen, a fighter that is out falls; true when the frame ends there.
bool hold_guard(const Fighter& f) {
    f.g.w8(f.own + combatant::kBodyContactCode, 0);
    if (frozen(f.g)) return true;
    if (!f.down()) return false;
    call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
    return true;
}

// The first steps of the hold-1 handlers, the fighter resumed once the
// looping hold no longer goes on; true when the frame ends there.
bool hold_1_guard(const Fighter& f) {
    if (hold_guard(f) || hand_over_mode5(f)) return true;
    if (hold_goes_on(f, kHoldLoop)) return false;
    resume(f);
    return true;
}

}  // namespace hold_states_detail

// (fighter, list): starts hold 1.
void fighter_start_hold_1(uint8_t* rdram, MipsContext* ctx) {
    hold_states_detail::start_hold(rdram, ctx, sym::battle_core::fighter_hold_1_enter_handler);
}

// (fighter, list): blends into the looping hold animation over 5 frames.
void fighter_hold_1_enter_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_states_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (hold_1_guard(f)) return;
    battle::fighter::Request hold = f.request_id(kHoldAnimation);
    hold.w[1] |= kLoopFlag;  // the request's low half-word holds its flags
    if (f.blend(hold, kHoldBlend)) f.go(sym::battle_core::fighter_hold_1_handler);
}

// (fighter, list): plays the hold while the phase lets holds run.
void fighter_hold_1_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_states_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (hold_1_guard(f)) return;
    if (get_up_phase(g)) f.step();
}

// (fighter, list): starts hold 4.
void fighter_start_hold_4(uint8_t* rdram, MipsContext* ctx) {
    hold_states_detail::start_hold(rdram, ctx, sym::battle_core::fighter_hold_4_handler);
}

// (fighter, list): keeps the fighter still until its hold mode changes or
// the opponent goes out, then resumes it on a frame of the get-up phase.
void fighter_hold_4_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_states_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (hold_guard(f)) return;
    if (!f.other_up()) {
        g.w8(f.own + combatant::kHoldStrength, 0);
        set_hold_mode(g, f.own, kHoldNone);
    }
    if (!get_up_phase(g)) return;
    if (hand_over_mode5(f)) return;
    if (hold_mode(g, f.own) == kHoldStill && g.s16(f.other + combatant::kHp) > 0) return;
    resume(f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_start_hold_1, 0xC4),
    QV_FN(fighter_hold_1_enter_handler, 0x184),
    QV_FN(fighter_hold_1_handler, 0x124),
    QV_FN(fighter_start_hold_4, 0xC4),
    QV_FN(fighter_hold_4_handler, 0x134))
// clang-format on

}  // namespace game::battle_core
