// What the particle kinds and the particle spawners share.
#pragma once

#include <cstdint>

#include "boot/process/display_object.h"

namespace game::main::particle {

// The draw priority of a particle's display object.
inline constexpr uint32_t kDrawPriority = boot::draw_priority(0x300);

}  // namespace game::main::particle
