// Native mod libraries: the extra shared libraries a mod's manifest lists
// under "native_libraries", loaded from the folder that holds the mod.
//
// Native code runs with the program's full rights, so these libraries load
// only when the user opts in: the environment switch QV_NATIVE_MOD_LIBRARIES
// (set, also empty, means on) or set_native_mod_libraries_allowed(true) from
// a setting. Off by default. A library name must be a plain file name (no
// separators, no ".."), and the library must lie inside the mod's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "dirura/mods/code.h"
#include "dirura/mods/context.h"
#include "dirura/mods/errors.h"
#include "dirura/mods/manifest.h"

namespace dirura::mods {

// The file name ending of native libraries on this platform.
inline constexpr const char* kNativeLibraryExtension = ".so";
// The API version a library must export as "dirura_api_version".
inline constexpr uint32_t kModApiVersion = 1;
inline constexpr uint32_t kMissingApiVersion = 0xFFFFFFFFu;

// Whether native mod libraries may load: the setting when one was given,
// else the environment switch.
bool native_mod_libraries_allowed();
void set_native_mod_libraries_allowed(bool allowed);
// Forgets the setting (the environment switch decides again).
void reset_native_mod_libraries_setting();

// One loaded library; unloaded when destroyed.
class NativeLibrary final : public DynamicLibrary {
public:
    // An unloaded library (a refused path).
    NativeLibrary() = default;
    // Loads the library at the path (made absolute) and reads its API version.
    explicit NativeLibrary(const std::filesystem::path& path);
    ~NativeLibrary() override;
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The value of "dirura_api_version", kMissingApiVersion without one.
    uint32_t api_version() const { return api_version_; }
    // The address of an exported symbol, null when absent.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    uint32_t api_version_ = kMissingApiVersion;
};

// Good for version 1; LibraryMissingApiVersion for kMissingApiVersion;
// LibraryUnsupportedApiVersion (parameter: the version in decimal) otherwise.
CodeModLoadingError check_mod_api_version(uint32_t api_version, std::string& parameter);

// True when the name can be a plain file name: not empty, no separator, no
// "..", no NUL.
bool is_plain_library_name(const std::string& name);

// Loads one extra library of the mod (record name + extension, in the folder
// that holds the manifest's mod_root_path) and enters its listed functions
// into native_exports_by_name. The library joins native_library_handles also
// when loading failed.
CodeModLoadingError load_native_library(ModRecord& mod, const NativeLibraryRecord& record, std::string& parameter);
// Empties native_exports_by_name, then loads every library of the manifest in
// order; the first failure is returned with its parameter.
CodeModLoadingError load_native_libraries(ModRecord& mod, std::string& parameter);

}  // namespace dirura::mods

// ---- A mod's code library (an ".offline.nrm" archive's ".so" twin) ----------

namespace dirura::mods {

struct ModSymbols;

// Mod code compiled ahead of time into a native library that exports
// "dirura_api_version", one function per function of the symbol set (its
// exported name, else "mod_func_<index>") and the runtime's variables it
// reads: imported_funcs, reference_symbol_funcs, base_event_index,
// dirura_trigger_event, get_function, cop0_status_write, cop0_status_read,
// switch_error, do_break, reference_section_addresses, section_addresses.
// The library loads only when native mod libraries are allowed.
class DynamicLibraryCodeHandle final : public ModCodeOps {
public:
    DynamicLibraryCodeHandle(const std::filesystem::path& path, const ModSymbols& symbols,
                             const ModCodeServices& services);
    ~DynamicLibraryCodeHandle() override;

    bool good() override { return good_ && library_ && library_->loaded(); }
    uint32_t get_api_version() override { return library_ ? library_->api_version() : kMissingApiVersion; }
    void set_imported_function(size_t import_index, FunctionHandle handle) override;
    CodeModLoadingError populate_reference_symbols(const ModSymbols& symbols, std::string& error_parameter) override;
    uint32_t get_base_event_index() override;
    void set_local_section_address(size_t section_index, int32_t address) override;
    FunctionHandle get_function_handle(size_t function_index) override;

private:
    bool good_ = false;
    std::unique_ptr<NativeLibrary> library_;
    std::vector<dirura::GuestFn*> functions_;
    void* exports_[11] = {};
};

}  // namespace dirura::mods

namespace dirura::mods {

struct ModLoadSteps;

// Chooses and creates the code handle of a loaded code mod (the interpreter
// for mods, a code library for an ".offline.nrm" archive: the file with the
// same name ending in ".so" beside it), loads the mod's extra native
// libraries and enters its functions into the function map at their
// sections' load addresses.
CodeModLoadingError load_mod_code(ModContext& context, uint8_t* rdram, size_t mod_index, uint32_t base_event_index,
                                  std::string& parameter);
// Fills the code member of the load steps with load_mod_code.
void add_mod_code_load_step(ModLoadSteps& steps);
// Adds it to the runtime's load steps (at start-up, before a game starts).
void install_mod_code_load_step();

}  // namespace dirura::mods
