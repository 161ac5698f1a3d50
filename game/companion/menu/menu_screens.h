// Small steps that the sequence, status and options screens of the field menu
// repeat, beside the screens' shared fields and sprite calls in menu.h.
#pragma once

#include <cstdint>

#include "menu.h"

namespace game::companion::menu_screens {

// Text x that centres a line on the screen.
constexpr uint32_t kCentred = 2000;

inline void hide(const Guest& g, uint32_t object) {
    if (object != 0) g.w8(object + menu::kObjectVisible, 0);
}

inline uint32_t next_object(const Guest& g, uint32_t object) {
    return object != 0 ? g.u32(object + menu::kObjectNext) : 0;
}

// object_pulse_colors(object, step, phase slot 0, a, b, c, d).
inline void pulse(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t step, uint32_t a, uint32_t b, uint32_t c,
                  uint32_t d) {
    GuestCall pc(rdram, ctx);
    pc.a(0, object).a(1, step).a(2, 0).a(3, a).stack(4, b).stack(5, c).stack(6, d);
    pc.call(sym::object_pulse_palette_colors);
}

// text_slot_compose(slot, x, y, format, colour, 0, text).
inline void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t format,
                    uint32_t colour, uint32_t text) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, x).a(2, y).a(3, format).stack(4, colour).stack(5, 0).stack(6, text);
    c.call(sym::text_slot_compose);
}

}  // namespace game::companion::menu_screens
