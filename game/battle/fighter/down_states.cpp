// The fighter from the moment it goes down to the end of the battle: the fall
// and its landing, the collapse into lying, the down wait until the battle
// ends, the defeat effect that removes a beaten side-B fighter, and the end
// pose and end animation of a fighter still standing when the battle ends.
#include "battle/control/battle_control.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle {

namespace down_states_detail {

inline constexpr uint32_t kFallBlend = 3, kCollapseBlend = 3, kEndBlend = 5;
inline constexpr uint32_t kFirstCueMark = 6, kSecondCueMark = 18, kLyingCueMark = 6;
// The lying animation with a cue at its sixth frame mark.
inline constexpr uint32_t kLyingCueAnimation = 0x0190006F;
// The end animation of the kinds below.
inline constexpr uint32_t kKindEndAnimation = 0x01680041;
inline constexpr uint32_t kKindsWithEndAnimation[] = {41, 43, 46, 49, 87, 88, 89, 283, 284};
// Mode rows applied on a fall and when a down fighter's battle ends.
inline constexpr uint32_t kFallModeRow = 2, kEndModeRow = 3;
// The side byte of a fighter that the defeat effect removes.
inline constexpr uint32_t kDefeatedSide = 3;
// Model ids (low byte) whose defeat effect the battle core plays.
inline constexpr uint32_t kCoreDefeatFirst = 244, kCoreDefeatLast = 246;
inline constexpr uint32_t kDefeatFade = 255, kDefeatSteps = 64;

inline bool has_end_animation(uint32_t kind) {
    for (uint32_t k : kKindsWithEndAnimation)
        if (k == kind) return true;
    return false;
}

}  // namespace down_states_detail

// (process, object list) The fighter goes down: down and released on its own
// record, the other record marked and its release taken back, the fighter
// moving, its mirror bit 0x0001 and part vectors reset and the fall's mode row
// applied; a kind-285 fighter falls through the battle core, any other plays
// the fall. Nothing while the battle is paused.
void battle_fighter_fall(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    f.mark_down(true);
    f.change_flags(f.own, kFlagGaitMask, 0);
    f.change_flags(f.other, kFlagLinkRunning, kFlagBit31);
    const uint32_t mark = g.u8(f.node + fighter::kNodeHitMark);
    if (mark == 1 || mark == 2) g.w8(f.node + fighter::kNodeHitMark, 3);
    f.side_flag(1);
    call(rdram, ctx, sym::model_flags_clear_0001, f.list, f.node + fighter::kNodeFlags);
    call(rdram, ctx, sym::kind_set_part_vec3, f.process, f.list, 0);
    call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, kFallModeRow);
    if (f.kind() == fighter::kKindSpecial285) {
        call(rdram, ctx, sym::battle_core::battle_core_fall_kind285, f.process, f.list);
        return;
    }
    f.go(sym::battle::battle_fighter_fall_play);
}

// Handler: blends into the fall.
void battle_fighter_fall_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    if (f.blend(f.read_request(sym::battle::battle_fall_request), kFallBlend))
        f.go(sym::battle::battle_fighter_fall_land);
}

// Handler: plays the fall with its two impact cues, then lies down.
void battle_fighter_fall_land(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    if (f.at_frame_mark(kFirstCueMark)) {
        call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, 0);
    } else if (f.at_frame_mark(kSecondCueMark)) {
        call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, 1);
    }
    if (f.step()) {
        f.change_flags(f.own, kFlagLinkRunning, 0);
        f.go(sym::battle::battle_fighter_down_wait);
    }
    g.w8(f.own + kBodyContactCode, 0);
}

// Handler: the fighter collapses where it stands and blends into the collapse.
void battle_fighter_collapse(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    f.mark_down(true);
    f.change_flags(f.own, kFlagGaitMask, 0);
    f.side_flag(1);
    call(rdram, ctx, sym::model_flags_clear_0001, f.list, f.node + fighter::kNodeFlags);
    call(rdram, ctx, sym::kind_set_part_vec3, f.process, f.list, 0);
    if (f.blend(f.read_request(sym::battle::battle_collapse_request), kCollapseBlend))
        f.go(sym::battle::battle_fighter_collapse_land);
}

// Handler: plays the collapse to its end, then sets the lying animation.
void battle_fighter_collapse_land(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    if (!f.step()) return;
    const fighter::Request r = f.read_request(sym::battle::battle_lying_request);
    for (uint32_t i = 0; i < 3; i++) g.w32(f.node + fighter::kNodeAnimation + 4 * i, r.w[i]);
    f.set_animation(r);
    f.go(sym::battle::battle_fighter_lie_down);
}

// Handler: the fighter lies down, with the cue of the lying animation.
void battle_fighter_lie_down(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.paused()) return;
    f.side_flag(1);
    f.mark_down(true);
    const bool ended = f.step();
    if (g.u32(f.node + fighter::kNodeAnimation) == kLyingCueAnimation && f.at_frame_mark(kLyingCueMark))
        call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, 2);
    if (ended) f.go(sym::battle::battle_fighter_down_wait);
}

