// The sound request calls and their consumer on the audio thread: posting
// order, the cap, duplicates, control requests, the sound list, and the
// driver tick's start-up delay and order of work.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

class SoundRequestTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    std::vector<uint32_t> queued() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < get8(sym::sound_request_count); i++)
            out.push_back(get32(sym::sound_request_queue + 4 * i));
        return out;
    }
};

TEST_F(SoundRequestTest, RequestsQueueInOrderUpToEightWithoutDuplicates) {
    call(sym::sound_play, {0x10300});  // ids are taken modulo 0x10000
    call(sym::sound_play_pan, {5, 127});
    call(sym::func_80020744_21344, {5});  // the same id again: dropped
    call(sym::sound_play_priority, {6, 3});
    call(sym::sound_queue_post, {7, 128, 0});  // a pan of 128 is dropped
    call(sym::sound_queue_post, {8, 127, 3});
    call(sym::sound_play, {0});  // id 0 is never queued
    EXPECT_EQ(queued(), (std::vector<uint32_t>{0x0300, 0x007F0005, 0x03000006, 7, 0x037F0008}));
    for (uint32_t id = 9; id < 14; id++) call(sym::sound_play, {id});
    EXPECT_EQ(queued().size(), 8u);
    EXPECT_EQ(queued().back(), 11u);  // the ninth and later are dropped
    EXPECT_EQ(get8(sym::sound_queue_busy), 0);
    EXPECT_EQ(get8(sym::sound_list_hold), 0);
    put8(sym::sound_request_count, 0);
    call(sym::sound_play, {1543});
    EXPECT_EQ(get8(sym::sound_list_hold), 1);
}

TEST_F(SoundRequestTest, ControlRequestsAndTheirChecks) {
    call(sym::sound_control_post, {900, 1, 0xFFF9});  // -7
    call(sym::sound_control_post, {900, 1, 20});      // no duplicate test
    call(sym::sound_control_post, {900, 3, 1});       // kind 3: ignored
    call(sym::sound_control_post, {0, 0, 1});         // id 0: ignored
    ASSERT_EQ(get8(sym::sound_control_count), 2);
    EXPECT_EQ(get_bytes(sym::sound_control_queue, 5), (std::vector<uint8_t>{0x03, 0x84, 0xFF, 0xF9, 1}));
    EXPECT_EQ(get16(sym::sound_control_queue + 6 + 2), 20);
    for (uint32_t i = 0; i < 8; i++) call(sym::sound_control_post, {901, 0, i});
    EXPECT_EQ(get8(sym::sound_control_count), 8);
}

TEST_F(SoundRequestTest, ControlValueScalesAndClampsPerVoice) {
    put16(sym::sound_control_limits + 0, static_cast<uint16_t>(-1000));
    put16(sym::sound_control_limits + 2, 560);
    put16(sym::sound_control_limits + 4, static_cast<uint16_t>(-600));
    put16(sym::sound_control_limits + 6, 600);
    struct Case {
        uint32_t kind;
        int16_t value;
        uint8_t scale, base;
        int16_t want;
    };
    const Case cases[] = {
        {0, 100, 5, 2, 560},  // 100 x 5 / 10 + 2 x 256 = 562, clamped to 560
        {0, 100, 0, 2, 100},  // no scale: the value itself
        {1, -7, 3, 4, 2},     // -21 / 10 = -2 toward zero, plus 4
        {1, -900, 0, 0, -600},
    };
    for (const Case& c : cases) {
        put32(voice_at(3) + voice::request, 0x00400384);  // id 900 with a pan
        put32(voice_at(9) + voice::request, 900);
        put8(voice_at(3) + voice::control_scale + c.kind, c.scale);
        put8(voice_at(3) + voice::control_base + (c.kind == 0 ? 0 : c.kind), c.base);
        put16(voice_at(3) + voice::slide_target + 2 * c.kind, 0x1111);
        put8(sym::sound_control_count, 0);
        call(sym::sound_control_post, {900, c.kind, static_cast<uint16_t>(c.value)});
        call(sym::sound_control_apply, {0});
        EXPECT_EQ(static_cast<int16_t>(get16(voice_at(3) + voice::slide_target + 2 * c.kind)), c.want) << c.value;
        put8(voice_at(3) + voice::control_scale + c.kind, 0);
    }
    // Every voice that plays the id changes; others do not.
    EXPECT_EQ(static_cast<int16_t>(get16(voice_at(9) + voice::slide_target + 2)), -600);
    EXPECT_EQ(get16(voice_at(4) + voice::slide_target + 2), 0);
}

