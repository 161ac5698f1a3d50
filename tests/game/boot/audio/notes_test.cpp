// Stream reading: commands through the handler tables, note events with
// drums, durations, gates and velocities, legato and new notes; the pitch
// and pan sent to the synthesizer; the per-tick and per-frame updates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;

uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

constexpr uint32_t kStream = 0x80500000;
constexpr uint32_t kSynth = 0x80400000;
// Command handlers as the tables name them: each reads one operand byte.
constexpr uint32_t kSynthHandler = 0x80700000;
constexpr uint32_t kControlHandler = 0x80700100;

class NotesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::synth_pointer, kSynth);
        for (uint32_t f :
             {sym::synth_stop_voice, sym::synth_start_voice, sym::synth_set_voice_pitch, sym::synth_set_voice_pan,
              sym::seq_auto_glide_note_start, sym::seq_vibrato_note_start, sym::seq_env_note_on, sym::seq_env_tick,
              sym::seq_env_cut, sym::seq_env_release, sym::seq_voice_apply_volume, sym::seq_glide_tick,
              sym::seq_glide_frame, sym::seq_vibrato_tick, sym::seq_vibrato_advance})
            fake(f);
        drum_ = &fake(sym::seq_drum_instrument).does([this](uint8_t*, MipsContext*) {
            drum_notes_.push_back(get8(voice_at(index_) + voice::note));
        });
        for (uint32_t b = 0; b < 48; b++) {
            put32(sym::seq_command_table_synth + 4 * b, kSynthHandler);
            put32(sym::seq_command_table_control + 4 * b, kControlHandler);
        }
        auto operand = [this](uint8_t*, MipsContext*) {
            const uint32_t p = get32(sym::seq_read_ptr);
            operands_.push_back(get8(p));
            put32(sym::seq_read_ptr, p + 1);
        };
        synth_cmd_ = &fake(kSynthHandler).does(operand);
        control_cmd_ = &fake(kControlHandler).does(operand);
    }
    void select(uint32_t i) {
        index_ = i;
        put8(sym::seq_voice_index, i);
        put32(sym::seq_cur_voice, voice_at(i));
    }
    uint32_t v() const { return voice_at(index_); }
    void read(std::initializer_list<uint8_t> bytes) {
        put_bytes(kStream, bytes);
        put32(v() + voice::stream_pos, kStream);
        run_at(sym::seq_voice_read_event);
    }
    size_t count(uint32_t f) const {
        size_t n = 0;
        for (uint32_t a : call_log()) n += a == f;
        return n;
    }
    uint32_t index_ = 0;
    testkit::Fake* drum_ = nullptr;
    testkit::Fake* synth_cmd_ = nullptr;
    testkit::Fake* control_cmd_ = nullptr;
    std::vector<uint8_t> drum_notes_;
    std::vector<uint8_t> operands_;
};

TEST_F(NotesTest, NoteEventsDecodeNoteDurationGateAndVelocity) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t note, wait, gate, gate_ticks, velocity;
        bool drum;
        std::vector<uint8_t> drum_notes;
    };
    const Case cases[] = {
        {"new gate", {0x3C, 48, 64, 0xE4}, 60, 48, 64, 24, 100, false, {}},
        {"kept duration and gate", {0xA4, 0x85}, 60, 10, 32, 2, 5, false, {}},
        {"short gate", {0x3C, 1, 64, 0x80}, 60, 1, 64, 1, 0, false, {}},
        {"no gate", {0x30, 7, 0, 0x90}, 48, 7, 0, 0, 16, false, {}},
        {"zero duration", {0x3C, 0, 0x81}, 60, 0, 32, 1, 1, false, {}},
        {"drum", {0x50, 5, 0x81}, 60, 5, 32, 1, 1, true, {80}},
        {"escaped drum", {0x67, 0x90, 12, 0x81}, 60, 12, 32, 3, 1, true, {144}},
        {"short escaped drum", {0xCF, 0xFE, 0x81}, 60, 10, 32, 2, 1, true, {254}},
    };
    select(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::duration, 10);
        put8(v() + voice::gate_set, 32);
        put8(v() + voice::update_flags, c.drum ? 0 : voice::kDrumNote);
        put32(v() + voice::pitch, 1234);
        drum_notes_.clear();
        put_bytes(kStream, c.bytes);
        put32(v() + voice::stream_pos, kStream);
        put32(v() + voice::pitch, 1234);
        run_at(sym::seq_voice_read_event);
        EXPECT_EQ(get8(v() + voice::note), c.note);
        EXPECT_EQ(get8(v() + voice::wait), c.wait);
        EXPECT_EQ(get8(v() + voice::gate), c.gate);
        EXPECT_EQ(get8(v() + voice::gate_ticks), c.gate_ticks);
        EXPECT_EQ(get8(v() + voice::velocity), c.velocity);
        EXPECT_EQ((get8(v() + voice::update_flags) & voice::kDrumNote) != 0, c.drum);
        EXPECT_EQ(drum_notes_, c.drum_notes);
        EXPECT_EQ(get32(v() + voice::stream_pos), kStream + c.bytes.size());
        EXPECT_EQ(get32(v() + voice::glide_step), 1234u);
        EXPECT_EQ(get32(v() + voice::pitch), c.note * 256u);
    }
}

