// Hand-written streams read by the stream reader with the flow commands in
// its table: loops with their pass offsets, mark and jump, the section
// repeat, the waits and the end of a stream; song slot switch points,
// control scaling, posted events and random events; broken streams.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/main_log.h"

namespace {
using namespace game::boot::audio;

constexpr uint32_t kStream = 0x80500000;
constexpr uint32_t kIndex = 2;
const uint32_t kVoice = sym::seq_voice + voice::kSize * kIndex;

// Command bytes of the test table.
constexpr uint8_t kLoopStart = 0xE0, kLoopEnd = 0xE1, kLoop2Start = 0xE6, kLoop2End = 0xE7, kMark = 0xE2, kJump = 0xE3,
                  kSection = 0xE5, kRepeat = 0xE8, kSkip1 = 0xD1, kSkip2 = 0xD2, kClear = 0xD3, kRest = 0xF2,
                  kHold = 0xF3, kEnd = 0xFF;

class FlowTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        const std::pair<uint8_t, uint32_t> table[] = {
            {kLoopStart, sym::seq_cmd_loop_start},
            {kLoopEnd, sym::seq_cmd_loop_end},
            {kLoop2Start, sym::seq_cmd_loop2_start},
            {kLoop2End, sym::seq_cmd_loop2_end},
            {kMark, sym::seq_cmd_mark},
            {kJump, sym::seq_cmd_jump_mark},
            {kSection, sym::seq_cmd_section_mark},
            {kRepeat, sym::seq_cmd_section_repeat},
            {kSkip1, sym::seq_cmd_skip1},
            {kSkip2, sym::seq_cmd_skip2},
            {kClear, sym::seq_cmd_music_state_clear},
            {kRest, sym::seq_cmd_rest},
            {kHold, sym::seq_cmd_hold},
            {kEnd, sym::seq_voice_end},
        };
        for (const auto& [b, f] : table) put32(sym::seq_command_table_synth + 4 * (b - 0xD0), f);
        for (uint32_t f : {sym::synth_stop_voice, sym::synth_start_voice, sym::seq_voice_apply_pitch,
                           sym::seq_env_note_on, sym::seq_env_tick})
            fake(f);
        volume_ = &fake(sym::seq_voice_apply_volume);
        silence_ = &fake(sym::synth_set_voice_volume);
        put8(sym::seq_voice_index, kIndex);
        put32(sym::seq_cur_voice, kVoice);
        put32(kVoice + voice::request, 0x300);
        put8(kVoice + voice::priority, 9);
    }
    void stream(std::initializer_list<uint8_t> bytes) {
        put_bytes(kStream, bytes);
        put32(kVoice + voice::stream_pos, kStream);
    }
    // Reads `reads` events; answers the pitch of each, or -1 when the read
    // started no note.
    std::vector<int32_t> play(int reads) {
        std::vector<int32_t> pitches;
        for (int i = 0; i < reads; i++) {
            put32(kVoice + voice::pitch, 0xFFFFFFFF);
            run_at(sym::seq_voice_read_event);
            pitches.push_back(static_cast<int32_t>(get32(kVoice + voice::pitch)));
        }
        return pitches;
    }
    // Runs one handler on operand bytes; answers the bytes it consumed.
    uint32_t command(uint32_t routine, std::initializer_list<uint8_t> operands) {
        put_bytes(kStream, operands);
        put32(sym::seq_read_ptr, kStream);
        run_at(routine);
        return get32(sym::seq_read_ptr) - kStream;
    }
    testkit::Fake* volume_ = nullptr;
    testkit::Fake* silence_ = nullptr;
};

