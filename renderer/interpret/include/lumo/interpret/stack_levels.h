// The push and pop of the signal processor's and rasteriser's state stacks:
// 1-based sizes, one size shared by the arrays that make up one stack.
#pragma once

#include <cstdint>

namespace Lumo {

// One level up: each array's top entry is copied; a stack at `limit` levels
// is left as it is.
template <typename... Stacks>
void pushStackLevel(int32_t& size, int32_t limit, Stacks&... stacks) {
    if (size >= limit) return;
    ((stacks[size] = stacks[size - 1]), ...);
    size++;
}

// One level down; false, and nothing changed, at one level.
inline bool popStackLevel(int32_t& size) {
    if (size <= 1) return false;
    size--;
    return true;
}

}  // namespace Lumo
