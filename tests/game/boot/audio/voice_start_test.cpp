// Sound start: the voice choice, effect starts with their priorities, the
// song requests with the delayed load into a song buffer, and the voice
// records that a start request fills.
#include <gtest/gtest.h>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

constexpr uint32_t kStream = 0x80500000;
constexpr uint32_t kSlot1Buffer = 0x801B8600;  // the first 4 KB buffer after the 8 KB one

class VoiceStartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fx_ = &fake(sym::synth_set_voice_fx_send);
        silence_ = &fake(sym::synth_set_voice_volume);
    }
    uint32_t pick(uint32_t kind) {
        args({kind});
        run_at(sym::seq_pick_voice);
        return static_cast<uint32_t>(ctx()->r2);
    }
    void effect(uint32_t id, uint8_t priority, uint8_t selector, uint32_t stream) {
        const uint32_t e = sym::seq_effect_table_b + (id - 1588) * 8;
        put8(e, 0xE0 | priority);  // bits 5-7 are not the priority
        put8(e + 1, static_cast<uint8_t>(selector << 4 | 0x0F));
        put32(e + 4, stream);
    }
    void song(uint32_t id, uint8_t count, uint8_t bank, uint8_t slot, uint8_t first) {
        const uint32_t e = sym::seq_song_table + 4 * id;
        put8(e, count);
        put8(e + 1, bank);
        put8(e + 2, slot);
        put8(e + 3, first);
    }
    uint32_t request_of(uint32_t i) const { return get32(voice_at(i) + voice::request); }
    testkit::Fake* fx_ = nullptr;
    testkit::Fake* silence_ = nullptr;
};

TEST_F(VoiceStartTest, PickVoiceTakesTheLowestPriorityOfTheClass) {
    EXPECT_EQ(pick(0), 19u);  // all equal: the highest index
    EXPECT_EQ(pick(1), 15u);
    EXPECT_EQ(pick(2), 6u);  // all pairs free: the last pair tested
    for (uint32_t i = 5; i < 20; ++i) put8(voice_at(i) + voice::priority, 20);
    put8(voice_at(17) + voice::priority, 3);
    put8(voice_at(18) + voice::priority, 3);
    put8(voice_at(9) + voice::priority, 4);
    put8(voice_at(10) + voice::priority, 10);
    put8(voice_at(11) + voice::priority, 2);
    EXPECT_EQ(pick(0x100), 18u);  // class from the low byte only; the tie to the higher index
    EXPECT_EQ(pick(1), 11u);
    EXPECT_EQ(pick(7), 10u);  // pair (10, 11) at 10 beats the pairs at 20
    put8(voice_at(8) + voice::priority, 4);
    EXPECT_EQ(pick(7), 8u);  // pair (8, 9) at 4
    for (uint32_t i = 6; i < 16; ++i) put8(voice_at(i) + voice::priority, 255);
    EXPECT_EQ(pick(7), 6u);  // 255 still ties the starting best
}

