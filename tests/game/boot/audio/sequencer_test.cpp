// The sequencer's driver frame: global fade, fade-outs, stop list, tempo
// boost and duck; the voice loop with its delays, holds and stops; and the
// voice step's slides, tempo accumulator, voice fade, ramps and events.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

class SequencerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t f : {sym::seq_stop_all, sym::seq_stop_music, sym::seq_stop_list_done, sym::synth_stop_voice,
                           sym::seq_voice_apply_pan, sym::seq_voice_frame_update, sym::seq_voice_tick_update,
                           sym::seq_glide_lookahead, sym::seq_tempo_ramp_step, sym::seq_volume_ramp_step,
                           sym::seq_pan_ramp_step, sym::seq_jitter_step, sym::seq_voice_end})
            fake(f);
        // Each event lasts one tick.
        read_ = &fake(sym::seq_voice_read_event).does([this](uint8_t*, MipsContext*) {
            put8(get32(sym::seq_cur_voice) + voice::wait, 1);
        });
    }
    // A started voice as the start routine leaves it.
    void start(uint32_t i, uint32_t request) {
        const uint32_t v = voice_at(i);
        put32(v + voice::request, request);
        put16(v + voice::tempo, 0x8000);
        put16(v + voice::tick_accum, 128);
        put8(v + voice::wait, 1);
    }
    // One voice step of voice i on driver frame `frame`.
    void step(uint32_t i, uint32_t frame) {
        put16(sym::driver_frame_count, frame);
        put8(sym::seq_voice_index, i);
        put32(sym::seq_cur_voice, voice_at(i));
        run_at(sym::seq_voice_step);
    }
    void tick(uint32_t frame) {
        put16(sym::driver_frame_count, frame);
        run_at(sym::seq_tick);
    }
    // Records the index of each voice seq_tick steps.
    std::vector<uint32_t>& record_steps() {
        fake(sym::seq_voice_step).does([this](uint8_t*, MipsContext*) {
            stepped_.push_back(get8(sym::seq_voice_index));
        });
        return stepped_;
    }
    testkit::Fake* read_ = nullptr;
    std::vector<uint32_t> stepped_;
};

TEST_F(SequencerTest, GlobalFadeAndDuckEndOnTheirFinalLevels) {
    struct Case {
        uint32_t step_addr, level_addr;
        int8_t step;
        uint8_t from;
        unsigned frames;  // fourth frames until the step clears
        uint8_t before_end, end;
    };
    const Case cases[] = {
        {sym::seq_fade_step, sym::seq_fade_level, -4, 0, 33, 128, 127},
        {sym::seq_fade_step, sym::seq_fade_level, 4, 127, 33, 255, 0},
        {sym::seq_duck_step, sym::seq_duck_level, -4, 0, 20, 180, 176},
        {sym::seq_duck_step, sym::seq_duck_level, 4, 176, 20, 252, 0},
    };
    record_steps();
    for (const Case& c : cases) {
        put8(c.step_addr, static_cast<uint8_t>(c.step));
        put8(c.level_addr, c.from);
        tick(1);  // not a fourth frame
        EXPECT_EQ(get8(c.level_addr), c.from);
        for (unsigned f = 1; f < c.frames; f++) tick(4 * f);
        EXPECT_EQ(get8(c.level_addr), c.before_end) << int(c.step) << " from " << int(c.from);
        EXPECT_EQ(static_cast<int8_t>(get8(c.step_addr)), c.step);
        tick(0);
        EXPECT_EQ(get8(c.level_addr), c.end) << int(c.step) << " from " << int(c.from);
        EXPECT_EQ(get8(c.step_addr), 0);
    }
}

TEST_F(SequencerTest, FadeOutsCallTheirStopBelowTheFloorAndWaitForTheHold) {
    struct Case {
        uint32_t level, speed;
        uint32_t stop;
        bool with_index;
    };
    const Case cases[] = {
        {sym::seq_fadeout_level, sym::seq_fadeout_speed, sym::seq_stop_all, false},
        {sym::seq_music_fadeout_level, sym::seq_music_fadeout_speed, sym::seq_stop_music, false},
        {sym::seq_stop_list + 2, sym::seq_stop_list, sym::seq_stop_list_done, true},
    };
    record_steps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        put16(sym::seq_stop_list_ids, c.with_index ? 700 : 0);
        put16(c.level, 4100);
        put16(c.speed, 2);
        auto& stop = fake(c.stop);
        tick(0);
        EXPECT_EQ(get16(c.level), 4098);
        tick(2);  // not a fourth frame
        put8(sym::seq_music_hold, 1);
        tick(4);
        EXPECT_EQ(get16(c.level), 4098);
        EXPECT_EQ(stop.count(), 0u);
        put8(sym::seq_music_hold, 0);
        tick(8);
        ASSERT_EQ(stop.count(), 0u);
        tick(12);  // 4094: below the floor
        EXPECT_EQ(get16(c.level), 4094);
        ASSERT_EQ(stop.count(), 1u);
        if (c.with_index) {
            EXPECT_EQ(stop.call().a[0], 0u);
        }
        put16(c.level, 0);
        put16(sym::seq_stop_list_ids, 0);
    }
}