TEST_F(FlowTest, LoopsRepeatWithTheirOffsetsAndClearThemAtTheEnd) {
    // Loop 1 of three passes (velocity +5, pitch +2 a pass), inside it loop 2
    // of two passes (pitch -1 a pass); then note 64 and the end.
    stream({kLoopStart, 0x3C, 1,        0x81, kLoop2Start, 0x30, 1,    0x81, kLoop2End, 2,
            0,          0xFF, kLoopEnd, 3,    5,           2,    0x40, 1,    0x81,      kEnd});
    const int32_t a = 60 * 256, b = 48 * 256;
    std::vector<int32_t> velocities;
    std::vector<int32_t> pitches;
    for (int i = 0; i < 9; i++) {
        pitches.push_back(play(1)[0]);
        velocities.push_back(static_cast<int16_t>(get16(kVoice + voice::loop_velocity)));
    }
    EXPECT_EQ(pitches, (std::vector<int32_t>{a, b, b - 8, a + 16, b + 16, b + 8, a + 32, b + 32, b + 24}));
    EXPECT_EQ(velocities, (std::vector<int32_t>{0, 0, 0, 5, 5, 5, 10, 10, 10}));
    EXPECT_EQ(play(1)[0], 64 * 256);
    EXPECT_EQ(get16(kVoice + voice::loop_velocity), 0);
    EXPECT_EQ(get16(kVoice + voice::loop_pitch), 0);
    play(1);
    EXPECT_EQ(get32(kVoice + voice::request), 0u);
    EXPECT_EQ(get8(kVoice + voice::priority), 0);
}

TEST_F(FlowTest, LoopOfZeroPassesRunsForEver) {
    stream({kLoopStart, 0x3C, 1, 0x81, kLoopEnd, 0, 0, 1});
    EXPECT_EQ(play(4), (std::vector<int32_t>{60 * 256, 60 * 256 + 8, 60 * 256 + 16, 60 * 256 + 24}));
    EXPECT_EQ(get8(kVoice + voice::loop_count), 3);
}

TEST_F(FlowTest, MarkJumpAndSectionRepeat) {
    // Section: A, repeat, B, repeat, C plays A, B, A, C; then mark D, jump.
    stream({kSection, 0x30,  1,      0x81, kRepeat, 0x32, 1, 0x81, kRepeat, 0x34, 1,
            0x81,     kMark, kSkip1, 9,    kSkip2,  9,    9, 0x36, 1,       0x81, kJump});
    EXPECT_EQ(play(6), (std::vector<int32_t>{48 * 256, 50 * 256, 48 * 256, 52 * 256, 54 * 256, 54 * 256}));
}

TEST_F(FlowTest, RestSilencesAndHoldKeepsTheNote) {
    stream({0x3C, 4, 0x81, kRest, 6, kHold, 10, 64, kHold, 3, 0});
    play(1);
    put8(kVoice + voice::sounding, 1);
    EXPECT_EQ(play(1)[0], -1);
    EXPECT_EQ(get8(kVoice + voice::wait), 6);
    EXPECT_EQ(get8(kVoice + voice::gate), 1);
    EXPECT_EQ(get8(kVoice + voice::stopping), 1);
    ASSERT_EQ(silence_->count(), 1u);
    EXPECT_EQ(silence_->call().a[2], 0u);
    EXPECT_EQ(silence_->call().a[3], 5000u);
    EXPECT_EQ(get32(kVoice + voice::stream_pos), kStream + 5);

    const size_t volumes = volume_->count();
    play(1);
    EXPECT_EQ(get8(kVoice + voice::wait), 10);
    EXPECT_EQ(get8(kVoice + voice::gate), 64);
    EXPECT_EQ(get8(kVoice + voice::gate_ticks), 5);
    EXPECT_EQ(volume_->count(), volumes + 1);
    play(1);
    EXPECT_EQ(get8(kVoice + voice::gate_ticks), 0);
    EXPECT_EQ(get32(kVoice + voice::stream_pos), kStream + 11);
    EXPECT_EQ(silence_->count(), 1u);
}

TEST_F(FlowTest, MusicStateClearActsOnlyOnVoice15) {
    for (uint32_t i : {14u, 15u}) {
        put8(sym::sound_list_hold, 2);
        put8(sym::seq_voice_index, i);
        run_at(sym::seq_cmd_music_state_clear);
        EXPECT_EQ(get8(sym::sound_list_hold), i == 15 ? 0 : 2);
    }
}

