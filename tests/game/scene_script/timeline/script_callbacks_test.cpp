// The entries' script callbacks (command type 1) in timeline and event-list
// playback, and the suspend and resume commands (types 2 and 3).
#include "scene_engine_fixture.h"

namespace scene_engine_test {
namespace {

inline constexpr uint32_t kBuffer = 0x80640000;
inline uint32_t callback(uint32_t i) { return 0x801E2000 + 0x10 * i; }

class ScriptTest : public SceneEngineTest {
protected:
    void SetUp() override {
        SceneEngineTest::SetUp();
        put32(ss::timeline_index, 2);
        put32(ss::phase_index, 1);
        put32(ss::timeline_mode, 1);
        // argument 1 = 7 (the u16 after it is not part of it), argument 2
        put16(kBuffer + 4, 7);
        put16(kBuffer + 6, 0xFFFF);
        put32(kBuffer + 8, 0x12345678);
    }

    // The script list of channel c in timeline 2, phase 1.
    void scripts(uint32_t c, uint32_t list) {
        std::vector<uint32_t> channels(9, 0);
        channels[c] = list;
        put32(ss::scene_script_table + 4 * 2, words({0, words(channels)}));
    }
    uint32_t run(uint32_t c) { return call(ss::scene_script_run, {c, kBuffer}); }
    testkit::Fake& returns(uint32_t i, uint32_t state) { return fake(callback(i)).returns(state); }
};

TEST_F(ScriptTest, EntriesRunInOrderWithTheCommandsArgumentsAndStoreTheirStates) {
    auto& first = returns(0, 5);
    // The second entry sees what the first stored in the same run.
    auto& second = fake(callback(1)).does([this](uint8_t*, MipsContext* c) { c->r2 = state(2, 0) + 1; });
    auto& stays = returns(2, 2);  // returns its own state
    const uint32_t other = callback(3);
    put32(state_at(2, 2), 2);
    scripts(2, words({words({callback(0)}), words({callback(1)}), words({other, other, callback(2)}), 0}));

    EXPECT_EQ(run(2), 1u);
    EXPECT_EQ(state(2, 0), 5u);
    EXPECT_EQ(state(2, 1), 6u);
    EXPECT_EQ(state(2, 2), 2u);
    EXPECT_EQ(log(), (std::vector<uint32_t>{callback(0), callback(1), callback(2)}));
    for (const testkit::Fake* f : {&first, &second, &stays}) {
        EXPECT_EQ(f->call().a[0], 7u);
        EXPECT_EQ(f->call().a[1], 0x12345678u);
    }
    // The first two entries back in their first state (the tables above
    // have no callback for the states they stored).
    put32(state_at(2, 0), 0);
    put32(state_at(2, 1), 0);
    EXPECT_EQ(run(2), 1u);
    EXPECT_EQ(stays.count(), 2u);
    EXPECT_EQ(state(2, 2), 2u);
}

TEST_F(ScriptTest, ChannelWithoutScriptsRunsNothing) {
    returns(0, 1);
    struct Case {
        bool has_list;
        uint32_t result;
    };
    for (const Case& k : {Case{false, 0}, Case{true, 1}}) {
        scripts(5, k.has_list ? words({0, words({callback(0)}), 0}) : 0);
        EXPECT_EQ(run(5), k.result);
    }
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(state(5, 0), 0u);
}

// A state outside its callback table (negative, or an element that names no
// function) calls nothing and keeps the entry's state; the other entries run.
TEST_F(ScriptTest, StateOutsideItsCallbackTableIsRefused) {
    returns(0, 3);
    const uint32_t nothing_there = 0x801E2F00;
    const uint32_t table = words({callback(0), 0, nothing_there});
    for (uint32_t bad : {0xFFFFFFFFu, 1u, 2u}) {
        SCOPED_TRACE(bad);
        put32(state_at(6, 0), bad);
        put32(state_at(6, 1), 0);
        scripts(6, words({table, table, 0}));
        EXPECT_EQ(run(6), 1u);
        EXPECT_EQ(state(6, 0), bad);
        EXPECT_EQ(state(6, 1), 3u);
    }
}

TEST_F(ScriptTest, ScriptListLongerThanTheChannelRunsItsTwentyEntries) {
    auto& cb = returns(0, 4);
    std::vector<uint32_t> list(21, words({callback(0)}));
    list.push_back(0);
    scripts(8, words(list));
    const auto before = snapshot();
    EXPECT_EQ(run(8), 1u);
    EXPECT_EQ(cb.count(), 20u);
    EXPECT_EQ(state(8, 19), 4u);
    expect_only_changed(before, {{state_at(8, 0), state_at(8, 19) + 4}});
}

TEST_F(ScriptTest, ChannelOutsideTheNineIsRefused) {
    auto& cb = returns(0, 4);
    const uint32_t list = words({words({callback(0)}), 0});
    std::vector<uint32_t> channels(10, list);
    put32(ss::scene_script_table + 4 * 2, words({0, words(channels)}));
    EXPECT_EQ(run(9), 0u);
    EXPECT_EQ(cb.count(), 0u);
}

// Event-list playback: the barrier state is not stored but recorded once as
// an arrival; other states are stored; at the end step nothing is stored.
TEST_F(ScriptTest, EventListBarrierStateBecomesAnArrival) {
    put32(ss::timeline_mode, 0);
    const uint32_t barrier_lists = words({0, words({7, 0xFFFFFFFF}), 0, 0, 0, 0, 0, 0, 0});
    // step 0: barrier for entry 0 of channel 1 at state 7; step 1: end
    const uint32_t steps = words({barrier_lists, 1, 1, 0, 0, 0, 0x2, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0});
    put32(ss::scene_event_list_table + 4 * 2, words({0, steps}));
    call(ss::scene_arrivals_init);
    put32(ss::event_step_index, 0);
    auto& arriving = returns(0, 7);
    returns(1, 3);
    scripts(1, words({words({callback(0)}), words({callback(1)}), 0}));

    for (int frame = 0; frame < 3; frame++) EXPECT_EQ(run(1), 1u);
    EXPECT_EQ(arriving.count(), 3u);
    EXPECT_EQ(state(1, 0), 0u);
    EXPECT_EQ(state(1, 1), 3u);
    EXPECT_EQ(call(ss::scene_arrival_count), 1u);
    EXPECT_EQ(call(ss::scene_arrival_exists, {1, 0}), 1u);

    put32(ss::event_step_index, 1);
    returns(1, 9);
    EXPECT_EQ(run(1), 1u);
    EXPECT_EQ(state(1, 0), 0u);
    EXPECT_EQ(state(1, 1), 3u);
    EXPECT_EQ(call(ss::scene_arrival_count), 1u);
}

TEST_F(ScriptTest, SuspendThenResumeRestoresTheSavedState) {
    for (uint32_t k = 0; k < 20; k++) put32(state_at(4, k), 100 + k);
    put16(kBuffer + 4, 3);
    EXPECT_EQ(call(ss::scene_command_suspend_entry, {4, kBuffer}), 1u);
    EXPECT_EQ(get32(state_at(4, 3) + 4), 103u);
    put32(state_at(4, 3), 55);
    EXPECT_EQ(call(ss::scene_command_resume_entry, {4, kBuffer}), 1u);
    EXPECT_EQ(state(4, 3), 103u);
    for (uint32_t k = 0; k < 20; k++) {
        if (k != 3) {
            EXPECT_EQ(state(4, k), 100 + k) << k;
        }
    }
    EXPECT_EQ(posts(), (std::vector<Post>{{4, 0x80040000, 0, 0}, {4, 0x80010000, 0, 0}}));
}

// An entry index past the channel's 20 entries touches no entry (the command
// still ends as it would); a channel outside the nine is left alone.
TEST_F(ScriptTest, SuspendAndResumeRefuseIndicesOutsideTheChannels) {
    struct Case {
        uint32_t channel, entry;
        size_t posts;
    };
    for (uint32_t command : {ss::scene_command_suspend_entry, ss::scene_command_resume_entry}) {
        for (const Case& k : {Case{4, 20, 1}, Case{4, 0xFFFF, 1}, Case{9, 0, 0}}) {
            TearDown();
            SetUp();
            put16(kBuffer + 4, k.entry);
            const auto before = snapshot();
            EXPECT_EQ(call(command, {k.channel, kBuffer}), 1u);
            expect_only_changed(before, {});
            EXPECT_EQ(post_->count(), k.posts) << k.channel << " " << k.entry;
        }
    }
}

}  // namespace
}  // namespace scene_engine_test
