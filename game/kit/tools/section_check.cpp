// Builds the section table from every registered game function, checks each
// registration against the guest symbol tables, and reports what is wrong; a
// non-zero status fails the build.
//
//   qv_section_check            the check
//   qv_section_check --missing  also lists the function rows nothing registers
//
// Operating-system entries that the runtime replaces are served, not missing.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "hostos/os_overrides.h"

#include "game/registration.h"
#include "game/symbols.h"

int main(int argc, char** argv) {
    const bool list_missing = argc > 1 && std::strcmp(argv[1], "--missing") == 0;
    const game::SectionTable table = game::build_section_table();
    const game::SymbolCheck symbols = game::check_registrations_against_symbols();
    for (const auto& e : table.errors) std::fprintf(stderr, "section table: %s\n", e.c_str());
    for (const auto& e : symbols.errors) std::fprintf(stderr, "symbols: %s\n", e.c_str());
    std::set<uint32_t> served;
    for (const auto& e : hostos::os_override_table) served.insert(e.vram);
    size_t missing = 0;
    for (const auto* row : symbols.missing) {
        if (row->section == std::string("boot") && served.count(row->vram)) continue;
        missing++;
        if (list_missing) std::printf("not yet written: %s 0x%08X %s\n", row->section, row->vram, row->name);
    }
    size_t functions = 0;
    for (const auto& f : table.functions) functions += f.size();
    if (!table.errors.empty() || !symbols.errors.empty()) return 1;
    std::printf("section table: %zu sections, %zu functions; %zu function symbols not yet written\n",
                table.sections.size(), functions, missing);
    return 0;
}