TEST_F(FlowTest, SkipsAndControlMap) {
    EXPECT_EQ(command(sym::seq_cmd_skip3, {1, 2, 3}), 3u);
    EXPECT_EQ(command(sym::func_800262DC_26EDC, {1, 2, 3}), 3u);
    EXPECT_EQ(command(sym::seq_cmd_control_map, {1, 5, 2}), 3u);
    EXPECT_EQ(get8(kVoice + voice::control_scale + 1), 5);
    EXPECT_EQ(get8(kVoice + voice::control_base + 1), 2);
    EXPECT_EQ(get8(kVoice + voice::control_scale), 0);
}

TEST_F(FlowTest, ChannelTakeStartsOrStopsOnlyAPendingSong) {
    struct Case {
        uint8_t pending, c, f, switch_after, pending_after;
    };
    for (const Case t :
         {Case{0x21, 2, 0, 0x21, 0}, Case{0x21, 2, 1, 0xF2, 0x21}, Case{0, 2, 0, 0, 0}, Case{0x21, 0, 0, 0, 0x21}}) {
        for (uint32_t i = 0; i < 3; i++) {
            put8(sym::sound_channel_pending + i, i == 1 ? t.pending : 0);
            put8(sym::sound_channel_switch + i, 0);
        }
        EXPECT_EQ(command(sym::seq_cmd_channel_take, {t.c, t.f}), 2u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(get8(sym::sound_channel_switch + i), i == 1 ? t.switch_after : 0) << int(t.c) << int(t.f);
            EXPECT_EQ(get8(sym::sound_channel_pending + i), i == 1 ? t.pending_after : 0);
        }
    }
}

TEST_F(FlowTest, EventCommandsFillTheQueueUpToEight) {
    put16(sym::seq_event_ids + 2 * 3, 700);
    put16(sym::seq_event_ids + 2 * 4, 40);
    struct Case {
        uint32_t routine;
        std::initializer_list<uint8_t> operands;
        uint16_t id;
        uint8_t kind, byte;
        int16_t value;
    };
    const Case cases[] = {
        {sym::seq_cmd_event_kind0, {3}, 700, 0, 0, 0},
        {sym::seq_cmd_event_kind1, {4, 7}, 40, 1, 7, 0},
        {sym::seq_cmd_event_kind2, {3, 10, 0xFE}, 700, 2, 10, -512},
        {sym::seq_cmd_event_kind3, {4, 5, 0x7F}, 40, 3, 5, 0x7F00},
        {sym::seq_cmd_event_kind4, {3, 0, 0x80}, 700, 4, 0, -0x8000},
    };
    for (const Case& c : cases) EXPECT_EQ(command(c.routine, c.operands), c.operands.size());
    ASSERT_EQ(get8(sym::seq_event_count), 5);
    for (uint32_t i = 0; i < 5; i++) {
        const uint32_t e = sym::seq_events + kEventSize * i;
        EXPECT_EQ(get16(e), cases[i].id) << i;
        EXPECT_EQ(get8(e + 2), cases[i].kind) << i;
        EXPECT_EQ(get8(e + 3), cases[i].byte) << i;
        EXPECT_EQ(static_cast<int16_t>(get16(e + 4)), cases[i].value) << i;
    }

    command(sym::seq_cmd_event_kind0, {9});  // id 0: nothing is posted
    EXPECT_EQ(get8(sym::seq_event_count), 5);
    for (int i = 0; i < 4; i++) command(sym::seq_cmd_event_kind1, {4, uint8_t(i)});
    EXPECT_EQ(get8(sym::seq_event_count), 8);
    EXPECT_EQ(get8(sym::seq_events + kEventSize * 7 + 3), 2);
    put16(sym::seq_events + kEventSize * 8, 0x5A5A);
    EXPECT_EQ(command(sym::seq_cmd_event_kind2, {4, 1, 1}), 3u);
    EXPECT_EQ(get8(sym::seq_event_count), 8);
    EXPECT_EQ(get16(sym::seq_events + kEventSize * 8), 0x5A5A);
}

