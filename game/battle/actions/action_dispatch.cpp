// Action dispatch and joint actions: once a fighter's command or linked action
// has been set up and released, the frame goes to the handler of the record's
// action state (the battle core's action handlers, the finish of the
// animation or a joint action that parks the other fighter); the versus
// mode's C-right specials turn the chosen command into action state 19.
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {
namespace action_dispatch_detail {

inline constexpr uint32_t kWindowBusy = control::gs(0x1035);  // u8: a main-segment window is shown
inline constexpr uint32_t kButtonCRight = 0x0001;
inline constexpr uint32_t kNodeModelId = 0x0E;  // u16 of the animation node
inline constexpr uint32_t kModelSpecial = 0x148, kModelKeepsStance = 0x11D;
// Own record bytes cleared when the dispatcher starts acting.
inline constexpr uint32_t kClearedAtStart[] = {combatant::kGestureState, 0x394, combatant::kReactionMark,
                                               combatant::kHitEvent, combatant::kKnockOutMark};
inline constexpr uint32_t kActionSpeed = 0x2EC;  // f32, 1.0 when the action is prepared
inline constexpr uint32_t kOpeningStance = 3;    // bits 25-28 of an opening

uint32_t clear_right_special_move(uint32_t kind, uint32_t move) {
    switch (kind) {
        case 0xF6:
        case 0xFC:
        case 0x147: return 3;
        case 0xFA:
        case 0xF5: return 0;
        case 0x54: return 2;
        case 0xF4: return 1;
        case 0x11E:
            if (move >= 26) return 3 + (move & 1);
            [[fallthrough]];
        default: {  // 0x148, and 0x11E below 26
            const int32_t m = static_cast<int32_t>(move) - 14;
            return static_cast<uint32_t>((m % 6) / 2) & 0xFF;
        }
    }
}

// The C-right specials of the versus mode: 19 from action state 0 or 1 for the
// kinds that have one, with its power and stamina charged.
void c_right_special(const Guest& g, uint32_t own, uint32_t kind) {
    using namespace combatant;
    const uint32_t state = g.u8(own + kActionState);
    const int32_t power = g.s16(own + kPower), stamina = g.s16(own + kStamina);
    auto charge = [&](uint32_t p, uint32_t s, uint32_t move) {
        g.w8(own + kActionState, 19);
        g.w16(own + kPendingPowerLoss, g.u16(own + kPendingPowerLoss) + p);
        g.w16(own + kPendingStaminaLoss, g.u16(own + kPendingStaminaLoss) + s);
        g.w8(own + kMoveIndex, move);
    };
    if (state == 0 && power >= 150 && stamina >= 30 &&
        (kind == 0xFA || kind == 0x56 || kind == 0x146 || kind == 0xF0 || kind == 0xFB)) {
        charge(150, 30, kind == 0x56 || kind == 0x146 ? 7 : (kind == 0xF0 || kind == 0xFB ? 6 : 5));
    } else if (state == 1 && power >= 200 && stamina >= 10 &&
               (kind == 0x54 || kind == 0xF6 || kind == 0xF4 || kind == 0xF5 || kind == 0xFA || kind == 0xFC ||
                kind == 0x147 || kind == 0x148 || kind == 0x11E)) {
        charge(200, 10, clear_right_special_move(kind, g.u8(own + kMoveIndex)));
    }
}

}  // namespace action_dispatch_detail

// (a0 fighter, a1 object list) -> every frame after a command or linked action
// is set up: in phase 5 the saved state returns; otherwise, once the link code
// is 0 and bit 24 set, the frame goes to the action state's handler.
void func_802208B0_10EA7D0(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant;
    using namespace action_dispatch_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t own = record_of(g, process), other = other_record(own);
    const uint32_t phase = g.u8(sym::battle_phase);
    auto go = [&](uint32_t handler) { call(rdram, ctx, sym::process_goto, process, handler); };
    auto core = [&](uint32_t fn) { call(rdram, ctx, fn, process, list); };
    auto flags = [&] { return g.u32(own + kFlags); };
    auto set_flags = [&](uint32_t v) { g.w32(own + kFlags, v); };

    if (phase == control::kPhasePaused) return;
    if (phase == control::kPhaseFighting) {
        set_flags(g.u32(own + kFlagsAtLink) & ~(kFlagLinkCodeMask | kFlagLinkReady | kFlagBit31));
        g.w32(own + kFlags2, g.u32(own + kFlags2AtLink));
        go(g.u32(own + kSavedHandler));
        return;
    }
    if ((flags() & kFlagLinkCodeMask) != 0 || (flags() & kFlagLinkRunning) == 0) return;

    set_flags(flags() & ~kFlagHoldMask);
    for (uint32_t off : kClearedAtStart) g.w8(own + off, 0);
    if (g.u8(own + kContactActive) != 0) {
        g.w8(own + kContactActive, 0);
        g.wf32(own + kActionSpeed, 1.0f);
        core(sym::battle_core::fighter_parts_clear_mark);
    }
    if (((flags() & kFlagEffectStanceMask) >> kFlagEffectStanceShift) == kOpeningStance) {
        g.w16(own + kFaceOffOrStaminaLossPercent, 0);
        set_flags(flags() & ~kFlagEffectStanceMask);
    }
    if ((flags() & kFlagOpening) != 0) {
        set_flags(flags() & ~kFlagOpening);
        g.w16(own + kFaceOffOrStaminaLossPercent, 0);
    }

    const uint32_t kind = g.u16(process + actor::kFighterKind);
    if (g.u16(control::kGameMode) == control::kModeVersus) {
        const uint32_t input = g.u32(process + actor::kInputRecord);
        if ((g.u16(input + actor::kInputHeld) & kButtonCRight) != 0) c_right_special(g, own, kind);
    }

    uint32_t state = g.u8(own + kActionState);
    const uint32_t model = g.u16(g.u32(process + actor::kNode) + kNodeModelId);
    if (model == kModelSpecial && g.u8(own + kSpecialStance) == 5 && (flags() & kFlagSpecialStanceMask) != 0 &&
        (state == 19 || state == 11 || state == 20)) {
        set_flags((flags() & ~kFlagSpecialStanceMask) | (2u << kFlagSpecialStanceShift));
    } else if (model != kModelKeepsStance) {
        g.w8(own + kSpecialStance, 0);
        set_flags(flags() & ~kFlagSpecialStanceMask);
    }

    const bool end_pose = (flags() & kFlagEndPoseMask) != 0;
    const uint32_t other_state = g.u8(other + kActionState);
    auto finish = [&] {
        const uint32_t node = g.u32(process + actor::kNode);
        call(rdram, ctx, sym::model_flags_clear_0300, list, node + actor::kNodeFlags);
        call(rdram, ctx, sym::model_flags_clear_0001, list, node + actor::kNodeFlags);
        go(sym::battle::battle_fighter_finish_animation);
    };
    auto linked = [&] {
        if (!end_pose) return finish();
        if (other_state == 12 || other_state == 19) {
            g.w8(own + kExchangeMark, 0);
            set_flags(flags() & ~(kFlagLinkRunning | kFlagBit31));
        }
        core(sym::battle_core::fighter_start_down);
    };
    if (state == 12 && !(g.u8(own + kMoveIndex) >= 20 && g.u8(own + kMoveIndex) <= 29)) state = 11;
    if (state == 14 && !(end_pose && (other_state == 12 || other_state == 19))) state = 15;
    switch (state) {
        case 0:
        case 1:
        case 3:
        case 9:
        case 10: core(sym::battle_core::fighter_attack_end); break;
        case 2:
            if ((g.u32(own + kFlags2) & kFlagBit31) != 0 && (g.u32(other + kFlags2) & kFlagBit31) != 0) {
                core(sym::battle_core::func_80367914_13225E4);
            } else {
                set_flags(flags() | kFlagLinkRunning);
                core(sym::battle_core::fighter_grab_begin);
            }
            break;
        case 4:
        case 5:
        case 6:
        case 7: core(sym::battle_core::fighter_reaction_start); break;
        case 8: core(sym::battle_core::fighter_grab_start); break;
        case 11: go(sym::battle::battle_fighter_joint_start); break;
        case 12: go(sym::battle::battle_fighter_core_action); break;
        case 14: core(sym::battle_core::fighter_evade_start); break;
        case 15: linked(); break;
        case 13:
        case 17: finish(); break;
        case 19: core(sym::battle_core::battle_core_state19_action); break;
        default:  // 16, 18, 20 and above
            if (!end_pose) {
                finish();
            } else {
                core(sym::battle_core::fighter_start_down);
            }
            break;
    }
}

// (a0 fighter, a1 object list) -> starts the joint action in the battle core
// and parks the other fighter in battle_fighter_joint_hold.
void battle_fighter_joint_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::battle_phase) == control::kPhasePaused) return;
    const uint32_t process = g.a0(), other = actor::other_fighter(g, process);
    call(rdram, ctx, sym::battle_core::func_80359560_1314230, process, g.a1(), other);
    call(rdram, ctx, sym::process_goto, other, sym::battle::battle_fighter_joint_hold);
}

