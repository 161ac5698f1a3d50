// The runtime's replacements of the game's operating-system entry points,
// bound by guest address. The port registers each pair with
// register_function_override when the game starts:
//
//   for (const auto& e : hostos::os_override_table) register_function_override(e.vram, e.func);
#pragma once

#include <array>
#include <cstdint>

#include "dirura/context.h"

namespace hostos {

struct OsOverride {
    uint32_t vram;
    recomp_func_t* func;
};

inline constexpr size_t kOsOverrideCount = 58;
extern const std::array<OsOverride, kOsOverrideCount> os_override_table;

// Registers every entry of the table in the function map.
void register_os_overrides();

}  // namespace hostos
