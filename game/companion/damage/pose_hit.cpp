// The short ends of field damage: the flinch of a player hit while holding a
// pose (back to the pose, or a collapse when the gauge runs out), the fall out
// of the field, and the game over that holds a camera shot on the player and
// then asks for the game-over scene.
#include "damage.h"

namespace game::companion::damage {

namespace pose_hit_detail {

// The reaction and the return to the pose.
constexpr uint32_t kPoseReactedId = 0x1680037;
constexpr uint32_t kPoseHeldId = 0x1680017;
constexpr uint32_t kCollapseId = 0x1680038;
constexpr float kCollapseRate = 8.0f;
constexpr uint32_t kPoseMirrored = 0x10;
constexpr uint32_t kReactFrames = 5, kReactStrongFrames = 15, kReturnFrames = 15;
// field_pose_hit_poses: the reaction by field_hit_pose_flag, then the return
// to the pose by the mirrored bit.
constexpr uint32_t kReactPose = 0, kReactPoseFlagged = 12, kReturnPose = 24, kReturnPoseMirrored = 36;

constexpr uint32_t kGuardFrames = 90;
constexpr uint32_t kGameOverSound = 10;
constexpr uint32_t kFalloutSoundKind = 6;

// The camera shots, by call-site number.
constexpr uint32_t kFalloutStartShot = 878, kFalloutEndShot = 897, kGameOverShot = 924;
// A scene whose camera the fall-out and game over leave alone.
constexpr uint32_t kSceneOwnCamera = 56;

// The game over: frames held before the scene request, and the request.
constexpr uint32_t kGameOverFrames = 21;
constexpr uint32_t kGameOverAnimFlags = 0x0100;
constexpr uint32_t kEngineWord = sym::system_work + 0xA6;
constexpr uint32_t kSceneKind = 8, kGameOverScene = 117, kFadeIn = 4, kFadeOut = 4;

// hit_amount_descriptor's process.
constexpr uint32_t kAmountValue = 0x94, kAmountByteA = 0x96, kAmountByteB = 0x97;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// A cut of the camera from where it stands toward the point the player is
// moving to; not taken in the scene that keeps its own camera.
void player_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t tag, uint32_t number) {
    Guest g(rdram, ctx);
    if (g.u16(gs(kScene)) == kSceneOwnCamera) return;
    const uint32_t camera = g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel);
    const uint32_t model = player_model(g);
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, number).a(2, process).a(3, 0);
    c.stack(4, 1).stackf(5, 10.0f);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, g.u32(camera + kCameraEye + 4 * i));
    c.stackf(9, 10.0f);
    for (uint32_t i = 0; i < 3; i++) {
        c.stackf(10 + i, g.f32(model + kModelX + 4 * i) + g.f32(process + kVelocity + 4 * i));
    }
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

void enter_game_over(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    g.w8(sym::companion::field_game_over_timer, 0);
    call(rdram, ctx, sym::sound_play, kGameOverSound);
    go(rdram, ctx, process, sym::companion::field_game_over);
}

}  // namespace pose_hit_detail

// (process, list) A hit while holding a pose: the flinch, rumbling every
// frame, harder for a blow above a share of the gauge; once flinched, the
// amount is shown and taken, and the player returns to the pose or, with the
// gauge empty, collapses.
void field_pose_hit_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);

    const int32_t amount = g.s16(sym::companion::field_damage_amount);
    const bool strong = static_cast<double>(amount) >
                        static_cast<double>(g.u16(kGaugeMax)) * g.D(sym::companion::field_pose_heavy_fraction);
    if (strong) {
        call(rdram, ctx, sym::rumble_timed, 0, 7, 6);
    } else {
        call(rdram, ctx, sym::rumble_timed, 0, 3, 5);
    }
    const uint32_t pose = g.u8(sym::companion::field_hit_pose_flag) == 0 ? kReactPose : kReactPoseFlagged;
    blend_to(rdram, ctx, list, animation, sym::companion::field_pose_hit_poses + pose,
             strong ? kReactStrongFrames : kReactFrames);
    if (g.u32(animation + kAnimId) != kPoseReactedId) return;

    const uint32_t shown = call(rdram, ctx, sym::process_create_child, process, sym::field::hit_amount_descriptor);
    if (shown != 0) {
        g.w8(shown + kAmountByteA, 0);
        g.w8(shown + kAmountByteB, 0);
        g.w16(shown + kAmountValue, static_cast<uint32_t>(amount));
    }
    const int32_t now = g.u16(kGaugeNow);
    if (amount < now) {
        g.w16(kGaugeNow, static_cast<uint32_t>(now - amount));
        go(rdram, ctx, process, sym::companion::field_pose_hit_recover);
        return;
    }
    g.w32(animation + kAnimId, kCollapseId);
    g.w16(animation + kAnimFrame, 0);
    g.w16(animation + kAnimFlags, (g.u16(animation + kAnimFlags) & kPoseMirrored) != 0 ? kPoseMirrored : 0);
    g.wf32(animation + kAnimRate, kCollapseRate);
    start_on_parts(rdram, ctx, list, animation);
    g.w16(kGaugeNow, 0);
    go(rdram, ctx, process, sym::companion::field_pose_hit_collapse);
}