TEST_F(VoiceStartTest, EffectStartChoosesItsVoiceAndRespectsPriority) {
    effect(1600, 10, 0, kStream);
    for (uint32_t i = 16; i < 20; ++i) put8(voice_at(i) + voice::priority, 11);
    put8(voice_at(17) + voice::priority, 10);
    put32(sym::seq_current_request, 0x20400000u | 1600);
    run_at(sym::seq_start_effect);
    ASSERT_EQ(request_of(17), 0x20400000u | 1600);
    EXPECT_EQ(get8(voice_at(17) + voice::priority), 10);
    EXPECT_EQ(get32(voice_at(17) + voice::stream_pos), kStream);
    EXPECT_EQ(get8(sym::seq_start_request + start_request::count), 1);
    EXPECT_EQ(get32(sym::seq_start_request + start_request::streams), sym::seq_stream_list);

    // The same id again reuses its voice, even when another has a lower priority.
    put8(voice_at(19) + voice::priority, 0);
    put32(voice_at(17) + voice::stream_pos, 0);
    run_at(sym::seq_start_effect);
    EXPECT_EQ(get32(voice_at(17) + voice::stream_pos), kStream);
    EXPECT_EQ(request_of(19), 0u);

    struct Case {
        uint32_t id;
        uint8_t priority, selector, held;  // `held`: the priority of the voice the selector names
        bool starts;
    };
    const Case cases[] = {
        {1650, 10, 3, 11, false},  // below the voice's priority
        {1651, 10, 3, 10, true},   // equal takes it
        {1652, 31, 4, 30, true},   // selector 4: voice 19
        {1653, 31, 5, 0, false},   // selector 5 names no voice
    };
    for (const Case& c : cases) {
        effect(c.id, c.priority, c.selector, kStream + c.id);
        const uint32_t v = 15 + c.selector;
        if (v < 20) {
            put32(voice_at(v) + voice::request, 0);
            put8(voice_at(v) + voice::priority, c.held);
        }
        put32(sym::seq_current_request, c.id);
        run_at(sym::seq_start_effect);
        if (v < 20) EXPECT_EQ(request_of(v) == c.id, c.starts) << c.id;
    }
    for (uint32_t i = 0; i < 20; ++i) EXPECT_NE(request_of(i), 1653u) << i;

    // Ids past the table are ignored.
    put32(sym::seq_current_request, 1743);
    auto& start = fake(sym::seq_start_voices);
    run_at(sym::seq_start_effect);
    EXPECT_EQ(start.count(), 0u);
}

