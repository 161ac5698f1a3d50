// Stops and the global level commands: voice and slot release, the music and
// full stops, the stop list's fade-out of one sound, and the request commands
// for the fade, the duck, the fade-outs and the tempo boost.
#include <gtest/gtest.h>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

class StopsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        silence_ = &fake(sym::synth_set_voice_volume);
    }
    void hold(uint32_t i, uint32_t request, uint8_t slot = 0, bool sounding = true) {
        put32(voice_at(i) + voice::request, request);
        put8(voice_at(i) + voice::priority, 20);
        put8(voice_at(i) + voice::slot, slot);
        put8(voice_at(i) + voice::sounding, sounding ? 1 : 0);
        put16(voice_at(i) + voice::sent_volume, 0x1234);
    }
    bool busy(uint32_t i) const { return get32(voice_at(i) + voice::request) != 0; }
    testkit::Fake* silence_ = nullptr;
};

TEST_F(StopsTest, VoiceReleaseSilencesOnlySoundingSequencerVoices) {
    hold(3, 0x21);
    hold(4, 0x21, 0, false);
    hold(17, 900);
    for (uint32_t i : {3u, 4u, 17u}) {
        args({i});
        run_at(sym::seq_voice_release);
        EXPECT_EQ(get32(sym::seq_cur_voice), voice_at(i));
        EXPECT_FALSE(busy(i));
        EXPECT_EQ(get8(voice_at(i) + voice::priority), 0);
    }
    EXPECT_EQ(get8(voice_at(3) + voice::stopping), 2);
    EXPECT_EQ(get16(voice_at(3) + voice::sent_volume), 0);
    EXPECT_EQ(get8(voice_at(4) + voice::stopping), 0);
    EXPECT_EQ(get8(voice_at(17) + voice::stopping), 0);  // voices 16-19 have no synthesizer voice
    ASSERT_EQ(silence_->count(), 1u);
    EXPECT_EQ(silence_->call().a[1], sym::synth_voice_handles + 28 * 3);
    EXPECT_EQ(silence_->call().a[2], 0u);
    EXPECT_EQ(silence_->call().a[3], 5000u);
}

TEST_F(StopsTest, SlotReleaseAndMusicStopTakeOnlyMusicVoices) {
    hold(0, 0x0F, 1);     // id below 16: not music
    hold(1, 0x10, 1);     // music, slot 1
    hold(2, 0xFF, 2);     // music, slot 2
    hold(5, 0x120, 1);    // effect
    hold(16, 0x8040, 1);  // music with bit 15 of the word set
    args({0x101});        // low byte: slot 1
    run_at(sym::seq_release_slot);
    EXPECT_TRUE(busy(0));
    EXPECT_FALSE(busy(1));
    EXPECT_TRUE(busy(2));
    EXPECT_TRUE(busy(5));
    EXPECT_FALSE(busy(16));

    put8(sym::sound_channel_switch + 2, 0xF1);
    put16(sym::seq_pending_song, 30);
    put8(sym::seq_load_countdown, 3);
    put16(sym::seq_music_fadeout_level, 0x9000);
    put16(sym::seq_tempo_boost, 7);
    put8(sym::seq_tempo_boost_steps, 3);
    put8(sym::seq_duck_level, 100);
    put8(sym::seq_duck_step, 4);
    put8(sym::seq_fade_step, 0xFC);
    put8(sym::seq_fade_level, 60);
    put16(sym::seq_fadeout_level, 0x8000);
    run_at(sym::seq_stop_music);
    EXPECT_TRUE(busy(0));
    EXPECT_FALSE(busy(2));
    EXPECT_TRUE(busy(5));
    for (uint32_t a : {sym::sound_channel_switch + 2, sym::seq_load_countdown, sym::seq_tempo_boost_steps,
                       sym::seq_duck_level, sym::seq_duck_step, sym::seq_fade_step, sym::seq_fade_level})
        EXPECT_EQ(get8(a), 0) << std::hex << a;
    for (uint32_t a : {sym::seq_pending_song, sym::seq_music_fadeout_level, sym::seq_tempo_boost})
        EXPECT_EQ(get16(a), 0) << std::hex << a;
    EXPECT_EQ(get16(sym::seq_fadeout_level), 0x8000);  // the full fade-out is the full stop's
}

