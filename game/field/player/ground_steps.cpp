// The player's ground steps: standing with its idle fidgets and the stop,
// the slow walk, the walk and the run by stick level, and the turn-back with
// its half turn.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kGroundAnimTurnBack = 0x1680007;
constexpr uint32_t kGroundAnimTurnBackStop = 0x1680021, kGroundAnimHalfTurn = 0x1680022;
constexpr uint32_t kGroundAnimFidget = 0x1680054, kGroundAnimFidgetHold = 0x1680055, kGroundAnimFidgetEnd = 0x1680056;
constexpr uint32_t kGroundAnimLook = 0x1680057, kGroundAnimLookHold = 0x1680058;

// Frames of standing before a fidget or a standing blend.
constexpr uint32_t kGroundIdleLimit = 300;
constexpr uint32_t kGroundFidgetDraw = 3;
constexpr uint32_t kGroundFlagHold = 0x100, kGroundFlagStopped = 0x2;
constexpr float kGroundLevelWalk = 6.0f;

uint32_t ground_idle_frames(const Guest& g) { return g.u16(sym::field::player_idle_frames); }
void ground_set_idle_frames(const Guest& g, uint32_t n) { g.w16(sym::field::player_idle_frames, n); }

// Velocity along the facing: sin and cos times (level - offset) / divisor.
void ground_walk_velocity(const PlayerStep& s, double offset, double divisor) {
    const double speed = static_cast<double>(s.level()) - offset;
    const float sin = s.sin(), cos = s.cos();
    s.velocity(static_cast<float>(static_cast<double>(sin) * speed / divisor),
               static_cast<float>(static_cast<double>(cos) * speed / divisor));
}

// Velocity along the facing: sin and cos times (level - 1.0) * 0.125.
void ground_walk_velocity_fast(const PlayerStep& s) {
    const double speed = static_cast<double>(s.level()) - 1.0;
    const float sin = s.sin(), cos = s.cos();
    s.velocity(static_cast<float>(static_cast<double>(sin) * speed * 0.125),
               static_cast<float>(static_cast<double>(cos) * speed * 0.125));
}

// The horizontal velocity divided by the double at `divisor`.
void ground_damp(const PlayerStep& s, uint32_t divisor) {
    const double d = s.g.D(divisor);
    s.velocity(static_cast<float>(static_cast<double>(s.vx()) / d),
               static_cast<float>(static_cast<double>(s.vz()) / d));
}

// Walking on in the animation already playing: normal rate, ground bits, the
// hold flag on the parts.
void ground_walk_on(const PlayerStep& s) {
    s.replay_at_normal_rate();
    s.work_set(kStepWorkGround | kStepWorkHop);
    s.work_clear(kStepWorkStill);
    call(s.rdram, s.ctx, sym::model_flags_set_0100, s.list, s.flags_addr());
}

// In the hold of a fidget, the animation's end once the counter has passed
// its limit with the hold flag set.
uint32_t ground_fidget_end(const PlayerStep& s, uint32_t result) {
    if (ground_idle_frames(s.g) > kGroundIdleLimit && (s.flags() & kGroundFlagHold) != 0) {
        return call(s.rdram, s.ctx, sym::model_flags_clear_0300, s.list, s.flags_addr());
    }
    return result;
}

void ground_standing(const PlayerStep& s) {
    const Guest& g = s.g;
    if (s.rate() != 1.0f) {
        s.set_rate(1.0f);
        s.apply();
    }
    s.work_set(kStepWorkGround | kStepWorkHop);
    if (ground_idle_frames(g) > kGroundIdleLimit) {
        ground_set_idle_frames(g, 0);
        g.w8(sym::field::standing_blend_active, 0);
        if (call(s.rdram, s.ctx, sym::random_below, 4) == kGroundFidgetDraw) {
            s.set(kGroundAnimFidget, 0, 0, 1.0f);
            s.apply();
        } else {
            call(s.rdram, s.ctx, sym::model_blend_reset, s.list, s.anim);
            g.w8(sym::field::standing_blend_active, 1);
            s.blend(sym::field::standing_blend_request, 10);
        }
        s.stop();
        return;
    }
    if (g.u8(sym::field::standing_blend_active) != 0) {
        if (s.blend(sym::field::standing_blend_request, 10) != 0) g.w8(sym::field::standing_blend_active, 0);
        return;
    }
    call(s.rdram, s.ctx, sym::model_flags_set_0100, s.list, s.flags_addr());
    s.work_set(kStepWorkStill);
    s.stop();
    ground_set_idle_frames(g, ground_idle_frames(g) + 1);
}

}  // namespace
}  // namespace player_steps

