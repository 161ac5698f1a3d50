// Debugging taps of the VI Thread on words of the game's own data, each off
// unless its QV_ switch is set.
#pragma once

#include <cstdint>

namespace hostos::vi_taps {

// Runs every tap for the VI `vi_count` (under the events mutex).
void run(uint8_t* rdram, uint64_t vi_count);

}  // namespace hostos::vi_taps
