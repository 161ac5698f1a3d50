// Velocity toward a point or along the facing direction, a stop exactly on the
// target, a stored copy of the position, and settling on the collision surface.
#include "main/scene/placement.h"
#include "main/scene/shared_bodies.h"

namespace game::main::point_motion {

using namespace placement;

namespace {

constexpr uint32_t kMotionFlags = 0x2C;
constexpr uint32_t kStorePosition = 0x400;
constexpr uint32_t kVelX = 0x40, kVelY = 0x44, kVelZ = 0x48;
constexpr uint32_t kStoredX = 0x78, kStoredY = 0x7C, kStoredZ = 0x80;
// The contact point of the last collision probe.
constexpr uint32_t kContactX = sym::game_state + 0x374;
constexpr uint32_t kContactY = sym::game_state + 0x378;
constexpr uint32_t kContactZ = sym::game_state + 0x37C;

// Whether the next step v from p carries the position past t on one axis.
bool passes(float t, float p, float v) {
    return (static_cast<double>(t) - (static_cast<double>(p) + static_cast<double>(v))) *
               (static_cast<double>(t) - static_cast<double>(p)) <
           0.0;
}

void stop(const Guest& g, uint32_t process, bool with_y) {
    g.wf32(process + kVelX, 0.0f);
    if (with_y) g.wf32(process + kVelY, 0.0f);
    g.wf32(process + kVelZ, 0.0f);
}

}  // namespace

// (process, target x, y, z, speed) -> 1 while moving toward the target, 0 when
// stopped or arrived.
void process_move_toward_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float tx = bits_f32(g.a1()), ty = bits_f32(g.a2()), tz = bits_f32(g.a3());
    const float speed = bits_f32(g.arg(4));
    const uint32_t rec = record(g, process);
    const float px = g.f32(rec + kX), py = g.f32(rec + kY), pz = g.f32(rec + kZ);
    const float dx = tx - px, dy = ty - py, dz = tz - pz;
    const float length = sqrt_of(rdram, ctx, (dy * dy + dx * dx) + dz * dz);
    if (speed * length == 0.0f) {
        stop(g, process, true);
        g.ret(0);
        return;
    }
    const float vx = dx / length * speed, vy = dy / length * speed, vz = dz / length * speed;
    g.wf32(process + kVelX, vx);
    g.wf32(process + kVelY, vy);
    g.wf32(process + kVelZ, vz);
    if (passes(tx, px, vx) || passes(ty, py, vy) || passes(tz, pz, vz)) {
        g.wf32(rec + kX, tx);
        g.wf32(rec + kY, ty);
        g.wf32(rec + kZ, tz);
        stop(g, process, true);
        g.ret(0);
        return;
    }
    g.ret(1);
}

// (process, target x, z, speed) -> as process_move_toward_point, on the
// ground plane only.
void process_move_toward_point_xz(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float tx = bits_f32(g.a1()), tz = bits_f32(g.a2()), speed = bits_f32(g.a3());
    const uint32_t rec = record(g, process);
    const float px = g.f32(rec + kX), pz = g.f32(rec + kZ);
    const float dx = tx - px, dz = tz - pz;
    const float length = sqrt_of(rdram, ctx, dx * dx + dz * dz);
    if (speed * length == 0.0f) {
        stop(g, process, false);
        g.ret(0);
        return;
    }
    const float vx = dx / length * speed, vz = dz / length * speed;
    g.wf32(process + kVelX, vx);
    g.wf32(process + kVelZ, vz);
    if (passes(tx, px, vx) || passes(tz, pz, vz)) {
        g.wf32(rec + kX, tx);
        g.wf32(rec + kZ, tz);
        stop(g, process, false);
        g.ret(0);
        return;
    }
    g.ret(1);
}

// (process, speed) The velocity along the facing direction on the ground
// plane; the vertical velocity is kept.
void process_set_forward_velocity(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float speed = bits_f32(g.a1());
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(record(g, process) + kYaw)));
    const float s = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
    g.wf32(process + kVelX, speed * s);
    const float c = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
    g.wf32(process + kVelZ, speed * c);
}

// (process) A copy of the position for later frames, when the process keeps
// one.
void process_store_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kMotionFlags) & kStorePosition) == 0 || first_object(g, process) == 0) return;
    const uint32_t rec = record(g, process);
    g.w32(process + kStoredX, g.u32(rec + kX));
    g.w32(process + kStoredY, g.u32(rec + kY));
    g.w32(process + kStoredZ, g.u32(rec + kZ));
}

// (start x, y, z, pointers to the end x, y, z) -> 1 on contact, when the end
// is moved onto the contact point.
void collision_clip_segment(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float sx = g.f12(), sy = g.f14();
    const uint32_t sz = g.a2(), end_x = g.a3(), end_y = g.arg(4), end_z = g.arg(5);
    GuestCall c(rdram, ctx);
    c.f12(sx).f14(sy).a(2, sz).a(3, g.u32(end_x)).stack(4, g.u32(end_y)).stack(5, g.u32(end_z));
    const uint32_t r = c.call(sym::collision_probe_any).v0();
    if (r == 1) {
        g.w32(end_x, g.u32(kContactX));
        g.w32(end_y, g.u32(kContactY));
        g.w32(end_z, g.u32(kContactZ));
    }
    g.ret(r);
}

// (process) -> 1 when the model stands on the surface found within 20 units
// of its height; otherwise it is left 20 units lower.
void process_snap_to_ground(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = model_record(g, g.a0());
    const float y = static_cast<float>(static_cast<double>(g.f32(rec + kY)) - 20.0);
    g.wf32(rec + kY, y);
    const float start_y = static_cast<float>(static_cast<double>(y) + 40.0);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(rec + kX)).f14(start_y).a(2, g.u32(rec + kZ)).a(3, rec + kX).stack(4, rec + kY).stack(5, rec + kZ);
    g.ret(c.call(sym::collision_clip_segment).v0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_move_toward_point, 0x1F4),
    QV_FN(process_move_toward_point_xz, 0x178),
    QV_FN(process_set_forward_velocity, 0xA8),
    QV_FN(process_store_position, 0x5C),
    QV_FN(collision_clip_segment, 0x74),
    QV_FN(process_snap_to_ground, 0x6C))
// clang-format on

}  // namespace game::main::point_motion
