// What the versus set-up screen's controller and player panels share: the
// record fields they touch, the players' controllers and the scene request.
#pragma once

#include <cmath>

#include "title/common.h"

namespace game::title::versus {

// Process fields.
constexpr uint32_t kDelay = 0x3C;   // u16 frame counter
constexpr uint32_t kPlayer = 0x90;  // u8 player number
// Display object fields: next object, visible byte, model and slot records.
constexpr uint32_t kNextObject = 0x10, kVisible = 0x22, kModel = 0x2C, kSlot = 0x30;
// Slot record fields.
constexpr uint32_t kSlotFlags = 0x24, kSlotData = 0x30;
constexpr uint32_t kTurn = 0x10;  // u16 angle, 0x2000 per turn

// The model table of the screen's pictures.
constexpr uint32_t kPictures = 553;
// Model data is passed with bit 30 set.
constexpr uint32_t kSegmented = 0x40000000;

// Buttons and stick bits of a pad record.
constexpr uint32_t kA = 0x8000, kB = 0x4000;
constexpr uint32_t kStickUp = 0x800, kStickDown = 0x400, kStickRight = 0x100, kStickLeft = 0x200;

constexpr uint32_t kSoundConfirm = 260, kSoundLeave = 7, kSoundStep = 768;
constexpr uint32_t kLeaveDelay = 20;

// The scene change of the screen: the scene becomes the current one and a
// transition of the given kind is requested (fade-in and fade-out style 1).
inline void scene_change(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene) {
    Guest(rdram, ctx).w16(sym::game_state + 0x04, scene);
    scene_request(rdram, ctx, kind, scene, 1, 1, 0);
}

// A frame counter that counts down to 0; true once it stands at 0.
inline bool delay_done(const Guest& g, uint32_t process) {
    const uint32_t t = g.u16(process + kDelay);
    if (t == 0) return true;
    g.w16(process + kDelay, t - 1);
    return false;
}

// The console's float-to-word conversion in the current rounding mode; an
// invalid result (NaN or out of range) gives 0x7FFFFFFF.
inline int32_t cvt_w(float v) {
    if (std::isnan(v) || v < -2147483648.0f || v >= 2147483648.0f) return 0x7FFFFFFF;
    return static_cast<int32_t>(std::nearbyint(v));
}

}  // namespace game::title::versus
