// Puts the registered game functions of one code section into the function
// map, as loading the section would, so that calls through the lookup reach
// them. Fakes registered afterwards replace single entries.
#pragma once

#include <cstdint>

#include "dirura/lookup.h"
#include "game/registration.h"

namespace testkit {

inline void install_registered_functions(const game::SectionInfo& section) {
    for (const auto& table : game::registered_tables()) {
        if (table.section->number != section.number) continue;
        for (const auto& d : table.decls) register_function_override(d.vram, d.func);
    }
}

}  // namespace testkit
