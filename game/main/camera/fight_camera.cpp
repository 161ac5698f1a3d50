// The fight camera: the battle's camera mode. It frames the player and the
// opponent from a distance that grows with their separation, turns onto
// their line before the fight starts (raising the aligned flag the battle
// flow waits for), then follows them with the yaw the battle picks clear of
// walls, keeping the player in view.
#include "battle_camera.h"
#include "sym/battle.h"

namespace game::main::fight_camera {

using namespace camera;
using namespace camera::battle;

namespace {

constexpr uint32_t kState = sym::fight_camera_state;
// The vertical and horizontal view angles the follow handler measures.
constexpr uint32_t kPitchAngle = kState + 0x02, kYawAngle = kState + 0x40;
// The heading is turned this much off the fighters' line, and by at most
// kAlignStep a frame while aligning.
constexpr int32_t kLineOffset = 0x200, kAlignStep = 0x30;
// The player may stray this far from the view direction.
constexpr int32_t kPlayerBand = 0x180;
// The battle's phases before the fight, and those in which the opponent's
// sample is not taken a second time.
constexpr uint32_t kLastAlignPhase = 3;
constexpr uint32_t kFastTurnEntry = 1;

bool phase_keeps_opponent(uint32_t phase) { return phase == 10 || phase == 11 || phase == 12 || phase == 14; }

// The opponent's angle from the view direction, seen from the eye.
void store_opponent_angle(uint8_t* rdram, MipsContext* ctx, const Vec3& opponent, const Vec3& eye, const Vec3& look) {
    const int32_t to_opponent = heading_to(rdram, ctx, opponent.x, opponent.z, eye.x, eye.z);
    const int32_t view = heading_to(rdram, ctx, look.x, look.z, eye.x, eye.z);
    Guest(rdram, ctx).w16(sym::fight_camera_opponent_angle, static_cast<uint32_t>(signed13(to_opponent - view)));
}

}  // namespace

// (process, object list) Makes the camera, frames the fighters (or the
// area's entry) and hands over to the alignment before the battle starts,
// else to the follow handler.
void fight_camera_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    // Without a free display object there is no camera: the start is tried
    // again next frame.
    if (call(rdram, ctx, sym::object_create, process, sym::fight_camera_object_descriptor) == 0) return;
    bind_camera(g, process);
    sample_at_start(rdram, ctx, kState);
    run_debug_dispatch(rdram, ctx);
    if (g.u8(kBattlePhase) != 0) {
        call(rdram, ctx, sym::camera_put_points, 0);
    } else {
        frame_samples(rdram, ctx, kState);
    }
    const uint32_t view = view_record(g);
    copy3(g, sym::fight_camera_saved_look, view + kLookAt);
    call(rdram, ctx, sym::camera_shot_finish);
    g.w8(kAlignedFlag, 0);
    copy_view_params(g);
    call(rdram, ctx, sym::process_goto, process,
         g.u8(kBattlePhase) != 0 ? sym::fight_camera_update : sym::fight_camera_align);
}

// (process, object list) Before the fight: the look-at between the fighters,
// the heading turned by at most 0x30 a frame onto their line turned by
// -0x200; once there, the aligned flag and the follow handler.
void fight_camera_align(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!fighters_ready(g)) return;
    sample_fighters(g, kState);
    const Pair pair = measure_pair(rdram, ctx, kState);
    const uint32_t view = view_record(g);
    const Vec3 look = middle_look(pair);
    store3(g, view + kLookAt, look);
    store3(g, sym::fight_camera_saved_look, look);
    run_debug_dispatch(rdram, ctx);
    if (g.u8(kBattlePhase) > kLastAlignPhase) {
        call(rdram, ctx, sym::process_goto, process, sym::fight_camera_update);
        return;
    }

    const int32_t wanted = static_cast<int16_t>(pair.direction - kLineOffset) & 0x1FFF;
    const int32_t yaw = g.s16(kState + kYaw);
    const int32_t gap = signed13(static_cast<int16_t>(wanted - yaw));
    int32_t heading;
    if (gap < kAlignStep + 1 && gap > -(kAlignStep + 1)) {
        g.w8(kAlignedFlag, 1);
        // Measured from last frame's eye.
        store_opponent_angle(rdram, ctx, pair.p2, load3(g, view + kEye), look);
        call(rdram, ctx, sym::process_goto, process, sym::fight_camera_update);
        heading = wanted;
    } else {
        heading = gap > 0 ? yaw + kAlignStep : yaw - kAlignStep;
    }

    const float distance = fighters_distance(pair.separation, 0.25, g.D(sym::fight_camera_distance_factor));
    Vec3 eye = eye_behind(rdram, ctx, look, distance, heading, pair.my, g.D(sym::fight_camera_eye_height));
    clip_eye(rdram, ctx, sym::collision_probe_excl2, look, eye);
    store3(g, view + kEye, eye);
    g.w16(kState + kYaw, static_cast<uint32_t>(heading));
}

