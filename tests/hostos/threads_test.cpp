// Guest threads: who runs, in which order, on start, yield, priority change,
// stop, destroy and return.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include <thread>

#include "guest_os_fixture.h"

namespace {

using hostos_test::GuestOsTest;
using Events = std::vector<std::string>;

class ThreadsTest : public GuestOsTest {};

TEST_F(ThreadsTest, StartedThreadRunsAtOnceFromTheStartThreadAndSeesItsRecordWritten) {
    uint32_t seen_running_word = 0;
    const uint32_t t = make_thread(7, 10, [&](uint8_t* rdram, MipsContext* ctx) {
        seen_running_word = dirura::mem_u32(rdram, hostos::kRunningThreadWord);
        note("sp=" + std::to_string(static_cast<uint32_t>(ctx->r29)));
        finish();
    });
    EXPECT_EQ(get32(t + 4), 10u);                  // priority
    EXPECT_EQ(get32(t + 20), 7u);                  // id
    EXPECT_EQ(get32(t + 40), 0x80407000u - 16);    // sp
    EXPECT_NE(get32(t + 32) | get32(t + 36), 0u);  // host context pointer
    EXPECT_TRUE(hostos::thread_queue_empty(hostos::kRunQueue));
    hostos::osStartThread(rdram(), t);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(seen_running_word, t);
    EXPECT_EQ(events(), (Events{"sp=" + std::to_string(0x80407000u - 16)}));
}

#if defined(__linux__)
TEST_F(ThreadsTest, HostThreadsAreNamedByTheNameCallbackOrAfterTheGuestId) {
    const auto host_name = [] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        return std::string(name);
    };
    uint32_t named = 0;
    const uint32_t plain = make_thread(7, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, named);  // higher priority: runs at once
        note(host_name());
        finish();
    });
    hostos::ThreadCallbacks cb;
    cb.get_game_thread_name = [](const uint8_t*) { return std::string("Audio"); };
    hostos::set_thread_callbacks(cb);
    named = make_thread(8, 20, [&](uint8_t*, MipsContext*) { note(host_name()); });
    hostos::osStartThread(rdram(), plain);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"Audio", "Game Thread 7"}));
}
#endif

TEST_F(ThreadsTest, HigherPriorityRunsFirstAndLowerWaitsBehindTheRunner) {
    const uint32_t low = make_thread(2, 5, [&](uint8_t*, MipsContext*) {
        note("low");
        finish();
    });
    const uint32_t high = make_thread(3, 20, [&](uint8_t*, MipsContext*) { note("high"); });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, low);  // lower: queued, no switch
        note("main after low");
        hostos::osStartThread(rdram, high);  // higher: runs at once
        note("main after high");
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"main after low", "high", "main after high", "low"}));
}

TEST_F(ThreadsTest, EqualPriorityStartGoesAheadAndYieldGoesBehindItsEquals) {
    uint32_t b = 0;
    uint32_t c = 0;
    b = make_thread(2, 10, [&](uint8_t*, MipsContext*) {
        note("B1");
        hostos::yield_to_ready_thread();  // A is ready with the same priority: A runs
        note("B2");
    });
    c = make_thread(3, 10, [&](uint8_t*, MipsContext*) { note("C1"); });
    const uint32_t a = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, b);
        note("A1");
        hostos::osStartThread(rdram, c);  // ahead of B (queued behind A by its yield)
        note("A2");
        finish();
    });
    hostos::osStartThread(rdram(), a);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"B1", "A1", "C1", "B2", "A2"}));
}

TEST_F(ThreadsTest, PriorityChanges) {
    const uint32_t other = make_thread(2, 8, [&](uint8_t*, MipsContext*) { note("other"); });
    const uint32_t peer = make_thread(3, 10, [&](uint8_t*, MipsContext*) {
        note("peer 1");
        hostos::yield_to_ready_thread();  // behind main: ready, of main's priority
        note("peer 2");
    });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, other);
        hostos::osStartThread(rdram, peer);  // an equal: runs at once, then waits behind main
        EXPECT_EQ(hostos::get_thread_priority(0), 10);
        hostos::set_thread_priority(rdram, 0, 10);  // unchanged: no switch
        note("same");
        hostos::set_thread_priority(rdram, other, 9);  // a change yields: to the equal, not to other
        note("other raised to 9");
        hostos::set_thread_priority(rdram, 0, 7);  // below the ready thread: it runs
        note("lowered");
        EXPECT_EQ(hostos::get_thread_priority(other), 9);
        finish();
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"peer 1", "same", "peer 2", "other raised to 9", "other", "lowered"}));
    EXPECT_EQ(hostos::get_thread_priority(0x80FFFF00), 0);  // no thread-table entry
}

