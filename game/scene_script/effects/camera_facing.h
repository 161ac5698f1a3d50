// Camera facing of the scene's effect sprites: the slot record's yaw becomes
// the view's heading turned by half a turn and its pitch the view's
// elevation, so that the sprite's face looks back at the camera's eye. The
// rotation about z is left as it is. Set-up states turn a sprite once;
// per-frame states that face the camera call it again every frame; some
// turn only the yaw, keeping the sprite upright.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"

namespace game::scene_script::camera_facing {

// The camera's object, and in its record the eye and the look-at point.
constexpr uint32_t kCameraObject = sym::game_state + 0xE8;
constexpr uint32_t kCameraRecord = 0x2C, kEye = 0x30, kLook = 0x3C;

constexpr uint32_t kHalfTurn = 0x1000, kAngleMask = 0x1FFF;

// The camera's line of sight: look-at point minus eye.
struct View {
    float dx, dy, dz;
};

inline View view_direction(const Guest& g) {
    const uint32_t cam = g.u32(g.u32(kCameraObject) + kCameraRecord);
    return {g.f32(cam + kLook + 0) - g.f32(cam + kEye + 0), g.f32(cam + kLook + 4) - g.f32(cam + kEye + 4),
            g.f32(cam + kLook + 8) - g.f32(cam + kEye + 8)};
}

// The yaw alone: the view's heading turned by half a turn.
inline void face_camera_yaw(uint8_t* rdram, MipsContext* ctx, uint32_t slot, const View& v) {
    GuestCall c(rdram, ctx);
    c.f12(v.dx).f14(v.dz).call(sym::angle_atan2);
    Guest(rdram, ctx).w16(slot + fx_slot::kRotY, (c.v0() + kHalfTurn) & kAngleMask);
}

inline void face_camera_yaw(uint8_t* rdram, MipsContext* ctx, uint32_t slot) {
    face_camera_yaw(rdram, ctx, slot, view_direction(Guest(rdram, ctx)));
}

inline void face_camera(uint8_t* rdram, MipsContext* ctx, uint32_t slot) {
    Guest g(rdram, ctx);
    const View v = view_direction(g);
    face_camera_yaw(rdram, ctx, slot, v);
    GuestCall c(rdram, ctx);
    const float horizontal_sq = v.dx * v.dx + v.dz * v.dz;
    const float horizontal = c.f12(horizontal_sq).call(sym::math_sqrtf).f0();
    c.f12(v.dy).f14(horizontal).call(sym::angle_atan2);
    g.w16(slot + fx_slot::kRotX, c.v0() & kAngleMask);
}

}  // namespace game::scene_script::camera_facing