// (process, object list) The fight: the look-at drifts toward the fighters'
// middle, the yaw eases toward the one the battle picks, the eye is pulled
// in front of walls and the look-at turned to keep the player in view.
void fight_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t animation = g.u32(g.u32(kLivePtr) + kAnimationRecord);
    if (g.u8(kBattlePhase) == kPhaseFrozen) return;
    copy_view_params(g);
    if (take_battle_shot(rdram, ctx, process, sym::fight_camera_align)) return;
    if (!fighters_ready(g)) return;
    if (g.u8(kOpponentSide) != 0) {
        copy3(g, kState + kOpponentSample, opponent_position(g));
        copy3(g, kState + kP2, kState + kOpponentSample);
    }
    if (gate_closed(g, sym::fight_camera_idle_frames)) return;
    if (g.u8(kPlayerSide) != 0) copy3(g, kState + kPlayerSample, player_position(g));
    copy3(g, kState + kP1, kState + kPlayerSample);
    if (g.u8(kOpponentSide) != 0 && !phase_keeps_opponent(g.u8(kBattlePhase))) {
        copy3(g, kState + kOpponentSample, opponent_position(g));
    }
    copy3(g, kState + kP2, kState + kOpponentSample);
    const Pair pair = measure_pair(rdram, ctx, kState);
    run_debug_dispatch(rdram, ctx);

    const uint32_t view = view_record(g);
    Vec3 look = drifted_look(g, sym::fight_camera_saved_look, pair);
    store3(g, view + kLookAt, look);
    const float distance = fighters_distance(pair.separation, 0.25, g.D(sym::fight_camera_far_factor));

    // The battle picks the yaw clear of walls around the preferred one.
    GuestFrame frame(ctx, 8);
    const uint32_t picked = frame.addr(0);
    GuestCall c(rdram, ctx);
    c.a(0, (pair.direction - kLineOffset) & 0x1FFF).a(1, f32_bits(distance)).a(2, f32_bits(look.y)).a(3, 0);
    c.stack(4, picked).call(sym::battle::battle_camera_pick_yaw);
    const int32_t yaw0 = g.s16(kState + kYaw);
    const int32_t gap = signed13(g.s16(picked) - yaw0);
    const bool fast = g.u8(sym::fight_camera_fast_turn) != 0 &&
                      call(rdram, ctx, sym::battle::battle_actor_state_index, animation) == kFastTurnEntry;
    const int32_t yaw = (yaw0 + (fast ? gap / 8 : gap / 16)) & 0x1FFF;

    Vec3 eye = eye_behind(rdram, ctx, look, distance, yaw, pair.my, g.D(sym::fight_camera_far_eye_height));
    clip_eye(rdram, ctx, sym::collision_probe_excl2, look, eye);
    store3(g, view + kEye, eye);
    g.w16(kState + kYaw, static_cast<uint32_t>(yaw));
    store3(g, sym::fight_camera_saved_look, look);

    // The player stays within the band around the view direction.
    const int32_t to_player = heading_to(rdram, ctx, pair.p1.x, pair.p1.z, eye.x, eye.z);
    const int32_t off = signed13(to_player - yaw);
    if (off > kPlayerBand || off < -kPlayerBand) {
        const int32_t turned = off > kPlayerBand ? to_player - kPlayerBand : to_player + kPlayerBand;
        look.x = eye.x + distance * angle_fn(rdram, ctx, sym::angle_cos, turned);
        look.z = eye.z + distance * angle_fn(rdram, ctx, sym::angle_sin, turned);
        store3(g, view + kLookAt, look);
    }
    store_opponent_angle(rdram, ctx, pair.p2, eye, look);
    g.w16(kControlHeading, static_cast<uint32_t>(yaw));
    store3(g, kState + kEyeCopy, eye);
    call(rdram, ctx, sym::camera_get_angles, kYawAngle, kPitchAngle);
    copy3(g, sym::fight_camera_last_player_pos, player_position(g));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fight_camera_start, 0x288),
    QV_FN(fight_camera_align, 0x6E4),
    QV_FN(fight_camera_update, 0xC74))
// clang-format on

}  // namespace game::main::fight_camera
