// The moving flags of the two sides, the standing states between actions
// (settling into the stance, the stand and the stand wait) and the start of a
// linked action between the fighters, which creates the linked action's menu
// process.
#include "battle/control/battle_control.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace standing_detail {

// Fields of the linked action's menu process.
inline constexpr uint32_t kMenuNode = 0x90;
inline constexpr uint32_t kMenuInput = 0x94;
inline constexpr uint32_t kMenuOwnRecord = 0x98;
inline constexpr uint32_t kMenuOtherRecord = 0x9C;
// Word of the add-on's menu driver that takes the menu process.
inline constexpr uint32_t kDriverMenu = 0x2C;
// The node's side byte of a fighter whose menus the add-on's driver operates.
inline constexpr uint32_t kDrivenSide = 2;
// The stance animation of a kind-285 fighter in its special stance 2.
inline constexpr uint32_t kSpecialStanceAnimation = 0x0191009E;
inline constexpr uint32_t kSpecialStance2 = 2, kSpecialStance5 = 5;
// The sound a side-B kind-283 fighter makes while the other is in an end pose.
inline constexpr uint32_t kEndPoseSideSound = 1289;
inline constexpr uint32_t kEndPoseSide = 3;
inline constexpr uint32_t kStandBlend = 6;

// Steps 1-5 of a link start or join: the saved handler, the moving flag, the
// add-on's menu driver for a driven fighter and the menu process, which the
// driver is given. Returns the menu process, or 0 when none could be created.
inline uint32_t open_link_menu(const fighter::Fighter& f) {
    const Guest& g = f.g;
    g.w32(f.own + combatant::kSavedHandler, g.u32(f.process + fighter::kMainHandler));
    f.side_flag(0);
    const uint32_t driver =
        f.side() == kDrivenSide ? call(f.rdram, f.ctx, sym::battle_addon::addon_menu_driver_spawn, f.process) : 0;
    const uint32_t menu = call(f.rdram, f.ctx, sym::process_create_child, g.u32(f.node + fighter::kNodeParent),
                               sym::battle::battle_menu_descriptor);
    if (menu == 0) return 0;
    if (driver != 0) g.w32(driver + kDriverMenu, menu);
    return menu;
}

inline void fill_link_menu(const fighter::Fighter& f, uint32_t menu) {
    const Guest& g = f.g;
    g.w32(menu + kMenuNode, f.node);
    g.w32(menu + kMenuOwnRecord, f.own);
    g.w32(menu + kMenuOtherRecord, f.other);
    g.w32(menu + kMenuInput, g.u32(f.process + fighter::kInputRecord));
}

}  // namespace standing_detail

// (process, value) Stores the low byte of the value as the moving flag of the
// fighter's side: side-A roles (side bytes 0 and 2) or side-B roles.
void battle_side_flag_store(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t side = g.u8(g.u32(g.a0() + fighter::kNode) + fighter::kNodeSide);
    g.w8(side == 0 || side == 2 ? fighter::kSideMovingA : fighter::kSideMovingB, g.a1());
}

// (process) The fighter starts a linked action: with its menu process in
// place both flag words are saved, the fighter becomes the starter and the
// other fighter is asked to join, the acting side is this fighter's side and
// the fighter goes on to the action dispatch. Without a menu process nothing
// of the link is written and the caller tries again later.
void battle_fighter_link_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace standing_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), 0);
    const uint32_t menu = open_link_menu(f);
    if (menu == 0) return;
    for (uint32_t r : {f.own, f.other}) {
        g.w32(r + kFlagsAtLink, g.u32(r + kFlags));
        g.w32(r + kFlags2AtLink, g.u32(r + kFlags2));
    }
    fill_link_menu(f, menu);
    f.set_link_code(f.own, kLinkStarter);
    f.set_link_code(f.other, kLinkRequested);
    g.w8(sym::battle_acting_side, f.process == g.u32(kLivePtr) ? 0 : 1);
    f.go(sym::battle::func_802208B0_10EA7D0);
}

// (process) The fighter asked to join a linked action joins it: the phase asks
// for the link, the fighter is marked joined and goes on to the action dispatch.
void battle_fighter_link_join(uint8_t* rdram, MipsContext* ctx) {
    using namespace standing_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), 0);
    const uint32_t menu = open_link_menu(f);
    if (menu == 0) return;
    g.w8(sym::battle_phase, control::kPhaseLinkRequested);
    f.change_flags(f.own, kFlagLinkRunning | kFlagLinkCodeMask, kFlagBit31 | (kLinkJoined << kFlagLinkCodeShift));
    fill_link_menu(f, menu);
    f.go(sym::battle::func_802208B0_10EA7D0);
}

