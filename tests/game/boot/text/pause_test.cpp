// The pause word and the process flag bits: each routine changes its own bit
// and keeps the others, and the tests answer exactly 0 or 1.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"

namespace {

constexpr uint32_t kProcess = 0x80400000;
constexpr uint32_t kFlags = kProcess + 0x28;

class PauseTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
    }
};

TEST_F(PauseTest, PauseBitIsSetClearedAndTestedAlone) {
    put32(sym::pause_word, 0xFFFFFFFE);
    EXPECT_EQ(call(sym::pause_is_enabled), 0u);
    call(sym::pause_enable);
    EXPECT_EQ(get32(sym::pause_word), 0xFFFFFFFFu);
    EXPECT_EQ(call(sym::pause_is_enabled), 1u);
    call(sym::pause_word_touch);
    EXPECT_EQ(get32(sym::pause_word), 0xFFFFFFFFu);
    call(sym::pause_disable);
    EXPECT_EQ(get32(sym::pause_word), 0xFFFFFFFEu);
}

TEST_F(PauseTest, FlagRoutinesChangeOneBitOfTheFlagWord) {
    struct Bit {
        uint32_t set, clear, test;
        uint16_t mask;
    };
    const Bit bits[] = {
        {sym::process_set_pausable, sym::process_clear_pausable, sym::process_is_pausable, 0x0001},
        {sym::process_set_flag1, sym::process_clear_flag1, sym::process_flag1_test, 0x0002},
        {sym::process_set_flag2, sym::process_clear_flag2, sym::process_flag2_test, 0x0004},
    };
    for (const Bit& b : bits) {
        for (uint16_t others : {uint16_t{0}, uint16_t{0xFFFF}}) {
            const uint16_t base = others & static_cast<uint16_t>(~b.mask);
            put16(kFlags, base);
            put16(kFlags + 2, 0xABCD);
            EXPECT_EQ(call(b.test, {kProcess}), 0u) << b.mask;
            call(b.set, {kProcess});
            EXPECT_EQ(get16(kFlags), base | b.mask);
            EXPECT_EQ(call(b.test, {kProcess}), 1u) << b.mask;
            call(sym::process_flags_touch, {kProcess});
            EXPECT_EQ(get16(kFlags), base | b.mask);
            call(b.clear, {kProcess});
            EXPECT_EQ(get16(kFlags), base);
            EXPECT_EQ(get16(kFlags + 2), 0xABCDu);
        }
    }
}

}  // namespace
