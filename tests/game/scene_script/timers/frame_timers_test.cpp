// Frame timers: records taken and freed by name, frames counted from the
// engine's frame counter, and the bounds of a full table and of names that
// have no record.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kTable = ss::scene_frame_timer_table, kCount = ss::scene_frame_timer_count;
constexpr uint32_t kRecordSize = 12;
constexpr uint32_t kFree = 0xFFFFFFFF;

class FrameTimersTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        call(ss::scene_frame_timers_init);
    }

    uint32_t rec(uint32_t i) const { return kTable + kRecordSize * i; }
    bool is_free(uint32_t i) const {
        return get32(rec(i)) == kFree && get32(rec(i) + 4) == kFree && get32(rec(i) + 8) == 0;
    }
    void frame(uint32_t counter) { put32(ss::frame_count, counter); }
    void start(uint32_t c, uint32_t k) { call(ss::scene_frame_timer_start, {c, k}); }
    void stop(uint32_t c, uint32_t k) { call(ss::scene_frame_timer_stop, {c, k}); }
    uint32_t elapsed(uint32_t c, uint32_t k) { return call(ss::scene_frame_timer_elapsed, {c, k}); }
    uint32_t reached(uint32_t c, uint32_t k, uint32_t n) { return call(ss::scene_frame_timer_reached, {c, k, n}); }
};

TEST_F(FrameTimersTest, InitFreesEveryRecord) {
    for (uint32_t a = kTable; a < kTable + 32 * kRecordSize; a += 4) put32(a, 0x55555555);
    put32(kCount, 3);
    call(ss::scene_frame_timers_init);
    for (uint32_t i = 0; i < 32; i++) EXPECT_TRUE(is_free(i)) << i;
    EXPECT_EQ(get32(kCount), 0u);
}

TEST_F(FrameTimersTest, CountsFramesFromItsStart) {
    frame(100);
    start(2, 9);
    EXPECT_EQ(elapsed(2, 9), 0u);
    EXPECT_EQ(reached(2, 9, 0), 1u);
    EXPECT_EQ(reached(2, 9, 1), 0u);
    frame(130);
    EXPECT_EQ(elapsed(2, 9), 30u);
    EXPECT_EQ(reached(2, 9, 30), 1u);
    EXPECT_EQ(reached(2, 9, 31), 0u);
    // The counter restarts with the scene clock: the difference wraps.
    frame(5);
    EXPECT_EQ(elapsed(2, 9), 0xFFFFFFA1u);
    EXPECT_EQ(reached(2, 9, 0x80000000u), 1u);
}

TEST_F(FrameTimersTest, StartingANameTwiceTakesTwoRecordsAndTheLowerOneAnswers) {
    frame(10);
    start(2, 7);
    frame(20);
    start(2, 7);
    EXPECT_EQ(get32(kCount), 2u);
    EXPECT_EQ(get32(rec(1) + 8), 20u);
    frame(25);
    EXPECT_EQ(elapsed(2, 7), 15u);
    stop(2, 7);
    EXPECT_TRUE(is_free(0));
    EXPECT_EQ(get32(kCount), 1u);
    EXPECT_EQ(elapsed(2, 7), 5u);
    // The hole is the next start's record.
    start(3, 3);
    EXPECT_EQ(get32(rec(0)), 3u);
    EXPECT_EQ(get32(rec(0) + 8), 25u);
    EXPECT_EQ(get32(kCount), 2u);
}

TEST_F(FrameTimersTest, AStartWithEveryRecordInUseIsIgnored) {
    for (uint32_t i = 0; i < 32; i++) start(i, 1);
    ASSERT_EQ(get32(kCount), 32u);
    const auto before = snapshot({{kTable - 8, kTable + 32 * kRecordSize}});
    start(99, 1);
    expect_only_changed(before, {});
    EXPECT_EQ(reached(99, 1, 0), 0u);
}

TEST_F(FrameTimersTest, ANameWithoutARecordReadsZeroAndFalseAndStopsNothing) {
    frame(40);
    start(1, 1);
    stop(1, 1);
    start(2, 2);
    frame(1000);
    const auto before = snapshot({{kTable - 8, kTable + 32 * kRecordSize}});
    EXPECT_EQ(elapsed(1, 1), 0u);
    EXPECT_EQ(reached(1, 1, 0), 0u);
    stop(1, 1);
    stop(2, 3);
    expect_only_changed(before, {});
    EXPECT_EQ(get32(kCount), 1u);
}

}  // namespace
