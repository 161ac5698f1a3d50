// The item message process's work area, which the item use fills and the
// message states read, and the player attributes that both touch.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::items {

// Player attributes (u16).
constexpr uint32_t kHealthMax = sym::player_attributes + 0x00;
constexpr uint32_t kHealthNow = sym::player_attributes + 0x02;
constexpr uint32_t kOffence = sym::player_attributes + 0x40;
constexpr uint32_t kDefence = sym::player_attributes + 0x42;
constexpr uint32_t kReflexes = sym::player_attributes + 0x46;

// Work area of the item message process.
constexpr uint32_t kHeal = 0x90;       // u16: 0 none, kHealFull, else points
constexpr uint32_t kHealItem = 0x92;   // u16: item code of a health item, 0 otherwise
constexpr uint32_t kHealName = 0x93;   // u8: its low byte, the item named in the message
constexpr uint32_t kSelector = 0x98;   // u8: kHealthItem or one of the attributes
constexpr uint32_t kIncrease = 0x9A;   // u16: attribute increase shown
constexpr uint32_t kOpenWait = 0x9C;   // u8: frames waited before the window opens
constexpr uint32_t kCountdown = 0xB0;  // s32

constexpr uint32_t kHealFull = 0xFFFF;

// Selector values.
constexpr uint32_t kHealthItem = 0, kOffenceItem = 1, kDefenceItem = 2, kReflexItem = 3;

}  // namespace game::companion::items
