// The field camera's control block and the pieces of the controller's frame
// that its path playback shares.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::camera {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// camera_control_block fields.
constexpr uint32_t kMode = sym::common::camera_control_block + 0x0;
constexpr uint32_t kSide = sym::common::camera_control_block + 0x1;
constexpr uint32_t kPathStep = sym::common::camera_control_block + 0x2;
constexpr uint32_t kPathStepStarted = sym::common::camera_control_block + 0x3;
constexpr uint32_t kPathUnused = sym::common::camera_control_block + 0x4;
constexpr uint32_t kPathEyeSpeed = sym::common::camera_control_block + 0x8;
constexpr uint32_t kPathTargetSpeed = sym::common::camera_control_block + 0xC;

// game_state offsets.
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kCameraObjectPtr = 0xE8;
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kCameraEye = 0x30;  // eye x, y, z; look-at follows at +0x3C

// The player's model position and yaw, and the camera's view, as the frame
// found them.
struct Scene {
    uint32_t process;
    float mx, my, mz;
    int16_t yaw;
    float eye[3], look[3];
};

// One shot for camera_set_shot; returns its v0.
struct ShotRequest {
    uint32_t tag, id, mode, kind;
    float eye_speed, look_speed;
    float view = 35.0f;
};
uint32_t send_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, const ShotRequest& r, const float eye[3],
                   const float look[3]);

void set_mode(uint8_t* rdram, MipsContext* ctx, uint32_t mode);

// Modes 14 and 15: choose where the camera path starts, then play it.
void path_choose(uint8_t* rdram, MipsContext* ctx, const Scene& s);
void path_play(uint8_t* rdram, MipsContext* ctx, const Scene& s);

}  // namespace game::common::camera
