// A code mod's two files: "mod_binary.bin", the raw image of its MIPS code and
// data in the console's byte order, and "mod_syms.bin" (magic "N64RSYMS",
// version 1), which describes its sections, functions and relocations, the
// mods and game functions it imports from, the events it declares and listens
// to, the game functions it replaces or hooks, and the names it exports.
//
// parse_mod_symbols reads the pair into a ModSymbols with a bounds check
// before every record; load_mod_symbols_and_binary places a mod's sections in
// guest memory at game start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirura/mods/errors.h"

namespace dirura::mods {

class ModContext;
struct ModRecord;

enum class SymbolFileParseResult : int32_t {
    Good = 0,
    NotASymbolFile = 1,
    UnknownVersion = 2,
    CorruptFile = 3,
    FunctionOutOfBounds = 4,
};

// Relocation types the symbol file uses (MIPS ELF numbering, low byte).
inline constexpr uint32_t kRelocMips32 = 2;
inline constexpr uint32_t kRelocMips26 = 4;
inline constexpr uint32_t kRelocMipsHi16 = 5;
inline constexpr uint32_t kRelocMipsLo16 = 6;

// Target section numbers of relocations that do not point into a section.
inline constexpr uint16_t kSectionImport = 0xFFFD;
inline constexpr uint16_t kSectionEvent = 0xFFFC;

struct ModSymbolReloc {
    uint32_t address = 0;  // linked guest address of the relocated word
    uint32_t type = 0;     // low byte of the record's type
    // A section of this mod, the game section number, kSectionImport or kSectionEvent.
    uint16_t target_section = 0;
    uint32_t target_offset = 0;  // 0 for imports and events
    uint32_t symbol_index = 0;   // import or event index; 0 otherwise
    // True when the target lies outside this mod (an import, an event or a game section).
    bool reference_symbol = false;
};

struct ModSymbolSection {
    uint32_t file_offset = 0;  // of its bytes in mod_binary.bin
    uint32_t vram = 0;         // linked guest address
    uint32_t size = 0;
    uint32_t bss_size = 0;
    bool fixed_address = false;
    bool globally_loaded = false;
    std::string name;  // "mod_section_<n>"
    std::vector<ModSymbolReloc> relocs;
};

struct ModSymbolFunction {
    uint32_t vram = 0;         // section address + offset
    uint32_t file_offset = 0;  // in mod_binary.bin
    // size / 4 instruction words, each the four bytes as stored in
    // mod_binary.bin (big-endian), copied unchanged into a host word.
    std::vector<uint32_t> words;
    uint16_t section_index = 0;
    std::string name;  // the exported name, or empty
};

struct ModSymbolImport {
    std::string name;
    size_t dependency_index = 0;
};

struct ModSymbolDependencyEvent {
    size_t dependency_index = 0;
    std::string name;
};

struct ModSymbolReplacement {
    uint32_t function_index = 0;
    uint32_t original_section_rom = 0;
    uint32_t original_vram = 0;
    uint32_t flags = 0;  // bit 0: may replace a function the project's patches replace
};

struct ModSymbolCallback {
    uint32_t dependency_event_index = 0;
    uint32_t function_index = 0;
};

struct ModSymbolHook {
    uint32_t function_index = 0;
    uint32_t original_section_rom = 0;
    uint32_t original_vram = 0;
    uint32_t flags = 0;  // bit 0: runs when the hooked function returns
};

// The parsed pair of files.
struct ModSymbols {
    std::vector<ModSymbolSection> sections;
    std::vector<ModSymbolFunction> functions;
    std::unordered_map<uint32_t, std::vector<size_t>> functions_by_vram;
    std::vector<std::string> dependencies;  // distinct ids, first occurrence order
    std::unordered_map<std::string, size_t> dependencies_by_name;
    std::vector<ModSymbolImport> imports;
    std::vector<std::unordered_map<std::string, size_t>> imports_by_name;  // per dependency
    std::vector<ModSymbolDependencyEvent> dependency_events;
    std::vector<std::unordered_map<std::string, size_t>> dependency_events_by_name;  // per dependency
    std::vector<ModSymbolReplacement> replacements;
    std::vector<size_t> exported_functions;  // function indices; the name is in the function
    std::vector<ModSymbolCallback> callbacks;
    std::vector<std::string> events;  // declared by the mod
    std::vector<ModSymbolHook> hooks;
    std::vector<uint8_t> binary;  // copy of mod_binary.bin
};

// Parses the symbol file against its binary. sections_by_rom maps the
// cartridge address of each game section to its section number. On any
// result but Good, out is left empty. The first defect of a corrupt file is
// printed to standard output when it has a line of its own.
SymbolFileParseResult parse_mod_symbols(const uint8_t* syms, size_t syms_size, const uint8_t* binary,
                                        size_t binary_size, const std::map<uint32_t, size_t>& sections_by_rom,
                                        ModSymbols& out);

// Fill exports_by_name / events_by_name of the record from the parsed set; a
// name that occurs twice keeps its first index.
void index_exports(ModRecord& record, const ModSymbols& symbols);
void index_events(ModRecord& record, const ModSymbols& symbols);

// The parsed symbols of an opened mod as the last game start left them
// (empty before). Kept beside the context: the linker, the code handles and
// the hook set-up read them after load_mod_symbols_and_binary.
ModSymbols& mod_symbols(ModContext& context, size_t mod_index);

// Reads the mod's two files, parses them, checks the symbol file's
// dependencies against the manifest, places the sections from load_address
// up, applies the data relocations, counts the mod's events into
// context.num_events and registers its hook targets in context.hook_slots.
// bytes_used receives the guest memory taken (with the 1024 bytes of gap after
// the last section). Guest memory written is not cleared on failure.
CodeModLoadingError load_mod_symbols_and_binary(ModContext& context, uint8_t* rdram,
                                                const std::map<uint32_t, size_t>& sections_by_rom, size_t mod_index,
                                                uint32_t load_address, bool code_image_available, uint32_t& bytes_used,
                                                std::string& error_parameter);

}  // namespace dirura::mods
