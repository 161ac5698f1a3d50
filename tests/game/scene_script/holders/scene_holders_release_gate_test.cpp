#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = ::sym::scene_script;

constexpr uint32_t kProcess = 0x80600000;
constexpr uint32_t kObjects = 0x80600100;
constexpr uint32_t kSlotUse = ::sym::actor_slot_use;
constexpr uint32_t kSlotRecords = ::sym::actor_slot_records;
constexpr uint32_t kSlotBytes = 20 * 224;

// The words of one holder and its own routines.
struct Holder {
    const char* name;
    uint32_t channel, ready_word, process_word, objects_word, handlers, command, singles, single_count;
    uint32_t start, wait, run, ready, rewait;
    bool clears_actor_slots;
};

const Holder kC{"C",
                4,
                ss::scene_holder_c_ready_word,
                ss::scene_holder_c_process,
                ss::scene_holder_c_objects,
                ss::scene_holder_c_handlers,
                ss::scene_holder_c_command,
                ss::scene_holder_c_singles,
                ss::scene_holder_c_single_count,
                ss::scene_holder_c_start,
                ss::scene_holder_c_wait,
                ss::scene_holder_c_run,
                ss::scene_holder_c_ready,
                ss::scene_holder_c_rewait,
                true};
const Holder kD{"D",
                5,
                ss::scene_holder_d_ready_word,
                ss::scene_holder_d_process,
                ss::scene_holder_d_objects,
                ss::scene_holder_d_handlers,
                ss::scene_holder_d_command,
                ss::scene_holder_d_singles,
                ss::scene_holder_d_single_count,
                ss::scene_holder_d_start,
                ss::scene_holder_d_wait,
                ss::scene_holder_d_run,
                ss::scene_channel5_ready,
                ss::scene_holder_d_rewait,
                false};

class HolderTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        log_start_ = call_log().size();
        goto_ = &fake(::sym::process_goto);
        active_ = &fake(ss::scene_is_active).does([this](uint8_t*, MipsContext* c) { c->r2 = active; });
        slots_clear_ = &fake(::sym::actor_slots_clear);
        channel_reset_ = &fake(ss::scene_channel_reset);
        command_run_ = &fake(ss::scene_command_run).returns(1);
        pairs_init_ = &fake(ss::scene_asset_pairs_init);
        singles_init_ = &fake(ss::scene_resources_init);
        mailboxes_reset_ = &fake(ss::scene_mailboxes_reset);
        swaps_reset_ = &fake(ss::scene_image_swap_reset);
        pair_free_ = &fake(ss::scene_asset_pair_free).returns(1);
        single_free_ = &fake(ss::scene_resource_free).returns(1);
        active = 0;
    }

    std::vector<uint32_t> log() const { return {call_log().begin() + log_start_, call_log().end()}; }
    static std::vector<uint32_t> first_args(const testkit::Fake& f) {
        std::vector<uint32_t> out;
        for (const auto& c : f.calls()) out.push_back(c.a[0]);
        return out;
    }
    void expect_init(const testkit::Fake& f, uint32_t records) {
        ASSERT_EQ(f.count(), 1u);
        EXPECT_EQ(f.call().a[0], 10u);
        EXPECT_EQ(f.call().a[1], records);
    }
    void expect_goto(uint32_t process, uint32_t handler) {
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], process);
        EXPECT_EQ(goto_->call().a[1], handler);
    }
    void expect_lists_ended() {
        EXPECT_EQ(get32(ss::scene_holder_d_list_pointer), ss::scene_holder_d_list_2 + 8);
        for (uint32_t list : {ss::scene_holder_d_list_1, ss::scene_holder_d_list_2}) {
            EXPECT_EQ(get32(list), 0xDF000000u);
            EXPECT_EQ(get32(list + 4), 0u);
        }
    }

    uint32_t active = 0;
    size_t log_start_ = 0;
    testkit::Fake *goto_, *active_, *slots_clear_, *channel_reset_, *command_run_, *pairs_init_, *singles_init_,
        *mailboxes_reset_, *swaps_reset_, *pair_free_, *single_free_;
};

