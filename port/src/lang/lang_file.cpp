// Language codes and the lines of language files: pure text rules, kept apart
// from the file system so that the reader can be fuzzed on its own.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang_text.h"
#include "qv/lang.h"

namespace qv {

const std::vector<std::string>& builtin_languages() {
    static const std::vector<std::string> codes = {"en", "es", "ca", "fr", "de", "ja"};
    return codes;
}

bool is_valid_language_code(std::string_view code) {
    if (code.empty() || code.size() > lang_text::kMaxCodeLength) return false;
    if (code == "." || code == "..") return false;
    for (char c : code) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::string language_from_locale(std::string_view locale_name) {
    std::string lead;
    for (char c : locale_name) {
        if (c == '-' || c == '.' || c == ':' || c == '_' || c == '@') break;
        lead += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::vector<std::string>& codes = builtin_languages();
    return std::find(codes.begin(), codes.end(), lead) != codes.end() ? lead : "en";
}

std::string unescape_lang_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : (n == 't' ? '\t' : '\\');
                i++;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::optional<LangLine> parse_lang_line(std::string_view line) {
    line = lang_text::drop_cr(line);
    if (line.empty() || line[0] == '#') return std::nullopt;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    LangLine out;
    out.key = unescape_lang_text(lang_text::trim_blanks(line.substr(0, eq)));
    out.value = unescape_lang_text(lang_text::trim_blanks(line.substr(eq + 1)));
    if (!out.value.empty() && out.value[0] == '^') {
        out.value.erase(0, 1);
        out.nul_pad = true;
    }
    if (out.key.empty() || out.value.empty()) return std::nullopt;
    return out;
}

std::vector<LangLine> parse_lang_text(std::string_view text) {
    std::vector<LangLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (std::optional<LangLine> l = parse_lang_line(text.substr(start, end - start)))
            lines.push_back(std::move(*l));
        start = end + 1;
    }
    return lines;
}

}  // namespace qv
