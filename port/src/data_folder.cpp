#include "qv/data_folder.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "hostos/platform/platform.h"

namespace qv {

namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_folder;

// The per-user application-data folder: APPDATA on Windows (even when empty),
// the XDG data folder elsewhere.
std::optional<std::filesystem::path> user_data_root() {
#if defined(_WIN32)
    if (const char* appdata = hostos::platform::get_env("APPDATA")) return std::filesystem::path(appdata);
#else
    if (const char* xdg = hostos::platform::get_env("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = hostos::platform::get_env("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share";
    }
#endif
    return std::nullopt;
}

std::filesystem::path work_out() {
    std::error_code ec;
    if (const char* dir = hostos::platform::get_env("QV_DATA_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir, ec);
        return dir;
    }
    const auto exe_folder = hostos::platform::executable_path().parent_path();
    if (!exe_folder.empty() && folder_is_writable(exe_folder)) return exe_folder;
    const auto folder = user_data_root().value_or(exe_folder) / "QuorvaleDirura";
    std::filesystem::create_directories(folder, ec);
    return folder;
}
}  // namespace

bool folder_is_writable(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto probe = folder / ".qv_write_probe";
    std::FILE* out = std::fopen(probe.string().c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fputc('x', out) != EOF;
    const bool closed = std::fclose(out) == 0;
    std::filesystem::remove(probe, ec);
    return written && closed;
}

std::filesystem::path get_data_folder() {
    std::lock_guard lock(g_mutex);
    if (!g_folder) g_folder = work_out();
    return *g_folder;
}

void create_saves_folder() {
    std::error_code ec;
    std::filesystem::create_directories(get_data_folder() / "saves", ec);
}

void reset_data_folder_for_tests() {
    std::lock_guard lock(g_mutex);
    g_folder.reset();
}

}  // namespace qv
