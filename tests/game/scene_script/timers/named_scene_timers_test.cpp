// Named scene timers: records taken, restarted and freed by name, elapsed
// microseconds from the OS clock, the at-least test, and the bounds of a full
// table and of names that have no record.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kTable = ss::scene_timer_table, kCount = ss::scene_timer_count;
constexpr uint32_t kRecordSize = 16;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr double kUnit = 1e6;  // the time constant: durations in seconds

using testkit::ret64;

class NamedTimersTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // The OS clock and the runtime's 64-bit helpers.
        fake(sym::osGetTime).does([this](uint8_t*, MipsContext* c) { ret64(c, now); });
        fake(sym::multiply_64).does(testkit::multiply_64_model);
        fake(sym::divide_u64).does(testkit::divide_u64_model);
        putd(ss::scene_timer_unit, kUnit);
        call(ss::scene_timers_init);
    }

    uint32_t rec(uint32_t i) const { return kTable + kRecordSize * i; }
    uint32_t cls(uint32_t i) const { return get32(rec(i)); }
    uint32_t key(uint32_t i) const { return get32(rec(i) + 4); }
    uint64_t start_of(uint32_t i) const { return (uint64_t{get32(rec(i) + 8)} << 32) | get32(rec(i) + 12); }
    bool is_free(uint32_t i) const { return cls(i) == kFree && key(i) == kFree && start_of(i) == 0; }

    void start(uint32_t c, uint32_t k) { call(ss::scene_timer_start, {c, k}); }
    void stop(uint32_t c, uint32_t k) { call(ss::scene_timer_stop, {c, k}); }
    uint64_t elapsed(uint32_t c, uint32_t k) {
        call(ss::scene_timer_elapsed_us, {c, k});
        return testkit::reg_pair(ctx(), 2);
    }
    uint32_t at_least(uint32_t c, uint32_t k, float duration) {
        return call(ss::scene_timer_elapsed_at_least, {c, k, game::f32_bits(duration)});
    }

    uint64_t now = 0;
};

TEST_F(NamedTimersTest, InitFreesEveryRecord) {
    for (uint32_t a = kTable; a < kTable + 32 * kRecordSize; a += 4) put32(a, 0x12345678);
    put32(kCount, 7);
    call(ss::scene_timers_init);
    for (uint32_t i = 0; i < 32; i++) EXPECT_TRUE(is_free(i)) << i;
    EXPECT_EQ(get32(kCount), 0u);
}

TEST_F(NamedTimersTest, StartingTheSameNameTwiceRestartsItsRecord) {
    now = 1000;
    start(1, 5);
    now = 0x100000005ull;
    start(1, 5);
    EXPECT_EQ(get32(kCount), 1u);
    EXPECT_EQ(cls(0), 1u);
    EXPECT_EQ(key(0), 5u);
    EXPECT_EQ(start_of(0), 0x100000005ull);
    EXPECT_TRUE(is_free(1));
}

TEST_F(NamedTimersTest, StopLeavesAHoleThatTheNextNewNameTakes) {
    start(1, 1);
    start(2, 2);
    start(3, 3);
    stop(2, 2);
    EXPECT_TRUE(is_free(1));
    EXPECT_EQ(cls(2), 3u);
    EXPECT_EQ(get32(kCount), 2u);
    start(4, 4);
    EXPECT_EQ(cls(1), 4u);
    EXPECT_EQ(get32(kCount), 3u);
}

// Only the first count records are searched for a running timer: a name whose
// record lies beyond them takes a second record.
TEST_F(NamedTimersTest, ARunningTimerBeyondTheCountGetsASecondRecord) {
    now = 100;
    start(0xA, 1);  // record 0
    now = 200;
    start(0xB, 1);  // record 1
    stop(0xA, 1);   // record 0 free, count 1
    now = 300;
    start(0xB, 1);
    EXPECT_EQ(get32(kCount), 2u);
    EXPECT_EQ(cls(0), 0xBu);
    EXPECT_EQ(start_of(0), 300u);
    EXPECT_EQ(start_of(1), 200u);

    now = 300 + 46875;
    EXPECT_EQ(elapsed(0xB, 1), 1000u);  // record 0's start
    stop(0xB, 1);
    EXPECT_TRUE(is_free(0));
    EXPECT_EQ(cls(1), 0xBu);
    EXPECT_EQ(get32(kCount), 1u);
}

TEST_F(NamedTimersTest, ElapsedConvertsOsCountsToMicrosecondsRoundingDown) {
    struct Case {
        uint64_t start, now, us;
    };
    const Case cases[] = {
        {5000, 5000, 0},
        {5000, 5000 + 46875, 1000},
        {5000, 5000 + 46874, 999},
        {5000, 5000 + 46, 0},
        {5000, 5000 + 47, 1},
        {0x1FFFFFFFFull, 0x1FFFFFFFFull + 46875, 1000},  // the low word carries
        {0xFFFFFFFFFFFFFF00ull, 46875 - 0x100, 1000},    // the clock wraps
        {0, 0x2000000000000ull, 0x2000000000000ull * 64 / 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        TearDown();
        SetUp();
        now = c.start;
        start(3, 8000);
        now = c.now;
        EXPECT_EQ(elapsed(3, 8000), c.us);
    }
}

TEST_F(NamedTimersTest, AtLeastComparesWithTheScaledDuration) {
    now = 7;
    start(4, 2);
    struct Case {
        uint64_t counts;
        float duration;
        uint32_t result;
    };
    const Case cases[] = {
        {0, 0.0f, 1},
        {140625000, 3.0f, 1},  // 3,000,000 microseconds
        {140624999, 3.0f, 0},  // 2,999,999
        {234375000, 5.0f, 1},
        {234374999, 5.0f, 0},
        {23437, 0.0005f, 0},  // 499 microseconds against 500
        {23438, 0.0005f, 1},
        // 23,456,248,059 microseconds: thresholds beyond 32 bits compare as 64-bit values
        {0x10000000000ull, 23457.0f, 0},
        {0x10000000000ull, 23456.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        now = 7 + c.counts;
        EXPECT_EQ(at_least(4, 2, c.duration), c.result);
    }
}

TEST_F(NamedTimersTest, AStartWithEveryRecordInUseIsIgnored) {
    for (uint32_t i = 0; i < 32; i++) start(1, 100 + i);
    ASSERT_EQ(get32(kCount), 32u);
    const auto before = snapshot({{kTable - 8, kTable + 32 * kRecordSize}});
    start(2, 1);
    expect_only_changed(before, {});
    EXPECT_EQ(elapsed(2, 1), 0u);
}

TEST_F(NamedTimersTest, ANameWithoutARecordReadsZeroAndFalseAndStopsNothing) {
    now = 50;
    start(1, 5);
    stop(1, 5);
    start(6, 6);
    now = 0x7FFFFFFFFFull;
    const auto before = snapshot({{kTable - 8, kTable + 32 * kRecordSize}});
    EXPECT_EQ(elapsed(1, 5), 0u);
    EXPECT_EQ(at_least(1, 5, 0.0f), 0u);
    EXPECT_EQ(at_least(5, 1, 0.0f), 0u);
    stop(1, 5);
    stop(6, 7);
    expect_only_changed(before, {});
    EXPECT_EQ(get32(kCount), 1u);
}

}  // namespace
