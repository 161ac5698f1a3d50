// The camera block of the game state: who holds the camera, which camera
// kind is asked for, the three slots of eye, look-at, field of view and roll
// that a shot moves the camera between, and the step sizes of the move. The
// camera's view record is reached through the camera object at each use.
//
// A slot i is a column of the arrays below: its eye is (kSlotEyeX + 4i,
// kSlotEyeY + 4i, kSlotEyeZ + 4i), its look-at likewise, its field of view
// kSlotFov + 4i and its roll kSlotRoll + 2i. Slot 0 is the shot a camera kind
// starts from, slot 1 the shot asked for, slot 2 the offset shot of the
// camera kind that follows the player.
#pragma once

#include "camera_mode.h"

namespace game::main::camera {

// The point the camera controller aims at when no shot is asked for.
inline constexpr uint32_t kFocusPoint = gs(0x198);
// Non-zero while the control heading is held.
inline constexpr uint32_t kYawHold = gs(0x234);
inline constexpr uint32_t kZoneProcess = gs(0x248);
// The camera zone applied last (all 0: none).
inline constexpr uint32_t kZoneArea = gs(0x254), kZonePart = gs(0x255), kZoneShotId = gs(0x256);
inline constexpr uint32_t kKindCurrent = gs(0x29A);  // s8, -1 when none

// The shot asked for and its protocol between caller and camera process.
inline constexpr uint32_t kShotActive = gs(0x2AD);      // u8: a shot is in force
inline constexpr uint32_t kShotCameraKind = gs(0x2AE);  // u8: the camera kind to run it
inline constexpr uint32_t kShotOwner = gs(0x2B0);       // the process holding the camera
inline constexpr uint32_t kShotLatched = gs(0x2B4);     // s8: a move is under way
inline constexpr uint32_t kShotMode = gs(0x2B5);        // u8: 1 cut, 2 move by steps
inline constexpr uint32_t kShotCut = 1, kShotMove = 2;

// Steps and slots.
inline constexpr uint32_t kEyeStep = gs(0x2B8), kSlotEyeX = gs(0x2BC), kSlotEyeY = gs(0x2C8), kSlotEyeZ = gs(0x2D4);
inline constexpr uint32_t kAtStep = gs(0x2E0), kSlotAtX = gs(0x2E4), kSlotAtY = gs(0x2F0), kSlotAtZ = gs(0x2FC);
inline constexpr uint32_t kFovStep = gs(0x308), kSlotFov = gs(0x30C);
inline constexpr uint32_t kRollStep = gs(0x318), kSlotRoll = gs(0x31A);  // s16, -1: no roll
// The vertical offset the shake effects ask for the coming frame.
inline constexpr uint32_t kShakeOffset = gs(0x324);
// The eye point of the scripted player action's shot.
inline constexpr uint32_t kActionEyePoint = gs(0x334);

// A step argument of a shot request that asks for the step to be derived.
inline constexpr float kShotStepUnset = 4294967296.0f;
inline constexpr int16_t kNoRoll = -1;

// The view's yaw from its horizontal direction (look-at minus eye), as the
// control heading takes it.
inline void control_yaw_from_view(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    heading_from_view(rdram, ctx, view_record(g));
}

// The view's yaw and pitch through the game's routine.
struct YawPitch {
    int16_t yaw, pitch;
};
inline YawPitch view_yaw_pitch(uint8_t* rdram, MipsContext* ctx) {
    GuestFrame frame(ctx, 8);
    call(rdram, ctx, sym::camera_get_angles, frame.addr(0), frame.addr(2));
    Guest g(rdram, ctx);
    return {g.s16(frame.addr(0)), g.s16(frame.addr(2))};
}

// The up vector (three floats at ux, uy, uz) rebuilt from yaw, pitch and roll.
inline void set_up_vector(uint8_t* rdram, MipsContext* ctx, YawPitch a, int16_t roll, uint32_t ux, uint32_t uy,
                          uint32_t uz) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(a.yaw)).a(1, static_cast<uint32_t>(a.pitch)).a(2, static_cast<uint32_t>(roll));
    c.a(3, ux).stack(4, uy).stack(5, uz).call(sym::camera_set_up_vector);
}

}  // namespace game::main::camera