// Holder C's first frame: its words cleared, channel 4 reset, its ten pair
// and ten single records emptied, then the mailbox receivers and the image
// swaps reset, in this order, and on to the wait handler.
TEST_F(HolderTest, HolderCStartResetsChannelRecordsMailboxesAndSwaps) {
    for (uint32_t w : {kC.ready_word, kC.process_word, kC.objects_word}) put32(w, 0x55);
    put32(ss::scene_holder_c_pair_count, 4);
    put32(ss::scene_holder_c_single_count, 4);
    call(kC.start, {kProcess});
    for (uint32_t w : {kC.ready_word, kC.process_word, kC.objects_word, ss::scene_holder_c_pair_count,
                       ss::scene_holder_c_single_count})
        EXPECT_EQ(get32(w), 0u);
    EXPECT_EQ(first_args(*channel_reset_), std::vector<uint32_t>{4});
    expect_init(*pairs_init_, ss::scene_holder_c_pairs);
    expect_init(*singles_init_, ss::scene_holder_c_singles);
    expect_goto(kProcess, kC.wait);
    EXPECT_EQ(log(),
              (std::vector<uint32_t>{ss::scene_channel_reset, ss::scene_asset_pairs_init, ss::scene_resources_init,
                                     ss::scene_mailboxes_reset, ss::scene_image_swap_reset, ::sym::process_goto}));
}

// Holder D's first frame: its words and count cleared, channel 5 reset, its
// ten single records emptied, both display lists ended, then the wait.
TEST_F(HolderTest, HolderDStartResetsChannelRecordsAndDisplayLists) {
    for (uint32_t w : {kD.ready_word, kD.process_word, kD.objects_word, kD.single_count}) put32(w, 0x55);
    call(kD.start, {kProcess});
    for (uint32_t w : {kD.ready_word, kD.process_word, kD.objects_word, kD.single_count}) EXPECT_EQ(get32(w), 0u);
    EXPECT_EQ(first_args(*channel_reset_), std::vector<uint32_t>{5});
    expect_init(*singles_init_, kD.singles);
    EXPECT_EQ(pairs_init_->count() + mailboxes_reset_->count() + swaps_reset_->count(), 0u);
    expect_lists_ended();
    expect_goto(kProcess, kD.wait);
}

// Wait: ready from the first frame; while the engine is not active the holder
// stays; once it is, holder C frees the kind-actor slots and both go on to
// their run handler. Run keeps the process and object list and runs the
// channel's command with the holder's handler table and command buffer.
TEST_F(HolderTest, WaitUntilTheEngineIsActiveThenRunTheChannel) {
    for (const Holder& h : {kC, kD}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(h.name);
        call(h.wait, {kProcess});
        EXPECT_EQ(get32(h.ready_word), 1u);
        EXPECT_EQ(call(h.ready, {}), 1u);
        EXPECT_EQ(goto_->count() + slots_clear_->count(), 0u);

        active = 1;
        call(h.wait, {kProcess});
        EXPECT_EQ(slots_clear_->count(), h.clears_actor_slots ? 1u : 0u);
        expect_goto(kProcess, h.run);

        call(h.run, {kProcess, kObjects});
        EXPECT_EQ(get32(h.process_word), kProcess);
        EXPECT_EQ(get32(h.objects_word), kObjects);
        ASSERT_EQ(command_run_->count(), 1u);
        EXPECT_EQ(command_run_->call().a[0], h.handlers);
        EXPECT_EQ(command_run_->call().a[1], h.channel);
        EXPECT_EQ(command_run_->call().a[2], h.command);

        call(h.rewait, {});
        ASSERT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call(1).a[0], kProcess);
        EXPECT_EQ(goto_->call(1).a[1], h.wait);
    }
}

// Ten counts from 0 answer 1 nine times and 0 on the tenth; the count keeps
// going past ten with the answer 0.
TEST_F(HolderTest, CountersAnswerWhileBelowTenAndKeepCounting) {
    const std::pair<uint32_t, uint32_t> counters[] = {
        {ss::scene_count_to_10_a, ss::scene_holder_c_pair_count},
        {ss::scene_count_to_10_b, ss::scene_holder_c_single_count},
        {ss::scene_count_to_10_c, ss::scene_holder_d_single_count},
    };
    for (auto [counter, word] : counters) {
        TearDown();
        SetUp();
        std::vector<uint32_t> answers;
        for (int i = 0; i < 12; i++) answers.push_back(call(counter, {}));
        EXPECT_EQ(answers, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0})) << std::hex << counter;
        EXPECT_EQ(get32(word), 12u);
    }
}

