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
// The wanted heading is the fighters' line turned by -0x200.
constexpr int32_t kLineOffset = 0x200;
// The player may stray this far from the view direction.
constexpr int32_t kPlayerBand = 0x180;
constexpr uint32_t kFastTurnEntry = 1;

// The phases in which the opponent's sample is not taken a second time.
bool phase_keeps_opponent(uint32_t phase) { return phase == 10 || phase == 11 || phase == 12 || phase == 14; }

// The opponent's angle from the view direction, seen from the eye.
void store_opponent_angle(uint8_t* rdram, MipsContext* ctx, const Vec3& opponent, const Vec3& eye, const Vec3& look) {
    const int32_t to_opponent = heading_to(rdram, ctx, opponent.x, opponent.z, eye.x, eye.z);
    const int32_t view = heading_to(rdram, ctx, look.x, look.z, eye.x, eye.z);
    Guest(rdram, ctx).w16(sym::fight_camera_opponent_angle, static_cast<uint32_t>(signed13(to_opponent - view)));
}

// On arrival the opponent's angle is measured from last frame's eye.
void measure_on_arrival(uint8_t* rdram, MipsContext* ctx, const Pair& pair, const Vec3& look) {
    Guest g(rdram, ctx);
    store_opponent_angle(rdram, ctx, pair.p2, load3(g, view_record(g) + kEye), look);
}

constexpr BattleCamera kFightCamera = {
    kState,
    sym::fight_camera_saved_look,
    sym::fight_camera_align,
    sym::fight_camera_update,
    kLineOffset,
    0.25,
    sym::fight_camera_distance_factor,
    sym::fight_camera_eye_height,
    sym::collision_probe_excl2,
    true,
    measure_on_arrival,
};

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
        call(rdram, ctx, sym::camera_apply_slot_position, 0);
    } else {
        frame_samples(rdram, ctx, kState);
    }
    start_hand_over_by_phase(rdram, ctx, process, kFightCamera);
}

// (process, object list) Before the fight: the look-at between the fighters,
// the heading turned by at most 0x30 a frame onto their line turned by
// -0x200; once there, the aligned flag and the follow handler.
void fight_camera_align(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    align_frame(rdram, ctx, g.a0(), kFightCamera);
}

// (process, object list) The fight: the look-at drifts toward the fighters'
// middle, the yaw eases toward the one the battle picks, the eye is pulled
// in front of walls and the look-at turned to keep the player in view.
void fight_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t animation = g.u32(g.u32(kLivePtr) + kAnimationRecord);
    if (!follow_frame_begins(rdram, ctx, process, kFightCamera)) return;
    if (g.u8(kOpponentSide) != 0) {
        copy3(g, kState + kOpponentSample, opponent_position(g));
        copy3(g, kState + kP2, kState + kOpponentSample);
    }
    if (gate_closed(g, sym::fight_camera_idle_frames)) return;
    FollowFrame f = follow_look(rdram, ctx, kFightCamera, !phase_keeps_opponent(g.u8(kBattlePhase)));
    const Pair& pair = f.pair;
    Vec3& look = f.look;
    const uint32_t view = view_record(g);
    const float distance = fighters_distance(pair.separation, 0.25, g.D(sym::fight_camera_far_factor));

    // The battle picks the yaw clear of walls around the preferred one.
    GuestFrame frame(ctx, 8);
    const uint32_t picked = frame.addr(0);
    GuestCall c(rdram, ctx);
    c.a(0, (pair.direction - kLineOffset) & 0x1FFF).a(1, f32_bits(distance)).a(2, f32_bits(look.y)).a(3, 0);
    c.stack(4, picked).call(sym::battle::func_80233430_10FD350);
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
