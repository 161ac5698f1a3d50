// Reading a mod's manifest, mod.json.
#include "dirura/mods/manifest.h"

#include <nlohmann/json.hpp>

#include "dirura/mods/config.h"

namespace dirura::mods {

namespace {

using json = nlohmann::json;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_dependency_mod_id(std::string_view id) {
    if (id == "." || id == "*") return true;
    if (id.empty() || !(is_ascii_letter(id[0]) || id[0] == '_')) return false;
    for (char c : id) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
    }
    return true;
}

// The keys of the manifest, read in their fixed order; the first failure ends
// the reading and leaves its key or value in the error parameter.
class ManifestReader {
public:
    ManifestReader(const json& root, std::string& error_parameter) : root_(root), param_(error_parameter) {}

    // A string key. An absent optional key leaves out unchanged.
    ModOpeningError string(const char* key, bool required, std::string& out) {
        const json* value = find(key);
        if (value == nullptr) return required ? missing(key) : ModOpeningError::Good;
        if (!value->is_string()) return wrong_type(key);
        out = value->get_ref<const json::string_t&>();
        return ModOpeningError::Good;
    }

    ModOpeningError boolean(const char* key, bool& out) {
        const json* value = find(key);
        if (value == nullptr) return ModOpeningError::Good;
        if (!value->is_boolean()) return wrong_type(key);
        out = value->get<bool>();
        return ModOpeningError::Good;
    }

    // An array of strings; an element of another type empties what was read.
    ModOpeningError strings(const char* key, bool required, std::vector<std::string>& out) {
        const json* value = find(key);
        if (value == nullptr) return required ? missing(key) : ModOpeningError::Good;
        if (!read_strings(*value, out)) return wrong_type(key);
        return ModOpeningError::Good;
    }

    // A required version string; a malformed one gives `malformed` with the value.
    ModOpeningError version(const char* key, ModOpeningError malformed, VersionRecord& out) {
        std::string text;
        if (auto result = string(key, true, text); result != ModOpeningError::Good) return result;
        if (!dirura::parse_version_string(text, out)) {
            param_ = text;
            return malformed;
        }
        return ModOpeningError::Good;
    }

    ModOpeningError dependencies(const char* key, bool optional, ModManifestRecord& record) {
        std::vector<std::string> entries;
        if (auto result = strings(key, false, entries); result != ModOpeningError::Good) return result;
        for (const std::string& entry : entries) {
            std::optional<DependencyRecord> dependency = parse_dependency_string(entry);
            if (!dependency) {
                param_ = entry;
                return ModOpeningError::InvalidDependencyString;
            }
            dependency->optional = optional;
            record.dependencies_by_id.try_emplace(dependency->mod_id, record.dependencies.size());
            record.dependencies.push_back(std::move(*dependency));
        }
        return ModOpeningError::Good;
    }

    ModOpeningError native_libraries(std::vector<NativeLibraryRecord>& out) {
        static constexpr const char* key = "native_libraries";
        const json* value = find(key);
        if (value == nullptr) return ModOpeningError::Good;
        if (!value->is_object()) return wrong_type(key);
        // The object keeps its members in ascending byte order of their names.
        for (const auto& [name, functions] : value->items()) {
            NativeLibraryRecord library{name, {}};
            const bool good = read_strings(functions, library.functions);
            out.push_back(std::move(library));
            if (!good) return wrong_type(key);
        }
        return ModOpeningError::Good;
    }

private:
    static bool read_strings(const json& value, std::vector<std::string>& out) {
        if (!value.is_array()) return false;
        for (const json& element : value) {
            if (!element.is_string()) {
                out.clear();
                return false;
            }
            out.push_back(element.get_ref<const json::string_t&>());
        }
        return true;
    }

    const json* find(const char* key) const {
        auto it = root_.find(key);
        return it == root_.end() ? nullptr : &*it;
    }
    ModOpeningError missing(const char* key) {
        param_ = key;
        return ModOpeningError::MissingRequiredField;
    }
    ModOpeningError wrong_type(const char* key) {
        param_ = key;
        return ModOpeningError::IncorrectFieldType;
    }

    const json& root_;
    std::string& param_;
};

}  // namespace

std::string to_string(const VersionRecord& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch) +
           version.suffix;
}

std::optional<DependencyRecord> parse_dependency_string(std::string_view text) {
    DependencyRecord dependency;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        dependency.mod_id = std::string(text);
    } else {
        dependency.mod_id = std::string(text.substr(0, colon));
        if (!dirura::parse_version_string(std::string(text.substr(colon + 1)), dependency.version)) {
            return std::nullopt;
        }
    }
    if (!is_dependency_mod_id(dependency.mod_id)) return std::nullopt;
    return dependency;
}

bool is_file_name_safe_mod_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

ModOpeningError parse_mod_manifest(ModManifestRecord& record, const std::vector<uint8_t>& bytes,
                                   std::string& error_parameter, dirura::config::Config* config) {
    // Strict JSON: no comments, and the whole input is one value.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false,
                                  /*ignore_comments=*/false);
    if (root.is_discarded()) return ModOpeningError::ModJsonParseFailed;
    if (!root.is_object()) return ModOpeningError::InvalidModJsonSchema;

    ManifestReader read(root, error_parameter);
    ModOpeningError result = ModOpeningError::Good;
    auto failed = [&](ModOpeningError r) {
        result = r;
        return r != ModOpeningError::Good;
    };

    std::string game_id;
    if (failed(read.string("game_id", true, game_id))) return result;
    record.game_ids.push_back(std::move(game_id));
    if (failed(read.string("id", true, record.mod_id))) return result;
    // The id names the mod's configuration file and save folder: it must be a
    // plain file name before anything builds a path from it.
    if (!is_file_name_safe_mod_id(record.mod_id)) {
        error_parameter = "id";
        return ModOpeningError::InvalidModJsonSchema;
    }
    if (failed(read.string("display_name", true, record.display_name))) return result;
    if (failed(read.string("description", false, record.description))) return result;
    if (failed(read.string("short_description", false, record.short_description))) return result;
    if (failed(read.version("version", ModOpeningError::InvalidVersionString, record.version))) return result;
    if (failed(read.strings("authors", true, record.authors))) return result;
    if (failed(read.version("minimum_dirura_version", ModOpeningError::InvalidMinimumDiruraVersionString,
                            record.minimum_dirura_version))) {
        return result;
    }
    if (failed(read.boolean("enabled_by_default", record.enabled_by_default))) return result;
    if (failed(read.boolean("custom_gamemode", record.custom_gamemode))) return result;
    if (failed(read.dependencies("dependencies", false, record))) return result;
    if (failed(read.dependencies("optional_dependencies", true, record))) return result;
    if (failed(read.native_libraries(record.native_libraries))) return result;

    // The configuration schema; without a configuration of the caller's it is
    // still checked, on a scratch one.
    dirura::config::Config scratch;
    return dirura::config::parse_config_schema(root, config != nullptr ? *config : scratch, error_parameter);
}

}  // namespace dirura::mods
