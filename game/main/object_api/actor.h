// Fields shared by the actor handlers and their motion, point and fade steps.
#pragma once

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::main::actor_detail {

// Process record.
inline constexpr uint32_t kMainHandler = 0x1C, kLastHandler = 0x20;
inline constexpr uint32_t kFirstObject = 0x24;
inline constexpr uint32_t kMotionFlags = 0x2C;
inline constexpr uint32_t kAnim = 0x5C;
inline constexpr uint32_t kReadyByte = 0x63;
inline constexpr uint32_t kHandlerSkipped = 0x00800000;

// Display object and model record.
inline constexpr uint32_t kObjectWord1C = 0x1C;
inline constexpr uint32_t kObjectProcess = 0x18;
inline constexpr uint32_t kObjectShown = 0x22;
inline constexpr uint32_t kModelRecord = 0x2C, kSlotRecord = 0x30;
inline constexpr uint32_t kPosition = 0x04;  // floats x, y, z of a record

// Model animation record.
inline constexpr uint32_t kAnimMode = 0x74;

// game_state.
inline constexpr uint32_t kLivePtr = sym::game_state + 0xDC;
inline constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;
inline constexpr uint32_t kOpponentFighter = sym::game_state + 0xEC;
inline constexpr uint32_t kOpponentObject = sym::game_state + 0xF0;
inline constexpr uint32_t kPlayerStatusFlags = sym::game_state + 0xEF0;  // u16
inline constexpr uint32_t kPlayerMotionSuspended = 0x10;
inline constexpr uint32_t kBattlePhase = sym::game_state + 0x1031;  // u8

// Listed display object i of an object list.
inline uint32_t listed(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }

// The model record of listed object i.
inline uint32_t listed_model(const Guest& g, uint32_t list, uint32_t i) {
    return g.u32(listed(g, list, i) + kModelRecord);
}

// True in a battle (the battle flag is 1).
inline bool in_battle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::battle_flag_get) == 1; }

}  // namespace game::main::actor_detail
