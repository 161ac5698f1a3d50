// The animation request that the battle's request routines fill in their
// fakes: three words at a0, the animation id, a second word and the speed 1.0.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace battle_test {

inline void fill_request(const game::Guest& g, uint32_t id, uint32_t second = 0) {
    g.w32(g.a0(), id);
    g.w32(g.a0() + 4, second);
    g.w32(g.a0() + 8, 0x3F800000);
}

}  // namespace battle_test
