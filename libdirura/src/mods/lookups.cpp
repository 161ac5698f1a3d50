// Mod support's lookups over the runtime's code tables and export tables.
#include "dirura/mods/lookups.h"

#include <cstdint>
#include <unordered_map>

namespace dirura::mods {

// The registry of functions exported to mods (exports.cpp).
dirura::GuestFn* find_export(const std::string& name);
ModExportWithModFn find_export_with_mod(const std::string& name);

namespace {

// The project's own patch code: sections, their map by cartridge address and
// the code image. Nothing registers any in this system.
struct PatchTables {
    CodeSection* sections = nullptr;
    size_t count = 0;
    std::map<uint32_t, size_t> by_rom;
    const uint8_t* image = nullptr;
    size_t image_size = 0;
};

PatchTables& patch_tables() {
    static PatchTables tables;
    return tables;
}

// The first function of the list whose offset equals the one asked for; an
// offset at or past the section's size (compared unsigned, so an address
// below the section wraps) finds nothing.
const SectionFunction* find_in_section(const CodeSection& section, uint32_t offset) {
    if (offset >= section.size || section.funcs == nullptr) return nullptr;
    for (size_t i = 0; i < section.num_funcs; i++) {
        if (section.funcs[i].offset == offset) return &section.funcs[i];
    }
    return nullptr;
}

const CodeSection* game_section(uint16_t index) {
    const dirura::SectionTable table = dirura::code_sections();
    if (table.sections == nullptr || index >= table.count) return nullptr;
    return &table.sections[index];
}

const CodeSection* patch_section(uint16_t index) {
    const PatchTables& t = patch_tables();
    if (t.sections == nullptr || index >= t.count) return nullptr;
    return &t.sections[index];
}

SectionRelocations relocations_of(const CodeSection* section) {
    if (section == nullptr || section->relocs == nullptr || section->num_relocs == 0) return {};
    return {static_cast<const SectionRelocation*>(section->relocs), section->num_relocs};
}

}  // namespace

dirura::GuestFn* get_function_by_section_index(uint16_t section_index, uint32_t offset) {
    const CodeSection* section = game_section(section_index);
    const SectionFunction* entry = section ? find_in_section(*section, offset) : nullptr;
    return entry ? entry->func : nullptr;
}

dirura::GuestFn* get_function_by_section_rom(uint32_t section_rom, uint32_t vram) {
    const auto& by_rom = dirura::sections_by_rom();
    auto it = by_rom.find(section_rom);
    if (it == by_rom.end() || it->second > UINT16_MAX) return nullptr;
    const CodeSection* section = game_section(static_cast<uint16_t>(it->second));
    if (section == nullptr) return nullptr;
    const SectionFunction* entry = find_in_section(*section, vram - section->ram);
    return entry ? entry->func : nullptr;
}

bool get_section_function_entry(uint16_t section_index, uint32_t offset, SectionFunction& entry) {
    const CodeSection* section = game_section(section_index);
    const SectionFunction* found = section ? find_in_section(*section, offset) : nullptr;
    if (found == nullptr) return false;
    entry = *found;
    return true;
}

// Callers pass a valid index; an index from a mod's symbol file that is not
// one reads 0xFFFFFFFF rather than memory past the table.
uint32_t get_section_ram(uint16_t section_index) {
    const CodeSection* section = game_section(section_index);
    return section ? section->ram : 0xFFFFFFFFu;
}

SectionRelocations get_section_relocations(uint16_t section_index) {
    return relocations_of(game_section(section_index));
}

const std::map<uint32_t, size_t>& get_sections_by_rom() { return dirura::sections_by_rom(); }

void register_patch_sections(CodeSection* sections, size_t count, const uint8_t* image, size_t image_size) {
    PatchTables& t = patch_tables();
    t.sections = sections;
    t.count = sections ? count : 0;
    t.image = image;
    t.image_size = image ? image_size : 0;
    t.by_rom.clear();
    for (size_t i = 0; i < t.count; i++) t.by_rom[t.sections[i].rom] = i;
}

PatchBinary get_patch_binary() { return {patch_tables().image, patch_tables().image_size}; }

bool get_patch_section_function_entry(uint16_t patch_section_index, uint32_t offset, SectionFunction& entry) {
    const CodeSection* section = patch_section(patch_section_index);
    const SectionFunction* found = section ? find_in_section(*section, offset) : nullptr;
    if (found == nullptr) return false;
    entry = *found;
    return true;
}

const SectionFunction* get_patch_section_function(uint16_t patch_section_index, uint64_t function_number) {
    const CodeSection* section = patch_section(patch_section_index);
    if (section == nullptr || section->funcs == nullptr || function_number >= section->num_funcs) return nullptr;
    return &section->funcs[function_number];
}

uint32_t get_patch_section_ram(uint16_t patch_section_index) {
    const CodeSection* section = patch_section(patch_section_index);
    return section ? section->ram : 0xFFFFFFFFu;
}

uint32_t get_patch_section_rom(uint16_t patch_section_index) {
    const CodeSection* section = patch_section(patch_section_index);
    return section ? section->rom : 0xFFFFFFFFu;
}

SectionRelocations get_patch_section_relocations(uint16_t patch_section_index) {
    return relocations_of(patch_section(patch_section_index));
}

const std::map<uint32_t, size_t>& get_patch_sections_by_rom() { return patch_tables().by_rom; }

std::unordered_map<dirura::GuestFn*, BasePatchRef> collect_base_patched_functions() {
    std::unordered_map<dirura::GuestFn*, BasePatchRef> patch_functions;
    const PatchTables& patches = patch_tables();
    for (size_t s = 0; s < patches.count; s++) {
        const CodeSection& section = patches.sections[s];
        for (size_t f = 0; section.funcs && f < section.num_funcs; f++) {
            patch_functions.try_emplace(section.funcs[f].func, BasePatchRef{s, f});
        }
    }
    std::unordered_map<dirura::GuestFn*, BasePatchRef> patched;
    if (patch_functions.empty()) return patched;
    const dirura::SectionTable game = dirura::code_sections();
    for (size_t s = 0; s < game.count; s++) {
        const CodeSection& section = game.sections[s];
        for (size_t f = 0; section.funcs && f < section.num_funcs; f++) {
            auto it = patch_functions.find(section.funcs[f].func);
            if (it != patch_functions.end()) patched.try_emplace(it->first, it->second);
        }
    }
    return patched;
}

dirura::GuestFn* find_base_export(const std::string& name) { return find_export(name); }

ModExportWithModFn find_base_export_with_mod(const std::string& name) { return find_export_with_mod(name); }

uint64_t find_base_event(const std::string&) { return UINT64_MAX; }

size_t get_base_event_count() { return 0; }

}  // namespace dirura::mods
