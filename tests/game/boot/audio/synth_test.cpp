// The audio driver end to end over the synthesizer and the audio microcode:
// a synthetic sound bank is loaded from a synthetic cartridge, the audio
// thread's frames are built and their tasks run, and the samples handed to
// the audio interface are checked against the mix worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boot/audio/audio.h"
#include "dirura/rsp/asp.h"
#include "game/kit.h"
#include "hostos/callbacks.h"
#include "hostos/rsp.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;
namespace fr = game::boot::audio::frame_record;

constexpr uint16_t kTargets[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                   0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};
constexpr int16_t kMixK = 0x7FFF;
constexpr uint32_t kBankRom = 0x1000;    // the bank file in the cartridge
constexpr uint32_t kSampleRom = 0x8000;  // its sample data
constexpr uint32_t kShortLength = 64;    // samples of the set-up sound (instrument 0)
constexpr uint32_t kRawLength = 3000;    // samples of the raw sound (instrument 1)
constexpr uint32_t kAdpcmFrames = 100;   // frames of the ADPCM sound (instrument 2)

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
int16_t fraction(int16_t a, int16_t b) { return clamp16((int64_t{a} * b * 2 + 0x8000) >> 16); }

hostos::RspUcodeFunc* audio_provider(const hostos::OSTask* task) {
    return task->type == hostos::kTaskTypeAudio ? &dirura::rsp::qv_aspMain : nullptr;
}