TEST_F(SequencerTest, TempoBoostGrowsOnEighthFramesAndSpeedsMusicOnly) {
    put8(sym::seq_tempo_boost_steps, 2);
    tick(4);
    EXPECT_EQ(get16(sym::seq_tempo_boost), 0);
    tick(8);
    tick(16);
    tick(24);
    EXPECT_EQ(get16(sym::seq_tempo_boost), 2);
    EXPECT_EQ(get8(sym::seq_tempo_boost_steps), 0);

    // Boost 3: a music voice at tempo 0x8000 gains 131 per frame, an effect 128.
    put16(sym::seq_tempo_boost, 3);
    start(0, 40);
    start(1, 0x1234);
    put8(voice_at(0) + voice::wait, 5);
    put8(voice_at(1) + voice::wait, 5);
    put16(voice_at(0) + voice::tick_accum, 0);
    put16(voice_at(1) + voice::tick_accum, 0);
    tick(1);
    EXPECT_EQ(get16(voice_at(0) + voice::tick_accum), 131);
    EXPECT_EQ(get16(voice_at(1) + voice::tick_accum), 128);
}

TEST_F(SequencerTest, VoiceLoopDelaysHoldsAndStops) {
    auto& steps = record_steps();
    start(2, 40);       // music
    start(3, 0x0300);   // effect
    start(17, 0x0400);  // effect, no synthesizer voice
    put8(voice_at(3) + voice::start_delay, 3);
    // A free voice still counts its stop down; a voice not sounding is not stopped.
    put8(voice_at(5) + voice::stopping, 2);
    put8(voice_at(5) + voice::sounding, 1);
    put8(voice_at(6) + voice::stopping, 1);
    put32(sym::synth_pointer, 0x80400000);
    auto& stop = fake(sym::synth_stop_voice);

    tick(1);
    EXPECT_EQ(steps, (std::vector<uint32_t>{2, 17}));
    EXPECT_EQ(stop.count(), 0u);
    tick(2);
    ASSERT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call().a[0], 0x80400000u);
    EXPECT_EQ(stop.call().a[1], sym::synth_voice_handles + 28 * 5);
    EXPECT_EQ(get8(voice_at(5) + voice::sounding), 0);
    EXPECT_EQ(get8(voice_at(6) + voice::stopping), 0);
    tick(3);
    EXPECT_EQ(steps, (std::vector<uint32_t>{2, 17, 2, 17, 2, 17}));

    // The fourth frame steps the delayed voice; the hold stops only music.
    put8(sym::seq_music_hold, 1);
    steps.clear();
    tick(5);
    EXPECT_EQ(steps, (std::vector<uint32_t>{3, 17}));
    EXPECT_EQ(get8(sym::seq_voice_index), 20);
    EXPECT_EQ(get32(sym::seq_cur_voice), voice_at(19));
}

TEST_F(SequencerTest, SoundListHoldClearedOnceVoice15LeavesTheHeldIds) {
    record_steps();
    struct Case {
        uint8_t hold;
        uint32_t id;
        uint8_t after;
    };
    for (const Case c : {Case{2, 1550, 2}, Case{2, 1542, 0}, Case{1, 0, 1}}) {
        put8(sym::sound_list_hold, c.hold);
        put32(voice_at(15) + voice::request, c.id);
        put8(voice_at(15) + voice::start_delay, 100);
        tick(1);
        EXPECT_EQ(get8(sym::sound_list_hold), c.after) << c.id;
    }
}

TEST_F(SequencerTest, TempoSetsTheTickRate) {
    struct Case {
        uint16_t tempo;
        unsigned frames;
        std::vector<unsigned> ticks;  // frames (1-based) that read an event
    };
    const Case cases[] = {
        {0x8000, 6, {1, 3, 5}},
        {0x0100, 400, {128, 384}},
    };
    for (const Case& c : cases) {
        start(4, 0x0300);
        put16(voice_at(4) + voice::tempo, c.tempo);
        std::vector<unsigned> seen;
        for (unsigned f = 1; f <= c.frames; f++) {
            const size_t before = read_->count();
            step(4, f);
            if (read_->count() != before) seen.push_back(f);
        }
        EXPECT_EQ(seen, c.ticks) << c.tempo;
    }
}

