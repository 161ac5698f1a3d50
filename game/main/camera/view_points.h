// Points and angles of the camera modes that place the eye and the look-at
// point themselves: three floats in guest memory, signed 13-bit angle
// differences, and headings, sines and cosines through the game's routines.
#pragma once

#include "camera_mode.h"
#include "main/collision/collision_mesh.h"

namespace game::main::camera {

// Three floats, as the collision routines keep them.
using collision::Vec3;
inline Vec3 load3(const Guest& g, uint32_t a) { return collision::read_vec3(g, a); }
inline void store3(const Guest& g, uint32_t a, const Vec3& v) { collision::write_vec3(g, a, v); }
inline void copy3(const Guest& g, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 3; i++) g.w32(to + 4 * i, g.u32(from + 4 * i));
}

// A 13-bit angle difference as a signed value, -0x1000..0xFFF.
inline int32_t signed13(int32_t v) {
    v &= 0x1FFF;
    return (v & 0x1000) != 0 ? v - 0x2000 : v;
}

// The 13-bit angle of a point seen from another, through the game's routine.
inline int32_t heading_to(uint8_t* rdram, MipsContext* ctx, float to_x, float to_z, float from_x, float from_z) {
    return static_cast<int32_t>(guest_atan2(rdram, ctx, to_z - from_z, to_x - from_x));
}

inline float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, int32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(angle)).call(fn);
    return c.f0();
}

// The control heading kept on the view (from the player's position of the
// previous frame), and that position remembered for the next frame.
inline void track_player(uint8_t* rdram, MipsContext* ctx, uint32_t last) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(last)).f14(g.f32(last + 8)).call(sym::camera_track_yaw);
    copy3(g, last, player_position(g));
}

// The up vector rebuilt for the view's new direction with the roll kept
// (read before the view moved).
inline void rebuild_up(uint8_t* rdram, MipsContext* ctx, int16_t roll) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 8);  // yaw, pitch
    const uint32_t yaw = frame.addr(0), pitch = frame.addr(2);
    call(rdram, ctx, sym::camera_get_angles, yaw, pitch);
    up_from_angles(rdram, ctx, g.s16(yaw), g.s16(pitch), roll, view_record(g));
}

// The camera's present roll.
inline int16_t present_roll(uint8_t* rdram, MipsContext* ctx) {
    GuestFrame frame(ctx, 8);
    call(rdram, ctx, sym::camera_get_roll, frame.addr(0));
    return Guest(rdram, ctx).s16(frame.addr(0));
}

}  // namespace game::main::camera
