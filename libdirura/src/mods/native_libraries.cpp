// Native mod libraries: shared libraries a mod brings next to its files,
// loaded only when the user allows native code and only from the mod's folder.
#include "dirura/mods/native.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <variant>

#include "dirura/lookup.h"
#include "dirura/mods/events.h"
#include "dirura/mods/loading.h"
#include "dirura/mods/lookups.h"
#include "dirura/mods/symbols.h"

namespace dirura::mods {

namespace {
// -1: no setting (the environment switch decides), 0 off, 1 on.
std::atomic<int>& native_setting() {
    static std::atomic<int> setting{-1};
    return setting;
}

// The canonical form of a path, or empty when it does not exist.
std::filesystem::path canonical_or_empty(const std::filesystem::path& path) {
    std::error_code ec;
    auto result = std::filesystem::canonical(path, ec);
    return ec ? std::filesystem::path() : result;
}

bool is_inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}
}  // namespace

bool native_mod_libraries_allowed() {
    const int setting = native_setting().load();
    if (setting >= 0) return setting == 1;
    return std::getenv("QV_NATIVE_MOD_LIBRARIES") != nullptr;
}

void set_native_mod_libraries_allowed(bool allowed) { native_setting() = allowed ? 1 : 0; }

void reset_native_mod_libraries_setting() { native_setting() = -1; }

NativeLibrary::NativeLibrary(const std::filesystem::path& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (ec) return;
    handle_ = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        std::fprintf(stderr, "Could not load native mod library %s: %s\n", absolute.c_str(), dlerror());
        return;
    }
    if (const auto* version = static_cast<const uint32_t*>(dlsym(handle_, "dirura_api_version"))) {
        api_version_ = *version;
    }
}

NativeLibrary::~NativeLibrary() {
    if (handle_) dlclose(handle_);
}

void* NativeLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

CodeModLoadingError check_mod_api_version(uint32_t api_version, std::string& parameter) {
    if (api_version == kModApiVersion) return CodeModLoadingError::Good;
    if (api_version == kMissingApiVersion) return CodeModLoadingError::LibraryMissingApiVersion;
    parameter = std::to_string(api_version);
    return CodeModLoadingError::LibraryUnsupportedApiVersion;
}