TEST_F(SequencerTest, FrameAndTickWorkByVoiceRange) {
    for (uint32_t i : {4u, 18u}) {
        start(i, 0x0300);
        const uint32_t v = voice_at(i);
        put8(v + voice::wait, 2);
        put8(v + voice::tempo_steps, 1);
        put8(v + voice::volume_steps, 1);
        put8(v + voice::pan_steps, 1);
        put8(v + voice::jitter_rate, 1);
    }
    // Voice 4: tick (wait 2 -> 1), frame, tick (event read).
    for (uint32_t f = 1; f <= 3; f++) step(4, f);
    EXPECT_EQ(call_log(),
              (std::vector<uint32_t>{sym::seq_voice_tick_update, sym::seq_tempo_ramp_step, sym::seq_volume_ramp_step,
                                     sym::seq_pan_ramp_step, sym::seq_jitter_step,         // first tick
                                     sym::seq_voice_frame_update, sym::seq_jitter_step,    // no tick
                                     sym::seq_voice_read_event, sym::seq_glide_lookahead,  // event
                                     sym::seq_tempo_ramp_step, sym::seq_volume_ramp_step, sym::seq_pan_ramp_step,
                                     sym::seq_jitter_step}));
    // Voice 18 only runs its stream.
    const size_t before = call_log().size();
    for (uint32_t f = 1; f <= 3; f++) step(18, f);
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + before, call_log().end()),
              (std::vector<uint32_t>{sym::seq_voice_read_event, sym::seq_glide_lookahead}));
}

TEST_F(SequencerTest, SlidesMoveEveryFourthFrameAndEndOnTheTarget) {
    put16(sym::seq_slide_steps + 0, 10);
    put16(sym::seq_slide_steps + 2, 20);
    put16(sym::seq_slide_steps + 4, 30);
    auto& apply_pan = fake(sym::seq_voice_apply_pan);
    start(7, 0x0300);
    const uint32_t v = voice_at(7);
    put16(v + voice::tempo, 0);  // no ticks
    put16(v + voice::slide_target + 0, 25);
    put16(v + voice::slide_target + 2, static_cast<uint16_t>(-45));
    put16(v + voice::slide_target + 4, 60);
    step(7, 1);  // not a fourth frame
    EXPECT_EQ(get16(v + voice::slide_value), 0);
    step(7, 4);
    EXPECT_EQ(get8(v + voice::update_flags), voice::kUpdatePitch | voice::kUpdateVolume);
    ASSERT_EQ(apply_pan.count(), 1u);
    EXPECT_EQ(apply_pan.call().a[0], 7u);
    for (uint32_t f = 8; f <= 16; f += 4) step(7, f);
    EXPECT_EQ(get16(v + voice::slide_value + 0), 25);
    EXPECT_EQ(static_cast<int16_t>(get16(v + voice::slide_value + 2)), -45);
    EXPECT_EQ(get16(v + voice::slide_value + 4), 60);
    EXPECT_EQ(apply_pan.count(), 2u);  // 30, 60, then no further change
}

TEST_F(SequencerTest, VoiceFadeEndsTheVoiceBelowSixteen) {
    auto& end = fake(sym::seq_voice_end);
    struct Case {
        uint8_t level, step;
        bool ends;
    };
    for (const Case c : {Case{20, 5, true}, Case{21, 5, false}, Case{3, 5, true}}) {
        start(1, 0x0300);
        const uint32_t v = voice_at(1);
        put8(v + voice::update_flags, 0);
        put8(v + voice::fade_level, c.level);
        put8(v + voice::fade_step, c.step);
        const size_t ends = end.count(), reads = read_->count();
        step(1, 1);
        EXPECT_EQ(end.count() - ends, c.ends ? 1u : 0u) << int(c.level);
        EXPECT_EQ(read_->count() - reads, c.ends ? 0u : 1u) << int(c.level);
        if (!c.ends) {
            EXPECT_EQ(get8(v + voice::fade_level), c.level - c.step);
            EXPECT_EQ(get8(v + voice::update_flags), voice::kUpdateVolume);
        }
    }
}

TEST_F(SequencerTest, RampsAddTheirDeltaThenLandOnTheFinalValue) {
    auto& apply_pan = fake(sym::seq_voice_apply_pan);
    start(2, 0x0300);
    const uint32_t v = voice_at(2);
    put16(v + voice::tempo, 0);
    for (uint32_t k = 0; k < 3; k++) {
        put8(v + voice::ramp_ticks + k, 3);
        put16(v + voice::ramp_delta + 2 * k, static_cast<uint16_t>(-10));
        put16(v + voice::ramp_final + 2 * k, 100);
    }
    std::vector<int16_t> seen;
    for (uint32_t f = 1; f <= 4; f++) {
        put16(v + voice::tick_accum, 256);  // a tick on every step
        step(2, 2 * f - 1);
        seen.push_back(static_cast<int16_t>(get16(v + voice::ramp_value + 2)));
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{-10, -20, 100, 100}));
    EXPECT_EQ(get8(v + voice::ramp_ticks), 0);
    EXPECT_EQ(get16(v + voice::ramp_value), 100);
    EXPECT_EQ(apply_pan.count(), 3u);
    EXPECT_EQ(get8(v + voice::update_flags), voice::kUpdatePitch | voice::kUpdateVolume);
}

}  // namespace
