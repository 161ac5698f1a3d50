// The language module: the start-up choice, the language files and their
// folders, switching and cycling, and the [lang] section of config.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qv/data_folder.h"
#include "qv/lang.h"
#include "qv/text.h"
#include "testkit/main_log.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEnvironment[] = {"QV_LANG",          "QV_LANG_FILE",  "QV_LANG_REAPPLY",
                                        "QV_LANG_CYCLE_AT", "QV_PAD_CONFIG", "QV_TEXT_TRACE",
                                        "LC_ALL",           "LC_MESSAGES",   "LANG"};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A data folder of its own for each test, with a fresh language state.
class LangTest : public testing::Test {
protected:
    LangTest() : log_(name()), data_(fs::path(testing::TempDir()) / name()) {}

    static std::string name() {
        return std::string("lang_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void SetUp() override {
        for (const char* v : kEnvironment) unsetenv(v);
        setenv("QV_DATA_DIR", data_.c_str(), 1);
        qv::reset_data_folder_for_tests();
        reset();
    }
    void TearDown() override {
        reset();
        for (const char* v : kEnvironment) unsetenv(v);
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
    }
    static void reset() {
        qv::reset_text_table_for_tests();
        qv::reset_language_for_tests();
    }
    fs::path lang_file(const std::string& code) const { return data_ / "assets" / "lang" / (code + ".txt"); }
    fs::path mod_lang_file(const std::string& mod, const std::string& code) const {
        return data_ / "mods" / mod / "lang" / (code + ".txt");
    }
    fs::path config() const { return data_ / "config.ini"; }

    testkit::MainLogInFolder log_;
    fs::path data_;
};

TEST_F(LangTest, StartUpChoiceTakesQvLangThenConfigThenTheSystemLocale) {
    struct Case {
        const char* qv_lang;  // null: unset
        const char* config;   // the [lang] section's language, null: no config.ini
        const char* locale;   // LANG, null: unset
        std::string expected;
        std::string log_line;  // expected in qv.log, when not empty
    };
    const Case cases[] = {
        {"fr", "de", "es_ES.UTF-8", "fr", ""},
        {"", "de", "es_ES.UTF-8", "de", ""},
        {nullptr, nullptr, "ca_ES.UTF-8", "ca", "[text] idioma del sistema: ca"},
        {nullptr, nullptr, "pt_BR.UTF-8", "en", "[text] idioma del sistema: en"},
        {nullptr, "", "de_DE", "de", ""},  // an empty value counts as none
        // Codes that would leave the language folders are not taken.
        {"../../secret", "de", "es_ES", "de", "[text] QV_LANG no es un codigo de idioma valido"},
        {nullptr, "..\\..\\secret", "es_ES", "es", "[text] idioma de config.ini no valido"},
        {nullptr, "/etc/passwd", "es_ES", "es", "[text] idioma de config.ini no valido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " " + c.log_line);
        reset();
        fs::remove(config());
        c.qv_lang ? setenv("QV_LANG", c.qv_lang, 1) : unsetenv("QV_LANG");
        c.locale ? setenv("LANG", c.locale, 1) : unsetenv("LANG");
        if (c.config)
            write_file(config(), std::string("[video]\nlanguage = xx\n[lang]\nlanguage = ") + c.config + "\n");
        EXPECT_EQ(qv::current_language(), c.expected);
        if (!c.log_line.empty()) EXPECT_GE(log_.lines_with({c.log_line}), 1);
    }
}

TEST_F(LangTest, TheTextTablesFirstUseMakesTheStartUpChoice) {
    write_file(lang_file("es"), "Go = Ir\n");
    setenv("QV_LANG", "es", 1);
    qv::register_text_table_initialiser();
    EXPECT_EQ(qv::translate_ui_text("Go"), "Ir");
    EXPECT_TRUE(qv::translating_active());
    EXPECT_EQ(qv::current_language(), "es");
    EXPECT_EQ(log_.lines_with({"[text] lang 'es': 1 entradas de"}), 1);  // chosen once
}

TEST(LangLocale, LocaleNamesReduceToBuiltInCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"pt-BR", "en"}, {"es-ES", "es"}, {"ca_ES", "ca"}, {"de.UTF-8", "de"}, {"FR-fr", "fr"},
        {"ja@x", "ja"},  {"en:US", "en"}, {"", "en"},      {"C", "en"},        {"esperanto", "en"},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(qv::language_from_locale(name), code) << name;
}

TEST(LangFileLines, LinesGiveEntriesAsWritten) {
    struct Case {
        std::string line;
        bool taken;
        std::string key, value;
        bool nul_pad;
    };
    const Case cases[] = {
        {"  word  =  ^translated  ", true, "word", "translated", true},
        {"\tA=B\r", true, "A", "B", false},
        {"a=b=c", true, "a", "b=c", false},
        {"Line\\nTwo = Uno\\tDos\\\\x\\q", true, "Line\nTwo", "Uno\tDos\\x\\q", false},
        {"\xEF\xBB\xBFHello = Hola", true, "\xEF\xBB\xBFHello", "Hola", false},  // the BOM stays in the key
        {"trail = x\\", true, "trail", "x\\", false},
        {"Key = ^", false, "", "", false},
        {"# comment = no", false, "", "", false},
        {" # not a comment = yes", true, "# not a comment", "yes", false},
        {"", false, "", "", false},
        {"no equals sign", false, "", "", false},
        {" = value", false, "", "", false},
        {"key =   ", false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<qv::LangLine> l = qv::parse_lang_line(c.line);
        ASSERT_EQ(l.has_value(), c.taken);
        if (!l) continue;
        EXPECT_EQ(l->key, c.key);
        EXPECT_EQ(l->value, c.value);
        EXPECT_EQ(l->nul_pad, c.nul_pad);
    }
    const std::vector<qv::LangLine> lines = qv::parse_lang_text("a=1\r\n#x=2\n\nb = 2\nc=3");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].key, "c");
    EXPECT_EQ(lines[2].value, "3");
}

