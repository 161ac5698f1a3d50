// The door camera: the glide to a point in front of the door when a passage
// starts, the timed move along the walk on its sixth frame, and the arrival
// door's placement of the camera and the player's walk target.
#include <cmath>

#include "door.h"

namespace game::main {

namespace door_camera {

using namespace door;

constexpr uint32_t kHalfTurn = 0x1000;
constexpr uint32_t kAngleMask = 0x1FFF;
constexpr double kEyeReach = 50.0;
constexpr double kEyeHeight = 20.0;
constexpr double kLookHeight = 10.0;
constexpr double kFollowHeight = 15.0;
constexpr double kMoveSpeed = 12.0;
constexpr double kArrivePlain = 10.0, kArriveLeaf = 25.0;
constexpr double kArriveBeyondDepth = 5.0;
constexpr double kArriveLookHeight = 18.0;

constexpr uint32_t kGlideShotId = 2187;
constexpr uint32_t kMoveShotId = 2223;
constexpr uint32_t kHoldShotId = 2232;
constexpr uint32_t kArriveShotId = 2138;

struct Vec3 {
    double v[3];
};

uint32_t camera_record(const Guest& g) { return g.u32(g.u32(gs(kCameraObject)) + kRecord); }

// Saves the camera's eye and look-at.
void save_camera(const Guest& g) { copy_floats(g, gs(kCameraSaved), camera_record(g) + kEye, 6); }

void store(const Guest& g, uint32_t at, const Vec3& p) {
    for (uint32_t i = 0; i < 3; i++) g.wf32(at + 4 * i, static_cast<float>(p.v[i]));
}

Vec3 home_of(const Guest& g, uint32_t door) {
    return {{home(g, door, kSpawnX), home(g, door, kSpawnY), home(g, door, kSpawnZ)}};
}

ShotPoints points(const Guest& g, float a, uint32_t eye, uint32_t at) {
    ShotPoints s{};
    s.a = a;
    s.b = a;
    for (uint32_t i = 0; i < 3; i++) {
        s.eye[i] = g.f32(eye + 4 * i);
        s.at[i] = g.f32(at + 4 * i);
    }
    return s;
}

}  // namespace door_camera

// Computes the camera goal in front of the door on the side the player came
// from, keeps it clear of the scenery, saves the camera and starts the glide.
void door_camera_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_camera;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    const uint32_t leaf = first_leaf(g, d), row = kind_row(g, d);
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(leaf + kLeafYaw)));
    const double travel = g.u16(row + kRowTravel), depth = g.u16(row + kRowDepth);
    const bool side2 = g.u8(d + kSide) == 2;
    const Vec3 h = home_of(g, d);

    const double sn = sine(rdram, ctx, yaw), cs = cosine(rdram, ctx, yaw);
    const double sign = side2 ? -1.0 : 1.0;
    const double fx = g.D(side2 ? sym::door_eye_factor_x2 : sym::door_eye_factor_x);
    const double fz = g.D(side2 ? sym::door_eye_factor_z2 : sym::door_eye_factor_z);
    float eye[3] = {static_cast<float>(h.v[0] + sign * (sn * (travel * fx + kEyeReach))),
                    static_cast<float>(g.f32(leaf + kLeafY) + kEyeHeight),
                    static_cast<float>(h.v[2] + sign * (cs * (travel * fz + kEyeReach)))};

    const uint32_t yaw2 = side2 ? yaw + kHalfTurn : yaw;
    const double sn2 = sine(rdram, ctx, yaw2), cs2 = cosine(rdram, ctx, yaw2);
    const float at[3] = {
        static_cast<float>(h.v[0] + sn2 * (depth * 0.5 + g.D(sym::door_look_add_x))),
        static_cast<float>(h.v[1] + kLookHeight + travel * g.D(sym::door_look_height_factor)),
        static_cast<float>(h.v[2] + cs2 * (depth * 0.5 + g.D(sym::door_look_add_z))),
    };

    GuestCall c(rdram, ctx);
    c.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(eye[0])).stackf(4, eye[1]).stackf(5, eye[2]);
    if (c.call(sym::collision_probe_any).v0() != 0) {
        for (uint32_t i = 0; i < 3; i++) eye[i] = g.f32(gs(kProbeHit) + 4 * i);
    }
    for (uint32_t i = 0; i < 3; i++) {
        g.wf32(gs(kCameraGoal) + 4 * i, eye[i]);
        g.wf32(gs(kCameraGoal) + 12 + 4 * i, at[i]);
    }
    save_camera(g);
    call(rdram, ctx, sym::process_create_child, d, sym::door_camera_glide_descriptor);
}

// Saves the camera and starts its move to the passage's camera point, looking
// along the walk.
void door_camera_follow(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_camera;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    save_camera(g);
    const Vec3 h = home_of(g, d);
    copy_floats(g, gs(kCameraGoal), gs(kCameraPoint), 3);
    g.w32(gs(kCameraGoal) + 12, g.u32(gs(kWalkTarget)));
    g.wf32(gs(kCameraGoal) + 16, static_cast<float>(h.v[1] + kFollowHeight));
    g.w32(gs(kCameraGoal) + 20, g.u32(gs(kWalkTarget) + 8));

    const uint32_t cam = camera_record(g);
    double sum = 0.0;
    for (uint32_t i = 0; i < 3; i++) {
        const double diff = g.f32(cam + kEye + 4 * i) - h.v[i];
        sum += diff * diff;
    }
    g.wf32(gs(kMoveTime), static_cast<float>(std::sqrt(sum) / kMoveSpeed));
    call(rdram, ctx, sym::process_create_child, d, sym::door_camera_move_descriptor);
}