bool is_plain_library_name(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

CodeModLoadingError load_native_library(ModRecord& mod, const NativeLibraryRecord& record, std::string& parameter) {
    const std::filesystem::path& mod_root_path = mod.manifest.mod_root_path;
    const std::string file_name = record.name + kNativeLibraryExtension;
    // Names are checked before they form a path.
    if (!is_plain_library_name(record.name)) {
        parameter = file_name + ": not a plain file name";
        return CodeModLoadingError::LibraryLoadFailed;
    }
    if (!native_mod_libraries_allowed()) {
        parameter = file_name + ": native mod libraries are turned off (QV_NATIVE_MOD_LIBRARIES)";
        return CodeModLoadingError::LibraryLoadFailed;
    }
    const auto folder = canonical_or_empty(std::filesystem::absolute(mod_root_path).parent_path());
    const auto path = folder.empty() ? std::filesystem::path() : canonical_or_empty(folder / file_name);
    // A link that leads out of the mod's folder is refused like a missing file.
    auto library = !path.empty() && is_inside(path, folder) ? std::make_unique<NativeLibrary>(path)
                                                            : std::make_unique<NativeLibrary>();
    const bool loaded = library->loaded();
    const uint32_t version = library->api_version();
    NativeLibrary& lib = *library;
    mod.native_library_handles.push_back(std::move(library));
    if (!loaded) {
        parameter = file_name;
        return CodeModLoadingError::LibraryLoadFailed;
    }
    std::string version_parameter;
    if (auto error = check_mod_api_version(version, version_parameter); error != CodeModLoadingError::Good) {
        parameter = file_name;
        if (!version_parameter.empty()) parameter += ":" + version_parameter;
        return error;
    }
    for (const std::string& function : record.functions) {
        if (mod.native_exports_by_name.contains(function)) {
            parameter = function;
            return CodeModLoadingError::DuplicateExports;
        }
        void* address = lib.symbol(function.c_str());
        if (!address) {
            parameter = record.name + ":" + function;
            return CodeModLoadingError::NativeExportNotFound;
        }
        mod.native_exports_by_name.emplace(function, reinterpret_cast<dirura::GuestFn*>(address));
    }
    return CodeModLoadingError::Good;
}

CodeModLoadingError load_native_libraries(ModRecord& mod, std::string& parameter) {
    mod.native_exports_by_name.clear();
    for (const NativeLibraryRecord& record : mod.manifest.native_libraries) {
        if (auto error = load_native_library(mod, record, parameter); error != CodeModLoadingError::Good) {
            return error;
        }
    }
    return CodeModLoadingError::Good;
}

// ---- Code libraries --------------------------------------------------------

namespace {
enum CodeExport {
    kImportedFuncs,
    kReferenceSymbolFuncs,
    kBaseEventIndex,
    kTriggerEvent,
    kGetFunction,
    kCop0StatusWrite,
    kCop0StatusRead,
    kSwitchError,
    kDoBreak,
    kReferenceSectionAddresses,
    kSectionAddresses,
};
constexpr const char* kCodeExportNames[11] = {
    "imported_funcs", "reference_symbol_funcs",      "base_event_index",  "dirura_trigger_event",
    "get_function",   "cop0_status_write",           "cop0_status_read",  "switch_error",
    "do_break",       "reference_section_addresses", "section_addresses",
};

template <typename T>
void write_variable(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}
}  // namespace

DynamicLibraryCodeHandle::DynamicLibraryCodeHandle(const std::filesystem::path& path, const ModSymbols& symbols,
                                                   const ModCodeServices& services) {
    good_ = true;
    library_ =
        native_mod_libraries_allowed() ? std::make_unique<NativeLibrary>(path) : std::make_unique<NativeLibrary>();
    if (!library_->loaded()) {
        good_ = false;
        return;
    }
    functions_.resize(symbols.functions.size());
    for (size_t i = 0; i < symbols.functions.size(); i++) {
        const std::string& exported = symbols.functions[i].name;
        const std::string name = exported.empty() ? "mod_func_" + std::to_string(i) : exported;
        functions_[i] = reinterpret_cast<dirura::GuestFn*>(library_->symbol(name.c_str()));
        if (!functions_[i]) {
            good_ = false;
            return;
        }
    }
    for (size_t i = 0; i < 11; i++) {
        exports_[i] = library_->symbol(kCodeExportNames[i]);
        if (!exports_[i]) good_ = false;
    }
    if (!good_) return;
    write_variable(exports_[kBaseEventIndex], services.base_event_index);
    write_variable(exports_[kTriggerEvent], services.dirura_trigger_event);
    write_variable(exports_[kGetFunction], services.get_function);
    write_variable(exports_[kCop0StatusWrite], services.cop0_status_write);
    write_variable(exports_[kCop0StatusRead], services.cop0_status_read);
    write_variable(exports_[kSwitchError], services.switch_error);
    write_variable(exports_[kDoBreak], services.do_break);
    const uint32_t* sections =
        services.reference_section_addresses ? services.reference_section_addresses->data() : nullptr;
    write_variable(exports_[kReferenceSectionAddresses], sections);
}

DynamicLibraryCodeHandle::~DynamicLibraryCodeHandle() {
    functions_.clear();
    library_.reset();
}

void DynamicLibraryCodeHandle::set_imported_function(size_t import_index, FunctionHandle handle) {
    if (!handle.func) throw std::bad_variant_access();
    static_cast<dirura::GuestFn**>(exports_[kImportedFuncs])[import_index] = handle.func;
}

CodeModLoadingError DynamicLibraryCodeHandle::populate_reference_symbols(const ModSymbols& symbols,
                                                                         std::string& error_parameter) {
    auto** out = static_cast<dirura::GuestFn**>(exports_[kReferenceSymbolFuncs]);
    size_t next = 0;
    for (const ModSymbolSection& section : symbols.sections) {
        for (const ModSymbolReloc& reloc : section.relocs) {
            if (reloc.type != kRelocMips26 || !reloc.reference_symbol || reloc.target_section == kSectionImport ||
                reloc.target_section == kSectionEvent) {
                continue;
            }
            dirura::GuestFn* fn = get_function_by_section_index(reloc.target_section, reloc.target_offset);
            if (!fn) {
                char text[64];
                std::snprintf(text, sizeof text, "section: %x func offset: 0x%x", reloc.target_section,
                              reloc.target_offset);
                error_parameter = text;
                return CodeModLoadingError::ReferenceSymbolMissing;
            }
            out[next++] = fn;
        }
    }
    return CodeModLoadingError::Good;
}

uint32_t DynamicLibraryCodeHandle::get_base_event_index() {
    uint32_t value = 0;
    std::memcpy(&value, exports_[kBaseEventIndex], sizeof value);
    return value;
}

void DynamicLibraryCodeHandle::set_local_section_address(size_t section_index, int32_t address) {
    static_cast<int32_t*>(exports_[kSectionAddresses])[section_index] = address;
}

FunctionHandle DynamicLibraryCodeHandle::get_function_handle(size_t function_index) {
    return {functions_.at(function_index), 0};
}

// ---- Choosing a mod's code handle ------------------------------------------

CodeModLoadingError load_mod_code(ModContext& context, uint8_t* rdram, size_t mod_index, uint32_t base_event_index,
                                  std::string& parameter) {
    ModRecord& mod = context.opened_mods[mod_index];
    const ModSymbols& symbols = mod_symbols(context, mod_index);

    // 1. Hooks on game functions this mod replaces run inside the replacement.
    HookSlotMap entry_hooks;
    HookSlotMap return_hooks;
    for (const ModSymbolReplacement& replacement : symbols.replacements) {
        for (const bool at_return : {false, true}) {
            auto slot =
                context.hook_slots.find({replacement.original_section_rom, replacement.original_vram, at_return});
            if (slot == context.hook_slots.end()) continue;
            (at_return ? return_hooks : entry_hooks).try_emplace(replacement.function_index, slot->second);
            if (slot->second < context.processed_hook_slots.size()) context.processed_hook_slots[slot->second] = true;
        }
    }

    // 2. The runtime's routines (null members fall back to the runtime's own).
    ModCodeServices services;
    services.base_event_index = base_event_index;
    services.dirura_trigger_event = dirura_trigger_event;

    const std::string file_name = mod.manifest.mod_root_path.filename().string();
    const std::string offline = ".offline.nrm";
    const bool code_library = file_name.size() >= offline.size() &&
                              file_name.compare(file_name.size() - offline.size(), offline.size(), offline) == 0;
    if (!code_library) {
        // 3. The interpreter checks and runs the mod's MIPS code.
        auto handle = std::make_unique<InterpretedCodeHandle>(symbols, services, std::move(entry_hooks),
                                                              std::move(return_hooks), std::vector<uint16_t>{}, false);
        if (!handle->good()) {
            mod.code_handle.reset();
            parameter.clear();
            return CodeModLoadingError::DiruraileFailed;
        }
        mod.code_handle = std::move(handle);
    } else {
        // 4. A code library cannot take hooks into its replacements.
        if (!entry_hooks.empty() || !return_hooks.empty()) return CodeModLoadingError::OfflineModHookedByOtherMod;
        std::filesystem::path path = mod.manifest.mod_root_path;
        path.replace_extension(kNativeLibraryExtension);
        auto handle = std::make_unique<DynamicLibraryCodeHandle>(path, symbols, services);
        if (!handle->good()) {
            mod.code_handle.reset();
            parameter = path.string();
            return CodeModLoadingError::OfflineLibraryLoadFailed;
        }
        const uint32_t version = handle->get_api_version();
        mod.code_handle = std::move(handle);
        std::string version_parameter;
        if (auto error = check_mod_api_version(version, version_parameter); error != CodeModLoadingError::Good) {
            parameter = path.string();
            if (!version_parameter.empty()) parameter += ":" + version_parameter;
            return error;
        }
    }

    // 5. Extra native libraries.
    if (!mod.manifest.native_libraries.empty()) {
        if (auto error = load_native_libraries(mod, parameter); error != CodeModLoadingError::Good) return error;
    }

    // 6. The mod's functions join the function map.
    ModCodeOps* ops = code_ops(mod.code_handle.get());
    for (size_t n = 0; n < symbols.functions.size(); n++) {
        const ModSymbolFunction& function = symbols.functions[n];
        if (function.section_index >= symbols.sections.size() ||
            function.section_index >= mod.section_load_addresses.size()) {
            return CodeModLoadingError::SymbolFileParseFailed;
        }
        const ModSymbolSection& section = symbols.sections[function.section_index];
        const uint32_t address = mod.section_load_addresses[function.section_index] + (function.vram - section.vram);
        register_function_override(address, ops->get_function_handle(n).func);
    }
    return CodeModLoadingError::Good;
}

void add_mod_code_load_step(ModLoadSteps& steps) { steps.load_mod_code = load_mod_code; }

void install_mod_code_load_step() {
    ModLoadSteps steps = mod_load_steps();
    add_mod_code_load_step(steps);
    set_mod_load_steps(std::move(steps));
}

}  // namespace dirura::mods
