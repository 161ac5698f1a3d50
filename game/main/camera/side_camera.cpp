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
constexpr int32_t kSideOffset = 0x800, kAlignStep = 48;
constexpr uint32_t kLastAlignPhase = 3;
// The separation readout: text slot 8 at (20, 110).
constexpr uint32_t kReadoutSlot = 8, kReadoutX = 20, kReadoutY = 110;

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
    copy3(g, sym::side_camera_saved_look, view_record(g) + kLookAt);
    call(rdram, ctx, sym::camera_shot_finish);
    g.w8(kAlignedFlag, 0);
    copy_view_params(g);
    call(rdram, ctx, sym::process_goto, process,
         g.u8(kBattlePhase) != 0 ? sym::side_camera_update : sym::side_camera_align);
}

// (process, object list) Before the fight: the look-at between the fighters
// and the yaw turned by 48 a frame toward the side direction; once within 48
// of it, the aligned flag and the follow handler.
void side_camera_align(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!fighters_ready(g)) return;
    sample_fighters(g, kState);
    const Pair pair = measure_pair(rdram, ctx, kState);
    const uint32_t view = view_record(g);
    const Vec3 look = middle_look(pair);
    store3(g, view + kLookAt, look);
    store3(g, sym::side_camera_saved_look, look);
    if (g.u8(kBattlePhase) > kLastAlignPhase) {
        call(rdram, ctx, sym::process_goto, process, sym::side_camera_update);
        return;
    }

    const int32_t target = static_cast<int32_t>((pair.direction - kSideOffset) & 0x1FFF);
    const int32_t yaw0 = g.s16(kState + kYaw);
    const int32_t gap = signed13(target - yaw0);
    int32_t yaw;
    if (gap < kAlignStep + 1 && gap > -(kAlignStep + 1)) {
        yaw = target;
        g.w8(kAlignedFlag, 1);
        call(rdram, ctx, sym::process_goto, process, sym::side_camera_update);
    } else {
        yaw = gap > 0 ? yaw0 + kAlignStep : yaw0 - kAlignStep;
    }
    const float distance = fighters_distance(pair.separation, 0.5, g.D(sym::side_camera_align_factor));
    Vec3 eye = eye_behind(rdram, ctx, look, distance, yaw, pair.my, g.D(sym::side_camera_align_eye_height));
    clip_eye(rdram, ctx, sym::collision_probe_any, look, eye);
    store3(g, view + kEye, eye);
    g.w16(kState + kYaw, static_cast<uint32_t>(yaw));
}

// (process, object list) The fight: the look-at drifts toward the fighters'
// middle, the yaw eases by a sixteenth of its gap to the side direction, and
// the control heading follows the yaw.
void side_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(kBattlePhase) == kPhaseFrozen) return;
    copy_view_params(g);
    if (take_battle_shot(rdram, ctx, process, sym::side_camera_align)) return;
    if (!fighters_ready(g)) return;
    if (g.u8(kOpponentSide) != 0) copy3(g, kState + kOpponentSample, opponent_position(g));
    if (gate_closed(g, sym::side_camera_idle_frames)) return;
    sample_fighters(g, kState);
    const Pair pair = measure_pair(rdram, ctx, kState);
    run_debug_dispatch(rdram, ctx);

    const uint32_t view = view_record(g);
    const Vec3 look = drifted_look(g, sym::side_camera_saved_look, pair);
    store3(g, view + kLookAt, look);
    print_separation(rdram, ctx, pair.separation);
    const float distance = fighters_distance(pair.separation, 0.5, g.D(sym::side_camera_far_factor));

    const int32_t target = static_cast<int32_t>((pair.direction - kSideOffset) & 0x1FFF);
    const int32_t yaw0 = g.s16(kState + kYaw);
    const int32_t yaw = (yaw0 + signed13(target - yaw0) / 16) & 0x1FFF;
    const Vec3 eye = eye_behind(rdram, ctx, look, distance, yaw, pair.my, g.D(sym::side_camera_far_eye_height));
    store3(g, view + kEye, eye);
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
