// The layout of the actor link table and of the linked actors' processes, as
// the link routines and the hit query read them.
#pragma once

#include <cstdint>

#include "sym/main.h"

namespace game::main::actor_link_table {

inline constexpr uint32_t kLinks = sym::actor_link_table;
inline constexpr uint32_t kLinkCount = 48;
inline constexpr uint32_t kLinkSize = 12;

// Link entry fields.
inline constexpr uint32_t kFlags = 0x0;
inline constexpr uint32_t kByte1 = 0x1;
inline constexpr uint32_t kId = 0x2;
inline constexpr uint32_t kProcess = 0x4;
inline constexpr uint32_t kShapeA = 0x8;
inline constexpr uint32_t kShapeB = 0x9;

// Link flags.
inline constexpr uint32_t kInUse = 0x01;
inline constexpr uint32_t kKindB = 0x02;
inline constexpr uint32_t kActivated = 0x04;
inline constexpr uint32_t kSecondStep = 0x08;
inline constexpr uint32_t kMarked = 0x10;

// The actor's process: position x, y, z, angle and flags.
inline constexpr uint32_t kPosX = 0x90;
inline constexpr uint32_t kAngle = 0x9C;
inline constexpr uint32_t kActorFlags = 0xA8;

inline constexpr uint32_t link(uint32_t i) { return kLinks + kLinkSize * i; }

}  // namespace game::main::actor_link_table
