// The three event-flag arrays: where each flag lives, what set, clear and test
// do to its byte, the clear-alls, and the numbers that lie outside an array.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

struct FlagArray {
    const char* name;
    uint32_t base, set, clear, test, clear_all;
};

const FlagArray kArrays[] = {
    {"saved", sym::event_flags, sym::event_flag_set, sym::event_flag_clear, sym::event_flag_test,
     sym::event_flags_clear_all},
    {"b", sym::event_flags_b, sym::event_flag_b_set, sym::event_flag_b_clear, sym::event_flag_b_test,
     sym::event_flags_b_clear_all},
    {"c", sym::event_flags_c, sym::event_flag_c_set, sym::event_flag_c_clear, sym::event_flag_c_test,
     sym::event_flags_c_clear_all},
};

class EventFlagsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    uint32_t flag(uint32_t routine, int32_t n) { return call(routine, {static_cast<uint32_t>(n)}); }
};

TEST_F(EventFlagsTest, SetClearAndTestTouchOnlyTheFlagsBit) {
    for (const FlagArray& a : kArrays) {
        SCOPED_TRACE(a.name);
        put8(a.base, 0x01);
        EXPECT_EQ(flag(a.test, 0), 1u);
        EXPECT_EQ(flag(a.test, 1), 0u);
        flag(a.set, 7);
        EXPECT_EQ(get8(a.base), 0x81u);
        EXPECT_EQ(flag(a.test, 7), 128u);

        // Flag 19 is bit 3 of byte 2; its neighbours keep their bits.
        put8(a.base + 2, 0xF0);
        flag(a.set, 19);
        EXPECT_EQ(get8(a.base + 2), 0xF8u);
        flag(a.clear, 20);
        EXPECT_EQ(get8(a.base + 2), 0xE8u);
        EXPECT_EQ(flag(a.test, 19), 8u);
        EXPECT_EQ(flag(a.test, 20), 0u);

        // The last flag is bit 7 of byte 99, and nothing else moves.
        const auto before = snapshot();
        flag(a.set, 799);
        EXPECT_EQ(get8(a.base + 99), 0x80u);
        expect_only_changed(before, {{a.base + 99, a.base + 100}});
        EXPECT_EQ(flag(a.test, 799), 128u);
        flag(a.clear, 799);
        EXPECT_EQ(get8(a.base + 99), 0u);
    }
}

TEST_F(EventFlagsTest, NumbersOutsideTheArrayChangeNothingAndTestZero) {
    // Every byte of the arrays and past them set, so a stray read or write shows.
    for (const FlagArray& a : kArrays)
        for (uint32_t i = 0; i < 356; i++) put8(a.base + i, 0xFF);
    for (const FlagArray& a : kArrays) {
        for (int32_t n : {-3, -1, -7, -8, -1255, 800, 807, 2047}) {
            SCOPED_TRACE(testing::Message() << a.name << " flag " << n);
            const auto before = snapshot();
            flag(a.clear, n);
            flag(a.set, n);
            expect_only_changed(before, {});
            EXPECT_EQ(flag(a.test, n), 0u);
        }
    }
}

TEST_F(EventFlagsTest, ClearAllWritesOnlyItsOwnHundredBytes) {
    // The four bytes between the second and third arrays belong to neither.
    const uint32_t gap = sym::event_flags_b + 100;
    ASSERT_EQ(gap + 4, sym::event_flags_c);
    for (const FlagArray& a : kArrays) {
        SCOPED_TRACE(a.name);
        for (const FlagArray& b : kArrays)
            for (uint32_t i = 0; i < 100; i++) put8(b.base + i, 0x5A);
        for (uint32_t i = 0; i < 4; i++) put8(gap + i, 0xA5);
        const auto before = snapshot();
        call(a.clear_all);
        for (uint32_t i = 0; i < 100; i++) ASSERT_EQ(get8(a.base + i), 0u) << i;
        expect_only_changed(before, {{a.base, a.base + 100}});
    }
}

}  // namespace
