#include "lumo/app/configurations.h"

#include "hostos/platform/platform.h"

namespace Lumo {

ApplicationPaths::ApplicationPaths(const std::filesystem::path& baseFolder) {
    if (baseFolder.empty()) return;
    base = baseFolder;
    games = base / "games";
    configuration = base / "lumo.json";
    imguiSettings = base / "lumo-imgui.ini";
    log = base / "lumo.log";
}

std::filesystem::path localAppDataPath(const std::filesystem::path& name) {
    std::filesystem::path root;
    if (const char* local = hostos::platform::get_env("LOCALAPPDATA"); local && *local) {
        root = local;
    }
#if !defined(_WIN32)
    else if (const char* xdg = hostos::platform::get_env("XDG_DATA_HOME"); xdg && *xdg) {
        root = xdg;
    } else if (const char* home = hostos::platform::get_env("HOME"); home && *home) {
        root = std::filesystem::path(home) / ".local" / "share";
    }
#endif
    if (root.empty()) return {};
    return root / name;
}

}  // namespace Lumo
