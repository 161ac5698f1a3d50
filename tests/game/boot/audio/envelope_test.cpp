// Voice volume from velocity, volume, envelope, slide, ramp and fades, the
// ramp time sent with it, and the envelope's phases.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

constexpr uint32_t kIndex = 3;
const uint32_t kVoice = sym::seq_voice + voice::kSize * kIndex;

class EnvelopeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::synth_pointer, 0x80400000);
        put8(sym::seq_voice_index, kIndex);
        put32(sym::seq_cur_voice, kVoice);
        send_ = &fake(sym::synth_set_voice_volume);
        put32(kVoice + voice::request, 0x300);
        put16(kVoice + voice::env_level, 256);
        put16(kVoice + voice::sent_volume, 0x1234);
    }
    void volume(uint8_t velocity, uint16_t vol) {
        put8(kVoice + voice::velocity, velocity);
        put16(kVoice + voice::volume, vol);
    }
    // Runs the volume routine and answers {volume, time in microseconds} sent.
    std::pair<int32_t, uint32_t> apply() {
        const size_t before = send_->count();
        run_at(sym::seq_voice_apply_volume);
        EXPECT_EQ(send_->count(), before + 1);
        if (send_->count() == before) return {-1, 0};
        return {static_cast<int32_t>(send_->calls().back().a[2]), send_->calls().back().a[3]};
    }
    testkit::Fake* send_ = nullptr;
};

TEST_F(EnvelopeTest, VolumeFromVelocityEnvelopeSlideAndRamp) {
    struct Case {
        const char* what;
        uint8_t velocity;
        uint16_t vol, level;
        int16_t loop_velocity, slide, ramp;
        int32_t sent;
    };
    const Case cases[] = {
        {"plain", 100, 0x0200, 256, 0, 0, 0, 200},
        {"full", 127, 0xFFFF, 256, 0, 0, 0, 0x7EFF},
        {"saturates", 127, 0xFFFF, 256, 2, 0, 0, 0x7FFF},
        {"negative velocity", 10, 0x0200, 256, -20, 0, 0, 0},
        {"envelope", 100, 0x0200, 128, 0, 0, 0, 100},
        {"slide", 100, 0x0200, 256, 0, 128, 0, 300},
        {"slide saturates", 127, 0xFFFF, 256, 0, 10, 0, 0x7FFF},
        {"ramp", 100, 0x0200, 256, 0, 0, -8192, 100},
        {"ramp silences", 100, 0x0200, 256, 0, 0, -16384, 0},
        {"ramp toward zero", 100, 0x0200, 256, 0, 0, -63, 200},
    };
    for (const Case& c : cases) {
        volume(c.velocity, c.vol);
        put16(kVoice + voice::env_level, c.level);
        put16(kVoice + voice::loop_velocity, static_cast<uint16_t>(c.loop_velocity));
        put16(kVoice + voice::slide_value + 2, static_cast<uint16_t>(c.slide));
        put16(kVoice + voice::ramp_value + 2, static_cast<uint16_t>(c.ramp));
        put16(kVoice + voice::sent_volume, 0x5555);
        put8(kVoice + voice::update_flags, 3);
        EXPECT_EQ(apply().first, c.sent) << c.what;
        EXPECT_EQ(get8(kVoice + voice::update_flags), voice::kUpdatePitch) << c.what;
    }
}

TEST_F(EnvelopeTest, SendsOnlyChangesWithTheSegmentTime) {
    volume(100, 0x0200);
    put16(kVoice + voice::env_time, 7);
    EXPECT_EQ(apply(), (std::pair<int32_t, uint32_t>{200, 35000}));
    EXPECT_EQ(get16(kVoice + voice::sent_time), 7);
    const size_t sent = send_->count();
    run_at(sym::seq_voice_apply_volume);
    EXPECT_EQ(send_->count(), sent);
    put16(kVoice + voice::env_time, 6);
    EXPECT_EQ(apply(), (std::pair<int32_t, uint32_t>{200, 30000}));
}

