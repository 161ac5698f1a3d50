// The input-source options and the demonstration block's reset.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t off) { return sym::game_state + off; }

class InputSourceTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(InputSourceTest, SettersStoreOnlyValuesInTheirRange) {
    struct Case {
        uint32_t set, get, field, first_refused;
    };
    const Case cases[] = {
        {sym::input_source_next_set, sym::input_source_next_get, 0x16A, 5},
        {sym::input_source_set, sym::input_source_get, 0x16B, 5},
        {sym::demo_live_set, sym::demo_live_get, 0x16C, 2},
        {sym::demo_number_set, sym::demo_number_get, 0x16D, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.set, {c.first_refused - 1}), 1u) << std::hex << c.field;
        EXPECT_EQ(call(c.get), c.first_refused - 1) << std::hex << c.field;
        EXPECT_EQ(call(c.set, {c.first_refused}), 0u) << std::hex << c.field;
        EXPECT_EQ(call(c.set, {0x100 | c.first_refused}), 0u) << "judged by the low byte: " << std::hex << c.field;
        EXPECT_EQ(get8(gs(c.field)), c.first_refused - 1) << "a refused value keeps the byte: " << std::hex << c.field;
        EXPECT_EQ(call(c.set, {0x100}), 1u) << "only the low byte counts: " << std::hex << c.field;
        EXPECT_EQ(get8(gs(c.field)), 0u) << std::hex << c.field;
    }
}

TEST_F(InputSourceTest, RecordingPresentFollowsTheRecordingAddress) {
    put32(gs(0x170), 0x80300000);
    EXPECT_EQ(call(sym::demo_recording_present), 1u);
    put32(gs(0x170), 0);
    EXPECT_EQ(call(sym::demo_recording_present), 0u);
}

TEST_F(InputSourceTest, ResetReturnsToPlayAndGivesBackAParkedDifficulty) {
    for (uint16_t saved : {0, 3}) {
        put8(gs(0x16A), 4);
        put8(gs(0x16B), 2);
        put8(gs(0x16C), 1);
        put8(gs(0x16D), 3);
        put16(gs(0x16E), 77);
        put32(gs(0x170), 0x80300000);
        put32(gs(0x174), 0x80310000);
        put8(gs(0x1D), 1);
        put16(gs(0x17A), saved);
        call(sym::demo_state_reset);
        EXPECT_EQ(get8(gs(0x16A)), 1u);
        EXPECT_EQ(get8(gs(0x16B)), 0u);
        EXPECT_EQ(get8(gs(0x16C)), 0u);
        EXPECT_EQ(get8(gs(0x16D)), 0u);
        EXPECT_EQ(get16(gs(0x16E)), 0u);
        EXPECT_EQ(get32(gs(0x170)), 0u);
        EXPECT_EQ(get32(gs(0x174)), 0u);
        EXPECT_EQ(get8(gs(0x1D)), saved ? 2u : 1u);
        EXPECT_EQ(get16(gs(0x17A)), 0u);
    }
}

}  // namespace