TEST_F(VoiceStartTest, StartVoicesFillsTheRecords) {
    const uint32_t r = sym::seq_start_request;
    put8(r + start_request::count, 3);
    put8(r + start_request::first_voice, 14);
    put8(r + start_request::priority, 30);
    put8(r + start_request::bank, 2);
    put8(r + start_request::delay, 6);
    put8(r + start_request::slot, 0);
    put32(r + start_request::streams, sym::seq_stream_list);
    for (uint32_t i = 0; i < 3; ++i) put32(sym::seq_stream_list + 4 * i, kStream + 0x10 * i);
    for (uint32_t k = 0; k < 3; ++k) put16(r + start_request::slide_init + 2 * k, 0x100 + k);
    put8(sym::seq_effect_mix, 5);
    put8(sym::seq_effect_mix + 1, 9);
    put32(sym::seq_current_request, 0x41);
    put16(sym::seq_stop_list_ids, 0x41);
    put16(sym::seq_stop_list + 2, 0x8000);
    for (uint32_t i : {14u, 15u, 16u}) {
        const uint32_t v = voice_at(i);
        put8(v + voice::sounding, 1);
        put8(v + voice::stopping, 7);
        put8(v + voice::fx_send, 5);
        for (uint32_t off = voice::tempo_steps; off < voice::kSize; ++off) put8(v + off, 0xAA);
    }
    put8(voice_at(15) + voice::fx_send, 1);
    args({1});  // keeps the slides
    run_at(sym::seq_start_voices);

    ASSERT_EQ(fx_->count(), 1u);  // only voice 15 had another send
    EXPECT_EQ(fx_->call().a[1], sym::synth_voice_handles + 28 * 15);
    EXPECT_EQ(fx_->call().a[2], 5u);
    EXPECT_EQ(silence_->count(), 0u);  // music in slot 0 keeps its old notes
    EXPECT_EQ(get8(voice_at(14) + voice::stopping), 7);
    EXPECT_EQ(get8(voice_at(16) + voice::sounding), 0);
    EXPECT_EQ(get8(voice_at(16) + voice::stopping), 0);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t v = voice_at(14 + i);
        EXPECT_EQ(get32(v + voice::request), 0x41u);
        EXPECT_EQ(get8(v + voice::priority), 30);
        EXPECT_EQ(get8(v + voice::start_delay), 6);
        EXPECT_EQ(get8(v + voice::bank), 2);
        EXPECT_EQ(get32(v + voice::stream_pos), kStream + 0x10 * i);
        EXPECT_EQ(get16(v + voice::tempo), 0x8000);
        EXPECT_EQ(get16(v + voice::tick_accum), 128);
        EXPECT_EQ(get8(v + voice::wait), 1);
        EXPECT_EQ(get8(v + voice::gate), 1);
        EXPECT_EQ(get8(v + voice::slot), 0);
        for (uint32_t off : {29u,  46u,  48u,  50u,  52u,  56u,  64u,  66u,  71u,  88u,  91u,  125u, 138u,
                             146u, 154u, 158u, 184u, 186u, 187u, 189u, 190u, 198u, 202u, 210u, 212u})
            EXPECT_EQ(get8(v + off), 0) << i << " at " << off;
        EXPECT_EQ(get16(v + voice::tune), 0xAAAA);  // the instrument's
        EXPECT_EQ(get16(v + voice::vibrato_offset), 0xAAAA);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(get16(v + voice::slide_target + 2 * k), 0x100 + k);
            EXPECT_EQ(get16(v + voice::slide_value + 2 * k), 0x100 + k);
        }
    }
    EXPECT_EQ(get16(sym::seq_stop_list_ids), 0);  // started again: no longer faded out
    EXPECT_EQ(get16(sym::seq_stop_list + 2), 0);

    // An effect (or music in another slot) silences a sounding voice it takes;
    // argument 0 clears the slides.
    put8(r + start_request::count, 1);
    put8(r + start_request::first_voice, 3);
    put8(voice_at(3) + voice::sounding, 1);
    put32(sym::seq_current_request, 0x80000000u | 700);
    put16(sym::seq_stop_list_ids, 701);
    args({0});
    run_at(sym::seq_start_voices);
    ASSERT_EQ(silence_->count(), 1u);
    EXPECT_EQ(silence_->call().a[2], 0u);
    EXPECT_EQ(silence_->call().a[3], 5000u);
    EXPECT_EQ(get8(voice_at(3) + voice::stopping), 2);
    EXPECT_EQ(get8(voice_at(3) + voice::fx_send), 9);
    EXPECT_EQ(get16(voice_at(3) + voice::slide_value), 0);
    EXPECT_EQ(get16(r + start_request::slide_init + 4), 0);
    EXPECT_EQ(get16(sym::seq_stop_list_ids), 701);
}

