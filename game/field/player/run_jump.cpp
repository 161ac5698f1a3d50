// The jump from walking or running: the take-off, the flight with its ledge
// grab, wall bounce and descent count, the landing and the hop out of it.
#include "ledge_grab.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kRunJumpAnimAir = 0x168004C, kRunJumpAnimLanding = 0x168004D, kRunJumpAnimHop = 0x168004E;
constexpr uint32_t kRunJumpStatusAir = 0x0008, kRunJumpLandingMask = 0xFDF7;
constexpr uint32_t kRunJumpFlagMirrored = 0x10;
// The frames of the take-off and from which the descent is counted.
constexpr uint32_t kRunJumpFlagsFrame = 2, kRunJumpLandingFrame = 5, kRunJumpDescentFrame = 14;
constexpr uint32_t kRunJumpHardLanding = 20;
// game_state +0xEC4: bit 0x20 cuts the jump into a fall.
constexpr uint32_t kRunJumpCutWord = 0xEC4, kRunJumpCutBit = 0x20;
constexpr uint32_t kRunJumpRestingHalf = 0xEFE;
// Wall attributes the flight passes without a bounce.
constexpr uint32_t kRunJumpPassA = 0x0D, kRunJumpPassB = 0x0E, kRunJumpPassC = 0x21;
constexpr uint32_t kRunJumpPose = 0x3F;
constexpr float kRunJumpHopLevel = 6.0f;

void run_jump_zero_velocity(const PlayerStep& s) {
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
}

// Along the facing at 2.5 a frame, off the ground.
void run_jump_hop_velocity(const PlayerStep& s) {
    s.work_clear(kStepWorkStill);
    s.work_set(kStepWorkHop);
    const float sin = s.sin(), cos = s.cos();
    s.velocity(static_cast<float>(static_cast<double>(sin) * 2.5), static_cast<float>(static_cast<double>(cos) * 2.5));
}

void run_jump_air(const PlayerStep& s) {
    const Guest& g = s.g;
    const uint32_t frame = s.frame();
    const uint32_t kind = g.u8(sym::field::run_jump_kind);
    if (frame == kRunJumpFlagsFrame) {
        s.work_clear(kStepWorkStill);
        s.work_set(kStepWorkGround);
        s.status_set(kRunJumpStatusAir);
        const uint8_t poses[] = {4, 10, 11};
        if (kind < 3) g.w8(s.process + kRunJumpPose, poses[kind]);
    }
    if ((g.u32(gs(kRunJumpCutWord)) & kRunJumpCutBit) != 0) {
        s.set(kStepAnimFall, 0, 0);
        s.apply();
        s.work_clear(kStepWorkStill);
        s.work_set(kStepWorkGround);
        run_jump_zero_velocity(s);
        s.live_word_air();
        s.status_set(kRunJumpStatusAir);
        return;
    }
    if (frame < kRunJumpLandingFrame) return;

    if (s.on_ground()) {
        if (g.u8(gs(free_control::kFloorType)) == kStepFloorSlide) {
            landing_on_slide(s);
            return;
        }
        g.w32(sym::field::run_jump_hop_count, 0);
        if (g.u16(sym::field::jump_fall_frames) >= kRunJumpHardLanding) s.rumble(3, 6);
        run_jump_zero_velocity(s);
        s.set(kRunJumpAnimLanding, 0, 0, 1.0f);
        s.apply();
        s.animate();
        s.live_word(g.u16(gs(kRunJumpRestingHalf)));
        if (kind == 2) {
            s.work_clear(kStepWorkStill);
        } else {
            s.work_set(kStepWorkStill);
        }
        return;
    }

    if ((s.status() & kRunJumpStatusAir) != 0 && ledge_grab_check(s, kLedgeRunJump) != LedgeOutcome::NoLedge) return;

    // A wall ahead bounces the player back.
    const uint32_t model = s.model();
    const float x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);
    const float sin = s.sin(), cos = s.cos();
    if (free_control::probe(s.rdram, s.ctx, x, y, z, static_cast<float>(static_cast<double>(x) + 5.0 * sin), y,
                            static_cast<float>(static_cast<double>(z) + 5.0 * cos)) != 0) {
        const uint32_t wall = g.u8(gs(free_control::kProbeAttribute));
        if (wall != kRunJumpPassA && wall != kRunJumpPassB && wall != kRunJumpPassC) {
            s.set(kStepAnimWallBounce, 0, 0);
            s.apply();
            s.velocity(static_cast<float>(static_cast<double>(s.vx()) / -8.0),
                       static_cast<float>(static_cast<double>(s.vz()) / -8.0));
            return;
        }
    }

    if (frame >= kRunJumpDescentFrame) g.w16(sym::field::jump_fall_frames, g.u16(sym::field::jump_fall_frames) + 1);
    if ((g.u32(s.process + free_control::kWork30) & kStepAirDamping) != 0) {
        const double k = g.D(sym::field::run_jump_air_factor);
        s.velocity(static_cast<float>(k * static_cast<double>(s.vx())),
                   static_cast<float>(k * static_cast<double>(s.vz())));
    }
}