TEST_F(LangTest, FilesFillTheTableFromTheFirstFolderThatHasThem) {
    write_file(lang_file("es"), "Go = Ir\nCONTINUE = CONTINUAR\nStart = Empezar\nGo = Otra\nNo = ^Nada\n");
    write_file(mod_lang_file("m1", "es"), "Go = Modded\n");
    write_file(mod_lang_file("m1", "pl"), "Go = Idz\n");
    write_file(mod_lang_file("m1", "empty"), "# nothing here\n");

    qv::apply_language("es");
    const qv::TextTable& t = qv::text_table();
    EXPECT_TRUE(t.translating);
    EXPECT_EQ(t.code, "es");
    std::vector<std::string> order;
    for (const auto& e : t.entries) order.push_back(e.source + "=" + e.translation);
    // Longest source first, file order among equal lengths, the first line of a key wins.
    EXPECT_EQ(order, (std::vector<std::string>{"CONTINUE=CONTINUAR", "Start=Empezar", "Go=Ir", "No=Nada"}));
    EXPECT_TRUE(t.entries.back().nul_pad);
    EXPECT_EQ(qv::translate_ui_text("Start"), "Empezar");
    EXPECT_EQ(log_.lines_with({"[text] lang 'es': 5 entradas de", "assets/lang/es.txt"}), 1);

    // A language only a mod has; one whose file has no valid line still translates.
    qv::apply_language("pl");
    EXPECT_EQ(qv::translate_ui_text("Go"), "Idz");
    qv::apply_language("empty");
    EXPECT_TRUE(qv::text_table().translating);
    EXPECT_TRUE(qv::text_table().entries.empty());

    // No file anywhere: the original text.
    qv::apply_language("fr");
    EXPECT_FALSE(qv::text_table().translating);
    EXPECT_EQ(log_.lines_with({"[text] idioma 'fr' sin tabla -> se muestra el original (en)"}), 1);
    qv::apply_language("en");
    EXPECT_FALSE(qv::text_table().translating);
    EXPECT_EQ(log_.lines_with({"[text] idioma 'en' (texto original)"}), 1);

    // QV_LANG_FILE serves every code but "en".
    setenv("QV_LANG_FILE", lang_file("es").c_str(), 1);
    qv::apply_language("fr");
    EXPECT_EQ(qv::translate_ui_text("CONTINUE"), "CONTINUAR");
}

