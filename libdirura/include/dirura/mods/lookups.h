// What mod support asks of the runtime's code tables: a section by its index
// or its cartridge address, a function by its offset in a section or by its
// guest address, the project's own patch sections, and the game's exports and
// events by name. The tables are filled at start-up, before mods load, and only
// read afterwards; nothing here locks. The one writer of the function map
// outside overlay loading is register_function_override (dirura/lookup.h),
// which inserts or replaces the entry at a guest address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "dirura/context.h"
#include "dirura/lookup.h"

namespace dirura::mods {

// A relocation of a code section. The game's sections carry none.
struct SectionRelocation {
    uint32_t offset = 0;  // in the section
    uint32_t target_offset = 0;
    uint16_t target_section = 0;
    uint32_t type = 0;
};

struct SectionRelocations {
    const SectionRelocation* entries = nullptr;
    size_t count = 0;
};

struct PatchBinary {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// A game function whose body the project's patch code replaced: where that
// patch function sits among the patch sections.
struct BasePatchRef {
    size_t patch_section_index = 0;
    size_t function_index = 0;
};

using ModExportWithModFn = void (*)(uint8_t* rdram, MipsContext* ctx, size_t mod_index);

// ---- Game sections (the runtime's section table, in cartridge-address order) ----

// The function at that offset of the section; null when the index or the
// offset is out of range or no function starts there.
dirura::GuestFn* get_function_by_section_index(uint16_t section_index, uint32_t offset);
// The function at that guest address of the section with that cartridge
// address (offset taken from its default load address); null when there is
// no such section or function.
dirura::GuestFn* get_function_by_section_rom(uint32_t section_rom, uint32_t vram);
// As get_function_by_section_index, copying the whole entry; false when none.
bool get_section_function_entry(uint16_t section_index, uint32_t offset, SectionFunction& entry);
// The section's default load address (0xFFFFFFFF for an index out of range).
uint32_t get_section_ram(uint16_t section_index);
// {null, 0} when the index is out of range.
SectionRelocations get_section_relocations(uint16_t section_index);
// Cartridge address -> section index.
const std::map<uint32_t, size_t>& get_sections_by_rom();

// ---- The project's own patch sections (none are registered in this system) ----

// Stores the patch sections and the patch code image (tables owned by the
// caller, living for the process) and builds their map by cartridge address.
void register_patch_sections(CodeSection* sections, size_t count, const uint8_t* image, size_t image_size);
PatchBinary get_patch_binary();
bool get_patch_section_function_entry(uint16_t patch_section_index, uint32_t offset, SectionFunction& entry);
// The function_number-th function of the patch section; null when either is out of range.
const SectionFunction* get_patch_section_function(uint16_t patch_section_index, uint64_t function_number);
// 0xFFFFFFFF when out of range.
uint32_t get_patch_section_ram(uint16_t patch_section_index);
uint32_t get_patch_section_rom(uint16_t patch_section_index);
SectionRelocations get_patch_section_relocations(uint16_t patch_section_index);
const std::map<uint32_t, size_t>& get_patch_sections_by_rom();

// Host function -> its patch function's place, for every game function whose
// host function is also a patch function (first occurrence wins). Empty when
// there are no patch sections.
std::unordered_map<dirura::GuestFn*, BasePatchRef> collect_base_patched_functions();

// ---- Exports and events of the game, by whole name, case-sensitive ----

// The game's export of that name, or null.
dirura::GuestFn* find_base_export(const std::string& name);
// The export of that name that also takes the importing mod's index, or null.
ModExportWithModFn find_base_export_with_mod(const std::string& name);
// The event's number, or UINT64_MAX: the game declares no events.
uint64_t find_base_event(const std::string& name);
// The number of the game's own events (0): mod events are numbered from it.
size_t get_base_event_count();

}  // namespace dirura::mods