// Standing: the stop from walking or running, the standing pose with its idle
// count, and the two fidget chains.
void func_801E6BCC_10B0C8C(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const Guest& g = s.g;
    s.work_set(kStepWorkGround);
    uint32_t r = s.result;
    switch (s.id()) {
        case kStepAnimWalk:
            s.blend(sym::field::walk_blend_request, 5);
            ground_damp(s, sym::field::stand_damping_walk);
            s.work_set(kStepWorkStill);
            break;
        case kStepAnimRun:
            s.blend(sym::field::run_blend_request, 5);
            ground_damp(s, sym::field::stand_damping_run);
            break;
        case kStepAnimStand: ground_standing(s); break;
        case kGroundAnimFidget:
            if (r != 0) {
                ground_set_idle_frames(g, 0);
                s.set(kGroundAnimFidgetHold, 0, kGroundFlagHold, 3.0f);
                s.apply();
            }
            break;
        case kGroundAnimFidgetHold:
            r = ground_fidget_end(s, r);
            if (r == 0) {
                ground_set_idle_frames(g, ground_idle_frames(g) + 1);
            } else {
                s.set(kGroundAnimFidgetEnd, 0, 0, 1.0f);
                s.apply();
            }
            break;
        case kGroundAnimFidgetEnd:
            if (r != 0) {
                ground_set_idle_frames(g, 0);
                s.set(kStepAnimStand, 0, 0, 1.0f);
                s.apply();
            }
            break;
        case kGroundAnimLook:
            s.work_clear(kStepWorkStill);
            s.stop();
            if (r != 0) {
                if ((s.flags() & kGroundFlagStopped) != 0) {
                    ground_set_idle_frames(g, 0);
                    s.blend(sym::field::field_offset_vector, 10);
                } else {
                    s.set(kGroundAnimLookHold, 0, 0x1100, 2.0f);
                    s.apply();
                }
            }
            break;
        case kGroundAnimLookHold:
            s.work_clear(kStepWorkStill);
            r = ground_fidget_end(s, r);
            if (r == 0) {
                ground_set_idle_frames(g, ground_idle_frames(g) + 1);
            } else {
                s.set(kGroundAnimLook, 27, 0x1002, 1.0f);
                s.apply();
            }
            s.stop();
            break;
        default:
            s.blend(sym::field::field_offset_vector, 5);
            ground_damp(s, sym::field::stand_damping_other);
            s.work_set(kStepWorkStill);
            break;
    }
}

// Walking below stick level 6.
void player_walk_slow_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    if (s.id() == kStepAnimWalkStart) {
        ground_walk_on(s);
    } else {
        s.blend(sym::field::walk_blend_request, 5);
        s.work_clear(kStepWorkStill);
    }
    ground_walk_velocity(s, 1.0, 9.0);
}

// Walking at stick level 6 to below 14.
void player_walk_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const bool walking = s.level() >= kGroundLevelWalk;
    switch (s.id()) {
        case kStepAnimWalk:
            ground_walk_on(s);
            if (walking) ground_walk_velocity_fast(s);
            break;
        case kStepAnimRun:
            s.blend(sym::field::run_blend_request, 4);
            s.work_clear(kStepWorkStill);
            if (walking) ground_walk_velocity_fast(s);
            break;
        case kStepAnimStand:
            s.blend(sym::field::walk_blend_request, 5);
            s.work_clear(kStepWorkStill);
            ground_walk_velocity(s, 3.0, 20.0);
            break;
        default:
            s.blend(sym::field::run_blend_request, 4);
            s.work_clear(kStepWorkStill);
            if (walking) ground_walk_velocity(s, 3.0, 20.0);
            break;
    }
}

// Running at stick level 14 and above: the speed closes a sixteenth of the
// way to (level - 1) / 6 each frame.
void player_run_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    if (s.id() != kStepAnimRun) {
        if (call(rdram, ctx, sym::model_flags_clear_0300, s.list, s.flags_addr()) != 0) return;
        s.set(kStepAnimRun, 0, 0x1000);
        s.apply();
        s.work_clear(kStepWorkStill);
    } else {
        ground_walk_on(s);
    }
    const float vx = s.vx(), vz = s.vz();
    const float speed = GuestCall(rdram, ctx).f12(vx * vx + vz * vz).call(sym::math_sqrtf).f0();
    const double target = (static_cast<double>(s.level()) - 1.0) / 6.0;
    const float eased = static_cast<float>(static_cast<double>(speed) + (target - static_cast<double>(speed)) * 0.0625);
    const float sin = s.sin(), cos = s.cos();
    s.velocity(eased * sin, eased * cos);
}

// The turn-back: the stop that starts it, then either the settle into the
// stopped pose or, with the stick held backward, the half turn.
void player_turn_back_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t backward = s.g.arg(4) & 0xFF;
    const Guest& g = s.g;
    switch (s.id()) {
        case kGroundAnimTurnBack:
            if (backward != 0) g.w8(sym::field::player_turn_back_latch, 1);
            if (s.result != 0) {
                const bool half_turn = g.u8(sym::field::player_turn_back_latch) != 0;
                s.set(half_turn ? kGroundAnimHalfTurn : kGroundAnimTurnBackStop, 0, 0);
                s.apply();
                g.w8(sym::field::player_turn_back_latch, 0);
            }
            break;
        case kGroundAnimTurnBackStop:
            if (s.result == 0) {
                g.w8(sym::field::player_turn_back_latch, 0);
            } else {
                s.blend(sym::field::field_offset_vector, 10);
                s.work_set(kStepWorkStill);
                s.stop();
            }
            break;
        default:
            s.set(kGroundAnimTurnBack, 0, 0);
            s.apply();
            s.stop();
            s.work_set(kStepWorkStill);
            g.w8(sym::field::player_turn_back_latch, 0);
            break;
    }
}

// The half turn: at its end the model faces the other way and walks on.
void player_turn_back_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    if (s.id() != kGroundAnimHalfTurn) {
        s.set(kGroundAnimHalfTurn, 0, 0);
        s.apply();
        s.stop();
        s.work_set(kStepWorkStill);
        return;
    }
    if (s.result == 0) return;
    s.set(kStepAnimWalkStart, 0, 0);
    s.apply();
    const uint32_t model = s.model();
    s.g.w16(model + free_control::kModelYaw, (s.yaw() + 0x1000) & 0x1FFF);
    s.animate();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801E6BCC_10B0C8C, 0x6A8),
    QV_FN(player_walk_slow_step, 0x268),
    QV_FN(player_walk_step, 0x4DC),
    QV_FN(player_run_step, 0x278),
    QV_FN(player_turn_back_step, 0x194),
    QV_FN(player_turn_back_finish, 0x108))
// clang-format on

}  // namespace game::field
