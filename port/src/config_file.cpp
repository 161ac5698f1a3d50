// Lines of config.ini: "[section]" headers, "key = value" lines and comments.
// The writers keep every line they do not replace.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qv/input.h"

namespace qv {

namespace config_file_detail {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> read_lines() {
    std::vector<std::string> lines;
    std::ifstream in(pad_config_path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void write_lines(const std::vector<std::string>& lines) {
    std::ofstream out(pad_config_path(), std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
}

// The name inside a "[name]" line, or empty when the line is no header.
std::string header_name(const std::string& line) {
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return "";
    return trim(t.substr(1, t.size() - 2));
}

bool is_header(const std::string& line) {
    const std::string t = trim(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

// The key of a "key = value" line; empty for comments and other lines.
std::string line_key(const std::string& line) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') return "";
    const auto eq = t.find('=');
    return eq == std::string::npos ? "" : trim(t.substr(0, eq));
}

// [begin, end) of the section's lines after its header; begin = npos when missing.
std::pair<size_t, size_t> find_section(const std::vector<std::string>& lines, const std::string& section) {
    size_t begin = std::string::npos;
    for (size_t i = 0; i < lines.size(); i++) {
        if (begin == std::string::npos) {
            if (is_header(lines[i]) && header_name(lines[i]) == section) begin = i + 1;
        } else if (is_header(lines[i])) {
            return {begin, i};
        }
    }
    return {begin, lines.size()};
}

}  // namespace config_file_detail

namespace cf = config_file_detail;

void config_set_value(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines = cf::read_lines();
    auto [begin, end] = cf::find_section(lines, section);
    if (begin == std::string::npos) {
        if (!lines.empty() && !cf::trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        begin = end = lines.size();
    }
    for (const auto& [key, value] : entries) {
        const std::string line = key + " = " + value;
        bool replaced = false;
        for (size_t i = begin; i < end; i++) {
            if (cf::line_key(lines[i]) == key) {
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        // After the section's last non-blank line.
        size_t at = end;
        while (at > begin && cf::trim(lines[at - 1]).empty()) at--;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        end++;
    }
    cf::write_lines(lines);
}

void config_remove_section(const std::string& section) {
    std::vector<std::string> lines = cf::read_lines();
    const auto [begin, end] = cf::find_section(lines, section);
    if (begin == std::string::npos) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                lines.begin() + static_cast<std::ptrdiff_t>(end));
    cf::write_lines(lines);
}

std::string config_get_value(const std::string& section, const std::string& key, const std::string& fallback) {
    const std::vector<std::string> lines = cf::read_lines();
    const auto [begin, end] = cf::find_section(lines, section);
    if (begin == std::string::npos) return fallback;
    for (size_t i = begin; i < end; i++) {
        if (cf::line_key(lines[i]) != key) continue;
        std::string value = lines[i].substr(lines[i].find('=') + 1);
        const auto comment = value.find_first_of("#;");
        if (comment != std::string::npos) value.resize(comment);
        return cf::trim(value);
    }
    return fallback;
}

bool vibration_enabled() { return config_get_value("input", "vibration", "") == "si"; }

}  // namespace qv