class AudioEndToEndTest : public testkit::GameTest {
protected:
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x20000, 0);
    std::vector<int16_t> raw, adpcm;  // the two sounds' samples as the bank holds them

    void w16(uint32_t at, uint32_t v) {
        rom[at] = static_cast<uint8_t>(v >> 8);
        rom[at + 1] = static_cast<uint8_t>(v);
    }
    void w32(uint32_t at, uint32_t v) {
        w16(at, v >> 16);
        w16(at + 2, v & 0xFFFF);
    }

    // One bank of three instruments with one sound each: 0 a short raw
    // sound, 1 a long raw one, 2 an ADPCM one with an empty codebook, so that
    // every decoded sample is its residual (scale 12: nibble x 4096).
    uint32_t build_bank() {
        const uint32_t f = kBankRom;
        w16(f + 0, 0x4231);
        w16(f + 2, 1);
        w32(f + 4, 0x10);          // bank
        w16(f + 0x10, 3);          // instruments
        w32(f + 0x10 + 12, 0x40);  // instrument 0
        w32(f + 0x10 + 16, 0x60);  // instrument 1
        w32(f + 0x10 + 20, 0x80);  // instrument 2
        const uint32_t sounds[3] = {0xA0, 0xC0, 0xE0}, waves[3] = {0x100, 0x120, 0x140};
        const uint32_t data[3] = {0, 0x200, 0x2000};
        const uint32_t lengths[3] = {2 * kShortLength, 2 * kRawLength, 9 * kAdpcmFrames};
        for (uint32_t i = 0; i < 3; i++) {
            w16(f + 0x40 + 0x20 * i + 14, 1);  // one sound
            w32(f + 0x40 + 0x20 * i + 16, sounds[i]);
            w32(f + sounds[i] + 8, waves[i]);
            w32(f + waves[i] + 0, data[i]);
            w32(f + waves[i] + 4, lengths[i]);
            rom[f + waves[i] + 8] = i == 2 ? 0 : 1;
        }
        w32(f + 0x140 + 16, 0x160);  // the codebook: order 2, one predictor, all zero
        w32(f + 0x160, 2);
        w32(f + 0x164, 1);
        for (uint32_t i = 0; i < kShortLength; i++) w16(kSampleRom + 2 * i, 1000 + 37 * i);
        raw.resize(kRawLength);
        for (uint32_t i = 0; i < kRawLength; i++) {
            raw[i] = static_cast<int16_t>(((i * 7919u) % 20000u) - 10000);
            w16(kSampleRom + 0x200 + 2 * i, static_cast<uint16_t>(raw[i]));
        }
        for (uint32_t fr = 0; fr < kAdpcmFrames; fr++) {
            const uint32_t at = kSampleRom + 0x2000 + 9 * fr;
            rom[at] = 0xC0;  // scale 12, predictor 0
            for (uint32_t b = 0; b < 8; b++) {
                const uint8_t byte = static_cast<uint8_t>((fr * 29 + b * 71) & 0xFF);
                rom[at + 1 + b] = byte;
                adpcm.push_back(static_cast<int16_t>((byte >> 4) << 12));
                adpcm.push_back(static_cast<int16_t>((byte & 15) << 12));
            }
        }
        return 0x1F0;
    }
    // Gives a wave of the bank a loop record at `at` (file offset).
    void set_loop(uint32_t wave, uint32_t at, uint32_t start, uint32_t end, int32_t count) {
        w32(kBankRom + wave + 12, at);
        w32(kBankRom + at + 0, start);
        w32(kBankRom + at + 4, end);
        w32(kBankRom + at + 8, static_cast<uint32_t>(count));
        for (uint32_t i = 0; i < 16; i++) w16(kBankRom + at + 16 + 2 * i, 0x1234);
    }

    // The microcode data: handler table and constants, the resampler's table
    // with a phase-0 entry that passes the newest of its four samples.
    void build_microcode_data() {
        const uint32_t d = sym::audio_microcode_data;
        for (uint32_t i = 0; i < 16; i++) put16(d + 0x010 + 2 * i, kTargets[i]);
        put16(d + 0x008, 32);
        put16(d + 0x00A, 2048);
        put16(d + 0x00C, static_cast<uint16_t>(kMixK));
        const uint16_t masks[4] = {0xF000, 0x0F00, 0x00F0, 0x000F}, mults[4] = {1, 16, 256, 4096};
        for (uint32_t i = 0; i < 4; i++) put16(d + 0x030 + 2 * i, masks[i]), put16(d + 0x038 + 2 * i, mults[i]);
        put16(d + 0x040, 0x0C0);
        for (uint32_t j = 0; j < 8; j++) put16(d + 0x050 + 2 * j, 1), put16(d + 0x0B0 + 2 * j, uint16_t(j * 0x2000));
        put16(d + 0x0C0 + 6, 0x7FFF);
    }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        const uint32_t bank_length = build_bank();
        build_microcode_data();
        for (uint32_t i = 0; i < 6; i++) {
            // File 0 holds the bank; the others are empty bank files.
            const uint32_t start = i == 0 ? kBankRom : 0x7000 + 8 * i;
            put32(sym::audio_bank_rom_start + 4 * i, start);
            put32(sym::audio_bank_rom_end + 4 * i, start + (i == 0 ? bank_length : 4));
            put32(sym::audio_bank_sample_rom + 4 * i, kSampleRom);
            if (i != 0) w16(start, 0x4231);
        }
        put32(sym::video_clock, 48681812);
        fake(sym::rom_read).does([this](uint8_t*, MipsContext* c) {
            const uint32_t from = static_cast<uint32_t>(c->r4), to = static_cast<uint32_t>(c->r5);
            for (uint32_t i = 0; i < static_cast<uint32_t>(c->r6); i++) put8(to + i, rom.at(from + i));
        });
        fake(sym::start_pi_dma).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            const uint32_t from = static_cast<uint32_t>(c->r7) & 0x1FFFFFFF;
            const uint32_t to = get32(sp + 16), size = get32(sp + 20);
            for (uint32_t i = 0; i < size; i++) put8(to + i, from + i < rom.size() ? rom[from + i] : 0);
        });
        fake(sym::virtual_to_physical).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0x1FFFFFFF; });
        for (uint32_t f :
             {sym::osCreateMesgQueue, sym::osCreateThread, sym::osStartThread, sym::osRecvMesg, sym::seq_stop_all}) {
            fake(f);
        }
        fake(sym::ai_get_length).returns(0);
        handed_ = &fake(sym::ai_set_next_buffer);
        // The sequencer's step: the first step after start-up starts the raw
        // sound on voice 0 and the ADPCM sound on voice 1.
        fake(sym::seq_tick).does([this](uint8_t*, MipsContext*) {
            if (get16(sym::driver_frame_count) != 0) return;
            const uint32_t inst = get32(get32(get32(sym::audio_bank_files) + 4) + 12 + 4);
            start(0, get32(get32(inst + 16) + 8), 0x4000);
            start(1, get32(get32(get32(get32(get32(sym::audio_bank_files) + 4) + 20) + 16) + 8), 0x3000);
        });
        hostos::RspCallbacks callbacks;
        callbacks.get_rsp_microcode = audio_provider;
        hostos::set_rsp_callbacks(callbacks);
        fake(sym::osSendMesg).does([this](uint8_t*, MipsContext* c) {
            // The scheduler: runs the task at once on the audio microcode.
            const uint32_t t = static_cast<uint32_t>(c->r5) + 16;
            hostos::OSTask task{};
            uint32_t* words = reinterpret_cast<uint32_t*>(&task);
            for (uint32_t i = 0; i < 16; i++) words[i] = get32(t + 4 * i);
            EXPECT_TRUE(hostos::rsp::run_task(rdram(), &task));
            tasks_++;
        });
    }
    void TearDown() override {
        hostos::set_rsp_callbacks({});
        GameTest::TearDown();
    }
    void start(uint32_t voice, uint32_t wave, uint32_t volume) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, get32(sym::synth_pointer)).a(1, sym::synth_voice_handles + 28 * voice).a(2, wave);
        c.a(3, game::f32_bits(1.0f)).a(4, volume).a(5, 64).a(6, 0).a(7, 0).call(sym::synth_start_voice_params);
    }
    // Builds frames as the audio thread does; returns every stereo sample
    // handed to the interface, left and right interleaved.
    std::vector<int16_t> run_frames(int frames) {
        std::vector<int16_t> out;
        for (int f = 0; f < frames; f++) {
            const uint32_t record = get32(sym::audio_manager + 8 + 4 * (get32(sym::audio_frame_count) % 3));
            game::GuestCall c(rdram(), ctx());
            if (c.a(0, record).a(1, previous_).call(sym::audio_frame_build).v0() == 0) continue;
            const uint32_t n = get16(record + fr::samples);
            for (uint32_t i = 0; i < 2 * n; i++) out.push_back(static_cast<int16_t>(get16(get32(record) + 2 * i)));
            previous_ = record;
        }
        return out;
    }
    testkit::Fake* handed_ = nullptr;
    uint32_t previous_ = 0;
    int tasks_ = 0;
};