TEST_F(SoundRequestTest, SoundListWaitsBlanksAndSteps) {
    call(sym::sound_list_add, {700, 0});  // below 768: ignored
    call(sym::sound_list_add, {800, 1000});
    call(sym::sound_list_add_id, {801});
    call(sym::sound_list_add_id, {802});
    call(sym::sound_list_add_id, {800});  // three waiting: queued again
    call(sym::sound_list_add_id, {801});  // four waiting: the earlier 801 is blanked
    EXPECT_EQ(get8(sym::sound_list_count), 5);
    EXPECT_EQ(
        get_bytes(sym::sound_list_entries, 20),
        (std::vector<uint8_t>{0x03, 0x20, 0, 200, 0, 0, 0, 0, 0x03, 0x22, 0, 0, 0x03, 0x20, 0, 0, 0x03, 0x21, 0, 0}));
    EXPECT_EQ(call(sym::sound_list_busy, {0}), 5u);

    std::vector<uint32_t> started;
    fake(sym::sound_effect_start).does([&](uint8_t*, MipsContext*) {
        started.push_back(get32(sym::seq_current_request));
    });
    put16(sym::sound_list_entries + 2, 1);  // the head waits one step
    for (int i = 0; i < 7; i++) call(sym::sound_list_step);
    EXPECT_EQ(started, (std::vector<uint32_t>{800, 802, 800, 801}));  // the blank only advances
    EXPECT_EQ(get8(sym::sound_list_count), 0);
    EXPECT_EQ(get8(sym::sound_list_pos), 5);
    // A hold stops the list.
    call(sym::sound_list_add_id, {900});
    put8(sym::sound_list_hold, 2);
    call(sym::sound_list_step);
    EXPECT_EQ(call(sym::sound_list_remaining, {0}), 1u);
    EXPECT_EQ(call(sym::sound_list_busy, {0}), 3u);
}

TEST_F(SoundRequestTest, ChannelSongsWaitForTheirSlot) {
    put8(sym::seq_song_table + 4 * 40 + 2, 2);
    put8(sym::seq_song_table + 4 * 41 + 2, 0);
    put8(sym::seq_song_table + 4 * 42 + 2, 9);  // out of range: as slot 0
    call(sym::sound_play_channel, {40});
    EXPECT_EQ(get8(sym::sound_channel_pending + 1), 40);
    EXPECT_EQ(get8(sym::sound_channel_song + 1), 40);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(call(sym::sound_channel_query, {2}), 0u);  // nothing plays it yet
    put32(voice_at(7) + voice::request, 40);
    EXPECT_EQ(call(sym::sound_channel_query, {2}), 40u);
    call(sym::sound_play_channel, {41});
    call(sym::sound_play_channel, {42});
    EXPECT_EQ(get8(sym::sound_channel_pending + 1), 0);
    EXPECT_EQ(queued(), (std::vector<uint32_t>{41, 42}));
    EXPECT_EQ(get8(sym::sound_queue_busy), 0);
}

TEST_F(SoundRequestTest, Queries) {
    put32(voice_at(0) + voice::request, 0x00000021);
    put32(voice_at(5) + voice::request, 0x037F0384);
    put16(voice_at(5) + voice::sent_volume, 0);
    EXPECT_EQ(call(sym::sound_is_playing, {900}), 1u);  // playing at volume 0 still answers non-zero
    put16(voice_at(5) + voice::sent_volume, 300);
    EXPECT_EQ(call(sym::sound_is_playing, {900}), 300u);
    EXPECT_EQ(call(sym::sound_is_playing, {0x8384}), 0u);
    EXPECT_EQ(call(sym::sound_channel_query, {0}), 0x21u);
    EXPECT_EQ(call(sym::sound_fade_status), 0xFFFFFFFFu);
    put16(sym::seq_fadeout_level, 40);
    EXPECT_EQ(call(sym::sound_fade_status), 40u);
    call(sym::sound_fx_mix_set, {0, 30});
    EXPECT_EQ(get8(sym::seq_effect_mix), 20);
    EXPECT_EQ(get8(sym::seq_effect_mix + 1), 0);
    call(sym::sound_fx_mix_set, {1, 7});
    EXPECT_EQ(get8(sym::seq_effect_mix + 1), 7);
    call(sym::sound_fx_mix_reset);
    EXPECT_EQ(get16(sym::seq_effect_mix), 0);
}

