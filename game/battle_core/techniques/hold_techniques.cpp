// The hold techniques (moves 19 and 35 to 37): the attacker's process takes
// the opponent (the victim) into the technique pose and, for move 19, plays a
// reaction step list on the victim's model chosen by its stance, paced by the
// technique effect process's counter. A final hold ends with the victim handed
// to a state that waits for its removal; otherwise the victim plays the
// follow-up list, whose marked step counts, and both fighters are given back.
// Every state that works on the victim lists the victim's display objects into
// the shared list and lists the attacker's again before it returns.
#include "battle_core/techniques/technique_pose.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hold_techniques_detail {

using namespace technique;

inline constexpr uint32_t kHoldMove = 19;
inline constexpr uint32_t kKind285 = 285;
inline constexpr uint32_t kSpecialStanceHeld = 2;  // record byte +0x390
inline constexpr uint32_t kReactionBlend = 10;
inline constexpr uint32_t kPhaseVictimRemoved = 14;
// Counter values the states wait for.
inline constexpr uint32_t kFirstEffectEnded = 2;
inline constexpr uint32_t kReleaseAbove = 3, kFinishAbove = 4;
// The marked step parameters of the follow-up lists.
inline constexpr uint32_t kMarkKind285 = 3, kMarkOther = 39;

inline uint32_t victim_of(const Guest& g, uint32_t attacker) {
    const uint32_t live = g.u32(combatant::kLivePtr);
    return attacker == live ? g.u32(combatant::kOpponentFighterPtr) : live;
}

// The victim's first reaction list: the kind-285 list, or the list of its
// stance class (bits 19-20 of the flag word).
inline uint32_t first_steps(const Guest& g, uint32_t victim) {
    const uint32_t record = combatant::record_of(g, victim);
    const uint32_t flags = g.u32(record + combatant::kFlags);
    if (g.u16(victim + kFighterKind) == kKind285 && g.u8(record + combatant::kSpecialStance) != kSpecialStanceHeld &&
        (flags & combatant::kFlagSpecialStanceMask) == 0)
        return sym::battle_core::hold_first_steps_kind285;
    switch ((flags & combatant::kFlagEndPoseMask) >> combatant::kFlagEndPoseShift) {
        case 1: return sym::battle_core::hold_first_steps_stance1;
        case 2: return sym::battle_core::hold_first_steps_stance2;
        case 3: return sym::battle_core::hold_first_steps_stance3;
        default: return sym::battle_core::hold_first_steps_stance0;
    }
}

// The follow-up of the victim's current list.
inline uint32_t follow_steps(uint32_t current) {
    if (current == sym::battle_core::hold_first_steps_kind285) return sym::battle_core::hold_follow_steps_kind285;
    if (current == sym::battle_core::hold_first_steps_stance1) return sym::battle_core::hold_follow_steps_stance1;
    if (current == sym::battle_core::hold_first_steps_stance2) return sym::battle_core::hold_follow_steps_stance2;
    if (current == sym::battle_core::hold_first_steps_stance3) return sym::battle_core::hold_follow_steps_stance3;
    return sym::battle_core::hold_follow_steps_other;
}

inline void list_objects(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call(rdram, ctx, sym::process_list_objects, process);
}

}  // namespace hold_techniques_detail

// (attacker, list) Takes the victim into the technique pose; once the first
// effect is out, starts the victim's first reaction list (move 19) or goes to
// wait for the effects (moves 35 to 37).
void technique_hold_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0();
    const uint32_t list = g.a1();
    const uint32_t victim = victim_of(g, attacker);
    list_objects(rdram, ctx, victim);
    call(rdram, ctx, sym::common::model_effect_lights_on, victim, list);
    list_objects(rdram, ctx, attacker);
    if (effect_counter(g) == 0) return;
    if (g.u8(effect_process(g) + kEffectMove) != kHoldMove) {
        call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_finish);
        return;
    }
    const uint32_t animation = animation_of(g, victim);
    build_return_step(g, animation);
    list_objects(rdram, ctx, victim);
    call(rdram, ctx, sym::battle_core::anim_sequence_save, victim);
    reset_blend(rdram, ctx, list, animation);
    start_steps(g, animation, first_steps(g, victim), kReactionBlend);
    const uint32_t mark = g.u8(animation + kHitMark);
    if (mark == 1 || mark == 2) g.w8(animation + kHitMark, 3);
    list_objects(rdram, ctx, attacker);
    call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_wait);
}

