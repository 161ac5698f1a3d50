// The arithmetic of the sound path: the rate correction and drop limit, the
// resampler, and the volume and output modes.
#include <gtest/gtest.h>

#include <vector>

#include "audio_fixture.h"

namespace {

using audio_test::AudioTest;

TEST(AudioQueueArithmetic, RateStepAndDropLimit) {
    struct Step {
        uint32_t queued_bytes;
        double step;
    };
    // 48 kHz, target 50 ms (2400 frames), strength 0.03.
    const Step steps[] = {{14400, 1.015}, {24000, 1.03}, {0, 0.97}, {9600, 1.0}, {4800, 0.985}, {1000000, 1.03}};
    for (const Step& s : steps) {
        EXPECT_DOUBLE_EQ(qv::audio_rate_step(s.queued_bytes, 48000, 50, 0.03), s.step) << s.queued_bytes;
    }
    EXPECT_EQ(qv::audio_rate_step(123456, 48000, 0, 0.03), 1.0);  // no target, no correction

    EXPECT_EQ(qv::audio_drop_limit(48000, 150), 28800u);
    EXPECT_EQ(qv::audio_drop_limit(44100, 150), 26460u);
    EXPECT_EQ(qv::audio_drop_limit(48000, 0.01), 1u);  // truncated
    // A negative limit compares as a huge unsigned one: nothing is dropped.
    EXPECT_EQ(qv::audio_drop_limit(48000, -1), static_cast<uint32_t>(-192));
    EXPECT_EQ(qv::audio_drop_limit(48000, 1e300), 0x7FFFFFFFu);
}

std::vector<int16_t> ramp(size_t frames) {
    std::vector<int16_t> v(2 * frames);
    for (size_t i = 0; i < frames; i++) {
        v[2 * i] = static_cast<int16_t>(10 * i + 1);
        v[2 * i + 1] = static_cast<int16_t>(-10 * static_cast<int>(i) - 2);
    }
    return v;
}

TEST(AudioResampler, StepOneDelaysByOneFrame) {
    qv::AudioResampler r;
    const auto in = ramp(5);
    ASSERT_EQ(r.run(in.data(), 5, 1.0), 5u);
    const std::vector<int16_t> expected = {0, 0, 1, -2, 11, -12, 21, -22, 31, -32};
    EXPECT_EQ(std::vector<int16_t>(r.output().begin(), r.output().begin() + 10), expected);
    // The last frame is carried into the next call.
    const int16_t next[2] = {100, 100};
    ASSERT_EQ(r.run(next, 1, 1.0), 1u);
    EXPECT_EQ(r.output()[0], 41);
    EXPECT_EQ(r.output()[1], -42);
}

TEST(AudioResampler, InterpolatesAndRoundsHalfAwayFromZero) {
    qv::AudioResampler r;
    const int16_t in[] = {3, -3, 32767, -32768};
    // Phases 0, 0.5 on the first frame; 0, 0.5 on the second.
    ASSERT_EQ(r.run(in, 2, 0.5), 4u);
    const std::vector<int16_t> expected = {0, 0, 2, -2, 3, -3, 16385, -16386};
    EXPECT_EQ(std::vector<int16_t>(r.output().begin(), r.output().begin() + 8), expected);
}

TEST(AudioResampler, BufferLengthsFollowTheStepAndCarriedPhase) {
    struct Case {
        double step;
        size_t low, high;
    };
    const Case cases[] = {{0.97, 1649, 1650}, {1.03, 1553, 1554}};
    const auto in = ramp(1600);
    for (const Case& c : cases) {
        qv::AudioResampler r;
        size_t total = 0;
        for (int call = 0; call < 40; call++) {
            const size_t n = r.run(in.data(), 1600, c.step);
            EXPECT_GE(n, c.low) << c.step;
            EXPECT_LE(n, c.high) << c.step;
            total += n;
        }
        // Over many buffers the phase carries the fraction: no frame is lost.
        EXPECT_NEAR(static_cast<double>(total), 40 * 1600 / c.step, 1.0) << c.step;
    }
}

class AudioEffectsTest : public AudioTest {};

TEST_F(AudioEffectsTest, VolumeAndMonoPerFrame) {
    struct Case {
        int volume;
        const char* output;
        std::vector<int16_t> in, out;
    };
    const Case cases[] = {
        {100, "estereo", {-3, 5, 32767, -32768}, {-3, 5, 32767, -32768}},
        {50, "estereo", {-3, 3, 32767, -32768}, {-1, 1, 16383, -16384}},
        {0, "estereo", {1234, -1234}, {0, 0}},
        {100, "mono", {30000, 30000, 32767, -32768, 101, 0}, {30000, 30000, 0, 0, 50, 50}},
        {50, "mono", {100, 300, -7, -8}, {100, 100, -3, -3}},
        {100, "estereo", {7}, {7}},  // less than a frame
    };
    for (const Case& c : cases) {
        qv::audio_set_volume(c.volume);
        qv::audio_set_output(c.output);
        std::vector<int16_t> v = c.in;
        qv::apply_audio_effects(v.data(), v.size());
        EXPECT_EQ(v, c.out) << c.volume << " " << c.output;
    }
}

TEST_F(AudioEffectsTest, CrossfeedFeedsTheOtherChannelAcrossBuffers) {
    qv::audio_set_output("auriculares");
    // A constant left channel at full scale, the right silent.
    std::vector<int16_t> block(2 * 100);
    for (size_t f = 0; f < 100; f++) block[2 * f] = 32767;
    std::vector<int16_t> last;
    for (int i = 0; i < 3; i++) {
        last = block;
        qv::apply_audio_effects(last.data(), last.size());
        EXPECT_EQ(last[0], 32767);
    }
    // The filters run on from buffer to buffer: the right channel has settled
    // at 0.35 of the left.
    EXPECT_NEAR(last[last.size() - 1], 11468, 1);
    EXPECT_EQ(last[last.size() - 2], 32767);

    // Both channels full: the sums saturate instead of wrapping.
    for (int16_t value : {int16_t{32767}, int16_t{-32768}}) {
        std::vector<int16_t> full(2 * 200, value);
        qv::apply_audio_effects(full.data(), full.size());
        EXPECT_EQ(full[full.size() - 2], value);
        EXPECT_EQ(full[full.size() - 1], value);
    }
}

}  // namespace
