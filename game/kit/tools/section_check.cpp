// Builds the section table from every registered game function and reports
// what is wrong with it; a non-zero status fails the build.
#include <cstdio>

#include "game/registration.h"

int main() {
    const game::SectionTable table = game::build_section_table();
    for (const auto& e : table.errors) std::fprintf(stderr, "section table: %s\n", e.c_str());
    size_t functions = 0;
    for (const auto& f : table.functions) functions += f.size();
    if (!table.errors.empty()) return 1;
    std::printf("section table: %zu sections, %zu functions\n", table.sections.size(), functions);
    return 0;
}
