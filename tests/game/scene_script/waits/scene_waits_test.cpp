// The wait list, the two channel-state tests and the scene signals, against
// channel records built in guest memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kChannels = 0x80300000;  // nine 504-byte channel records
constexpr uint32_t kChannelSize = 0x1F8;
constexpr uint32_t kConditions = 0x80310000;  // the caller's condition list
constexpr uint32_t kTableEnd = ss::scene_wait_table + 32 * 16;

uint32_t state_word(uint32_t channel, uint32_t entry) { return kChannels + kChannelSize * channel + 0x0C + 24 * entry; }
uint32_t slot(uint32_t i) { return ss::scene_wait_table + 16 * i; }

struct Condition {
    uint32_t channel, entry, state;
};

class SceneWaitTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // The channel lookup: channels 0 to 8 only.
        lookup_ = &fake(ss::scene_channel_lookup).does([this](uint8_t*, MipsContext* c) {
            const uint32_t channel = static_cast<uint32_t>(c->r4);
            if (channel > 8) {
                c->r2 = 0;
                return;
            }
            put32(static_cast<uint32_t>(c->r5), kChannels + kChannelSize * channel);
            c->r2 = 1;
        });
        call(ss::scene_wait_init);
    }
    void set_state(uint32_t channel, uint32_t entry, int32_t s) {
        put32(state_word(channel, entry), static_cast<uint32_t>(s));
    }
    uint32_t wait_set(const std::vector<Condition>& list) { return wait_set(list.size(), list); }
    uint32_t wait_set(uint32_t n, const std::vector<Condition>& list) {
        put_conditions(list);
        return call(ss::scene_wait_set, {n, kConditions});
    }
    void put_conditions(const std::vector<Condition>& list) {
        for (size_t i = 0; i < list.size(); i++) {
            put32(kConditions + 12 * i + 0, list[i].channel);
            put32(kConditions + 12 * i + 4, list[i].entry);
            put32(kConditions + 12 * i + 8, list[i].state);
        }
    }
    std::vector<uint32_t> slot_words(uint32_t i) const {
        return {get32(slot(i)), get32(slot(i) + 4), get32(slot(i) + 8), get32(slot(i) + 12)};
    }
    testkit::Fake* lookup_ = nullptr;
};

TEST_F(SceneWaitTest, ChannelStateTests) {
    const struct {
        int32_t state;
        uint32_t arg;
        uint32_t reached, at_most;
    } cases[] = {
        {5, 5, 1, 1},          {6, 5, 1, 0},
        {4, 5, 0, 1},          {7, 5, 0, 0},
        {-1, 0, 0, 1},                                         // signed comparison
        {0, 0xFFFFFFFF, 1, 0}, {INT32_MIN, 0x7FFFFFFF, 1, 1},  // state + 1 wraps as a word; at most is signed
    };
    for (const auto& c : cases) {
        set_state(3, 19, c.state);
        set_state(3, 18, static_cast<int32_t>(c.arg));  // neighbours do not count
        set_state(4, 19, static_cast<int32_t>(c.arg));
        EXPECT_EQ(call(ss::scene_channel_state_reached, {3, 19, c.arg}), c.reached) << c.state << " " << c.arg;
        EXPECT_EQ(call(ss::scene_channel_state_at_most, {3, 19, c.arg}), c.at_most) << c.state << " " << c.arg;
    }
    EXPECT_EQ(lookup_->call().a[0], 3u);
}

// A channel outside 0 to 8 or an entry outside 0 to 19 is refused with 0,
// whatever lies where such an entry would be.
TEST_F(SceneWaitTest, ChannelStateTestsRefuseUnknownChannelsAndEntries) {
    const struct { uint32_t channel, entry; } cases[] = {{9, 0}, {0xFFFFFFFF, 0}, {2, 20}, {2, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        set_state(2, 20, 0);
        put32(state_word(2, 0) - 24, 0);
        EXPECT_EQ(call(ss::scene_channel_state_reached, {c.channel, c.entry, 0}), 0u) << c.channel << " " << c.entry;
        EXPECT_EQ(call(ss::scene_channel_state_at_most, {c.channel, c.entry, 5}), 0u) << c.channel << " " << c.entry;
    }
}

TEST_F(SceneWaitTest, InitFreesEverySlot) {
    wait_set({{1, 2, 3}, {4, 5, 6}});
    call(ss::scene_wait_mark, {1, 2});
    put32(kTableEnd, 0xABCD);  // the event step index after the table
    EXPECT_EQ(call(ss::scene_wait_clear), 1u);
    for (uint32_t i = 0; i < 32; i++) {
        EXPECT_EQ(slot_words(i), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0})) << i;
    }
    EXPECT_EQ(call(ss::scene_wait_count), 0u);
    EXPECT_EQ(get32(kTableEnd), 0xABCDu);
}

