// The user's choices about mods: which are enabled, the order of all of them
// and the game mode chosen last, kept in mods.json. Enabling a mod enables
// every mod it requires as well; that automatic set is always the closure of
// the required dependencies of the enabled mods.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "dirura/mods.h"

namespace dirura::mods {

namespace {

std::filesystem::path backup_path_of(const std::filesystem::path& path) {
    std::filesystem::path out = path;
    out += ".bak";
    return out;
}

// A copy of an unreadable list beside it, so that the next saves, which
// rotate the file into its ".bak", never lose it. Empty when no copy was made.
std::filesystem::path keep_damaged_file(const std::filesystem::path& path) {
    for (int n = 0; n < 100; n++) {
        std::filesystem::path kept = path;
        kept += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(kept, ec) || ec) continue;
        if (std::filesystem::copy_file(path, kept, ec) && !ec) return kept;
        return {};
    }
    return {};
}

}  // namespace

bool read_json_file(std::ifstream&& stream, nlohmann::json& out) {
    std::ifstream in = std::move(stream);
    if (!in.good()) {
        in.close();
        return false;
    }
    bool ok = true;
    try {
        // The stream operator reads one value and leaves what follows it.
        in >> out;
    } catch (const nlohmann::json::exception&) {
        ok = false;
    }
    in.close();
    return ok;
}

bool read_mods_config(const std::filesystem::path& path, std::string& latest_game_mode,
                      std::unordered_set<std::string>& enabled_mods, std::vector<std::string>& mod_order) {
    nlohmann::json value;
    if (!read_json_file(std::ifstream(path), value)) {
        std::error_code ec;
        const bool damaged = std::filesystem::exists(path, ec);
        const std::string name = path.filename().string();
        if (read_json_file(std::ifstream(backup_path_of(path)), value)) {
            if (damaged)
                std::fprintf(stderr, "%s could not be read; its backup %s.bak was used.\n", name.c_str(), name.c_str());
        } else {
            if (damaged) {
                const std::filesystem::path kept = keep_damaged_file(path);
                std::fprintf(stderr,
                             "Neither %s nor its backup could be read; the mods start "
                             "enabled or disabled by their "
                             "defaults.%s%s\n",
                             name.c_str(), kept.empty() ? "" : " The unreadable file was kept as ",
                             kept.empty() ? "" : (kept.filename().string() + ".").c_str());
            }
            return false;
        }
    }
    if (!value.is_object()) return true;

    auto enabled_it = value.find("enabled_mods");
    if (enabled_it != value.end() && enabled_it->is_array()) {
        const bool all_strings =
            std::all_of(enabled_it->begin(), enabled_it->end(), [](const nlohmann::json& e) { return e.is_string(); });
        if (all_strings) {
            for (const auto& e : *enabled_it) enabled_mods.insert(e.get<std::string>());
        }
    }

    auto order_it = value.find("mod_order");
    if (order_it != value.end() && order_it->is_array()) {
        std::vector<std::string> order;
        bool all_strings = true;
        for (const auto& e : *order_it) {
            if (!e.is_string()) {
                all_strings = false;
                break;
            }
            order.push_back(e.get<std::string>());
        }
        if (all_strings) mod_order = std::move(order);
    }

    auto mode_it = value.find("latest_game_mode");
    if (mode_it != value.end()) latest_game_mode = mode_it->is_string() ? mode_it->get<std::string>() : "";
    return true;
}

bool save_mods_config(const std::filesystem::path& path, const std::string& latest_game_mode,
                      const std::unordered_set<std::string>& enabled_mods, const std::vector<std::string>& mod_order) {
    // The enabled set is written sorted, so an unchanged choice gives the same
    // file.
    std::vector<std::string> enabled(enabled_mods.begin(), enabled_mods.end());
    std::sort(enabled.begin(), enabled.end());
    nlohmann::json object = nlohmann::json::object();
    object["enabled_mods"] = enabled;
    object["mod_order"] = mod_order;
    object["latest_game_mode"] = latest_game_mode;

    std::ofstream out = open_output_with_backup(path);
    if (!out.is_open()) return false;
    out << object.dump(4);
    out.flush();
    const bool written = out.good();
    out.close();
    // A temporary file that was not written whole never replaces the list.
    if (!written || out.fail()) return false;
    return finalize_output_with_backup(path);
}

