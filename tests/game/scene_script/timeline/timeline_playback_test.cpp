// Timeline and event-list playback: due steps and their posts, the end of a
// phase, event steps that wait for a time or a barrier, and the phase-end
// calls.
#include <algorithm>

#include "scene_engine_fixture.h"

namespace scene_engine_test {
namespace {

inline constexpr uint32_t kOwner = 0x80630000, kChain = 0x80630100;
inline constexpr uint32_t kEndStep = 0x80000000u;

struct Step {
    uint32_t high, low, mask, word, argument, argument2;
};

class PlaybackTest : public SceneEngineTest {
protected:
    void SetUp() override {
        SceneEngineTest::SetUp();
        put32(ss::owner_process, kOwner);
        put32(kOwner + 0x08, kChain);
        put32(ss::timeline_index, 1);
        put32(ss::event_command, 0x10000);
        put32(ss::event_command + 4, 0x00020000);
        put32(ss::event_command + 8, 9);
    }

    // The services that the end of a phase calls, faked in their order.
    std::vector<uint32_t> fake_phase_reset() {
        const std::vector<uint32_t> order = {
            ss::scene_channels_reset_all, ss::scene_signals_init, ss::scene_arrivals_init,     ss::scene_wait_init,
            ss::scene_event_steps_init,   ss::scene_pause_init,   ss::scene_prompt_init,       ss::scene_timers_init,
            ss::scene_frame_timers_init,  ss::scene_clock_start,  ss::scene_frame_count_reset, sym::process_destroy};
        for (uint32_t f : order) {
            if (f != ss::scene_event_steps_init) fake(f);
        }
        // The step index goes back to 0 with the reset.
        fake(ss::scene_event_steps_init).does([this](uint8_t*, MipsContext*) { put32(ss::event_step_index, 0); });
        return order;
    }
    std::vector<uint32_t> logged_except_clock() const {
        std::vector<uint32_t> out;
        for (uint32_t v : log()) {
            if (v != ss::scene_time_reached && v != ss::scene_channel_post_command) out.push_back(v);
        }
        return out;
    }

    uint32_t steps(const std::vector<Step>& s) {
        std::vector<uint32_t> w;
        for (const Step& x : s) w.insert(w.end(), {x.high, x.low, x.mask, x.word, x.argument, x.argument2});
        return words(w);
    }
    // Timeline 1 with the given step arrays per phase (the list ends with 0).
    void timeline(std::vector<uint32_t> phases) {
        phases.push_back(0);
        put32(ss::scene_timeline_table + 4, words(phases));
    }
    uint32_t play() { return call(ss::scene_timeline_play); }
    uint32_t play_events() { return call(ss::scene_event_list_play); }

