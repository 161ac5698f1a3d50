// The player's aiming mode: while R is held the player stands, turns with the
// stick's horizontal axis, tilts between the level, up and down poses with
// its vertical axis and shoots with A or Z. The pose shown is read back from
// the animation id; a sub-state records a blend between poses in progress.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kAimAnimRaise = 0x1680048;
constexpr uint32_t kAimAnimLevel = 0x1680049, kAimAnimUp = 0x168004A, kAimAnimDown = 0x168004B;
constexpr uint32_t kAimFlagHold = 0x0001, kAimFlagBackwards = 0x0002;
constexpr uint32_t kAimRaiseVariantFrame = 3, kAimFireFrame = 2;
constexpr uint32_t kAimVariantArmed = 2, kAimVariantPlain = 0;
constexpr uint32_t kAimSoundLower = 0x6C1, kAimSoundRaise = 0x505;
constexpr uint32_t kAimBlendFrames = 4, kAimExitFrames = 3, kAimEnterFrames = 5;
constexpr uint32_t kAimFloorLost = 0x60;
// game_state: the sign of the vertical stick.
constexpr uint32_t kAimStickSign = 0x19;
// aim_substate values.
constexpr uint32_t kAimToLevel = 1, kAimToUp = 2, kAimToDown = 3, kAimToExit = 4;

// The aiming frame: the step's helpers over the process and its animation.
struct AimFrame {
    PlayerStep s;
    float sx, sy;
    uint32_t pad;
};

uint32_t aim_pose_request(uint32_t id) {
    if (id == kAimAnimUp) return sym::field::aim_up_request;
    if (id == kAimAnimDown) return sym::field::aim_down_request;
    return sym::field::aim_level_request;
}
// The pose the stick points at: up above 3.0, down below -3.0.
uint32_t aim_stick_pose(float sy) {
    if (static_cast<double>(sy) > 3.0) return kAimAnimUp;
    if (static_cast<double>(sy) < -3.0) return kAimAnimDown;
    return kAimAnimLevel;
}
uint32_t aim_substate_toward(uint32_t pose) {
    if (pose == kAimAnimUp) return kAimToUp;
    if (pose == kAimAnimDown) return kAimToDown;
    return kAimToLevel;
}

void aim_variant(const PlayerStep& s, uint32_t variant) {
    call(s.rdram, s.ctx, sym::fighter_part_meshes_set, s.process, s.list, variant);
}
// Puts the 12-byte request at `request` on the model at once.
void aim_put(const PlayerStep& s, uint32_t request) {
    call(s.rdram, s.ctx, sym::model_set_parts_vec3_18, s.list, s.g.u32(request), s.g.u32(request + 4),
         s.g.u32(request + 8));
}
void aim_release_hold(const PlayerStep& s) {
    call(s.rdram, s.ctx, sym::model_flags_clear_0001, s.list, s.flags_addr());
}
// Back to free control with the request at `request` run in for two frames.
void aim_leave_with(const PlayerStep& s, uint32_t request) {
    aim_put(s, request);
    s.animate();
    s.animate();
    call(s.rdram, s.ctx, sym::process_goto, s.process, sym::field::func_801E5010_10AF0D0);
}
void aim_leave(const PlayerStep& s, uint32_t handler) {
    aim_variant(s, kAimVariantPlain);
    call(s.rdram, s.ctx, sym::model_blend_reset, s.list, s.anim);
    call(s.rdram, s.ctx, sym::process_goto, s.process, handler);
}
bool aim_r_held(const AimFrame& f) { return (f.s.g.u16(f.pad + free_control::kPadHeld) & free_control::kButtonR) != 0; }

// No floor within 5 below: the fall starts and free control takes over.
void aim_fall(const PlayerStep& s) {
    s.work_set(kAimFloorLost);
    s.set(kStepAnimFall, 0, kAimFlagHold);
    s.apply();
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.live_word_air();
    s.status_set(free_control::kStatusAir | free_control::kStatusFall);
    aim_variant(s, kAimVariantPlain);
    call(s.rdram, s.ctx, sym::process_goto, s.process, sym::field::func_801E5010_10AF0D0);
}