// One voice of the reference: its samples and loop, its volume, and whether
// it still sounds.
struct RefVoice {
    const std::vector<int16_t>* samples;
    int32_t volume;
    uint32_t loop_start = 0, loop_end = 0;
    int32_t loops = 0;  // -1: for ever
    uint32_t pos = 0;
    bool playing = true;
    int16_t last = 0;  // the resampler's newest sample from the chunk before

    // The next sample of the wave, going back to the loop start while
    // repeats are left; false once past the end.
    bool next(int16_t& s) {
        if (loops != 0 && pos >= loop_end) {
            pos = loop_start;
            if (loops > 0) loops--;
        }
        s = pos < samples->size() ? (*samples)[pos] : 0;
        return pos++ < samples->size();
    }
};

// Reference: 992-sample frames in chunks of 128, voices mixed in order into
// cleared buffers, each sample resampled at pitch 1 (the newest of the four
// taps, one sample late), scaled by its side's gain, the buffer's earlier
// value weighted by the mix constant. A voice that runs out inside a chunk
// is silent from the next chunk on.
std::vector<int16_t> reference_mix(RefVoice* voices, size_t count, int frames) {
    std::vector<int16_t> want;
    for (int frame = 0; frame < frames; frame++) {
        for (uint32_t o = 0; o < 992; o += 128) {
            const uint32_t n = std::min(128u, 992 - o);
            std::vector<int16_t> left(n, 0), right(n, 0);
            for (size_t k = 0; k < count; k++) {
                RefVoice& v = voices[k];
                if (!v.playing) continue;
                const int16_t gl = fraction(static_cast<int16_t>(v.volume * 63 / 127), 0x7FFF);
                const int16_t gr = fraction(static_cast<int16_t>(v.volume * 64 / 127), 0x7FFF);
                bool ran_out = false;
                for (uint32_t i = 0; i < n; i++) {
                    const int16_t y = fraction(v.last, 0x7FFF);
                    if (!v.next(v.last)) ran_out = true;
                    left[i] = clamp16((int64_t{left[i]} * kMixK * 2 + 0x8000 + int64_t{y} * gl * 2) >> 16);
                    right[i] = clamp16((int64_t{right[i]} * kMixK * 2 + 0x8000 + int64_t{y} * gr * 2) >> 16);
                }
                if (ran_out) v.playing = false;
            }
            for (uint32_t i = 0; i < n; i++) want.push_back(left[i]), want.push_back(right[i]);
        }
    }
    return want;
}

