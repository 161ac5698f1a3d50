// Sound-effect start and its voice choice by priority, random events with
// their variation offsets, and the fade, stop and ramp events of sequences.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;
namespace sr = game::boot::audio::start_request;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

constexpr uint32_t kGroups = 0x80600000;  // effect definitions, 0x800 bytes per group of 256 ids

class EffectStartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t g = 0; g < 7; g++) put32(sym::audio_effect_groups + 4 * g, kGroups + 0x800 * g);
        pick_ = &fake(sym::seq_pick_voice).returns(14);
        start_ = &fake(sym::seq_start_voices);
        effect_ = &fake(sym::seq_start_effect);
    }
    void define(uint32_t id, uint8_t d0, uint8_t d1, uint32_t streams) {
        const uint32_t d = kGroups + 0x800 * (id >> 8) + 8 * (id & 0xFF);
        put8(d, d0);
        put8(d + 1, d1);
        put32(d + 4, streams);
    }
    void request(uint32_t word, uint32_t mode = 0) {
        put32(sym::seq_current_request, word);
        args({mode});
        run_at(sym::sound_effect_start);
    }
    void hold(uint32_t v, uint32_t id, uint8_t priority) {
        put32(voice_at(v) + voice::request, id);
        put8(voice_at(v) + voice::priority, priority);
    }
    testkit::Fake* pick_ = nullptr;
    testkit::Fake* start_ = nullptr;
    testkit::Fake* effect_ = nullptr;
};

TEST_F(EffectStartTest, PairEffectTakesTheLowestPairAndReusesItsOwn) {
    define(700, (1 << 5) | 5, 0x03, 0x80700000);  // two voices, priority 5, bank 3
    for (uint32_t v = 0; v < 14; v++) hold(v, 300 + v, 10);
    request(700, 1);
    EXPECT_EQ(pick_->call().a[0], 2u);  // the pair class
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 1u);
    const uint32_t r = sym::seq_start_request;
    EXPECT_EQ(get_bytes(r, 6), (std::vector<uint8_t>{2, 14, 5, 3, 6, 0}));
    EXPECT_EQ(get32(r + sr::streams), 0x80700000u);

    // Again while it plays: its own pair, without a pick; a louder sound on
    // either voice refuses it.
    hold(14, 700, 5);
    hold(15, 700, 5);
    pick_->returns(4);
    request(700);
    EXPECT_EQ(pick_->count(), 1u);
    EXPECT_EQ(start_->count(), 2u);
    EXPECT_EQ(get8(r + sr::first_voice), 14);
    hold(15, 900, 6);
    request(700);
    EXPECT_EQ(start_->count(), 2u);
}

TEST_F(EffectStartTest, SingleEffectRefusedBelowTheVoicesPriority) {
    define(1000, 3, 0x00, 0x80710000);
    for (uint32_t v = 5; v < 16; v++) hold(v, 400, 4);
    pick_->returns(9);
    request(1000);
    EXPECT_EQ(pick_->call().a[0], 1u);
    EXPECT_EQ(start_->count(), 0u);
    hold(9, 400, 3);  // equal priority wins
    request(0x00200000 | 1000);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(get8(sym::seq_start_request + sr::count), 1);
    EXPECT_EQ(get8(sym::seq_start_request + sr::first_voice), 9);
    EXPECT_EQ(get32(sym::seq_start_request + sr::streams), sym::seq_stream_list);
    EXPECT_EQ(get32(sym::seq_stream_list), 0x80710000u);
}

TEST_F(EffectStartTest, FixedVoicesHoldsAndLargeIds) {
    define(1550, 7, 0x42, 0x80720000);  // first voice 4, bank 2
    hold(4, 0, 7);
    request(1550);
    EXPECT_EQ(pick_->count(), 0u);
    EXPECT_EQ(get8(sym::seq_start_request + sr::first_voice), 4);
    EXPECT_EQ(get8(sym::sound_list_hold), 2);
    request(1588);
    EXPECT_EQ(effect_->count(), 1u);
    // A definition running past the last voice starts only the voices that exist.
    define(600, (3 << 5) | 1, 0x20 | 0xF0, 0x80730000);  // four voices from voice 15
    request(600);
    EXPECT_EQ(get8(sym::seq_start_request + sr::count), 4);
    define(601, (7 << 5) | 1, 0xF0, 0x80730000);  // eight voices from voice 15
    request(601);
    EXPECT_EQ(get8(sym::seq_start_request + sr::count), 5);
}

