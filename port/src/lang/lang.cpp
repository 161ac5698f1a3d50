// The language of the game's and the menus' texts: the start-up choice, the
// language files, run-time switches and the [lang] section of the
// configuration file.
#include "qv/lang.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "dirura/log.h"
#include "hostos/platform/platform.h"
#include "lang_text.h"
#include "qv/data_folder.h"
#include "qv/file_replace.h"
#include "qv/text.h"

namespace qv {

namespace lang_detail {

using namespace lang_text;

// Serialises the language switches (menu, timed switch, start-up choice).
std::recursive_mutex g_switch_mutex;
std::atomic<bool> g_initialiser_registered{false};

// The timed test switch.
std::mutex g_cycle_mutex;
bool g_cycle_read = false;
double g_cycle_at = -1.0;
bool g_cycle_started = false;
bool g_cycle_done = false;
std::chrono::steady_clock::time_point g_cycle_start;

const char* env_value(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return (v != nullptr && v[0] != '\0') ? v : nullptr;
}

// The key of a "key = value" line of config.ini whose first non-blank
// character is at `first`: up to the first "=", trailing blanks removed.
// Nothing when the line holds no "=".
bool config_key(std::string_view line, size_t first, std::string_view& key, size_t& eq) {
    eq = line.find('=', first);
    if (eq == std::string_view::npos) return false;
    key = line.substr(first, eq - first);
    while (!key.empty() && is_blank(key.back())) key.remove_suffix(1);
    return true;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The start-up choice; run once by the text table's first use.
void choose_start_language() {
    TextTable& table = text_table();
    const char* trace = hostos::platform::get_env("QV_TEXT_TRACE");
    table.trace = trace != nullptr && trace[0] != '\0' && std::strcmp(trace, "0") != 0;
    table.initialised = true;

    std::string code;
    if (const char* env = env_value("QV_LANG")) {
        if (is_valid_language_code(env)) {
            code = env;
        } else {
            log_printf("[text] QV_LANG no es un codigo de idioma valido; se ignora\n");
        }
    }
    if (code.empty()) {
        code = read_config_language();
        if (!code.empty() && !is_valid_language_code(code)) {
            log_printf("[text] idioma de config.ini no valido; se ignora\n");
            code.clear();
        }
    }
    if (code.empty()) {
        code = system_language();
        log_printf("[text] idioma del sistema: %s\n", code.c_str());
    }
    if (code.empty()) code = "en";
    apply_language(code);
}

// Steps 2 to 4 of a switch: apply, persist, re-apply, log.
void switch_to(const std::string& code) {
    apply_language(code);
    if (is_valid_language_code(code)) persist_language(code);
    const char* reapply = hostos::platform::get_env("QV_LANG_REAPPLY");
    if (reapply == nullptr || std::strcmp(reapply, "0") != 0) reapply_language();
    log_printf("[text] idioma activo: '%s' (traduciendo=%d)\n", code.c_str(), text_table().translating ? 1 : 0);
}

// Writes the lines through a temporary file beside the target and a rename,
// so that a failed write leaves the old file whole.
bool write_lines_atomically(const std::filesystem::path& target, const std::vector<std::string>& lines) {
    std::error_code ec;
    std::filesystem::path real = target;
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path resolved = std::filesystem::canonical(target, ec);
        if (!ec) real = resolved;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return replace_file(real, text).ok();
}

}  // namespace lang_detail

void register_text_table_initialiser() {
    if (!lang_detail::g_initialiser_registered.exchange(true)) {
        set_text_table_initialiser(&lang_detail::choose_start_language);
    }
}

void text_table_init() {
    register_text_table_initialiser();
    ensure_text_table();
}

void apply_language(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(lang_detail::g_switch_mutex);
    TextTable& table = text_table();
    table.code = code;
    table.entries.clear();
    table.translating = false;
    if (code == "en") {
        log_printf("[text] idioma 'en' (texto original)\n");
        return;
    }
    if (load_lang_table(code)) {
        table.translating = true;
        std::stable_sort(table.entries.begin(), table.entries.end(),
                         [](const TextEntry& a, const TextEntry& b) { return a.source.size() > b.source.size(); });
    } else {
        log_printf("[text] idioma '%s' sin tabla -> se muestra el original (en)\n", code.c_str());
    }
}

void change_language(const std::string& code) {
    text_table_init();
    std::lock_guard<std::recursive_mutex> lock(lang_detail::g_switch_mutex);
    if (code == text_table().code) return;
    lang_detail::switch_to(code);
}

void cycle_language() {
    text_table_init();
    std::lock_guard<std::recursive_mutex> lock(lang_detail::g_switch_mutex);
    const std::vector<std::string> codes = list_languages();
    const std::string current = text_table().code;
    size_t i = 0;
    for (size_t k = 0; k < codes.size(); k++) {
        if (codes[k] == current) {
            i = k;
            break;
        }
    }
    const std::string& next = codes[(i + 1) % codes.size()];
    if (next != current) lang_detail::switch_to(next);
}

void language_cycle_tick() {
    using namespace lang_detail;
    double at = 0;
    {
        std::lock_guard<std::mutex> lock(g_cycle_mutex);
        if (!g_cycle_read) {
            g_cycle_read = true;
            const char* v = hostos::platform::get_env("QV_LANG_CYCLE_AT");
            g_cycle_at = (v != nullptr && v[0] != '\0') ? std::strtod(v, nullptr) : -1.0;
        }
        if (!g_cycle_started) {
            g_cycle_started = true;
            g_cycle_start = std::chrono::steady_clock::now();
        }
        if (g_cycle_at < 0 || g_cycle_done) return;
        const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - g_cycle_start;
        if (passed.count() < g_cycle_at) return;
        g_cycle_done = true;
        at = g_cycle_at;
    }
    log_printf("[text] QV_LANG_CYCLE_AT=%.1f -> cicla idioma\n", at);
    cycle_language();
}

std::string current_language() {
    text_table_init();
    std::lock_guard<std::recursive_mutex> lock(lang_detail::g_switch_mutex);
    return text_table().code;
}

std::vector<std::string> list_languages() {
    std::vector<std::string> codes = builtin_languages();
    for (const std::filesystem::path& folder : lang_folders()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
        // A folder that cannot be listed, or fails part-way, gives what was read.
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::error_code kind_ec;
            if (!it->is_regular_file(kind_ec) || it->path().extension() != ".txt") continue;
            const std::string code = it->path().stem().string();
            if (!is_valid_language_code(code)) continue;
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
    }
    return codes;
}

std::string system_language() {
    // The user's locale as the C library's environment names it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = lang_detail::env_value(name)) return language_from_locale(v);
    }
    return language_from_locale("");
}

bool load_lang_table(const std::string& code) {
    if (const char* file = lang_detail::env_value("QV_LANG_FILE")) return parse_lang_file(file);
    if (!is_valid_language_code(code)) return false;
    for (const std::filesystem::path& folder : lang_folders()) {
        const std::filesystem::path path = folder / (code + ".txt");
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return parse_lang_file(path);
    }
    return false;
}

bool parse_lang_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<LangLine> lines = parse_lang_text(text.str());
    for (const LangLine& l : lines) add_text_entry(l.key, l.value, l.nul_pad);
    log_printf("[text] lang '%s': %zu entradas de %s\n", path.stem().string().c_str(), lines.size(),
               path.string().c_str());
    return true;
}

