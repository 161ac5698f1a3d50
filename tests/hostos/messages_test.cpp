// Message queues: ring operations, blocking between guest threads, targeted
// messages, and external messages posted by host threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "guest_os_fixture.h"

namespace {

using hostos_test::GuestOsTest;
using Events = std::vector<std::string>;
using hostos::OS_MESG_BLOCK;
using hostos::OS_MESG_NOBLOCK;
namespace mqf = hostos::guest_mq;

class MessagesTest : public GuestOsTest {
protected:
    static constexpr uint32_t kMq = 0x80500000;
    static constexpr uint32_t kOut = 0x80510000;
    uint32_t slot(uint32_t mq, uint32_t i) { return get32(mq + mqf::kMessages) + 4 * i; }
};

// Ring rules, called from the start thread (a game thread, so sends go
// straight into the ring).
TEST_F(MessagesTest, RingSendJamReceiveAndLimits) {
    const uint32_t mq = make_queue(kMq, 3);
    EXPECT_EQ(get32(mq + mqf::kCapacity), 3u);
    EXPECT_EQ(hostos::osRecvMesg(rdram(), mq, kOut, OS_MESG_NOBLOCK), -1);  // empty
    put32(kOut, 0xDEAD);
    EXPECT_EQ(get32(kOut), 0xDEADu);  // untouched

    EXPECT_EQ(hostos::osSendMesg(rdram(), mq, 11, OS_MESG_NOBLOCK), 0);
    EXPECT_EQ(hostos::jam_message(rdram(), mq, 22, OS_MESG_NOBLOCK), 0);  // first 0 -> last slot
    EXPECT_EQ(get32(mq + mqf::kFirst), 2u);
    EXPECT_EQ(get32(slot(mq, 2)), 22u);
    EXPECT_EQ(hostos::osSendMesg(rdram(), mq, 33, OS_MESG_NOBLOCK), 0);
    EXPECT_EQ(hostos::osSendMesg(rdram(), mq, 44, OS_MESG_NOBLOCK), -1);  // full
    EXPECT_EQ(get32(mq + mqf::kValidCount), 3u);

    std::vector<uint32_t> got;
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(hostos::osRecvMesg(rdram(), mq, kOut, OS_MESG_NOBLOCK), 0);
        got.push_back(get32(kOut));
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{22, 11, 33}));
    EXPECT_EQ(hostos::osSendMesg(rdram(), mq, 55, OS_MESG_NOBLOCK), 0);
    EXPECT_EQ(hostos::osRecvMesg(rdram(), mq, 0, OS_MESG_NOBLOCK), 0);  // discarded
    EXPECT_EQ(get32(mq + mqf::kValidCount), 0u);
}

TEST_F(MessagesTest, CorruptRingsFailWithoutTouchingMemory) {
    struct Case {
        const char* what;
        uint32_t capacity;
        uint32_t messages;
    };
    const Case cases[] = {
        {"capacity 0", 0, 0x80500040},
        {"capacity above 65536", 65537, 0x80500040},
        {"array outside guest memory", 4, 0x80900000},
        {"null array", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_queue(kMq, 1);
        put32(kMq + mqf::kCapacity, c.capacity);
        put32(kMq + mqf::kMessages, c.messages);
        put32(kMq + mqf::kValidCount, 1);  // a receive must not divide by the capacity either
        const auto before = snapshot();
        EXPECT_EQ(hostos::osSendMesg(rdram(), kMq, 1, OS_MESG_NOBLOCK), -1);
        EXPECT_EQ(hostos::osRecvMesg(rdram(), kMq, kOut, OS_MESG_NOBLOCK), -1);
        expect_only_changed(before, {});
    }
    EXPECT_EQ(hostos::osSendMesg(rdram(), 0x80500002, 1, OS_MESG_NOBLOCK), -1);  // misaligned queue
}

TEST_F(MessagesTest, BlockingReceiveAndBlockingSendBetweenGuestThreads) {
    const uint32_t mq = make_queue(kMq, 1);
    const uint32_t consumer = make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        for (int i = 0; i < 3; i++) {
            hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
            note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        }
    });
    const uint32_t producer = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, consumer);  // runs, finds the ring empty and blocks
        for (uint32_t m = 1; m <= 3; m++) {
            hostos::osSendMesg(rdram, mq, m, OS_MESG_BLOCK);
            note("sent " + std::to_string(m));
        }
        finish();
    });
    hostos::osStartThread(rdram(), producer);
    ASSERT_TRUE(wait_finished());
    // Each send wakes the higher-priority consumer, which takes the message at once.
    EXPECT_EQ(events(), (Events{"got 1", "sent 1", "got 2", "sent 2", "got 3", "sent 3"}));
}

TEST_F(MessagesTest, SenderBlocksOnAFullRingUntilTheReceiverMakesRoom) {
    const uint32_t mq = make_queue(kMq, 1);
    const uint32_t producer = make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        hostos::osSendMesg(rdram, mq, 1, OS_MESG_BLOCK);
        note("sent 1");
        hostos::osSendMesg(rdram, mq, 2, OS_MESG_BLOCK);  // full: blocks
        note("sent 2");
    });
    const uint32_t consumer = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, producer);
        EXPECT_EQ(dirura::mem_u32(rdram, mq + mqf::kSendList), producer);
        hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
        note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
        note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        finish();
    });
    hostos::osStartThread(rdram(), consumer);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"sent 1", "sent 2", "got 1", "got 2"}));
}