TEST_F(LangTest, CodesNeverReachFilesOutsideTheLanguageFolders) {
    write_file(data_ / "assets" / "secret.txt", "Go = Leaked\n");
    write_file(data_ / "secret.txt", "Go = Leaked\n");
    for (const char* code : {"../secret", "../../secret", "..", "/tmp/x", "a\\b", "C:secret"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(qv::is_valid_language_code(code));
        EXPECT_FALSE(qv::load_lang_table(code));
        qv::apply_language(code);
        EXPECT_FALSE(qv::text_table().translating);
    }
    EXPECT_TRUE(qv::is_valid_language_code("pt.BR"));
    EXPECT_FALSE(qv::is_valid_language_code(std::string(65, 'a')));
}

TEST_F(LangTest, ListAndCycleFollowTheBuiltInsThenTheFoldersFiles) {
    using V = std::vector<std::string>;
    setenv("QV_LANG", "ja", 1);
    EXPECT_EQ(qv::list_languages(), (V{"en", "es", "ca", "fr", "de", "ja"}));
    qv::cycle_language();  // no extra language: back to "en"
    EXPECT_EQ(qv::current_language(), "en");

    write_file(lang_file("es"), "Go = Ir\n");
    write_file(lang_file("eo"), "Go = Iru\n");
    write_file(data_ / "assets" / "lang" / "notes.md", "x");
    write_file(mod_lang_file("m1", "eo"), "Go = Other\n");
    fs::create_directories(data_ / "assets" / "lang" / "dir.txt");
    EXPECT_EQ(qv::list_languages(), (V{"en", "es", "ca", "fr", "de", "ja", "eo"}));

    qv::apply_language("ja");
    qv::cycle_language();
    EXPECT_EQ(qv::current_language(), "eo");
    qv::cycle_language();
    EXPECT_EQ(qv::current_language(), "en");
    qv::apply_language("zz");  // not in the list: the one after position 0
    qv::cycle_language();
    EXPECT_EQ(qv::current_language(), "es");
    EXPECT_TRUE(qv::text_table().translating);
    EXPECT_EQ(qv::read_config_language(), "es");
    EXPECT_EQ(log_.lines_with({"[text] idioma activo: 'es' (traduciendo=1)"}), 1);
}

TEST_F(LangTest, ChangeLanguagePersistsAndSkipsTheCurrentCode) {
    setenv("QV_LANG", "en", 1);
    write_file(lang_file("es"), "Go = Ir\n");
    qv::change_language("es");
    EXPECT_EQ(qv::translate_ui_text("Go"), "Ir");
    EXPECT_EQ(read_file(config()), "\n[lang]\nlanguage = es\n");
    EXPECT_EQ(log_.lines_with({"[text] idioma persistido en config.ini: es"}), 1);
    qv::change_language("es");
    EXPECT_EQ(log_.lines_with({"[text] idioma persistido en config.ini: es"}), 1);
    EXPECT_EQ(log_.lines_with({"[text] idioma activo: 'es'"}), 1);

    // A write that cannot be made keeps the old file whole and claims nothing.
    fs::create_directories(data_ / "config.ini.tmp");
    testing::internal::CaptureStderr();
    qv::change_language("fr");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[text] no se pudo guardar el idioma"), std::string::npos);
    EXPECT_EQ(qv::current_language(), "fr");
    EXPECT_EQ(read_file(config()), "\n[lang]\nlanguage = es\n");
    EXPECT_EQ(log_.lines_with({"[text] idioma persistido en config.ini: fr"}), 0);
}

TEST_F(LangTest, TimedSwitchCyclesOnceWhenItsTimeHasCome) {
    setenv("QV_LANG", "de", 1);
    setenv("QV_LANG_CYCLE_AT", "0", 1);
    qv::language_cycle_tick();
    qv::language_cycle_tick();
    EXPECT_EQ(qv::current_language(), "ja");
    EXPECT_EQ(log_.lines_with({"[text] QV_LANG_CYCLE_AT=0.0 -> cicla idioma"}), 1);

    reset();
    setenv("QV_LANG_CYCLE_AT", "3600", 1);
    qv::language_cycle_tick();
    EXPECT_EQ(qv::current_language(), "de");
}

TEST_F(LangTest, ConfigSectionIsReadAndRewrittenLineByLine) {
    struct Case {
        std::string before;  // "<none>": no file
        std::string after;
    };
    const Case cases[] = {
        {"<none>", "\n[lang]\nlanguage = fr\n"},
        {"[video]\nmode = 1\n", "[video]\nmode = 1\n\n[lang]\nlanguage = fr\n"},
        {"[lang]\nother = 1\n[video]\n", "[lang]\nlanguage = fr\nother = 1\n[video]\n"},
        {"; c\n  [lang] # x\r\n  language\t= es \r\nlanguage = de\n",
         "; c\n  [lang] # x\nlanguage = fr\nlanguage = de\n"},
        // A capital L is another section: a new one is added.
        {"[Lang]\nlanguage = es\n", "[Lang]\nlanguage = es\n\n[lang]\nlanguage = fr\n"},
        // The walk ends at the next header: a language line of a second [lang] stays.
        {"[lang]\n[other]\n[lang]\nlanguage = es\n", "[lang]\nlanguage = fr\n[other]\n[lang]\nlanguage = es\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        fs::remove(config());
        if (c.before != "<none>") write_file(config(), c.before);
        qv::persist_language("fr");
        EXPECT_EQ(read_file(config()), c.after);
        EXPECT_FALSE(fs::exists(data_ / "config.ini.tmp"));
    }

    const std::pair<std::string, std::string> reads[] = {
        {"[lang]\n  language \t=  PT \n", "PT"},
        {"[lang]\n# language = es\n;language = es\nlanguages = es\n", ""},
        {"[Lang]\nlanguage = es\n", ""},
        {"[lang]x\nlanguage = es\n[video]\nlanguage = de\n", "es"},
        {"language = es\n", ""},
        {"[lang]\nlanguage =\n", ""},
    };
    for (const auto& [text, value] : reads) {
        write_file(config(), text);
        EXPECT_EQ(qv::read_config_language(), value) << text;
    }

    // QV_PAD_CONFIG names the file.
    const fs::path other = data_ / "elsewhere" / "pad.ini";
    write_file(other, "[lang]\nlanguage = ca\n");
    setenv("QV_PAD_CONFIG", other.c_str(), 1);
    EXPECT_EQ(qv::language_config_path(), other);
    EXPECT_EQ(qv::read_config_language(), "ca");
}

}  // namespace