class DriverTickTest : public SoundRequestTest {
protected:
    void SetUp() override {
        SoundRequestTest::SetUp();
        put32(sym::synth_pointer, sym::synth_globals);
        for (uint32_t i = 0; i < 15; i++) put32(sym::sound_action_table + 4 * i, sym::seq_stop_all);
        for (uint32_t f :
             {sym::audio_voices_setup, sym::seq_song_load_step, sym::seq_request_song, sym::seq_stop_slot_song,
              sym::sound_spawn_events, sym::func_800213DC_21FDC, sym::sound_effect_start, sym::seq_stop_sound,
              sym::seq_stop_all, sym::seq_tick, sym::synth_add_client}) {
            fakes_.push_back(&fake(f).does([this, f](uint8_t*, MipsContext*) {
                log_.push_back({f, get32(sym::seq_current_request)});
            }));
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> log_;
    std::vector<testkit::Fake*> fakes_;
};

TEST_F(DriverTickTest, StartUpDelayThenRequestsInPostingOrder) {
    call(sym::audio_client_register, {sym::audio_client});
    EXPECT_EQ(get32(sym::audio_client + client::handler), sym::audio_tick);
    EXPECT_EQ(get32(sym::audio_client + client::data), sym::audio_client);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, sym::synth_add_client);
    log_.clear();
    call(sym::sound_play, {0x8385});
    call(sym::sound_play, {3});
    call(sym::sound_play, {40});
    call(sym::sound_play, {900});
    for (int frame = 1; frame <= 8; frame++) EXPECT_EQ(call(sym::audio_tick, {sym::audio_client}), 5000u);
    ASSERT_EQ(log_.size(), 1u);  // only the voices' set-up, in the first frame
    EXPECT_EQ(log_[0].first, sym::audio_voices_setup);
    log_.clear();
    call(sym::audio_tick, {sym::audio_client});
    using Log = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(log_, (Log{{sym::seq_stop_sound, 0x8385},
                         {sym::seq_stop_all, 3},
                         {sym::seq_request_song, 40},
                         {sym::sound_effect_start, 900},
                         {sym::seq_tick, 900}}));
    EXPECT_EQ(get8(sym::sound_request_count), 0);
    EXPECT_EQ(get16(sym::driver_frame_count), 1);
}

TEST_F(DriverTickTest, OneSlotPerFrameAndNeverDuringASongLoad) {
    put8(sym::audio_start_countdown, 0);
    put8(sym::sound_channel_switch + 0, 0xF1);
    put8(sym::sound_channel_switch + 2, 50);
    put16(sym::seq_pending_song, 12);
    put8(sym::seq_random_event_count, 1);
    put8(sym::seq_event_count, 2);
    put8(sym::sound_queue_busy, 255);  // a game thread is editing the queues
    call(sym::sound_queue_post, {900, 0, 0});
    put8(sym::sound_queue_busy, 255);
    call(sym::audio_tick);
    using Log = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(log_, (Log{{sym::seq_song_load_step, 0},
                         {sym::sound_spawn_events, 0},
                         {sym::func_800213DC_21FDC, 0},
                         {sym::seq_tick, 0}}));
    put16(sym::seq_pending_song, 0);
    put8(sym::seq_random_event_count, 0);
    put8(sym::seq_event_count, 0);
    put8(sym::sound_queue_busy, 0);
    log_.clear();
    call(sym::audio_tick);
    call(sym::audio_tick);
    ASSERT_GE(log_.size(), 5u);
    EXPECT_EQ(log_[0].first, sym::seq_stop_slot_song);
    EXPECT_EQ(fakes_[3]->call().a[0], 1u);  // slot 1 first
    EXPECT_EQ(log_[1], std::make_pair(sym::sound_effect_start, 900u));
    EXPECT_EQ(log_[3], std::make_pair(sym::seq_request_song, 50u));
    EXPECT_EQ(get8(sym::sound_channel_switch + 2), 0);
}

TEST_F(DriverTickTest, VoicesSetUpSilentOnTheFirstSoundOfBankZero) {
    load_registered_functions();
    fake(sym::seq_stop_all);
    auto& alloc = fake(sym::synth_alloc_voice);
    auto& start = fake(sym::synth_start_voice_params).records_stack(4);
    fake(sym::synth_get_effect_ref).returns(0x80123450);
    put32(sym::audio_bank_files, 0x80600000);
    put32(0x80600000 + 4, 0x80600100);   // bank
    put32(0x80600100 + 12, 0x80600200);  // instrument 0
    put32(0x80600200 + 16, 0x80600300);  // its first sound
    put32(0x80600300 + 8, 0x80600400);   // its wave table
    call(sym::audio_voices_setup);
    ASSERT_EQ(alloc.count(), 16u);
    ASSERT_EQ(start.count(), 16u);
    for (uint32_t i = 0; i < 16; i++) {
        EXPECT_EQ(alloc.call(i).a[1], sym::synth_voice_handles + 28 * i);
        EXPECT_EQ(start.call(i).a[2], 0x80600400u);
        EXPECT_EQ(start.call(i).a[3], 0x3F800000u);
        EXPECT_EQ(start.call(i).stack, (std::vector<uint32_t>{0, 64, 0, 0}));
        EXPECT_EQ(get32(voice_at(i) + voice::wave_table), 0x80600400u);
        EXPECT_EQ(get8(voice_at(i) + voice::sounding), 1);
        EXPECT_EQ(getf(voice_at(i) + voice::sent_pitch), 1.0f);
    }
    EXPECT_EQ(get32(sym::synth_effect_ref), 0x80123450u);
}

}  // namespace
