// The body collision area of game_state and the body fields of a process.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::body {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kStartX = 0xD40, kStartY = 0xD80, kStartZ = 0xDC0;
constexpr uint32_t kEndX = 0xE00, kEndY = 0xE40, kEndZ = 0xE80;
constexpr uint32_t kActiveMask = 0xEC0;
constexpr uint32_t kContactBits = 0xEC4;
constexpr uint32_t kWallNormal = 0xEE4;
constexpr uint32_t kStatusFlags = 0xEF0;
constexpr uint32_t kFloorKind = 0xEF6;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kObjectFlags = 0x2C;
constexpr uint32_t kContactState = 0x30;
constexpr uint32_t kVelocityY = 0x44;
constexpr uint32_t kHalfWidth = 0x4C, kHeight = 0x4D, kHalfDepth = 0x4E, kBaseOffset = 0x4F;
constexpr uint32_t kPointMask = 0x54;
constexpr uint32_t kContactCopy = 0x58;

// Display object and model (or slot) record fields.
constexpr uint32_t kObjectModel = 0x2C, kObjectSlot = 0x30;
constexpr uint32_t kPosX = 0x04, kPosY = 0x08, kPosZ = 0x0C, kYaw = 0x12;

// The record that carries the position of a display object: its model record,
// or its slot record when it has none.
inline uint32_t position_record(const Guest& g, uint32_t object) {
    const uint32_t model = g.u32(object + kObjectModel);
    return model != 0 ? model : g.u32(object + kObjectSlot);
}

}  // namespace game::common::body
