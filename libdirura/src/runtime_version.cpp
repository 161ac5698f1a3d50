#include "dirura/runtime_version.h"

#include <string_view>

#include "runtime_state.h"

namespace dirura {

namespace version_detail {

// All digits, non-empty, at most 16 bits.
bool parse_part(std::string_view text, uint32_t& out) {
    if (text.empty() || text.size() > 5) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    out = v;
    return true;
}

}  // namespace version_detail

bool parse_version_string(const std::string& text, ProjectVersion& out) {
    using version_detail::parse_part;
    const size_t first = text.find('.');
    if (first == std::string::npos) return false;
    const size_t second = text.find('.', first + 1);
    if (second == std::string::npos) return false;
    size_t end = text.find_first_of("+-", second + 1);
    if (end == std::string::npos) end = text.size();
    ProjectVersion v;
    const std::string_view s(text);
    if (!parse_part(s.substr(0, first), v.major) || !parse_part(s.substr(first + 1, second - first - 1), v.minor) ||
        !parse_part(s.substr(second + 1, end - second - 1), v.patch)) {
        return false;
    }
    v.suffix = text.substr(end);
    out = v;
    return true;
}

ProjectVersion get_project_version() { return detail::g_runtime.project_version; }
void set_project_version(const ProjectVersion& version) { detail::g_runtime.project_version = version; }

}  // namespace dirura
