// The title overlay's parking handler: a process handler that does nothing,
// so that a process parked on it stays until a scene change or its parent
// ends it. The overlay holds this one body at several addresses.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::title {

inline void parking_handler(uint8_t*, MipsContext*) {}

}  // namespace game::title