void run_jump_landing(const PlayerStep& s) {
    const Guest& g = s.g;
    s.status_mask(kRunJumpLandingMask);
    if (s.result == 0) return;

    float stick_x = 0, stick_y = 0;
    stick_units(g, g.u32(s.process + free_control::kPadPtr), stick_x, stick_y);
    const uint32_t base = jump_heading(g);
    GuestCall(s.rdram, s.ctx).f12(stick_x).f14(stick_y).call(sym::angle_atan2);
    const uint32_t stick = GuestCall(s.rdram, s.ctx).f12(stick_x).f14(stick_y).call(sym::angle_atan2).v0();
    const int32_t e = static_cast<int32_t>(base + stick) - s.yaw();
    const int32_t d = (e & 0x1000) != 0 ? (e & 0x1FFF) - 0x2000 : (e & 0x1FFF);

    if (static_cast<double>(s.level()) > kRunJumpHopLevel && d > -0x800 && d < 0x800 &&
        g.u32(sym::field::run_jump_hop_count) == 0) {
        s.set(kRunJumpAnimHop, 0, 0, 1.0f);
        s.apply();
        s.animate();
        run_jump_hop_velocity(s);
        return;
    }
    s.blend(sym::field::field_offset_vector, 6);
    const uint32_t n = g.u32(sym::field::run_jump_hop_count);
    g.w32(sym::field::run_jump_hop_count, n + 1);
    if (n != 0) {
        s.work_set(kStepWorkStill);
        s.stop();
        return;
    }
    s.work_clear(kStepWorkStill);
    s.work_set(kStepWorkHop);
    const uint32_t kind = g.u8(sym::field::run_jump_kind);
    if (kind > 2) return;
    const float sin = s.sin(), cos = s.cos();
    if (kind == 0) {
        s.velocity(static_cast<float>(static_cast<double>(sin) + static_cast<double>(sin)),
                   static_cast<float>(static_cast<double>(cos) + static_cast<double>(cos)));
    } else {
        s.velocity(sin, cos);
    }
}

// The take-off from the walk or run animation: its frame decides whether the
// jump is mirrored, its id the kind of jump.
void run_jump_take_off(const PlayerStep& s) {
    const Guest& g = s.g;
    call(s.rdram, s.ctx, sym::model_blend_reset, s.list, s.anim);
    const uint32_t f = s.frame();
    uint32_t flags = 0;
    switch (s.id()) {
        case kStepAnimWalk:
            flags = f >= 10 && f <= 21 ? kRunJumpFlagMirrored : 0;
            g.w8(sym::field::run_jump_kind, 1);
            break;
        case kStepAnimRun:
            flags = f >= 10 ? kRunJumpFlagMirrored : 0;
            g.w8(sym::field::run_jump_kind, 0);
            call(s.rdram, s.ctx, sym::common::actor_step_sound_play, s.process, 0);
            break;
        default:
            flags = f >= 11 && f <= 28 ? kRunJumpFlagMirrored : 0;
            g.w8(sym::field::run_jump_kind, 2);
            break;
    }
    s.set(kRunJumpAnimAir, 1, flags, 1.0f);
    s.apply();
    s.work_set(kStepWorkStill);
    s.work_clear(kStepWorkGround);
    s.stop();
}

}  // namespace
}  // namespace player_steps

void field_player_run_jump(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    switch (s.id()) {
        case kRunJumpAnimAir: run_jump_air(s); break;
        case kRunJumpAnimLanding: run_jump_landing(s); break;
        case kRunJumpAnimHop:
            if (s.result == 0) return;
            s.set(kStepAnimRun, 1, 0, 1.0f);
            s.apply();
            run_jump_hop_velocity(s);
            break;
        default: run_jump_take_off(s); break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_player_run_jump, 0xFA0))
// clang-format on

}  // namespace game::field
