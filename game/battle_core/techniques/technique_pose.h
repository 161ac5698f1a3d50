// What the technique pose states and the hold states share: the fighter's
// animation sequencer fields, the return step rebuilt from the current
// animation, the technique effect process's counter with its stop request,
// the technique-go byte and the restore of a record's flag words when a
// technique ends. Offsets are from the start of a model_animation record, a
// process_record or a combatant_record.
#pragma once

#include <cstdint>

#include "battle_core/energy/effect_count.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core::technique {

// Fighter process fields.
inline constexpr uint32_t kAnimationRecord = 0x5C;  // word: the model_animation record
inline constexpr uint32_t kFighterKind = 0x36;      // u16
inline constexpr uint32_t kKeptProcess = 0x64;      // word: a process the fighter keeps

// model_animation fields.
inline constexpr uint32_t kAnimId = 0x1C;          // u32: the current animation
inline constexpr uint32_t kAnimParam = 0x20;       // u16: the current step's parameter as loaded
inline constexpr uint32_t kAnimFlags = 0x22;       // u16: bit 0 = pending pose
inline constexpr uint32_t kStep = 0x7C;            // word: the current anim_step
inline constexpr uint32_t kSequencer = 0x80;       // u16: 3 blend in, 2 load, 0 animating, 1 blend on
inline constexpr uint32_t kBlendFrames = 0x82;     // u16: the blend length of state 3
inline constexpr uint32_t kSavedStep = 0x94;       // word
inline constexpr uint32_t kSavedSequencer = 0x98;  // u16
inline constexpr uint32_t kSavedBlend = 0x9A;      // u16
inline constexpr uint32_t kHitMark = 0x9C;         // u8
inline constexpr uint32_t kPendingPose = 0x0001;
inline constexpr uint32_t kSequencerBlendIn = 3, kSequencerAnimating = 0;

// anim_step fields.
inline constexpr uint32_t kStepId = 0x00;     // u32
inline constexpr uint32_t kStepFlags = 0x04;  // u16
inline constexpr uint32_t kStepHold = 0x06;   // u16
inline constexpr uint32_t kStepNext = 0x08;   // word, 0 ends the list
inline constexpr uint32_t kStepParam = 0x0C;  // u16

// Technique effect process fields (its effect counts: effect_count.h).
inline constexpr uint32_t kEffectMove = 0x30;  // u8: the move index

// game_state's technique-go byte: 1 while a technique's effect may start.
inline constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;

// The flag word bits a technique's end clears from the saved copy: 31, 24, 23
// and 18..16.
inline constexpr uint32_t kEndClearedFlags = 0x81870000u;

inline uint32_t animation_of(const Guest& g, uint32_t fighter) { return g.u32(fighter + kAnimationRecord); }
inline uint32_t effect_process(const Guest& g) { return g.u32(sym::battle_core::core_effect_process); }
// The effect process's end count (effects ended plus its own counts).
inline uint32_t effect_counter(const Guest& g) { return effect_count::ended(g, effect_process(g)); }
inline void add_effect_count(const Guest& g, uint32_t n) { effect_count::add_ended(g, effect_process(g), n); }
// Sets the stop request of the effect process and takes technique-go back.
inline void stop_effects(const Guest& g) {
    effect_count::request_stop(g, effect_process(g));
    g.w8(kTechniqueGo, 0);
}

// Rebuilds anim_return_step from the animation the model plays now: the
// step that ends a technique's list replays it with the pending-pose bit set.
inline void build_return_step(const Guest& g, uint32_t animation) {
    const uint32_t step = sym::common::replay_step;
    const uint32_t id = g.u32(animation + kAnimId);
    g.w32(step + kStepId, id);
    g.w16(step + kStepFlags, g.u16(animation + kAnimFlags) | kPendingPose);
    g.w16(step + kStepHold, id & 0xFFFF);
    g.w32(step + kStepNext, 0);
    g.w16(step + kStepParam, g.u16(animation + kAnimParam));
}

// Resets the model's blend and clears a pose still pending.
inline void reset_blend(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation) {
    call(rdram, ctx, sym::model_blend_reset, list, animation);
    if (Guest(rdram, ctx).u16(animation + kAnimFlags) & kPendingPose)
        call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kAnimFlags);
}

// Starts a step list: blend into its first step over `blend` frames.
inline void start_steps(const Guest& g, uint32_t animation, uint32_t steps, uint32_t blend) {
    g.w32(animation + kStep, steps);
    g.w16(animation + kBlendFrames, blend);
    g.w16(animation + kSequencer, kSequencerBlendIn);
}

// Whether the return step is current and being animated.
inline bool on_return_step(const Guest& g, uint32_t animation) {
    return g.u32(animation + kStep) == sym::common::replay_step && g.u16(animation + kSequencer) == kSequencerAnimating;
}

// The record's flag words back from their saved copies, the technique's bits cleared.
inline void restore_flags(const Guest& g, uint32_t record) {
    g.w32(record + combatant::kFlags, g.u32(record + combatant::kFlagsAtLink) & ~kEndClearedFlags);
    g.w32(record + combatant::kFlags2, g.u32(record + combatant::kFlags2AtLink));
}

}  // namespace game::battle_core::technique
