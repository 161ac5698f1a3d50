// The reader of "mod_syms.bin" and the placing of a code mod's sections in
// guest memory at game start.
#include "dirura/mods/symbols.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "dirura/memory.h"
#include "dirura/mods.h"

namespace dirura::mods {

namespace {

constexpr size_t kHeaderSize = 52;
constexpr size_t kSectionRecordSize = 28;
constexpr size_t kFunctionRecordSize = 8;
constexpr size_t kRelocRecordSize = 16;
constexpr uint32_t kTargetImport = 0xFFFFFFFEu;
constexpr uint32_t kTargetEvent = 0xFFFFFFFDu;
constexpr uint32_t kSectionAlignment = 16;
constexpr uint32_t kSectionGap = 1024;

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    // True when `count` records of `record_size` bytes follow.
    bool has(uint64_t count, size_t record_size) const { return count <= (size - pos) / record_size; }
    uint32_t u32() {
        const uint32_t v = le32(data + pos);
        pos += 4;
        return v;
    }
};

struct Names {
    const uint8_t* strings;
    size_t size;
    bool valid(uint32_t start, uint32_t length) const { return uint64_t{start} + length <= size; }
    std::string get(uint32_t start, uint32_t length) const {
        return std::string(reinterpret_cast<const char*>(strings + start), length);
    }
};

SymbolFileParseResult parse_version1(const uint8_t* syms, size_t syms_size,
                                     const std::map<uint32_t, size_t>& sections_by_rom, ModSymbols& out,
                                     std::vector<uint32_t>& function_sizes) {
    using R = SymbolFileParseResult;
    if (syms_size < kHeaderSize) return R::CorruptFile;
    Reader r{syms, syms_size, 12};
    const uint32_t num_sections = r.u32();
    const uint32_t num_dependencies = r.u32();
    const uint32_t num_imports = r.u32();
    const uint32_t num_dependency_events = r.u32();
    const uint32_t num_replacements = r.u32();
    const uint32_t num_exports = r.u32();
    const uint32_t num_callbacks = r.u32();
    const uint32_t num_events = r.u32();
    const uint32_t num_hooks = r.u32();
    const uint32_t string_size = r.u32();
    if (string_size % 4 != 0) {
        std::printf("String data size of %zu is not a multiple of 4\n", size_t{string_size});
        return R::CorruptFile;
    }
    if (string_size > syms_size - kHeaderSize) return R::CorruptFile;
    const Names names{syms + kHeaderSize, string_size};
    r.pos += string_size;

    out.sections.reserve(std::min<size_t>(num_sections, (syms_size - r.pos) / kSectionRecordSize));
    for (size_t s = 0; s < num_sections; s++) {
        if (!r.has(1, kSectionRecordSize)) return R::CorruptFile;
        const uint32_t flags = r.u32();
        ModSymbolSection section;
        section.file_offset = r.u32();
        section.vram = r.u32();
        section.size = r.u32();
        section.bss_size = r.u32();
        const uint32_t num_funcs = r.u32();
        const uint32_t num_relocs = r.u32();
        section.fixed_address = (flags & 1) != 0;
        section.globally_loaded = (flags & 2) != 0;
        if (section.fixed_address && !section.globally_loaded) {
            std::printf("Fixed address sections that aren't globally loaded aren't currently supported\n");
            return R::CorruptFile;
        }
        if (section.globally_loaded && !section.fixed_address) {
            std::printf("A globally loaded section must have a fixed address\n");
            return R::CorruptFile;
        }
        if (!r.has(num_funcs, kFunctionRecordSize)) {
            std::printf("Failed to read funcs (count: %d)\n", static_cast<int>(num_funcs));
            return R::CorruptFile;
        }
        const size_t funcs_pos = r.pos;
        r.pos += size_t{num_funcs} * kFunctionRecordSize;
        if (!r.has(num_relocs, kRelocRecordSize)) {
            std::printf("Failed to read relocs (count: %d)\n", static_cast<int>(num_relocs));
            return R::CorruptFile;
        }
        const size_t relocs_pos = r.pos;
        r.pos += size_t{num_relocs} * kRelocRecordSize;

        for (size_t f = 0; f < num_funcs; f++) {
            const uint8_t* rec = syms + funcs_pos + f * kFunctionRecordSize;
            const uint32_t offset = le32(rec);
            const uint32_t size = le32(rec + 4);
            if ((uint64_t{section.file_offset} + offset) % 4 != 0) {
                std::printf("Function %zu in section %zu file offset is not a multiple of 4\n", f, s);
                return R::CorruptFile;
            }
            if (size % 4 != 0) {
                std::printf("Function %zu in section %zu size is not a multiple of 4\n", f, s);
                return R::CorruptFile;
            }
            ModSymbolFunction func;
            func.vram = section.vram + offset;
            func.file_offset = section.file_offset + offset;
            function_sizes.push_back(size);  // the words are copied once the binary is checked
            func.section_index = static_cast<uint16_t>(s);
            out.functions.push_back(std::move(func));
        }

        section.relocs.reserve(num_relocs);
        for (size_t i = 0; i < num_relocs; i++) {
            const uint8_t* rec = syms + relocs_pos + i * kRelocRecordSize;
            const uint32_t offset = le32(rec);
            const uint32_t type = le32(rec + 4);
            const uint32_t target_offset = le32(rec + 8);
            const uint32_t target = le32(rec + 12);
            ModSymbolReloc reloc;
            reloc.address = section.vram + offset;
            reloc.type = type & 0xFF;
            if (target == kTargetImport) {
                reloc.target_section = kSectionImport;
                reloc.symbol_index = target_offset;
                reloc.reference_symbol = true;
            } else if (target == kTargetEvent) {
                reloc.target_section = kSectionEvent;
                reloc.symbol_index = target_offset;
                reloc.reference_symbol = true;
            } else if (target & 0x80000000u) {
                const uint32_t local = target & 0xFFFF;
                if (local >= num_sections) {
                    std::printf("Reloc %zu in section %zu references local section %u, but only %zu exist\n", i, s,
                                local, size_t{num_sections});
                    return R::CorruptFile;
                }
                reloc.target_section = static_cast<uint16_t>(local);
                reloc.target_offset = target_offset;
            } else {
                auto it = sections_by_rom.find(target);
                if (it == sections_by_rom.end()) {
                    std::printf(
                        "Reloc %zu in section %zu has a target section vrom (%08X) that doesn't match any original "
                        "section\n",
                        i, s, target);
                    return R::CorruptFile;
                }
                reloc.target_section = static_cast<uint16_t>(it->second);
                reloc.target_offset = target_offset;
                reloc.reference_symbol = true;
            }
            section.relocs.push_back(reloc);
        }
        section.name = "mod_section_" + std::to_string(s);
        out.sections.push_back(std::move(section));
    }

    if (!r.has(num_dependencies, 12)) {
        std::printf("Failed to read dependencies (count: %zu)\n", size_t{num_dependencies});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_dependencies; i++) {
        r.u32();  // reserved
        const uint32_t start = r.u32(), length = r.u32();
        if (!names.valid(start, length)) {
            std::printf(
                "Dependency %zu has a name start of %u and size of %u, which extend beyond the string data's total "
                "size of %zu\n",
                i, start, length, names.size);
            return R::CorruptFile;
        }
        std::string id = names.get(start, length);
        if (!out.dependencies_by_name.contains(id)) {
            out.dependencies_by_name.emplace(id, out.dependencies.size());
            out.dependencies.push_back(std::move(id));
        }
    }
    const size_t num_distinct = out.dependencies.size();
    out.imports_by_name.resize(num_distinct);
    out.dependency_events_by_name.resize(num_distinct);

    if (!r.has(num_imports, 12)) {
        std::printf("Failed to read imports (count: %zu)\n", size_t{num_imports});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_imports; i++) {
        const uint32_t start = r.u32(), length = r.u32(), dependency = r.u32();
        if (!names.valid(start, length)) {
            std::printf(
                "Import %zu has a name start of %u and size of %u, which extend beyond the string data's total size "
                "of %zu\n",
                i, start, length, names.size);
            return R::CorruptFile;
        }
        if (dependency >= num_distinct) {
            std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were specified\n", i,
                        dependency, num_distinct);
            return R::CorruptFile;
        }
        std::string name = names.get(start, length);
        out.imports_by_name[dependency].emplace(name, out.imports.size());
        out.imports.push_back({std::move(name), dependency});
    }

