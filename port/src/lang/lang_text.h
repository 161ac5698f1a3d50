// Small text helpers shared by the language file reader and the [lang]
// section reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv::lang_text {

inline constexpr size_t kMaxCodeLength = 64;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Without leading and trailing spaces and tabs.
inline std::string_view trim_blanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) b++;
    while (e > b && is_blank(s[e - 1])) e--;
    return s.substr(b, e - b);
}

// Without one trailing CR.
inline std::string_view drop_cr(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

}  // namespace qv::lang_text
