// libFuzzer target: the reader of mod_syms.bin. The input is the symbol file
// and, after it, the start of the input again stands for mod_binary.bin.
#include <cstddef>
#include <cstdint>
#include <map>

#include "dirura/mods/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::map<uint32_t, size_t> sections = {{0x1000, 0}, {0x20000, 1}};
    dirura::mods::ModSymbols symbols;
    const auto result = dirura::mods::parse_mod_symbols(data, size, data, size / 2, sections, symbols);
    if (result == dirura::mods::SymbolFileParseResult::Good) {
        // What the loader and linker index afterwards must stay in range.
        for (size_t f : symbols.exported_functions) {
            if (f >= symbols.functions.size()) __builtin_trap();
        }
        for (const auto& c : symbols.callbacks) {
            if (c.dependency_event_index >= symbols.dependency_events.size()) __builtin_trap();
        }
        for (const auto& i : symbols.imports) {
            if (i.dependency_index >= symbols.dependencies.size()) __builtin_trap();
        }
    } else if (!symbols.sections.empty() || !symbols.functions.empty()) {
        __builtin_trap();
    }
    return 0;
}
