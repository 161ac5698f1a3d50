// Event-list steps (the current step's fields, the barrier match, the
// completeness test and the release) and the arrival table.
#include "game/kit.h"
#include "scene_engine_fixture.h"

namespace scene_engine_test {
namespace {

inline constexpr uint32_t kResult = 0x80650000;
inline constexpr uint32_t kEnd = 0xFFFFFFFF;

class EventStepsTest : public SceneEngineTest {
protected:
    void SetUp() override {
        SceneEngineTest::SetUp();
        call(ss::scene_arrivals_init);
        call(ss::scene_event_steps_init);
    }

    // Timeline 3, phase 2: the given steps {lists, kind, arrivals, time high,
    // time low, mask}.
    void steps(const std::vector<std::vector<uint32_t>>& s) {
        std::vector<uint32_t> w;
        for (const auto& x : s) w.insert(w.end(), {x[0], x[1], x[2], 0xEEEE, x[3], x[4], x[5], 0xEEEE});
        put32(ss::scene_event_list_table + 4 * 3, words({0, 0, words(w)}));
    }
    // Nine barrier lists, by channel.
    uint32_t lists(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& by_channel) {
        std::vector<uint32_t> nine(9, 0);
        for (const auto& [c, l] : by_channel) nine[c] = words(l);
        return words(nine);
    }
    uint32_t complete() { return call(ss::scene_event_step_complete, {3, 2}); }
    void arrive(uint32_t c, uint32_t e) { call(ss::scene_arrival_add, {c, e}); }
    uint32_t match(uint32_t c, uint32_t e, uint32_t s) {
        game::GuestCall m(rdram(), ctx());
        return m.a(0, kResult).a(1, 3).a(2, 2).a(3, c).stack(4, e).stack(5, s).call(ss::scene_event_step_match).v0();
    }
    uint32_t arrival(uint32_t i, uint32_t field) const { return get32(ss::scene_arrival_table + 12 * i + field); }
};

TEST_F(EventStepsTest, TheCurrentStepFollowsTheStepIndex) {
    steps({{0, 0, 0, 0, 1000, 0x10}, {0, 4, 0, 0x2, 0x80000000, 0x1FF}, {0, kEnd, 0, 0, 0, 0}});
    EXPECT_EQ(call(ss::scene_event_list_present, {3, 2}), 1u);
    EXPECT_EQ(call(ss::scene_event_list_present, {3, 1}), 0u);
    EXPECT_EQ(call(ss::scene_event_step_kind, {3, 2}), 0u);
    call(ss::scene_event_step_advance);
    EXPECT_EQ(call(ss::scene_event_step_index), 1u);
    EXPECT_EQ(call(ss::scene_event_step_kind, {3, 2}), 4u);
    EXPECT_EQ(call(ss::scene_event_step_mask, {3, 2}), 0x1FFu);
    EXPECT_EQ(call(ss::scene_event_step_time, {3, 2}), 2u);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), 0x80000000u);
    call(ss::scene_event_step_advance);
    EXPECT_EQ(call(ss::scene_event_step_kind, {3, 2}), kEnd);
    call(ss::scene_event_steps_init);
    EXPECT_EQ(call(ss::scene_event_step_index), 0u);
}

TEST_F(EventStepsTest, BarrierMatchNamesTheEntrysBarrierState) {
    steps({{lists({{1, {3, 5, kEnd, 9}}, {2, {7, kEnd}}}), 6, 3, 0, 0, 0x6}});
    struct Case {
        uint32_t channel, entry, state, result;
    };
    for (const Case& k : {Case{1, 0, 3, 1}, Case{1, 1, 5, 1}, Case{2, 0, 7, 1}, Case{1, 0, 5, 0},  // another state
                          Case{1, 2, kEnd, 0},  // the list's end is no state
                          Case{1, 3, 9, 0},     // beyond the end
                          Case{0, 0, 0, 0},     // a channel without a list
                          Case{9, 0, 0, 0}}) {  // no such channel
        SCOPED_TRACE(testing::Message() << k.channel << " " << k.entry << " " << k.state);
        put32(kResult, 0xAAAA);
        EXPECT_EQ(match(k.channel, k.entry, k.state), k.result);
        EXPECT_EQ(get32(kResult), k.result ? 6u : 0xAAAAu);
    }
    steps({{0, 6, 0, 0, 0, 0x6}});
    EXPECT_EQ(match(1, 0, 3), 0u);
    put32(ss::scene_event_list_table + 4 * 3, 0x80660000);  // a timeline without this phase
    EXPECT_EQ(match(1, 0, 3), 0u);
}

TEST_F(EventStepsTest, BarrierIsCompleteWhenEveryMaskedPositionHasArrived) {
    steps({{lists({{1, {3, 5, kEnd}}, {2, {7, kEnd}}, {4, {1, kEnd}}}), 1, 3, 0, 0, 0x6}});
    EXPECT_EQ(complete(), 0u);
    arrive(1, 0);
    arrive(2, 0);
    EXPECT_EQ(complete(), 0u);
    arrive(4, 0);  // channel 4 is not in the mask
    EXPECT_EQ(complete(), 0u);
    arrive(1, 1);
    EXPECT_EQ(complete(), 1u);

    // The same positions with another arrival count.
    steps({{lists({{1, {3, 5, kEnd}}, {2, {7, kEnd}}}), 1, 2, 0, 0, 0x6}});
    EXPECT_EQ(complete(), 0u);
}

