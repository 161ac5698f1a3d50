// The input-source and demonstration block of game_state.
#pragma once

#include <cstdint>

#include "sym/boot.h"

namespace game::main::demo_block {

inline constexpr uint32_t kInputSourceNext = sym::game_state + 0x16A;      // u8: the source the next scene takes
inline constexpr uint32_t kInputSource = sym::game_state + 0x16B;          // u8: 0 none, 1/3/4 controller 1, 2 demo
inline constexpr uint32_t kDemoLive = sym::game_state + 0x16C;             // u8: 1 live input in a demo scene
inline constexpr uint32_t kDemoNumber = sym::game_state + 0x16D;           // u8: the demonstration played
inline constexpr uint32_t kDemoFrame = sym::game_state + 0x16E;            // u16: next record of the recording
inline constexpr uint32_t kDemoRecording = sym::game_state + 0x170;        // KSEG0 address, 0 = none
inline constexpr uint32_t kDemoExtraData = sym::game_state + 0x174;        // KSEG0 address, 0 = none
inline constexpr uint32_t kDemoSavedDifficulty = sym::game_state + 0x17A;  // u16: difficulty + 1, 0 = none
inline constexpr uint32_t kDifficulty = sym::game_state + 0x1D;            // u8

inline constexpr uint32_t kSourceDemo = 2, kSourceDemoWithExtra = 4;

}  // namespace game::main::demo_block