TEST_F(MessagesTest, MessagesFromHostThreadsReachABlockedGuestThread) {
    const uint32_t mq = make_queue(kMq, 8);
    std::thread poster;
    const uint32_t waiter = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        poster = std::thread([&, self = hostos::get_current_thread()] {
            // Posts only once the guest thread is blocked in the queue's receive list
            // (bounded, so a fault fails the test instead of hanging it).
            for (int i = 0; i < 20000 && hostos::thread_queue_of(self) != mq + mqf::kRecvList; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (hostos::thread_queue_of(self) == mq + mqf::kRecvList) note("blocked");
            // A host thread: its osSendMesg becomes an external message.
            hostos::osSendMesg(rdram, mq, 7, OS_MESG_NOBLOCK);
            hostos::send_event_message(mq, 8, false, hostos::EventKind::timer);
        });
        for (int i = 0; i < 2; i++) {
            hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
            note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        }
        finish();
    });
    hostos::osStartThread(rdram(), waiter);
    ASSERT_TRUE(wait_finished());
    poster.join();
    EXPECT_EQ(events(), (Events{"blocked", "got 7", "got 8"}));
}

TEST_F(MessagesTest, TargetedMessageGoesOnlyToItsTargetAheadOfTheRing) {
    const uint32_t mq = make_queue(kMq, 4);
    const uint32_t target = thread_record(2);
    const uint32_t other = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        // Not the target: only the ring's message is visible.
        EXPECT_EQ(hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_NOBLOCK), 0);
        note("other got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        EXPECT_EQ(hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_NOBLOCK), -1);
        note("other empty");
        finish();
    });
    make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
        note("target got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        EXPECT_EQ(dirura::mem_u32(rdram, mq + mqf::kValidCount), 2u);  // ring untouched
        hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
        note("target got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        hostos::osStartThread(rdram, other);
    });
    hostos::osSendMesg(rdram(), mq, 100, OS_MESG_NOBLOCK);
    hostos::osSendMesg(rdram(), mq, 101, OS_MESG_NOBLOCK);
    hostos::send_targeted_message(mq, 900, false, target);
    hostos::osStartThread(rdram(), target);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"target got 900", "target got 100", "other got 101", "other empty"}));
}

TEST_F(MessagesTest, TargetedCompletionIsNotLostWhenTheRingIsFull) {
    const uint32_t mq = make_queue(kMq, 1);
    const uint32_t target = thread_record(1);
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        // Ring full of an untargeted message, completions posted meanwhile: one
        // for this thread, one for whoever receives (no target, as shared
        // completions are sent).
        hostos::send_targeted_message(mq, 0xD0, false, target);
        hostos::send_targeted_message(mq, 0xD1, false, 0);
        hostos::dequeue_external_messages();
        EXPECT_EQ(hostos::external_queue_size(), 1u);  // the untargeted one waits for room
        for (int i = 0; i < 3; i++) {
            hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
            note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        }
        finish();
    });
    hostos::osSendMesg(rdram(), mq, 5, OS_MESG_NOBLOCK);
    hostos::osStartThread(rdram(), target);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"got 208", "got 5", "got 209"}));
}

TEST_F(MessagesTest, FullRingDropsWithoutRequeueAndKeepsWithRequeueInOrder) {
    const uint32_t mq = make_queue(kMq, 1);
    hostos::set_requeue_bits(1u << static_cast<uint32_t>(hostos::EventKind::timer));
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::send_event_message(mq, 1, false, hostos::EventKind::timer);  // fills the ring
        hostos::send_event_message(mq, 2, false, hostos::EventKind::vi);     // dropped
        hostos::send_event_message(mq, 3, false, hostos::EventKind::timer);  // kept
        hostos::dequeue_external_messages();
        EXPECT_EQ(hostos::external_queue_size(), 1u);
        for (int i = 0; i < 2; i++) {
            hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_BLOCK);
            note("got " + std::to_string(dirura::mem_u32(rdram, kOut)));
        }
        EXPECT_EQ(hostos::osRecvMesg(rdram, mq, kOut, OS_MESG_NOBLOCK), -1);
        finish();
    });
    hostos::osStartThread(rdram(), thread_record(1));
    ASSERT_TRUE(wait_finished());
    hostos::set_requeue_bits(0x67);
    EXPECT_EQ(events(), (Events{"got 1", "got 3"}));
}

TEST_F(MessagesTest, TimedWaitForAnExternalMessageReturnsEmptyHanded) {
    EXPECT_FALSE(hostos::wait_for_external_message(5));
    const uint32_t mq = make_queue(kMq, 2);
    hostos::enqueue_external_message(mq, 9, false, false);
    EXPECT_TRUE(hostos::wait_for_external_message(1000));
    EXPECT_EQ(get32(mq + mqf::kValidCount), 1u);
}

}  // namespace