TEST_F(NotesTest, PitchAddsTheFiveOffsets) {
    select(2);
    const int16_t offsets[5] = {100, -3, 7, 256, -512};
    for (uint32_t k = 0; k < 5; k++) put16(v() + voice::tune + 2 * k, static_cast<uint16_t>(offsets[k]));
    read({0x10, 4, 0x81});
    EXPECT_EQ(static_cast<int32_t>(get32(v() + voice::pitch)), 16 * 256 + 100 - 3 + 7 + 256 - 512);
}

TEST_F(NotesTest, CommandsRunThroughTheTableOfTheVoiceRange) {
    struct Case {
        uint32_t index;
        std::vector<uint8_t> bytes;
        size_t synth_calls, control_calls;
        uint32_t stream_pos;  // offset from the stream start
        bool note;
    };
    const Case cases[] = {
        {3, {0xD0, 7, 0xE1, 9, 0x3C, 5, 0x81}, 2, 0, 7, true},
        {17, {0xD0, 7, 0xE1, 9, 0x3C, 5, 0x81}, 0, 2, 7, true},
        {3, {0xD5, 1, 0xF2, 6, 0x3C, 5, 0x81}, 2, 0, 4, false},  // rest: position kept after it
        {3, {0xF3, 6, 0x3C}, 1, 0, 2, false},                    // hold
        {3, {0xD5, 1, 0xFF, 0, 0x3C}, 2, 0, 0, false},           // end: position not written
    };
    for (const Case& c : cases) {
        select(c.index);
        put_bytes(kStream, c.bytes);
        put32(v() + voice::stream_pos, kStream);
        put8(v() + voice::wait, 99);
        const size_t s1 = synth_cmd_->count(), c1 = control_cmd_->count();
        run_at(sym::seq_voice_read_event);
        EXPECT_EQ(synth_cmd_->count() - s1, c.synth_calls) << c.index;
        EXPECT_EQ(control_cmd_->count() - c1, c.control_calls) << c.index;
        EXPECT_EQ(get32(v() + voice::stream_pos), kStream + c.stream_pos);
        EXPECT_EQ(get8(v() + voice::wait) == 5, c.note);
    }
}

TEST_F(NotesTest, NewNoteRestartsTheVoiceAndLegatoKeepsIt) {
    select(5);
    put32(v() + voice::wave_table, 0x80600000);
    auto& stop = fake(sym::synth_stop_voice);
    auto& start = fake(sym::synth_start_voice);
    auto& volume = fake(sym::seq_voice_apply_volume);
    auto& env_tick = fake(sym::seq_env_tick);

    put8(v() + voice::gate, 64);
    put8(v() + voice::sounding, 1);
    put8(v() + voice::stopping, 2);
    read({0x3C, 8, 0, 0x81});  // this note has no gate: the next is legato
    ASSERT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call().a[0], kSynth);
    EXPECT_EQ(stop.call().a[1], sym::synth_voice_handles + 28 * 5);
    EXPECT_EQ(get8(v() + voice::stopping), 0);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.call().a[2], 0x80600000u);
    EXPECT_EQ(get8(v() + voice::sounding), 1);
    EXPECT_EQ(get16(v() + voice::sent_time), 0xFFFF);
    EXPECT_EQ(count(sym::seq_env_note_on), 1u);

    put16(v() + voice::sent_time, 7);
    put16(v() + voice::env_time, 3);
    read({0x3E, 8, 0x81});
    EXPECT_EQ(stop.count(), 1u);
    EXPECT_EQ(start.count(), 1u);
    EXPECT_EQ(env_tick.count(), 1u);
    EXPECT_EQ(volume.count(), 1u);
    EXPECT_EQ(get16(v() + voice::sent_time), 7);
}

