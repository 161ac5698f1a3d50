// config.ini: "[section]" headers, "key = value" lines and whole-line comments.
// Readers look for one header literal; the two rewrites read the whole file,
// change it in memory and replace it through a temporary file, so a failed
// write never leaves a half-written file behind.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "dirura/log.h"
#include "hostos/platform/platform.h"
#include "qv/file_replace.h"
#include "qv/settings.h"

namespace qv {

namespace config_file_detail {

// Serialises the read-modify-write of both rewrites.
std::mutex& rewrite_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool is_comment(const std::string& trimmed) { return !trimmed.empty() && (trimmed[0] == '#' || trimmed[0] == ';'); }

// The file's lines, split at line feeds, one trailing CR removed from each.
// A missing or unreadable file gives none.
std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

void report_write_failure(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "[CONFIG] no se pudo guardar %s: %s\n", path.c_str(), why.c_str());
    log_printf("[CONFIG] no se pudo guardar %s: %s\n", path.c_str(), why.c_str());
}

// Writes the lines to "<path>.tmp" and renames it over the file. On any
// failure the temporary file is removed, the file keeps its old contents and
// the failure is reported.
bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    // A file the user made read-only stays as it is.
    std::error_code exists_ec;
    if (std::filesystem::exists(path, exists_ec)) {
        std::FILE* probe = std::fopen(path.c_str(), "r+b");
        if (probe == nullptr) {
            report_write_failure(path, std::strerror(errno));
            return false;
        }
        std::fclose(probe);
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    const FileReplaceResult replaced = replace_file(path, text);
    if (!replaced.ok()) {
        report_write_failure(path, replaced.error);
        return false;
    }
    return true;
}

// Index of the first header the rewrites recognise, or npos.
size_t find_header(const std::vector<std::string>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); i++) {
        if (config_header_matches(lines[i], section)) return i;
    }
    return std::string::npos;
}

// One past the section's last body line: the next line whose trimmed text
// begins with "[", whether or not it is a valid header, or the end.
size_t body_end(const std::vector<std::string>& lines, size_t header) {
    for (size_t i = header + 1; i < lines.size(); i++) {
        const std::string t = trim_config_text(lines[i]);
        if (!t.empty() && t[0] == '[') return i;
    }
    return lines.size();
}

}  // namespace config_file_detail

namespace cf = config_file_detail;

std::string config_path() {
    const char* v = hostos::platform::get_env("QV_PAD_CONFIG");
    return v != nullptr && *v != '\0' ? v : "config.ini";
}

std::string trim_config_text(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string to_lower_ascii(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool config_header_matches(const std::string& line, const std::string& section) {
    const std::string t = trim_config_text(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    return to_lower_ascii(trim_config_text(t.substr(1, t.size() - 2))) == to_lower_ascii(section);
}

void read_config_section(const char* header_literal,
                         const std::function<void(const std::string& key, const std::string& value)>& entry) {
    std::FILE* in = std::fopen(config_path().c_str(), "rb");
    if (in == nullptr) return;
    const size_t literal_size = std::strlen(header_literal);
    bool inside = false;
    // Lines longer than the buffer arrive in pieces, each read as a line.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
        const std::string t = trim_config_text(buffer);
        if (t.empty() || cf::is_comment(t)) continue;
        if (t[0] == '[') {
            inside = t.compare(0, literal_size, header_literal) == 0 && t.size() >= literal_size;
            continue;
        }
        if (!inside) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        entry(to_lower_ascii(trim_config_text(t.substr(0, eq))), to_lower_ascii(trim_config_text(t.substr(eq + 1))));
    }
    std::fclose(in);
}

void config_set_value(const std::string& section, const std::vector<ConfigPair>& pairs) {
    std::lock_guard lock(cf::rewrite_mutex());
    const std::string path = config_path();
    std::vector<std::string> lines = cf::read_lines(path);
    const size_t header = cf::find_header(lines, section);
    if (header == std::string::npos) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        for (const auto& [key, value] : pairs) lines.push_back(key + " = " + value);
        cf::write_lines(path, lines);
        return;
    }
    std::vector<bool> written(pairs.size(), false);
    const size_t end = cf::body_end(lines, header);
    for (size_t i = header + 1; i < end; i++) {
        const std::string t = trim_config_text(lines[i]);
        if (t.empty() || cf::is_comment(t)) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = to_lower_ascii(trim_config_text(t.substr(0, eq)));
        for (size_t p = 0; p < pairs.size(); p++) {
            if (to_lower_ascii(pairs[p].first) != key) continue;
            lines[i] = pairs[p].first + " = " + pairs[p].second;
            written[p] = true;
        }
    }
    std::vector<std::string> added;
    for (size_t p = 0; p < pairs.size(); p++) {
        if (!written[p]) added.push_back(pairs[p].first + " = " + pairs[p].second);
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header + 1), added.begin(), added.end());
    cf::write_lines(path, lines);
}

void config_remove_section(const std::string& section) {
    std::lock_guard lock(cf::rewrite_mutex());
    const std::string path = config_path();
    std::vector<std::string> lines = cf::read_lines(path);
    if (lines.empty()) return;
    const size_t header = cf::find_header(lines, section);
    if (header == std::string::npos) return;
    const size_t end = cf::body_end(lines, header);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header), lines.begin() + static_cast<std::ptrdiff_t>(end));
    cf::write_lines(path, lines);
}

std::string config_get_value(const std::string& section, const std::string& key, const std::string& fallback) {
    const std::vector<std::string> lines = cf::read_lines(config_path());
    const size_t header = cf::find_header(lines, section);
    if (header == std::string::npos) return fallback;
    const size_t end = cf::body_end(lines, header);
    for (size_t i = header + 1; i < end; i++) {
        const std::string t = trim_config_text(lines[i]);
        if (t.empty() || cf::is_comment(t)) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || trim_config_text(t.substr(0, eq)) != key) continue;
        std::string value = t.substr(eq + 1);
        const auto comment = value.find_first_of("#;");
        if (comment != std::string::npos) value.resize(comment);
        return trim_config_text(value);
    }
    return fallback;
}

}  // namespace qv
