// The Timer Thread on the real clock, and the deterministic and replay clocks.
//
// A binary of its own: the Timer Thread is never joined and the clock
// switches are read once, so these tests must not share a process with others.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dirura/memory.h"
#include "hostos/messages.h"
#include "hostos/platform/platform.h"
#include "hostos/runtime.h"
#include "hostos/timers.h"
#include "hostos/vi.h"

namespace {

constexpr uint32_t kQueue = 0x80500000;
constexpr uint32_t kSlots = 0x80500040;
constexpr uint64_t kMs = 46875;  // ticks per millisecond

// The Timer Thread keeps the guest memory it was started with for the whole
// run, so this block is never released.
uint8_t* timer_memory() {
    static uint8_t* rdram = dirura::allocate_guest_memory();
    return rdram;
}

std::vector<uint32_t> ring_messages(uint8_t* rdram) {
    std::vector<uint32_t> out;
    const uint32_t valid = dirura::mem_u32(rdram, kQueue + hostos::guest_mq::kValidCount);
    const uint32_t first = dirura::mem_u32(rdram, kQueue + hostos::guest_mq::kFirst);
    const uint32_t cap = dirura::mem_u32(rdram, kQueue + hostos::guest_mq::kCapacity);
    for (uint32_t i = 0; i < valid; i++) out.push_back(dirura::mem_u32(rdram, kSlots + 4 * ((first + i) % cap)));
    return out;
}

TEST(TimerThread, OneShotAndPeriodicTimersPostTheirMessagesInDueOrder) {
    uint8_t* rdram = timer_memory();
    ASSERT_NE(rdram, nullptr);
    hostos::set_runtime_rdram(rdram);
    hostos::osCreateMesgQueue(rdram, kQueue, kSlots, 8);
    hostos::start_timer_thread(rdram);

    // The count runs twice as fast as the wall clock (QV_TIMESCALE, set in
    // main), and the Timer Thread follows the count.
    EXPECT_EQ(hostos::raw_count_at(1000000000), 2 * 46875000u);
    EXPECT_EQ(hostos::count_to_ns(2 * 46875000u), 1000000000u);

    // Periodic every 1000 ticks-ms (first after one interval), one-shot at
    // 1500: on the wall clock 500 and 750 ms, so the order holds however late,
    // within 250 ms, a timer is set or fires. Timers never fire early.
    const auto set_at = std::chrono::steady_clock::now();
    hostos::set_timer(rdram, 0x80600000, 0, 1000 * kMs, kQueue, 1);
    hostos::set_timer(rdram, 0x80600040, 1500 * kMs, 0, kQueue, 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::chrono::steady_clock::duration first_after{};
    while (ring_messages(rdram).size() < 4 && std::chrono::steady_clock::now() < deadline) {
        hostos::wait_for_external_message(100);
        if (first_after == std::chrono::steady_clock::duration{} && !ring_messages(rdram).empty()) {
            first_after = std::chrono::steady_clock::now() - set_at;
        }
    }
    EXPECT_GE(first_after, std::chrono::milliseconds(490));
    // The periodic timer is stopped, never re-armed while the Timer Thread may
    // be firing it, so that nothing fires after the test.
    hostos::stop_timer_for_tests(0x80600000);
    EXPECT_EQ(ring_messages(rdram), (std::vector<uint32_t>{1, 2, 1, 1}));
    hostos::set_runtime_rdram(nullptr);
}

TEST(GuestClock, DeterministicClockFollowsTheViCountAndTheReplayClockTakesOver) {
    // Read once, at the first use of the clock.
    hostos::platform::set_env("QV_DET_CLOCK", "quant");
    hostos::platform::set_env("QV_DET_CLOCK_BIAS", "15625");
    uint8_t* rdram = timer_memory();
    hostos::set_runtime_rdram(rdram);

    hostos::vi_pass(rdram, 0);  // VI 1
    EXPECT_EQ(hostos::osGetTime(), 796875u);
    EXPECT_EQ(hostos::osGetTime(), 796875u);   // no time passes within a VI
    hostos::vi_pass(rdram, 10 * 16666667ull);  // VI 11
    EXPECT_EQ(hostos::osGetTime(), 11 * 796875u);
    hostos::vi_pass(rdram, 6000 * 16666667ull);  // VI 6001: beyond 32 bits
    EXPECT_EQ(hostos::osGetTime(), 6001ull * 796875u);
    EXPECT_EQ(hostos::get_count(), static_cast<uint32_t>(6001ull * 796875u));

    // The replay clock: the recorded time from the first sync, then whole VIs.
    hostos::sync_replay_clock(2.0);
    const uint64_t base = hostos::osGetTime();
    hostos::sync_replay_clock(2.5);
    EXPECT_EQ(hostos::osGetTime(), base + 23437500u);
    hostos::vi_pass(rdram, 6001 * 16666667ull);  // VI 6002
    EXPECT_EQ(hostos::osGetTime(), base + 23437500u + 781250u);

    hostos::reset_vi_for_tests();
    hostos::set_runtime_rdram(nullptr);
}

}  // namespace

// The program ends the way the runtime does, without running static
// destructors: the detached Timer Thread may still wait on its queue.
int main(int argc, char** argv) {
    hostos::platform::set_env("QV_TIMESCALE", "2");  // read once, at the first use of the clock
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
