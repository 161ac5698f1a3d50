// The words of the player's take-over and scripted actions in game_state, and
// the fields of the player's process that its handlers use.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::common::player {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kControlRequest = 0x18E;
constexpr uint32_t kControlState = 0x190;
constexpr uint32_t kActionSignal = 0x1A4;
constexpr uint32_t kActionParam1 = 0x1A8;
constexpr uint32_t kActionParam2 = 0x1AC;
constexpr uint32_t kActionId = 0x1B2;
constexpr uint32_t kActionFlags = 0x1B4;
constexpr uint32_t kActionParams = 0x1B8;
constexpr uint32_t kActionParamsSize = 0x20;
constexpr uint32_t kSavedAnimParam = 0x1E0;
constexpr uint32_t kSavedPointMask = 0x1E4;
constexpr uint32_t kTakeoverWaitFlag = 0x230;
constexpr uint32_t kAnimationOffset = 0x438;
constexpr uint32_t kStatusFlags = 0xEF0;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kObjectFlags = 0x2C;
constexpr uint32_t kVelocity = 0x40;
constexpr uint32_t kPointMask = 0x54;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kReadyByte = 0x63;
// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
// model_animation: non-zero while a requested change is still to be played.
constexpr uint32_t kChangePending = 0x78;

// animation_request fields.
constexpr uint32_t kRequestId = 0x0, kRequestArg = 0x4, kRequestMode = 0x6, kRequestParam = 0x8;

// The model record of a process's first display object.
inline uint32_t process_model(const Guest& g, uint32_t process) {
    return g.u32(g.u32(process + kFirstObject) + kObjectModel);
}

}  // namespace game::common::player
