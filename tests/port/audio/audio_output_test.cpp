// Whole buffers through the output: SDL's disk audio driver writes what the
// device plays to a file, a paused device keeps its queue still, and
// QV_NOAUDIO runs the virtual queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixture.h"

namespace {

using audio_test::AudioTest;
namespace fs = std::filesystem;

std::vector<int16_t> read_samples(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class AudioDeviceTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        capture_ = dir_ / "device.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        testing::internal::CaptureStdout();
        qv::init_audio();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(out, "SDL Audio Driver: disk\n");
    }
    void TearDown() override {
        qv::reset_audio_for_tests();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioTest::TearDown();
    }
    // Opens at 48 kHz and holds the queue still.
    void open_paused() {
        testing::internal::CaptureStderr();
        ASSERT_TRUE(qv::open_audio(48000));
        open_log_ = testing::internal::GetCapturedStderr();
        SDL_PauseAudioDevice(qv::audio_device_for_tests(), 1);
    }
    uint32_t queued() const { return SDL_GetQueuedAudioSize(qv::audio_device_for_tests()); }
    void prefill(uint32_t bytes) {
        std::vector<uint8_t> fill(bytes, 0x11);
        SDL_QueueAudio(qv::audio_device_for_tests(), fill.data(), bytes);
    }
    // Lets the device play its queue out, then closes it so the file is complete.
    std::vector<int16_t> play_out() {
        SDL_PauseAudioDevice(qv::audio_device_for_tests(), 0);
        for (int i = 0; i < 2000 && queued() > 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(queued(), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        qv::reset_audio_for_tests();
        return read_samples(capture_);
    }
    fs::path capture_;
    std::string open_log_;
};

TEST_F(AudioDeviceTest, OpensAtTheRequestedRateAndFollowsValidRates) {
    open_paused();
    EXPECT_NE(open_log_.find("Audio device: pedido 48000 Hz; obtenido 48000 Hz, 2 ch\n"), std::string::npos);
    EXPECT_NE(qv::audio_device_for_tests(), 0u);
    EXPECT_EQ(qv::audio_output_rate(), 48000u);

    struct Case {
        uint32_t rate;
        bool taken;
    };
    const Case cases[] = {{3999, false}, {192001, false}, {4000, true}, {192000, true}, {0, false}, {44100, true}};
    for (const Case& c : cases) {
        const uint32_t before = qv::audio_output_rate();
        testing::internal::CaptureStderr();
        qv::set_frequency(c.rate);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.taken) {
            EXPECT_EQ(qv::audio_output_rate(), c.rate);
            EXPECT_NE(log.find("pedido " + std::to_string(c.rate) + " Hz"), std::string::npos) << c.rate;
            EXPECT_NE(qv::audio_device_for_tests(), 0u);
        } else {
            EXPECT_EQ(qv::audio_output_rate(), before);
            EXPECT_EQ(log, "[AUD] set_frequency ignorado: " + std::to_string(c.rate) + " Hz\n");
        }
    }
    // The same rate again reopens nothing.
    testing::internal::CaptureStderr();
    qv::set_frequency(44100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // At start-up an invalid rate opens at the current one.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(qv::open_audio(1000));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pedido 44100 Hz"), std::string::npos);
}

// The menu cues' mixer reads the output rate while a buffer is on its way out.
uint32_t g_mixer_rate = 0;
void add_to_left(int16_t* frames, uint64_t count) {
    g_mixer_rate = qv::audio_output_rate();
    for (uint64_t f = 0; f < count / 2; f++) frames[2 * f] = static_cast<int16_t>(std::min(frames[2 * f] + 100, 32767));
}

TEST_F(AudioDeviceTest, PlayedSamplesAreSwappedMixedAndScaled) {
    setenv("QV_AI_SYNC", "0", 1);
    setenv("QV_AUDIODUMP", (dir_ / "dump.raw").c_str(), 1);
    qv::audio_set_volume(50);
    open_paused();
    g_mixer_rate = 0;
    qv::set_audio_mixer(add_to_left);
    // Frames as the game leaves them: the right sample first.
    std::vector<int16_t> game = {1000, -3, -32768, 32767, 7, 9, 4242, -1111, -20000, 20000};
    testing::internal::CaptureStderr();
    qv::queue_samples(game.data(), game.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[AUD] dump en " + (dir_ / "dump.raw").string() + "\n");
    EXPECT_EQ(g_mixer_rate, 48000u);
    EXPECT_EQ(game[0], 1000);  // the game's buffer is left alone

    // Left first, the cue added to the left, then halved toward zero.
    const std::vector<int16_t> expected = {48, 500, 16383, -16384, 54, 3, -505, 2121, 10050, -10000};
    EXPECT_EQ(read_samples(dir_ / "dump.raw"), expected);
    const std::vector<int16_t> played = play_out();
    EXPECT_NE(std::search(played.begin(), played.end(), expected.begin(), expected.end()), played.end());
}

TEST_F(AudioDeviceTest, ChannelExchangeCanBeTurnedOffAndAnOddSampleStays) {
    struct Case {
        const char* no_swap;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        {"1", {1, 2, 3, 4, 5}},
        {"0", {2, 1, 4, 3, 5}},
        {"", {2, 1, 4, 3, 5}},
    };
    for (const Case& c : cases) {
        qv::reset_audio_for_tests();
        setenv("QV_AUDIO_NO_SWAP", c.no_swap, 1);
        setenv("QV_AI_SYNC", "0", 1);
        const fs::path dump = dir_ / (std::string("odd_") + c.no_swap + ".raw");
        setenv("QV_AUDIODUMP", dump.c_str(), 1);
        open_paused();
        std::vector<int16_t> game = {1, 2, 3, 4, 5};
        testing::internal::CaptureStderr();
        qv::queue_samples(game.data(), game.size());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_samples(dump), c.out) << c.no_swap;
    }
}

TEST_F(AudioDeviceTest, RateCorrectionSizesEachBufferByTheQueue) {
    setenv("QV_AUDIOLOG", "1", 1);
    open_paused();
    std::vector<int16_t> buffer(2 * 1600, 300);
    struct Case {
        uint32_t queue_bytes;
        uint32_t low, high;  // frames queued by one buffer
    };
    const Case cases[] = {
        {0, 1649, 1650},      // empty: step 0.97, the queue grows
        {9600, 1600, 1600},   // at the 2400-frame target: step 1
        {24000, 1553, 1554},  // far above: step 1.03
        {28800, 1553, 1554},  // at the drop limit: still accepted
        {28801, 0, 0},        // above it: the buffer is dropped
    };
    for (const Case& c : cases) {
        SDL_ClearQueuedAudio(qv::audio_device_for_tests());
        prefill(c.queue_bytes);
        const uint64_t drops = qv::audio_dropped_buffers();
        testing::internal::CaptureStderr();
        qv::queue_samples(buffer.data(), buffer.size());
        const std::string log = testing::internal::GetCapturedStderr();
        const uint32_t added = (queued() - c.queue_bytes) / 4;
        EXPECT_GE(added, c.low) << c.queue_bytes;
        EXPECT_LE(added, c.high) << c.queue_bytes;
        EXPECT_EQ(qv::audio_dropped_buffers() - drops, c.high == 0 ? 1u : 0u);
        EXPECT_EQ(count_of(log, "se descarta buffer"), c.high == 0 ? 1u : 0u) << log;
    }
}

TEST_F(AudioDeviceTest, EmptyAndOversizedBuffersAreIgnoredButCounted) {
    setenv("QV_AUDIOLOG", "1", 1);
    open_paused();
    std::vector<int16_t> big(0x40000 + 2, 1);
    const uint64_t calls = qv::queue_samples_calls();
    testing::internal::CaptureStderr();
    qv::queue_samples(big.data(), 0);
    qv::queue_samples(big.data(), 0x40001);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(qv::queue_samples_calls() - calls, 2u);
    EXPECT_NE(log.find("[AUD] queue_samples ignorado: count=0\n"), std::string::npos);
    EXPECT_NE(log.find("[AUD] queue_samples ignorado: count=262145\n"), std::string::npos);
    // The largest buffer still goes out.
    setenv("QV_AI_SYNC", "0", 1);
    qv::reset_audio_for_tests();
    open_paused();
    qv::queue_samples(big.data(), 0x40000);
    EXPECT_EQ(queued(), 0x40000u * 2);
}

TEST_F(AudioDeviceTest, ReportedFramesFollowTheReportSwitches) {
    open_paused();
    prefill(5000 * 4);
    struct Case {
        const char* report_sdl;    // null: unset
        const char* queue_report;  // null: unset
        size_t frames;
    };
    const Case cases[] = {
        {nullptr, nullptr, 5000}, {"0", nullptr, 800}, {"0", "full", 5000}, {"1", nullptr, 5000}, {"", nullptr, 5000},
    };
    for (const Case& c : cases) {
        if (c.report_sdl)
            setenv("QV_AI_REPORT_SDL", c.report_sdl, 1);
        else
            unsetenv("QV_AI_REPORT_SDL");
        if (c.queue_report)
            setenv("QV_AI_QUEUE_REPORT", c.queue_report, 1);
        else
            unsetenv("QV_AI_QUEUE_REPORT");
        EXPECT_EQ(qv::get_audio_frames_remaining(), c.frames)
            << (c.report_sdl ? c.report_sdl : "-") << " " << (c.queue_report ? c.queue_report : "-");
    }
}

TEST_F(AudioDeviceTest, DumpStopsAtTheFirstAppendThatReachesFourMebibytes) {
    setenv("QV_AI_SYNC", "0", 1);
    setenv("QV_AI_MAX_MS", "100000", 1);
    setenv("QV_AUDIODUMP", (dir_ / "big.raw").c_str(), 1);
    open_paused();
    std::vector<int16_t> buffer(200000, 5);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 14; i++) qv::queue_samples(buffer.data(), buffer.size());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::file_size(dir_ / "big.raw"), 11u * 400000u);
}