void aim_raise(const AimFrame& f) {
    const PlayerStep& s = f.s;
    if (!aim_r_held(f)) {
        s.g.w16(s.flags_addr(), s.flags() | kAimFlagBackwards);
        s.apply();
    }
    if (s.frame() == kAimRaiseVariantFrame) {
        if ((s.flags() & kAimFlagBackwards) == 0) {
            aim_variant(s, kAimVariantArmed);
        } else {
            aim_variant(s, kAimVariantPlain);
            call(s.rdram, s.ctx, sym::sound_play, kAimSoundLower);
        }
    }
    if (s.animate() == 0) return;
    if ((s.flags() & kAimFlagBackwards) == 0) {
        s.g.w8(sym::field::aim_substate, 0);
        s.blend(aim_pose_request(aim_stick_pose(f.sy)), kAimBlendFrames);
    } else {
        aim_leave_with(s, sym::field::field_offset_vector);
    }
}

// A held pose: R released leaves the mode, the stick may start a blend to
// another pose; true when the frame goes on to the shot.
bool aim_hold(const AimFrame& f, uint32_t pose) {
    const PlayerStep& s = f.s;
    if (!aim_r_held(f)) {
        if (static_cast<double>(f.sy * f.sy + f.sx * f.sx) > 10.0) {
            aim_variant(s, kAimVariantPlain);
            aim_leave_with(s, sym::field::run_blend_request);
        } else {
            aim_release_hold(s);
            s.g.w8(sym::field::aim_substate, kAimToExit);
            s.blend(sym::field::aim_exit_request, kAimExitFrames);
        }
        return false;
    }
    GuestCall(s.rdram, s.ctx).f12(f.sx).call(sym::field::player_turn_by_stick);
    const uint32_t target = aim_stick_pose(f.sy);
    if (target == pose) return true;
    aim_release_hold(s);
    s.g.w8(sym::field::aim_substate, aim_substate_toward(target));
    s.blend(aim_pose_request(target), kAimBlendFrames);
    return false;
}

void aim_shoot(const AimFrame& f, uint32_t pose) {
    const PlayerStep& s = f.s;
    if ((s.g.u16(f.pad + free_control::kPadPressed) & (free_control::kButtonA | free_control::kButtonZ)) != 0) {
        aim_release_hold(s);
    }
    if (s.animate() != 0) {
        aim_put(s, aim_pose_request(pose));
    } else if (s.frame() == kAimFireFrame) {
        call(s.rdram, s.ctx, sym::field::player_aim_fire, pose - kAimAnimLevel);
    }
}

// A blend between poses in progress.
void aim_blend(const PlayerStep& s, uint32_t pose, uint32_t substate) {
    uint32_t target = 0, frames = kAimBlendFrames;
    if (substate == kAimToLevel && pose != kAimAnimLevel) target = sym::field::aim_level_request;
    if (substate == kAimToUp && pose != kAimAnimUp) target = sym::field::aim_up_request;
    if (substate == kAimToDown && pose != kAimAnimDown) target = sym::field::aim_down_request;
    if (substate == kAimToExit) {
        target = sym::field::aim_exit_request;
        frames = kAimExitFrames;
    }
    if (target == 0) return;
    if (s.blend(target, frames) != 0) s.g.w8(sym::field::aim_substate, 0);
}

