// Pitch commands and pitch movement: transpose and fine tune, the vibrato
// with its delay and fade-in, the jitter, and the explicit, automatic and
// chasing glides, read from hand-written streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "voice_command_test.h"

namespace {
using namespace game::boot::audio;

class PitchTest : public audio_test::VoiceCommandTest {
protected:
    void SetUp() override {
        VoiceCommandTest::SetUp();
        select(3);
    }
    int32_t s32(uint32_t a) const { return static_cast<int32_t>(get32(a)); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }
    bool take_pitch_flag() {
        const bool set = (get8(v() + voice::update_flags) & voice::kUpdatePitch) != 0;
        put8(v() + voice::update_flags, 0);
        return set;
    }
};

TEST_F(PitchTest, TransposeAndFineTuneAreSignedSteps) {
    struct Case {
        uint32_t routine, field;
        uint8_t operand;
        int16_t value;
    };
    const Case cases[] = {
        {sym::seq_cmd_transpose, voice::transpose, 3, 0x300},
        {sym::seq_cmd_transpose, voice::transpose, 0xFE, -0x200},
        {sym::seq_cmd_fine_tune, voice::fine_tune, 0x10, 64},
        {sym::seq_cmd_fine_tune, voice::fine_tune, 0xF0, -64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        command(c.routine, {c.operand});
        EXPECT_EQ(s16(v() + c.field), c.value);
    }
}

TEST_F(PitchTest, VibratoCommandSplitsDelayRateAndDepth) {
    struct Case {
        const char* what;
        uint8_t d, r, m, old_fade;
        uint8_t delay, fade, step, rate;
        uint16_t fade_step;
    };
    const Case cases[] = {
        {"fade-in instead of a delay", 130, 31, 0x40, 0, 0, 30, 1, 248, 0x4000 / 30},
        {"delay keeps the stored fade", 40, 32, 0x10, 8, 40, 8, 2, 128, 0x0200},
        {"no fade leaves the fade step", 40, 64, 0x10, 0, 40, 0, 4, 128, 77},
        {"rate 100", 0, 100, 0x10, 0, 0, 0, 4, 200, 77},
        {"rate 128", 0, 128, 0x10, 0, 0, 0, 8, 128, 77},
        {"rate 254", 0, 254, 0x10, 0, 0, 0, 8, 254, 77},
        {"rate 255", 0, 255, 0x10, 0, 0, 0, 16, 255, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::vibrato_fade, c.old_fade);
        put16(v() + voice::vibrato_fade_step, 77);
        command(sym::seq_cmd_vibrato, {c.d, c.r, c.m});
        EXPECT_EQ(get8(v() + voice::vibrato_delay), c.delay);
        EXPECT_EQ(get8(v() + voice::vibrato_fade), c.fade);
        EXPECT_EQ(get8(v() + voice::vibrato_step), c.step);
        EXPECT_EQ(get8(v() + voice::vibrato_rate), c.rate);
        EXPECT_EQ(get16(v() + voice::vibrato_depth), c.m << 8);
        EXPECT_EQ(get16(v() + voice::vibrato_fade_step), c.fade_step);
    }
    put16(v() + voice::vibrato_depth, 0x1000);
    command(sym::seq_cmd_vibrato_fade, {4});
    EXPECT_EQ(get8(v() + voice::vibrato_fade), 4);
    EXPECT_EQ(get16(v() + voice::vibrato_fade_step), 0x400);
    command(sym::seq_cmd_vibrato_fade, {0});
    EXPECT_EQ(get8(v() + voice::vibrato_fade), 0);
    EXPECT_EQ(get16(v() + voice::vibrato_fade_step), 0x400);
}

TEST_F(PitchTest, VibratoWaitsFadesInAndFollowsTheSineTable) {
    for (uint32_t i = 0; i < 32; i++) put8(sym::seq_vibrato_sine + i, static_cast<uint8_t>(i * 4));
    // Delay 2, rate byte 128 (step 8, rate 128), depth 0x40, no fade.
    put8(v() + voice::vibrato_fade, 0);
    command(sym::seq_cmd_vibrato, {2, 128, 0x40});
    put8(v() + voice::vibrato_phase, 9);
    put16(v() + voice::vibrato_accum, 99);
    run_at(sym::seq_vibrato_note_start);
    EXPECT_EQ(get8(v() + voice::vibrato_phase), 0);
    EXPECT_EQ(get16(v() + voice::vibrato_accum), 0);
    EXPECT_EQ(get16(v() + voice::vibrato_level), 0x4000);
    // Two ticks of delay; a frame meanwhile does nothing.
    run_at(sym::seq_vibrato_tick);
    run_at(sym::seq_vibrato_advance);
    run_at(sym::seq_vibrato_tick);
    EXPECT_EQ(get16(v() + voice::vibrato_accum), 0);
    EXPECT_FALSE(take_pitch_flag());
    // Amplitude 0x4000 >> 7 = 128, shift 8; phases 32-63 are negated.
    std::vector<int16_t> offsets;
    for (int i = 0; i < 10; i++) {
        run_at(i % 2 == 0 ? sym::seq_vibrato_tick : sym::seq_vibrato_advance);
        EXPECT_EQ(take_pitch_flag(), i % 2 == 1) << i;
        if (i % 2 == 1) offsets.push_back(s16(v() + voice::vibrato_offset));
    }
    EXPECT_EQ(offsets, (std::vector<int16_t>{16, 32, 48, 0, -16}));
    // From level 0x8000: amplitude ((0x90 & 0x7F) + 2) = 18, shift 1.
    put16(v() + voice::vibrato_level, 0x9000);
    put8(v() + voice::vibrato_phase, 0);
    put16(v() + voice::vibrato_accum, 128);
    run_at(sym::seq_vibrato_advance);
    EXPECT_EQ(s16(v() + voice::vibrato_offset), 32 * 18 >> 1);

    // A fade-in of 3 ticks steps the level and lands on the depth.
    command(sym::seq_cmd_vibrato, {103, 128, 0x40});
    run_at(sym::seq_vibrato_note_start);
    EXPECT_EQ(get16(v() + voice::vibrato_level), 0);
    std::vector<uint16_t> levels;
    for (int i = 0; i < 4; i++) {
        run_at(sym::seq_vibrato_tick);
        levels.push_back(get16(v() + voice::vibrato_level));
    }
    EXPECT_EQ(levels, (std::vector<uint16_t>{0x1555, 0x2AAA, 0x4000, 0x4000}));
}

TEST_F(PitchTest, JitterPairsTableBytesUnderItsMask) {
    for (uint32_t i = 0; i < 128; i++) put8(sym::seq_random_table + i, static_cast<uint8_t>(i * 7 + 3));
    put16(v() + voice::jitter_offset, 0x1234);
    put8(v() + voice::jitter_pos, 5);
    command(sym::seq_cmd_jitter, {0x80, 0x0F, 0xF0});
    EXPECT_EQ(get8(v() + voice::jitter_rate), 0x80);
    EXPECT_EQ(get16(v() + voice::jitter_mask), 0x0FF0);
    EXPECT_EQ(get8(v() + voice::jitter_pos), 0);
    EXPECT_EQ(get16(v() + voice::jitter_offset), 0x1234);

    run_at(sym::seq_jitter_step);
    EXPECT_FALSE(take_pitch_flag());
    run_at(sym::seq_jitter_step);
    EXPECT_TRUE(take_pitch_flag());
    EXPECT_EQ(get16(v() + voice::jitter_offset), (3 + 10 * 256) & 0x0FF0);
    EXPECT_EQ(get8(v() + voice::jitter_pos), 1);
    // The position wraps at 128.
    put8(v() + voice::jitter_pos, 127);
    put16(v() + voice::jitter_mask, 0xFFFF);
    put16(v() + voice::jitter_accum, 0x80);
    run_at(sym::seq_jitter_step);
    EXPECT_EQ(get16(v() + voice::jitter_offset), ((127 * 7 + 3) & 0xFF) + 3 * 256);
    EXPECT_EQ(get8(v() + voice::jitter_pos), 0);

    command(sym::seq_cmd_jitter, {0, 0xFF, 0xFF});
    EXPECT_EQ(get16(v() + voice::jitter_offset), 0);
}

TEST_F(PitchTest, GlideSetupStepsPerDriverFrame) {
    struct Case {
        const char* what;
        uint8_t steps;
        uint16_t tempo;
        int32_t distance, step;
    };
    // 4 ticks at tempo 0x1000 last 4 x 65536 / 4096 + 1 = 65 driver frames.
    const Case cases[] = {
        {"up", 4, 0x1000, 3328, 51},
        {"down truncates", 4, 0x1000, -3328, -51},
        {"short up moves by 1", 4, 0x1000, 30, 1},
        {"short down moves by -1", 4, 0x1000, -100, -1},
        {"no distance", 4, 0x1000, 0, 1},
        {"longest", 255, 0x100, 65281 * 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::glide_steps, c.steps);
        put16(v() + voice::tempo, c.tempo);
        put32(v() + voice::pitch, 0x4000);
        put32(v() + voice::glide_target, static_cast<uint32_t>(0x4000 + c.distance));
        run_at(sym::seq_glide_setup);
        EXPECT_EQ(s32(v() + voice::glide_step), c.step);
    }
}

TEST_F(PitchTest, GlideAtTempoZeroIsReportedAndStandsStill) {
    put8(v() + voice::glide_steps, 4);
    put16(v() + voice::tempo, 0);
    put32(v() + voice::pitch, 0x4000);
    put32(v() + voice::glide_target, 0x5000);
    put32(v() + voice::glide_step, 99);
    testing::internal::CaptureStdout();
    run_at(sym::seq_glide_setup);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("break"), std::string::npos);
    EXPECT_EQ(s32(v() + voice::glide_step), 0);
}

TEST_F(PitchTest, LookaheadTakesOnlyAGlideAfterTheNote) {
    struct Case {
        const char* what;
        uint8_t first;
        uint32_t index;
        uint16_t auto_offset;
        bool taken;
    };
    const Case cases[] = {
        {"other byte stays unread", 0x90, 3, 0, false},
        {"glide on a sound voice", 0xE4, 3, 0, true},
        {"voice 16 skips it", 0xE4, 16, 0, false},
        {"automatic glide on skips it", 0xE4, 3, 0x200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.index);
        put8(v() + voice::note, 60);
        put32(v() + voice::pitch, 60 * 256 + 0x10);
        put16(v() + voice::tempo, 0x1000);
        put16(v() + voice::auto_glide_offset, c.auto_offset);
        put8(v() + voice::glide_mode, 1);
        put8(v() + voice::glide_steps, 0);
        put32(v() + voice::stream_pos, 0x1234);
        put_bytes(kStream, {c.first, 2, 4, 62});
        put32(sym::seq_read_ptr, kStream);
        run_at(sym::seq_glide_lookahead);
        const uint32_t end = c.first == 0xE4 ? kStream + 4 : kStream + 1;
        EXPECT_EQ(get32(sym::seq_read_ptr), end);
        EXPECT_EQ(get32(v() + voice::stream_pos), c.first == 0xE4 ? end : 0x1234);
        EXPECT_EQ(get8(v() + voice::glide_steps), c.taken ? 4 : 0);
        EXPECT_EQ(get8(v() + voice::glide_mode), c.taken ? 0 : 1);
        if (c.taken) {
            EXPECT_EQ(get8(v() + voice::glide_delay), 2);
            EXPECT_EQ(s32(v() + voice::glide_target), 62 * 256 + 0x10);
            EXPECT_EQ(s32(v() + voice::glide_step), 512 / 65);
        }
    }
}

TEST_F(PitchTest, GlideMovesAfterItsDelayAndEndsOnItsTarget) {
    // A distance of 16 over 2 ticks at tempo 0x1000 (33 frames): 1 per frame.
    put16(v() + voice::tempo, 0x1000);
    put32(v() + voice::pitch, 0x1000);
    put32(v() + voice::glide_target, 0x1010);
    put8(v() + voice::glide_steps, 2);
    put8(v() + voice::glide_delay, 1);
    run_at(sym::seq_glide_setup);
    struct Step {
        uint32_t routine;
        int32_t pitch;
        uint8_t steps;
        bool flag;
    };
    const Step steps[] = {
        {sym::seq_glide_frame, 0x1000, 2, false}, {sym::seq_glide_tick, 0x1000, 2, false},
        {sym::seq_glide_frame, 0x1001, 2, true},  {sym::seq_glide_frame, 0x1002, 2, true},
        {sym::seq_glide_tick, 0x1003, 1, true},   {sym::seq_glide_frame, 0x1004, 1, true},
        {sym::seq_glide_tick, 0x1010, 0, true},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        run_at(steps[i].routine);
        EXPECT_EQ(s32(v() + voice::pitch), steps[i].pitch);
        EXPECT_EQ(get8(v() + voice::glide_steps), steps[i].steps);
        EXPECT_EQ(take_pitch_flag(), steps[i].flag);
    }
}

TEST_F(PitchTest, AutomaticGlideStartsEachNoteFromItsOffset) {
    command(sym::seq_cmd_auto_glide, {1, 4, 0xFE});
    EXPECT_EQ(get8(v() + voice::auto_glide_delay), 1);
    EXPECT_EQ(get8(v() + voice::auto_glide_time), 4);
    EXPECT_EQ(s16(v() + voice::auto_glide_offset), -0x200);
    put8(v() + voice::glide_mode, 1);
    command(sym::seq_cmd_auto_glide, {1, 4, 2});
    EXPECT_EQ(get8(v() + voice::glide_mode), 0);

    put16(v() + voice::tempo, 0x1000);
    put32(v() + voice::pitch, 0x3000);
    run_at(sym::seq_auto_glide_note_start);
    EXPECT_EQ(s32(v() + voice::glide_target), 0x3000);
    EXPECT_EQ(s32(v() + voice::pitch), 0x2E00);
    EXPECT_EQ(get8(v() + voice::glide_delay), 1);
    EXPECT_EQ(get8(v() + voice::glide_steps), 4);
    EXPECT_EQ(s32(v() + voice::glide_step), 0x200 / 65);
}

TEST_F(PitchTest, ChaseGlideClosesAShareOfTheDistanceUntilItArrives) {
    command(sym::seq_cmd_chase_glide, {64});
    EXPECT_EQ(get8(v() + voice::glide_mode), 1);
    EXPECT_EQ(get16(v() + voice::auto_glide_offset), 64);
    struct Case {
        int32_t from, to;
        std::vector<int32_t> first;
    };
    const Case cases[] = {
        {0, 0x1000, {0x400, 0x300, 0x240}},
        {0x1000, 0, {-0x400, -0x300, -0x240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The glide step holds the previous note's pitch at the note start.
        put32(v() + voice::glide_step, static_cast<uint32_t>(c.from));
        put32(v() + voice::pitch, static_cast<uint32_t>(c.to));
        run_at(sym::seq_auto_glide_note_start);
        EXPECT_EQ(s32(v() + voice::pitch), c.from);
        EXPECT_EQ(s32(v() + voice::glide_target), c.to);
        EXPECT_EQ(get8(v() + voice::glide_steps), 1);
        std::vector<int32_t> moves;
        for (int i = 0; i < 100 && get8(v() + voice::glide_steps) != 0; i++) {
            const int32_t before = s32(v() + voice::pitch);
            run_at(i % 2 == 0 ? sym::seq_glide_tick : sym::seq_glide_frame);
            EXPECT_TRUE(take_pitch_flag());
            moves.push_back(s32(v() + voice::pitch) - before);
        }
        ASSERT_GE(moves.size(), 4u);
        EXPECT_EQ(std::vector<int32_t>(moves.begin(), moves.begin() + 3), c.first);
        EXPECT_EQ(std::abs(moves.back()), 1);
        EXPECT_EQ(s32(v() + voice::pitch), c.to);
        EXPECT_EQ(get8(v() + voice::glide_steps), 0);
    }
}

}  // namespace