TEST_F(ThreadsTest, StoppedThreadStaysAwayUntilStartedAgain) {
    uint32_t worker = 0;
    worker = make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        note("worker 1");
        hostos::stop_thread(rdram, 0);
        note("worker 2");
    });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, worker);
        note("main");
        hostos::osStartThread(rdram, worker);
        note("main end");
        finish();
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"worker 1", "main", "worker 2", "main end"}));
}

TEST_F(ThreadsTest, DestroyingAThreadBlockedInAQueueUnlinksItAndItNeverRunsAgain) {
    const uint32_t mq = make_queue(0x80500000, 2);
    uint32_t waiter = 0;
    waiter = make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        note("waiter blocks");
        hostos::osRecvMesg(rdram, mq, 0, hostos::OS_MESG_BLOCK);
        note("waiter woke");  // must never happen
    });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, waiter);
        EXPECT_EQ(dirura::mem_u32(rdram, mq + hostos::guest_mq::kRecvList), waiter);
        hostos::destroy_thread(rdram, waiter);
        EXPECT_EQ(dirura::mem_u32(rdram, mq + hostos::guest_mq::kRecvList), 0u);
        EXPECT_EQ(hostos::osSendMesg(rdram, mq, 1, hostos::OS_MESG_NOBLOCK), 0);
        note("main sent");
        finish();
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"waiter blocks", "main sent"}));
    EXPECT_EQ(get32(waiter + 32) | get32(waiter + 36), 0u);
    EXPECT_EQ(get32(mq + hostos::guest_mq::kValidCount), 1u);  // nobody took the message
}

TEST_F(ThreadsTest, SelfDestroyAndReturnHandOverAndAreJoinedByTheCleanUpThread) {
    hostos::start_thread_cleanup_thread();
    const uint32_t quitter = make_thread(2, 30, [&](uint8_t* rdram, MipsContext*) {
        note("quitter");
        hostos::destroy_thread(rdram, 0);
        note("quitter after destroy");  // never
    });
    const uint32_t returner = make_thread(3, 20, [&](uint8_t*, MipsContext*) { note("returner"); });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, returner);
        hostos::osStartThread(rdram, quitter);
        note("main");
        finish();
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"returner", "quitter", "main"}));
    EXPECT_EQ(get32(quitter + 32) | get32(quitter + 36), 0u);
    EXPECT_EQ(get32(returner + 32) | get32(returner + 36), 0u);
    const auto snap = hostos::get_thread_snapshot(returner);
    ASSERT_TRUE(snap.has_value());
    EXPECT_EQ(snap->id, 3);
    EXPECT_FALSE(hostos::get_thread_snapshot(0x80FFFF00).has_value());
}

// A fault that reaches a game thread's entry ends the program on the error path,
// with the thread named; it does not just end the thread.
TEST_F(ThreadsTest, AnExceptionOnAGameThreadEndsTheProgramWithItsThreadId) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const uint32_t t = make_thread(
                5, 10, [](uint8_t*, MipsContext*) { throw std::runtime_error("ROM DMA write unimplemented"); });
            hostos::osStartThread(rdram(), t);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Game thread 5 \\(80200500\\) ended by an exception: ROM DMA write unimplemented");
}

TEST(HostPriorityClass, OnlyClassesZeroToFourAreAccepted) {
    for (int c = 0; c <= 4; c++) EXPECT_NO_THROW(hostos::set_native_thread_priority(c));
    EXPECT_THROW(hostos::set_native_thread_priority(5), std::runtime_error);
    EXPECT_THROW(hostos::set_native_thread_priority(-1), std::runtime_error);
}

}  // namespace
