// The menu sound cues: loading the six WAV files, refusing other formats, and
// mixing the queued cues into outgoing samples at the output's rate.
#include <cstring>

#include "dirura/log.h"
#include "input_fixture.h"
#include "qv/data_folder.h"
#include "qv/runtime_services.h"

namespace {

using inputtest::InputTest;

// A PCM WAV file of 16-bit samples (interleaved when stereo).
std::vector<uint8_t> wav(int rate, int channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(data_bytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    return out;
}

uint32_t g_rate = 48000;

class MenuSoundsTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        setenv("QV_DATA_DIR", dir().c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_menu_sounds_for_tests();
        qv::register_runtime_services();
        dirura::log::reset_main_log_for_tests();
        g_rate = 48000;
        qv::set_menu_sound_rate_source([] { return g_rate; });
    }
    void TearDown() override {
        dirura::log::reset_main_log_for_tests();
        qv::reset_menu_sounds_for_tests();
        qv::reset_data_folder_for_tests();
        InputTest::TearDown();
    }
    void cue(const char* name, const std::vector<uint8_t>& bytes) {
        testkit::write_file(dir() / "assets" / "sounds" / name, bytes);
    }
    // The main log's lines written while loading.
    std::string load() {
        const std::string before = testkit::read_text(dir() / "qv.log");
        qv::load_menu_sounds();
        std::fflush(nullptr);
        return testkit::read_text(dir() / "qv.log").substr(before.size());
    }
};

TEST_F(MenuSoundsTest, WrongFormatsAreRefusedWithAMessage) {
    cue("menu-move.wav", wav(48000, 2, {1, 2, 3, 4}));
    cue("menu-accept.wav", wav(44100, 2, {1, 2}));
    cue("menu-back.wav", wav(48000, 1, {1, 2}));
    const std::string err = load();
    EXPECT_NE(err.find("[sfx] 'menu-accept.wav' formato inesperado (freq=44100 ch=2 fmt=0x8010)"), std::string::npos)
        << err;
    EXPECT_NE(err.find("[sfx] 'menu-back.wav' formato inesperado (freq=48000 ch=1 fmt=0x8010)"), std::string::npos);
    EXPECT_NE(err.find("[sfx] no se pudo cargar '"), std::string::npos);
    EXPECT_NE(err.find("torvex-unlock.wav"), std::string::npos);
    EXPECT_NE(err.find("[sfx] listo: move=8B accept=0B back=0B torvex=0/0/0B"), std::string::npos);
    // Refused and missing cues never play; a later load changes nothing.
    EXPECT_EQ(load(), "");
    for (int index : {1, 2, 3, 6, -1}) qv::play_menu_sound(index);
    std::vector<int16_t> buffer(8, 0);
    qv::mix_menu_sounds(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, std::vector<int16_t>(8, 0));
}

TEST_F(MenuSoundsTest, CuesMixAtTheOutputRate) {
    cue("menu-move.wav", wav(48000, 2, {100, -100, 200, -200, 30000, -30000}));
    load();
    struct Case {
        uint32_t rate;
        int plays;
        std::vector<int16_t> start, expected;
    };
    const Case cases[] = {
        {48000, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {101, -99, 201, -199, 30001, -29999, 1, 1}},
        {96000,
         1,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {100, -100, 100, -100, 200, -200, 200, -200, 30000, -30000, 30000, -30000}},
        // Two voices of the same cue overlap; the sum is clamped to 16 bits.
        {48000, 2, {0, 0, 0, 0, 0, 0}, {200, -200, 400, -400, 32767, -32768}},
        // Rate 0: the step is infinite, so each voice plays one frame.
        {0, 1, {0, 0, 0, 0}, {100, -100, 0, 0}},
    };
    for (const Case& c : cases) {
        g_rate = c.rate;
        for (int i = 0; i < c.plays; i++) qv::play_menu_sound(0);
        std::vector<int16_t> buffer = c.start;
        qv::mix_menu_sounds(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, c.expected) << c.rate;
        // Everything has played out by now.
        std::vector<int16_t> after(32, 0);
        qv::mix_menu_sounds(after.data(), after.size());
        EXPECT_EQ(after, std::vector<int16_t>(32, 0)) << c.rate;
    }
}

TEST_F(MenuSoundsTest, SwitchedOffInTheSettings) {
    testkit::write_text(dir() / "config.ini", "[audio]\nmenusfx = no\n");
    cue("menu-move.wav", wav(48000, 2, {100, 100}));
    load();
    qv::play_menu_sound(0);
    std::vector<int16_t> buffer(2, 0);
    qv::mix_menu_sounds(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, std::vector<int16_t>(2, 0));
}

}  // namespace
