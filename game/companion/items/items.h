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

// The flight of an item's icon across the screen, shared by the pick-up and
// the gift displays.
constexpr uint32_t kIconCameraObjectPtr = sym::game_state + 0xE8;
constexpr uint32_t kIconObjectModel = 0x2C;
constexpr uint32_t kIconRecordX = 0x04, kIconRecordY = 0x08;
constexpr uint32_t kIconRecordSize = 0x18;  // three size factors
constexpr float kIconScreenCentreX = 160.0f, kIconScreenCentreY = 120.0f;
constexpr float kIconFlightDivisor = 10.0f;

// The screen point of a world point, (160, 120) when it lies behind the
// camera; negative coordinates are held at 0.
inline void screen_point(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, float& sx, float& sy) {
    Guest g(rdram, ctx);
    GuestFrame out(ctx, 8);
    g.wf32(out.addr(0), kIconScreenCentreX);
    g.wf32(out.addr(4), kIconScreenCentreY);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(g.u32(kIconCameraObjectPtr) + kIconObjectModel)).a(1, f32_bits(x)).a(2, f32_bits(y));
    c.a(3, f32_bits(z)).stack(4, out.addr(0)).stack(5, out.addr(4)).call(sym::camera_project_to_screen);
    sx = g.f32(out.addr(0));
    sy = g.f32(out.addr(4));
    if (sx < 0.0f) sx = 0.0f;
    if (sy < 0.0f) sy = 0.0f;
}

// One frame of the icon record's flight: a tenth of the way toward the screen
// point (tx, ty), its three size factors multiplied by `factor` when it grows
// and divided by it otherwise.
inline void icon_step(const Guest& g, uint32_t record, float tx, float ty, double factor, bool grows) {
    const float x = g.f32(record + kIconRecordX), y = g.f32(record + kIconRecordY);
    g.wf32(record + kIconRecordX, x + (tx - x) / kIconFlightDivisor);
    g.wf32(record + kIconRecordY, y + (ty - y) / kIconFlightDivisor);
    for (uint32_t i = 0; i < 12; i += 4) {
        const double v = g.f32(record + kIconRecordSize + i);
        g.wf32(record + kIconRecordSize + i, static_cast<float>(grows ? v * factor : v / factor));
    }
}

}  // namespace game::companion::items