// (attacker, list) Plays the victim's reaction; when it has ended and the
// first effect has ended too, releases a final hold or starts the follow-up.
void technique_hold_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0();
    const uint32_t list = g.a1();
    const uint32_t victim = victim_of(g, attacker);
    list_objects(rdram, ctx, victim);
    const uint32_t ended = call(rdram, ctx, sym::common::fighter_sequence_step, victim, list, 0);
    if (ended != 0 && effect_counter(g) >= kFirstEffectEnded) {
        if (g.u8(combatant::record_of(g, attacker) + combatant::kHitMark) != 0) {
            add_effect_count(g, 1);
            call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_release);
        } else {
            const uint32_t animation = animation_of(g, victim);
            start_steps(g, animation, follow_steps(g.u32(animation + kStep)), kReactionBlend);
            call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_react);
        }
    }
    list_objects(rdram, ctx, attacker);
}

// (attacker, list) A final hold: once the effects have counted far enough,
// removes the process the victim keeps, stops the effects and hands the
// victim to the wait for its removal.
void technique_hold_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0();
    if (effect_counter(g) <= kReleaseAbove) return;
    const uint32_t victim = victim_of(g, attacker);
    const uint32_t kept = g.u32(victim + kKeptProcess);
    if (kept != 0) {
        call(rdram, ctx, sym::process_destroy, kept);
        g.w32(victim + kKeptProcess, 0);
    }
    stop_effects(g);
    call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_end);
    g.w32(combatant::record_of(g, victim) + combatant::kSavedHandler, sym::battle_core::hold_victim_out_wait);
}

// (attacker, list) Plays the victim's follow-up list, counting every frame of
// its marked step, until the return step animates.
void technique_hold_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0();
    const uint32_t list = g.a1();
    const uint32_t victim = victim_of(g, attacker);
    const uint32_t animation = animation_of(g, victim);
    list_objects(rdram, ctx, victim);
    if (g.u16(animation + kSequencer) == kSequencerAnimating) {
        const uint32_t param = g.u16(animation + kAnimParam);
        if (param != 0) {
            const uint32_t n =
                g.u32(animation + kStep) == sym::battle_core::hold_follow_steps_kind285 ? kMarkKind285 : kMarkOther;
            if (param == (call(rdram, ctx, sym::frame_count_scale, n) & 0xFFFF)) add_effect_count(g, 1);
        } else {
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, victim, list, 0);
        }
    }
    call(rdram, ctx, sym::common::fighter_sequence_step, victim, list, 0);
    if (on_return_step(g, animation)) {
        call(rdram, ctx, sym::battle_core::anim_sequence_restore, victim);
        call(rdram, ctx, sym::process_goto, attacker, sym::battle_core::technique_hold_finish);
    }
    list_objects(rdram, ctx, attacker);
}

// (attacker, list) Waits until the effects have counted far enough, then
// stops them.
void technique_hold_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    if (effect_counter(g) <= kFinishAbove) return;
    stop_effects(g);
    call(rdram, ctx, sym::process_goto, g.a0(), sym::battle_core::technique_hold_end);
}

// (attacker, list) Restores the attacker's flag words, ends the victim's
// technique pose and returns the attacker to the handler its record keeps.
void technique_hold_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0();
    const uint32_t list = g.a1();
    const uint32_t victim = victim_of(g, attacker);
    const uint32_t own = combatant::record_of(g, attacker);
    restore_flags(g, own);
    list_objects(rdram, ctx, victim);
    call(rdram, ctx, sym::common::model_effect_lights_off, victim, list);
    call(rdram, ctx, sym::model_flags_clear_0001, list, animation_of(g, victim) + kAnimFlags);
    list_objects(rdram, ctx, attacker);
    call(rdram, ctx, sym::process_goto, attacker, g.u32(own + combatant::kSavedHandler));
}

// (victim, list) The victim of a final hold waits for the phase of its
// removal, then goes to the main segment's release.
void hold_victim_out_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hold_techniques_detail;
    Guest g(rdram, ctx);
    if (g.u8(sym::battle_phase) != kPhaseVictimRemoved) return;
    call(rdram, ctx, sym::process_goto, g.a0(), sym::actor_release_deferred);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(technique_hold_start, 0x238),
    QV_FN(technique_hold_wait, 0x17C),
    QV_FN(technique_hold_release, 0xDC),
    QV_FN(technique_hold_react, 0x15C),
    QV_FN(technique_hold_finish, 0x4C),
    QV_FN(technique_hold_end, 0xE4),
    QV_FN(hold_victim_out_wait, 0x38))
// clang-format on

}  // namespace game::battle_core
