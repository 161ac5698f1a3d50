// Timed rumble: starting and stopping a channel, the pattern bits read tick
// by tick, a stop retried until it succeeds, and the rumble-timer process.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class TimedRumbleTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        source_ = &fake(sym::input_source_get).returns(1);
        // The motor log: +channel for a start, -(channel + 1) for a stop.
        fake(sym::rumble_start).does([this](uint8_t*, MipsContext* c) {
            motor_.push_back(static_cast<int>(c->r4));
            c->r2 = start_result_;
        });
        fake(sym::rumble_request_stop).does([this](uint8_t*, MipsContext* c) {
            motor_.push_back(-static_cast<int>(c->r4) - 1);
            c->r2 = stop_result_;
        });
        init_ = &fake(sym::rumble_init).returns(0);
    }
    uint32_t timer(uint32_t ch) const { return get16(sym::rumble_timer + 2 * ch); }

    std::vector<int> motor_;
    uint32_t start_result_ = 0, stop_result_ = 0;
    testkit::Fake* source_ = nullptr;
    testkit::Fake* init_ = nullptr;
};

TEST_F(TimedRumbleTest, LengthTwentyReadsThePatternDownFromBitTwoThenStops) {
    // Pattern 3 on channel 1: bits 2, 0 and 14 on.
    put16(sym::rumble_pattern_table + 2 * 3, 0x4005);
    EXPECT_EQ(call(sym::rumble_timed, {0x101, 0x203, 0x10014}), 1u) << "only the low byte, byte and half count";
    EXPECT_EQ(motor_, (std::vector<int>{1}));
    EXPECT_EQ(timer(1), 20u);
    EXPECT_EQ(get8(sym::rumble_pattern_index + 1), 3u);
    motor_.clear();

    std::vector<int> want;
    for (int bit : {2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        want.push_back((0x4005 >> bit) & 1 ? 1 : -2);
    want.push_back(-2);  // the stop on the twentieth tick
    for (int i = 0; i < 20; i++) EXPECT_EQ(call(sym::rumble_channel_tick, {1}), 1u);
    EXPECT_EQ(motor_, want);
    EXPECT_EQ(timer(1), 0u);
    EXPECT_EQ(call(sym::rumble_channel_tick, {1}), 1u);
    EXPECT_EQ(motor_.size(), want.size()) << "an idle channel does nothing";
}

TEST_F(TimedRumbleTest, ShortLengthsAndAFailedStop) {
    put16(sym::rumble_pattern_table, 0xFFFF);
    call(sym::rumble_timed, {0, 0, 1});
    call(sym::rumble_channel_tick, {0});
    EXPECT_EQ(motor_, (std::vector<int>{0, -1})) << "length 1: no pattern frame";

    motor_.clear();
    call(sym::rumble_timed, {0, 0, 2});
    call(sym::rumble_channel_tick, {0});
    EXPECT_EQ(timer(0), 1u);
    stop_result_ = 1;
    EXPECT_EQ(call(sym::rumble_channel_tick, {0}), 0u);
    EXPECT_EQ(timer(0), 1u) << "the stop is tried again next frame";
    stop_result_ = 0;
    EXPECT_EQ(call(sym::rumble_channel_tick, {0}), 1u);
    EXPECT_EQ(timer(0), 0u);
    EXPECT_EQ(motor_, (std::vector<int>{0, 0, -1, -1}));
}

TEST_F(TimedRumbleTest, RefusalsLeaveTheTimerAlone) {
    put16(sym::rumble_timer, 7);
    put16(sym::rumble_timer + 2, 9);
    put8(sym::rumble_pattern_index, 4);

    start_result_ = 255;  // no rumble pak
    EXPECT_EQ(call(sym::rumble_timed, {0, 1, 30}), 0u);
    start_result_ = 0;
    stop_result_ = 1;
    EXPECT_EQ(call(sym::rumble_timed, {0, 1, 0}), 0u);
    stop_result_ = 0;
    source_->returns(2);
    EXPECT_EQ(call(sym::rumble_timed, {0, 1, 30}), 0u);
    EXPECT_EQ(call(sym::rumble_timed, {0, 1, 0}), 0u) << "the demo refuses a stop too";
    source_->returns(1);
    for (uint32_t ch : {2u, 0xFFu}) {
        EXPECT_EQ(call(sym::rumble_timed, {ch, 1, 30}), 0u);
        EXPECT_EQ(call(sym::rumble_channel_tick, {ch}), 0u);
        EXPECT_EQ(call(sym::rumble_channel_init, {ch}), 0u);
    }
    EXPECT_EQ(timer(0), 7u);
    EXPECT_EQ(timer(1), 9u);
    EXPECT_EQ(get8(sym::rumble_pattern_index), 4u);
    EXPECT_EQ(motor_, (std::vector<int>{0, -1}));

    EXPECT_EQ(call(sym::rumble_timed, {0, 1, 0}), 1u);
    EXPECT_EQ(timer(0), 0u);
}

TEST_F(TimedRumbleTest, ChannelInitAndTheTimerProcess) {
    struct Case {
        uint32_t init, stop, result;
        std::vector<int> motor;
    };
    const Case cases[] = {{0, 0, 1, {-2}}, {0, 1, 0, {-2}}, {3, 0, 0, {}}};
    for (const Case& c : cases) {
        motor_.clear();
        put16(sym::rumble_timer + 2, 5);
        init_->returns(c.init);
        stop_result_ = c.stop;
        EXPECT_EQ(call(sym::rumble_channel_init, {0x101}), c.result) << c.init << "/" << c.stop;
        EXPECT_EQ(timer(1), 0u);
        EXPECT_EQ(motor_, c.motor);
    }
    init_->returns(0);
    stop_result_ = 0;

    auto& go = fake(sym::process_goto);
    auto& tick = fake(sym::rumble_channel_tick);
    motor_.clear();
    call(sym::rumble_timers_init, {0x80280000, 0});
    EXPECT_EQ(motor_, (std::vector<int>{-1, -2}));
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[0], 0x80280000u);
    EXPECT_EQ(go.call().a[1], sym::rumble_timers_update);
    call(sym::rumble_timers_update, {0x80280000, 0});
    ASSERT_EQ(tick.count(), 2u);
    EXPECT_EQ(tick.call(0).a[0], 0u);
    EXPECT_EQ(tick.call(1).a[0], 1u);
}

}  // namespace
