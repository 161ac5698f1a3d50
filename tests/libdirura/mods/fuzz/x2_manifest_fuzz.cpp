// libFuzzer target: mod.json manifests, configuration schema included, and
// dependency strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dirura/mods/config.h"
#include "dirura/mods/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    dirura::mods::ModManifestRecord record;
    dirura::config::Config config;
    std::string parameter;
    const auto result = dirura::mods::parse_mod_manifest(record, bytes, parameter, &config);
    if (result == dirura::mods::ModOpeningError::Good) {
        // A read manifest always has a game and an id that can name a file.
        if (record.game_ids.size() != 1 || !dirura::mods::is_file_name_safe_mod_id(record.mod_id)) __builtin_trap();
        for (const auto& dependency : record.dependencies) {
            if (record.dependencies_by_id.count(dependency.mod_id) == 0) __builtin_trap();
        }
    }
    (void)dirura::mods::mod_opening_error_text(result);
    (void)dirura::mods::parse_dependency_string(std::string(bytes.begin(), bytes.end()));
    return 0;
}
