// Native mod libraries: shared libraries a mod brings next to its files,
// loaded only when the user allows native code and only from the mod's folder.
#include "dirura/mods/native.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

}  // namespace dirura::mods
