// The battle core's entry of a technique and the technique pose: the entry
// picks by the move how the technique is shown (the core's technique effect
// process with the pose states, the same process with the hold states, the
// generic technique of gameplay common, or nothing); the pose waits for the
// first effect, plays the technique's step list, whose last step replays the
// animation the fighter had, asks the effect process to stop and hands the
// fighter back to the handler its record keeps.
#include "battle_core/techniques/technique_pose.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace technique_entry_detail {

using namespace technique;

inline constexpr uint32_t kPoseBlend = 3;

enum class Show { pose, hold, generic, none };

// How a move index is shown.
inline Show show_of(uint32_t move) {
    switch (move) {
        case 13:
        case 14:
        case 15:
        case 33:
        case 34: return Show::pose;
        case 19:
        case 35:
        case 36:
        case 37: return Show::hold;
        default: break;
    }
    if ((move >= 1 && move <= 12) || (move >= 16 && move <= 18) || (move >= 30 && move <= 32)) return Show::generic;
    return Show::none;  // 0, 20 to 29, 38 and above
}

inline bool own_steps(uint32_t move) { return move == 33 || move == 34; }

}  // namespace technique_entry_detail

// (fighter, list) Starts the technique of the fighter's move. Without a free
// process for the technique effect the technique is not started: the fighter
// goes back at once, as for a move without a presentation.
void func_80359560_1314230(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_entry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t move = g.u8(combatant::record_of(g, fighter) + combatant::kMoveIndex);
    const Show show = show_of(move);
    if (show == Show::generic) {
        call(rdram, ctx, sym::common::move_sequence_start, fighter, list);
        return;
    }
    if (show == Show::none) {
        call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::technique_end_return);
        return;
    }
    const uint32_t effects =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::technique_effect_descriptor);
    if (effects == 0) {
        call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::technique_end_return);
        return;
    }
    g.w32(sym::battle_core::core_effect_process, effects);
    call(rdram, ctx, sym::process_goto, fighter,
         show == Show::pose ? sym::battle_core::func_803596BC_131438C : sym::battle_core::technique_hold_start);
    g.w8(effects + kEffectMove, move);
}

// (fighter) Keeps the sequencer's step, state and blend length.
void anim_sequence_save(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique;
    Guest g(rdram, ctx);
    const uint32_t animation = animation_of(g, g.a0());
    g.w32(animation + kSavedStep, g.u32(animation + kStep));
    g.w16(animation + kSavedSequencer, g.u16(animation + kSequencer));
    g.w16(animation + kSavedBlend, g.u16(animation + kBlendFrames));
}

// (fighter) Gives the sequencer back the step, state and blend length kept.
void anim_sequence_restore(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique;
    Guest g(rdram, ctx);
    const uint32_t animation = animation_of(g, g.a0());
    g.w32(animation + kStep, g.u32(animation + kSavedStep));
    g.w16(animation + kSequencer, g.u16(animation + kSavedSequencer));
    g.w16(animation + kBlendFrames, g.u16(animation + kSavedBlend));
}

// (fighter, list) Holds the technique pose until the effect process reports
// its first effect, then starts the technique's step list.
void func_803596BC_131438C(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_entry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t animation = animation_of(g, fighter);
    call(rdram, ctx, sym::common::model_effect_lights_on, fighter, list);
    if (effect_counter(g) == 0) return;

    call(rdram, ctx, sym::battle_core::anim_sequence_save, fighter);
    build_return_step(g, animation);
    reset_blend(rdram, ctx, list, animation);
    const uint32_t steps = own_steps(g.u8(effect_process(g) + kEffectMove)) ? sym::common::move_sequence_a
                                                                            : sym::common::technique_default_steps;
    start_steps(g, animation, steps, kPoseBlend);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::technique_pose_wait);
}

// (fighter, list) Plays the step list; once its return step is animating,
// asks the effect process to stop and ends the technique.
void technique_pose_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    call(rdram, ctx, sym::common::fighter_sequence_step, fighter, g.a1(), 0);
    if (!on_return_step(g, animation_of(g, fighter))) return;
    stop_effects(g);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::technique_end_return);
}

// (fighter, list) Restores the fighter's flag words and sequencer, ends the
// technique pose and returns the fighter to the handler its record keeps.
void technique_end_return(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t own = combatant::record_of(g, fighter);
    const uint32_t animation = animation_of(g, fighter);
    restore_flags(g, own);
    call(rdram, ctx, sym::battle_core::anim_sequence_restore, fighter);
    call(rdram, ctx, sym::common::model_effect_lights_off, fighter, list);
    call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kAnimFlags);
    call(rdram, ctx, sym::process_goto, fighter, g.u32(own + combatant::kSavedHandler));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_80359560_1314230, 0x114),
    QV_FN(anim_sequence_save, 0x24),
    QV_FN(anim_sequence_restore, 0x24),
    QV_FN(func_803596BC_131438C, 0x120),
    QV_FN(technique_pose_wait, 0x7C),
    QV_FN(technique_end_return, 0xC4))
// clang-format on

}  // namespace game::battle_core