    if (!r.has(num_dependency_events, 12)) {
        std::printf("Failed to read dependency events (count: %zu)\n", size_t{num_dependency_events});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_dependency_events; i++) {
        const uint32_t start = r.u32(), length = r.u32(), dependency = r.u32();
        if (!names.valid(start, length)) {
            std::printf(
                "Dependency event %zu has a name start of %u and size of %u, which extend beyond the string data's "
                "total size of %zu\n",
                i, start, length, names.size);
            return R::CorruptFile;
        }
        if (dependency >= num_distinct) continue;
        std::string name = names.get(start, length);
        auto& by_name = out.dependency_events_by_name[dependency];
        if (by_name.contains(name)) continue;
        by_name.emplace(name, out.dependency_events.size());
        out.dependency_events.push_back({dependency, std::move(name)});
    }

    if (!r.has(num_replacements, 16)) {
        std::printf("Failed to read replacements (count: %zu)\n", size_t{num_replacements});
        return R::CorruptFile;
    }
    out.replacements.reserve(num_replacements);
    for (size_t i = 0; i < num_replacements; i++) {
        ModSymbolReplacement rep;
        rep.function_index = r.u32();
        rep.original_section_rom = r.u32();
        rep.original_vram = r.u32();
        rep.flags = r.u32();
        out.replacements.push_back(rep);
    }

