// What the particle kinds and the particle spawners share.
#pragma once

#include <cstdint>

namespace game::main::particle {

// The draw priority of a particle's display object (a word, not an address).
// symbol-scan: off
inline constexpr uint32_t kDrawPriority = 0x80000300;
// symbol-scan: on

}  // namespace game::main::particle
