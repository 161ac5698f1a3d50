// Distance and heading questions about a process and the player, and the
// routines that turn a process a bounded step toward a point or an angle.
#include <cstdlib>

#include "main/scene/placement.h"
#include "main/scene/shared_bodies.h"

namespace game::main::heading {

using namespace placement;

namespace {

// Turns the yaw of rec toward target by step: 0 reached, 1 turned up, 2
// turned down.
uint32_t turn_yaw_toward(const Guest& g, uint32_t rec, uint32_t target, int16_t step) {
    const int16_t yaw = g.s16(rec + kYaw);
    const int32_t delta = sext13(static_cast<int32_t>(target) - yaw);
    if (step > std::abs(delta)) {
        g.w16(rec + kYaw, target);
        return 0;
    }
    if (delta >= 0) {
        g.w16(rec + kYaw, (yaw + step) & 0x1FFF);
        return 1;
    }
    g.w16(rec + kYaw, (yaw - step) & 0x1FFF);
    return 2;
}

}  // namespace

// (process, radius) -> 1 when the player is within the radius on the ground
// plane.
void process_near_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float radius = bits_f32(g.a1());
    const uint32_t rec = record(g, g.a0()), player = player_record(g);
    const float dx = g.f32(player + kX) - g.f32(rec + kX);
    const float dz = g.f32(player + kZ) - g.f32(rec + kZ);
    g.ret(radius * radius > dx * dx + dz * dz ? 1 : 0);
}

// (process, radius) -> 1 when the player is within the radius in space.
void process_near_player_3d(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float radius = bits_f32(g.a1());
    const uint32_t rec = record(g, g.a0()), player = player_record(g);
    const float dx = g.f32(player + kX) - g.f32(rec + kX);
    const float dy = g.f32(player + kY) - g.f32(rec + kY);
    const float dz = g.f32(player + kZ) - g.f32(rec + kZ);
    g.ret(radius * radius > (dy * dy + dx * dx) + dz * dz ? 1 : 0);
}

// (process) -> the 13-bit angle from the process to the player.
void process_angle_to_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = model_record(g, g.a0()), player = player_record(g);
    const float dx = g.f32(player + kX) - g.f32(rec + kX);
    const float dz = g.f32(player + kZ) - g.f32(rec + kZ);
    g.ret(atan2_13(rdram, ctx, dx, dz));
}

// (process, target angle, step) -> 1 when the yaw was set to the target.
void process_turn_to_angle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = model_record(g, g.a0());
    const int16_t target = static_cast<int16_t>(g.a1()), step = static_cast<int16_t>(g.a2());
    const int16_t yaw = g.s16(rec + kYaw);
    const int32_t d = yaw - target;
    if (step >= (std::abs(d) & 0x1FFF)) {
        g.w16(rec + kYaw, static_cast<uint16_t>(target));
        g.ret(1);
        return;
    }
    const bool up = ((target - yaw) & 0x1000) == 0;
    g.w16(rec + kYaw, static_cast<uint16_t>(up ? yaw + step : yaw - step));
    g.ret(0);
}

// (process, x, z, step) -> 0 reached, 1 turned up, 2 turned down.
void process_turn_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = record(g, g.a0());
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2());
    const int16_t step = static_cast<int16_t>(g.a3());
    const uint32_t target = atan2_13(rdram, ctx, x - g.f32(rec + kX), z - g.f32(rec + kZ));
    g.ret(turn_yaw_toward(g, rec, target, step));
}

// (process, step) -> as process_turn_toward, toward the player.
void process_turn_toward_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), step = g.a1();
    const uint32_t player = player_record(g);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.u32(player + kX)).a(2, g.u32(player + kZ)).a(3, step);
    g.ret(c.call(sym::process_turn_toward).v0());
}

// (process, x, z, step, angle offset) -> as process_turn_toward, toward the
// direction of the point turned by the offset.
void process_turn_toward_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = model_record(g, g.a0());
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2());
    const int16_t step = static_cast<int16_t>(g.a3());
    const int16_t offset = static_cast<int16_t>(g.arg(4));
    const uint32_t angle = atan2_13(rdram, ctx, x - g.f32(rec + kX), z - g.f32(rec + kZ));
    g.ret(turn_yaw_toward(g, rec, (angle + offset) & 0x1FFF, step));
}

// (process, x, z, distance) -> 1 when the process is farther than the
// distance from the point on the ground plane.
void process_far_from_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = record(g, g.a0());
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2()), distance = bits_f32(g.a3());
    const float dx = x - g.f32(rec + kX);
    const float dz = z - g.f32(rec + kZ);
    g.ret(sqrt_of(rdram, ctx, dz * dz + dx * dx) > distance ? 1 : 0);
}

// (Ax, Ay, Az, Bx, Bz, radius, flag) -> 1 when the player stands within the
// radius of A, on the far side of A seen from B, and (unless the flag is set)
// faces back toward B.
void player_stands_facing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float ax = g.f12(), ay = g.f14(), az = bits_f32(g.a2()), bx = bits_f32(g.a3());
    const float bz = bits_f32(g.arg(4)), radius = bits_f32(g.arg(5));
    const uint8_t flag = static_cast<uint8_t>(g.arg(6));
    const uint32_t player = player_record(g);
    const float px = g.f32(player + kX), py = g.f32(player + kY), pz = g.f32(player + kZ);
    const float ex = ax - px, ey = ay - py, ez = az - pz;
    if (ex * ex + ey * ey + ez * ez > radius * radius) {
        g.ret(0);
        return;
    }
    const int32_t a = sext13(static_cast<int32_t>(atan2_13(rdram, ctx, ax - bx, az - bz)));
    const int32_t b = static_cast<int32_t>(atan2_13(rdram, ctx, px - bx, pz - bz));
    if (std::abs(sext13(b - a)) >= 513) {
        g.ret(0);
        return;
    }
    if (flag != 0) {
        g.ret(1);
        return;
    }
    const int32_t c = sext13(g.s16(player + kYaw) - a + 0x1000);
    g.ret(std::abs(c) < 1025 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_near_player, 0xCC),
    QV_FN(process_near_player_3d, 0xFC),
    QV_FN(process_angle_to_player, 0x48),
    QV_FN(process_turn_to_angle, 0x80),
    QV_FN(process_turn_toward, 0x158),
    QV_FN(process_turn_toward_player, 0x3C),
    QV_FN(process_turn_toward_offset, 0x160),
    QV_FN(process_far_from_point, 0x8C),
    QV_FN(player_stands_facing, 0x25C))
// clang-format on

}  // namespace game::main::heading
