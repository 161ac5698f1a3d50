// What the title process's menu states share: process and object fields, the
// timer and the camera shot of the menu screens.
#pragma once

#include "title/common.h"
#include "title/options/menu.h"
#include "title/parking.h"

namespace game::title::menu {

// The held-process end, the row marks and the cursor wrap of the title's
// small menus.
using options::destroy_held;
using options::kRowCurrent;
using options::kRowOther;
using options::save_screen_child_create;
using options::wrap_row;

// Process fields.
inline constexpr uint32_t kFirstObject = 0x24;
inline constexpr uint32_t kTimer = 0x3C;  // u16
inline constexpr uint32_t kStep = 0x90;   // s8 alpha step of the fader

// Display object fields, and the 2D slot record's.
inline constexpr uint32_t kNextObject = 0x10;
inline constexpr uint32_t kObjectU16_28 = 0x28;
inline constexpr uint32_t kSlotRecord = 0x30;
inline constexpr uint32_t kSlotX = 0x00, kSlotY = 0x02;  // s16
inline constexpr uint32_t kSlotAlpha = 0x0B;

// game_state fields.
inline constexpr uint32_t kScene = sym::game_state + 0x04;       // u16
inline constexpr uint32_t kDifficulty = sym::game_state + 0x1D;  // u8
inline constexpr uint32_t kFadeBusy = sym::game_state + 0x164;   // u8
inline constexpr uint32_t kDemoIndex = sym::game_state + 0x178;  // u16

// Fader states of D_801CC8CC.
inline constexpr uint32_t kFaderGone = 0, kFaderMoving = 1, kFaderDone = 2;

inline constexpr uint32_t kRowHeight = 10;  // between menu rows
inline constexpr uint32_t kIdleFrames = 900;
inline constexpr uint32_t kMenuSound = 8;

// A one-frame state: runs a routine without arguments, then hands the process
// (a0 of the state) to the next state.
inline void call_then_go(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t next) {
    const uint32_t process = Guest(rdram, ctx).a0();
    call(rdram, ctx, routine);
    go(rdram, ctx, process, next);
}

// The camera shot of the menu screens, from the shot data at `shot`.
inline void menu_camera_shot(uint8_t* rdram, MipsContext* ctx, uint32_t shot, uint32_t id, uint32_t process) {
    GuestCall c(rdram, ctx);
    c.a(0, shot).a(1, id).a(2, process).a(3, 0).a(4, 1);
    const float floats[] = {3.0f, 0.0f, 120.0f, -22.0f, 3.0f, 0.0f, 42.5f, 0.0f, 0.0f, 30.0f};
    unsigned i = 5;
    for (float f : floats) c.stackf(i++, f);
    c.a(15, 0xFFFFFFFFu).a(16, 0xFFFFFFFFu).call(sym::camera_set_shot);
}

// Blanks the text slots and windows and closes the message.
inline void close_texts(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::message_window_open, 0);
}

// The process timer: stores t - 1 and answers whether t was 0.
inline bool timer_ran_out(const Guest& g, uint32_t process) {
    const uint32_t t = g.u16(process + kTimer);
    g.w16(process + kTimer, t - 1);
    return t == 0;
}

}  // namespace game::title::menu
