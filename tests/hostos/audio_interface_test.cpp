// The audio interface's FIFO model, on a clock the test moves.
#include <gtest/gtest.h>

#include "hostos/audio_interface.h"
#include "hostos/callbacks.h"
#include "testkit/guest.h"

namespace {

struct HostAudio {
    std::vector<size_t> queued;  // sample counts handed to the host
    size_t frames_remaining = 0;
    std::vector<uint32_t> rates;
};
HostAudio* g_audio = nullptr;

class AudioInterfaceTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_audio = &host_;
        hostos::AudioCallbacks cb;
        cb.queue_samples = [](int16_t*, size_t n) { g_audio->queued.push_back(n); };
        cb.get_frames_remaining = [] { return g_audio->frames_remaining; };
        cb.set_frequency = [](uint32_t hz) { g_audio->rates.push_back(hz); };
        hostos::set_audio_callbacks(cb);
        hostos::reset_audio_interface_for_tests();
        hostos::set_ai_clock_for_tests([this] { return now_; });
    }
    void TearDown() override {
        hostos::set_ai_clock_for_tests(nullptr);
        hostos::reset_audio_interface_for_tests();
        hostos::reset_callbacks_for_tests();
        g_audio = nullptr;
        GameTest::TearDown();
    }
    // 2160 frames: 50 ms at the 43200 Hz the AI falls back to.
    static constexpr int32_t kBufferBytes = 2160 * 4;

    HostAudio host_;
    double now_ = 0;
};

TEST_F(AudioInterfaceTest, SecondBufferFollowsTheFirstAndAThirdReplacesThePending) {
    EXPECT_EQ(hostos::ai_set_next_buffer(rdram(), 0x80600000, kBufferBytes), 0);
    EXPECT_EQ(host_.rates, (std::vector<uint32_t>{43200}));  // no DAC rate programmed: fallback
    EXPECT_FALSE(hostos::ai_take_completion());
    now_ = 0.010;
    hostos::ai_set_next_buffer(rdram(), 0x80610000, kBufferBytes);      // pending
    hostos::ai_set_next_buffer(rdram(), 0x80620000, kBufferBytes / 2);  // replaces it
    EXPECT_EQ(host_.queued, (std::vector<size_t>{4320, 4320, 2160}));   // the host gets every buffer
    now_ = 0.049;
    EXPECT_FALSE(hostos::ai_take_completion());
    now_ = 0.051;
    EXPECT_TRUE(hostos::ai_take_completion());   // first done, third started at 50 ms
    EXPECT_FALSE(hostos::ai_take_completion());  // consumed
    now_ = 0.0749;
    EXPECT_FALSE(hostos::ai_take_completion());
    now_ = 0.0751;
    EXPECT_TRUE(hostos::ai_take_completion());  // 25 ms buffer ended
    now_ = 1.0;
    EXPECT_FALSE(hostos::ai_take_completion());  // nothing left playing
}

TEST_F(AudioInterfaceTest, TinyAndOversizedBuffersAreIgnored) {
    hostos::ai_set_next_buffer(rdram(), 0x80600000, 0);
    hostos::ai_set_next_buffer(rdram(), 0x80600000, 1);
    hostos::ai_set_next_buffer(rdram(), 0x80600000, 0x200001);
    hostos::ai_set_next_buffer(rdram(), 0x80600000, -4);
    EXPECT_TRUE(host_.queued.empty());
    EXPECT_FALSE(hostos::ai_take_completion());
}

TEST_F(AudioInterfaceTest, LengthReportsHostQueueBeyondTheHeadroom) {
    hostos::ai_set_frequency(48000);
    struct Case {
        size_t frames;
        uint32_t bytes;
    };
    // Headroom 30 ms at 48000 Hz = 1440 frames.
    for (const Case c : {Case{1000, 0}, Case{1440, 0}, Case{3000, 6240}}) {
        host_.frames_remaining = c.frames;
        EXPECT_EQ(hostos::ai_get_length(rdram()), c.bytes) << c.frames;
    }
}

TEST_F(AudioInterfaceTest, ProgrammedDacRateSetsTheOutputRate) {
    put32(0xA4500004, 1013);  // 48681812 / 1014 = 48009.7
    hostos::ai_set_next_buffer(rdram(), 0x80600000, kBufferBytes);
    EXPECT_EQ(host_.rates, (std::vector<uint32_t>{48010}));
    EXPECT_EQ(hostos::ai_output_rate(), 48010u);
}

}  // namespace