// An empty list is never done; a listed entry is done at its state or the
// one after; a list's slots are filled in order with their done words clear.
TEST_F(SceneWaitTest, AllDone) {
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u);
    set_state(1, 0, 5);
    set_state(6, 19, 9);
    put32(slot(0) + 12, 1);
    EXPECT_EQ(wait_set({{1, 0, 5}, {6, 19, 10}}), 1u);
    EXPECT_EQ(call(ss::scene_wait_count), 2u);
    EXPECT_EQ(slot_words(0), (std::vector<uint32_t>{1, 0, 5, 0}));
    EXPECT_EQ(slot_words(1), (std::vector<uint32_t>{6, 19, 10, 0}));
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u);
    set_state(6, 19, 11);
    EXPECT_EQ(call(ss::scene_wait_all_done), 1u);
    set_state(1, 0, 7);
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u);
}

// A shorter list set after a longer one leaves the older conditions in their
// slots, and they still take part; a list of 0 is never done.
TEST_F(SceneWaitTest, ShorterListKeepsOlderConditions) {
    set_state(0, 0, 1);
    set_state(0, 1, 1);
    set_state(0, 2, 0);
    wait_set({{0, 0, 1}, {0, 1, 1}, {0, 2, 1}});
    wait_set({{0, 0, 1}, {0, 1, 1}});
    EXPECT_EQ(call(ss::scene_wait_count), 2u);
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u) << "the third slot is still tested";
    set_state(0, 2, 2);
    EXPECT_EQ(call(ss::scene_wait_all_done), 1u);

    EXPECT_EQ(wait_set(0, {}), 1u);
    EXPECT_EQ(call(ss::scene_wait_count), 0u);
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u);
    EXPECT_EQ(call(ss::scene_wait_any), 0u);
}

// A list of more than 32 conditions keeps its first 32; nothing past the
// table is written (the event step index follows it).
TEST_F(SceneWaitTest, LongListKeepsTheFirst32) {
    std::vector<Condition> list;
    for (uint32_t i = 0; i < 40; i++) list.push_back({i % 9, i % 20, 100 + i});
    put_conditions(list);
    const auto before = snapshot();
    EXPECT_EQ(call(ss::scene_wait_set, {40, kConditions}), 1u);
    expect_only_changed(before, {{ss::scene_wait_table, kTableEnd}, {ss::wait_count, ss::wait_count + 4}});
    EXPECT_EQ(call(ss::scene_wait_count), 32u);
    EXPECT_EQ(slot_words(31), (std::vector<uint32_t>{31 % 9, 31 % 20, 131, 0}));

    // Retargeting 34 slots: the first 32 take their states, v0 tests slot 31.
    set_state(31 % 9, 31 % 20, 531);
    const auto before_retarget = snapshot();
    game::GuestCall c(rdram(), ctx());
    c.a(0, 34);
    for (unsigned i = 0; i < 34; i++) c.a(1 + i, 500 + i);
    c.call(ss::scene_wait_retarget);
    EXPECT_EQ(c.v0(), 1u);
    expect_only_changed(before_retarget, {{ss::scene_wait_table, kTableEnd}});
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(get32(slot(i) + 8), 500 + i) << i;
}

// The awaited states of slots 0 to n-1 take the arguments after n (three in
// registers, the rest on the stack); v0 tests slot n-1's entry against its
// new state with "at most".
TEST_F(SceneWaitTest, Retarget) {
    wait_set({{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}});
    for (const int32_t state : {8, 9}) {
        set_state(4, 4, state);
        EXPECT_EQ(call(ss::scene_wait_retarget, {5, 10, 11, 12, 13, 8}), state <= 8 ? 1u : 0u) << state;
        EXPECT_EQ(slot_words(0), (std::vector<uint32_t>{0, 0, 10, 0}));
        EXPECT_EQ(slot_words(3), (std::vector<uint32_t>{3, 3, 13, 0}));
        EXPECT_EQ(slot_words(4), (std::vector<uint32_t>{4, 4, 8, 0}));
        EXPECT_EQ(slot_words(5), (std::vector<uint32_t>{5, 5, 1, 0}));
        EXPECT_EQ(lookup_->calls().back().a[0], 4u);
    }
    for (const uint32_t n : {0u, 0xFFFFFFFFu}) {
        const auto before = snapshot();
        EXPECT_EQ(call(ss::scene_wait_retarget, {n, 77, 77, 77}), 0u);
        expect_only_changed(before, {});
    }
}

