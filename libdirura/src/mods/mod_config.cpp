// A mod's configuration: its schema as mod.json declares it, the values, the
// options that other options disable or hide, and the storage file.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "dirura/game.h"
#include "dirura/mods/backup.h"
#include "dirura/mods/config.h"
#include "dirura/mods/context.h"
#include "dirura/mods/manifest.h"
#include "dirura/runtime_version.h"

namespace dirura::config {

using dirura::mods::ModOpeningError;
using json = nlohmann::json;

namespace {

// A double cut toward zero to a signed 32-bit integer; a value outside that
// range (or NaN) gives the integer minimum.
int32_t cut_to_i32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t json_to_i32(const json& j) {
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        return v <= INT32_MAX ? static_cast<int32_t>(v) : INT32_MIN;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : INT32_MIN;
    }
    return cut_to_i32(j.get<double>());
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// The first entry whose key equals the text ignoring ASCII case.
const ConfigOptionEnumEntry* find_enum_entry(const ConfigOptionEnum& option, const std::string& text) {
    for (const auto& entry : option.entries) {
        if (equal_ignoring_ascii_case(entry.key, text)) return &entry;
    }
    return nullptr;
}

ConfigOptionDependencies& relation_of(ConfigSchema& schema, DependencyRelation relation) {
    return relation == DependencyRelation::Disable ? schema.disable_dependencies : schema.hide_dependencies;
}

// ---- Schema reading ----

struct Failure {
    ModOpeningError error;
    const char* key;
};
constexpr ModOpeningError kMissing = ModOpeningError::MissingConfigSchemaField;
constexpr ModOpeningError kWrongType = ModOpeningError::IncorrectConfigSchemaFieldType;

// Reads one element of "options" into an option; Good or the failure with the key concerned.
ModOpeningError parse_config_option(const json& element, ConfigOption& option, std::string& error_parameter) {
    auto fail = [&](ModOpeningError error, const char* key) {
        error_parameter = key;
        return error;
    };
    if (!element.is_object()) return fail(kMissing, "id");

    auto required_string = [&](const char* key, std::string& out) -> ModOpeningError {
        auto it = element.find(key);
        if (it == element.end()) return fail(kMissing, key);
        if (!it->is_string()) return fail(kWrongType, key);
        out = it->get<std::string>();
        return ModOpeningError::Good;
    };
    if (auto r = required_string("id", option.id); r != ModOpeningError::Good) return r;
    if (auto r = required_string("name", option.name); r != ModOpeningError::Good) return r;
    if (auto it = element.find("description"); it != element.end()) {
        if (!it->is_string()) return fail(kWrongType, "description");
        option.description = it->get<std::string>();
    }
    std::string type_name;
    if (auto r = required_string("type", type_name); r != ModOpeningError::Good) return r;
    if (!config_option_type_from_name(type_name, option.type)) return fail(kWrongType, "type");

    // An optional key of the element: null when absent.
    auto optional = [&](const char* key) -> const json* {
        auto it = element.find(key);
        return it == element.end() ? nullptr : &*it;
    };

    switch (option.type) {
        case ConfigOptionType::Enum: {
            ConfigOptionEnum payload;
            if (const json* options = optional("options")) {
                if (!options->is_array()) return fail(kWrongType, "options");
                for (const json& text : *options) {
                    if (!text.is_string()) return fail(kWrongType, "options");
                    const std::string key = text.get<std::string>();
                    if (find_enum_entry(payload, key) != nullptr)
                        return fail(ModOpeningError::DuplicateEnumStrings, "options");
                    const auto value = static_cast<uint32_t>(payload.entries.size());
                    payload.entries.push_back({value, key, key});
                }
            }
            if (const json* def = optional("default")) {
                if (!def->is_string()) return fail(kWrongType, "default");
                const ConfigOptionEnumEntry* entry = find_enum_entry(payload, def->get<std::string>());
                if (entry == nullptr) return fail(ModOpeningError::InvalidOptionDefault, "default");
                payload.default_value = entry->value;
            }
            option.payload = std::move(payload);
            break;
        }
        case ConfigOptionType::Number: {
            ConfigOptionNumber payload;
            for (auto [key, out] :
                 {std::pair{"min", &payload.min}, std::pair{"max", &payload.max}, std::pair{"step", &payload.step}}) {
                if (const json* v = optional(key)) {
                    if (!v->is_number()) return fail(kWrongType, key);
                    *out = v->get<double>();
                }
            }
            if (const json* v = optional("precision")) {
                if (!v->is_number()) return fail(kWrongType, "precision");
                payload.precision = json_to_i32(*v);
            }
            if (const json* v = optional("percent")) {
                if (!v->is_boolean()) return fail(kWrongType, "percent");
                payload.percent = v->get<bool>();
            }
            if (const json* v = optional("default")) {
                if (!v->is_number()) return fail(kWrongType, "default");
                payload.default_value = v->get<double>();
            }
            option.payload = payload;
            break;
        }
        case ConfigOptionType::String: {
            ConfigOptionString payload;
            if (const json* v = optional("default")) {
                if (!v->is_string()) return fail(kWrongType, "default");
                payload.default_value = v->get<std::string>();
            }
            option.payload = std::move(payload);
            break;
        }
        case ConfigOptionType::Bool: {
            ConfigOptionBool payload;
            if (const json* v = optional("default")) {
                if (!v->is_boolean()) return fail(kWrongType, "default");
                payload.default_value = v->get<bool>();
            }
            option.payload = payload;
            break;
        }
    }
    return ModOpeningError::Good;
}

// Reads one relation ("disabled_from" or "hidden_from") of the option at
// dependent; false when it is declared but unusable.
bool parse_dependency(Config& config, const json& element, const char* key, DependencyRelation relation,
                      size_t dependent) {
    auto it = element.find(key);
    if (it == element.end()) return true;
    const json& dependency = *it;
    if (!dependency.is_object()) return false;
    auto id = dependency.find("id");
    if (id == dependency.end() || !id->is_string()) return false;
    auto source_it = config.schema.options_by_id.find(id->get<std::string>());
    if (source_it == config.schema.options_by_id.end()) return false;
    const size_t source = source_it->second;
    auto matches = dependency.find("matches");
    if (matches == dependency.end()) return false;

    std::vector<ModConfigValue> values;
    const ConfigOption& source_option = config.schema.options[source];
    if (source_option.type == ConfigOptionType::Enum) {
        const auto& entries = std::get<ConfigOptionEnum>(source_option.payload);
        bool all_strings = matches->is_array();
        if (all_strings) {
            for (const json& m : *matches) all_strings = all_strings && m.is_string();
        }
        if (all_strings) {
            for (const json& m : *matches) {
                const ConfigOptionEnumEntry* entry = find_enum_entry(entries, m.get<std::string>());
                if (entry == nullptr) break;
                values.emplace_back(entry->value);
            }
        }
    } else if (source_option.type == ConfigOptionType::Bool) {
        if (matches->is_boolean()) values.emplace_back(matches->get<bool>());
    }
    if (values.empty()) return false;
    config.add_option_dependency(relation, dependent, source, std::move(values));
    return true;
}

ModOpeningError parse_option_dependencies(Config& config, const json& element, std::string& error_parameter) {
    if (!element.is_object()) return ModOpeningError::Good;
    auto id = element.find("id");
    if (id == element.end() || !id->is_string()) return ModOpeningError::Good;
    auto index = config.schema.options_by_id.find(id->get<std::string>());
    if (index == config.schema.options_by_id.end()) return ModOpeningError::Good;
    if (!parse_dependency(config, element, "disabled_from", DependencyRelation::Disable, index->second)) {
        error_parameter = "disabled_from";
        return ModOpeningError::InvalidDisableOptionDependency;
    }
    if (!parse_dependency(config, element, "hidden_from", DependencyRelation::Hide, index->second)) {
        error_parameter = "hidden_from";
        return ModOpeningError::InvalidHiddenOptionDependency;
    }
    return ModOpeningError::Good;
}

}  // namespace

bool config_option_type_from_name(const std::string& name, ConfigOptionType& out) {
    static constexpr std::pair<const char*, ConfigOptionType> kTypes[] = {
        {"Enum", ConfigOptionType::Enum},
        {"Number", ConfigOptionType::Number},
        {"String", ConfigOptionType::String},
        {"Bool", ConfigOptionType::Bool},
    };
    for (const auto& [type_name, type] : kTypes) {
        if (name == type_name) {
            out = type;
            return true;
        }
    }
    return false;
}

ModConfigValue ConfigOption::default_value() const {
    switch (type) {
        case ConfigOptionType::Enum: return std::get<ConfigOptionEnum>(payload).default_value;
        case ConfigOptionType::Number: return std::get<ConfigOptionNumber>(payload).default_value;
        case ConfigOptionType::String: return std::get<ConfigOptionString>(payload).default_value;
        case ConfigOptionType::Bool: return std::get<ConfigOptionBool>(payload).default_value;
    }
    return std::monostate{};
}

void Config::assign_id(const std::string& text) {
    id = text;
    storage_file_name = text + ".json";
}

void Config::assign_version_text(const std::string& text) { version_text = text; }

void Config::append_option(ConfigOption option) {
    const size_t index = schema.options.size();
    values[option.id] = option.default_value();
    schema.options_by_id[option.id] = index;
    schema.options.push_back(std::move(option));
}

void Config::add_option_dependency(DependencyRelation relation, size_t dependent, size_t source,
                                   std::vector<ModConfigValue> matches) {
    ConfigOptionDependencies& deps = relation_of(schema, relation);
    // One source per dependent and relation: a later declaration takes it over.
    for (auto& [other, dependents] : deps.dependents_by_source) {
        if (other != source) dependents.erase(dependent);
    }
    deps.dependents_by_source[source].insert(dependent);
    deps.matches_by_dependent[dependent] = std::move(matches);
}

ModConfigValue Config::value_of(const std::string& option_id) const {
    if (auto it = values.find(option_id); it != values.end()) return it->second;
    if (auto it = schema.options_by_id.find(option_id); it != schema.options_by_id.end()) {
        return schema.options[it->second].default_value();
    }
    return std::monostate{};
}

ModConfigValue Config::value_from_json(const ConfigOption& option, const json& j) {
    switch (option.type) {
        case ConfigOptionType::Enum:
            if (j.is_string()) {
                if (const auto* entry =
                        find_enum_entry(std::get<ConfigOptionEnum>(option.payload), j.get<std::string>())) {
                    return entry->value;
                }
            }
            break;
        case ConfigOptionType::Number:
            if (j.is_number()) return j.get<double>();
            break;
        case ConfigOptionType::String:
            if (j.is_string()) return j.get<std::string>();
            break;
        case ConfigOptionType::Bool:
            if (j.is_boolean()) return j.get<bool>();
            break;
    }
    return option.default_value();
}

json Config::values_to_json() const {
    json out = json::object();
    for (const ConfigOption& option : schema.options) {
        const ModConfigValue value = value_of(option.id);
        // Two options may share an id with different types; the value then
        // belongs to the later one, and the earlier one writes nothing.
        switch (option.type) {
            case ConfigOptionType::Enum: {
                const uint32_t* v = std::get_if<uint32_t>(&value);
                if (v == nullptr) break;
                for (const auto& entry : std::get<ConfigOptionEnum>(option.payload).entries) {
                    if (entry.value == *v) {
                        out[option.id] = entry.key;
                        break;
                    }
                }
                break;
            }
            case ConfigOptionType::Number: {
                const double* v = std::get_if<double>(&value);
                if (v == nullptr) break;
                if (std::get<ConfigOptionNumber>(option.payload).precision == 0) {
                    out[option.id] = cut_to_i32(*v);
                } else {
                    out[option.id] = *v;
                }
                break;
            }
            case ConfigOptionType::String:
                if (const std::string* v = std::get_if<std::string>(&value)) out[option.id] = *v;
                break;
            case ConfigOptionType::Bool:
                if (const bool* v = std::get_if<bool>(&value)) out[option.id] = *v;
                break;
        }
    }
    return out;
}

json Config::to_storage_document() const {
    json document = json::object();
    document["mod_id"] = id;
    document["mod_version"] = version_text;
    document["dirura_version"] = dirura::mods::to_string(dirura::get_project_version());
    document["storage"] = values_to_json();
    return document;
}

std::filesystem::path Config::storage_path() const {
    if (!dirura::mods::is_file_name_safe_mod_id(id)) return {};
    const std::filesystem::path folder = dirura::get_data_folder() / "mod_config";
    const std::filesystem::path path = folder / storage_file_name;
    // The file must stay in the folder once links are resolved.
    std::error_code ec;
    const auto real_folder = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return {};
    const auto real_path = std::filesystem::weakly_canonical(path, ec);
    if (ec || real_path.parent_path() != real_folder) return {};
    return path;
}

bool Config::load_from_storage(const std::function<bool(const json&)>& accept) {
    const std::filesystem::path path = storage_path();
    json document;
    bool parsed = false;
    if (!path.empty()) {
        parsed = dirura::mods::read_json_file(std::ifstream(path), document);
        if (!parsed) {
            std::ifstream backup;
            dirura::mods::open_backup_for_reading(backup, path, std::ios::in);
            parsed = dirura::mods::read_json_file(std::move(backup), document);
        }
    }
    if (parsed) {
        if (!accept(document)) return false;
        static const json kAbsent;
        const json* storage = &kAbsent;
        if (document.is_object()) {
            if (auto it = document.find("storage"); it != document.end() && it->is_object()) storage = &*it;
        }
        for (const ConfigOption& option : schema.options) {
            auto member = storage->find(option.id);
            values[option.id] = value_from_json(option, member != storage->end() ? *member : kAbsent);
        }
    }
    refresh_all_dependents();
    return true;
}

bool Config::write_storage_file(const json& document) const {
    const std::filesystem::path path = storage_path();
    if (path.empty()) return false;
    std::ofstream out;
    dirura::mods::open_temporary_for_writing(out, path, std::ios::out);
    if (!out.good()) return false;
    // Text that is not UTF-8 is written with replacement characters rather
    // than ending the writer.
    out << document.dump(4, ' ', false, json::error_handler_t::replace);
    out.close();
    if (out.fail()) return false;
    return dirura::mods::commit_replaced_file(path);
}

void Config::refresh_dependents(size_t option_index) {
    if (option_index >= schema.options.size()) return;
    const ModConfigValue value = value_of(schema.options[option_index].id);
    auto refresh = [&](const ConfigOptionDependencies& deps, std::set<size_t>& marked) {
        auto it = deps.dependents_by_source.find(option_index);
        if (it == deps.dependents_by_source.end()) return;
        for (size_t dependent : it->second) {
            bool matched = false;
            if (auto m = deps.matches_by_dependent.find(dependent); m != deps.matches_by_dependent.end()) {
                for (const ModConfigValue& match : m->second) matched = matched || match == value;
            }
            if (matched) {
                marked.insert(dependent);
            } else {
                marked.erase(dependent);
            }
        }
    };
    refresh(schema.disable_dependencies, disabled_options);
    refresh(schema.hide_dependencies, hidden_options);
}

void Config::refresh_all_dependents() {
    for (size_t i = 0; i < schema.options.size(); i++) refresh_dependents(i);
}

ModOpeningError parse_config_schema(const json& root, Config& config, std::string& error_parameter) {
    auto schema_it = root.find("config_schema");
    if (schema_it == root.end()) return ModOpeningError::Good;
    if (!schema_it->is_object()) {
        error_parameter = "config_schema";
        return ModOpeningError::IncorrectFieldType;
    }
    auto options = schema_it->find("options");
    if (options == schema_it->end()) {
        error_parameter = "options";
        return ModOpeningError::MissingConfigSchemaField;
    }
    if (!options->is_array()) {
        error_parameter = "options";
        return ModOpeningError::IncorrectFieldType;
    }
    for (const json& element : *options) {
        ConfigOption option;
        if (auto r = parse_config_option(element, option, error_parameter); r != ModOpeningError::Good) return r;
        config.append_option(std::move(option));
    }
    // After every option is known, so a dependency may name a later option.
    for (const json& element : *options) {
        if (auto r = parse_option_dependencies(config, element, error_parameter); r != ModOpeningError::Good) {
            return r;
        }
    }
    return ModOpeningError::Good;
}

bool parse_mod_config_storage(const std::string& mod_id, Config& config) {
    return config.load_from_storage([&](const json& document) {
        auto id = document.find("mod_id");
        auto storage = document.find("storage");
        return id != document.end() && *id == json(mod_id) && storage != document.end() && storage->is_object();
    });
}

}  // namespace dirura::config
