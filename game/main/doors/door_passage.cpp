// The door passage: an idle door enables its collision while the player is
// close and starts a passage when the player's action targets it; the
// passage loads the room behind the door or requests the next scene, runs the
// door type's hooks with the mesh parked, releases the room left behind and
// returns the door to idle.
#include "door.h"

namespace game::main {

namespace door_passage {

using namespace door;

constexpr float kReachBeyondTravel = 12.0f;
constexpr double kBelowFloor = 5.0;
constexpr double kAboveFloor = 40.0;
constexpr double kWalkBeyondDepth = 22.0;
constexpr double kCameraBeyondDepth = 5.0;
constexpr double kCameraHeight = 17.0;
constexpr uint32_t kHalfTurn = 0x1000;
constexpr uint32_t kAngleMask = 0x1FFF;
constexpr uint32_t kPassageShotId = 1260;

constexpr float kSoundRange = 500.0f;
constexpr uint32_t kExitSound = 10;
constexpr uint32_t kExitKind = 9, kExitKindWithSound = 16;
constexpr uint32_t kFadeIn = 1, kFadeInHeld = 6, kFadeOut = 1;

uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObject)) + kRecord); }

// The player is near: within the trigger radius on the x/z plane, no more
// than 5.0 below the door's floor and less than 40.0 above it, and no battle.
bool player_near(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    const double x = home(g, door, kSpawnX), y = home(g, door, kSpawnY), z = home(g, door, kSpawnZ);
    const float r = static_cast<float>(g.u16(kind_row(g, door) + kRowTravel)) + kReachBeyondTravel;
    GuestCall c(rdram, ctx);
    c.f12(static_cast<float>(x)).f14(static_cast<float>(z)).a(2, f32_bits(r));
    if (c.call(sym::common::player_within_radius).v0() == 0) return false;
    const float py = g.f32(player_model(g) + kModelY);
    if (!(py >= y - kBelowFloor)) return false;
    if (!(y + kAboveFloor > py)) return false;
    return call(rdram, ctx, sym::battle_flag_get) == 0;
}

// Takes the player over, points the camera at the door and computes the walk
// target, the player's heading and the camera point of the passage.
void take_player(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::common::player_control_state_put, 2);
    call(rdram, ctx, sym::common::player_control_request_put, 1);
    call(rdram, ctx, sym::common::live_word54_save);
    const uint32_t side = call(rdram, ctx, sym::common::player_action_signal_take) & 0xFF;
    g.w8(door + kSide, side);
    g.w8(door + kState, 1);

    const uint32_t cam = g.u32(g.u32(gs(kCameraObject)) + kRecord);
    ShotPoints s{};
    for (uint32_t i = 0; i < 3; i++) {
        s.eye[i] = g.f32(cam + kEye + 4 * i);
        s.at[i] = g.f32(cam + kLookAt + 4 * i);
    }
    camera_shot(rdram, ctx, sym::door_passage_shot, kPassageShotId, door, 0, 1, s);
    g.w32(sym::door_camera_busy, 1);

    const uint32_t leaf = first_leaf(g, door);
    uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(g.s16(leaf + kLeafYaw)));
    if (side == 1) a = (a + kHalfTurn) & kAngleMask;
    const double depth = g.u16(kind_row(g, door) + kRowDepth);
    const double d = depth * 0.5 + kWalkBeyondDepth;
    const double sn = sine(rdram, ctx, a), cs = cosine(rdram, ctx, a);
    const float tx = static_cast<float>(g.f32(leaf + kLeafX) + d * sn);
    const float tz = static_cast<float>(g.f32(leaf + kLeafZ) + d * cs);
    g.wf32(gs(kWalkTarget + 0), tx);
    g.wf32(gs(kWalkTarget + 4), g.f32(leaf + kLeafY));
    g.wf32(gs(kWalkTarget + 8), tz);

    const uint32_t model = player_model(g);
    GuestCall c(rdram, ctx);
    c.f12(tx - g.f32(model + kModelX)).f14(tz - g.f32(model + kModelZ)).call(sym::angle_atan2);
    g.w16(model + kModelYaw, c.v0());

    const double e = depth * 0.5 + kCameraBeyondDepth;
    g.wf32(gs(kCameraPoint + 0),
           static_cast<float>(home(g, door, kSpawnX) + (g.D(sym::door_camera_point_c1) + e) * sn));
    g.wf32(gs(kCameraPoint + 4), static_cast<float>(home(g, door, kSpawnY) + kCameraHeight));
    g.wf32(gs(kCameraPoint + 8),
           static_cast<float>(home(g, door, kSpawnZ) + (e + g.D(sym::door_camera_point_c2)) * cs));
}

}  // namespace door_passage

