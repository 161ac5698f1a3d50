// Version and dependency checks of mods at game start, and the handler that
// ends the process when mod code calls into an optional dependency that is not
// loaded.
#include <tuple>

#include "dirura/mods.h"
#include "dirura/mods/loading.h"
#include "dirura/runtime_services.h"

namespace dirura::mods {

bool version_lower(const VersionRecord& a, const VersionRecord& b) {
    const auto key = [](const VersionRecord& v) {
        return std::make_tuple(static_cast<int32_t>(v.major), static_cast<int32_t>(v.minor),
                               static_cast<int32_t>(v.patch));
    };
    return key(a) < key(b);
}

void check_dependencies(ModContext& context, ModRecord& record, std::vector<DependencyFailure>& out) {
    out.clear();
    if (!record.manifest.dependencies.empty()) record.toggles_while_running = false;
    for (const DependencyRecord& dependency : record.manifest.dependencies) {
        if (dependency.optional) continue;
        auto loaded = context.loaded_mods_by_id.find(dependency.mod_id);
        if (loaded == context.loaded_mods_by_id.end()) {
            out.push_back({ModLoadingError::MissingDependency, dependency.mod_id});
            continue;
        }
        ModRecord& found = context.opened_mods[loaded->second];
        const VersionRecord& have = found.manifest.version;
        const VersionRecord& want = dependency.version;
        if (version_lower(have, want)) {
            out.push_back({ModLoadingError::WrongDependencyVersion,
                           "requires mod \"" + dependency.mod_id + "\" " + std::to_string(want.major) + "." +
                               std::to_string(want.minor) + "." + std::to_string(want.patch) + ", got " +
                               std::to_string(have.major) + "." + std::to_string(have.minor) + "." +
                               std::to_string(have.patch)});
        }
        found.toggles_while_running = false;
    }
}

std::string unmet_dependency_message(const std::string& display_name, const std::string& function_name,
                                     const std::string& dependency_id) {
    return "Fatal error in mod \"" + display_name + "\": Called function \"" + function_name +
           "\" in unmet optional dependency \"" + dependency_id + "\".\n";
}

void unmet_dependency_handler(uint8_t*, MipsContext*, uint64_t argument) {
    const uint64_t mod_index = argument & 0xFFFFFFFFu;
    const uint64_t import_index = argument >> 32;
    const std::string display_name = get_mod_display_name(mod_index);
    const ModImportInfo info = get_mod_import_info(mod_index, import_index);
    dirura::report_error(unmet_dependency_message(display_name, info.function_name, info.dependency_id));
    dirura::exit_with_status(1, "unmet_dependency_handler", "libdirura/src/mods/dependencies.cpp", __LINE__);
}

}  // namespace dirura::mods