TEST_F(AudioDeviceTest, ADumpThatCannotBeOpenedIsNotTriedAgain) {
    setenv("QV_AUDIODUMP", (dir_ / "missing" / "dump.raw").c_str(), 1);
    open_paused();
    std::vector<int16_t> buffer(64, 5);
    testing::internal::CaptureStderr();
    qv::queue_samples(buffer.data(), buffer.size());
    fs::create_directories(dir_ / "missing");
    qv::queue_samples(buffer.data(), buffer.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(dir_ / "missing" / "dump.raw"));
    EXPECT_GT(queued(), 0u);  // the sound itself still goes out
}

TEST_F(AudioDeviceTest, ResampledOutputIsPlayedInOrder) {
    open_paused();
    prefill(9600);  // at the target: step 1, one frame of delay
    std::vector<int16_t> game;
    for (int16_t i = 1; i <= 200; i++) {
        game.push_back(static_cast<int16_t>(-i));  // right
        game.push_back(i);                         // left
    }
    qv::queue_samples(game.data(), game.size());
    std::vector<int16_t> expected = {0, 0};
    for (int16_t i = 1; i < 200; i++) {
        expected.push_back(i);
        expected.push_back(static_cast<int16_t>(-i));
    }
    const std::vector<int16_t> played = play_out();
    EXPECT_NE(std::search(played.begin(), played.end(), expected.begin(), expected.end()), played.end());
}

class VirtualAudioTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        setenv("QV_NOAUDIO", "1", 1);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(qv::open_audio(48000));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "QV_NOAUDIO=1: audio virtual (sin dispositivo)\n");
        EXPECT_EQ(qv::audio_device_for_tests(), 0u);
        qv::set_frequency(48000);
    }
};

TEST_F(VirtualAudioTest, QueueIsCappedAtASixtiethOfASecond) {
    setenv("QV_AI_SPEED", "", 1);  // an empty speed stops the drain
    setenv("QV_VERBOSE", "1", 1);
    std::vector<int16_t> buffer(4000, 1);
    qv::queue_samples(buffer.data(), 1600);
    EXPECT_EQ(qv::get_audio_frames_remaining(), 800u);
    testing::internal::CaptureStderr();
    qv::queue_samples(buffer.data(), 4000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[AI ] cola virtual acotada: 2800 -> 800 frames\n");
    EXPECT_EQ(qv::get_audio_frames_remaining(), 800u);
    EXPECT_EQ(qv::get_audio_frames_remaining(), 800u);
}

TEST_F(VirtualAudioTest, NoClampKeepsEverything) {
    setenv("QV_AI_SPEED", "", 1);
    setenv("QV_AI_NOCLAMP", "1", 1);
    std::vector<int16_t> buffer(4000, 1);
    qv::queue_samples(buffer.data(), 4000);
    qv::queue_samples(buffer.data(), 4000);
    EXPECT_EQ(qv::get_audio_frames_remaining(), 4000u);
}

TEST_F(VirtualAudioTest, QueueDrainsAtTheOutputRate) {
    std::vector<int16_t> buffer(1600, 1);
    qv::queue_samples(buffer.data(), 1600);
    EXPECT_LE(qv::get_audio_frames_remaining(), 800u);
    // 50 ms play 2400 frames at 48 kHz: more than was queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(qv::get_audio_frames_remaining(), 0u);
}

}  // namespace