// Random position 0x7F: q = 0x80 draws table bytes 0 and 1; with frame
// count 0x10, r = 0xF0 + 0x0500 + 1 + 8 = 0x05F9 (low byte 249, variant 5).
TEST_F(FlowTest, RandomEventDrawsWithItsChanceAndAvoidsTheLastVariant) {
    put8(sym::seq_random_table, 0x05);
    put8(sym::seq_random_table + 1, 0xF0);
    put16(sym::driver_frame_count, 0x10);
    put32(kVoice + voice::request, 0x12340300);
    struct Case {
        uint8_t kind, chance, count_before, last_kind, last_variant;
        uint32_t request;
        uint8_t fade;
        bool drawn, fires;
        uint32_t variant;
    };
    const Case cases[] = {
        {2, 5, 0, 0, 0, 0x12340300, 0, true, false, 0},     // 249 < 250
        {2, 6, 0, 0, 0, 0x12340300, 0, true, true, 5},      // 249 >= 249
        {2, 255, 1, 2, 5, 0x12340300, 0, true, true, 6},    // same kind and variant again: the next
        {3, 255, 1, 2, 5, 0x12340300, 0, true, true, 5},    // another kind keeps it
        {2, 255, 2, 0, 0, 0x12340300, 0, false, false, 0},  // list full
        {2, 255, 0, 0, 0, 0x000001D3, 9, false, false, 0},  // sound 467 fading
        {2, 255, 0, 0, 0, 0x000001D3, 0, true, true, 5},
    };
    for (const Case& c : cases) {
        put8(sym::seq_random_event_count, c.count_before);
        put16(sym::seq_random_pos, 0x7F);
        put8(sym::seq_last_event_kind, c.last_kind);
        put8(sym::seq_last_event_variant, c.last_variant);
        put32(kVoice + voice::request, c.request);
        put8(kVoice + voice::fade_level, c.fade);
        const uint32_t e = sym::seq_random_events + kRandomEventSize * c.count_before;
        put32(e + 4, 0);
        EXPECT_EQ(command(sym::seq_cmd_random_event, {c.kind, c.chance}), 2u);
        EXPECT_EQ(get16(sym::seq_random_pos), c.drawn ? 0x80 : 0x7F) << int(c.chance);
        EXPECT_EQ(get8(sym::seq_random_event_count), c.count_before + (c.fires ? 1 : 0)) << int(c.chance);
        if (!c.fires) continue;
        EXPECT_EQ(get16(e), 0x05F9);
        EXPECT_EQ(get32(e + 4), sym::seq_variant_table + 48 * c.kind + 6 * c.variant);
        EXPECT_EQ(get16(e + 8), c.request >> 16);
        EXPECT_EQ(get8(sym::seq_last_event_kind), c.kind);
        EXPECT_EQ(get8(sym::seq_last_event_variant), c.variant);
    }
}

// A loop end on a voice whose loop start was never set, or a jump to a mark
// never set, ends the voice within the read with one line in the main log;
// nothing after the command is played.
TEST_F(FlowTest, BrokenStreamEndsTheVoiceAndIsLoggedOnce) {
    const testkit::MainLogInFolder log("qv_broken_stream");
    auto& start = fake(sym::synth_start_voice);
    struct Case {
        std::initializer_list<uint8_t> bytes;
        const char* what;
    };
    for (const Case c : {Case{{kLoopEnd, 3, 0, 0, 0x3C, 1, 0x81}, "loop end without its loop start"},
                         Case{{kLoop2End, 1, 0, 0, 0x3C, 1, 0x81}, "loop end without its loop start"},
                         Case{{kJump, 0x3C, 1, 0x81}, "jump to a mark never set"}}) {
        put32(kVoice + voice::request, 0x300);
        put8(kVoice + voice::priority, 9);
        put8(kVoice + voice::gate, 0);  // legato: the read itself stops nothing
        put8(kVoice + voice::sounding, 1);
        const size_t silenced = silence_->count();
        const int before = log.lines_with({c.what});
        stream(c.bytes);
        EXPECT_EQ(play(1)[0], -1);
        EXPECT_EQ(get32(kVoice + voice::request), 0u);
        EXPECT_EQ(get8(kVoice + voice::priority), 0);
        EXPECT_EQ(silence_->count(), silenced + 1);
        EXPECT_EQ(start.count(), 0u);
        EXPECT_EQ(log.lines_with({c.what}), before + 1);
    }
}

}  // namespace
