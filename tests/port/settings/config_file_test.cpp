// config.ini: the readers' grammar, the two rewrites, and the rewrite's
// temporary file, failure report and lock.
#include <thread>
#include <utility>
#include <vector>

#include "settings_fixture.h"

namespace {

using settingstest::SettingsFixture;
using Entries = std::vector<std::pair<std::string, std::string>>;

class ConfigFileTest : public SettingsFixture {
protected:
    Entries read(const char* header) {
        Entries out;
        qv::read_config_section(header, [&](const std::string& k, const std::string& v) { out.emplace_back(k, v); });
        return out;
    }
};

TEST_F(ConfigFileTest, ReaderGrammar) {
    write(
        "wm = before-any-header\r\n"
        "[video]\r\n"
        "  MSAA=4x  \r\n"
        "# wm = commented\r\n"
        "; wm = commented\r\n"
        "no equals sign\r\n"
        "msaa = 4x ; fast\r\n"
        "res = 1920x1080=big\r\n"
        "Showfps = SI # loud\r\n"
        "[Video]\r\n"
        "wm = wrong-case-header\r\n"
        "[video] ; sound\r\n"
        "wm = Windowed\r\n"
        "[vid]\r\n"
        "wm = short-header\r\n");
    EXPECT_EQ(read("[video]"), (Entries{{"msaa", "4x"},
                                        {"msaa", "4x ; fast"},
                                        {"res", "1920x1080=big"},
                                        {"showfps", "si # loud"},
                                        {"wm", "windowed"}}));
    EXPECT_TRUE(read("[audio]").empty());
    std::filesystem::remove(config());
    EXPECT_TRUE(read("[video]").empty());
}

TEST_F(ConfigFileTest, LongLinesArriveInPiecesOf511Bytes) {
    const std::string first = "pad=" + std::string(507, 'x');  // 511 bytes
    write("[video]\n" + first + "tail = 7\n");
    EXPECT_EQ(read("[video]"), (Entries{{"pad", std::string(507, 'x')}, {"tail", "7"}}));
}

TEST_F(ConfigFileTest, HeaderTestOfTheRewrites) {
    const std::pair<const char*, bool> cases[] = {
        {"[video]", true}, {"  [ Video ]\t", true}, {"[VIDEO]", true}, {"[video] ; x", false}, {"[audio]", false},
        {"video", false},  {"[]", false},           {"[", false},      {"[videos]", false},
    };
    for (const auto& [line, match] : cases) EXPECT_EQ(qv::config_header_matches(line, "video"), match) << line;
    EXPECT_EQ(qv::trim_config_text(" \t\r\n"), "");
    EXPECT_EQ(qv::to_lower_ascii("SI-\xC3\x89"), "si-\xC3\x89");
}

TEST_F(ConfigFileTest, SetValueRewritesOneSection) {
    struct Case {
        const char* name;
        const char* before;  // null: no file
        const char* section;
        Entries pairs;
        const char* after;
    };
    const Case cases[] = {
        {"no file", nullptr, "video", {{"wm", "windowed"}, {"res", "auto"}}, "[video]\nwm = windowed\nres = auto\n"},
        {"empty file", "", "video", {{"wm", "windowed"}}, "[video]\nwm = windowed\n"},
        {"appended after a blank line", "x = 1\n", "audio", {{"volumen", "50"}}, "x = 1\n\n[audio]\nvolumen = 50\n"},
        {"no second blank line", "x = 1\n\n", "audio", {{"volumen", "50"}}, "x = 1\n\n[audio]\nvolumen = 50\n"},
        {"replaced in place, new keys after the header, the rest untouched",
         "# mine\n[video]\n  MSAA=4x  \n; note\nodd line\nunknown = 3\n\n[audio]\nmsaa = keep\n",
         "video",
         {{"wm", "windowed"}, {"msaa", "8x"}, {"res", "auto"}},
         "# mine\n[video]\nwm = windowed\nres = auto\nmsaa = 8x\n; note\nodd line\nunknown = 3\n\n[audio]\nmsaa = "
         "keep\n"},
        {"every line of a key",
         "[audio]\nvolume = 1\nVOLUME = 2\n",
         "audio",
         {{"volume", "9"}},
         "[audio]\nvolume = 9\nvolume = 9\n"},
        {"another key name stays",
         "[audio]\nvolume = 80\n",
         "audio",
         {{"volumen", "50"}},
         "[audio]\nvolumen = 50\nvolume = 80\n"},
        {"header in any case", "[Audio]\nvolumen = 1\n", "audio", {{"volumen", "2"}}, "[Audio]\nvolumen = 2\n"},
        {"header with a comment is not the section",
         "[audio] # sound\nvolumen = 1\n",
         "audio",
         {{"volumen", "2"}},
         "[audio] # sound\nvolumen = 1\n\n[audio]\nvolumen = 2\n"},
        {"only the first occurrence",
         "[audio]\nvolumen = 1\n[audio]\nvolumen = 1\n",
         "audio",
         {{"volumen", "2"}},
         "[audio]\nvolumen = 2\n[audio]\nvolumen = 1\n"},
        {"body ends at any bracket line",
         "[audio]\n[broken\nvolumen = 1\n",
         "audio",
         {{"volumen", "2"}},
         "[audio]\nvolumen = 2\n[broken\nvolumen = 1\n"},
        {"CR LF lines come out as LF",
         "[audio]\r\nvolumen = 1\r\nx = y\r\n",
         "audio",
         {{"volumen", "2"}},
         "[audio]\nvolumen = 2\nx = y\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(config());
        if (c.before != nullptr) write(c.before);
        qv::config_set_value(c.section, c.pairs);
        EXPECT_EQ(text(), c.after) << c.name;
        EXPECT_FALSE(std::filesystem::exists(config().string() + ".tmp")) << c.name;
    }
}

TEST_F(ConfigFileTest, RemoveSection) {
    write("[game]\na = A\n[keys]\nQ = CUP\n\n[menu]\nb = B\n");
    qv::config_remove_section("keys");
    EXPECT_EQ(text(), "[game]\na = A\n[menu]\nb = B\n");
    // Without the section the file is left byte for byte (CR LF and all).
    write("[game]\r\na = A");
    qv::config_remove_section("keys");
    EXPECT_EQ(text(), "[game]\r\na = A");
    std::filesystem::remove(config());
    qv::config_remove_section("keys");
    EXPECT_FALSE(std::filesystem::exists(config()));
}

TEST_F(ConfigFileTest, AFailedWriteIsReportedAndKeepsTheFile) {
    const std::string original = "[video]\nwm = windowed\n";
    write(original);
    // The temporary file cannot be made: a folder stands in its place.
    std::filesystem::create_directory(config().string() + ".tmp");
    const std::string err = stderr_of([] { qv::config_set_value("video", {{"wm", "borderless"}}); });
    EXPECT_NE(err.find("[CONFIG] no se pudo guardar " + config().string()), std::string::npos) << err;
    EXPECT_EQ(text(), original);
    const std::string err2 = stderr_of([] { qv::config_remove_section("video"); });
    EXPECT_NE(err2.find("[CONFIG] no se pudo guardar"), std::string::npos) << err2;
    EXPECT_EQ(text(), original);

    // A config path in a missing folder: reported, nothing created.
    setenv("QV_PAD_CONFIG", (dir() / "missing" / "config.ini").c_str(), 1);
    const std::string err3 = stderr_of([] { qv::config_set_value("video", {{"wm", "borderless"}}); });
    EXPECT_NE(err3.find("[CONFIG] no se pudo guardar"), std::string::npos) << err3;
    EXPECT_FALSE(std::filesystem::exists(dir() / "missing"));
}

TEST_F(ConfigFileTest, ConcurrentRewritesLoseNothing) {
    constexpr int kThreads = 6, kWrites = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < kWrites; i++) {
                qv::config_set_value("s" + std::to_string(t), {{"k" + std::to_string(i), std::to_string(i)}});
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; t++) {
        Entries got;
        const std::string header = "[s" + std::to_string(t) + "]";
        qv::read_config_section(header.c_str(),
                                [&](const std::string& k, const std::string& v) { got.emplace_back(k, v); });
        EXPECT_EQ(got.size(), static_cast<size_t>(kWrites)) << header;
    }
}

}  // namespace
