// Fields of processes, display objects and the 2D parameter block that the
// window routines read and write.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::main::ui {

// Process record.
inline constexpr uint32_t kProcessId = 0x10;           // word
inline constexpr uint32_t kProcessFirstObject = 0x24;  // word
inline constexpr uint32_t kProcessModelRecord = 0x5C;  // word, the model-table record

// Display object.
inline constexpr uint32_t kObjectNext = 0x10;     // word, next object of the process
inline constexpr uint32_t kObjectVisible = 0x22;  // u8
inline constexpr uint32_t kObjectType = 0x2A;     // u16
inline constexpr uint32_t kObjectModel = 0x2C;    // word, model record or 0
inline constexpr uint32_t kObjectSlot = 0x30;     // word, slot record

inline constexpr uint32_t kTypeModel = 12;  // 3D model object
inline constexpr uint32_t kType2d = 13;     // 2D object

// Colour places of a slot or model record: type-12 slots and model records.
inline constexpr uint32_t kModelColor = 72, kModelColor2 = 76;
// Colour places of a type-13 slot record (the copied parameter block).
inline constexpr uint32_t k2dColor = 8, k2dColor2 = 12;

// The 2D parameter block (60 bytes) that a type-13 object copies at creation.
namespace sprite {
inline constexpr uint32_t kX = 0x00, kY = 0x02, kWidth = 0x04, kHeight = 0x06;
inline constexpr uint32_t kColor = 0x08, kColor2 = 0x0C;
inline constexpr uint32_t kFlags = 0x10, kBorderWidth = 0x12, kBorderColor = 0x14;
inline constexpr uint32_t kResource = 0x18, kImage = 0x1C, kResource2 = 0x20, kImage2 = 0x24;
inline constexpr uint32_t kTileWidth = 0x28, kTileHeight = 0x2A, kT = 0x2C, kS = 0x2E;
inline constexpr uint32_t kWidthAgain = 0x30, kHeightAgain = 0x32;
inline constexpr uint32_t kSize = 0x3C;
inline constexpr uint32_t kTextured = 4;
}  // namespace sprite

// Narrow arguments come in the low bytes of their words.
inline uint32_t lo8(uint32_t v) { return v & 0xFF; }
inline uint32_t lo16(uint32_t v) { return v & 0xFFFF; }

// The display object at list index i of the process object list.
inline uint32_t listed_object(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }

// The record that the colour routines write: the model record when the
// object has one, else its slot record.
inline uint32_t color_record(const Guest& g, uint32_t object) {
    const uint32_t model = g.u32(object + kObjectModel);
    return model != 0 ? model : g.u32(object + kObjectSlot);
}

}  // namespace game::main::ui