void aim_enter(const PlayerStep& s, uint32_t id) {
    s.work_set(kAimFloorLost);
    s.work_clear(kStepWorkStill);
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
    const uint32_t model = s.model();
    const uint32_t x = s.g.u32(model + free_control::kModelX);
    const uint32_t y = s.g.u32(model + free_control::kModelY);
    const uint32_t z = s.g.u32(model + free_control::kModelZ);
    uint32_t volume = 0;
    if (id == kStepAnimStand) {
        aim_put(s, sym::field::aim_enter_request);
        volume = s.g.u32(sym::field::aim_sound_volume_standing);
    } else if (s.blend(sym::field::aim_enter_request, kAimEnterFrames) != 0) {
        volume = s.g.u32(sym::field::aim_sound_volume_blend);
    } else {
        return;
    }
    GuestCall c(s.rdram, s.ctx);
    c.a(0, x).a(1, y).a(2, z).a(3, kAimSoundRaise).stack(4, volume).call(sym::common::sound_play_at);
}

}  // namespace
}  // namespace player_steps

void player_turn_by_stick(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    Guest g(rdram, ctx);
    const double v = g.f12();
    const uint32_t yaw = free_control::player_model(g) + free_control::kModelYaw;
    if (v > 1.0) {
        g.w16(yaw, g.s16(yaw) - (v > 3.0 ? 0x50 : v > 2.0 ? 0x3C : 0x28));
    } else if (v < -1.0) {
        g.w16(yaw, g.s16(yaw) + (v < -3.0 ? 0x50 : v < -2.0 ? 0x3C : 0x28));
    }
    g.w16(yaw, g.s16(yaw) & 0x1FFF);
}

void player_aim_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    AimFrame f{PlayerStep(rdram, ctx), 0.0f, 0.0f, 0};
    PlayerStep& s = f.s;
    s.anim = s.g.u32(s.process + free_control::kAnimation);
    s.result = 0;
    const Guest& g = s.g;
    f.pad = g.u32(g.u32(gs(free_control::kLivePtr)) + free_control::kPadPtr);
    f.sx = static_cast<float>(static_cast<double>(g.s16(f.pad + free_control::kPadStickX)) / 20.0);
    f.sy = static_cast<float>(static_cast<double>(g.s16(f.pad + free_control::kPadStickY)) / 20.0 *
                              static_cast<double>(g.s8(gs(kAimStickSign))));
    const uint32_t status = s.status();
    if ((status & free_control::kStatusHit) != 0) {
        aim_leave(s, sym::companion::func_80379970_1302F80);
        return;
    }
    if (g.u16(gs(free_control::kControlRequest)) != 0) {
        aim_leave(s, sym::field::func_801E5010_10AF0D0);
        return;
    }
    if ((status & free_control::kStatusImmune) != 0) {
        const int32_t left = g.s16(sym::field::player_status_timer) - 1;
        g.w16(sym::field::player_status_timer, static_cast<uint32_t>(left));
        if (static_cast<int16_t>(left) <= 0) {
            g.w16(gs(free_control::kStatusFlags), status & ~free_control::kStatusImmune);
            g.w16(sym::field::player_status_timer, 0);
        }
    } else {
        g.w16(sym::field::player_status_timer, 0);
    }

    const uint32_t model = s.model();
    const float x = g.f32(model + free_control::kModelX);
    const float y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);
    if (free_control::probe(rdram, ctx, x, y, z, x, static_cast<float>(static_cast<double>(y) - 5.0), z) == 0 &&
        !s.on_ground()) {
        aim_fall(s);
        return;
    }

    s.status_set(free_control::kStatusIdle);
    const uint32_t id = s.id();
    if (id == kAimAnimRaise) {
        aim_raise(f);
    } else if (id == kAimAnimLevel || id == kAimAnimUp || id == kAimAnimDown) {
        const uint32_t substate = g.u8(sym::field::aim_substate);
        if (substate != 0) {
            aim_blend(s, id, substate);
        } else if ((s.flags() & kAimFlagHold) == 0 || aim_hold(f, id)) {
            aim_shoot(f, id);
        }
    } else {
        aim_enter(s, id);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_turn_by_stick, 0x16C),
    QV_FN(player_aim_update, 0x1150))
// clang-format on

}  // namespace game::field
