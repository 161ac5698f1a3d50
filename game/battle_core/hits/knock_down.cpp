// The knock-down chain: the fall with the animation of the fighter's turned
// state, the lying state counted down while its player may keep it down with
// Z, the wait for the phase that lets fighters get up, and the get-up with
// the sequence of its turned state before the action ends. Every state sends
// a fighter that is out to the knocked-out state, and an opponent that is
// out shortens the chain to the get-up.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace knock_down_detail {

using namespace struck;
using battle::fighter::Request;

// Fall animations by turned state.
inline constexpr uint32_t kFallFacing = 0x0190001B, kFallTurned10 = 0x0190001C, kFallTurned11 = 0x0190001D;
inline constexpr uint32_t kFallBlend = 3;
// Animations that fix the turned state during the get-up.
inline constexpr uint32_t kGetUpTurned11 = 0x0190001A, kGetUpFacingA = 0x01900075, kGetUpFacingB = 0x01900077;

// Flag-word bits cleared while the fighter lies: 31, 24 and the step mode.
inline constexpr uint32_t kLyingCleared =
    combatant::kFlagBit31 | combatant::kFlagPartnerBit | combatant::kFlagStepModeMask;

uint32_t fall_animation(uint32_t turned_state) {
    switch (turned_state) {
        case kTurned10: return kFallTurned10;
        case kTurned11: return kFallTurned11;
        default: return kFallFacing;
    }
}
uint32_t get_up_sequence(uint32_t turned_state) {
    switch (turned_state) {
        case kTurned10: return sym::battle_core::battle_end_pose_data_2;
        case kTurned11: return sym::battle_core::battle_end_pose_data_3;
        default: return sym::battle_core::battle_end_pose_data_1;
    }
}

void knocked_out(const Fighter& f) { f.go(sym::battle::battle_fighter_down_wait); }

// Starts the get-up sequence of the turned state.
void get_up(const Fighter& f) {
    f.side_flag(1);
    f.g.w32(f.node + records::kModelSequence, get_up_sequence(turned(f.g, f.own)));
    call(f.rdram, f.ctx, sym::kind_set_part_vec3, f.process, f.list, 1);
    f.g.w16(f.node + records::kModelSeqState, records::kSeqStart);
    f.go(sym::battle_core::fighter_get_up_handler);
}

}  // namespace knock_down_detail

// (fighter, list): knocks the fighter down: clears its impact byte, action
// bits and stance, rewinds its parts and lets it fall.
void fighter_start_down(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (frozen(g)) return;
    g.w8(f.own + combatant::kImpactByte, 0);
    g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
    f.change_flags(f.own, combatant::kFlagStanceMask, 0);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(sym::battle_core::fighter_fall_handler);
}

// (fighter, list): blends over 3 frames into the fall of the turned state,
// then sets it on all parts and lies down.
void fighter_fall_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.down()) {
        knocked_out(f);
        return;
    }
    if (!f.other_up()) {
        f.go(sym::battle_core::fighter_get_up_check_handler);
        return;
    }
    if (frozen(g)) return;
    if (hand_over_mode5(f)) return;
    Request fall = f.read_request(sym::battle_core::fall_request_template);
    fall.w[0] = fall_animation(turned(g, f.own));
    if (!f.blend(fall, kFallBlend)) return;
    f.set_animation(fall);
    f.step();
    f.go(sym::battle_core::fighter_down_handler);
}

// (fighter, list): lies while the counter runs, the hold mode holds it or
// its player keeps Z held; only the get-up phase counts.
void fighter_down_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (f.down()) {
        knocked_out(f);
        return;
    }
    f.change_flags(f.own, kLyingCleared, 0);
    if (!f.other_up()) {
        f.go(sym::battle_core::fighter_get_up_check_handler);
        return;
    }
    if (frozen(g)) return;
    if (hold_mode(g, f.own) == kHoldCleared) set_hold_mode(g, f.own, kHoldNone);
    if (!get_up_phase(g)) return;
    if (hand_over_mode5(f)) return;
    g.w8(f.own + combatant::kBodyContactCode, 1);
    const uint32_t hold = hold_mode(g, f.own);
    if (hold == kHoldStill) return;
    f.step();
    if (hold == kHoldLoop) return;
    const int32_t lying = g.s16(f.own + combatant::kLyingCounter);
    if (lying != 0) {
        g.w16(f.own + combatant::kLyingCounter, static_cast<uint32_t>(lying - 1) & 0xFFFF);
        return;
    }
    const uint32_t pad = g.u32(f.process + records::kProcPad);
    if ((g.u16(pad + records::kPadHeld) & records::kButtonZ) != 0) {
        set_hold_mode(g, f.own, kHoldKeptDown);
        return;
    }
    set_hold_mode(g, f.own, kHoldNone);
    f.go(sym::battle_core::fighter_get_up_check_handler);
}

// (fighter, list): waits for the get-up phase and a fighter no hold keeps
// down, then starts the get-up; at once when the opponent is out.
void fighter_get_up_check_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (f.down()) {
        knocked_out(f);
        return;
    }
    if (frozen(g)) return;
    if (f.other_up()) {
        if (!get_up_phase(g)) return;
        if (hand_over_mode5(f)) return;
        if ((f.own_flags() & combatant::kFlagBit31) != 0) return;
        const uint32_t hold = hold_mode(g, f.own);
        if (hold == kHoldStill || hold == kHoldLoop) return;
    }
    get_up(f);
}

// (fighter, list): plays the get-up; fixes the turned state by the playing
// animation and the facing bit by the battle axis, and ends the action when
// the sequence ends.
void fighter_get_up_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (g.s16(f.own + combatant::kHp) < 1) {
        knocked_out(f);
        return;
    }
    if (frozen(g)) return;
    if (hand_over_mode5(f)) return;
    const uint32_t animation = g.u32(f.node + records::kModelAnimation);
    if (animation == kGetUpTurned11) {
        set_turned(g, f.own, kTurned11);
    } else if (animation == kGetUpFacingA || animation == kGetUpFacingB) {
        set_turned(g, f.own, kTurnedNone);
    }
    bool facing_bit = false;
    if (call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, f.process) == 0)
        facing_bit = call(rdram, ctx, sym::battle::battle_opponent_row_flag, f.own) != 0;
    f.change_flags(f.own, combatant::kFlagGetUpFacing, facing_bit ? combatant::kFlagGetUpFacing : 0);
    if (!animate_sequence(f)) return;
    f.side_flag(0);
    f.go(sym::battle_core::strike_return_neutral);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_start_down, 0xB0),
    QV_FN(fighter_fall_handler, 0x1E8),
    QV_FN(fighter_down_handler, 0x214),
    QV_FN(fighter_get_up_check_handler, 0x1BC),
    QV_FN(fighter_get_up_handler, 0x17C))
// clang-format on

}  // namespace game::battle_core