// Done words: marked and unmarked by pair in the first slot holding it, read
// only by "all marked", which holds for an empty table.
TEST_F(SceneWaitTest, MarksAndContains) {
    EXPECT_EQ(call(ss::scene_wait_all_marked), 1u);
    wait_set({{2, 3, 0}, {2, 4, 0}, {2, 3, 0}});
    EXPECT_EQ(call(ss::scene_wait_all_marked), 0u);
    EXPECT_EQ(call(ss::scene_wait_contains, {2, 4}), 1u);
    EXPECT_EQ(call(ss::scene_wait_contains, {4, 2}), 0u);

    call(ss::scene_wait_mark, {2, 3});
    EXPECT_EQ(get32(slot(0) + 12), 1u);
    EXPECT_EQ(get32(slot(2) + 12), 0u) << "only the first slot holding the pair";
    call(ss::scene_wait_mark, {2, 4});
    EXPECT_EQ(call(ss::scene_wait_all_marked), 0u);
    put32(slot(2) + 12, 1);
    EXPECT_EQ(call(ss::scene_wait_all_marked), 1u);
    set_state(2, 3, 5);
    EXPECT_EQ(call(ss::scene_wait_all_done), 0u) << "done words and entry states are independent";
    EXPECT_EQ(call(ss::scene_wait_all_marked), 1u);

    const auto before = snapshot();
    call(ss::scene_wait_mark, {7, 7});
    call(ss::scene_wait_unmark, {7, 7});
    expect_only_changed(before, {});
    call(ss::scene_wait_unmark, {2, 4});
    EXPECT_EQ(get32(slot(1) + 12), 0u);
    EXPECT_EQ(call(ss::scene_wait_all_marked), 0u);
}

TEST_F(SceneWaitTest, AnyAndCount) {
    ctx()->r3 = 5;
    EXPECT_EQ(call(ss::scene_wait_any), 0u);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), 0u);
    wait_set({{1, 1, 1}});
    ctx()->r3 = 5;
    EXPECT_EQ(call(ss::scene_wait_any), 1u);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), 0u);
    EXPECT_EQ(call(ss::scene_wait_count), 1u);
}

uint32_t flag(uint32_t i) { return ss::scene_signal_flags + 4 * i; }

TEST_F(SceneWaitTest, Signals) {
    for (uint32_t i = 0; i < 10; i++) put32(flag(i), 1);
    call(ss::scene_signals_init);
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(get32(flag(i)), 0u) << i;
    EXPECT_EQ(get32(flag(9)), 1u) << "nine flags only";

    EXPECT_EQ(call(ss::scene_signal_take, {4}), 0u);
    call(ss::scene_signal_set, {4});
    EXPECT_EQ(get32(flag(4)), 1u);
    EXPECT_EQ(call(ss::scene_signal_take, {4}), 1u);
    EXPECT_EQ(get32(flag(4)), 0u);
    call(ss::scene_signal_set, {8});
    call(ss::scene_signal_clear, {8});
    EXPECT_EQ(get32(flag(8)), 0u);

    // Indices outside 0 to 8 name no flag.
    put32(flag(9), 1);
    const auto before = snapshot();
    for (const uint32_t i : {9u, 0xFFFFFFFFu, 0x40000000u}) {
        call(ss::scene_signal_set, {i});
        call(ss::scene_signal_clear, {i});
        EXPECT_EQ(call(ss::scene_signal_take, {i}), 0u) << i;
    }
    expect_only_changed(before, {});
}

TEST_F(SceneWaitTest, TakeAll) {
    const struct {
        std::vector<uint32_t> set;
        uint32_t mask;
        uint32_t result;
        std::vector<uint32_t> left;
    } cases[] = {
        {{1, 3}, 0x00A, 1, {}}, {{1}, 0x00A, 0, {1}}, {{1, 3, 5}, 0x00A, 1, {5}},
        {{0, 8}, 0x101, 1, {}}, {{2}, 0x000, 1, {2}},  // no flag selected
        {{2}, 0xFE00, 1, {2}},                         // bits above 8 select nothing
        {{}, 0x1FF, 0, {}},
    };
    for (const auto& c : cases) {
        call(ss::scene_signals_init);
        for (uint32_t i : c.set) call(ss::scene_signal_set, {i});
        EXPECT_EQ(call(ss::scene_signals_take_all, {c.mask}), c.result) << std::hex << c.mask;
        std::vector<uint32_t> left;
        for (uint32_t i = 0; i < 9; i++) {
            if (get32(flag(i))) left.push_back(i);
        }
        EXPECT_EQ(left, c.left) << std::hex << c.mask;
    }
}

}  // namespace
