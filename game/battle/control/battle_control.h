// The battle control process and the battle globals it owns: its work area,
// the phases it moves through, the battle series block of the player's
// attributes and the game-state fields that the battle reads.
#pragma once

#include <cstdint>

#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle::control {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
inline constexpr uint32_t kGameMode = gs(0x2C);            // u16: the scene's module code
inline constexpr uint32_t kFrameCounter = gs(0x30);        // u16
inline constexpr uint32_t kLivePtr = gs(0xDC);             // side A's fighter process
inline constexpr uint32_t kPlayerObjectPtr = gs(0xE0);     // side A's first display object
inline constexpr uint32_t kOpponentFighterPtr = gs(0xEC);  // side B's fighter process
inline constexpr uint32_t kLoadPending = gs(0x181);        // u8
inline constexpr uint32_t kLoadPendingLast = gs(0x182);    // u8
inline constexpr uint32_t kLoadOwner = gs(0x188);          // word
inline constexpr uint32_t kFightersPlaced = gs(0x299);     // u8: non-zero once the fight may start
inline constexpr uint32_t kFreeMemoryWord = sym::staged_load_state + 0x30;

// Game modes seen in a battle.
inline constexpr uint32_t kModeEnemy = 4;          // against an enemy module, back to the field
inline constexpr uint32_t kModeEnemyScene = 5;     // against an enemy module, left by a transition
inline constexpr uint32_t kModeVersus = 10;        // two controllers
inline constexpr uint32_t kModeVersusSecond = 11;  // two controllers
inline constexpr uint32_t kModeComputer = 15;      // both fighters computer-controlled
inline bool is_versus(uint32_t mode) { return mode == kModeVersus || mode == kModeVersusSecond; }

// battle_phase values.
enum Phase : uint8_t {
    kPhaseStarted = 0,
    kPhasePrepared = 1,
    kPhaseSetUp = 2,
    kPhaseAssetsLoaded = 3,
    kPhaseReady = 4,
    kPhaseFighting = 5,
    kPhaseLinkRequested = 6,
    kPhaseLinkRunning = 7,
    kPhaseLinkOver = 8,
    kPhaseResuming = 9,
    kPhaseOpponentDefeated = 10,
    kPhasePlayerDefeated = 11,
    kPhaseVersusKnockOut = 12,
    kPhaseSpecialEnding = 13,
    kPhaseLeaving = 14,
    kPhasePaused = 15,
};

// battle_series_block fields (offsets from sym::battle_series_block).
inline constexpr uint32_t kSeriesWinsA = 0x00;         // u8, at most 99
inline constexpr uint32_t kSeriesWinsB = 0x01;         // u8, at most 99
inline constexpr uint32_t kSeriesOpponentKind = 0x12;  // u16
inline constexpr uint32_t kSeriesLength = 0x14;        // u16: fights in the series
inline constexpr uint32_t kSeriesMode = 0x16;          // u8: 0 none, 1 or 2
inline constexpr uint32_t kSeriesFlag = 0x17;          // u8
inline constexpr uint32_t kSeriesIndex = 0x22;         // u8: the current fight
inline constexpr uint32_t kSeriesFightFrames = 0x24;   // u32, stops at 0xFFFFFFFF
inline constexpr uint32_t kSeriesClearedBytes = 40;    // from the start of the block
inline constexpr uint32_t kBattlesStarted = 0x2C;      // u16, stops at 0xFFFF

// Work area of the battle control process (offsets from the process).
inline constexpr uint32_t kSetupStep = 0x90;      // u8: set-up sub-state; child count while spawning
inline constexpr uint32_t kLinkBits = 0x98;       // u8
inline constexpr uint32_t kCoreBusy9B = 0x9B;     // u8
inline constexpr uint32_t kHudProcess = 0x9C;     // word
inline constexpr uint32_t kOpponentPos = 0xA0;    // 3 x f32
inline constexpr uint32_t kVersusChoice = 0xA4;   // u16 (over the position's y)
inline constexpr uint32_t kOpponentYaw = 0xAC;    // s16
inline constexpr uint32_t kEndFlag = 0xAE;        // u8
inline constexpr uint32_t kCoreBusyAF = 0xAF;     // u8
inline constexpr uint32_t kEndCounter = 0xB0;     // s16
inline constexpr uint32_t kVersusStep = 0xB2;     // u8
inline constexpr uint32_t kLinkHitFrames = 0xB3;  // u8

// The battle HUD process's ready byte. A HUD whose set-up failed clears the
// word kHudProcess of its parent before it ends itself, so that word is 0
// once the HUD is gone and its ready byte must not be read: a HUD process
// named there is alive.
inline constexpr uint32_t kHudReady = 0x90;
// A fighter process's ready byte.
inline constexpr uint32_t kFighterReady = 0x63;

}  // namespace game::battle::control
