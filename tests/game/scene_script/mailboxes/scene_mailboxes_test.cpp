// Scene mailboxes A and B: a post fills the channel's slot and points the
// registered receiver word at it; a reset clears only the registrations;
// channels outside the ten and channels without a receiver write nothing
// outside their slot.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kSlotSize = 12;
// Receiver words of two actor modules (any guest words).
constexpr uint32_t kReceiverA = 0x80300010, kReceiverB = 0x80300014;

struct Box {
    const char* name;
    uint32_t set_receiver, post, slots, receivers;
};
constexpr Box kBoxes[] = {
    {"A", ss::scene_mailbox_a_set_receiver, ss::scene_mailbox_a_post, ss::scene_mailbox_a_slots,
     ss::scene_mailbox_a_receivers},
    {"B", ss::scene_mailbox_b_set_receiver, ss::scene_mailbox_b_post, ss::scene_mailbox_b_slots,
     ss::scene_mailbox_b_receivers},
};

class SceneMailboxesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    uint32_t post(const Box& b, uint32_t ch, uint32_t w0, uint32_t h0, uint32_t h1, uint32_t w2) {
        return call(b.post, {ch, w0, h0, h1, w2});
    }
    void expect_slot(const Box& b, uint32_t ch, uint32_t w0, uint16_t h0, uint16_t h1, uint32_t w2) {
        const uint32_t s = b.slots + kSlotSize * ch;
        EXPECT_EQ(get32(s), w0) << b.name;
        EXPECT_EQ(get16(s + 4), h0) << b.name;
        EXPECT_EQ(get16(s + 6), h1) << b.name;
        EXPECT_EQ(get32(s + 8), w2) << b.name;
    }
};

TEST_F(SceneMailboxesTest, PostFillsTheSlotThenPointsTheReceiverAtIt) {
    for (const Box& b : kBoxes) {
        TearDown();
        SetUp();
        EXPECT_EQ(call(b.set_receiver, {6, kReceiverA}), 1u) << b.name;
        EXPECT_EQ(get32(b.receivers + 4 * 6), kReceiverA) << b.name;
        // The halfwords keep only their low 16 bits: 0x12345 is stored as 0x2345.
        EXPECT_EQ(post(b, 6, 0x01900003, 0x12345, 0xABCD1001, 0x40400000), 1u) << b.name;
        expect_slot(b, 6, 0x01900003, 0x2345, 0x1001, 0x40400000);
        EXPECT_EQ(get32(kReceiverA), b.slots + kSlotSize * 6) << b.name;
        // Other channels are untouched.
        expect_slot(b, 5, 0, 0, 0, 0);
        expect_slot(b, 7, 0, 0, 0, 0);
    }
}

TEST_F(SceneMailboxesTest, ASecondPostBeforeTheModuleRunsLeavesOnlyTheLatest) {
    for (const Box& b : kBoxes) {
        TearDown();
        SetUp();
        call(b.set_receiver, {0, kReceiverA});
        post(b, 0, 0x01C2000A, 1, 0, 0x41700000);
        // The module consumes the first message and clears its word...
        put32(kReceiverA, 0);
        post(b, 0, 0x01C2000B, 0x100, 0, 0x40400000);
        // ...or has not yet: the slot is rewritten in place, the pointer is the same.
        post(b, 0, 0x0320000C, 0x1100, 1, 0x3F800000);
        expect_slot(b, 0, 0x0320000C, 0x1100, 1, 0x3F800000);
        EXPECT_EQ(get32(kReceiverA), b.slots) << b.name;
    }
}

TEST_F(SceneMailboxesTest, MailboxesAAndBAreSeparate) {
    call(ss::scene_mailbox_a_set_receiver, {2, kReceiverA});
    call(ss::scene_mailbox_b_set_receiver, {2, kReceiverB});
    post(kBoxes[1], 2, 0x02A80001, 0x1000, 0, 0x41F40000);
    EXPECT_EQ(get32(kReceiverA), 0u);
    EXPECT_EQ(get32(kReceiverB), ss::scene_mailbox_b_slots + kSlotSize * 2);
    expect_slot(kBoxes[0], 2, 0, 0, 0, 0);
    post(kBoxes[0], 2, 0x02A80002, 0, 0, 0);
    EXPECT_EQ(get32(kReceiverA), ss::scene_mailbox_a_slots + kSlotSize * 2);
    expect_slot(kBoxes[1], 2, 0x02A80001, 0x1000, 0, 0x41F40000);
}

TEST_F(SceneMailboxesTest, ResetClearsTheRegistrationsAndKeepsTheSlots) {
    for (const Box& b : kBoxes) {
        for (uint32_t ch = 0; ch < 10; ch++) call(b.set_receiver, {ch, kReceiverA + 8 * ch});
        post(b, 9, 0x03200001, 0x1001, 2, 0x40400000);
    }
    put32(kReceiverA + 8 * 9, 0);
    const auto before = snapshot();
    call(ss::scene_mailboxes_reset);
    for (const Box& b : kBoxes) {
        for (uint32_t ch = 0; ch < 10; ch++) EXPECT_EQ(get32(b.receivers + 4 * ch), 0u) << b.name << ch;
        expect_slot(b, 9, 0x03200001, 0x1001, 2, 0x40400000);
    }
    expect_only_changed(before, {{ss::scene_mailbox_a_receivers, ss::scene_mailbox_a_receivers + 40},
                                 {ss::scene_mailbox_b_receivers, ss::scene_mailbox_b_receivers + 40}});
    // A post after the reset fills its slot but points no word at it.
    const auto after = snapshot();
    EXPECT_EQ(post(kBoxes[0], 3, 0x01900007, 0, 0, 0x3F800000), 1u);
    expect_slot(kBoxes[0], 3, 0x01900007, 0, 0, 0x3F800000);
    expect_only_changed(after,
                        {{ss::scene_mailbox_a_slots + kSlotSize * 3, ss::scene_mailbox_a_slots + kSlotSize * 4}});
}

// Channels 10 and up lie past the tables: they are refused and write nothing.
TEST_F(SceneMailboxesTest, ChannelsOutsideTheTenAreRefused) {
    for (const Box& b : kBoxes) {
        for (uint32_t ch : {10u, 11u, 0xFFFFFFFFu}) {
            TearDown();
            SetUp();
            const auto before = snapshot();
            EXPECT_EQ(call(b.set_receiver, {ch, kReceiverA}), 0u) << b.name << ch;
            EXPECT_EQ(post(b, ch, 0x01900001, 1, 1, 0x40400000), 0u) << b.name << ch;
            expect_only_changed(before, {});
        }
    }
}

}  // namespace