TEST_F(EffectStartTest, RandomEventOffsets) {
    struct Case {
        uint16_t value;
        uint8_t pitch, volume, pan;
        int16_t want[3];
    };
    const Case cases[] = {
        {0x0007, 2, 50, 50, {0, 0, 0}},            // negated zeros stay 0
        {0xFFF8, 2, 0, 0, {511, 0, 0}},            // 8191 halves down to 511
        {0xFFFF, 2, 100, 40, {-511, -63, -31}},    // 255 -> 127 -> 63; 127 -> 63 -> 31
        {0xFFF8, 0x80, 0, 0, {0, 0, 0}},           // a negative pitch limit gives no offset
        {0x1240, 1, 255, 127, {146, 0x49, 0x09}},  // 584 -> 292 -> 146
    };
    auto& start = fake(sym::sound_effect_start);
    for (const Case& c : cases) {
        put8(sym::seq_random_event_count, 1);
        put16(sym::seq_random_events, c.value);
        put32(sym::seq_random_events + 4, 0x80740000);
        put16(sym::seq_random_events + 8, 0x0340);
        put16(0x80740000, 0x0385);
        put8(0x80740002, c.pitch);
        put8(0x80740003, c.volume);
        put8(0x80740004, c.pan);
        run_at(sym::sound_spawn_events);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(static_cast<int16_t>(get16(sym::seq_start_request + sr::slide_init + 2 * k)), c.want[k])
                << std::hex << c.value << " offset " << k;
        }
        EXPECT_EQ(get32(sym::seq_current_request), 0x03400385u);
        EXPECT_EQ(start.calls().back().a[0], 1u);
    }
    // Served last to first; an id without bits 8-14 starts nothing.
    put8(sym::seq_random_event_count, 2);
    put32(sym::seq_random_events + 4, 0x80740010);
    put32(sym::seq_random_events + 12 + 4, 0x80740000);
    put16(0x80740010, 0x0030);
    const size_t before = start.count();
    run_at(sym::sound_spawn_events);
    EXPECT_EQ(start.count(), before + 1);
    EXPECT_EQ(get32(sym::seq_current_request) & 0xFFFF, 0x0030u);
    EXPECT_EQ(get8(sym::seq_random_event_count), 0);
}

TEST_F(EffectStartTest, FadeStopAndRampEvents) {
    auto post = [this](uint32_t i, uint16_t id, uint8_t kind, uint8_t steps, int16_t target) {
        const uint32_t e = sym::seq_events + 6 * i;
        put16(e, id);
        put8(e + 2, kind);
        put8(e + 3, steps);
        put16(e + 4, static_cast<uint16_t>(target));
    };
    hold(0, 0x21, 30);
    hold(3, 900, 5);
    hold(17, 900, 5);
    put16(voice_at(3) + voice::ramp_value + 2, 0);
    auto& release = fake(sym::seq_voice_release);
    auto& music = fake(sym::seq_stop_music);
    post(0, 900, 3, 4, -10);  // served last
    post(1, 900, 1, 2, 0);    // served first
    post(2, 900, 7, 1, 0);    // unknown kind: consumed
    put8(sym::seq_event_count, 3);
    run_at(sym::func_800213DC_21FDC);
    EXPECT_EQ(get8(voice_at(3) + voice::fade_level), 255);
    EXPECT_EQ(get8(voice_at(3) + voice::fade_step), 128);
    EXPECT_EQ(get8(voice_at(17) + voice::fade_step), 128);
    EXPECT_EQ(get8(voice_at(0) + voice::fade_level), 0);
    EXPECT_EQ(static_cast<int16_t>(get16(voice_at(3) + voice::ramp_delta + 2)), -2);  // toward zero
    EXPECT_EQ(get8(voice_at(3) + voice::ramp_ticks + 1), 4);
    EXPECT_EQ(static_cast<int16_t>(get16(voice_at(3) + voice::ramp_final + 2)), -10);
    EXPECT_EQ(get8(sym::seq_event_count), 0);

    struct Fade {
        uint8_t steps, step;
    };
    for (const Fade f : {Fade{1, 1}, Fade{255, 1}, Fade{3, 85}}) {
        post(0, 900, 1, f.steps, 0);
        put8(sym::seq_event_count, 1);
        run_at(sym::func_800213DC_21FDC);
        EXPECT_EQ(get8(voice_at(3) + voice::fade_step), f.step) << int(f.steps);
    }
    // No steps: effects are released, the main music stopped.
    post(0, 900, 1, 0, 0);
    post(1, 0x21, 1, 0, 0);
    post(2, 0x22, 1, 0, 0);
    put8(sym::seq_event_count, 3);
    run_at(sym::func_800213DC_21FDC);
    EXPECT_EQ(music.count(), 1u);
    ASSERT_EQ(release.count(), 2u);
    EXPECT_EQ(release.call(0).a[0], 3u);
    EXPECT_EQ(release.call(1).a[0], 17u);
    // A ramp with no steps sets the value at once; a voice at the target is left alone.
    post(0, 900, 4, 0, 0x4000);
    put8(sym::seq_event_count, 1);
    run_at(sym::func_800213DC_21FDC);
    EXPECT_EQ(get16(voice_at(3) + voice::ramp_value + 4), 0x4000);
    EXPECT_EQ(get8(voice_at(3) + voice::ramp_ticks + 2), 0);
}

}  // namespace
