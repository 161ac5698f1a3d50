// Files written through a temporary copy, keeping the previous version.
#include <system_error>

#include "dirura/mods/backup.h"

namespace dirura::mods {

namespace fs = std::filesystem;

fs::path with_path_suffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += fs::path(std::u8string(suffix.begin(), suffix.end()));
    return out;
}

void open_temporary_for_writing(std::ofstream& stream, const fs::path& path, std::ios::openmode mode) {
    if (stream.is_open()) stream.close();
    stream.clear();
    stream.open(with_path_suffix(path, ".temp"), mode | std::ios::out);
}

bool commit_replaced_file(const fs::path& path) {
    std::error_code ec;
    const fs::path temp = with_path_suffix(path, ".temp");
    if (!fs::is_regular_file(temp, ec)) return false;
    if (fs::exists(path, ec)) {
        // The backup is copied beside its place and renamed into it, so a
        // ".bak" is never half written.
        const fs::path bak = with_path_suffix(path, ".bak");
        const fs::path bak_temp = with_path_suffix(path, ".bak.temp");
        if (!fs::copy_file(path, bak_temp, fs::copy_options::overwrite_existing, ec) || ec) {
            fs::remove(bak_temp, ec);
            return false;
        }
        fs::rename(bak_temp, bak, ec);
        if (ec) {
            fs::remove(bak_temp, ec);
            return false;
        }
    } else if (ec) {
        return false;
    }
    // One rename replaces the file: readers see the old version or the new
    // one, never a mix, and the temporary file is gone with it.
    fs::rename(temp, path, ec);
    return !ec;
}

void open_for_reading_with_fallback(std::ifstream& stream, const fs::path& path, std::ios::openmode mode) {
    if (stream.is_open()) stream.close();
    stream.clear();
    stream.open(path, mode | std::ios::in);
    if (stream.good()) return;
    open_backup_for_reading(stream, path, mode);
}

void open_backup_for_reading(std::ifstream& stream, const fs::path& path, std::ios::openmode mode) {
    if (stream.is_open()) stream.close();
    stream.clear();
    stream.open(with_path_suffix(path, ".bak"), mode | std::ios::in);
}

fs::path with_suffix(const fs::path& path, const char* suffix) { return with_path_suffix(path, suffix); }

std::ofstream open_output_with_backup(const fs::path& path) {
    std::ofstream out;
    open_temporary_for_writing(out, path, std::ios::binary | std::ios::trunc);
    return out;
}

bool finalize_output_with_backup(const fs::path& path) { return commit_replaced_file(path); }

std::ifstream open_input_with_backup(const fs::path& path) {
    std::ifstream in;
    open_for_reading_with_fallback(in, path, std::ios::binary);
    return in;
}

}  // namespace dirura::mods