    if (!r.has(num_exports, 12)) {
        std::printf("Failed to read exports (count: %zu)\n", size_t{num_exports});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_exports; i++) {
        const uint32_t function = r.u32(), start = r.u32(), length = r.u32();
        if (function >= out.functions.size()) {
            std::printf("Export %zu has a function index of %u, but the symbol file only has %zu functions\n", i,
                        function, out.functions.size());
            return R::CorruptFile;
        }
        if (!names.valid(start, length)) {
            std::printf(
                "Export %zu has a name start of %u and size of %u, which extend beyond the string data's total size "
                "of %zu\n",
                i, start, length, names.size);
            return R::CorruptFile;
        }
        std::string name = names.get(start, length);
        ModSymbolFunction& func = out.functions[function];
        if (!func.name.empty()) {
            std::printf("Function %u is exported twice (%s and %s)\n", function, func.name.c_str(), name.c_str());
            return R::CorruptFile;
        }
        func.name = std::move(name);
        out.exported_functions.push_back(function);
    }

    if (!r.has(num_callbacks, 8)) {
        std::printf("Failed to read callbacks (count: %zu)\n", size_t{num_callbacks});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_callbacks; i++) {
        const uint32_t event = r.u32(), function = r.u32();
        if (event >= out.dependency_events.size()) {
            std::printf(
                "Callback %zu is connected to dependency event %u, but only %zu dependency events were "
                "specified\n",
                i, event, out.dependency_events.size());
            return R::CorruptFile;
        }
        if (function >= out.functions.size()) {
            std::printf("Callback %zu uses function %u, but only %zu functions were specified\n", i, function,
                        out.functions.size());
            return R::CorruptFile;
        }
        out.callbacks.push_back({event, function});
    }

    if (!r.has(num_events, 8)) {
        std::printf("Failed to read events (count: %zu)\n", size_t{num_events});
        return R::CorruptFile;
    }
    for (size_t i = 0; i < num_events; i++) {
        const uint32_t start = r.u32(), length = r.u32();
        if (!names.valid(start, length)) {
            std::printf(
                "Event %zu has a name start of %u and size of %u, which extend beyond the string data's total size "
                "of %zu\n",
                i, start, length, names.size);
            return R::CorruptFile;
        }
        out.events.push_back(names.get(start, length));
    }

