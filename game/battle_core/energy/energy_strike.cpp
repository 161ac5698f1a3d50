// The repeated energy strikes (moves 20 to 29): the fighter turns to the
// battle axis, plays its strike step list once per strike and, on a fixed
// frame of each pass, sends an energy effect from its model point 29 with a
// sound and a rumble. The odd moves strike three times, the even ones once.
// After the last strike the fighter waits for the core's effect processes to
// be gone (asking the hit effect director to stop once its effects have
// caught up), clears its technique flags and goes back to the battle flow.
#include "battle/fighter/fighter_state.h"
#include "battle_core/energy/effect_count.h"
#include "battle_core/strikes/strike_fields.h"
#include "battle_core/techniques/technique_pose.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace energy_strike_detail {

using battle::fighter::Fighter;

// The technique bits of a record's flag word: 31, 24 and 23 set while the
// strikes run, and the hand-over code (bits 18..16).
inline constexpr uint32_t kStrikeBits = combatant::kFlagBit31 | combatant::kFlagLinkRunning | combatant::kFlagLinkReady;
// Bits 4..3: a special stance that the last strike ends when byte +0x390 is 5.
inline constexpr uint32_t kPendingSpecialStance = 5;

// Record bytes besides those of combatant_record.h.
inline constexpr uint32_t kStrikesMade = 0x32D;
inline constexpr uint32_t kHandlerMark = combatant::kBodyContactCode;  // +0x392
inline constexpr uint32_t kEnergyConnected = combatant::kHitEvent;     // +0x2FA

// The strike animations, and the frame of the strike at speed 1.0.
inline constexpr uint32_t kStrikeAnimation = 0x0190000A, kStrikeAnimationAlt = 0x019100AF;
inline constexpr uint32_t kStrikeFrame = 3;
inline constexpr uint32_t kStrikeSound = 934, kStrikeSoundAlt = 935;
inline constexpr uint32_t kRumbleFrames = 5, kRumbleStrength = 7;
// The first load of the strike list blends in over 6 frames; a restart loads it.
inline constexpr uint32_t kFirstBlend = 6;
// The hand models while the strikes run, and back.
inline constexpr uint32_t kHandsStrike = 2, kHandsPlain = 0;
// The fighter kind with a strike list of its own.
inline constexpr uint32_t kKindOwnSteps = 49;
// Action states in which the other record keeps its flags at the end.
inline bool keeps_flags(uint32_t state) {
    return state == 0 || state == 1 || state == 9 || state == 10 || state == 13 || state == 15;
}

inline uint32_t strike_steps(const Fighter& f) {
    return f.kind() == kKindOwnSteps ? sym::battle_core::energy_strike_steps_kind49
                                     : sym::battle_core::energy_strike_steps;
}
// Strikes per sequence: three for the odd moves 21 to 29, else one.
inline uint32_t strikes_wanted(uint32_t move) { return (move >= 21 && move <= 29 && (move & 1) != 0) ? 3 : 1; }

inline void load_steps(const Fighter& f, uint32_t blend) {
    f.g.w32(f.node + strikes::kNodeStep, strike_steps(f));
    f.g.w16(f.node + strikes::kNodeBlendFrames, blend);
    f.g.w16(f.node + strikes::kNodeSequencer, strikes::kSequencerLoad);
}

inline constexpr uint32_t kEndCleared = kStrikeBits | combatant::kFlagLinkCodeMask;

}  // namespace energy_strike_detail

// (fighter, list) Starts the repeated energy strike: turn toward the axis,
// technique-go taken back, the strike bits set, the core's effect processes
// forgotten (left to run out), the parts rewound.
void energy_strike_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_strike_detail;
    Guest g0(rdram, ctx);
    const Fighter f(rdram, ctx, g0.a0(), g0.a1());
    const Guest& g = f.g;
    call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    g.w8(technique::kTechniqueGo, 0);
    f.change_flags(f.own, combatant::kFlagLinkCodeMask, kStrikeBits);
    g.w32(sym::battle_core::core_effect_process, 0);
    g.w32(sym::battle_core::hit_effect_director_ptr, 0);
    technique::reset_blend(rdram, ctx, f.list, f.node);
    f.go(sym::battle_core::energy_strike_aim);
}

