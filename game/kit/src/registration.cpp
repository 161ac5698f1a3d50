// The registry of game functions and the section table built from it.
#include "game/registration.h"

#include "game/symbols.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

namespace game {

namespace {
std::vector<RegisteredTable>& registry() {
    static std::vector<RegisteredTable> tables;
    return tables;
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}
}  // namespace

Registrar::Registrar(const SectionInfo& section, std::span<const FunctionDecl> decls) {
    registry().push_back({&section, decls});
}

const std::vector<RegisteredTable>& registered_tables() { return registry(); }

SectionTable build_section_table() { return build_section_table(registry()); }

SectionTable build_section_table(const std::vector<RegisteredTable>& tables) {
    SectionTable out;
    out.sections.resize(kNumSections);
    out.functions.resize(kNumSections);

    std::vector<std::vector<FunctionDecl>> by_section(kNumSections);
    for (const auto& t : tables) {
        const uint32_t n = t.section->number;
        if (n >= kNumSections) {
            out.errors.push_back(std::string("unknown section ") + t.section->name);
            continue;
        }
        for (const auto& d : t.decls) {
            if (d.vram < t.section->ram || uint64_t{d.vram} + d.size > uint64_t{t.section->ram} + t.section->size) {
                out.errors.push_back(std::string(d.name) + " at " + hex(d.vram) + " lies outside section " +
                                     t.section->name);
                continue;
            }
            by_section[n].push_back(d);
        }
    }

    for (size_t n = 0; n < kNumSections; n++) {
        const SectionInfo& info = kAllSections[n];
        auto& decls = by_section[n];
        std::stable_sort(decls.begin(), decls.end(),
                         [](const FunctionDecl& a, const FunctionDecl& b) { return a.vram < b.vram; });
        auto& funcs = out.functions[n];
        const FunctionDecl* prev = nullptr;  // the last function kept
        for (size_t i = 0; i < decls.size(); i++) {
            if (i > 0 && decls[i].vram == decls[i - 1].vram) {
                out.errors.push_back(std::string("address ") + hex(decls[i].vram) +
                                     " registered twice: " + decls[i - 1].name + " and " + decls[i].name);
                continue;
            }
            if (prev && uint64_t{prev->vram} + prev->size > decls[i].vram) {
                char size[16];
                std::snprintf(size, sizeof size, "0x%X", prev->size);
                out.errors.push_back(std::string(prev->name) + " at " + hex(prev->vram) + " (size " + size +
                                     ") runs into " + decls[i].name + " at " + hex(decls[i].vram));
            }
            prev = &decls[i];
            funcs.push_back({decls[i].func, decls[i].vram - info.ram, decls[i].size});
        }
        out.sections[n] =
            CodeSection{info.rom, info.ram, info.size, funcs.data(), funcs.size(), nullptr, 0, info.index};
        if (n > 0) out.overlay_table.push_back(static_cast<uint32_t>(n));
    }
    for (size_t n = 1; n < kNumSections; n++) {
        if (kAllSections[n].rom < kAllSections[n - 1].rom) {
            out.errors.push_back(std::string("section ") + kAllSections[n].name + " is out of cartridge order");
        }
    }
    return out;
}

const char* function_name(uint32_t vram) {
    static const std::unordered_map<uint32_t, const char*> names = [] {
        std::unordered_map<uint32_t, const char*> m;
        for (const auto& t : registry()) {
            for (const auto& d : t.decls) m.emplace(d.vram, d.name);
        }
        return m;
    }();
    auto it = names.find(vram);
    return it == names.end() ? nullptr : it->second;
}

}  // namespace game

namespace game {

SymbolCheck check_registrations_against_symbols() {
    return check_registrations_against_symbols(registry(), kSymbolRows, kNumSymbolRows);
}

SymbolCheck check_registrations_against_symbols(const std::vector<RegisteredTable>& tables, const SymbolRow* rows,
                                                size_t num_rows) {
    SymbolCheck out;
    // (section, address) -> row
    std::map<std::pair<std::string, uint32_t>, const SymbolRow*> by_addr;
    for (size_t i = 0; i < num_rows; i++) by_addr.emplace(std::make_pair(std::string(rows[i].section), rows[i].vram), &rows[i]);
    std::set<const SymbolRow*> registered;
    for (const auto& t : tables) {
        for (const auto& d : t.decls) {
            auto it = by_addr.find({t.section->name, d.vram});
            if (it == by_addr.end()) {
                out.errors.push_back(std::string(d.name) + " at " + hex(d.vram) + " has no row in the symbols of section " +
                                     t.section->name);
                continue;
            }
            const SymbolRow* row = it->second;
            if (std::string(row->name) != d.name) {
                out.errors.push_back(std::string(d.name) + " is registered at " + hex(d.vram) + ", which the symbols call " +
                                     row->name);
            } else if (!row->func) {
                out.errors.push_back(std::string(d.name) + " at " + hex(d.vram) + " is a data row, not a function");
            }
            registered.insert(row);
        }
    }
    for (size_t i = 0; i < num_rows; i++) {
        if (rows[i].func && !registered.count(&rows[i])) out.missing.push_back(&rows[i]);
    }
    return out;
}

}  // namespace game
