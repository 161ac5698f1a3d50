// Every row of the guest symbol tables, as the build generated them, for
// checks that run after linking: each registered function must be a function
// row of its own section under its own name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct RegisteredTable;

struct SymbolRow {
    const char* section;
    const char* name;
    uint32_t vram;
    bool func;
};

extern const SymbolRow kSymbolRows[];
extern const size_t kNumSymbolRows;

struct SymbolCheck {
    std::vector<std::string> errors;        // registrations that disagree with the table
    std::vector<const SymbolRow*> missing;  // function rows that nothing registers
};

// Checks the registrations against the rows (all registered files and every
// generated row when omitted).
SymbolCheck check_registrations_against_symbols();
SymbolCheck check_registrations_against_symbols(const std::vector<RegisteredTable>& tables, const SymbolRow* rows,
                                                size_t num_rows);

}  // namespace game
