// A fixture for the sequence commands of one voice: the current voice and
// its index, and a command run on hand-written operand bytes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace audio_test {

class VoiceCommandTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kStream = 0x80500000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    void select(uint32_t i) {
        index_ = i;
        put8(sym::seq_voice_index, i);
        put32(sym::seq_cur_voice, v());
    }
    uint32_t v() const { return sym::seq_voice + game::boot::audio::voice::kSize * index_; }
    // Runs a command on its operands; they must all be consumed.
    void command(uint32_t routine, std::initializer_list<uint8_t> operands) {
        put_bytes(kStream, operands);
        put32(sym::seq_read_ptr, kStream);
        run_at(routine);
        EXPECT_EQ(get32(sym::seq_read_ptr), kStream + operands.size());
    }
    uint32_t index_ = 0;
};

}  // namespace audio_test
