// The side battle camera: it watches the two fighters from the side. Before
// the fight it turns at 48 a frame until it faces them at a right angle to
// their line (raising the aligned flag the battle flow waits for); then the
// look-at drifts toward their middle, the yaw eases toward the side direction
// and the control heading follows it.
#include "battle_camera.h"

namespace game::main::side_camera {

using namespace camera;
using namespace camera::battle;

namespace {

constexpr uint32_t kState = sym::side_camera_state;
// The side direction is the fighters' line turned by -0x800.
constexpr int32_t kSideOffset = 0x800;
// The separation readout: text slot 8 at (20, 110).
constexpr uint32_t kReadoutSlot = 8, kReadoutX = 20, kReadoutY = 110;

constexpr BattleCamera kSideCamera = {
    kState,
    sym::side_camera_saved_look,
    sym::side_camera_align,
    sym::side_camera_update,
    kSideOffset,
    0.5,
    sym::side_camera_align_factor,
    sym::side_camera_align_eye_height,
    sym::collision_probe_any,
    false,
    nullptr,
};

// The separation with one decimal in the text slot.
void print_separation(uint8_t* rdram, MipsContext* ctx, float separation) {
    GuestCall c(rdram, ctx);
    c.a(0, kReadoutSlot).a(1, kReadoutX).a(2, kReadoutY).a(3, sym::side_camera_readout_format);
    c.stack(4, static_cast<uint32_t>(trunc_to_s32(separation)));
    c.stack(5, static_cast<uint32_t>(trunc_to_s32(separation * 10.0) % 10));
    c.call(sym::text_slot_printf);
}

}  // namespace

// (process, object list) Makes the camera, frames the fighters (or the
// area's entry) and hands over to the alignment before the battle starts,
// else to the follow handler.
void side_camera_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    // Without a free display object there is no camera: the start is tried
    // again next frame.
    if (call(rdram, ctx, sym::object_create, process, sym::side_camera_object_descriptor) == 0) return;
    bind_camera(g, process);
    sample_at_start(rdram, ctx, kState);
    frame_samples(rdram, ctx, kState);
    start_hand_over_by_phase(rdram, ctx, process, kSideCamera);
}

// (process, object list) Before the fight: the look-at between the fighters
// and the yaw turned by 48 a frame toward the side direction; once within 48
// of it, the aligned flag and the follow handler.
void side_camera_align(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    align_frame(rdram, ctx, g.a0(), kSideCamera);
}

// (process, object list) The fight: the look-at drifts toward the fighters'
// middle, the yaw eases by a sixteenth of its gap to the side direction, and
// the control heading follows the yaw.
void side_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!follow_frame_begins(rdram, ctx, process, kSideCamera)) return;
    if (g.u8(kOpponentSide) != 0) copy3(g, kState + kOpponentSample, opponent_position(g));
    if (gate_closed(g, sym::side_camera_idle_frames)) return;
    const FollowFrame f = follow_look(rdram, ctx, kSideCamera, true);
    const Pair& pair = f.pair;
    const Vec3& look = f.look;
    print_separation(rdram, ctx, pair.separation);
    const float distance = fighters_distance(pair.separation, 0.5, g.D(sym::side_camera_far_factor));

    const int32_t target = static_cast<int32_t>((pair.direction - kSideOffset) & 0x1FFF);
    const int32_t yaw0 = g.s16(kState + kYaw);
    const int32_t yaw = (yaw0 + signed13(target - yaw0) / 16) & 0x1FFF;
    const Vec3 eye = eye_behind(rdram, ctx, look, distance, yaw, pair.my, g.D(sym::side_camera_far_eye_height));
    store3(g, view_record(g) + kEye, eye);
    g.w16(kControlHeading, static_cast<uint32_t>(yaw));
    g.w16(kState + kYaw, static_cast<uint32_t>(yaw));
    store3(g, sym::side_camera_saved_look, look);
    store3(g, kState + kEyeCopy, eye);
    copy3(g, sym::side_camera_last_player_pos, player_position(g));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(side_camera_start, 0x240),
    QV_FN(side_camera_align, 0x578),
    QV_FN(side_camera_update, 0x7B8))
// clang-format on

}  // namespace game::main::side_camera
