// Instrument and envelope commands: program and bank choice, the parameter
// record's tuning, envelope times and pan, drum instruments, and envelope
// times changed while a note sounds, read from hand-written streams.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "voice_command_test.h"

namespace {
using namespace game::boot::audio;

constexpr uint32_t kRecords0 = 0x80500100;
constexpr uint32_t kRecords1 = 0x80500200;
constexpr uint32_t kBankFile = 0x80510000;
constexpr uint32_t kBank = 0x80510100;
constexpr uint32_t kInstruments = 0x80511000;
constexpr uint32_t kSounds = 0x80512000;

class InstrumentsTest : public audio_test::VoiceCommandTest {
protected:
    void SetUp() override {
        VoiceCommandTest::SetUp();
        pan_ = &fake(sym::seq_voice_apply_pan);
        select(6);
        // Every 16-bit envelope time entry holds its own address's low half,
        // so a wrong base, stride or sign shows in the value read.
        for (uint32_t a = sym::seq_env_release_times - 0x800; a < sym::seq_env_attack_times + 0x100; a += 2) {
            put16(a, static_cast<uint16_t>(a));
        }
        put32(sym::seq_instrument_tables, kRecords0);
        put32(sym::seq_instrument_tables + 4, kRecords1);
        // Bank file 2 -> bank -> instrument p -> its first sound -> wave table;
        // the other banks have no file.
        put32(sym::audio_bank_files + 8, kBankFile);
        put32(kBankFile + 4, kBank);
        for (uint32_t p = 0; p < 8; p++) {
            put32(kBank + 12 + 4 * p, kInstruments + 0x20 * p);
            put32(kInstruments + 0x20 * p + 16, kSounds + 0x10 * p);
            put32(kSounds + 0x10 * p + 8, 0x80600000 + p);
        }
    }
    static uint16_t entry(uint32_t a) { return static_cast<uint16_t>(a); }
    testkit::Fake* pan_ = nullptr;
};

struct Instrument {
    uint16_t tune, attack, decay, drop, sustain, release, pan;
};

TEST_F(InstrumentsTest, ParameterRecordsSetTuneEnvelopeAndPan) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        Instrument want;
    };
    const uint32_t a = sym::seq_env_attack_times, d = sym::seq_env_decay_times, r = sym::seq_env_release_times;
    const Case cases[] = {
        {"coarse down, fine up, held sustain, negative release index",
         {0xFE, 32, 3, 0x25, 0, 0xFF, 40},
         {static_cast<uint16_t>(-384), entry(a - 6), entry(d - 16), 20, 0, entry(r + 8), 40 << 8}},
        {"negative fine, negative attack index, fading sustain",
         {0, 0xF0, 0xFF, 0xF3, 7, 2, 0x7F},
         {static_cast<uint16_t>(-64), entry(a + 2), entry(d - 120), 12, static_cast<uint16_t>(entry(a - 14) + 1),
          entry(r - 16), 0x7F00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::bank, 2);
        put8(v() + voice::program, 5);
        put16(v() + voice::pan, 0x1000);
        put8(v() + voice::pan_steps, 9);
        put_bytes(kRecords0, c.record);
        const size_t pans = pan_->count();
        call(sym::seq_apply_instrument, {kRecords0});
        EXPECT_EQ(get32(v() + voice::wave_table), 0x80600005u);
        EXPECT_EQ(get16(v() + voice::tune), c.want.tune);
        EXPECT_EQ(get16(v() + voice::attack_time), c.want.attack);
        EXPECT_EQ(get16(v() + voice::decay_time), c.want.decay);
        EXPECT_EQ(get16(v() + voice::decay_drop), c.want.drop);
        EXPECT_EQ(get16(v() + voice::sustain_time), c.want.sustain);
        EXPECT_EQ(get16(v() + voice::release_time), c.want.release);
        EXPECT_EQ(get16(v() + voice::pan), c.want.pan);
        EXPECT_EQ(get8(v() + voice::pan_steps), 0);
        ASSERT_EQ(pan_->count(), pans + 1);
        EXPECT_EQ(pan_->call(pans).a[0], 6u);
    }
    // A fixed pan is kept, and so is its ramp count.
    put16(v() + voice::pan, 0x8123);
    put8(v() + voice::pan_steps, 9);
    call(sym::seq_apply_instrument, {kRecords0});
    EXPECT_EQ(get16(v() + voice::pan), 0x8123);
    EXPECT_EQ(get8(v() + voice::pan_steps), 9);
}

