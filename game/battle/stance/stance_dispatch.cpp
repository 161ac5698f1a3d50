// The stance dispatcher: the main handler of a fighter that stands ready in
// the fight. Each frame it hands the frame to the fall, the end pose, a linked
// action, the battle core's actions and special stances, the four-way step,
// the held-Z turns or the steering.
#include "battle/stance/stance.h"
#include "sym/battle_core.h"

namespace game::battle {

namespace stance_dispatch_detail {

inline constexpr uint32_t kModel11D = 0x11D, kModel148 = 0x148;
inline constexpr uint32_t kSpecialCDown = 1, kSpecialHeldZ11D = 2;
inline constexpr uint32_t kStepRequest = 3;
inline constexpr uint32_t kCommandPower = 31;
inline constexpr float kCloseRange = 20.0f;
// The node byte of the C-down special of kinds 0xFD and 0xF1.
inline constexpr uint32_t kNodeCDown = 0x9C;
inline constexpr uint32_t kCDownNone = 0, kCDownStarted = 1, kCDownRefused = 3;

inline void add_s16(const Guest& g, uint32_t a, int32_t v) { g.w16(a, static_cast<uint32_t>(g.s16(a) + v)); }

// The held-Z special stances of models 0x11D and 0x148.
inline void held_z_special(const fighter::Fighter& f, bool z) {
    using namespace combatant;
    const Guest& g = f.g;
    const uint32_t model = g.u16(f.node + fighter::kNodeModelId);
    const uint32_t s = f.own + kSpecialStance;
    auto release = [&] {
        g.w8(s, 0);
        f.change_flags(f.own, kFlagSpecialStanceMask, 0);
    };
    if (model == kModel11D) {
        if (z)
            g.w8(s, kSpecialHeldZ11D);
        else
            release();
    } else if (model == kModel148) {
        if (z) {
            if (g.u8(s) == 0) g.w8(s, stance::kSpecialStanceHeldZ148);
        } else if (g.u8(s) == stance::kSpecialStanceHeldZ148) {
            release();
        }
    }
}

// The C-down specials of the versus mode.
inline void c_down_special(const fighter::Fighter& f) {
    using namespace combatant;
    const Guest& g = f.g;
    const int32_t power = g.s16(f.own + kPower), stamina = g.s16(f.own + kStamina);
    const uint32_t kind = f.kind();
    if ((kind == 0x148 || kind == 0xF9 || kind == 0xFC) && power >= 70 && stamina >= 20) {
        g.w8(f.own + kSpecialStance, kSpecialCDown);
        add_s16(g, f.own + kPendingPowerLoss, 70);
        add_s16(g, f.own + kPendingStaminaLoss, 20);
    } else if (kind == 0xFD || kind == 0xF1) {
        const uint32_t b = g.u8(f.node + kNodeCDown);
        if (b == kCDownNone || b == kCDownRefused) {
            if (power >= 100 && stamina >= 100) {
                g.w8(f.node + kNodeCDown, kCDownStarted);
                add_s16(g, f.own + kPendingPowerLoss, 100);
                add_s16(g, f.own + kPendingStaminaLoss, 100);
            }
        } else {
            g.w8(f.node + kNodeCDown, kCDownRefused);
        }
    }
}

}  // namespace stance_dispatch_detail

// The stance dispatcher (a0 fighter process, a1 object list).
void battle_fighter_stance_dispatch(uint8_t* rdram, MipsContext* ctx) {
    using namespace stance_dispatch_detail;
    using namespace combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t p = f.process, list = f.list;
    if (f.down()) {
        call(rdram, ctx, sym::battle::battle_fighter_fall, p, list);
        return;
    }
    const uint32_t phase = f.phase();
    if (phase >= control::kPhaseOpponentDefeated) {
        if (phase != control::kPhasePaused) call(rdram, ctx, sym::battle::battle_fighter_end_pose, p, list);
        return;
    }
    if (phase != control::kPhaseFighting || (f.own_flags() & kFlagBit31) != 0) return;

    const stance::Stick s = stance::read_stick(g, p);
    call(rdram, ctx, sym::battle::func_8022518C_10EF0AC, p);
    const uint32_t held = stance::held(f), pressed = stance::pressed(f);
    held_z_special(f, (held & stance::kButtonZ) != 0);
    if ((pressed & stance::kButtonCDown) != 0 && g.u16(kGameMode) == 10) c_down_special(f);
    const uint32_t i = call(rdram, ctx, sym::battle::battle_actor_state_index, f.node) & 0xFF;

    if (f.link_code(f.own) == kLinkRequested) {
        call(rdram, ctx, sym::battle::battle_fighter_link_join, p);
        return;
    }
    if ((f.own_flags() & kFlagOpening) != 0) {
        g.w8(f.own + kGestureState, 0);
        f.go(sym::battle::battle_fighter_faceoff);
        return;
    }
    const bool other_free = (f.flags(f.other) & kFlagLinkRunning) == 0;
    if ((pressed & stance::kButtonA) != 0 && other_free &&
        g.s16(f.own + kPower) >= static_cast<int32_t>(kCommandPower) && g.s16(f.other + kHp) != 0 && (i < 4 || i > 9)) {
        call(rdram, ctx, sym::battle::battle_fighter_link_start, p);
        return;
    }
    if ((pressed & stance::kButtonR) != 0 && other_free &&
        call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, p) != 0) {
        g.w8(f.own + kGestureState, 0);
        if ((f.flags(f.other) & kFlagEndPoseMask) == 0) {
            call(rdram, ctx, sym::battle_core::fighter_grab_begin, p, list);
            return;
        }
        if (g.f32(sym::battle_distance) <= kCloseRange) {
            bool act = true;
            const uint32_t side = f.side();
            if ((side == 2 || side == 3) && call(rdram, ctx, sym::random_below, 10) >= 7) act = false;
            if (act) call(rdram, ctx, sym::battle_core::battle_core_close_r_action, p, list);
        }
    }
    const uint32_t side = f.side();
    if ((side == 2 || side == 3) && (held & stance::kButtonL) != 0 && (held & stance::kButtonsC) != 0 &&
        stance::stance(f) != 0) {
        call(rdram, ctx, sym::battle_core::guard_begin, p, list);
        return;
    }
    if (g.u8(f.own + kSpecialStance) != 0) {
        g.w8(f.own + kGestureState, 0);
        call(rdram, ctx, sym::battle_core::func_8036E960_1329630, p, list);
        return;
    }
    if (g.u8(f.own + kGestureState) == kStepRequest) {
        call(rdram, ctx, sym::battle::battle_fighter_step_start, p, list);
        return;
    }
    if ((held & stance::kButtonZ) != 0 && s.m > stance::kPushed)
        call(rdram, ctx, sym::battle::battle_fighter_hold_steer, p, list);
    else
        call(rdram, ctx, sym::battle::battle_fighter_steer, p, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11, QV_FN(battle_fighter_stance_dispatch, 0x5EC))
// clang-format on

}  // namespace game::battle