TEST_F(StopsTest, StopListTakesOneSoundAndReleasesItsVoices) {
    struct Case {
        uint16_t held, asked;
        uint16_t id_after, level_after;
    };
    for (const Case c : {Case{0, 900, 900, 0xFFFF}, Case{900, 900, 900, 0x5000}, Case{901, 900, 901, 0x5000}}) {
        put16(sym::seq_stop_list_ids, c.held);
        put16(sym::seq_stop_list + 2, c.held ? 0x5000 : 0);
        put16(sym::seq_stop_list, c.held ? 77 : 0);
        put32(sym::seq_current_request, 0x40118000u | c.asked);  // pan, scale and the stop bit are dropped
        run_at(sym::seq_stop_sound);
        EXPECT_EQ(get32(sym::seq_current_request), c.asked);
        EXPECT_EQ(get16(sym::seq_stop_list_ids), c.id_after) << c.held;
        EXPECT_EQ(get16(sym::seq_stop_list + 2), c.level_after) << c.held;
        EXPECT_EQ(get16(sym::seq_stop_list), c.held ? 77 : 1024) << c.held;
    }

    hold(3, 0x40000000u | 901);
    hold(17, 901);
    hold(4, 900);
    args({0x10000});  // low 16 bits: entry 0
    run_at(sym::seq_stop_list_done);
    EXPECT_FALSE(busy(3));
    EXPECT_FALSE(busy(17));
    EXPECT_TRUE(busy(4));
    EXPECT_EQ(get16(sym::seq_stop_list_ids), 0);
    EXPECT_EQ(get16(sym::seq_stop_list + 2), 0);
}

TEST_F(StopsTest, SlotSongStopFadesTheFirstMusicVoiceOfTheSlot) {
    hold(1, 0x120, 2);  // effect in slot 2: skipped
    hold(4, 0x33, 1);
    hold(6, 0x0800034, 2);
    hold(7, 0x35, 2);
    args({0x302});
    run_at(sym::seq_stop_slot_song);
    EXPECT_EQ(get16(sym::seq_stop_list_ids), 0x34);
    EXPECT_EQ(get16(sym::seq_stop_list + 2), 0xFFFF);

    put16(sym::seq_stop_list_ids, 0);
    put32(sym::seq_current_request, 5);
    args({3});
    run_at(sym::seq_stop_slot_song);
    EXPECT_EQ(get16(sym::seq_stop_list_ids), 0);
    EXPECT_EQ(get32(sym::seq_current_request), 5u);
}

TEST_F(StopsTest, StopAllKeepsTheFadeOutSoundsOnlyDuringTheFullFadeOut) {
    const uint32_t kept[] = {286, 290, 293, 298, 531, 532};
    for (const bool fading : {false, true}) {
        for (uint32_t i = 0; i < 6; ++i) hold(i, kept[i]);
        hold(6, 287);
        hold(7, 0x21);
        hold(18, 1600);
        for (uint32_t a :
             {sym::seq_random_event_count, sym::seq_event_count, sym::sound_list_count, sym::sound_list_pos,
              sym::sound_list_hold, sym::sound_control_count, sym::seq_effect_mix, sym::seq_effect_mix + 1})
            put8(a, 3);
        put16(sym::seq_stop_list_ids, 287);
        put16(sym::seq_stop_list + 2, 0x7000);
        put16(sym::seq_fadeout_level, fading ? 0x9000 : 0);
        run_at(sym::seq_stop_all);
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(busy(i), fading) << kept[i];
            if (fading) EXPECT_EQ(get32(voice_at(i) + voice::request), kept[i]);
        }
        for (uint32_t i : {6u, 7u, 18u}) EXPECT_FALSE(busy(i)) << i;
        for (uint32_t a :
             {sym::seq_random_event_count, sym::seq_event_count, sym::sound_list_count, sym::sound_list_pos,
              sym::sound_list_hold, sym::sound_control_count, sym::seq_effect_mix, sym::seq_effect_mix + 1})
            EXPECT_EQ(get8(a), 0) << std::hex << a;
        EXPECT_EQ(get16(sym::seq_stop_list_ids), 0);
        EXPECT_EQ(get16(sym::seq_stop_list + 2), 0);
        EXPECT_EQ(get16(sym::seq_fadeout_level), 0);
    }
}