void expect_samples(const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
    ASSERT_EQ(want.size(), got.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < want.size(); i++) {
        if (want[i] != got[i] && mismatches++ < 8) {
            ADD_FAILURE() << "sample " << i / 2 << (i % 2 ? " right" : " left") << ": " << got[i] << " != " << want[i];
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(AudioEndToEndTest, SamplesMatchTheExpectedMix) {
    run_at(sym::audio_start);
    EXPECT_EQ(get32(sym::audio_frame_nominal), 736u);
    const auto first = run_frames(2);  // start-up, and the silent set-up voices
    EXPECT_EQ(tasks_, 2);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int16_t s) { return s == 0; }));
    const auto got = run_frames(4);
    EXPECT_EQ(tasks_, 6);
    ASSERT_EQ(got.size(), 4u * 992 * 2);
    // The first frames' samples reached the interface one frame late.
    EXPECT_EQ(handed_->count(), 5u);
    EXPECT_EQ(handed_->calls().back().a[1], 992u * 4);

    RefVoice voices[2] = {{&raw, 0x4000}, {&adpcm, 0x3000}};
    expect_samples(reference_mix(voices, 2, 4), got);
    EXPECT_FALSE(voices[0].playing || voices[1].playing);  // both sounds ended inside the run
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](int16_t s) { return s > 4000; }));
}

// The raw sound loops for ever over 50 samples, several passes in a chunk;
// the ADPCM sound repeats frames 10-39 twice, then plays on to its end.
TEST_F(AudioEndToEndTest, LoopedSoundsRepeatTheirLoop) {
    set_loop(0x120, 0x190, 100, 150, -1);
    set_loop(0x140, 0x1C0, 160, 640, 2);
    // The ADPCM sound now predicts from the sample before each half-frame,
    // so a pass from the loop start must begin from the loop's own state.
    w16(kBankRom + 0x160 + 8 + 16, 2048);
    const int16_t c1[8] = {}, c2[8] = {2048};
    std::vector<int16_t> path;
    int16_t history[16];
    std::fill(std::begin(history), std::end(history), 0);
    const auto decode = [&](uint32_t frame) {
        for (uint32_t h = 0; h < 2; h++) {
            const int16_t* r = &adpcm[16 * frame + 8 * h];
            const int16_t y1 = history[14], y2 = history[15];
            int16_t half[8];
            for (uint32_t k = 0; k < 8; k++) {
                int64_t sum = int64_t{c1[k]} * y1 + int64_t{c2[k]} * y2 + int64_t{2048} * r[k];
                for (uint32_t j = 0; j < k; j++) sum += int64_t{c2[k - 1 - j]} * r[j];
                half[k] = clamp16((sum * 32) >> 16);
            }
            std::copy(std::begin(history) + 8, std::end(history), std::begin(history));
            std::copy(std::begin(half), std::end(half), std::begin(history) + 8);
        }
        path.insert(path.end(), std::begin(history), std::end(history));
    };
    for (uint32_t f = 0; f < 40; f++) decode(f);
    for (int pass = 0; pass < 2; pass++) {
        std::fill(std::begin(history), std::end(history), int16_t{0x1234});
        for (uint32_t f = 10; f < 40; f++) decode(f);
    }
    for (uint32_t f = 40; f < kAdpcmFrames; f++) decode(f);

    run_at(sym::audio_start);
    run_frames(2);
    const auto got = run_frames(4);
    RefVoice voices[2] = {{&raw, 0x4000, 100, 150, -1}, {&path, 0x3000}};
    expect_samples(reference_mix(voices, 2, 4), got);
    EXPECT_TRUE(voices[0].playing);   // still looping
    EXPECT_FALSE(voices[1].playing);  // its repeats done, it reached its end
}