// (fighter, list) Turns to the axis; then, unless the opponent is guarding
// without its reaction mark, loads the strike list and starts the loop.
void energy_strike_aim(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_strike_detail;
    Guest g0(rdram, ctx);
    const Fighter f(rdram, ctx, g0.a0(), g0.a1());
    const Guest& g = f.g;
    g.w8(f.own + kHandlerMark, 0);
    if (call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list) != 0) return;
    call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, kHandsStrike);
    if (g.u8(f.other + combatant::kActionState) == strikes::kStateGuard &&
        g.u8(f.other + combatant::kReactionMark) == 0)
        return;
    load_steps(f, kFirstBlend);
    g.w8(f.own + kStrikesMade, 0);
    f.go(sym::battle_core::func_8035C230_1316F00);
}

// (fighter, list) The strike loop: on the strike frame of a strike animation
// a sound (alternating 934 and 935), a rumble and an energy effect from
// point 29; at the end of the list either the next pass or, with all strikes
// made, the end state. A count past the wanted number (a list with more than
// one strike frame) ends the loop as well.
void func_8035C230_1316F00(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_strike_detail;
    Guest g0(rdram, ctx);
    const Fighter f(rdram, ctx, g0.a0(), g0.a1());
    const Guest& g = f.g;
    g.w8(f.own + kHandlerMark, 0);
    const uint32_t move = g.u8(f.own + combatant::kMoveIndex);

    const uint32_t animation = g.u32(f.node + strikes::kNodeAnimation);
    if ((animation == kStrikeAnimation || animation == kStrikeAnimationAlt) &&
        g.u16(f.node + strikes::kNodeSequencer) == strikes::kSequencerAnimate) {
        const uint32_t n = strikes::row_frame(rdram, ctx, f.node, kStrikeFrame);
        if (g.u16(f.node + strikes::kNodeFrame) == n) {
            const uint32_t made = g.u8(f.own + kStrikesMade);
            call(rdram, ctx, sym::sound_play, (made & 1) != 0 ? kStrikeSoundAlt : kStrikeSound);
            call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, f.process, kRumbleFrames, kRumbleStrength);
            g.w8(f.own + kStrikesMade, made + 1);
            call(rdram, ctx, sym::battle_core::energy_spawn_at_point29, f.process, f.list);
        }
    }

    GuestCall step(rdram, ctx);
    step.a(0, f.process).a(1, f.list).a(2, g.u32(f.own + combatant::kMotionRate)).a(3, 0);
    if (step.call(sym::common::actor_anim_step).v0() == 0) return;

    if (g.u8(f.own + kStrikesMade) >= strikes_wanted(move)) {
        if (g.u8(f.own + combatant::kSpecialStance) == kPendingSpecialStance &&
            (f.own_flags() & combatant::kFlagSpecialStanceMask) != 0) {
            g.w8(f.own + combatant::kSpecialStance, 0);
            f.change_flags(f.own, combatant::kFlagSpecialStanceMask, 0);
        }
        f.go(sym::battle_core::energy_strike_end);
        return;
    }
    load_steps(f, 0);
}

// (fighter, list) Waits until the technique effect process and the hit effect
// director are gone; a director whose effects have all ended is asked to stop.
// Then the strike bits are cleared (on the other record too unless it keeps
// them) and the fighter goes back to the battle flow.
void energy_strike_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_strike_detail;
    Guest g0(rdram, ctx);
    const Fighter f(rdram, ctx, g0.a0(), g0.a1());
    const Guest& g = f.g;
    g.w8(f.own + kHandlerMark, 0);
    if (g.u32(sym::battle_core::core_effect_process) != 0) return;
    const uint32_t director = g.u32(sym::battle_core::hit_effect_director_ptr);
    if (director != 0) {
        if (effect_count::all_ended(g, director)) effect_count::request_stop(g, director);
        return;
    }
    g.w8(f.own + kEnergyConnected, 0);
    f.change_flags(f.own, kEndCleared, 0);
    call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, kHandsPlain);
    g.w8(f.own + strikes::kWhiffMark, 1);
    if (g.u8(f.own + combatant::kHitMark) != 0 || !keeps_flags(g.u8(f.other + combatant::kActionState)))
        f.change_flags(f.other, kEndCleared, 0);
    f.go(sym::battle::battle_fighter_stand);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(energy_strike_begin, 0xD4),
    QV_FN(energy_strike_aim, 0x114),
    QV_FN(func_8035C230_1316F00, 0x290),
    QV_FN(energy_strike_end, 0x178))
// clang-format on

}  // namespace game::battle_core