// First handler of the glide process.
void door_camera_glide_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w32(sym::door_camera_busy, 1);
    call(rdram, ctx, sym::process_goto, p, sym::door_camera_glide);
}

// One glide step of the saved camera toward the goal, shown at once; ends
// when the eye is within 1.0 of the goal on every axis.
void door_camera_glide(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_camera;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t fractions[3] = {sym::door_glide_fraction_x, sym::door_glide_fraction_y, sym::door_glide_fraction_z};
    for (uint32_t i = 0; i < 6; i++) {
        const uint32_t saved = gs(kCameraSaved) + 4 * i, goal = gs(kCameraGoal) + 4 * i;
        const double f = i < 3 ? g.D(fractions[i]) : 0.5;
        g.wf32(saved, static_cast<float>(g.f32(saved) + (static_cast<double>(g.f32(goal)) - g.f32(saved)) * f));
    }
    camera_shot(rdram, ctx, sym::door_camera_glide_shot, kGlideShotId, p, 0, 1,
                points(g, 0.0f, gs(kCameraSaved), gs(kCameraSaved) + 12));

    for (uint32_t i = 0; i < 3; i++) {
        const float diff = std::fabs(g.f32(gs(kCameraSaved) + 4 * i) - g.f32(gs(kCameraGoal) + 4 * i));
        if (trunc_to_s32(diff) != 0) return;
    }
    g.w8(gs(kCameraDone), 1);
    g.w32(sym::door_camera_busy, 0);
    call(rdram, ctx, sym::process_destroy, p);
}

// First handler of the move process.
void door_camera_move_start(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t p = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::process_goto, p, sym::door_camera_move);
}

// The timed move to the goal, repeated until the camera reports it complete;
// then the fixed shot there.
void door_camera_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_camera;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t eye = gs(kCameraGoal), at = gs(kCameraGoal) + 12;
    if (camera_shot(rdram, ctx, sym::door_camera_move_shot, kMoveShotId, p, 0, 2,
                    points(g, g.f32(gs(kMoveTime)), eye, at)) != 0) {
        return;
    }
    camera_shot(rdram, ctx, sym::door_camera_hold_shot, kHoldShotId, p, 2, 1, points(g, 0.0f, eye, at));
    copy_floats(g, gs(kCameraSaved), eye, 3);
    g.w8(gs(kCameraDone), 1);
    call(rdram, ctx, sym::process_destroy, p);
}

// The arrival door: the player's walk target and the camera in front of the
// door on the side the player arrives from, and the door's pose recorded.
void door_arrive_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_camera;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    const uint32_t leaf = first_leaf(g, d), row = kind_row(g, d);
    const double dist = g.u16(row + kRowHookType) != 0 ? kArriveLeaf : kArrivePlain;
    const uint32_t side = g.u8(gs(kArrivalSide));
    const int16_t leaf_yaw = g.s16(leaf + kLeafYaw);
    if (side == 1 || side == 2) {
        uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(leaf_yaw));
        if (side == 1) yaw = (yaw + kHalfTurn) & kAngleMask;
        const double sn = sine(rdram, ctx, yaw), cs = cosine(rdram, ctx, yaw);
        store(g, gs(kWalkTarget),
              {{g.f32(leaf + kLeafX) + dist * sn, g.f32(leaf + kLeafY), g.f32(leaf + kLeafZ) + dist * cs}});
        g.w16(gs(kArrivalYaw), yaw);
        const Vec3 h = home_of(g, d);
        const double e = g.u16(row + kRowDepth) * 0.5 + kArriveBeyondDepth;
        store(g, gs(kCameraPoint),
              {{h.v[0] + (e + g.D(sym::door_arrive_point_k1)) * sn, h.v[1] + kFollowHeight,
                h.v[2] + (e + g.D(sym::door_arrive_point_k2)) * cs}});
        ShotPoints s = points(g, 0.0f, gs(kCameraPoint), gs(kWalkTarget));
        s.at[1] = static_cast<float>(s.at[1] + kArriveLookHeight);
        camera_shot(rdram, ctx, sym::door_arrive_shot, kArriveShotId, d, 2, 1, s);
    }
    copy_floats(g, gs(kArrivalPose), leaf + kLeafX, 3);
    g.wf32(gs(kArrivalPose) + 12, static_cast<float>(leaf_yaw));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_camera_place, 0x540),
    QV_FN(door_camera_follow, 0x1F8),
    QV_FN(door_arrive_place, 0x3A8),
    QV_FN(door_camera_glide_start, 0x34),
    QV_FN(door_camera_glide, 0x284),
    QV_FN(door_camera_move_start, 0x28),
    QV_FN(door_camera_move, 0x154))
// clang-format on

}  // namespace game::main