// (process, object list, blend length) Settles the fighter into its stance:
// a fighter that is down falls, one asked to join a link joins it, a stance
// field that belongs to the battle core hands the fighter over, and otherwise
// the stance animation is blended in and the fighter waits standing.
void battle_fighter_settle_to_stand(uint8_t* rdram, MipsContext* ctx) {
    using namespace standing_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t blend = g.a2() & 0xFFFF;
    g.w8(f.own + kBodyContactCode, 0);
    if (f.paused()) return;
    f.side_flag(0);
    g.w8(f.own + kReactionMark, 0);
    f.change_flags(f.own, kFlagGaitMask, 0);
    g.w8(f.own + kSettleCleared1, 0);
    g.w8(f.own + kSettleCleared3, 0);
    g.w8(f.own + kGestureState, 0);
    if (f.down()) {
        call(rdram, ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        return;
    }
    if (f.link_code(f.own) == kLinkRequested) {
        call(rdram, ctx, sym::battle::battle_fighter_link_join, f.process);
        return;
    }
    const uint32_t field = (f.own_flags() & kFlagEffectStanceMask) >> kFlagEffectStanceShift;
    if (field == 4 && f.other_up()) {
        call(rdram, ctx, sym::battle_core::fighter_start_hold_4, f.process, f.list);
        return;
    }
    if (field == 1 && f.other_up()) {
        call(rdram, ctx, sym::battle_core::fighter_start_hold_1, f.process, f.list);
        return;
    }
    if (field == 2) f.change_flags(f.own, kFlagEffectStanceMask, 0);
    f.stance_fix();
    fighter::Request r = f.request(0);
    if (f.kind() == fighter::kKindSpecial285 && (f.own_flags() & kFlagSpecialStanceMask) != 0 &&
        g.u8(f.own + kSpecialStance) == kSpecialStance2)
        r.w[0] = kSpecialStanceAnimation;
    if (f.blend(r, blend)) {
        call(rdram, ctx, sym::kind_set_part19_vec3, f.process, f.list, 0);
        if (f.kind() != fighter::kKindSpecial285) call(rdram, ctx, sym::kind_set_part_vec3, f.process, f.list, 1);
        f.go(sym::battle::battle_fighter_stand_wait);
    }
    g.w8(f.own + kBodyContactCode, 0);
}

// Handler: the fighter stops moving, drops its action flags and settles into
// its stance over 6 frames.
void battle_fighter_stand(uint8_t* rdram, MipsContext* ctx) {
    using namespace standing_detail;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    f.side_flag(0);
    f.clear_action_flags();
    call(rdram, ctx, sym::battle::battle_fighter_settle_to_stand, f.process, f.list, kStandBlend);
}

// Handler: the standing fighter waits for the fight, falls when it is down,
// joins a link it is asked into, hands a kind-285 special stance to the battle
// core, takes its end pose when the battle ends, opens when its opening bit is
// set, and otherwise goes on to the stance dispatch.
void battle_fighter_stand_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace standing_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + kBodyContactCode, 0);
    f.stance_fix();
    f.change_flags(f.own, kFlagBit31 | kFlagLinkRunning | kFlagLinkReady | kFlagGaitMask, 0);
    if (f.down()) {
        call(rdram, ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        return;
    }
    if (f.phase() != control::kPhaseFighting && f.other_up()) return;
    const uint32_t kind = f.kind();
    if ((f.own_flags() & kFlagSpecialStanceMask) != 0) {
        const uint32_t stance = g.u8(f.own + kSpecialStance);
        if (kind == fighter::kKindSpecial285 && stance == kSpecialStance2) {
            f.change_flags(f.own, kFlagSpecialStanceMask, 1u << kFlagSpecialStanceShift);
        } else if (kind == fighter::kKindSpecial328 && stance == kSpecialStance5) {
            f.change_flags(f.own, kFlagSpecialStanceMask, 0);
        } else {
            g.w8(f.own + kSpecialStance, 0);
            f.change_flags(f.own, kFlagSpecialStanceMask, 0);
        }
    }
    if (f.link_code(f.own) == kLinkRequested) {
        call(rdram, ctx, sym::battle::battle_fighter_link_join, f.process);
        return;
    }
    if ((f.own_flags() & kFlagHoldMask) != 0) f.change_flags(f.own, kFlagHoldMask | kFlagHoldExtraMask, 2u << 8);
    if ((f.own_flags() & kFlagSpecialStanceMask) != 0 && kind == fighter::kKindSpecial285 &&
        g.u8(f.own + kSpecialStance) == kSpecialStance2) {
        call(rdram, ctx, sym::battle_core::battle_core_special_stance_kind285, f.process, f.list);
        return;
    }
    f.step();
    const uint32_t phase = f.phase();
    if (phase >= control::kPhaseOpponentDefeated && phase != control::kPhasePaused) {
        call(rdram, ctx, sym::battle::battle_fighter_end_pose, f.process, f.list);
        return;
    }
    if ((f.own_flags() & kFlagOpening) != 0 && f.other_up()) {
        f.go(sym::battle::battle_fighter_opening);
        return;
    }
    if (f.side() == kEndPoseSide && kind == fighter::kKindSpecial283 && (f.flags(f.other) & kFlagEndPoseMask) != 0)
        call(rdram, ctx, sym::battle::battle_actor_sound_at, f.process, kEndPoseSideSound, f32_bits(1.0f));
    f.stance_fix();
    f.go(sym::battle::battle_fighter_stance_dispatch);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_settle_to_stand, 0x2B8),
    QV_FN(battle_fighter_stand, 0x9C),
    QV_FN(battle_fighter_stand_wait, 0x364),
    QV_FN(battle_side_flag_store, 0x3C),
    QV_FN(battle_fighter_link_start, 0x190),
    QV_FN(battle_fighter_link_join, 0x13C))
// clang-format on

}  // namespace game::battle
