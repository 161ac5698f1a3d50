// What the staggered, glow, ring and spray effect handlers add to the shared
// steps: their sprites' shown bytes and slot fields, sizes, the frame count,
// the stop request of any process and the spray's scatter.
#pragma once

#include <cstdint>

#include "effect_steps.h"

namespace game::common::effect {

// The display object's `shown` byte.
constexpr uint32_t kHandlerObjectShown = 0x22;
// The slot record: position, x angle, scale, animation mode and colour 1.
constexpr uint32_t kHandlerSlotX = 0x04;
constexpr uint32_t kHandlerSlotY = 0x08;
constexpr uint32_t kHandlerSlotZ = 0x0C;
constexpr uint32_t kHandlerSlotAngleX = 0x10;
constexpr uint32_t kHandlerSlotScaleX = 0x18;
constexpr uint32_t kHandlerSlotScaleY = 0x1C;
constexpr uint32_t kHandlerSlotScaleZ = 0x20;
constexpr uint32_t kHandlerSlotAnimMode = 0x3E;
constexpr uint32_t kHandlerSlotColor1Alpha = 0x4B;

// Object i of the object list.
inline uint32_t handler_object(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }

// Writes one size to all three scales of a slot, z first.
inline void handler_set_scale(const Guest& g, uint32_t slot, float s) {
    g.wf32(slot + kHandlerSlotScaleZ, s);
    g.wf32(slot + kHandlerSlotScaleY, s);
    g.wf32(slot + kHandlerSlotScaleX, s);
}

// True when the process (0: none) asks its child effects to end.
inline bool handler_end_requested(const Guest& g, uint32_t process) {
    return process != 0 && (g.u16(process + kEndedChildren) & kOwnerStopRequest) != 0;
}

// Counts the frame and returns the count it had before.
inline uint16_t handler_count_frame(const Guest& g, uint32_t effect) {
    const uint16_t old = g.u16(effect + kElapsed);
    g.w16(effect + kElapsed, static_cast<uint16_t>(old + 1));
    return old;
}

// Tints the ambient light from grey toward the effect's colour 1 by t.
inline void handler_tint_toward_color1(uint8_t* rdram, MipsContext* ctx, uint32_t effect, float t) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::common::effect_ambient_tint, g.u8(effect + kColor1Start), g.u8(effect + kColor1Start + 1),
         g.u8(effect + kColor1Start + 2), f32_bits(t));
}

// The spray inits: builds the objects and throws them out along the owner's
// direction vector (the constants are the fallback length, the base speed
// and the spread divisor of the overlay), then hands over to the spray's
// main handler. Called as a handler, with a0 and a1 untouched.
void spray_scatter(uint8_t* rdram, MipsContext* ctx, uint32_t fallback, uint32_t base_speed, uint32_t spread);

}  // namespace game::common::effect
