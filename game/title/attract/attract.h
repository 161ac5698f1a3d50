// What the title's attract sequence and its screens share: process and
// display-object fields, the up/down auto-repeat and the veil states.
#pragma once

#include "title/common.h"

namespace game::title::attract {

// Process fields.
inline constexpr uint32_t kFirstObject = 0x24;  // first display object
inline constexpr uint32_t kCounter = 0x3C;      // u16 state counter
inline constexpr uint32_t kWork90 = 0x90;       // start of the process's own fields

// Display object fields.
inline constexpr uint32_t kNextObject = 0x10;
inline constexpr uint32_t kObjectWord24 = 0x24;  // priority word
inline constexpr uint32_t kObjectU16_28 = 0x28;
inline constexpr uint32_t kModelRecord = 0x2C;
inline constexpr uint32_t kSlotRecord = 0x30;

// Fields of a model or slot record.
inline constexpr uint32_t kRecX = 0x04, kRecY = 0x08, kRecZ = 0x0C;
inline constexpr uint32_t kRecAngleX = 0x10, kRecYaw = 0x12, kRecAngleZ = 0x14;
inline constexpr uint32_t kRecScaleX = 0x18, kRecScaleY = 0x1C, kRecScaleZ = 0x20;
inline constexpr uint32_t kRecDrawKind = 0x24;
inline constexpr uint32_t kRecDisplayList = 0x28;
inline constexpr uint32_t kRecDrawTable = 0x30;
inline constexpr uint32_t kRecColour = 0x48;   // red, green, blue, alpha
inline constexpr uint32_t kRecColour2 = 0x4C;  // four more bytes
inline constexpr uint32_t kSlotAlpha = 0x0B;   // alpha byte of a 2D object's slot record

// Up/down auto-repeat of controller 0.
inline constexpr uint32_t kAutoRepeatMask = 0x0C000C0C;  // up and down, buttons and stick
inline constexpr uint32_t kAutoRepeatDelay = 10, kAutoRepeatInterval = 2;

// Veil states of D_801CC8CC.
inline constexpr uint32_t kVeilNone = 0, kVeilMoving = 1, kVeilClosed = 2;

inline constexpr uint32_t kTitleKind = 128;  // the kind object of the title screen

// Up/down auto-repeat for controller 0.
inline void up_down_auto_repeat(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::pad_set_auto_repeat, kAutoRepeatMask, kAutoRepeatDelay, kAutoRepeatInterval, 0);
}

}  // namespace game::title::attract