void ModContext::load_mods_config() {
    std::string latest;
    {
        std::lock_guard lock(registry_mutex);
        latest = latest_game_mode;
    }
    std::unordered_set<std::string> enabled_in_file;
    std::vector<std::string> order_in_file;
    read_mods_config(mods_config_path, latest, enabled_in_file, order_in_file);

    const size_t n = opened_mods.size();
    std::vector<size_t> key(n);
    std::vector<bool> listed(n, false);
    for (size_t m = 0; m < n; m++) key[m] = m;
    for (size_t p = 0; p < order_in_file.size(); p++) {
        auto it = opened_mods_by_id.find(order_in_file[p]);
        if (it == opened_mods_by_id.end()) continue;
        key[it->second] = n + p;
        listed[it->second] = true;
    }
    {
        std::lock_guard lock(registry_mutex);
        latest_game_mode = latest;
        opened_mods_order.resize(n);
        for (size_t m = 0; m < n; m++) opened_mods_order[m] = m;
        std::sort(opened_mods_order.begin(), opened_mods_order.end(),
                  [&](size_t a, size_t b) { return key[a] < key[b]; });
        update_mod_order_positions();
    }

    for (size_t m = 0; m < n; m++) {
        const ModManifestRecord& manifest = opened_mods[m].manifest;
        if ((!listed[m] && manifest.enabled_by_default) || enabled_in_file.contains(manifest.mod_id)) {
            enable_mod(manifest.mod_id, true, false);
        }
    }

    std::lock_guard lock(registry_mutex);
    mods_config_loaded = true;
    if (mods_list_save_held) {
        mods_list_save_held = false;
        queue_save_item(ModConfigQueueSave{});
    }
}

void ModContext::run_handlers(ModRecord& record, bool enabled) {
    for (size_t id : record.content_types) {
        if (id >= content_types.size()) continue;
        const ModContentHandler handler = enabled ? content_types[id].on_enabled : content_types[id].on_disabled;
        if (handler) handler(*this, record);
    }
}

void ModContext::close_over_requirements(std::vector<std::string> stack, std::unordered_set<std::string>& set,
                                         bool with_handlers) {
    while (!stack.empty()) {
        const std::string id = std::move(stack.back());
        stack.pop_back();
        auto it = opened_mods_by_id.find(id);
        if (it == opened_mods_by_id.end()) continue;
        const size_t mod = it->second;
        for (size_t d = 0; d < opened_mods[mod].manifest.dependencies.size(); d++) {
            const DependencyRecord& dependency = opened_mods[mod].manifest.dependencies[d];
            if (dependency.optional || set.contains(dependency.mod_id)) continue;
            set.insert(dependency.mod_id);
            stack.push_back(dependency.mod_id);
            if (with_handlers) {
                auto dep_it = opened_mods_by_id.find(dependency.mod_id);
                if (dep_it != opened_mods_by_id.end()) run_handlers(opened_mods[dep_it->second], true);
            }
        }
    }
}

void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool trigger_save) {
    std::lock_guard lock(registry_mutex);
    auto it = opened_mods_by_id.find(mod_id);
    if (it == opened_mods_by_id.end()) return;
    ModRecord& record = opened_mods[it->second];
    const bool running = active_game != -1;
    if (running) {
        const auto& games = record.game_indices;
        const bool for_this_game =
            std::find(games.begin(), games.end(), static_cast<size_t>(active_game)) != games.end();
        if (!record.toggles_while_running || !for_this_game) return;
    }

    if (enabled) {
        if (enabled_mods.insert(mod_id).second) {
            if (running) run_handlers(record, true);
            close_over_requirements({mod_id}, auto_enabled_mods, running);
        }
    } else if (enabled_mods.erase(mod_id) != 0) {
        if (running) run_handlers(record, false);
        std::unordered_set<std::string> rebuilt;
        close_over_requirements(std::vector<std::string>(enabled_mods.begin(), enabled_mods.end()), rebuilt, false);
        if (running) {
            for (const std::string& id : auto_enabled_mods) {
                if (rebuilt.contains(id)) continue;
                auto dep_it = opened_mods_by_id.find(id);
                if (dep_it != opened_mods_by_id.end()) run_handlers(opened_mods[dep_it->second], false);
            }
        }
        auto_enabled_mods = std::move(rebuilt);
    }

    if (trigger_save) queue_save_item(ModConfigQueueSave{});
}

bool ModContext::is_mod_enabled(const std::string& mod_id) const { return enabled_mods.contains(mod_id); }

bool ModContext::is_mod_auto_enabled(const std::string& mod_id) const { return auto_enabled_mods.contains(mod_id); }

void ModContext::set_latest_game_mode(const std::string& game_mode) {
    std::lock_guard lock(registry_mutex);
    latest_game_mode = game_mode;
    queue_save_item(ModConfigSetLatestGamemode{});
}

size_t ModContext::get_mod_order_position(size_t mod_index) const {
    return mod_index < mod_order_positions.size() ? mod_order_positions[mod_index] : SIZE_MAX;
}

bool ModContext::copy_mods_list_for_save(ModsListCopy& out) {
    std::lock_guard lock(registry_mutex);
    if (!mods_config_loaded) {
        mods_list_save_held = true;
        return false;
    }
    out.enabled_mods = enabled_mods;
    out.latest_game_mode = latest_game_mode;
    out.mod_order.clear();
    out.mod_order.reserve(opened_mods_order.size());
    for (size_t mod : opened_mods_order) out.mod_order.push_back(opened_mods[mod].manifest.mod_id);
    return true;
}

}  // namespace dirura::mods