TEST_F(NotesTest, NoteStartRunsGlideAndVibratoOnlyForSoundVoices) {
    auto& pitch = fake(sym::seq_voice_apply_pitch);
    for (uint32_t i : {6u, 18u}) {
        select(i);
        put16(v() + voice::auto_glide_offset, 0);
        put8(v() + voice::glide_steps, 9);
        put16(v() + voice::vibrato_offset, 44);
        put16(v() + voice::vibrato_depth, 3);
        read({0x3C, 8, 0x81});
        EXPECT_EQ(get8(v() + voice::glide_steps), i < 16 ? 0 : 9) << i;
        EXPECT_EQ(get16(v() + voice::vibrato_offset), i < 16 ? 0 : 44) << i;
    }
    EXPECT_EQ(pitch.count(), 1u);
    EXPECT_EQ(count(sym::seq_vibrato_note_start), 1u);
    select(7);
    put16(v() + voice::auto_glide_offset, static_cast<uint16_t>(-2));
    read({0x3C, 8, 0x81});
    EXPECT_EQ(count(sym::seq_auto_glide_note_start), 1u);
}

TEST_F(NotesTest, PitchReadsBetweenSemitonesClampsAndSendsOnlyChanges) {
    for (uint32_t i = 0; i < 74; i++) putf(sym::pitch_ratio_table + 4 * i, 1.0f + static_cast<float>(i));
    auto& send = fake(sym::synth_set_voice_pitch);
    struct Case {
        int32_t pitch;
        int16_t slide, vibrato, ramp;
        uint16_t jitter;
        float ratio;
    };
    const Case cases[] = {
        {60 * 256 + 128, 0, 0, 0, 0, 61.5f},     {-300, 0, 0, 0, 0, 1.0f},    {0x4900, 0, 0, 0, 0, 73.0f},
        {10 * 256, 256, -64, -128, 0xC0, 12.0f}, {256, -1000, 0, 0, 0, 1.0f},
    };
    select(9);
    for (const Case& c : cases) {
        putf(v() + voice::sent_pitch, 0.5f);
        put8(v() + voice::update_flags, 3);
        put32(v() + voice::pitch, static_cast<uint32_t>(c.pitch));
        put16(v() + voice::slide_value, static_cast<uint16_t>(c.slide));
        put16(v() + voice::vibrato_offset, static_cast<uint16_t>(c.vibrato));
        put16(v() + voice::ramp_value, static_cast<uint16_t>(c.ramp));
        put16(v() + voice::jitter_offset, c.jitter);
        const size_t before = send.count();
        run_at(sym::seq_voice_apply_pitch);
        EXPECT_EQ(getf(v() + voice::sent_pitch), c.ratio) << c.pitch;
        ASSERT_EQ(send.count(), before + 1);
        uint32_t bits;
        std::memcpy(&bits, &c.ratio, 4);
        EXPECT_EQ(send.calls().back().a[2], bits);
        EXPECT_EQ(send.calls().back().a[1], sym::synth_voice_handles + 28 * 9);
        EXPECT_EQ(get8(v() + voice::update_flags), 1);
        run_at(sym::seq_voice_apply_pitch);  // unchanged: nothing sent
        EXPECT_EQ(send.count(), before + 1);
    }
}

TEST_F(NotesTest, PanAddsSlideAndRampClampsAndCentresInMono) {
    auto& send = fake(sym::synth_set_voice_pan);
    struct Case {
        uint8_t mono;
        uint16_t pan;
        int16_t slide, ramp;
        uint32_t sent;
    };
    const Case cases[] = {
        {0, 100 << 8, 10, 27 * 256 + 100, 127},
        {0, 0x8000 | (40 << 8), 0, -300, 39},
        {0, 0, -5, 0, 0},
        {0, 64 << 8, 3, 255, 67},
        {1, 100 << 8, 10, 5000, 64},
    };
    select(11);
    for (const Case& c : cases) {
        put8(sym::seq_mono, c.mono);
        put16(v() + voice::pan, c.pan);
        put16(v() + voice::slide_value + 4, static_cast<uint16_t>(c.slide));
        put16(v() + voice::ramp_value + 4, static_cast<uint16_t>(c.ramp));
        put8(v() + voice::update_flags, 0);
        call(sym::seq_voice_apply_pan, {0x100 | 11});
        EXPECT_EQ(send.calls().back().a[2], c.sent) << c.pan;
        EXPECT_EQ(send.calls().back().a[1], sym::synth_voice_handles + 28 * 11);
        EXPECT_EQ(get8(v() + voice::update_flags), voice::kUpdateVolume);
    }
    const size_t sent = send.count();
    put8(v() + voice::update_flags, 0);
    call(sym::seq_voice_apply_pan, {16});
    EXPECT_EQ(send.count(), sent);
    EXPECT_EQ(get8(v() + voice::update_flags), 0);
}

