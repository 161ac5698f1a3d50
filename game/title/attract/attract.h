// What the title's attract sequence and its screens share: process and
// display-object fields, the controller getters, handler changes, text slots
// and the camera shot call.
#pragma once

#include <initializer_list>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"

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

// Buttons of controller 0.
inline constexpr uint32_t kTitleConfirm = 0xB000;        // A, Z or START
inline constexpr uint32_t kAutoRepeatMask = 0x0C000C0C;  // up and down, buttons and stick
inline constexpr uint32_t kAutoRepeatDelay = 10, kAutoRepeatInterval = 2;

// Veil states of D_801CC8CC.
inline constexpr uint32_t kVeilNone = 0, kVeilMoving = 1, kVeilClosed = 2;

inline constexpr uint32_t kCentred = 2000;   // text x that centres a line
inline constexpr uint32_t kTitleKind = 128;  // the kind object of the title screen

// Controller 0's new presses and stick directions, through the title's getters.
inline uint32_t pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_pad_pressed) & 0xFFFF;
}
inline uint32_t stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_stick_pressed) & 0xFFFF;
}

// From the next frame on, the process runs the handler.
inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Composes a text into a text slot at (x, y) with the extra arguments its
// control codes read.
inline void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text,
                    std::initializer_list<uint32_t> extra = {}) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, x).a(2, y).a(3, text);
    unsigned i = 4;
    for (uint32_t v : extra) c.stack(i++, v);
    c.call(sym::text_slot_compose);
}

// Up/down auto-repeat for controller 0.
inline void up_down_auto_repeat(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::pad_set_auto_repeat, kAutoRepeatMask, kAutoRepeatDelay, kAutoRepeatInterval, 0);
}

// The process's display objects listed into the object list; their number.
inline uint32_t list_objects(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    return call(rdram, ctx, sym::process_list_objects, process);
}

// Entry i of the object list.
inline uint32_t listed(const Guest& g, uint32_t i) { return g.u32(sym::process_object_list + 4 * i); }

}  // namespace game::title::attract
