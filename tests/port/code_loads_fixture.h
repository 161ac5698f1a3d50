// Shared by the code-load tests: the section table of the game's own
// registrations plus a test's extra tables, and the body a file's own
// registration holds at an address.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dirura/lookup.h"
#include "game/registration.h"

namespace code_loads_test {

// Builds the section table from the game's registrations and `extra`,
// registers its overlays and loads the boot section.
inline void install_sections(game::SectionTable& table, std::initializer_list<game::RegisteredTable> extra) {
    std::vector<game::RegisteredTable> tables = game::registered_tables();
    tables.insert(tables.end(), extra);
    table = game::build_section_table(tables);
    ASSERT_EQ(table.errors, std::vector<std::string>{});
    register_overlays(table.sections.data(), table.sections.size(), game::kNumSections, table.overlay_table.data(),
                      table.overlay_table.size());
    init_overlays();
    load_overlay(game::sections::boot.number, sext32(game::sections::boot.ram));
}

// The body that a file's own registration holds at an address.
inline dirura::GuestFn* registered_body(const game::SectionInfo& section, uint32_t vram) {
    for (const auto& t : game::registered_tables()) {
        if (t.section->number != section.number) continue;
        for (const auto& d : t.decls)
            if (d.vram == vram) return d.func;
    }
    return nullptr;
}

}  // namespace code_loads_test
