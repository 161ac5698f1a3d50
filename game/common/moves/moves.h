// The fields a fighter's move reads and writes: the fighter's process and
// model, its side's combatant record and the move-effect process.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::moves {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kLivePtr = gs(0xDC);
constexpr uint32_t kEffectPhaseFlag = gs(0x1035);  // u8
// The display-mode byte of the engine's work block: selects the long blend.
constexpr uint32_t kWantedDisplayMode = sym::system_work + 0x4294;  // u8

// player_status_flags bits.
constexpr uint16_t kStatusAltBody = 0x100;
constexpr uint16_t kStatusInMove = 0x10;

// Process record fields.
constexpr uint32_t kParent = 0x0C;
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kObjectFlags = 0x2C;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kObjectFlagControl = 0x80;

// Display object and model record fields.
constexpr uint32_t kPassMask = 0x28;
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelPos = 0x04;  // x, y, z
constexpr uint32_t kExtraDlist = 0x34;

// model_animation fields.
constexpr uint32_t kPartCount = 0x0C;
constexpr uint32_t kRequest = 0x1C;  // 12 bytes: id, arg and mode, param
constexpr uint32_t kRequestId = 0x1C;
constexpr uint32_t kRequestArg = 0x20;
constexpr uint32_t kRequestMode = 0x22;
constexpr uint32_t kSequence = 0x7C;
constexpr uint32_t kSequencePhase = 0x80;
constexpr uint32_t kSequenceBlend = 0x82;
constexpr uint32_t kSavedRequest = 0x88;  // 12 bytes

// Step records of an animation sequence.
constexpr uint32_t kStepId = 0x0;
constexpr uint32_t kStepMode = 0x4;
constexpr uint32_t kStepNext = 0x8;
constexpr uint32_t kStepStartArg = 0xC;

// Combatant record fields.
constexpr uint32_t kSideFlags = 0x30;
constexpr uint32_t kSideFlagsSaved = 0x34;
constexpr uint32_t kSideWord38 = 0x38;
constexpr uint32_t kSideWord38Saved = 0x3C;
constexpr uint32_t kSideMoveIndex = 0x2D9;
constexpr uint32_t kSideReturnHandler = 0x324;

// The move-effect process.
constexpr uint32_t kMoveIndex = 0x30;
constexpr uint32_t kMoveRgb = 0x34;
constexpr uint32_t kEndedChildren = 0x4C;
constexpr uint32_t kSpawnedChildren = 0x4E;
constexpr uint16_t kEndRequest = 0x8000;

// A burst process.
constexpr uint32_t kBurstPos = 0x6C;
constexpr uint32_t kBurstDirection = 0x7C;

// The draw passes a fighter's parts move between.
constexpr uint16_t kEffectPass = 0x40;
constexpr uint16_t kOrdinaryPass = 0x1000;

// The move files, in the order they are loaded and released.
constexpr uint32_t kMoveFiles[] = {0x1AA, 0x1AB, 0x1AC, 0x1AD, 0x1AF};
constexpr uint32_t kMoveFileCount = 5;

inline bool in_battle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::battle_flag_get) == 1; }
inline bool outside_battle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::battle_flag_get) == 0; }

// The combatant record of a fighter's side: side A for the live process.
inline uint32_t side_record(const Guest& g, uint32_t fighter) {
    return fighter == g.u32(kLivePtr) ? sym::combatant_a : sym::combatant_b;
}

// Moves 5-8, 16-18 and 30-32 play the first move sequence.
inline bool plays_sequence_a(uint32_t move) {
    return (move >= 5 && move <= 8) || (move >= 16 && move <= 18) || (move >= 30 && move <= 32);
}

}  // namespace game::common::moves
