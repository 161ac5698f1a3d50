// What the stretches of the field camera's frame share: the fields of the
// player and the camera block it reads, the mode's angle words, and the
// values measured at the frame's entry that the follow step, the settle step
// and the frame end work from.
#pragma once

#include <cmath>

#include "camera_mode.h"

namespace game::main::field_camera {

using namespace camera;

// Game-state fields of the player and the field camera.
inline constexpr uint32_t kLivePtr = gs(0xDC);
inline constexpr uint32_t kFollowing = gs(0x230);    // u8: the camera follows the player
inline constexpr uint32_t kHoldCount = gs(0x234);    // u8: heading hold count (frames)
inline constexpr uint32_t kViewState = gs(0x2AC);    // u8: 1 wall at the entry, 2 view hard to keep
inline constexpr uint32_t kExtraHeight = gs(0x320);  // float: the distance mode's extra eye height
inline constexpr uint32_t kMainPressed = gs(0xA0), kMainStick = gs(0xA2);

// field_camera_angles.
inline constexpr uint32_t kPlayerYawKept = sym::field_camera_angles + 0x0;  // s16
inline constexpr uint32_t kZoomDistance = sym::field_camera_angles + 0x4;   // float
inline constexpr uint32_t kViewHeading = sym::field_camera_angles + 0x8;    // s16
inline constexpr uint32_t kViewPitch = sym::field_camera_angles + 0xA;      // s16
inline constexpr uint32_t kTravel = sym::field_camera_angles + 0xC;         // s16, twice

// The process's copies of the last frame's eye and look-at point.
inline constexpr uint32_t kEyeCopy = 0x90, kLookCopy = 0x9C;

// The player's model record: position and yaw.
inline constexpr uint32_t kYaw = 0x12;

// The player's animation ids that the camera tells apart.
inline constexpr uint32_t kAnimBase = 0x01680000;
inline bool is_looking(uint32_t id) { return id >= kAnimBase + 0x48 && id <= kAnimBase + 0x4B; }
inline bool is_jump(uint32_t id) { return id >= kAnimBase + 0x3E && id <= kAnimBase + 0x40; }

// A 13-bit angle as a signed value in -0x1000..0xFFF.
inline int32_t signed13(int32_t v) {
    v &= 0x1FFF;
    return (v & 0x1000) != 0 ? v - 0x2000 : v;
}

inline float angle_cos(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(angle)).call(sym::angle_cos);
    return c.f0();
}

inline float angle_sin(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(angle)).call(sym::angle_sin);
    return c.f0();
}

// The second collision probe, from one point to another; true on contact
// (the contact point then at kProbeContact).
inline bool probe_excl2(uint8_t* rdram, MipsContext* ctx, const float from[3], const float to[3]) {
    GuestCall c(rdram, ctx);
    c.f12(from[0]).f14(from[1]).a(2, f32_bits(from[2])).a(3, f32_bits(to[0]));
    c.stack(4, f32_bits(to[1])).stack(5, f32_bits(to[2]));
    c.call(sym::collision_probe_excl2);
    return c.v0() != 0;
}

// The object that follows the camera object in the process's chain by n
// links (1 and 2: the markers); 0 when the chain is shorter.
inline uint32_t chain_object(const Guest& g, uint32_t process, uint32_t n) {
    uint32_t object = g.u32(process + kFirstObject);
    for (uint32_t i = 0; i < n && object != 0; i++) object = g.u32(object + kNextObject);
    return object;
}

inline void put_marker(const Guest& g, uint32_t marker, float x, float y, float z) {
    if (marker == 0) return;
    const uint32_t slot = g.u32(marker + kSlotRecord);
    g.wf32(slot + kPosition, x);
    g.wf32(slot + kPosition + 4, y);
    g.wf32(slot + kPosition + 8, z);
}

// One frame of the field camera: what the entry measured, and the heading
// that the steps leave for the frame end.
struct Frame {
    uint32_t process;
    uint32_t view;
    uint32_t player;          // address of the player's position
    uint32_t anim;            // the player's animation id
    bool far;                 // the reach went beyond K_far_reach: no eye clearing
    int32_t facing;           // F
    float step;               // S
    double step_d;            // S in double precision
    float drop;               // D
    float vx, vy, vz, reach;  // V and W
    int32_t heading;          // H
    int32_t pitch;            // P
    int32_t roll;             // R
    int32_t turn;             // T
};

void follow_step(uint8_t* rdram, MipsContext* ctx, Frame& f);
void settle_step(uint8_t* rdram, MipsContext* ctx, Frame& f);
void frame_end(uint8_t* rdram, MipsContext* ctx, Frame& f);

}  // namespace game::main::field_camera
