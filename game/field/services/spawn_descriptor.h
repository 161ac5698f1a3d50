// The process spawn of the field services: a descriptor's five words passed
// by value, under the scene's root process, on a given layer.
#pragma once

#include "game/kit.h"
#include "sym/main.h"

namespace game::field {

inline uint32_t field_spawn_from_descriptor(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t layer) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(sym::game_state + 0x3C)).a(1, g.u32(descriptor)).a(2, g.u32(descriptor + 4));
    c.a(3, g.u32(descriptor + 8)).stack(4, g.u32(descriptor + 12)).stack(5, g.u32(descriptor + 16)).stack(6, layer);
    return c.call(sym::process_spawn).v0();
}

// The player's shots in flight: four process records, 0 for a free entry.
inline constexpr uint32_t kFieldShotList = sym::game_state + 0x20C;
inline constexpr uint32_t kFieldShotCount = 4;

}  // namespace game::field