// (process, list) Blends back to the held pose; once there, free control
// with a long guard against the next hit.
void field_pose_hit_recover(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t pose = (g.u16(animation + kAnimFlags) & kPoseMirrored) != 0 ? kReturnPoseMirrored : kReturnPose;
    blend_to(rdram, ctx, list, animation, sym::companion::field_pose_hit_poses + pose, kReturnFrames);
    if (g.u32(animation + kAnimId) != kPoseHeldId) return;
    g.w32(process + kWork, g.u32(process + kWork) | kWorkFree | kWorkDrawn | kWorkMoved);
    g.w16(sym::field::player_status_timer, kGuardFrames);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusGuard);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & ~kStatusHit);
    go(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

// (process, list) The collapse; at its end, the game over.
void field_pose_hit_collapse(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if ((call(rdram, ctx, sym::model_animate, list, animation_of(g, process)) & 0xFFFF) == 0) return;
    enter_game_over(rdram, ctx, process);
}

// (process, list) Fallen out of the field: the camera turns after the player
// and the fall cry sounds.
void field_fallout_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::companion::field_game_over_timer, 0);
    player_shot(rdram, ctx, process, sym::companion::field_fallout_start_shot_tag, kFalloutStartShot);
    call(rdram, ctx, sym::common::actor_step_sound_play, process, kFalloutSoundKind);
    go(rdram, ctx, process, sym::companion::field_fallout_end);
}

// (process, list) One more frame of the fall, then the game over.
void field_fallout_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::model_animate, list, animation_of(g, process));
    player_shot(rdram, ctx, process, sym::companion::field_fallout_end_shot_tag, kFalloutEndShot);
    enter_game_over(rdram, ctx, process);
}

// (process, list) Holds the camera on the player; on the 22nd frame stops the
// animation, asks for the game-over scene and leaves the player idle.
void field_game_over(uint8_t* rdram, MipsContext* ctx) {
    using namespace pose_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    player_shot(rdram, ctx, process, sym::companion::field_game_over_shot_tag, kGameOverShot);
    const uint32_t t = g.u8(sym::companion::field_game_over_timer);
    g.w8(sym::companion::field_game_over_timer, t + 1);
    if (t < kGameOverFrames) return;
    g.w16(animation + kAnimFlags, kGameOverAnimFlags);
    start_on_parts(rdram, ctx, list, animation);
    g.w16(kEngineWord, 0);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    GuestCall c(rdram, ctx);
    c.a(0, kSceneKind).a(1, kGameOverScene).a(2, kFadeIn).a(3, kFadeOut).stack(4, 0);
    c.call(sym::func_8012FE50_1028620);
    go(rdram, ctx, process, sym::companion::func_8037B9E4_1304FF4);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(field_pose_hit_react, 0x2A4),
    QV_FN(field_pose_hit_recover, 0x118),
    QV_FN(field_pose_hit_collapse, 0x50),
    QV_FN(field_fallout_start, 0x10C),
    QV_FN(field_fallout_end, 0x114),
    QV_FN(field_game_over, 0x178))
// clang-format on

}  // namespace game::companion::damage
