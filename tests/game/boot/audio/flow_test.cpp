// Hand-written streams read by the stream reader with the flow commands in
// its table: loops with their pass offsets, mark and jump, the section
// repeat, the waits and the end of a stream.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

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

}  // namespace