    if (!r.has(num_hooks, 16)) {
        std::printf("Failed to read hooks (count: %zu)\n", size_t{num_hooks});
        return R::CorruptFile;
    }
    out.hooks.reserve(num_hooks);
    for (size_t i = 0; i < num_hooks; i++) {
        ModSymbolHook hook;
        hook.function_index = r.u32();
        hook.original_section_rom = r.u32();
        hook.original_vram = r.u32();
        hook.flags = r.u32();
        out.hooks.push_back(hook);
    }

    if (r.pos != syms_size) return R::CorruptFile;
    return R::Good;
}

// Mods' parsed symbols, per context and mod index. Written and read under
// the runtime's mods mutex; the lock here only guards the table's shape.
struct SymbolTable {
    std::mutex mutex;
    std::map<const ModContext*, std::map<size_t, ModSymbols>> by_context;
};
SymbolTable& symbol_table() {
    static SymbolTable table;
    return table;
}

}  // namespace

SymbolFileParseResult parse_mod_symbols(const uint8_t* syms, size_t syms_size, const uint8_t* binary,
                                        size_t binary_size, const std::map<uint32_t, size_t>& sections_by_rom,
                                        ModSymbols& out) {
    out = ModSymbols{};
    if (syms_size < 12 || std::memcmp(syms, "N64RSYMS", 8) != 0) return SymbolFileParseResult::NotASymbolFile;
    if (le32(syms + 8) != 1) return SymbolFileParseResult::UnknownVersion;
    ModSymbols parsed;
    std::vector<uint32_t> function_sizes;
    SymbolFileParseResult result = parse_version1(syms, syms_size, sections_by_rom, parsed, function_sizes);
    if (result != SymbolFileParseResult::Good) return result;
    for (size_t i = 0; i < parsed.functions.size(); i++) {
        ModSymbolFunction& func = parsed.functions[i];
        const uint64_t bytes = function_sizes[i];
        if (uint64_t{func.file_offset} + bytes > binary_size) return SymbolFileParseResult::FunctionOutOfBounds;
        func.words.resize(bytes / 4);
        if (bytes != 0) std::memcpy(func.words.data(), binary + func.file_offset, bytes);
        parsed.functions_by_vram[func.vram].push_back(i);
    }
    parsed.binary.assign(binary, binary + binary_size);
    out = std::move(parsed);
    return SymbolFileParseResult::Good;
}

void index_exports(ModRecord& record, const ModSymbols& symbols) {
    record.exports_by_name.clear();
    for (size_t function : symbols.exported_functions) {
        record.exports_by_name.emplace(symbols.functions[function].name, function);
    }
}

void index_events(ModRecord& record, const ModSymbols& symbols) {
    record.events_by_name.clear();
    for (size_t i = 0; i < symbols.events.size(); i++) record.events_by_name.emplace(symbols.events[i], i);
}

ModSymbols& mod_symbols(ModContext& context, size_t mod_index) {
    SymbolTable& table = symbol_table();
    std::lock_guard lock(table.mutex);
    return table.by_context[&context][mod_index];
}