// A volume change over 20 ms glides sample by sample from one level to the
// other, with no step where one chunk of 128 samples meets the next.
TEST_F(AudioEndToEndTest, VolumeRampsGlide) {
    for (uint32_t i = 0; i < kRawLength; i++) w16(kSampleRom + 0x200 + 2 * i, 16384);
    set_loop(0x120, 0x190, 0, 64, -1);
    fake(sym::seq_tick).does([this](uint8_t*, MipsContext*) {
        if (get16(sym::driver_frame_count) != 0) return;
        start(0, get32(get32(get32(get32(get32(sym::audio_bank_files) + 4) + 12 + 4) + 16) + 8), 0x4000);
    });
    run_at(sym::audio_start);
    run_frames(3);
    game::GuestCall c(rdram(), ctx());
    c.a(0, get32(sym::synth_pointer)).a(1, sym::synth_voice_handles).a(2, 0x1000).a(3, 20000);
    c.call(sym::synth_set_voice_volume);
    const auto got = run_frames(3);
    const auto level = [](int32_t volume) {
        const int64_t y = fraction(16384, 0x7FFF), gain = fraction(static_cast<int16_t>(volume * 63 / 127), 0x7FFF);
        return static_cast<int16_t>((0x8000 + y * gain * 2) >> 16);
    };
    ASSERT_EQ(got.size(), 3u * 992 * 2);
    EXPECT_EQ(got[0], level(0x4000));
    EXPECT_EQ(got[got.size() - 2], level(0x1000));
    int worst = 0;
    for (size_t i = 2; i < got.size(); i += 2) {
        EXPECT_LE(got[i], got[i - 2]) << "sample " << i / 2;
        worst = std::max(worst, got[i - 2] - got[i]);
    }
    EXPECT_LE(worst, 16);
}

}  // namespace

namespace {

class SynthTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    uint32_t alloc(uint32_t count, uint32_t size) {
        game::GuestCall c(rdram(), ctx());
        return c.a(0, 0).a(1, 0).a(2, sym::audio_heap).a(3, count).a(4, size).call(sym::audio_heap_alloc).v0();
    }
    // A synthesizer over a small heap, with `updates` update records and a
    // fetch routine that is never called.
    void init(uint32_t updates) {
        call(sym::audio_heap_init, {sym::audio_heap, 0x80400000, 0x8000});
        const uint32_t config = 0x80300000;
        put32(config + synth_config::max_physical, 2);
        put32(config + synth_config::max_updates, updates);
        put32(config + synth_config::heap, sym::audio_heap);
        put32(config + synth_config::output_rate, 44095);
        put32(config + synth_config::dma_new, sym::audio_dma_new);
        call(sym::synth_init, {sym::synth_globals, config});
    }
};

TEST_F(SynthTest, HeapRoundsToSixteenAndRefusesWhatDoesNotFit) {
    call(sym::audio_heap_init, {sym::audio_heap, 0x80400000, 0x100});
    EXPECT_EQ(alloc(1, 1), 0x80400000u);
    EXPECT_EQ(alloc(3, 8), 0x80400010u);  // 24 bytes take 32
    EXPECT_EQ(alloc(1, 0xD0), 0x80400030u);
    EXPECT_EQ(alloc(1, 1), 0u);  // the heap is full
    EXPECT_EQ(alloc(0x10000, 0x10000), 0u);
    EXPECT_EQ(get32(sym::audio_heap + 12), 3u);
}

