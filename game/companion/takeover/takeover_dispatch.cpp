// The take-over state of the player's process: while a surface or an object
// holds the player, the take-over kind picks the group (tens digit) and its
// step (units digit): bound to an object, climbing, idle, released at once or
// traversing along a surface. An owner word of 0 gives free control back.
#include "takeover.h"

namespace game::companion::takeover {

namespace takeover_dispatch_detail {

constexpr uint32_t kGroupObject = 0, kGroupClimb = 1, kGroupIdle = 2, kGroupRelease = 3, kGroupTraverse = 4;
constexpr uint32_t kClimbStartA = 10, kClimbStartB = 11, kClimbApproach = 12;

// Directions handed to the climb and traverse steps.
constexpr uint32_t kDirNone = 0, kDirForward = 1, kDirBack = 2, kDirLeave = 3;

// Contact attributes.
constexpr uint32_t kWall = 3, kLedge = 4, kLadder = 10;
constexpr uint32_t kRailA = 11, kRailB = 12, kRailEnd = 18;

// Camera modes.
constexpr uint32_t kCameraFree = 1, kCameraLedge = 2, kCameraClimb = 3, kCameraClimbHigh = 4, kCameraRail = 14;

constexpr uint32_t kAnimClimbHigh = 0x168001F;
constexpr uint32_t kAnimRailLoop = 0x1680030, kAnimRailLoopOwn = 0x1680019;

constexpr double kStickScale = 20.0;
constexpr float kStickActive = 1.0f;
constexpr uint32_t kCameraBase = 0x2800;
constexpr uint32_t kFaceSurface = 0x1800;
constexpr double kWallReach = 10.0;
constexpr double kLadderDrop = 50.0;
constexpr double kRailHeight = 8.0, kRailReach = 6.0;
constexpr float kApproachDistance = 3.0f;
constexpr uint32_t kStandBlendFrames = 10;
constexpr double kSpotRadius = 30.0;
constexpr uint32_t kSpotSize = 12, kSpotEnd = 0xFF;

struct Frame {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, animation, model;
    float hx, hy;
    uint32_t rel;