TEST_F(EventStepsTest, BarrierWithNothingToWaitForIsCompleteOnACountOfZero) {
    struct Case {
        const char* what;
        bool has_lists;
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> lists;
        uint32_t mask, count, result;
    };
    const std::vector<Case> cases = {
        {"mask without a listed channel", true, {{1, {3, kEnd}}}, 0x4, 0, 1},
        {"mask without a listed channel, count 1", true, {{1, {3, kEnd}}}, 0x4, 1, 0},
        {"empty lists", true, {{1, {kEnd}}, {2, {kEnd}}}, 0x6, 0, 1},
        {"no barrier lists", false, {}, 0x1FF, 0, 0},
    };
    for (const Case& k : cases) {
        steps({{k.has_lists ? lists(k.lists) : 0, 1, k.count, 0, 0, k.mask}});
        EXPECT_EQ(complete(), k.result) << k.what;
    }
    put32(ss::scene_event_list_table + 4 * 3, words({0, 0, 0}));
    EXPECT_EQ(complete(), 0u) << "no event list";
}

TEST_F(EventStepsTest, ReleaseWritesEveryBarrierStateIncludingUnmaskedChannels) {
    steps({{lists({{1, {3, 5, kEnd}}, {2, {7, kEnd}}, {6, {0xFFFFFFFE, kEnd}}}), 1, 3, 0, 0, 0x6}});
    const auto before = snapshot();
    call(ss::scene_event_step_apply, {3, 2, ss::channel_table});
    EXPECT_EQ(state(1, 0), 3u);
    EXPECT_EQ(state(1, 1), 5u);
    EXPECT_EQ(state(2, 0), 7u);
    EXPECT_EQ(state(6, 0), 0xFFFFFFFEu);
    expect_only_changed(before, {{state_at(1, 0), state_at(1, 1) + 4},
                                 {state_at(2, 0), state_at(2, 0) + 4},
                                 {state_at(6, 0), state_at(6, 0) + 4}});
}

TEST_F(EventStepsTest, ReleaseWritesNothingAtTheEndStepOrWithoutLists) {
    const uint32_t l = lists({{1, {3, kEnd}}});
    for (const auto& step : std::vector<std::vector<uint32_t>>{{l, kEnd, 1, 0, 0, 0x2}, {0, 1, 0, 0, 0, 0x2}}) {
        steps({step});
        const auto before = snapshot();
        call(ss::scene_event_step_apply, {3, 2, ss::channel_table});
        expect_only_changed(before, {});
    }
}

TEST_F(EventStepsTest, ReleaseStopsAtTheChannelsTwentyEntries) {
    std::vector<uint32_t> long_list(24, 8);
    long_list.push_back(kEnd);
    steps({{lists({{5, long_list}}), 1, 0, 0, 0, 0x20}});
    const auto before = snapshot();
    call(ss::scene_event_step_apply, {3, 2, ss::channel_table});
    EXPECT_EQ(state(5, 19), 8u);
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (uint32_t e = 0; e < 20; e++) entries.push_back({state_at(5, e), state_at(5, e) + 4});
    expect_only_changed(before, entries);
}

TEST_F(EventStepsTest, ArrivalsAddRemoveAndCount) {
    arrive(2, 5);
    arrive(3, 1);
    arrive(2, 5);  // a second record for the same pair
    EXPECT_EQ(call(ss::scene_arrival_count), 3u);
    EXPECT_EQ(call(ss::scene_arrival_exists, {2, 5}), 1u);
    EXPECT_EQ(call(ss::scene_arrival_exists, {5, 2}), 0u);

    call(ss::scene_arrival_remove, {2, 5});
    EXPECT_EQ(arrival(0, 0), kEnd);
    EXPECT_EQ(arrival(0, 4), kEnd);
    EXPECT_EQ(call(ss::scene_arrival_count), 2u);
    EXPECT_EQ(call(ss::scene_arrival_exists, {2, 5}), 1u);  // the second record

    const auto before = snapshot();
    call(ss::scene_arrival_remove, {7, 7});
    expect_only_changed(before, {});

    arrive(8, 0);  // takes the hole left at record 0
    EXPECT_EQ(arrival(0, 0), 8u);
    EXPECT_EQ(call(ss::scene_arrivals_any), 1u);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), 0u);
    call(ss::scene_arrivals_init);
    EXPECT_EQ(call(ss::scene_arrivals_any), 0u);
    EXPECT_EQ(call(ss::scene_arrival_count), 0u);
}

TEST_F(EventStepsTest, FullArrivalTableTakesNoMore) {
    for (uint32_t i = 0; i < 32; i++) arrive(i % 9, i);
    const auto before = snapshot();
    arrive(0, 40);
    expect_only_changed(before, {});
    EXPECT_EQ(call(ss::scene_arrival_count), 32u);
    EXPECT_EQ(call(ss::scene_arrival_exists, {0, 40}), 0u);
}

TEST_F(EventStepsTest, MarksOfArrivals) {
    EXPECT_EQ(call(ss::scene_arrivals_all_marked), 1u);  // none in use
    arrive(1, 1);
    arrive(2, 2);
    call(ss::scene_arrival_mark, {1, 1});
    call(ss::scene_arrival_mark, {6, 6});  // not there: nothing
    EXPECT_EQ(call(ss::scene_arrivals_all_marked), 0u);
    call(ss::scene_arrival_mark, {2, 2});
    EXPECT_EQ(call(ss::scene_arrivals_all_marked), 1u);
    call(ss::scene_arrival_unmark, {1, 1});
    EXPECT_EQ(call(ss::scene_arrivals_all_marked), 0u);
    call(ss::scene_arrival_remove, {1, 1});
    EXPECT_EQ(call(ss::scene_arrivals_all_marked), 1u);
    call(ss::scene_arrival_remove, {2, 2});  // a removal clears the mark with the record
    EXPECT_EQ(arrival(1, 8), 0u);
}

}  // namespace
}  // namespace scene_engine_test
