// Finding the mods of the "mods" folder and opening each one: its manifest,
// its configuration, the games and contents it has and its thumbnail.
#include <cstdio>
#include <system_error>

#include "dirura/mods/context.h"
#include "dirura/mods/files.h"
#include "dirura/mods/manifest.h"

namespace dirura::mods {

namespace fs = std::filesystem;

namespace {

void print_skipped(const fs::path& entry) {
    const fs::path name = entry.filename();
    std::printf("Skipping non-mod %s%s\n", name.stem().c_str(), name.extension().c_str());
}

}  // namespace

std::vector<ModOpenFailure> ModContext::scan_mod_folder(const fs::path& mods_folder) {
    {
        // A scan starts from nothing; the mod list file fills the enabled sets again afterwards.
        std::lock_guard lock(registry_mutex);
        opened_mods.clear();
        opened_mods_by_id.clear();
        opened_mods_by_filename.clear();
        opened_mods_order.clear();
        mod_order_positions.clear();
        opened_mod_ids.clear();
        enabled_mods.clear();
        auto_enabled_mods.clear();
    }

    std::vector<ModOpenFailure> failures;
    std::error_code ec;
    fs::directory_iterator it(mods_folder, ec);
    if (ec) return failures;  // missing or not readable: no mods
    // Entries in the order the listing gives them.
    for (const fs::directory_iterator end; it != end;) {
        const fs::path path = it->path();
        const fs::file_status status = fs::status(path, ec);
        bool is_mod = false;
        if (ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown) {
            // An entry that cannot be examined (a loop of links, no permission)
            // fails on its own; the other mods still open.
            failures.push_back({path, ModOpeningError::ErrorReadingModFiles, ""});
        } else if (!ec && fs::is_regular_file(status)) {
            // Archives are known by their extension, byte for byte.
            is_mod = container_types.count(path.filename().extension().string()) != 0;
            if (!is_mod) print_skipped(path);
        } else if (!ec && fs::is_directory(status)) {
            is_mod = true;
        } else {
            print_skipped(path);
        }
        if (is_mod) {
            std::printf("Opening mod %s\n", path.filename().stem().c_str());
            std::string error_parameter;
            const ModOpeningError result = open_mod_from_path(path, error_parameter);
            if (result != ModOpeningError::Good) failures.push_back({path, result, std::move(error_parameter)});
        }
        it.increment(ec);
        if (ec) {
            // The listing cannot go on: what was opened so far stays.
            failures.push_back({mods_folder, ModOpeningError::ErrorReadingModFiles, ""});
            break;
        }
    }
    std::fflush(stdout);
    return failures;
}

ModOpeningError ModContext::open_mod_from_path(const fs::path& path, std::string& error_parameter) {
    error_parameter.clear();
    ModManifestRecord manifest;
    manifest.mod_root_path = path;
    const ModOpeningError result = open_mod_file_handle(path, manifest.file_handle);
    if (result != ModOpeningError::Good) return result;
    return open_mod(std::move(manifest), error_parameter);
}

ModOpeningError ModContext::open_mod(ModManifestRecord&& manifest, std::string& error_parameter) {
    ModFileHandle& files = *manifest.file_handle;

    dirura::config::Config config;
    bool exists = false;
    const std::vector<uint8_t> manifest_bytes = files.read_file("mod.json", exists);
    if (!exists) return ModOpeningError::MissingModJson;
    if (ModOpeningError result = parse_mod_manifest(manifest, manifest_bytes, error_parameter, &config);
        result != ModOpeningError::Good) {
        return result;
    }

    {
        // The id stays taken even when a later step of this opening fails.
        std::lock_guard lock(registry_mutex);
        if (!opened_mod_ids.insert(manifest.mod_id).second) {
            error_parameter = manifest.mod_id;
            return ModOpeningError::DuplicateMod;
        }
    }

    std::vector<size_t> game_indices;
    for (const std::string& game_id : manifest.game_ids) {
        auto game = mod_game_ids.find(game_id);
        if (game == mod_game_ids.end()) {
            error_parameter = game_id;
            return ModOpeningError::DifferentGame;
        }
        game_indices.push_back(game->second);
    }

    std::vector<size_t> content_type_ids;
    for (size_t id = 0; id < content_types.size(); ++id) {
        if (files.file_exists(content_types[id].marker_file_name)) content_type_ids.push_back(id);
    }

    // Stored values that cannot be used leave the defaults; the mod still opens.
    config.assign_id(manifest.mod_id);
    config.assign_version_text(to_string(manifest.version));
    dirura::config::parse_mod_config_storage(manifest.mod_id, config);

    std::vector<uint8_t> thumbnail = files.read_file("thumb.dds", exists);
    if (!exists) thumbnail = files.read_file("thumb.png", exists);

    add_opened_mod(std::move(manifest), std::move(config), std::move(game_indices), std::move(content_type_ids),
                   std::move(thumbnail));
    return ModOpeningError::Good;
}

}  // namespace dirura::mods
