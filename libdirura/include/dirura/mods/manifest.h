// A mod's manifest, "mod.json" at the root of its folder or archive: who the
// mod is, which game it is for, its version, the project version it needs,
// its dependencies and native libraries. The configuration schema it also
// declares goes into the mod's configuration object, not into this record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dirura/mods/errors.h"
#include "dirura/mods/files.h"
#include "dirura/runtime_version.h"

namespace dirura::config {
class Config;
}

namespace dirura::mods {

// major.minor.patch (each at most 65535 when parsed) and a suffix beginning
// with "+" or "-". The same record holds the project's own version; it is
// parsed with dirura::parse_version_string.
using VersionRecord = dirura::ProjectVersion;

// "major.minor.patch" in decimal followed by the suffix as it stands.
std::string to_string(const VersionRecord& version);

struct DependencyRecord {
    std::string mod_id;
    VersionRecord version;  // the lowest version that satisfies it; 0.0.0 when none was named
    bool optional = false;
};

struct NativeLibraryRecord {
    std::string name;
    std::vector<std::string> functions;
};

struct ModManifestRecord {
    std::filesystem::path mod_root_path;
    std::vector<std::string> game_ids;
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    std::vector<std::string> authors;
    std::vector<DependencyRecord> dependencies;
    std::unordered_map<std::string, size_t> dependencies_by_id;  // first occurrence wins
    VersionRecord minimum_dirura_version;
    VersionRecord version;
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    std::vector<NativeLibraryRecord> native_libraries;
    std::unique_ptr<ModFileHandle> file_handle;

    ModManifestRecord() = default;
    ModManifestRecord(ModManifestRecord&&) noexcept = default;
    ModManifestRecord& operator=(ModManifestRecord&&) noexcept = default;
    ModManifestRecord(const ModManifestRecord&) = delete;
    ModManifestRecord& operator=(const ModManifestRecord&) = delete;
};

// "mod_id" or "mod_id:version". The id is "." or "*" or an ASCII letter or
// "_" followed by letters, digits and "_". optional is left false.
std::optional<DependencyRecord> parse_dependency_string(std::string_view text);

// True when a mod id can stand as a plain file name (the configuration file
// and the save folder are named after it): not empty, not "." or "..", and
// without "/", "\", ":" or NUL.
bool is_file_name_safe_mod_id(std::string_view id);

// Reads mod.json into the record, and its configuration schema into the
// configuration when one is given (without one the schema is checked on a
// scratch configuration). Good when the whole manifest was read; otherwise
// the first failure, with the key, value or string concerned in
// error_parameter.
ModOpeningError parse_mod_manifest(ModManifestRecord& record, const std::vector<uint8_t>& bytes,
                                   std::string& error_parameter, dirura::config::Config* config);

}  // namespace dirura::mods