std::filesystem::path language_config_path() {
    if (const char* v = lang_detail::env_value("QV_PAD_CONFIG")) return v;
    return get_data_folder() / "config.ini";
}

std::string read_config_language() {
    using namespace lang_detail;
    std::ifstream in(language_config_path());
    if (!in) return {};
    bool inside = false;
    for (std::string raw; std::getline(in, raw);) {
        const std::string_view line = drop_cr(raw);
        size_t first = 0;
        while (first < line.size() && is_blank(line[first])) first++;
        if (first == line.size() || line[first] == '#' || line[first] == ';') continue;
        if (line[first] == '[') {
            inside = starts_with(line.substr(first), "[lang]");
            continue;
        }
        std::string_view key;
        size_t eq = 0;
        if (inside && config_key(line, first, key, eq) && key == "language") {
            return std::string(trim_blanks(line.substr(eq + 1)));
        }
    }
    return {};
}

void persist_language(const std::string& code) {
    using namespace lang_detail;
    const std::filesystem::path path = language_config_path();
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string raw; std::getline(in, raw);) lines.emplace_back(drop_cr(raw));
    }
    const std::string entry = "language = " + code;
    bool inside = false, found = false, replaced = false;
    size_t header = 0;
    for (size_t i = 0; i < lines.size() && !replaced; i++) {
        const std::string_view line = lines[i];
        size_t first = 0;
        while (first < line.size() && is_blank(line[first])) first++;
        if (first < line.size() && line[first] == '[') {
            if (inside) break;
            if (starts_with(line.substr(first), "[lang]")) {
                inside = true;
                if (!found) header = i;
                found = true;
            }
            continue;
        }
        std::string_view key;
        size_t eq = 0;
        if (inside && config_key(line, first, key, eq) && key == "language") {
            lines[i] = entry;
            replaced = true;
        }
    }
    if (found && !replaced) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, entry);
    } else if (!found) {
        lines.emplace_back();
        lines.emplace_back("[lang]");
        lines.push_back(entry);
    }
    if (write_lines_atomically(path, lines)) {
        log_printf("[text] idioma persistido en config.ini: %s\n", code.c_str());
    } else {
        std::fprintf(stderr, "[text] no se pudo guardar el idioma en %s\n", path.string().c_str());
    }
}

std::vector<std::filesystem::path> lang_folders() {
    const std::filesystem::path data = get_data_folder();
    std::vector<std::filesystem::path> folders = {data / "assets" / "lang"};
    const std::filesystem::path mods = data / "mods";
    std::error_code ec;
    if (!std::filesystem::is_directory(mods, ec)) return folders;
    std::filesystem::directory_iterator it(mods, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) folders.push_back(it->path() / "lang");
    }
    return folders;
}

void reset_language_for_tests() {
    using namespace lang_detail;
    g_initialiser_registered = false;
    std::lock_guard<std::mutex> lock(g_cycle_mutex);
    g_cycle_read = false;
    g_cycle_at = -1.0;
    g_cycle_started = false;
    g_cycle_done = false;
}

}  // namespace qv