// Holder C's release frees the counted records in order (never more than
// its ten), empties both tables, resets the mailbox receivers and the image
// swaps and zeroes all twenty kind-actor slots, whatever the counts.
TEST_F(HolderTest, HolderCReleaseAllFreesCountedRecordsAndResetsEverything) {
    struct Case {
        uint32_t pairs, singles, pairs_freed, singles_freed;
    } cases[] = {{3, 2, 3, 2}, {0, 0, 0, 0}, {10, 1, 10, 1}, {13, 11, 10, 10}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.pairs);
        put32(ss::scene_holder_c_pair_count, c.pairs);
        put32(ss::scene_holder_c_single_count, c.singles);
        for (uint32_t i = 0; i < 20; i++) put8(kSlotUse + i, 1);
        for (uint32_t k = 0; k < kSlotBytes; k++) put8(kSlotRecords + k, 0xA5);
        put8(kSlotUse + 20, 0x77);  // the records lie just below the use bytes

        EXPECT_EQ(call(ss::scene_holder_c_release_all, {}), 1u);
        std::vector<uint32_t> pairs, singles;
        for (uint32_t i = 0; i < c.pairs_freed; i++) pairs.push_back(ss::scene_holder_c_pairs + 24 * i);
        for (uint32_t i = 0; i < c.singles_freed; i++) singles.push_back(ss::scene_holder_c_singles + 12 * i);
        EXPECT_EQ(first_args(*pair_free_), pairs);
        EXPECT_EQ(first_args(*single_free_), singles);
        EXPECT_EQ(get32(ss::scene_holder_c_pair_count), 0u);
        EXPECT_EQ(get32(ss::scene_holder_c_single_count), 0u);
        expect_init(*pairs_init_, ss::scene_holder_c_pairs);
        expect_init(*singles_init_, ss::scene_holder_c_singles);
        EXPECT_EQ(mailboxes_reset_->count(), 1u);
        EXPECT_EQ(swaps_reset_->count(), 1u);
        EXPECT_EQ(get_bytes(kSlotUse, 20), std::vector<uint8_t>(20, 0));
        EXPECT_EQ(get_bytes(kSlotRecords, kSlotBytes), std::vector<uint8_t>(kSlotBytes, 0));
        EXPECT_EQ(get8(kSlotUse + 20), 0x77);
        EXPECT_EQ(goto_->count(), 0u);  // the holder's process goes on
    }
}

// Holder D's release ends both display lists, frees its counted single
// records (at most ten) and empties its table.
TEST_F(HolderTest, HolderDReleaseAllEndsListsAndFreesCountedRecords) {
    for (auto [count, freed] : {std::pair{3u, 3u}, {0u, 0u}, {12u, 10u}}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(count);
        put32(kD.single_count, count);
        put32(ss::scene_holder_d_list_1, 0x01020304);
        put32(ss::scene_holder_d_list_2 + 4, 0x01020304);
        EXPECT_EQ(call(ss::scene_holder_d_release_all, {}), 1u);
        std::vector<uint32_t> singles;
        for (uint32_t i = 0; i < freed; i++) singles.push_back(kD.singles + 12 * i);
        EXPECT_EQ(first_args(*single_free_), singles);
        EXPECT_EQ(get32(kD.single_count), 0u);
        expect_init(*singles_init_, kD.singles);
        expect_lists_ended();
        EXPECT_EQ(pair_free_->count() + mailboxes_reset_->count() + swaps_reset_->count(), 0u);
    }
}

// The actor modules are held until the gate opens; it stays open.
TEST_F(HolderTest, ReleaseGateHoldsUntilOpened) {
    EXPECT_EQ(call(ss::scene_actors_held, {}), 1u);
    EXPECT_EQ(call(ss::scene_actors_held, {}), 1u);
    call(ss::scene_actors_release, {});
    EXPECT_EQ(get32(ss::scene_actor_release_word), 1u);
    EXPECT_EQ(call(ss::scene_actors_held, {}), 0u);
    call(ss::scene_actors_release, {});
    EXPECT_EQ(call(ss::scene_actors_held, {}), 0u);
    put32(ss::scene_actor_release_word, 0xFFFFFFFF);  // any non-zero word lets the actors run
    EXPECT_EQ(call(ss::scene_actors_held, {}), 0u);
}

}  // namespace
