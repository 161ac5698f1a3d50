// What the runtime and the functions exported to mods ask of the mod context:
// its two paths, the mods of a game, a mod's details, configuration values,
// version, id, root path and imports, and the state of its dependencies. The
// runtime holds mods_mutex() around every call except the two setters.
#include <algorithm>
#include <tuple>

#include "dirura/mods.h"
#include "dirura/mods/symbols.h"

namespace dirura::mods {

ModDetails ModRecord::get_details() const {
    ModDetails details;
    details.mod_id = manifest.mod_id;
    details.display_name = manifest.display_name;
    details.description = manifest.description;
    details.short_description = manifest.short_description;
    details.version = manifest.version;
    details.authors = manifest.authors;
    details.dependencies = manifest.dependencies;
    details.toggles_while_running = toggles_while_running;
    details.enabled_by_default = manifest.enabled_by_default;
    details.custom_gamemode = manifest.custom_gamemode;
    return details;
}

void ModContext::set_mods_config_path(const std::filesystem::path& path) {
    if (&path != &mods_config_path) mods_config_path = path;
}

void ModContext::set_mod_config_directory(const std::filesystem::path& path) {
    if (&path != &mod_config_directory) mod_config_directory = path;
}

std::vector<ModDetails> ModContext::get_mod_details(const std::string& mod_game_id) const {
    std::optional<size_t> game_index;
    if (auto it = mod_game_ids.find(mod_game_id); it != mod_game_ids.end()) game_index = it->second;
    std::vector<ModDetails> out;
    for (size_t mod : opened_mods_order) {
        const ModRecord& record = opened_mods[mod];
        const auto& games = record.game_indices;
        if (mod_game_id.empty() || (game_index && std::find(games.begin(), games.end(), *game_index) != games.end())) {
            out.push_back(record.get_details());
        }
    }
    return out;
}

std::optional<ModDetails> ModContext::get_details_for_mod(const std::string& mod_id) const {
    auto it = opened_mods_by_id.find(mod_id);
    if (it == opened_mods_by_id.end()) return std::nullopt;
    return opened_mods[it->second].get_details();
}

dirura::config::ModConfigValue ModContext::get_mod_config_value(size_t mod_index, const std::string& option_id) {
    if (mod_index >= opened_mods.size()) return {};
    std::lock_guard lock(config_mutex);
    return opened_mods[mod_index].config.value_of(option_id);
}

std::string ModContext::get_mod_display_name(size_t mod_index) const {
    return opened_mods[mod_index].manifest.display_name;
}

std::string ModContext::get_mod_id(size_t mod_index) const { return opened_mods[mod_index].manifest.mod_id; }

std::filesystem::path ModContext::get_mod_root_path(size_t mod_index) const {
    return opened_mods[mod_index].manifest.mod_root_path;
}

VersionRecord ModContext::get_mod_version(size_t mod_index) const { return opened_mods[mod_index].manifest.version; }

ModImportInfo ModContext::get_mod_import_info(size_t mod_index, size_t import_index) {
    const ModSymbols& symbols = mod_symbols(*this, mod_index);
    const ModSymbolImport& import = symbols.imports.at(import_index);
    return {symbols.dependencies.at(import.dependency_index), import.name};
}

DependencyStatus ModContext::get_dependency_status(size_t mod_index, const std::string& dependency_id) const {
    const ModManifestRecord& manifest = opened_mods[mod_index].manifest;
    auto declared = manifest.dependencies_by_id.find(dependency_id);
    if (declared == manifest.dependencies_by_id.end()) return DependencyStatus::NotDeclared;
    auto loaded = loaded_mods_by_id.find(dependency_id);
    if (loaded == loaded_mods_by_id.end()) return DependencyStatus::NotLoaded;
    const VersionRecord& wanted = manifest.dependencies[declared->second].version;
    const VersionRecord& have = opened_mods[loaded->second].manifest.version;
    // The suffix takes no part in the comparison.
    if (std::tie(have.major, have.minor, have.patch) < std::tie(wanted.major, wanted.minor, wanted.patch)) {
        return DependencyStatus::WrongVersion;
    }
    return DependencyStatus::Met;
}

std::vector<GameMode> ModContext::game_modes(const std::string& mod_game_id) const {
    std::vector<GameMode> modes;
    for (const ModDetails& details : get_mod_details(mod_game_id)) {
        if (!details.custom_gamemode) continue;
        GameMode mode;
        mode.id = details.mod_id;
        mode.name = details.display_name;
        mode.enabled = is_mod_enabled(details.mod_id);
        mode.auto_enabled = is_mod_auto_enabled(details.mod_id);
        modes.push_back(std::move(mode));
    }
    return modes;
}

// ---- The runtime's accessors ----

bool is_mod_enabled(const std::string& mod_id) {
    std::lock_guard lock(mods_mutex());
    return mod_context().is_mod_enabled(mod_id);
}

bool is_mod_auto_enabled(const std::string& mod_id) {
    std::lock_guard lock(mods_mutex());
    return mod_context().is_mod_auto_enabled(mod_id);
}

dirura::config::ModConfigValue get_mod_config_value(uint64_t mod_index, const std::string& option_id) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_config_value(mod_index, option_id);
}

std::string get_mod_display_name(uint64_t mod_index) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_display_name(mod_index);
}

std::string get_mod_id(uint64_t mod_index) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_id(mod_index);
}

std::filesystem::path get_mod_root_path(uint64_t mod_index) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_root_path(mod_index);
}

VersionRecord get_mod_version(uint64_t mod_index) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_version(mod_index);
}

ModImportInfo get_mod_import_info(uint64_t mod_index, uint64_t import_index) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_mod_import_info(mod_index, import_index);
}

DependencyStatus get_dependency_status(uint64_t mod_index, const std::string& dependency_id) {
    std::lock_guard lock(mods_mutex());
    return mod_context().get_dependency_status(mod_index, dependency_id);
}

}  // namespace dirura::mods