TEST_F(EnvelopeTest, FadesScaleVolumeAndTimeExceptForExemptSounds) {
    struct Global {
        uint32_t addr;
        uint16_t value;
        bool wide;
    };
    struct Case {
        const char* what;
        uint32_t request;
        uint8_t phase;
        uint16_t env_time;
        std::vector<Global> set;
        int32_t sent;
        uint32_t time;  // frames
    };
    const Case cases[] = {
        {"voice fade", 0x300, 2, 100, {}, 100, 50},  // fade_level 128 below
        {"full fade-out",
         0x300,
         2,
         600,
         {{sym::seq_fadeout_level, 0x8000, true}, {sym::seq_fadeout_speed, 0x0100, true}},
         100,
         3 * 0x80 * 2},
        {"full fade-out exempt", 290, 2, 600, {{sym::seq_fadeout_level, 0x8000, true}}, 200, 600},
        {"music fade-out", 40, 1, 600, {{sym::seq_music_fadeout_level, 0x4000, true}}, 50, 600},
        {"music fade-out spares effects", 0x300, 1, 600, {{sym::seq_music_fadeout_level, 0x4000, true}}, 200, 600},
        {"duck falling", 40, 2, 600, {{sym::seq_duck_level, 200, false}, {sym::seq_duck_step, 0xFC, false}}, 156, 800},
        {"duck rising", 40, 2, 600, {{sym::seq_duck_level, 200, false}, {sym::seq_duck_step, 4, false}}, 156, 600},
        {"global fade", 0x301, 3, 100, {{sym::seq_fade_level, 128, false}, {sym::seq_fade_step, 0xFC, false}}, 100, 50},
        {"global fade exempt",
         768,
         3,
         100,
         {{sym::seq_fade_level, 128, false}, {sym::seq_fade_step, 0xFC, false}},
         200,
         100},
        {"stop list",
         0x300,
         2,
         1000,
         {{sym::seq_stop_list_ids, 0x300, true},
          {sym::seq_stop_list + 2, 0x8040, true},
          {sym::seq_stop_list, 0x0400, true}},
         100,
         0x40 * 2},
    };
    for (const Case& c : cases) {
        volume(100, 0x0200);
        put32(kVoice + voice::request, c.request);
        put8(kVoice + voice::env_phase, c.phase);
        put16(kVoice + voice::env_time, c.env_time);
        put8(kVoice + voice::fade_level, c.set.empty() ? 128 : 0);
        for (const Global& s : c.set) s.wide ? put16(s.addr, s.value) : put8(s.addr, static_cast<uint8_t>(s.value));
        EXPECT_EQ(apply(), (std::pair<int32_t, uint32_t>{c.sent, c.time * 5000})) << c.what;
        for (const Global& s : c.set) s.wide ? put16(s.addr, 0) : put8(s.addr, 0);
    }
}

TEST_F(EnvelopeTest, ScaledTimeKeepsAttackAndDecay) {
    struct Case {
        uint8_t phase;
        uint32_t t, factor, kind, result;
    };
    for (const Case c : {Case{0, 600, 100, 2, 600}, Case{1, 40, 100, 2, 40}, Case{2, 511, 128, 2, 255},
                         Case{3, 512, 100, 3, 600}, Case{2, 600, 100, 0xFD, 200}, Case{2, 600, 0x1FF, 1, 510}}) {
        put8(kVoice + voice::env_phase, c.phase);
        EXPECT_EQ(call(sym::seq_env_scale_time, {c.t, c.factor, c.kind}), c.result) << c.t << " " << c.kind;
    }
}

TEST_F(EnvelopeTest, PhasesRunAttackDecaySustainAndRelease) {
    volume(127, 0x0100);
    put16(kVoice + voice::attack_time, 2);
    put16(kVoice + voice::decay_time, 3);
    put16(kVoice + voice::decay_drop, 56);
    put16(kVoice + voice::sustain_time, 4);
    put16(kVoice + voice::release_time, 9);
    std::vector<std::pair<int32_t, uint32_t>> sent;
    send_->does([&](uint8_t*, MipsContext* c) {
        sent.emplace_back(static_cast<int32_t>(c->r6), static_cast<uint32_t>(c->r7) / 5000);
    });
    run_at(sym::seq_env_note_on);
    for (int f = 0; f < 9; f++) run_at(sym::seq_env_tick);
    EXPECT_EQ(get8(kVoice + voice::env_phase), 2);
    EXPECT_EQ(get16(kVoice + voice::env_time), 0);
    run_at(sym::seq_env_release);
    EXPECT_EQ(sent, (std::vector<std::pair<int32_t, uint32_t>>{{15, 0},    // attack start, 32/256
                                                               {127, 2},   // ramp up over the attack
                                                               {99, 3},    // decay to 200/256
                                                               {0, 4},     // sustain fades away
                                                               {0, 9}}));  // release
    EXPECT_EQ(get8(kVoice + voice::env_phase), 3);

    // No attack, decay or sustain time: full level once, held.
    for (uint32_t f : {voice::attack_time, voice::decay_drop, voice::sustain_time}) put16(kVoice + f, 0);
    sent.clear();
    run_at(sym::seq_env_note_on);
    EXPECT_EQ(sent, (std::vector<std::pair<int32_t, uint32_t>>{{127, 0}}));
    EXPECT_EQ(get8(kVoice + voice::env_phase), 2);
    EXPECT_EQ(get16(kVoice + voice::env_time), 0);

    run_at(sym::seq_env_cut);
    EXPECT_EQ(get8(kVoice + voice::stopping), 1);
    EXPECT_EQ(sent.back(), (std::pair<int32_t, uint32_t>{0, 1}));
}

TEST_F(EnvelopeTest, TickCountsTheSentTimeDown) {
    put8(kVoice + voice::env_phase, 2);
    put16(kVoice + voice::env_time, 5);
    put16(kVoice + voice::sent_time, 1);
    run_at(sym::seq_env_tick);
    run_at(sym::seq_env_tick);
    EXPECT_EQ(get16(kVoice + voice::env_time), 3);
    EXPECT_EQ(get16(kVoice + voice::sent_time), 0);
}

}  // namespace
