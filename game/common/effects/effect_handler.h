// What the staggered, glow, ring and spray effect handlers add to the shared
// steps: the stop request of any process, the ambient tint toward colour 1
// and the spray's scatter.
#pragma once

#include <cstdint>

#include "effect_steps.h"

namespace game::common::effect {

// True when the process (0: none) asks its child effects to end.
inline bool handler_end_requested(const Guest& g, uint32_t process) {
    return process != 0 && (g.u16(process + kEndedChildren) & kOwnerStopRequest) != 0;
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