TEST_F(InstrumentsTest, ProgramChoosesTheRecordOfItsBankAndTheRequestPan) {
    struct Case {
        const char* what;
        uint8_t bank;
        uint32_t request;
        uint8_t program;
        uint32_t record;
        uint16_t pan;
    };
    const Case cases[] = {
        {"bank 0 table", 0, 0, 3, kRecords0 + 21, 0x1100},
        {"bank 1 table", 1, 0, 2, kRecords1 + 14, 0x1100},
        {"bank 3 uses the single record", 3, 0, 7, sym::seq_default_instrument, 0x1100},
        {"request pan 5 clamps up and is fixed", 0, 5u << 16, 1, kRecords0 + 7, 0x8A00},
        {"request pan 120 clamps down", 0, 0xFF000000u | (120u << 16), 1, kRecords0 + 7, 0xF500},
        {"request pan 64 is kept", 0, 64u << 16, 1, kRecords0 + 7, 0xC000},
    };
    auto& apply = fake(sym::seq_apply_instrument);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put8(v() + voice::bank, c.bank);
        put32(v() + voice::request, c.request);
        put16(v() + voice::pan, 0x1100);
        put8(v() + voice::pan_steps, c.request != 0 ? 4 : 0);
        const size_t n = apply.count();
        command(sym::seq_cmd_program, {c.program});
        EXPECT_EQ(get8(v() + voice::program), c.program);
        ASSERT_EQ(apply.count(), n + 1);
        EXPECT_EQ(apply.call(n).a[0], c.record);
        EXPECT_EQ(get16(v() + voice::pan), c.pan);
        EXPECT_EQ(get8(v() + voice::pan_steps), 0);
    }
    // The bank command takes effect at the next program.
    command(sym::seq_cmd_bank, {1});
    EXPECT_EQ(get8(v() + voice::bank), 1);
}

TEST_F(InstrumentsTest, CombinedCommandsReadVolumeProgramAndPanInOrder) {
    put8(v() + voice::bank, 2);
    put32(v() + voice::request, 0);
    put_bytes(sym::seq_default_instrument, {0, 0, 0, 0, 0, 0, 0x10});
    put16(v() + voice::pan, 0);
    command(sym::seq_cmd_volume_program, {0x50, 4});
    EXPECT_EQ(get16(v() + voice::volume), 0x5000);
    EXPECT_EQ(get8(v() + voice::program), 4);
    EXPECT_EQ(get32(v() + voice::wave_table), 0x80600004u);
    EXPECT_EQ(get16(v() + voice::pan), 0x1000);

    command(sym::seq_cmd_volume_program_pan, {0x30, 3, 0x60});
    EXPECT_EQ(get16(v() + voice::volume), 0x3000);
    EXPECT_EQ(get8(v() + voice::program), 3);
    EXPECT_EQ(get16(v() + voice::pan), 0x6000);
}

TEST_F(InstrumentsTest, DrumNotesLoadTheirEntrysProgramAndRecord) {
    auto& apply = fake(sym::seq_apply_instrument);
    put8(v() + voice::note, 74);
    put8(sym::seq_drum_table + 16, 0x2B);
    run_at(sym::seq_drum_instrument);
    EXPECT_EQ(get8(v() + voice::program), 0x2B);
    ASSERT_EQ(apply.count(), 1u);
    EXPECT_EQ(apply.call().a[0], sym::seq_drum_table + 17);
}

TEST_F(InstrumentsTest, EnvelopeTimeCommandsReachARunningPhase) {
    const uint32_t a = sym::seq_env_attack_times, d = sym::seq_env_decay_times, r = sym::seq_env_release_times;
    // Command operands are unsigned indexes.
    command(sym::seq_cmd_attack_decay, {200, 0xF3});
    EXPECT_EQ(get16(v() + voice::attack_time), entry(a - 400));
    EXPECT_EQ(get16(v() + voice::decay_time), entry(d - 120));
    EXPECT_EQ(get16(v() + voice::decay_drop), 12);

    struct Case {
        const char* what;
        uint32_t routine;
        uint8_t gate, phase;
        uint16_t old_time;
        uint8_t operand;
        uint16_t time, env_time, env_level;
    };
    const uint32_t sustain = sym::seq_cmd_sustain_time, release = sym::seq_cmd_release_time;
    const uint16_t s3 = static_cast<uint16_t>(entry(a - 6) + 1);
    const Case cases[] = {
        {"held sustain starts to fade", sustain, 0, 2, 0, 3, s3, s3, 0},
        {"fading sustain takes the new time", sustain, 0, 2, 5, 3, s3, s3, 200},
        {"gated sustain only stores", sustain, 1, 2, 0, 3, s3, 77, 200},
        {"decay only stores", sustain, 0, 1, 0, 3, s3, 77, 200},
        {"0 holds a running sustain", sustain, 0, 2, 5, 0, 0, 0x7FFF, 200},
        {"0 outside the sustain only stores", sustain, 0, 3, 5, 0, 0, 77, 200},
        {"release runs", release, 0, 3, 0, 2, entry(r - 16), entry(r - 16), 200},
        {"release outside its phase", release, 0, 2, 0, 2, entry(r - 16), 77, 200},
        {"gated release", release, 1, 3, 0, 2, entry(r - 16), 77, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t field = c.routine == sustain ? voice::sustain_time : voice::release_time;
        put8(v() + voice::gate, c.gate);
        put8(v() + voice::env_phase, c.phase);
        put16(v() + field, c.old_time);
        put16(v() + voice::env_time, 77);
        put16(v() + voice::env_level, 200);
        command(c.routine, {c.operand});
        EXPECT_EQ(get16(v() + field), c.time);
        EXPECT_EQ(get16(v() + voice::env_time), c.env_time);
        EXPECT_EQ(get16(v() + voice::env_level), c.env_level);
    }
}

}  // namespace