TEST_F(VoiceStartTest, MainSongRestartsFromItsBufferOrLoadsFirst) {
    song(40, 2, 3, 0, 0);
    put16(sym::seq_song_buffer, 4);
    put16(sym::seq_song_buffer + 2, 0x20);
    auto& music = fake(sym::seq_stop_music);
    auto& all = fake(sym::seq_stop_all);
    auto& unpack = fake(sym::decode_stream);
    put8(sym::seq_loaded_song, 40);
    put32(sym::seq_current_request, 0x7F000000u | 40);
    run_at(sym::seq_request_song);
    EXPECT_EQ(music.count(), 1u);
    EXPECT_EQ(unpack.count(), 0u);
    EXPECT_EQ(get16(sym::seq_pending_song), 0);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(request_of(i), 40u);  // the bare id
        EXPECT_EQ(get8(voice_at(i) + voice::start_delay), 6);
        EXPECT_EQ(get8(voice_at(i) + voice::bank), 3);
    }
    EXPECT_EQ(get32(voice_at(0) + voice::stream_pos), sym::seq_song_buffer + 4);
    EXPECT_EQ(get32(voice_at(1) + voice::stream_pos), sym::seq_song_buffer + 0x20);

    // Another song during the full fade-out: the full stop, then a load after four frames.
    song(41, 1, 0, 1, 0);
    put32(sym::seq_song_rom_start + 4 * (41 - 16), 0x00123400);
    put32(sym::seq_song_rom_end + 4 * (41 - 16), 0x00123A80);
    put16(kSlot1Buffer, 2);
    put16(sym::seq_fadeout_level, 0x9000);
    put32(sym::seq_current_request, 41);
    run_at(sym::seq_request_song);
    EXPECT_EQ(all.count(), 1u);
    EXPECT_EQ(get16(sym::seq_pending_song), 41);
    EXPECT_EQ(get8(sym::seq_load_countdown), 4);
    for (int frame = 1; frame <= 3; ++frame) {
        run_at(sym::seq_song_load_step);
        EXPECT_EQ(unpack.count(), 0u) << frame;
    }
    put8(sym::cart_busy_flag, 1);
    run_at(sym::seq_song_load_step);
    EXPECT_EQ(get8(sym::seq_load_countdown), 1);  // the engine's load first
    put8(sym::cart_busy_flag, 0);
    run_at(sym::seq_song_load_step);
    ASSERT_EQ(unpack.count(), 1u);
    EXPECT_EQ(unpack.call().a[0], 0x00123400u);
    EXPECT_EQ(unpack.call().a[1], kSlot1Buffer);
    EXPECT_EQ(unpack.call().a[2], 0x680u);
    EXPECT_EQ(get8(sym::seq_loaded_song), 41);
    EXPECT_EQ(get16(sym::seq_pending_song), 0);
    EXPECT_EQ(request_of(0), 41u);
    EXPECT_EQ(get8(voice_at(0) + voice::start_delay), 5);
    EXPECT_EQ(get8(voice_at(0) + voice::slot), 1);
    EXPECT_EQ(get32(voice_at(0) + voice::stream_pos), kSlot1Buffer + 2);
}

TEST_F(VoiceStartTest, SecondarySongsGroupAndIgnoredIds) {
    auto& release = fake(sym::seq_release_slot);
    song(60, 2, 0, 2, 9);
    put32(voice_at(9) + voice::request, 0x10000000u | 60);
    put32(sym::seq_current_request, 60);
    run_at(sym::seq_request_song);
    EXPECT_EQ(release.count(), 0u);  // already playing
    EXPECT_EQ(get16(sym::seq_pending_song), 0);
    put32(voice_at(9) + voice::request, 61);
    run_at(sym::seq_request_song);
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.call().a[0], 2u);
    EXPECT_EQ(get16(sym::seq_pending_song), 60);
    EXPECT_EQ(get8(sym::seq_load_countdown), 4);

    const uint32_t list = 0x80510000;
    put8(sym::seq_song_group, 2);
    put8(sym::seq_song_group + 1, 4);
    put32(sym::seq_song_group + 4, list);
    put32(list, kStream);
    put32(list + 4, kStream + 8);
    put32(sym::seq_current_request, 0x55000000u | 192);
    run_at(sym::seq_request_song);
    EXPECT_EQ(request_of(1), 0x55000000u | 192);
    EXPECT_EQ(get8(voice_at(1) + voice::priority), 30);
    EXPECT_EQ(get8(voice_at(1) + voice::start_delay), 6);
    EXPECT_EQ(get8(voice_at(1) + voice::bank), 4);
    EXPECT_EQ(get32(voice_at(1) + voice::stream_pos), kStream + 8);

    auto& music = fake(sym::seq_stop_music);
    auto& start = fake(sym::seq_start_voices);
    for (uint32_t id : {15u, 147u, 191u, 193u, 255u}) {
        put16(sym::seq_pending_song, 0);
        put32(sym::seq_current_request, id);
        run_at(sym::seq_request_song);
        EXPECT_EQ(get16(sym::seq_pending_song), 0) << id;
    }
    EXPECT_EQ(music.count() + start.count() + release.count(), 1u);
}

}  // namespace