// (a0 fighter, a1 object list) -> the parked fighter resumes its saved state
// once no main-segment window is shown.
void battle_fighter_joint_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace combatant;
    Guest g(rdram, ctx);
    if (g.u8(sym::battle_phase) == control::kPhasePaused) return;
    if (g.u8(action_dispatch_detail::kWindowBusy) != 0) return;
    const uint32_t process = g.a0(), own = record_of(g, process);
    g.w32(own + kFlags, g.u32(own + kFlagsAtLink) & ~kFlagLinkCodeMask);
    g.w32(own + kFlags2, g.u32(own + kFlags2AtLink));
    call(rdram, ctx, sym::process_goto, process, g.u32(own + kSavedHandler));
}

// (a0 fighter, a1 object list) -> the battle core's action of state 12 with
// moves 20 to 29, every frame outside the pause.
void battle_fighter_core_action(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::battle_phase) == control::kPhasePaused) return;
    call(rdram, ctx, sym::battle_core::energy_strike_begin, g.a0(), g.a1());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_802208B0_10EA7D0, 0x6B0),
    QV_FN(battle_fighter_joint_start, 0x60),
    QV_FN(battle_fighter_joint_hold, 0x80),
    QV_FN(battle_fighter_core_action, 0x30))
// clang-format on

}  // namespace game::battle