    // An event step: barrier lists, kind, arrival count, time, mask.
    uint32_t event_steps(const std::vector<std::vector<uint32_t>>& s) {
        std::vector<uint32_t> w;
        for (const auto& x : s) {
            // {lists, kind, arrivals, time high, time low, mask}
            w.insert(w.end(), {x[0], x[1], x[2], 0, x[3], x[4], x[5], 0});
        }
        return words(w);
    }
    void event_list(std::vector<uint32_t> phases) {
        phases.push_back(0);
        put32(ss::scene_event_list_table + 4, words(phases));
    }
};

TEST_F(PlaybackTest, DueStepsPostInStepOrderEachToItsChannelsAscending) {
    fake_phase_reset();
    // Channels 0, 2 and 8 (bit 9 is no channel); a step without channels; two
    // channels; a later step; the end step, whose high due word is not used.
    timeline({steps({{0, 100, 0x305, 0x10000, 0x00050000, 7},
                     {0, 200, 0, 0x20000, 0, 0},
                     {0, 250, 0x012, 0x50003, 0x00010002, 0xABCD},
                     {0, 5000, 0x001, 0x60000, 0, 1},
                     {5, kEndStep | 10000, 0x0C, 0, 0, 0}}),
              steps({{0, 0, 1, 0x10000, 0, 0}})});
    now_us = 250;
    EXPECT_EQ(play(), 1u);
    EXPECT_EQ(posts(), (std::vector<Post>{{0, 0x10000, 0x00050000, 7},
                                          {2, 0x10000, 0x00050000, 7},
                                          {8, 0x10000, 0x00050000, 7},
                                          {1, 0x50003, 0x00010002, 0xABCD},
                                          {4, 0x50003, 0x00010002, 0xABCD}}));
    EXPECT_EQ(get32(ss::step_counter), 3u);

    // The last ordinary step goes out; the end step, though due, waits for
    // the next call.
    now_us = 20000;
    EXPECT_EQ(play(), 1u);
    EXPECT_EQ(post_->count(), 6u);
    EXPECT_EQ(get32(ss::step_counter), 4u);
    EXPECT_TRUE(logged_except_clock().empty());

    now_us = 9999;
    EXPECT_EQ(play(), 1u);
    EXPECT_TRUE(logged_except_clock().empty());
    now_us = 10000;
    EXPECT_EQ(play(), 0u);
    EXPECT_EQ(get32(ss::phase_index), 1u);
    EXPECT_EQ(get32(ss::step_counter), 0u);
    EXPECT_EQ(get32(ss::phase_end_mask), 0x0Cu);
    EXPECT_EQ(post_->count(), 6u);
}

TEST_F(PlaybackTest, EndStepResetsThePhaseAndFinishesTheSceneWithoutANextPhase) {
    for (bool next_phase : {true, false}) {
        SCOPED_TRACE(next_phase);
        TearDown();
        SetUp();
        const auto order = fake_phase_reset();
        const uint32_t end = steps({{0, kEndStep | 40, 0x1C0, 0, 0, 0}});
        timeline(next_phase ? std::vector<uint32_t>{end, end} : std::vector<uint32_t>{end});
        put32(ss::scene_finished, next_phase ? 1 : 0);
        now_us = 39;
        EXPECT_EQ(play(), 1u);
        now_us = 40;
        EXPECT_EQ(play(), 0u);
        EXPECT_EQ(logged_except_clock(), order);
        EXPECT_EQ(get32(kOwner + 0x08), 0u);
        EXPECT_EQ(get32(ss::phase_end_mask), 0x1C0u);
        EXPECT_EQ(get32(ss::phase_index), 1u);
        EXPECT_EQ(get32(ss::scene_finished), next_phase ? 0u : 1u);
    }
}

TEST_F(PlaybackTest, PhaseResetDestroysTheOwnerChain) {
    fake_phase_reset();
    auto& destroy = fake(sym::process_destroy);
    call(ss::scene_phase_reset);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kChain);
    EXPECT_EQ(get32(kOwner + 0x08), 0u);
}

TEST_F(PlaybackTest, PhaseWithoutStepsNeverEnds) {
    fake_phase_reset();
    timeline({0});
    now_us = ~uint64_t{0};
    for (int i = 0; i < 3; i++) EXPECT_EQ(play(), 1u);
    EXPECT_EQ(clock_->count(), 0u);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(get32(ss::phase_index), 0u);
}

TEST_F(PlaybackTest, TickPlaysByTheTimelineMode) {
    for (uint32_t mode : {0u, 1u, 0xFFFFu}) {
        TearDown();
        SetUp();
        auto& timed = fake(ss::scene_timeline_play).returns(0);
        auto& events = fake(ss::scene_event_list_play).returns(1);
        put32(ss::timeline_mode, mode);
        EXPECT_EQ(call(ss::scene_timeline_tick), mode != 0 ? 0u : 1u) << mode;
        EXPECT_EQ(timed.count(), mode != 0 ? 1u : 0u);
        EXPECT_EQ(events.count(), mode != 0 ? 0u : 1u);
    }
}

TEST_F(PlaybackTest, PhaseEndCallsGoToTheMaskedChannelsThatHaveOne) {
    const uint32_t f1 = 0x801E2100, f3 = 0x801E2110, f8 = 0x801E2120;
    for (uint32_t f : {f1, f3, f8}) fake(f);
    put32(ss::channel_phase_end_calls + 4 * 1, f1);
    put32(ss::channel_phase_end_calls + 4 * 3, f3);  // bit clear below
    put32(ss::channel_phase_end_calls + 4 * 8, f8);
    put32(ss::phase_end_mask, 0x106);  // channels 1, 2 (no function) and 8
    EXPECT_EQ(call(ss::scene_phase_end_calls), 1u);
    EXPECT_EQ(log(), (std::vector<uint32_t>{f1, f8}));
}

// Event-list playback.

TEST_F(PlaybackTest, EventsWithoutAListDoNothing) {
    event_list({0});
    EXPECT_EQ(play_events(), 1u);
    EXPECT_TRUE(posts().empty());
}

TEST_F(PlaybackTest, WaitingBarrierPostsTheEventCommandToItsChannels) {
    const uint32_t lists = words({0, 0, 0, words({4, 0xFFFFFFFF}), 0, 0, 0, 0, 0});
    event_list({event_steps({{lists, 1, 1, 0, 0, 0x108}, {0, 0xFFFFFFFF, 0, 0, 0, 0}})});
    for (int frame = 0; frame < 2; frame++) EXPECT_EQ(play_events(), 1u);
    EXPECT_EQ(posts(), (std::vector<Post>{{3, 0x10000, 0x00020000, 9},
                                          {8, 0x10000, 0x00020000, 9},
                                          {3, 0x10000, 0x00020000, 9},
                                          {8, 0x10000, 0x00020000, 9}}));
    EXPECT_EQ(get32(ss::event_step_index), 0u);
}

TEST_F(PlaybackTest, ReleasedBarrierWritesItsStatesAndRestartsTheClockOnlyBeforeATimedStep) {
    for (uint32_t next_kind : {0u, 2u}) {
        SCOPED_TRACE(next_kind);
        TearDown();
        SetUp();
        auto& clock_start = fake(ss::scene_clock_start);
        auto& frames = fake(ss::scene_frame_count_reset);
        const uint32_t lists = words({0, 0, 0, words({4, 0xFFFFFFFF}), 0, 0, 0, 0, 0});
        event_list({event_steps({{lists, 1, 1, 0, 0, 0x008}, {0, next_kind, 0, 0, 0, 0x001}})});
        call(ss::scene_arrivals_init);
        call(ss::scene_arrival_add, {3, 0});
        EXPECT_EQ(play_events(), 1u);
        EXPECT_EQ(state(3, 0), 4u);
        EXPECT_EQ(get32(ss::event_step_index), 1u);
        EXPECT_EQ(call(ss::scene_arrival_count), 0u);
        EXPECT_EQ(call(ss::scene_arrival_exists, {3, 0}), 0u);
        EXPECT_TRUE(posts().empty());
        EXPECT_EQ(clock_start.count(), next_kind == 0 ? 1u : 0u);
        EXPECT_EQ(frames.count(), next_kind == 0 ? 1u : 0u);
    }
}

TEST_F(PlaybackTest, TimedStepMovesOnOnceItsTimeHasCome) {
    struct Case {
        uint64_t time, now;
        bool advances;
    };
    for (const Case& k :
         {Case{0, ~uint64_t{0}, false}, Case{0x100000500, 0x1000004FF, false}, Case{0x100000500, 0x100000500, true}}) {
        SCOPED_TRACE(k.now);
        TearDown();
        SetUp();
        event_list({event_steps({{0, 0, 0, static_cast<uint32_t>(k.time >> 32), static_cast<uint32_t>(k.time), 0x4},
                                 {0, 0xFFFFFFFF, 0, 0, 0, 0}})});
        now_us = k.now;
        EXPECT_EQ(play_events(), 1u);
        EXPECT_EQ(get32(ss::event_step_index), k.advances ? 1u : 0u);
        const std::vector<Post> expected =
            k.advances ? std::vector<Post>{} : std::vector<Post>{{2, 0x10000, 0x00020000, 9}};
        EXPECT_EQ(posts(), expected);
    }
}

TEST_F(PlaybackTest, EventEndStepEndsThePhaseWithTheFirstStepsMask) {
    for (bool next_phase : {true, false}) {
        SCOPED_TRACE(next_phase);
        TearDown();
        SetUp();
        fake_phase_reset();
        const uint32_t list = event_steps({{0, 0, 0, 0, 0, 0x12}, {0, 0xFFFFFFFF, 0, 0, 0, 0x40}});
        event_list(next_phase ? std::vector<uint32_t>{list, list} : std::vector<uint32_t>{list});
        put32(ss::event_step_index, 1);
        EXPECT_EQ(play_events(), 0u);
        EXPECT_EQ(get32(ss::phase_end_mask), 0x12u);
        EXPECT_EQ(get32(ss::phase_index), 1u);
        EXPECT_EQ(get32(ss::scene_finished), next_phase ? 0u : 1u);
        EXPECT_EQ(get32(kOwner + 0x08), 0u);
        EXPECT_TRUE(posts().empty());
    }
}

}  // namespace
}  // namespace scene_engine_test
