// A mod's configuration: the options its mod.json declares under
// "config_schema", the current value of each, which options other options'
// values disable or hide, and the storage file in "mod_config" that keeps the
// values between runs ("<mod id>.json", written through a ".temp" file with the
// previous version kept as ".bak").
//
// A Config has no lock of its own: while its mod is opened only the opening
// thread touches it; afterwards ModContext::config_mutex guards reading its
// values and building its storage document. write_storage_file touches only
// the id, the storage file name and the document it is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dirura/mods/errors.h"

namespace dirura::config {

// One option's value. The index is the value's tag: 0 none, 1 u32, 2 double,
// 3 string, 4 bool. Equality is the variant's: equal tags and payloads
// (a NaN equals nothing).
using ModConfigValue = std::variant<std::monostate, uint32_t, double, std::string, bool>;

enum class ModConfigValueTag : uint8_t { None = 0, U32 = 1, Double = 2, String = 3, Bool = 4 };

inline ModConfigValueTag tag_of(const ModConfigValue& value) { return static_cast<ModConfigValueTag>(value.index()); }

enum class ConfigOptionType : uint32_t { Enum = 1, Number = 2, String = 3, Bool = 4 };

// The type of a type name as mod.json writes it ("Enum", "Number", "String",
// "Bool", case-sensitive); false for any other text.
bool config_option_type_from_name(const std::string& name, ConfigOptionType& out);

struct ConfigOptionEnumEntry {
    uint32_t value = 0;  // position in the declared list, from 0
    std::string key;     // the declared text
    std::string name;    // display name: the same text
};

struct ConfigOptionEnum {
    std::vector<ConfigOptionEnumEntry> entries;
    uint32_t default_value = 0;
};

struct ConfigOptionNumber {
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    int32_t precision = 0;
    bool percent = false;
    double default_value = 0.0;
};

struct ConfigOptionString {
    std::string default_value;
};

struct ConfigOptionBool {
    bool default_value = false;
};

using ConfigOptionPayload = std::variant<ConfigOptionEnum, ConfigOptionNumber, ConfigOptionString, ConfigOptionBool>;

struct ConfigOption {
    std::string id;  // the key its value is stored under
    std::string name;
    std::string description;
    ConfigOptionType type = ConfigOptionType::Bool;
    // The alternative follows the type; reading another one raises
    // std::bad_variant_access.
    ConfigOptionPayload payload = ConfigOptionBool{};

    // The option's default as a value of its type's tag.
    ModConfigValue default_value() const;
};

// One relation between options (the disable relation or the hide relation).
// A dependent option has at most one source per relation.
struct ConfigOptionDependencies {
    std::map<size_t, std::set<size_t>> dependents_by_source;
    std::map<size_t, std::vector<ModConfigValue>> matches_by_dependent;
};

enum class DependencyRelation { Disable, Hide };

struct ConfigSchema {
    std::vector<ConfigOption> options;                      // declaration order; an option's index is its place
    std::unordered_map<std::string, size_t> options_by_id;  // an id declared twice maps to the later option
    ConfigOptionDependencies disable_dependencies;
    ConfigOptionDependencies hide_dependencies;
};

class Config {
public:
    Config() = default;
    Config(Config&&) noexcept = default;
    Config& operator=(Config&&) noexcept = default;
    Config(const Config&) = default;
    Config& operator=(const Config&) = default;

    void assign_id(const std::string& text);
    void assign_version_text(const std::string& text);

    // Appends the option, maps its id to it and sets its value to its default.
    void append_option(ConfigOption option);
    // Adds the dependent to the source's set and sets the dependent's match
    // list (replacing an earlier one).
    void add_option_dependency(DependencyRelation relation, size_t dependent, size_t source,
                               std::vector<ModConfigValue> matches);

    // The stored value; the option's default when the id is in the schema but
    // has no value; none for an id the schema lacks.
    ModConfigValue value_of(const std::string& option_id) const;

    // The value of a stored JSON member for the option (j is null when the
    // member is absent): the option's default unless j is of the option's kind.
    static ModConfigValue value_from_json(const ConfigOption& option, const nlohmann::json& j);
    // One member per option, in schema order (a later option with the same id
    // wins). An enum value that names no entry is left out; an option whose
    // value has another type's tag is left out too.
    nlohmann::json values_to_json() const;
    // {"mod_id", "mod_version", "dirura_version", "storage"}.
    nlohmann::json to_storage_document() const;

    // Reads the storage file, or its ".bak" when the file does not open or
    // parse. Neither usable: defaults, true. A document the acceptance
    // function refuses: false, values unchanged. Otherwise every option's
    // value is read from the document's "storage" member.
    bool load_from_storage(const std::function<bool(const nlohmann::json&)>& accept);
    // Writes the document (pretty-printed, 4 spaces) through the ".temp" file
    // and replaces the storage file, keeping the previous one as ".bak".
    bool write_storage_file(const nlohmann::json& document) const;

    // Recomputes which dependents of option s are disabled or hidden from the
    // current value of s; the _all form does it for every option in order.
    void refresh_dependents(size_t option_index);
    void refresh_all_dependents();

    // The file the values are kept in: the data folder's "mod_config" (which
    // the runtime creates at start-up; a Config never creates it) joined with
    // storage_file_name. Empty when the id cannot stand as a plain file name.
    std::filesystem::path storage_path() const;

    std::string name = "Mod Config";
    std::string id;
    std::string storage_file_name;
    std::string version_text;
    ConfigSchema schema;
    std::unordered_map<std::string, ModConfigValue> values;
    std::set<size_t> disabled_options;
    std::set<size_t> hidden_options;
};

// Reads the "config_schema" member of a mod.json root object into the
// config's schema. Good, or the first failure with the key concerned in
// error_parameter ("config_schema", "options", "id", "name", "description",
// "type", "default", "min", "max", "step", "precision", "percent",
// "disabled_from", "hidden_from").
dirura::mods::ModOpeningError parse_config_schema(const nlohmann::json& root, Config& config,
                                                  std::string& error_parameter);

// load_from_storage with a document accepted when its "mod_id" equals the
// mod id and its "storage" is an object.
bool parse_mod_config_storage(const std::string& mod_id, Config& config);

}  // namespace dirura::config
