// The language of the game's and the menus' texts: the start-up choice
// (QV_LANG, the [lang] section of the configuration file, the system locale),
// the language files ("<code>.txt" of "source = translation" lines) that fill
// the text table, switches at run time and their persistence.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The built-in codes, in order: "en", "es", "ca", "fr", "de", "ja". "en" is
// the game's own text (no table).
const std::vector<std::string>& builtin_languages();

// A code that may become a file name: not empty, at most 64 bytes, no path
// separator, drive colon or control byte, not "." or "..". Codes from
// QV_LANG or config.ini that fail this are ignored with a log line.
bool is_valid_language_code(std::string_view code);

// Makes the language module's start-up choice the text table's set-up
// (set_text_table_initialiser); the program calls it at start. Idempotent.
void register_text_table_initialiser();
// First use of the text table: chooses the start-up language (QV_LANG, then
// the [lang] language, then the system's) and applies it. Runs once, through
// the text table's ensure_text_table; every language operation calls it first.
void text_table_init();
// Makes the code current and loads its table (no persistence).
void apply_language(const std::string& code);
// The menu's switch: apply, persist, re-apply to loaded text, log.
void change_language(const std::string& code);
// Switches to the language after the current one in list_languages.
void cycle_language();
// Called at every screen update: the timed test switch of QV_LANG_CYCLE_AT.
void language_cycle_tick();
std::string current_language();
// Built-in codes, then the ".txt" files of the language folders.
std::vector<std::string> list_languages();
// The system locale reduced to a built-in code ("en" otherwise).
std::string system_language();
// The same rule for a given locale name (e.g. "pt-BR" -> "en").
std::string language_from_locale(std::string_view locale_name);

// Fills the text table from the code's file; false when there is none.
bool load_lang_table(const std::string& code);
bool parse_lang_file(const std::filesystem::path& path);

// One line of a language file.
struct LangLine {
    std::string key;
    std::string value;
    bool nul_pad = false;
};
// Parses one line (without its line feed; a trailing CR is removed); nothing
// for comments, blank lines and invalid lines.
std::optional<LangLine> parse_lang_line(std::string_view line);
// Reads a whole language file's text, line by line.
std::vector<LangLine> parse_lang_text(std::string_view text);
// "\n", "\t" and "\\" to a line feed, a tab and a backslash.
std::string unescape_lang_text(std::string_view text);

// QV_PAD_CONFIG when set and not empty, else data folder / "config.ini".
std::filesystem::path language_config_path();
// The [lang] language value (empty when none).
std::string read_config_language();
// Writes the code as the [lang] language value.
void persist_language(const std::string& code);
// data folder / "assets" / "lang", then "lang" of each folder in data folder / "mods".
std::vector<std::filesystem::path> lang_folders();

// Forgets the language state (tests only).
void reset_language_for_tests();

}  // namespace qv
