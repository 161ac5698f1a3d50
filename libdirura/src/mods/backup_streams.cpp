// Files written through a temporary copy, keeping the previous version.
#include <system_error>

#include "dirura/mods.h"

namespace dirura::mods {

std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

std::ofstream open_output_with_backup(const std::filesystem::path& path) {
    return std::ofstream(with_suffix(path, ".temp"), std::ios::binary | std::ios::trunc);
}

bool finalize_output_with_backup(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path temp = with_suffix(path, ".temp");
    if (!fs::is_regular_file(temp, ec)) return false;
    if (fs::exists(path, ec)) {
        // The backup is made beside it and renamed, so a ".bak" is never half written.
        const fs::path bak = with_suffix(path, ".bak");
        const fs::path bak_temp = with_suffix(path, ".bak.temp");
        if (!fs::copy_file(path, bak_temp, fs::copy_options::overwrite_existing, ec) || ec) {
            fs::remove(bak_temp, ec);
            return false;
        }
        fs::rename(bak_temp, bak, ec);
        if (ec) {
            fs::remove(bak_temp, ec);
            return false;
        }
    }
    // One rename replaces the file: readers see the old version or the new one, never a mix.
    fs::rename(temp, path, ec);
    return !ec;
}

std::ifstream open_input_with_backup(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (in.is_open()) return in;
    return std::ifstream(with_suffix(path, ".bak"), std::ios::binary);
}

}  // namespace dirura::mods