// Handler: the fighter lies down until the battle ends; then it is finished
// and parked, or a beaten side-B fighter fades out through the defeat effect.
void battle_fighter_down_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    f.mark_down(false);
    const uint32_t phase = f.phase();
    if (phase == control::kPhasePaused || phase < control::kPhaseOpponentDefeated) return;
    f.side_flag(0);
    call(rdram, ctx, sym::kind_set_part_vec3, f.process, f.list, 0);
    call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, kEndModeRow);
    const uint32_t kind = f.kind();
    if (g.u16(control::kGameMode) == control::kModeVersus || f.side() != kDefeatedSide ||
        kind == fighter::kKindSpecial285 || kind == fighter::kKindSpecial286 || kind == fighter::kKindSpecial328) {
        f.mark_finished();
        f.go(sym::battle::func_80222FCC_10ECEEC);
        return;
    }
    g.w16(fighter::kDefeatStep, 0);
    f.go(sym::battle::battle_fighter_fade_out);
}

// Handler: the defeat effect runs (the battle core's for its own models) once
// the other fighter's action is released; when it is done the fighter is
// finished, its owned process destroyed, and the fighter replaced.
void battle_fighter_fade_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t model = g.u16(f.node + fighter::kNodeModelId) & 0xFF;
    if (f.paused()) return;
    f.side_flag(0);
    if ((f.flags(f.other) & kFlagLinkRunning) != 0) return;
    const uint32_t r = model >= kCoreDefeatFirst && model <= kCoreDefeatLast
                           ? call(rdram, ctx, sym::battle_core::battle_core_defeat_effect, f.process)
                           : call(rdram, ctx, sym::func_80129554_1021D24, f.process, kDefeatFade, kDefeatSteps);
    if ((r & 0xFF) == 0) return;
    f.mark_finished();
    const uint32_t owned = g.u32(f.process + fighter::kOwnedProcess);
    if (owned != 0) {
        call(rdram, ctx, sym::process_destroy, owned);
        g.w32(f.process + fighter::kOwnedProcess, 0);
    }
    f.go(sym::actor_release_deferred);
}

// (process, object list) A standing fighter at the battle's end: its parts'
// time restarts; with an end-pose kind it plays that pose first, otherwise it
// goes straight to its end animation.
void battle_fighter_end_pose(uint8_t* rdram, MipsContext* ctx) {
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    const uint32_t pose = (f.own_flags() & kFlagEndPoseMask) >> kFlagEndPoseShift;
    if (pose == 0) {
        f.go(sym::battle::battle_fighter_end_animation);
        return;
    }
    f.side_flag(1);
    const uint32_t data = pose == 2   ? sym::battle_core::battle_end_pose_data_2
                          : pose == 3 ? sym::battle_core::battle_end_pose_data_3
                                      : sym::battle_core::battle_end_pose_data_1;
    g.w32(f.node + fighter::kNodeEndPoseData, data);
    g.w16(f.node + fighter::kNodeEndPoseStep, 2);
    f.go(sym::battle::battle_fighter_end_pose_wait);
}

// Handler: plays the end pose at speed 1.0, then the end animation.
void battle_fighter_end_pose_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (call(rdram, ctx, sym::common::fighter_sequence_step, f.process, f.list, 0) == 0) return;
    f.side_flag(0);
    f.go(sym::battle::battle_fighter_end_animation);
}

// Handler: the end animation (in the first versus mode the add-on's poses);
// once blended in it plays on and the fighter is parked.
void battle_fighter_end_animation(uint8_t* rdram, MipsContext* ctx) {
    using namespace down_states_detail;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (g.u16(control::kGameMode) == control::kModeVersus) {
        call(rdram, ctx, sym::battle_addon::addon_pose_start, f.process, f.list);
        return;
    }
    const fighter::Request r = has_end_animation(f.kind()) ? f.request_id(kKindEndAnimation) : f.request(0);
    if (!f.blend(r, kEndBlend)) return;
    f.set_animation(r);
    f.step();
    f.go(sym::battle::func_802233A4_10ED2C4);
}

namespace down_states_detail {

// Where a finished or ended fighter is parked until the battle's processes go.
void fighter_parked(uint8_t*, MipsContext*) {}

}  // namespace down_states_detail

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_collapse, 0x128),
    QV_FN(battle_fighter_collapse_land, 0xCC),
    QV_FN(battle_fighter_lie_down, 0x188),
    QV_FN(battle_fighter_down_wait, 0x148),
    QV_SHARED(func_80222FCC_10ECEEC, 0xC, down_states_detail::fighter_parked),
    QV_FN(battle_fighter_fade_out, 0x134),
    QV_FN(battle_fighter_end_pose, 0x110),
    QV_FN(battle_fighter_end_pose_wait, 0x44),
    QV_FN(battle_fighter_end_animation, 0x144),
    QV_SHARED(func_802233A4_10ED2C4, 0xC, down_states_detail::fighter_parked),
    QV_FN(battle_fighter_fall, 0x148),
    QV_FN(battle_fighter_fall_play, 0xA4),
    QV_FN(battle_fighter_fall_land, 0x214))
// clang-format on

}  // namespace game::battle
