// The guest clock and the timer scheduler, driven with virtual time.
#include <gtest/gtest.h>

#include "hostos/timers.h"
#include "testkit/guest.h"

namespace {

using hostos::TimerScheduler;
namespace tf = hostos::guest_timer;

class TimersTest : public testkit::GameTest {
protected:
    // Arms a timer record directly (as set_timer does, without the thread).
    void arm(uint32_t timer, uint64_t due, uint64_t interval, uint32_t msg) {
        hostos::write_timer_u64(rdram(), timer + tf::kValue, due);
        hostos::write_timer_u64(rdram(), timer + tf::kInterval, interval);
        put32(timer + tf::kQueue, 0x80500000);
        put32(timer + tf::kMessage, msg);
    }

    struct Fire {
        uint32_t msg;
        uint64_t at_ns;
        bool operator==(const Fire&) const = default;
    };

    // Runs the scheduler on virtual time until `end_ns`, jumping to each due time.
    std::vector<Fire> run_until(TimerScheduler& s, uint64_t end_ns) {
        std::vector<Fire> fired;
        uint64_t now = 0;
        while (!s.empty()) {
            now = std::max(now, s.next_due_ns());
            if (now > end_ns) break;
            if (!s.fire_one(now, [&](uint32_t, uint32_t, uint32_t msg) { fired.push_back({msg, now}); })) {
                ADD_FAILURE() << "the earliest timer did not fire at its due time";
                break;
            }
        }
        return fired;
    }
};

constexpr uint64_t kMs = 46875;  // ticks per millisecond

TEST_F(TimersTest, OneShotAndPeriodicTimersFireInDueOrder) {
    TimerScheduler s(rdram());
    arm(0x80600000, 10 * kMs, 0, 1);       // one-shot at 10 ms
    arm(0x80600040, 4 * kMs, 4 * kMs, 2);  // every 4 ms from 4 ms
    arm(0x80600080, 7 * kMs, 0, 3);        // one-shot at 7 ms
    s.add(0x80600000);
    s.add(0x80600040);
    s.add(0x80600080);
    const auto fired = run_until(s, 13000000);
    std::vector<uint32_t> order;
    for (const auto& f : fired) order.push_back(f.msg);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 2, 1, 2}));
    EXPECT_EQ(fired.front().at_ns, 4000000u);
    EXPECT_EQ(fired.back().at_ns, 12000000u);
    EXPECT_EQ(s.size(), 1u);  // only the periodic timer is left
    EXPECT_EQ(hostos::read_timer_u64(rdram(), 0x80600040 + tf::kValue), 16 * kMs);
}

TEST_F(TimersTest, EqualDueCountsFireInAddressOrderAndLateTimersFireAtOnce) {
    TimerScheduler s(rdram());
    arm(0x80600080, 5 * kMs, 0, 3);
    arm(0x80600000, 5 * kMs, 0, 1);
    arm(0x80600040, 1 * kMs, 0, 2);
    s.add(0x80600080);
    s.add(0x80600000);
    s.add(0x80600040);
    std::vector<uint32_t> order;
    // The scheduler is looked at only at 9 ms: everything is overdue.
    while (s.fire_one(9000000, [&](uint32_t, uint32_t, uint32_t msg) { order.push_back(msg); })) {
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_FALSE(s.fire_one(9000000, [](uint32_t, uint32_t, uint32_t) {}));
}

TEST_F(TimersTest, NothingFiresBeforeItsDueTimeAndRemovalForgetsATimer) {
    TimerScheduler s(rdram());
    arm(0x80600000, 2 * kMs, 0, 1);
    arm(0x80600040, 3 * kMs, 0, 2);
    s.add(0x80600000);
    s.add(0x80600040);
    int fired = 0;
    EXPECT_FALSE(s.fire_one(1999000, [&](uint32_t, uint32_t, uint32_t) { fired++; }));
    s.remove(0x80600000);
    EXPECT_EQ(s.next_due_ns(), 3000000u);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimersTest, SetTimerWithoutCountdownIsFirstDueAfterOneInterval) {
    const uint64_t before = hostos::raw_count();
    EXPECT_EQ(hostos::set_timer(rdram(), 0x80600000, 0, 1000 * kMs, 0x80500000, 9), 0);
    const uint64_t due = hostos::read_timer_u64(rdram(), 0x80600000 + tf::kValue);
    EXPECT_GE(due, before + 1000 * kMs);
    EXPECT_LE(due, hostos::raw_count() + 1000 * kMs);
    EXPECT_EQ(hostos::read_timer_u64(rdram(), 0x80600000 + tf::kInterval), 1000 * kMs);
    EXPECT_EQ(get32(0x80600000 + tf::kQueue), 0x80500000u);
    EXPECT_EQ(get32(0x80600000 + tf::kMessage), 9u);
}

TEST(GuestClock, CountsAtTheConsoleRateAndConvertsBack) {
    EXPECT_EQ(hostos::raw_count_at(1000000000), 46875000u);
    EXPECT_EQ(hostos::raw_count_at(16667000), 781265u);
    EXPECT_EQ(hostos::count_to_ns(46875000), 1000000000u);
    EXPECT_EQ(hostos::count_to_ns(kMs), 1000000u);
}

TEST(GuestClock, VirtualToPhysical) {
    EXPECT_EQ(hostos::virtual_to_physical(0x80400000), 0x00400000u);
    EXPECT_EQ(hostos::virtual_to_physical(0xA4400000), 0x04400000u);
    EXPECT_EQ(hostos::virtual_to_physical(0xC0000000), 0xC0000000u);
    EXPECT_EQ(hostos::virtual_to_physical(0x00001000), 0x00001000u);
}

}  // namespace
