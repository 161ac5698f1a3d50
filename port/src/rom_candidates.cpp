#include <algorithm>
#include <cctype>
#include <system_error>

#include "hostos/platform/platform.h"
#include "qv/startup.h"

namespace qv {

namespace rom_candidates_detail {

void add_folder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && is_z64_file(it->path())) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace rom_candidates_detail

bool is_z64_file(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (name == "." || name == ".." || dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".z64";
}

std::vector<std::filesystem::path> find_rom_candidates(const std::filesystem::path& program_folder) {
    std::vector<std::filesystem::path> out;
    rom_candidates_detail::add_folder(program_folder / "rom", out);
    rom_candidates_detail::add_folder(program_folder, out);
    return out;
}

std::vector<std::filesystem::path> find_rom_candidates() {
    return find_rom_candidates(hostos::platform::executable_path().parent_path());
}

}  // namespace qv
