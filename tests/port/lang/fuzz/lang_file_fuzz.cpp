// libFuzzer target: the language file reader and the language-code check on
// arbitrary bytes. Every entry has a key and a value, and a code that passes
// the check names a file directly inside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "qv/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const qv::LangLine& l : qv::parse_lang_text(text)) {
        if (l.key.empty() || l.value.empty()) std::abort();
    }
    if (const std::optional<qv::LangLine> l = qv::parse_lang_line(text)) {
        if (l->key.empty() || l->value.empty()) std::abort();
    }
    const std::string unescaped = qv::unescape_lang_text(text);
    if (unescaped.size() > text.size()) std::abort();

    // The first line as a code from QV_LANG or config.ini.
    const std::string code(text.substr(0, text.find('\n')));
    if (qv::is_valid_language_code(code)) {
        const std::filesystem::path folder = "/data/assets/lang";
        const std::filesystem::path file = folder / (code + ".txt");
        if (file.parent_path() != folder || file.filename() != code + ".txt") std::abort();
    }
    const std::string from_locale = qv::language_from_locale(text);
    if (from_locale.size() != 2) std::abort();
    return 0;
}