TEST_F(SynthTest, BankFilesAreCheckedAndRelocatedOnce) {
    const uint32_t f = 0x80500000;
    put16(f, 0x4231);
    put16(f + 2, 1);
    put32(f + 4, 0x10);
    put16(f + 0x10, 2);
    put32(f + 0x10 + 12, 0x40);
    put32(f + 0x10 + 16, 0x40);  // the same instrument twice
    put16(f + 0x40 + 14, 1);
    put32(f + 0x40 + 16, 0x60);
    put32(f + 0x60 + 8, 0x80);
    put32(f + 0x80, 0x100);
    put8(f + 0x80 + 8, 0);
    put32(f + 0x80 + 16, 0xA0);
    call(sym::bank_file_init, {f, 0xB0001000});
    EXPECT_EQ(get32(f + 4), f + 0x10);
    EXPECT_EQ(get32(f + 0x10 + 16), f + 0x40);
    EXPECT_EQ(get32(f + 0x60 + 8), f + 0x80);
    EXPECT_EQ(get32(f + 0x80), 0xB0001100u);  // samples: cartridge addresses
    EXPECT_EQ(get32(f + 0x80 + 16), f + 0xA0);
    call(sym::bank_file_init, {f, 0xB0001000});  // a second pass changes nothing
    EXPECT_EQ(get32(f + 0x80), 0xB0001100u);
    EXPECT_EQ(get32(f + 0x60 + 8), f + 0x80);

    put16(0x80510000, 0x4232);  // another revision: left alone
    put16(0x80510002, 1);
    put32(0x80510004, 0x10);
    call(sym::bank_file_init, {0x80510000, 0});
    EXPECT_EQ(get32(0x80510004), 0x10u);
}

TEST_F(SynthTest, ChangesNeedAVoiceAndAFreeRecord) {
    init(2);
    const uint32_t s = get32(sym::synth_pointer);
    EXPECT_EQ(s, sym::synth_globals);
    const uint32_t h = 0x80310000;
    put32(0x80320000, 0x000A0000);
    EXPECT_EQ(call(sym::synth_alloc_voice, {s, h, 0x80320000}), 1u);
    EXPECT_EQ(call(sym::synth_alloc_voice, {s, h + 28, 0x80320000}), 1u);
    EXPECT_EQ(call(sym::synth_alloc_voice, {s, h + 56, 0x80320000}), 0u);  // two voices only
    EXPECT_EQ(get32(h + 56 + 8), 0u);
    const auto before = snapshot({{0x80400000, 0x80408000}, {sym::synth_globals, sym::synth_globals + 0x40}});
    call(sym::synth_set_voice_pan, {s, h + 56, 20});  // no voice: nothing queued
    expect_only_changed(before, {});
    call(sym::synth_set_voice_pan, {s, h, 200});
    call(sym::synth_stop_voice, {s, h + 28});
    call(sym::synth_set_voice_pitch, {s, h, game::f32_bits(2.0f)});  // no record free: dropped
    put32(0x80330000, 0);
    call(sym::synth_frame, {0x80340000, 0x80330000, 0x00350000, 16});
    const uint32_t v = get32(h + 8);
    EXPECT_EQ(get8(v + 36), 127);  // the pan, 127 at most
    EXPECT_EQ(getf(v + 20), 1.0f);
    EXPECT_EQ(get32(0x80330000), 6u);  // segment; clear, interleave and save of one chunk
    EXPECT_EQ(call(sym::synth_get_effect_ref, {s, 0, 0}), 0u);
}

TEST_F(SynthTest, ClientsRunEveryFiveMillisecondsOfOutput) {
    init(4);
    const uint32_t client = 0x80360000;
    std::vector<uint32_t> called_at;
    auto& handler = fake(sym::audio_tick).does([&](uint8_t*, MipsContext* c) {
        called_at.push_back(static_cast<uint32_t>(c->r4));
        c->r2 = 5000;  // 220 samples at 44095 Hz
    });
    put32(client + client::handler, sym::audio_tick);
    call(sym::synth_add_client, {get32(sym::synth_pointer), client});
    for (int frame = 0; frame < 3; frame++) call(sym::synth_frame, {0x80340000, 0x80330000, 0x00350000, 992});
    // 2976 samples: calls at 0, 220, ... 2860.
    EXPECT_EQ(handler.count(), 14u);
    EXPECT_EQ(get32(client + client::samples_left), 14u * 220 - 2976);
    EXPECT_EQ(called_at.front(), client);
}

}  // namespace