// An idle door: collision while the player is near; a passage when the
// player's action targets the door.
void door_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_passage;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), leaves = g.a1();
    run_hook(rdram, ctx, sym::door_hook_idle, hook_type(g, d), d, leaves);
    if (player_near(rdram, ctx, d)) {
        g.w32(d + kWork, g.u32(d + kWork) | kCollisionOn);
    } else {
        g.w32(d + kWork, g.u32(d + kWork) & ~kCollisionOn);
    }

    if (call(rdram, ctx, sym::player_action_param1_is, d) == 0) return;
    if (call(rdram, ctx, sym::battle_flag_get) == 1) return;
    call(rdram, ctx, sym::common::player_action_param1_get);
    call(rdram, ctx, sym::common::player_action_param1_put, 0);
    if ((g.u8(d + kFlags) & kLocked) != 0) {
        call(rdram, ctx, sym::common::player_action_signal_clear);
        return;
    }
    g.w8(gs(kPassage), g.u8(gs(kPassage)) | 1);
    g.w16(gs(kPassageIndex), g.u8(d + kSlot));
    g.wf32(d + kTimer, 0.0f);
    if (plain_type(hook_type(g, d))) {
        g.w8(d + kSide, 2);
    } else {
        take_player(rdram, ctx, d);
    }
    const bool access = (g.u8(d + kFlags) & kAccessCheck) != 0;
    call(rdram, ctx, sym::process_goto, d, access ? sym::door_access_start : sym::door_leave_request);
}

// Asks for the room behind the door, or hands a scene exit's room value on.
void door_leave_request(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    if (g.u8(gs(kRoomLoading)) != 0 || g.u8(gs(kRoomReleasing)) != 0) return;
    const uint32_t v = g.u16(d + (g.u8(d + kSide) == 1 ? kRoomSide1 : kRoomSide2));
    if (g.u8(d + kExitId) == 0) {
        call(rdram, ctx, sym::spawn_group_request, v);
    } else {
        g.w16(gs(kRoomValue), v);
    }
    call(rdram, ctx, sym::process_goto, d, sym::door_leave);
}

// Runs the leave hook, waits for the room, plays the door's sound, starts the
// type's sequence, requests a scene exit's transition and parks the mesh.
void door_leave(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_passage;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), leaves = g.a1();
    if (run_hook(rdram, ctx, sym::door_hook_leave, hook_type(g, d), d, leaves).result != 0) return;
    if (call(rdram, ctx, sym::load_busy_get) != 0) return;

    const uint32_t sound = g.u16(kind_row(g, d) + kRowSound);
    if (sound != 0) {
        GuestCall c(rdram, ctx);
        c.f12(static_cast<float>(home(g, d, kSpawnX))).f14(static_cast<float>(home(g, d, kSpawnY)));
        c.a(2, f32_bits(static_cast<float>(home(g, d, kSpawnZ)))).a(3, f32_bits(kSoundRange)).stack(4, sound);
        c.call(sym::field::field_play_positional_sound);
    }
    g.wf32(d + kTimer, 0.0f);
    run_hook(rdram, ctx, sym::door_hook_start, hook_type(g, d), d, leaves);

    if (g.u8(d + kExitId) != 0) {
        g.w16(gs(0x04), g.u16(d + kDestination));
        const uint32_t flags = g.u8(d + kFlags);
        uint32_t kind = kExitKind, fade_in = kFadeIn, last = 1;
        if ((flags & kHoldFadeIn) != 0) fade_in = kFadeInHeld;
        if ((flags & kExitKind16) != 0) {
            call(rdram, ctx, sym::sound_play, kExitSound);
            kind = kExitKindWithSound;
            last = 0;
        }
        call(rdram, ctx, sym::func_8012FE50_1028620, kind, g.u16(gs(0x04)), fade_in, kFadeOut, last);
        g.w8(gs(kArrivalId), g.u8(d + kExitId));
        g.w8(gs(kArrivalSide), g.u8(d + kSide));
    }
    g.w32(d + kParkedMesh, g.u32(d + kMesh));
    g.w32(d + kMesh, 0);
    call(rdram, ctx, sym::process_goto, d, sym::door_sequence);
}

// Runs the sequence hook until it ends, then restores the mesh and ends the
// passage's hooks.
void door_sequence(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), leaves = g.a1();
    save_leaf_pose(g, d);

    const HookResult r = run_hook(rdram, ctx, sym::door_hook_sequence, hook_type(g, d), d, leaves);
    if (!r.ran || r.result != 0) return;
    g.w32(d + kMesh, g.u32(d + kParkedMesh));
    call(rdram, ctx, sym::common::player_action_param1_put, 0);
    call(rdram, ctx, sym::actor_links_release_marked);
    run_hook(rdram, ctx, sym::door_hook_end, hook_type(g, d), d, leaves);
    call(rdram, ctx, sym::process_goto, d, sym::door_room_release);
}

// Releases the room left behind and returns the door to idle.
void door_room_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    const uint32_t v = g.u16(d + (g.u8(d + kSide) == 2 ? kRoomSide1 : kRoomSide2));
    if (call(rdram, ctx, sym::release_group_request, v) == 0) return;
    g.w8(gs(kPassage), g.u8(gs(kPassage)) & ~1u);
    call(rdram, ctx, sym::process_goto, d, sym::door_idle);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_idle, 0x674),
    QV_FN(door_leave_request, 0xB4),
    QV_FN(door_leave, 0x21C),
    QV_FN(door_sequence, 0x120),
    QV_FN(door_room_release, 0x74))
// clang-format on

}  // namespace game::main
