// Guest function lookup and code sections.
//
// Dirurailed code never calls another guest function directly: it asks
// get_function for the host function at the target guest address. One map
// answers: the functions of the loaded code sections at their load addresses,
// plus the overrides registered on top of them (the runtime's replacements of
// operating-system calls, the port's hooks, mod patches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "dirura/context.h"

struct SectionFunction {
    dirura::GuestFn* func;
    uint32_t offset;  // from the section's load address
    uint32_t size;    // in the cartridge image
};

struct CodeSection {
    uint32_t rom;
    uint32_t ram;
    uint32_t size;
    SectionFunction* funcs;
    size_t num_funcs;
    const void* relocs;
    size_t num_relocs;
    size_t index;  // slot in the section-address array
};

// Stores the section table and the overlay index table (section numbers of the
// loadable sections).
void register_overlays(CodeSection* sections, size_t num_sections, size_t num_section_slots,
                       const uint32_t* overlay_table, size_t num_overlays);

void init_overlays();
void load_all_overlays_flat();
void load_overlays_in_rom_range(uint32_t rom, gpr ram, uint32_t size);
void load_overlay(size_t section, gpr ram);
void load_overlay_by_index(uint32_t index, gpr ram);
void unload_overlay(uint32_t index);
void load_overlay_by_source(uint32_t source, gpr ram);

// Unloads every loaded section that overlaps [address, address + size): the map
// entries at its functions' addresses go (whatever they hold at the time), its
// slot gets its default address back and it leaves the loaded list. Sections
// that only touch the range at an end are kept.
void evict_overlapping_overlays(int32_t address, uint32_t size);

// The host function for a guest address; never null.
dirura::GuestFn* get_function(uint32_t vram);

// Inserts or replaces one entry of the function map.
void register_function_override(uint32_t vram, dirura::GuestFn* func);

namespace dirura {

// The current load address of each section slot (handed to native mods).
const std::vector<uint32_t>& base_section_addresses();

struct LoadedSection {
    uint32_t ram;
    size_t section;
};
const std::vector<LoadedSection>& loaded_sections();

// The mapped function at an address without any wrapper, trace or miss rule;
// null when nothing is mapped.
dirura::GuestFn* lookup_mapped(uint32_t vram);

// The function that a loaded section holds at a guest address, whatever
// override the map holds there: the body a hook on that address falls through
// to. The most recently loaded section that covers the address answers; null
// when it has no function there (or no loaded section covers it).
dirura::GuestFn* loaded_section_function(uint32_t vram);

// The guest memory base that the lookup's trace lines read (set at game start).
void set_lookup_rdram(uint8_t* rdram);

// Section number of a cartridge offset, or -1 (read by the mod loader).
long section_for_rom(uint32_t rom);

// The section table as registered (sorted by cartridge address once
// init_overlays ran) and the map cartridge address -> table position that
// init_overlays builds; read by mod support's lookups.
struct SectionTable {
    CodeSection* sections = nullptr;
    size_t count = 0;
};
SectionTable code_sections();
const std::map<uint32_t, size_t>& sections_by_rom();

// Forgets every table and entry (tests only).
void reset_lookup_for_tests();

}  // namespace dirura