CodeModLoadingError load_mod_symbols_and_binary(ModContext& context, uint8_t* rdram,
                                                const std::map<uint32_t, size_t>& sections_by_rom, size_t mod_index,
                                                uint32_t load_address, bool code_image_available, uint32_t& bytes_used,
                                                std::string& /*error_parameter*/) {
    using E = CodeModLoadingError;
    bytes_used = 0;
    ModRecord& record = context.opened_mods[mod_index];
    ModSymbols& symbols = mod_symbols(context, mod_index);
    symbols = ModSymbols{};
    if (!record.dirurailer_context) record.dirurailer_context = std::make_unique<DirurailerContext>();
    DirurailerContext& dctx = *record.dirurailer_context;
    dctx = DirurailerContext{};
    if (!record.manifest.file_handle) return E::InternalError;

    bool syms_exist = false, binary_exists = false;
    const std::vector<uint8_t> syms = record.manifest.file_handle->read_file("mod_syms.bin", syms_exist);
    const std::vector<uint8_t> binary = record.manifest.file_handle->read_file("mod_binary.bin", binary_exists);
    if (syms_exist && !binary_exists) return E::SymbolFileWithoutBinary;
    if (!syms_exist && binary_exists) return E::BinaryWithoutSymbolFile;
    if (!syms_exist) return E::InternalError;

    if (parse_mod_symbols(syms.data(), syms.size(), binary.data(), binary.size(), sections_by_rom, symbols) !=
        SymbolFileParseResult::Good) {
        return E::SymbolFileParseFailed;
    }
    // A section's bytes must lie inside the binary, and every data word the
    // loader relocates inside its section.
    for (const ModSymbolSection& section : symbols.sections) {
        if (!section.fixed_address && uint64_t{section.file_offset} + section.size > symbols.binary.size()) {
            symbols = ModSymbols{};
            return E::SymbolFileParseFailed;
        }
    }
    if (!code_image_available && !symbols.hooks.empty()) return E::HooksUnavailable;

    index_exports(record, symbols);
    index_events(record, symbols);

    for (const std::string& id : symbols.dependencies) {
        if (id == "*" || id == ".") continue;
        if (!record.manifest.dependencies_by_id.contains(id)) return E::DependencyNotInManifest;
    }

    // Place the sections; guest memory ends at 1 GiB above KSEG0.
    constexpr uint64_t kGuestEnd = uint64_t{0x80000000u} + dirura::kGuestMemorySize;
    record.section_load_addresses.assign(symbols.sections.size(), 0);
    uint64_t address = load_address;
    for (size_t s = 0; s < symbols.sections.size(); s++) {
        const ModSymbolSection& section = symbols.sections[s];
        if (section.fixed_address) {
            record.section_load_addresses[s] = section.vram;
            continue;
        }
        const uint64_t end = address + section.size + section.bss_size;
        if (address < 0x80000000u || end > kGuestEnd) return E::InternalError;
        for (uint32_t n = 0; n < section.size; n++) {
            dirura::mem_w8(rdram, static_cast<uint32_t>(address + n), symbols.binary[section.file_offset + n]);
        }
        record.section_load_addresses[s] = static_cast<uint32_t>(address);
        address += section.size;
        for (uint32_t n = 0; n < section.bss_size; n++) dirura::mem_w8(rdram, static_cast<uint32_t>(address + n), 0);
        address =
            ((address + section.bss_size + kSectionAlignment - 1) & ~uint64_t{kSectionAlignment - 1}) + kSectionGap;
        if (address > kGuestEnd) return E::InternalError;
    }

    for (size_t s = 0; s < symbols.sections.size(); s++) {
        const ModSymbolSection& section = symbols.sections[s];
        for (const ModSymbolReloc& reloc : section.relocs) {
            if (reloc.type != kRelocMips32 || reloc.reference_symbol) continue;
            if (reloc.target_section >= symbols.sections.size()) return E::SymbolFileParseFailed;
            const uint32_t offset = reloc.address - section.vram;
            if (uint64_t{offset} + 4 > section.size) return E::SymbolFileParseFailed;
            const ModSymbolSection& target = symbols.sections[reloc.target_section];
            const uint32_t word_address = record.section_load_addresses[s] + offset;
            const uint32_t delta = record.section_load_addresses[reloc.target_section] - target.vram;
            dirura::mem_w32(rdram, word_address, dirura::mem_u32(rdram, word_address) + delta);
        }
    }

    bytes_used = static_cast<uint32_t>(address - load_address);
    context.num_events += symbols.events.size();
    for (const ModSymbolHook& hook : symbols.hooks) {
        HookTarget target{hook.original_section_rom, hook.original_vram, (hook.flags & 1) != 0};
        if (!context.hook_slots.contains(target)) context.hook_slots.emplace(target, context.hook_slots.size());
    }
    dctx.code_image = symbols.binary;
    return E::Good;
}

}  // namespace dirura::mods
