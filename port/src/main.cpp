// Program entry.
#include <cstdio>

#include "dirura/log.h"
#include "game/registration.h"

int main(int, char**) {
    log_printf("=== Quorvale Dirura starting ===\n");
    const game::SectionTable table = game::build_section_table();
    for (const auto& e : table.errors) std::fprintf(stderr, "section table: %s\n", e.c_str());
    return table.errors.empty() ? 0 : 1;
}
