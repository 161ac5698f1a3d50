// The records of a talking field character as its handlers and the talk
// routines see them.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::companion::talk {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kGiftGiven = 0x16;  // byte
constexpr uint32_t kPlayerObjectPtr = 0xE0, kCameraObjectPtr = 0xE8;
constexpr uint32_t kControlRequest = 0x18E, kControlState = 0x190, kControlStep = 0x192;
constexpr uint32_t kTakeoverSignal = 0x194;
constexpr uint32_t kPlayerX = 0x198, kPlayerZ = 0x1A0;
constexpr uint32_t kFirstTalk = 0x352;
constexpr uint32_t kPostBattleFlag = 0x3A4;
constexpr uint32_t kTalkMode = 0xF00;
constexpr uint32_t kTalkRateA = 0xF04, kTalkRateB = 0xF08;
constexpr uint32_t kTalkPartnerX = 0xF14, kTalkPartnerZ = 0xF18;
constexpr uint32_t kTalkFlags = 0xEF4;  // byte: player_talk_flags

// player_talk_flags bits.
constexpr uint32_t kTalkRequested = 0x01, kPartnerNear = 0x10;

// Process record fields.
constexpr uint32_t kFirstHandler = 0x18, kLastHandler = 0x20;
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kWork = 0x2C;
constexpr uint32_t kSpawnRecord = 0x38;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kDataPointer = 0x74;
constexpr uint32_t kHome = 0x78;  // x, y, z floats
constexpr uint32_t kHomeWordA = 0x84, kHomeYaw = 0x86, kHomeWordB = 0x88;
constexpr uint32_t kTalkedOnce = 0x90;
constexpr uint32_t kCountdown = 0x92;

// spawn_record fields.
constexpr uint32_t kSpawnKind = 0x02;
constexpr uint32_t kSpawnReturnYaw = 0x0C;
constexpr uint32_t kSpawnType = 0x10;
constexpr uint32_t kSpawnRadius = 0x11;
constexpr uint32_t kSpawnIdleGestures = 0x12, kSpawnTalkGestures = 0x13;
constexpr uint32_t kSpawnMessage = 0x14;
constexpr uint32_t kSpawnTalkFlag = 0x16;
constexpr uint32_t kSpawnProgress = 0x18;
constexpr uint32_t kSpawnRemoveFlag = 0x1A;

// Character types.
constexpr uint32_t kPlainTalker = 0, kGiftGiver = 1, kChallenger = 2, kSilent = 3;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
constexpr uint32_t kCameraEye = 0x30, kCameraLook = 0x3C;

// model_animation fields: the model kind and the gesture-active flag.
constexpr uint32_t kModelKind = 0x0E;
constexpr uint32_t kGestureActive = 0x78;

// Gesture codes of the gesture step.
constexpr uint32_t kGestureRest = 0, kGestureTurn = 1, kGestureFirstTalk = 2, kGestureRepeatTalk = 3;
constexpr uint32_t kGestureIdle = 4;

inline uint32_t model_of_object(const Guest& g, uint32_t object) { return g.u32(object + kObjectModel); }
inline uint32_t character_model(const Guest& g, uint32_t process) {
    return model_of_object(g, g.u32(process + kFirstObject));
}
inline uint32_t player_model(const Guest& g) { return model_of_object(g, g.u32(gs(kPlayerObjectPtr))); }

}  // namespace game::companion::talk
