// The position a placed object's spawn record gives, in world units: the
// record's s16 tenths divided by 10.0 in double precision.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::main::placed_spawn {

struct Position {
    double x, y, z;
};

inline Position spawn_position(const Guest& g, uint32_t process) {
    const uint32_t spawn = g.u32(process + 0x38);
    return {g.s16(spawn + 0x06) / 10.0, g.s16(spawn + 0x08) / 10.0, g.s16(spawn + 0x0A) / 10.0};
}

}  // namespace game::main::placed_spawn
