// What the results screens share: the dark translucent window panel, the
// results' image objects and the colour bytes of a listed object's slot
// record.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core::results {

// Screen-process work area.
inline constexpr uint32_t kProcParent = 0x0C;  // word
inline constexpr uint32_t kRowCursor = 0xA9;   // u8
inline constexpr uint32_t kListed = 0xAB;      // u8: number of listed objects
inline constexpr uint32_t kFrames = 0xB0;      // s16

// A display object's slot record (word +0x30): first colour R, G, B.
inline constexpr uint32_t kObjectSlot = 0x30;
inline constexpr uint32_t kSlotRed = 8, kSlotGreen = 9, kSlotBlue = 10;

// Listed object i of the shared display-object array and its slot record.
inline uint32_t listed_slot(const Guest& g, uint32_t i) {
    return g.u32(g.u32(sym::process_object_list + 4 * i) + kObjectSlot);
}

struct Rgb {
    uint32_t r, g, b;
};

// The results' window: a dark translucent panel (style 11, colour
// (32, 32, 32, 128), border style 2 in (32, 32, 32, 64)).
inline void window_panel(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, int32_t x, int32_t y,
                         uint32_t width, uint32_t height) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, counter).a(2, static_cast<uint32_t>(x)).a(3, static_cast<uint32_t>(y));
    c.stack(4, width).stack(5, height).stack(6, 11);
    c.stack(7, 32).stack(8, 32).stack(9, 32).stack(10, 128);
    c.stack(11, 2).stack(12, 32).stack(13, 32).stack(14, 32).stack(15, 64);
    c.call(sym::ui_panel_create_bordered);
}

// One image of the results in a colour.
inline void results_image(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t x, int32_t y, Rgb colour,
                          uint32_t image, uint32_t counter) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, static_cast<uint32_t>(x)).a(2, static_cast<uint32_t>(y)).a(3, colour.r);
    c.stack(4, colour.g).stack(5, colour.b).stack(6, image).stack(7, counter);
    c.call(sym::battle_core::results_image_create);
}

}  // namespace game::battle_core::results