    float x() const { return g.f32(model + kModelX); }
    float y() const { return g.f32(model + kModelY); }
    float z() const { return g.f32(model + kModelZ); }
    uint32_t kind() const { return g.u8(gs(kKind)); }
    void kind(uint32_t k) const { g.w8(gs(kKind), k); }
    uint32_t attribute() const { return g.u8(gs(kContactAttribute)); }
    uint32_t anim_id() const { return g.u32(animation + kAnimId); }
    void stance(uint32_t v) const { g.w32(process + kStance, v); }
    void camera(uint32_t mode) const { call(rdram, ctx, sym::common::camera_mode_set, mode); }
    // The climbing camera: a higher one while the climb's top animation plays.
    void climb_camera() const { camera(anim_id() == kAnimClimbHigh ? kCameraClimbHigh : kCameraClimb); }
};

// A collision probe over the segment a-b; non-zero on contact.
bool probe(const Frame& f, float ax, float ay, float az, float bx, float by, float bz) {
    GuestCall c(f.rdram, f.ctx);
    c.f12(ax).f14(ay).a(2, f32_bits(az)).a(3, f32_bits(bx)).stack(4, f32_bits(by)).stack(5, f32_bits(bz));
    return c.call(sym::common::collision_probe_excl1_hit).v0() != 0;
}

// The wall probe ahead of the player at `height` above its feet.
bool wall_probe(const Frame& f, double height, float s, float c) {
    const float x = f.x(), z = f.z();
    const float y = static_cast<float>(static_cast<double>(f.y()) + height);
    return probe(f, x, y, z, static_cast<float>(static_cast<double>(x) + kWallReach * s), y,
                 static_cast<float>(static_cast<double>(z) + kWallReach * c));
}

// One approach step toward the climb's target point and yaw; 1 on arrival.
uint32_t approach(const Frame& f) {
    const Guest& g = f.g;
    const uint32_t p = sym::companion::takeover_target_point;
    GuestCall c(f.rdram, f.ctx);
    c.f12(g.f32(p)).f14(g.f32(p + 4)).a(2, g.u32(p + 8)).a(3, f32_bits(kApproachDistance));
    c.stack(4, g.u16(sym::companion::takeover_target_yaw));
    return c.call(sym::field::player_approach_point).v0();
}

void climb_start(const Frame& f) {
    const Guest& g = f.g;
    const float nx = g.f32(gs(kContactNormal)), nz = g.f32(gs(kContactNormal + 8));
    const uint32_t face = angle_atan2(f.rdram, f.ctx, -nz, nx);
    g.w16(sym::companion::takeover_target_yaw, (face + kFaceSurface) & 0x1FFF);
    g.wf32(sym::companion::takeover_target_point + 4, f.y());
    GuestCall c(f.rdram, f.ctx);
    c.f12(f.x()).f14(f.z()).a(2, f.kind() - kClimbStartA).call(sym::companion::takeover_spot_find);
    approach(f);
    f.kind(kClimbApproach);
    call(f.rdram, f.ctx, sym::field::live_word54_apply, 0);
    velocity_zero(g, f.process);
    g.w32(f.process + kWork, g.u32(f.process + kWork) & ~kWorkFree);
}

// The climb loop's direction: 3 when the wall gives out, else from the stick.
uint32_t climb_loop(const Frame& f, float s, float c) {
    switch (f.attribute()) {
        case kWall:
            wall_probe(f, f.g.D(sym::companion::climb_probe_height_2), s, c);
            if (f.attribute() != kWall) return kDirLeave;
            if (f.hy > kStickActive) {
                wall_probe(f, f.g.D(sym::companion::climb_probe_height_3), s, c);
                if (f.attribute() != kWall) return kDirLeave;
            }
            stance_apply(f.rdram, f.ctx, f.process, 0);
            f.climb_camera();
            return kDirNone;
        case kLedge:
            stance_apply(f.rdram, f.ctx, f.process, 0);
            f.camera(kCameraLedge);
            return kDirNone;
        case kLadder:
            stance_apply(f.rdram, f.ctx, f.process, 1);
            f.climb_camera();
            if (f.hy < -kStickActive) {
                const float x = f.x(), y = f.y(), z = f.z();
                if (probe(f, x, y, z, x, static_cast<float>(static_cast<double>(y) - kLadderDrop), z)) return kDirLeave;
            }
            return kDirNone;
        default: f.stance(0); return kDirLeave;
    }
}

void climb(const Frame& f) {
    const uint32_t yaw = f.g.u16(f.model + kModelYaw);
    const float s = angle_sin(f.rdram, f.ctx, yaw), c = angle_cos(f.rdram, f.ctx, yaw);
    uint32_t dir = kDirNone;
    if (!wall_probe(f, f.g.D(sym::companion::climb_probe_height_1), s, c)) {
        f.stance(0);
        dir = kDirLeave;
    } else if (f.kind() == kClimbStartA || f.kind() == kClimbStartB) {
        climb_start(f);
        return;
    } else if (f.kind() == kClimbApproach) {
        blend_to(f.rdram, f.ctx, f.list, f.animation, sym::field::field_offset_vector, kStandBlendFrames);
        if (approach(f) != 0) f.kind(kClimbApproach + 1);
        return;
    } else {
        dir = climb_loop(f, s, c);
    }
    if (dir != kDirLeave) {
        if (f.hy > kStickActive) {
            dir = kDirForward;
        } else if (f.hy < -kStickActive) {
            dir = kDirBack;
        } else {
            dir = kDirNone;
        }
    }
    GuestCall(f.rdram, f.ctx)
        .a(0, f.process)
        .a(1, f.list)
        .a(2, f.animation)
        .a(3, dir)
        .call(sym::field::player_surface_hold_step);
}

void release(const Frame& f) {
    const Guest& g = f.g;
    g.w16(f.animation + kAnimEnded, 0);
    status_clear_takeover(g);
    g.wf32(f.process + kVelocity, 0.0f);
    g.wf32(f.process + kVelocity + 4, 0.0f);
    g.w32(f.process + kWork, g.u32(f.process + kWork) | kWorkStill);
    g.wf32(f.process + kVelocity + 8, 0.0f);
    stance_apply(f.rdram, f.ctx, f.process, g.u32(gs(kStanceBase)));
    g.w16(sym::companion::takeover_counter, 0);
    f.kind(0);
    go_free_control(f.rdram, f.ctx, f.process);
}

// The traverse direction of the stick relative to the player's facing.
uint32_t traverse_direction(uint32_t rel) {
    if (rel < 0x400) return kDirForward;
    if (rel < 0xC00) return kDirNone;
    if (rel < 0x1400) return kDirBack;
    if (rel < 0x1C00) return kDirNone;
    return kDirForward;
}

void traverse(const Frame& f) {
    const Guest& g = f.g;
    const uint32_t yaw = g.u16(f.model + kModelYaw);
    const float s = angle_sin(f.rdram, f.ctx, yaw), c = angle_cos(f.rdram, f.ctx, yaw);
    const float x = f.x(), y = f.y(), z = f.z();
    const double s2 = static_cast<double>(s) + static_cast<double>(s);
    const double c2 = static_cast<double>(c) + static_cast<double>(c);
    const float ax = static_cast<float>(static_cast<double>(x) - s2);
    const float az = static_cast<float>(static_cast<double>(z) - c2);
    const float by = static_cast<float>(static_cast<double>(y) + kRailHeight);
    uint32_t dir = kDirNone;
    if (probe(f, ax, y, az, static_cast<float>(static_cast<double>(x) + kRailReach * s), by,
              static_cast<float>(static_cast<double>(z) + kRailReach * c))) {
        switch (f.attribute()) {
            case kRailA:
            case kRailB:
                stance_apply(f.rdram, f.ctx, f.process, 0);
                f.camera(kCameraRail);
                break;
            case kRailEnd:
                f.stance(0);
                if (f.anim_id() == kAnimRailLoop) {
                    if (probe(f, ax, y, az, x + s, by, z + c) && f.attribute() == kRailEnd) dir = kDirLeave;
                } else if (f.anim_id() == kAnimRailLoopOwn) {
                    dir = kDirLeave;
                }
                break;
            default:
                // The surface is lost: the player stands in free control again.
                call(f.rdram, f.ctx, sym::common::player_posture_reset, f.process);
                g.w16(sym::companion::takeover_counter, 0);
                f.kind(0);
                g.w32(gs(kOwner), 0);
                f.camera(kCameraFree);
                return;
        }
        if (dir != kDirLeave && static_cast<double>(f.hx * f.hx + f.hy * f.hy) > 1.0) {
            dir = traverse_direction(f.rel);
        }
    }
    GuestCall(f.rdram, f.ctx)
        .a(0, f.process)
        .a(1, f.list)
        .a(2, f.animation)
        .a(3, dir)
        .call(sym::field::func_801ED2D4_10B7394);
}

}  // namespace takeover_dispatch_detail

// (x in f12, z in f14, table selector) Finds the first spot of the scene
// within 30 of (x, z) and makes it the take-over's target: 1 then, else 0.
void takeover_spot_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace takeover_dispatch_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), z = g.f14();
    const uint32_t table = (g.a2() & 0xFF) != 0 ? sym::companion::spot_table_a : sym::companion::spot_table_b;
    const uint32_t scene = g.u16(gs(kScene));
    // An 8-bit index: a table without its end mark is searched once through.
    for (uint32_t i = 0; i < 0x100; i++) {
        const uint32_t rec = table + kSpotSize * i;
        const uint32_t mark = g.u8(rec);
        if (mark == kSpotEnd) break;
        if (mark != scene) continue;
        const float rx = g.f32(rec + 4), rz = g.f32(rec + 8);
        const float dx = x - rx, dz = z - rz;
        const float d = square_root(rdram, ctx, dx * dx + dz * dz);
        if (static_cast<double>(d) < kSpotRadius) {
            g.wf32(sym::companion::takeover_target_point, rx);
            g.wf32(sym::companion::takeover_target_point + 8, rz);
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

// (process, list) The take-over state of the player's process, every frame.
void func_8037BE10_1305420(uint8_t* rdram, MipsContext* ctx) {
    using namespace takeover_dispatch_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    Frame f{rdram, ctx, g, process, g.a1(), g.u32(process + kAnimation), player_model(g), 0.0f, 0.0f, 0};

    // The stick: its angle on screen, turned by the camera, relative to the facing.
    const uint32_t pad = g.u32(process + kPad);
    const int32_t sx = g.s16(pad + kStickX), sy = g.s16(pad + kStickY);
    f.hx = static_cast<float>(static_cast<double>(-sx) / kStickScale);
    f.hy = static_cast<float>(static_cast<double>(sy) / kStickScale);
    const uint32_t stick = angle_atan2(rdram, ctx, f.hx, f.hy);
    const uint32_t cam = (kCameraBase - g.u16(gs(kCameraYaw))) & 0x1FFF;
    f.rel = (cam + stick - static_cast<uint32_t>(g.s16(f.model + kModelYaw))) & 0x1FFF;
    g.w8(gs(kFrameFlag), 0);

    if (g.u32(gs(kOwner)) == 0) {
        f.kind(0);
        g.w16(f.animation + kAnimEnded, 0);
        status_clear_takeover(g);
        go_free_control(rdram, ctx, process);
        return;
    }
    switch (f.kind() / 10) {
        case kGroupObject:
            GuestCall(rdram, ctx)
                .a(0, process)
                .a(1, f.list)
                .a(2, f.animation)
                .a(3, 0)
                .call(sym::companion::func_8037C8F8_1305F08);
            break;
        case kGroupClimb: climb(f); break;
        case kGroupRelease: release(f); break;
        case kGroupTraverse: traverse(f); break;
        case kGroupIdle:
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(takeover_spot_find, 0x220),
    QV_FN(func_8037BE10_1305420, 0xAE8))
// clang-format on

}  // namespace game::companion::takeover
