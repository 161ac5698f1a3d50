// What the field menu's screens share: the fields of the menu's window
// process, the pad bits they read, the display-object fields they touch, the
// window sprites they make and the two ways out of a screen.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::menu {

// Fields of the window process's work area.
constexpr uint32_t kMenuTimer = 0x3C;    // u16, frames of a slide
constexpr uint32_t kMenuValue = 0x91;    // u8
constexpr uint32_t kMenuChanged = 0x94;  // u8
constexpr uint32_t kListCount = 0x95;    // u8, entries of action_list_indices
constexpr uint32_t kListTop = 0x96;      // u8, first shown entry
constexpr uint32_t kMenuRow = 0x97;      // u8, row of the category list
constexpr uint32_t kMenuPad = 0xA4;      // word, the controller's pad record

// Pad record: newly pressed buttons and newly entered (or repeated) directions.
constexpr uint32_t kPadPressed = 0x04, kPadDirections = 0x0C;
constexpr uint16_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonStart = 0x1000;
constexpr uint16_t kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100;

// Display objects: chain words, the visible byte and the 2D record with its y
// position and alpha.
constexpr uint32_t kObjectNext = 0x10, kObjectPrevious = 0x14, kObjectVisible = 0x22, kObjectRecord = 0x30;
constexpr uint32_t kRecordY = 0x02, kRecordAlpha = 0x0B;
// The process's first display object.
constexpr uint32_t kProcessFirstObject = 0x24;

constexpr uint32_t kSoundCursor = 0x300, kSoundConfirm = 0x104;

// The clean-up number each screen family leaves the window with.
constexpr uint32_t kLeaveActions = 4, kLeaveStatus = 3, kLeaveOptions = 5;

inline uint16_t pad_directions(const Guest& g, uint32_t window) {
    return g.u16(g.u32(window + kMenuPad) + kPadDirections);
}
inline uint16_t pad_pressed(const Guest& g, uint32_t window) { return g.u16(g.u32(window + kMenuPad) + kPadPressed); }

// One window sprite of an image frame (ui_sprite_create with alpha 255),
// counted into the caller's counter byte; answers the new display object, or
// 0 when none could be made. The object is the entry of the process's object
// list at the count taken just before the creation.
struct Sprite {
    uint32_t flags;
    int32_t x, y, width, height;
    uint32_t image, frame;
    uint32_t s = 0, t = 0;
};
inline uint32_t menu_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t counter, const Sprite& sp) {
    const uint32_t index = call(rdram, ctx, sym::process_list_objects, window);
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, counter).a(2, sp.flags).a(3, static_cast<uint32_t>(sp.x));
    c.stack(4, static_cast<uint32_t>(sp.y)).stack(5, static_cast<uint32_t>(sp.width));
    c.stack(6, static_cast<uint32_t>(sp.height)).stack(7, sp.s).stack(8, sp.t).stack(9, 255);
    c.stack(10, sp.image).stack(11, sp.frame).call(sym::ui_sprite_create);
    if (c.v0() != 0) return 0;
    return Guest(rdram, ctx).u32(sym::process_object_list + 4 * index);
}

// A window sprite whose two palette colours are set right after it is made.
inline uint32_t menu_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t counter, const Sprite& sp,
                            uint32_t colour, uint32_t colour2) {
    const uint32_t object = menu_sprite(rdram, ctx, window, counter, sp);
    if (object != 0) call(rdram, ctx, sym::process_set_palette_colors, window, colour, colour2);
    return object;
}

// Back to the field menu's cross after the window's wait and clean-up k.
inline void menu_back(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t k) {
    call(rdram, ctx, sym::window_close_then, window, sym::field_menu_build, k, 0u);
}

// Closes the field menu: every text slot and display object goes, then the
// window's wait, clean-up k and the menu's end.
inline void menu_close(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t k) {
    call(rdram, ctx, sym::text_window_close, window);
    call(rdram, ctx, sym::window_close_then, window, sym::window_closed_return, k, 1u);
}

}  // namespace game::companion::menu