TEST_F(NotesTest, StereoAndMonoResendActivePansOnce) {
    auto& pan = fake(sym::seq_voice_apply_pan);
    put32(voice_at(0) + voice::request, 40);
    put32(voice_at(3) + voice::request, 0x300);
    put32(voice_at(17) + voice::request, 0x400);
    call(sym::seq_set_stereo);
    EXPECT_EQ(pan.count(), 0u);
    call(sym::seq_set_mono);
    EXPECT_EQ(get8(sym::seq_mono), 1);
    ASSERT_EQ(pan.count(), 2u);
    EXPECT_EQ(pan.call(0).a[0], 0u);
    EXPECT_EQ(pan.call(1).a[0], 3u);
    EXPECT_EQ(get32(sym::seq_cur_voice), voice_at(3));
    call(sym::seq_set_mono);
    EXPECT_EQ(pan.count(), 2u);
    call(sym::seq_set_stereo);
    EXPECT_EQ(get8(sym::seq_mono), 0);
    EXPECT_EQ(pan.count(), 4u);
}

TEST_F(NotesTest, TickAndFrameUpdatesRunInOrder) {
    fake(sym::seq_voice_apply_pitch);
    fake(sym::seq_voice_volume_check);
    struct Case {
        const char* what;
        uint8_t glide, flags, gate, wait, gate_ticks;
        uint16_t vibrato, env_time;
        std::vector<uint32_t> tick;
    };
    const Case cases[] = {
        {"all",
         1,
         3,
         64,
         5,
         3,
         2,
         4,
         {sym::seq_glide_tick, sym::seq_vibrato_tick, sym::seq_voice_apply_pitch, sym::seq_env_tick,
          sym::seq_voice_apply_volume}},
        {"last tick", 0, 0, 64, 1, 3, 0, 4, {sym::seq_env_cut}},
        {"release", 0, 2, 64, 5, 1, 0, 4, {sym::seq_voice_apply_pitch, sym::seq_env_release}},
        {"quiet", 0, 0, 0, 1, 0, 0, 0, {sym::seq_voice_volume_check}},
    };
    select(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::glide_steps, c.glide);
        put8(v() + voice::update_flags, c.flags);
        put8(v() + voice::gate, c.gate);
        put8(v() + voice::wait, c.wait);
        put8(v() + voice::gate_ticks, c.gate_ticks);
        put16(v() + voice::vibrato_depth, c.vibrato);
        put16(v() + voice::env_time, c.env_time);
        const size_t before = call_log().size();
        run_at(sym::seq_voice_tick_update);
        EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + before, call_log().end()), c.tick);
        EXPECT_EQ(get8(v() + voice::gate_ticks), c.gate_ticks == 0 || c.wait == 1 ? c.gate_ticks : c.gate_ticks - 1);
    }
    put8(v() + voice::glide_steps, 1);
    put8(v() + voice::update_flags, 3);
    put16(v() + voice::vibrato_depth, 1);
    put16(v() + voice::env_time, 1);
    const size_t before = call_log().size();
    run_at(sym::seq_voice_frame_update);
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + before, call_log().end()),
              (std::vector<uint32_t>{sym::seq_glide_frame, sym::seq_vibrato_advance, sym::seq_voice_apply_pitch,
                                     sym::seq_env_tick, sym::seq_voice_apply_volume}));
}

TEST_F(NotesTest, VolumeCheckFollowsMovingGlobalLevels) {
    auto& volume = fake(sym::seq_voice_apply_volume);
    struct Case {
        uint32_t request;
        uint32_t addr;
        uint16_t value;  // written as a byte for the byte-wide globals
        bool wide, applies;
    };
    const Case cases[] = {
        {0x300, sym::seq_fade_step, 4, false, true},
        {0x300, sym::seq_fadeout_level, 9000, true, true},
        {0x300, sym::seq_music_fadeout_level, 9000, true, false},
        {40, sym::seq_music_fadeout_level, 9000, true, true},
        {0x300, sym::seq_duck_step, 4, false, false},
        {40, sym::seq_duck_step, 4, false, true},
        {0x300, sym::seq_stop_list_ids, 0x300, true, true},
        {0x300, sym::seq_stop_list_ids, 0x301, true, false},
    };
    select(2);
    for (const Case& c : cases) {
        put32(v() + voice::request, c.request);
        if (c.wide) {
            put16(c.addr, c.value);
        } else {
            put8(c.addr, static_cast<uint8_t>(c.value));
        }
        const size_t before = volume.count();
        run_at(sym::seq_voice_volume_check);
        EXPECT_EQ(volume.count() - before, c.applies ? 1u : 0u) << c.addr << " " << c.request;
        if (c.wide) {
            put16(c.addr, 0);
        } else {
            put8(c.addr, 0);
        }
    }
}

}  // namespace
