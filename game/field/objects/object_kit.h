// Access to the records that the field objects' toolkit, sight tests and state
// routines read: a process's model record, the player's and the camera's, the
// spawn record and the game-state fields they touch.
#pragma once

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::object_kit {

// Model record: position and yaw.
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
// process_record: first display object; display_object: model record.
constexpr uint32_t kProcessFirstObject = 0x24, kObjectModel = 0x2C;
// Work-area fields of the field's placed objects.
constexpr uint32_t kWorkFlags = 0x2C, kWorkMotionFlags = 0x30, kWorkSpawnRecord = 0x38, kWorkGravity = 0x3E;
constexpr uint32_t kWorkVelocityY = 0x44, kWorkBusy = 0x54, kWorkAnimation = 0x5C;
constexpr uint32_t kWorkHeight = 0x92, kWorkAlertHold = 0x92, kWorkAlert = 0x93;
constexpr uint32_t kWorkRoamX = 0x94, kWorkRoamZ = 0x96, kWorkRoamCounter = 0x98;
constexpr uint32_t kWorkAppearing = 0xAD, kWorkAdvantage = 0xAF;
// spawn_record: position in tenths, flag group base, event flag, encounter id
// and resource word.
constexpr uint32_t kSpawnX = 0x06, kSpawnY = 0x08, kSpawnZ = 0x0A;
constexpr uint32_t kSpawnGroupBase = 0x10, kSpawnEventFlag = 0x14, kSpawnEncounterId = 0x16;
constexpr uint32_t kSpawnResourceWord = 0x1E;
// model_animation: the animation key and the animation-change word.
constexpr uint32_t kAnimationKey = 0x1A, kAnimationChange = 0x78;
// Camera record: the third camera value, the eye and the look-at point.
constexpr uint32_t kCameraThird = 0x1C, kCameraEye = 0x30, kCameraLook = 0x3C;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kPlayerObjectPtr = 0xE0, kCameraObjectPtr = 0xE8;
constexpr uint32_t kControlRequest = 0x18E, kControlState = 0x190, kControlThird = 0x192;

inline uint32_t process_model(const Guest& g, uint32_t process) {
    return g.u32(g.u32(process + kProcessFirstObject) + kObjectModel);
}
inline uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel); }
inline uint32_t camera_record(const Guest& g) { return g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel); }
inline uint32_t spawn_record(const Guest& g, uint32_t process) { return g.u32(process + kWorkSpawnRecord); }

// A 13-bit angle difference folded to its magnitude.
constexpr uint32_t angle_fold(uint32_t d) { return d < 0x1000 ? d : 0x2000 - d; }

}  // namespace game::field::object_kit