TEST_F(StopsTest, LevelCommands) {
    struct Case {
        uint32_t fn;
        uint32_t level_addr, level;  // the guarding level (byte)
        uint32_t step_addr, step_before, step_after;
    };
    const Case cases[] = {
        {sym::seq_fade_down, sym::seq_fade_level, 200, sym::seq_fade_step, 4, 0xFC},  // turns a fade up around
        {sym::seq_fade_down, sym::seq_fade_level, 127, sym::seq_fade_step, 0, 0},
        {sym::seq_fade_up, sym::seq_fade_level, 127, sym::seq_fade_step, 0xFC, 4},
        {sym::seq_fade_up, sym::seq_fade_level, 0, sym::seq_fade_step, 0, 0},
        {sym::seq_music_duck, sym::seq_duck_level, 0, sym::seq_duck_step, 0, 0xFC},
        {sym::seq_music_duck, sym::seq_duck_level, 176, sym::seq_duck_step, 0, 0},
        {sym::seq_music_unduck, sym::seq_duck_level, 176, sym::seq_duck_step, 0, 4},
        {sym::seq_music_unduck, sym::seq_duck_level, 0, sym::seq_duck_step, 0, 0},
    };
    for (const Case& c : cases) {
        put8(c.level_addr, c.level);
        put8(c.step_addr, c.step_before);
        run_at(c.fn);
        EXPECT_EQ(get8(c.step_addr), c.step_after) << std::hex << c.fn << " " << c.level;
        EXPECT_EQ(get8(c.level_addr), c.level);
    }

    for (const uint32_t boost : {0u, 255u, 256u}) {
        put16(sym::seq_tempo_boost, boost);
        put8(sym::seq_tempo_boost_steps, 0);
        run_at(sym::seq_tempo_boost_start);
        EXPECT_EQ(get8(sym::seq_tempo_boost_steps), boost < 256 ? 16 : 0) << boost;
    }
    put8(sym::seq_tempo_boost_steps, 9);
    run_at(sym::seq_tempo_boost_reset);
    EXPECT_EQ(get16(sym::seq_tempo_boost), 0);
    EXPECT_EQ(get8(sym::seq_tempo_boost_steps), 0);
}

TEST_F(StopsTest, FadeOutStartPicksTheFullOrTheMusicFadeOut) {
    put16(sym::fadeout_speed_table + 2 * 10, 300);
    put16(sym::fadeout_speed_table + 2 * 12, 800);
    put32(sym::seq_current_request, 12);
    run_at(sym::seq_fadeout_start);
    EXPECT_EQ(get16(sym::seq_music_fadeout_level), 0xFFFF);
    EXPECT_EQ(get16(sym::seq_music_fadeout_speed), 800);
    EXPECT_EQ(get16(sym::seq_fadeout_level), 0);

    put32(sym::seq_current_request, 10);
    put16(sym::seq_fadeout_level, 0x6000);  // already running: keeps its level
    run_at(sym::seq_fadeout_start);
    EXPECT_EQ(get16(sym::seq_fadeout_level), 0x6000);
    EXPECT_EQ(get16(sym::seq_fadeout_speed), 300);
}

TEST_F(StopsTest, FadeOutAllDuringAFullFadeOutTakes151StepsOfFourFrames) {
    put16(sym::seq_fadeout_level, 0xFFFF);
    put16(sym::seq_fadeout_speed, 2000);
    run_at(sym::seq_fadeout_all);
    EXPECT_EQ(get16(sym::seq_fadeout_level), 0xFFFF);
    EXPECT_EQ(get16(sym::seq_fadeout_speed), 409);

    auto& stop = fake(sym::seq_stop_all);
    uint32_t frames = 0;
    while (stop.count() == 0 && frames < 1000) {
        put16(sym::driver_frame_count, frames);
        run_at(sym::seq_tick);
        ++frames;
    }
    EXPECT_EQ(frames, 4u * 150 + 1);  // the 151st step, taken on frame 600
}

}  // namespace
