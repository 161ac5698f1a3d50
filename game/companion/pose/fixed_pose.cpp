// The fixed-spot pose: a watcher waits for the player to come, holding one of
// two poses, close to a fixed point; it then marks the player's status, and
// the field's free control hands the player over to a fixed camera shot, a
// placement at a fixed spot in the pose, and a hold of that pose for good.
#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::companion::pose {

namespace fixed_pose_detail {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kLivePtr = gs(0xDC), kPlayerObjectPtr = gs(0xE0), kCameraObjectPtr = gs(0xE8);
constexpr uint32_t kWatchEnabled = gs(0xF5);  // u8

// player_status_flags bits.
constexpr uint32_t kStatusTriggered = 0x4000, kStatusSlide = 0x0100;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24, kWork = 0x2C, kVelocity = 0x40, kStance = 0x54, kAnimation = 0x5C;
constexpr uint32_t kWorkHeld = 0xE0;
constexpr uint32_t kPlacedStance = 0x181;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kX = 0x04, kY = 0x08, kZ = 0x0C, kYaw = 0x12;
constexpr uint32_t kCameraStep = 0x24;  // f32 of the camera's record

// model_animation: the current animation record.
constexpr uint32_t kAnimId = 0x1C, kAnimFrame = 0x20, kAnimRate = 0x24;
constexpr uint32_t kPoseId = 0x1680015, kOtherPoseId = 0x1680017;

// The trigger point (its y comes with the overlay's data) and the radius.
constexpr float kTriggerX = 37.0f, kTriggerZ = 308.0f;
constexpr double kTriggerRadius = 5.0;

// The camera shot.
constexpr uint32_t kShotNumber = 540, kShotMode = 0, kShotFlag = 1;
constexpr float kShotCut = 1.0f, kShotLast = 0.0f, kShotView = 35.0f;
constexpr uint32_t kShotKeep = 0xFFFFFFFF;
constexpr uint32_t kShotSound = 8;

// The spot (its y comes with the overlay's data) and the yaw of the pose.
constexpr float kSpotX = 34.0f, kSpotZ = 308.0f;
constexpr uint32_t kPoseYaw = 0x1E;

uint32_t model_of(const Guest& g, uint32_t object) { return g.u32(object + kObjectModel); }
uint32_t player_model(const Guest& g) { return model_of(g, g.u32(kPlayerObjectPtr)); }
uint32_t camera_model(const Guest& g) { return model_of(g, g.u32(kCameraObjectPtr)); }

}  // namespace fixed_pose_detail

// (watcher process, list) Once the player, holding one of the two poses, is
// within reach of the trigger point, marks the status for the field's free
// control, puts the field camera back to its first mode and ends the watcher.
void fixed_pose_watch(uint8_t* rdram, MipsContext* ctx) {
    using namespace fixed_pose_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t live = g.u32(kLivePtr);
    if (live == 0 || g.u32(live + kFirstObject) == 0 || g.u8(kWatchEnabled) == 0) return;
    const uint32_t id = g.u32(g.u32(live + kAnimation) + kAnimId);
    if (id != kPoseId && id != kOtherPoseId) return;

    const uint32_t model = player_model(g);
    const float dx = g.f32(model + kX) - kTriggerX;
    const float dy = g.f32(model + kY) - g.F(sym::companion::fixed_pose_trigger_y);
    const float dz = g.f32(model + kZ) - kTriggerZ;
    const float d = GuestCall(rdram, ctx).f12(dx * dx + dy * dy + dz * dz).call(sym::math_sqrtf).f0();
    if (!(static_cast<double>(d) < kTriggerRadius)) return;

    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusTriggered);
    call(rdram, ctx, sym::common::camera_mode_set, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// (player process, list) Asks for the fixed camera shot every frame until the
// camera is free; then plays the sound, hides the status gauge and places the
// player.
void fixed_pose_shot(uint8_t* rdram, MipsContext* ctx) {
    using namespace fixed_pose_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestCall c(rdram, ctx);
    c.a(0, sym::companion::fixed_pose_shot_tag).a(1, kShotNumber).a(2, process).a(3, kShotMode);
    c.stack(4, kShotFlag).stackf(5, kShotCut);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, g.u32(sym::companion::fixed_pose_eye + 4 * i));
    c.stackf(9, kShotCut);
    for (uint32_t i = 0; i < 3; i++) c.stack(10 + i, g.u32(sym::companion::fixed_pose_look + 4 * i));
    c.stackf(13, kShotLast).stackf(14, kShotView).stack(15, kShotKeep).stack(16, kShotKeep);
    if (c.call(sym::camera_set_shot).v0() != 0) return;

    call(rdram, ctx, sym::sound_play, kShotSound);
    call(rdram, ctx, sym::field::field_status_gauge_disable);
    call(rdram, ctx, sym::process_goto, process, sym::companion::fixed_pose_place);
}

// (player process, list) One frame: puts the player, still, at the spot in
// the pose and facing its way, and steadies the camera.
void fixed_pose_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace fixed_pose_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.w32(process + kWork, g.u32(process + kWork) | kWorkHeld);

    const uint32_t model = player_model(g);
    g.wf32(model + kX, kSpotX);
    g.wf32(model + kY, g.F(sym::companion::fixed_pose_place_y));
    g.wf32(model + kZ, kSpotZ);
    const uint32_t live = g.u32(kLivePtr);
    g.wf32(live + kVelocity + 8, 0.0f);
    g.wf32(live + kVelocity + 4, 0.0f);
    g.wf32(live + kVelocity, 0.0f);

    const uint32_t animation = g.u32(process + kAnimation);
    g.w32(animation + kAnimId, kPoseId);
    g.w32(animation + kAnimFrame, 0);  // frame and mode bits
    g.wf32(animation + kAnimRate, 1.0f);
    GuestCall parts(rdram, ctx);
    parts.a(0, list).a(1, g.u32(animation + kAnimId)).a(2, g.u32(animation + kAnimFrame));
    parts.a(3, g.u32(animation + kAnimRate)).call(sym::model_set_parts_vec3_18);

    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & ~kStatusSlide);
    g.w16(model + kYaw, kPoseYaw);
    g.w32(process + kStance, kPlacedStance);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    call(rdram, ctx, sym::model_animate, list, animation);
    g.wf32(camera_model(g) + kCameraStep, 1.0f);
    call(rdram, ctx, sym::process_goto, process, sym::companion::fixed_pose_hold);
}

// (player process, list) Every frame: keeps the camera steady and the player
// facing the pose's way while the field's animation step carries the pose on.
void fixed_pose_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace fixed_pose_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.wf32(camera_model(g) + kCameraStep, 1.0f);
    g.w16(player_model(g) + kYaw, kPoseYaw);
    const uint32_t animation = g.u32(process + kAnimation);
    const uint32_t ended = call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF;
    GuestCall step(rdram, ctx);
    step.a(0, process).a(1, list).a(2, animation).a(3, ended).stack(4, 1);
    step.call(sym::field::func_801E95D4_10B3694);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(fixed_pose_watch, 0x110),
    QV_FN(fixed_pose_shot, 0xE4),
    QV_FN(fixed_pose_place, 0x144),
    QV_FN(fixed_pose_hold, 0x80))
// clang-format on

}  // namespace game::companion::pose
