#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = ::sym::scene_script;

// Two actor answers the area overlays pass as tests (any function address).
constexpr uint32_t kReadyTest = 0x80600000;
constexpr uint32_t kBusyTest = 0x80600100;

struct Message {
    uint32_t word, half1, half2, last;
    bool operator==(const Message&) const = default;
};

constexpr Message kA{0x00120003, 0x1234, 0x5678, 0x3F800000};
constexpr Message kB{0x00340005, 0x9ABC, 0x0DEF, 0x41700000};  // last: 15.0

class RequestSlotTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        post_a_ = &fake(ss::scene_mailbox_a_post).returns(1).records_stack(1);
        post_b_ = &fake(ss::scene_mailbox_b_post).returns(1).records_stack(1);
        ready_ = &fake(kReadyTest).does([this](uint8_t*, MipsContext* c) { c->r2 = ready_answer; });
        busy_ = &fake(kBusyTest).does([this](uint8_t*, MipsContext* c) { c->r2 = busy_answer; });
        ready_answer = 1;
        busy_answer = 0;
    }

    uint32_t advance(uint32_t slot) {
        return call(ss::scene_request_advance, {slot, kReadyTest, kA.word, kA.half1, kA.half2, kA.last, kBusyTest,
                                                kB.word, kB.half1, kB.half2, kB.last});
    }
    int32_t state(uint32_t slot) const { return static_cast<int32_t>(get32(ss::scene_request_slots + 4 * slot)); }

    static std::vector<Message> posts(const testkit::Fake& f, uint32_t channel) {
        std::vector<Message> out;
        for (const auto& c : f.calls()) {
            EXPECT_EQ(c.a[0], channel);
            out.push_back({c.a[1], c.a[2], c.a[3], c.stack.at(0)});
        }
        return out;
    }

    testkit::Fake *post_a_ = nullptr, *post_b_ = nullptr, *ready_ = nullptr, *busy_ = nullptr;
    uint32_t ready_answer = 1, busy_answer = 0;
};

// With both tests answering at once, A goes out on the first call, B on the
// second and the third completes; from then on nothing until the slot is
// cleared, after which the request starts over with A.
TEST_F(RequestSlotTest, PostsAThenBThenCompletesOnceUntilCleared) {
    const uint32_t slot = 7;
    EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(posts(*post_a_, slot), std::vector<Message>{kA});
    EXPECT_EQ(ready_->count(), 0u);
    EXPECT_EQ(post_b_->count(), 0u);
    EXPECT_EQ(state(slot), 1);

    EXPECT_EQ(advance(slot), 0u);
    ASSERT_EQ(ready_->count(), 1u);
    EXPECT_EQ(ready_->call().a[0], slot);
    EXPECT_EQ(posts(*post_b_, slot), std::vector<Message>{kB});
    EXPECT_EQ(busy_->count(), 0u);
    EXPECT_EQ(state(slot), 2);

    EXPECT_EQ(advance(slot), 1u);
    EXPECT_EQ(busy_->count(), 1u);
    EXPECT_EQ(state(slot), -1);

    for (int i = 0; i < 3; i++) EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(post_a_->count(), 1u);
    EXPECT_EQ(post_b_->count(), 1u);
    EXPECT_EQ(ready_->count(), 1u);
    EXPECT_EQ(busy_->count(), 1u);

    call(ss::scene_clear_request, {slot});
    EXPECT_EQ(state(slot), 0);
    EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(post_a_->count(), 2u);
    EXPECT_EQ(state(slot), 1);
}

// The slot waits in state 1 while the ready test answers 0 and in state 2
// while the busy test answers non-zero, posting nothing meanwhile.
TEST_F(RequestSlotTest, WaitsForTheReadyAndTheBusyTest) {
    const uint32_t slot = 0;
    ready_answer = 0;
    busy_answer = 1;
    advance(slot);
    for (int i = 0; i < 3; i++) EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(state(slot), 1);
    EXPECT_EQ(post_b_->count(), 0u);
    EXPECT_EQ(ready_->count(), 3u);

    ready_answer = 5;
    EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(post_b_->count(), 1u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(advance(slot), 0u);
    EXPECT_EQ(state(slot), 2);
    EXPECT_EQ(busy_->count(), 3u);

    busy_answer = 0;
    EXPECT_EQ(advance(slot), 1u);
    EXPECT_EQ(post_a_->count(), 1u);
    EXPECT_EQ(post_b_->count(), 1u);
}

// Clearing a slot part-way (waiting for ready or for idle) makes the next
// call post A again; the other slots keep their own states.
TEST_F(RequestSlotTest, ClearingPartWayStartsOverWithA) {
    for (int calls : {1, 2}) {
        TearDown();
        SetUp();
        busy_answer = 1;
        advance(9);  // another slot, left waiting
        for (int i = 0; i < calls; i++) advance(3);
        ASSERT_EQ(state(3), calls);
        call(ss::scene_clear_request, {3});
        EXPECT_EQ(advance(3), 0u);
        EXPECT_EQ(state(3), 1) << calls;
        ASSERT_EQ(post_a_->count(), 3u) << calls;
        EXPECT_EQ(post_a_->call(2).a[0], 3u);
        EXPECT_EQ(state(9), 1);
    }
}

// A slot outside 0 to 9 is refused: no post, no test called, answer 0 and
// nothing written beside the table (its neighbours included).
TEST_F(RequestSlotTest, SlotsOutsideTheTableAreRefused) {
    for (uint32_t slot : {10u, 11u, 0xFFFFFFFFu}) {
        TearDown();
        SetUp();
        const auto before = snapshot();
        for (int i = 0; i < 3; i++) EXPECT_EQ(advance(slot), 0u) << slot;
        call(ss::scene_clear_request, {slot});
        EXPECT_EQ(post_a_->count() + post_b_->count() + ready_->count() + busy_->count(), 0u) << slot;
        expect_only_changed(before, {});
    }
}

}  // namespace
