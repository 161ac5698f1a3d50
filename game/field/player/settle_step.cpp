// The player's settle step before a take-over: while another handler waits to
// drive the player, each frame plays one more frame of the movement in
// progress (a jump, a fall or landing, a crouch) through the step that owns
// it, or idles in place, until the player stands.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kSettleAnimCrouchFirst = 0x1680012, kSettleAnimCrouchLast = 0x1680014;
constexpr uint32_t kSettleAnimCrawl = 0x1680015, kSettleAnimGetUp = 0x1680016, kSettleAnimCrawlBack = 0x1680017;
constexpr uint32_t kSettleAnimRunJump = 0x168004C;
constexpr uint32_t kSettleAnimStandJumpA = 0x168004F, kSettleAnimStandJumpB = 0x1680050;
constexpr uint32_t kSettleAnimLandLight = 0x1680051, kSettleAnimLandHard = 0x1680052;
constexpr uint32_t kSettleAnimFidgetFirst = 0x1680054, kSettleAnimFidgetLast = 0x1680058;

// player_control_state values that need no settling, and the one of a
// take-over that ends with the live word of free control.
constexpr uint32_t kSettleControlNowA = 5, kSettleControlNowB = 6, kSettleControlTakeover = 1;
constexpr uint32_t kSettleStateCrouch = 13, kSettleStateFree = 1;
constexpr uint32_t kSettleFlagOnce = 0x0002;
constexpr uint32_t kSettleWorkDone = 0xE0;
constexpr uint32_t kSettleLiveWordTakeover = 0x3F;
constexpr uint32_t kSettleBusyMask = 0xF0F1;

// One frame of the animation with the model held where it stands; the
// animation's end flag.
uint32_t settle_animate_in_place(const PlayerStep& s) {
    const uint32_t model = s.model();
    const uint32_t x = s.g.u32(model + free_control::kModelX);
    const uint32_t y = s.g.u32(model + free_control::kModelY);
    const uint32_t z = s.g.u32(model + free_control::kModelZ);
    const uint32_t result = s.animate() & 0xFFFF;
    s.g.w32(model + free_control::kModelX, x);
    s.g.w32(model + free_control::kModelY, y);
    s.g.w32(model + free_control::kModelZ, z);
    return result;
}

void settle_state_code(const PlayerStep& s, uint32_t code) { call(s.rdram, s.ctx, sym::common::camera_mode_set, code); }
void settle_resting_live_word(const PlayerStep& s) { s.live_word(s.g.u16(gs(free_control::kRestingWord54 + 2))); }
uint32_t settle_control_state(const PlayerStep& s) { return s.g.u16(gs(free_control::kControlState)); }

// Back to free control's state code and live word, the busy bits cleared and
// the posture kept; `done` also marks the process's work word as finished.
void settle_finish(const PlayerStep& s, bool done) {
    settle_state_code(s, kSettleStateFree);
    settle_resting_live_word(s);
    s.status_mask(kSettleBusyMask);
    call(s.rdram, s.ctx, sym::common::player_posture_save);
    if (done) {
        s.work_set(kSettleWorkDone);
        if (settle_control_state(s) == kSettleControlTakeover) s.live_word(kSettleLiveWordTakeover);
    }
    s.status_set(free_control::kStatusToCompanion);
}

void settle_step(const PlayerStep& s, uint32_t routine, uint32_t result) {
    call(s.rdram, s.ctx, routine, s.process, s.list, s.anim, result);
}
void settle_step(const PlayerStep& s, uint32_t routine, uint32_t result, uint32_t fifth) {
    GuestCall c(s.rdram, s.ctx);
    c.a(0, s.process).a(1, s.list).a(2, s.anim).a(3, result).stack(4, fifth).call(routine);
}

// The crouch step on its own frame of animation.
void settle_crouch(const PlayerStep& s) {
    settle_step(s, sym::field::func_801E95D4_10B3694, settle_animate_in_place(s), 0);
}

// Runs the frame of the movement in progress.
void settle_dispatch(const PlayerStep& s) {
    const uint32_t id = s.id();
    if (id == kSettleAnimRunJump) {
        s.status_set(free_control::kStatusAir);
        settle_step(s, sym::field::field_player_run_jump, settle_animate_in_place(s));
    } else if (id == kSettleAnimStandJumpA || id == kSettleAnimStandJumpB) {
        s.status_set(free_control::kStatusAir);
        const uint32_t result = settle_animate_in_place(s);
        settle_step(s, sym::field::field_player_stand_jump, result, s.g.u32(s.process + free_control::kPadPtr));
    } else if (id == kStepAnimWallBounce || id == kSettleAnimLandLight || id == kSettleAnimLandHard ||
               id == kStepAnimFall) {
        s.status_set(free_control::kStatusAir);
        settle_step(s, sym::field::player_air_step, settle_animate_in_place(s));
    } else if (id >= kSettleAnimCrouchFirst && id <= kSettleAnimCrouchLast) {
        if ((s.flags() & kSettleFlagOnce) == 0) {
            s.g.w16(s.flags_addr(), s.flags() | kSettleFlagOnce);
            s.apply();
        }
        settle_crouch(s);
    } else if (id == kSettleAnimGetUp) {
        settle_crouch(s);
    } else if (id == kSettleAnimCrawl || id == kSettleAnimCrawlBack) {
        settle_state_code(s, kSettleStateCrouch);
        s.set(kSettleAnimGetUp, 0, 0, 0.5f);
        s.apply();
        settle_resting_live_word(s);
        settle_crouch(s);
    } else if (id >= kSettleAnimFidgetFirst && id <= kSettleAnimFidgetLast) {
        s.set(kStepAnimStand, 0, 0, 1.0f);
        s.apply();
    } else {
        call(s.rdram, s.ctx, sym::field::player_idle_step_in_place, s.process, s.list, s.anim);
    }
}

}  // namespace
}  // namespace player_steps

// Plays the frame of the movement in progress and reports 1 once the player
// stands (or the pending control state needs no settling), else 0.
void func_801EF6F8_10B97B8(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t control = settle_control_state(s);
    if (control == kSettleControlNowA || control == kSettleControlNowB) {
        settle_finish(s, false);
        s.g.ret(1);
        return;
    }
    settle_dispatch(s);
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
    if (s.id() == kStepAnimStand) {
        settle_finish(s, true);
        s.g.ret(1);
        return;
    }
    s.status_mask(~free_control::kStatusToCompanion & 0xFFFF);
    s.g.ret(0);
}

// Animates the player in place, puts the request back on the parts with its
// flags cleared and runs the standing step.
void player_idle_step_in_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t result = settle_animate_in_place(s);
    s.g.w8(gs(free_control::kPlayerActive), 1);
    s.g.w16(s.flags_addr(), 0);
    s.apply();
    settle_step(s, sym::field::func_801E6BCC_10B0C8C, result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_idle_step_in_place, 0xE0),
    QV_FN(func_801EF6F8_10B97B8, 0x4F4))
// clang-format on

}  // namespace game::field
