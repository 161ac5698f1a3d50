// The four-way step of a ready fighter, started from the stick's step count,
// and the stance switch started with B: each a one-frame start and a state
// that plays the animation out.
#include <cstdint>

#include "battle/actors/battle_actor.h"
#include "battle/reactions/reaction_steps.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace step_switch_detail {

using reactions::Fighter;

inline constexpr uint32_t kStepping = 4;  // step request while the step plays
inline constexpr uint32_t kGaitStepping = 3;
inline constexpr uint32_t kGaitSwitching = 1;
inline constexpr uint32_t kStepPowerLoss = 10;
inline constexpr uint32_t kRoleStand = 0;
inline constexpr uint32_t kRoleMirroredStep = 31;
inline constexpr uint32_t kRoleSwitchInPlace = 10;
inline constexpr uint32_t kRoleSwitchAway = 11;
inline constexpr uint32_t kRoleSwitchToward = 12;
inline constexpr float kSwitchPushed = 10.0f;

// The camera-relative base of a stick direction.
inline uint32_t view_base(const Guest& g) { return (0x2800u - g.u16(sym::camera_view_yaw)) & 0x1FFFu; }

}  // namespace step_switch_detail

// (process, object list) One frame: the step's animation by its direction
// around the facing, then the step state.
void battle_fighter_step_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace step_switch_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    const uint32_t base = view_base(g);
    const int16_t d = static_cast<int16_t>(g.u16(f.own + combatant::kGestureAngle) + base);
    const uint32_t model = f.model();
    const int16_t yaw = g.s16(model + actor::kModelYaw);
    const uint32_t rel = static_cast<uint32_t>(static_cast<int16_t>(d - yaw));
    const uint32_t slot = f.node + actor::kNodeAnimation;
    if (f.kind() == reactions::kKindStepMirrored) {
        f.request_into(slot, kRoleMirroredStep);
        if (((rel + 0x800u) & 0x1FFFu) & 0x1000u) {
            g.w16(f.node + actor::kNodeFlags, g.u16(f.node + actor::kNodeFlags) | actor::kAnimationMirrored);
        }
    } else {
        uint32_t q = ((rel + 0x400u) & 0x1FFFu) >> 11;
        if (f.stance(f.own) == reactions::kStanceMirrored) q = (4u - q) & 3u;
        f.request_into(slot, g.u8(sym::battle::battle_step_animations + q));
    }
    f.set_animation(f.read_request(slot));
    g.w8(f.own + combatant::kGestureState, kStepping);
    f.set_gait(kGaitStepping);
    f.side_flag(1);
    g.w16(f.own + combatant::kPendingPowerLoss, g.u16(f.own + combatant::kPendingPowerLoss) + kStepPowerLoss);
    f.go(sym::battle::battle_fighter_step);
    f.clear_contact_code();
}

// (process, object list) Plays the step out and returns to the stance
// dispatcher standing.
void battle_fighter_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace step_switch_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    if (f.fall_if_down()) return;
    if (!f.fighting()) return;
    if (f.join_if_requested()) return;
    f.side_flag(1);
    if (f.step()) {
        g.w8(f.own + combatant::kGestureState, 0);
        f.set_gait(0);
        const uint32_t slot = f.node + actor::kNodeAnimation;
        f.request_into(slot, kRoleStand);
        f.set_animation(f.read_request(slot));
        f.go(sym::battle::battle_fighter_stance_dispatch);
    }
    f.clear_contact_code();
}

// (process, object list) One frame: the switch animation by the stick (in
// place, toward or away from the facing), then the switch state.
void battle_fighter_switch_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace step_switch_detail;
    const Fighter f(rdram, ctx);
    const Guest& g = f.g;
    const uint32_t input = g.u32(f.process + actor::kInputRecord);
    const float sx = static_cast<float>(-static_cast<double>(g.s16(input + actor::kInputStickX)) / 20.0);
    const float sy = static_cast<float>(static_cast<double>(g.s16(input + actor::kInputStickY)) / 20.0);
    const float m = sx * sx + sy * sy;
    const uint32_t base = view_base(g);
    const uint32_t a = GuestCall(rdram, ctx).f12(sx).f14(sy).call(sym::angle_atan2).v0();
    const int16_t yaw = g.s16(f.model() + actor::kModelYaw);
    const uint32_t angle = static_cast<uint32_t>(static_cast<int16_t>(base + a - yaw)) & 0x1FFFu;
    const int32_t rel = (angle & 0x1000u) ? static_cast<int32_t>(angle) - 0x2000 : static_cast<int32_t>(angle);
    const int32_t r = rel < 0 ? -rel : rel;
    // A pushed stick across the facing (0x400 to 0xC00 away) switches in place.
    uint32_t role = kRoleSwitchInPlace;
    if (m > kSwitchPushed) {
        if (r < 0x400)
            role = kRoleSwitchToward;
        else if (r > 0xC00)
            role = kRoleSwitchAway;
    }
    f.set_animation(f.request(role));
    f.set_gait(kGaitSwitching);
    f.go(sym::battle::battle_fighter_switch);
}

// (process, object list) Plays the switch out, flips the stance and stands.
void battle_fighter_switch(uint8_t* rdram, MipsContext* ctx) {
    using namespace step_switch_detail;
    const Fighter f(rdram, ctx);
    f.clear_contact_code();
    if (!f.fighting()) return;
    if (f.fall_if_down()) return;
    if (f.join_if_requested()) return;
    if (!f.step()) return;
    const uint32_t flags = f.g.u32(f.own + combatant::kFlags) ^ (1u << combatant::kFlagStanceShift);
    f.g.w32(f.own + combatant::kFlags, flags & ~combatant::kFlagGaitMask);
    f.go(sym::battle::battle_fighter_stand);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_step_start, 0x21C),
    QV_FN(battle_fighter_step, 0x144),
    QV_FN(battle_fighter_switch_start, 0x1F4),
    QV_FN(battle_fighter_switch, 0x114))
// clang-format on

}  // namespace game::battle
