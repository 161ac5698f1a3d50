// The scene engine's process from its first call to its last state, run frame
// by frame the way the process system runs it: each frame calls the handler
// stored in the process's main-handler word. Process creation links each new
// process as the parent's first child from a small pool that can run out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;
namespace lib = sym::script_library;

constexpr uint32_t kEngine = 0x80200000;
constexpr uint32_t kObjectList = 0x80280000;
constexpr uint32_t kPool = 0x80210000;  // process records 0x100 bytes apart
constexpr uint32_t kFirstChild = 0x08, kParent = 0x0C, kHandler = 0x1C;

const uint32_t kChainDescriptors[] = {sym::engine_child_descriptor_d,       ss::scene_channel1_owner_descriptor,
                                      lib::scene_channel2_owner_descriptor, lib::scene_channel3_owner_descriptor,
                                      ss::scene_channel5_owner_descriptor,  ss::scene_channel4_owner_descriptor};
const uint32_t kLibraryInits[] = {lib::scene_channel0_init, lib::scene_channel6_init, lib::scene_channel7_init,
                                  lib::scene_channel8_init};
const uint32_t kModuleInits[] = {ss::scene_channels_reset_all, ss::scene_signals_init,     ss::scene_arrivals_init,
                                 ss::scene_wait_init,          ss::scene_event_steps_init, ss::scene_pause_init,
                                 ss::scene_prompt_init,        ss::scene_timers_init,      ss::scene_frame_timers_init};
const uint32_t kReadyTests[] = {lib::scene_channel0_ready, lib::scene_channel2_ready, lib::scene_channel3_ready,
                                ss::scene_channel1_ready,  ss::scene_channel5_ready,  lib::scene_channel6_ready,
                                lib::scene_channel7_ready, lib::scene_channel8_ready};
const uint32_t kLibraryFrames[] = {lib::scene_channel0_frame, lib::scene_channel6_frame, lib::scene_channel7_frame,
                                   lib::scene_channel8_frame};

class SceneEngineTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        created_ = 0;
        fail_creation_ = -1;
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kHandler, static_cast<uint32_t>(c->r5));
        });
        create_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (created_ == fail_creation_) {
                fail_creation_ = -1;
                return;
            }
            const uint32_t parent = static_cast<uint32_t>(c->r4);
            const uint32_t p = kPool + 0x100 * static_cast<uint32_t>(created_++);
            put32(p + kParent, parent);
            if (get32(parent + kFirstChild) == 0) put32(parent + kFirstChild, p);
            c->r2 = sext32(p);
        });
        destroy_ = &fake(sym::process_destroy);
        for (uint32_t f : kLibraryInits) fake(f);
        for (uint32_t f : kModuleInits) fake(f);
        for (unsigned i = 0; i < 8; i++) ready_[i] = &fake(kReadyTests[i]).returns(1);
        for (uint32_t f : kLibraryFrames) fake(f);
        clock_start_ = &fake(ss::scene_clock_start);
        pause_update_ = &fake(ss::scene_clock_pause_update);
        timeline_ = &fake(ss::scene_timeline_tick).does([this](uint8_t*, MipsContext* c) {
            count_at_tick_.push_back(get32(ss::frame_count));
            c->r2 = timeline_result_;
        });
        kind1_ = &fake(ss::scene_transition_kind_is_1).returns(0);
        pressed_ = &fake(ss::scene_skip_pressed).returns(0);
        allowed_ = &fake(ss::scene_skip_allowed).returns(1);
        phase_end_calls_ = &fake(ss::scene_phase_end_calls).returns(1);
        exit_ = &fake(ss::scene_exit_transition);
    }

    // One frame of the engine process: its current main handler.
    void frame() {
        args({kEngine, kObjectList});
        run_at(get32(kEngine + kHandler));
    }
    uint32_t state() const { return get32(kEngine + kHandler); }
    void start() {
        put32(kEngine + kHandler, ss::scene_engine_start);
        frame();
    }
    // Start, init and one round of readiness tests: the engine is playing.
    void start_playing() {
        start();
        frame();
        frame();
        ASSERT_EQ(state(), ss::scene_engine_frame_handler);
    }
    // The chain of first children below the engine process.
    std::vector<uint32_t> chain() const {
        std::vector<uint32_t> out;
        for (uint32_t p = get32(kEngine + kFirstChild); p != 0 && out.size() < 10; p = get32(p + kFirstChild))
            out.push_back(p);
        return out;
    }
    // Checks that the last six creations built one chain from the engine
    // process with the owners' descriptors in order.
    void expect_chain_built() {
        ASSERT_GE(create_->count(), 6u);
        const size_t first = create_->count() - 6;
        uint32_t parent = kEngine;
        for (size_t i = 0; i < 6; i++) {
            const auto& c = create_->call(first + i);
            EXPECT_EQ(c.a[0], parent) << i;
            EXPECT_EQ(c.a[1], kChainDescriptors[i]) << i;
            parent = get32(parent + kFirstChild);
        }
        EXPECT_EQ(chain().size(), 6u);
    }
    size_t calls_of(uint32_t vram) const {
        size_t n = 0;
        for (uint32_t v : call_log()) n += v == vram;
        return n;
    }

    int created_ = 0;
    int fail_creation_ = -1;  // index of the creation that finds the pool empty
    uint32_t timeline_result_ = 1;
    std::vector<uint32_t> count_at_tick_;
    testkit::Fake *goto_, *create_, *destroy_, *clock_start_, *pause_update_, *timeline_, *kind1_, *pressed_, *allowed_,
        *phase_end_calls_, *exit_;
    testkit::Fake* ready_[8];
};

TEST_F(SceneEngineTest, StartSetsTheWordsBuildsTheOwnerChainAndGoesToInit) {
    put32(ss::engine_active, 1);
    put32(ss::scene_finished, 1);
    put32(ss::scene_skipped, 1);
    start();
    EXPECT_EQ(get32(ss::owner_process), kEngine);
    EXPECT_EQ(get32(ss::owner_object_list), kObjectList);
    EXPECT_EQ(get32(ss::engine_active), 0u);
    EXPECT_EQ(get32(ss::scene_finished), 0u);
    EXPECT_EQ(get32(ss::scene_skipped), 0u);
    EXPECT_EQ(create_->count(), 6u);
    expect_chain_built();
    EXPECT_EQ(state(), ss::scene_engine_init_handler);
    EXPECT_EQ(destroy_->count(), 0u);
}

// An empty process pool at any link: nothing is created under a missing
// parent, the links made are destroyed again, and the start tries again next
// frame.
TEST_F(SceneEngineTest, AnEmptyPoolLeavesNoChainAndTheStartRetriesNextFrame) {
    for (int fail : {0, 1, 3, 5}) {
        TearDown();
        SetUp();
        fail_creation_ = fail;
        start();
        EXPECT_EQ(state(), ss::scene_engine_start) << fail;
        EXPECT_EQ(create_->count(), static_cast<size_t>(fail + 1)) << fail;
        for (const auto& c : create_->calls()) EXPECT_NE(c.a[0], 0u) << fail;
        EXPECT_EQ(get32(kEngine + kFirstChild), 0u) << fail;
        if (fail == 0) {
            EXPECT_EQ(destroy_->count(), 0u);
        } else {
            ASSERT_EQ(destroy_->count(), 1u) << fail;
            EXPECT_EQ(destroy_->call().a[0], kPool) << fail;  // the root takes the whole chain with it
        }
        frame();
        EXPECT_EQ(state(), ss::scene_engine_init_handler) << fail;
        expect_chain_built();
    }
}

TEST_F(SceneEngineTest, InitResetsThePhaseAndCallsTheInitsInOrder) {
    start();
    put32(ss::phase_index, 3);
    put32(ss::step_counter, 7);
    put32(ss::skip_armed, 1);
    put32(ss::phase_end_mask, 0x1FF);
    const size_t before = call_log().size();
    frame();
    std::vector<uint32_t> expected(std::begin(kLibraryInits), std::end(kLibraryInits));
    expected.insert(expected.end(), std::begin(kModuleInits), std::end(kModuleInits));
    expected.push_back(sym::process_goto);
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + static_cast<long>(before), call_log().end()), expected);
    EXPECT_EQ(get32(ss::phase_index), 0u);
    EXPECT_EQ(get32(ss::step_counter), 0u);
    EXPECT_EQ(get32(ss::skip_armed), 0u);
    EXPECT_EQ(get32(ss::phase_end_mask), 0u);
    EXPECT_EQ(state(), ss::scene_engine_wait_ready_handler);
}

// The first test answering 0 ends the frame's round: the later tests are not
// asked, and the engine waits without a time limit.
TEST_F(SceneEngineTest, ReadinessTestsStopAtTheFirstThatIsNotReady) {
    for (unsigned k = 0; k < 8; k++) {
        TearDown();
        SetUp();
        start();
        frame();
        ready_[k]->returns(0);
        for (int f = 0; f < 3; f++) frame();
        for (unsigned i = 0; i < 8; i++) EXPECT_EQ(ready_[i]->count(), i <= k ? 3u : 0u) << k << " " << i;
        EXPECT_EQ(state(), ss::scene_engine_wait_ready_handler) << k;
        EXPECT_EQ(clock_start_->count(), 0u) << k;
        ready_[k]->returns(1);
        put32(ss::frame_count, 99);
        frame();
        EXPECT_EQ(clock_start_->count(), 1u) << k;
        EXPECT_EQ(get32(ss::frame_count), 0u) << k;
        EXPECT_EQ(state(), ss::scene_engine_frame_handler) << k;
    }
}

TEST_F(SceneEngineTest, APlayingFrameRunsClockTimelineThenTheLibraryChannels) {
    start_playing();
    const size_t before = call_log().size();
    put32(ss::owner_process, 0);
    frame();
    const std::vector<uint32_t> expected = {ss::scene_clock_pause_update,  ss::scene_timeline_tick,
                                            lib::scene_channel0_frame,     lib::scene_channel6_frame,
                                            lib::scene_channel7_frame,     lib::scene_channel8_frame,
                                            ss::scene_transition_kind_is_1};
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + static_cast<long>(before), call_log().end()), expected);
    EXPECT_EQ(count_at_tick_, std::vector<uint32_t>{1});  // the frame is counted before the timeline
    EXPECT_EQ(get32(ss::engine_active), 1u);
    EXPECT_EQ(get32(ss::owner_process), kEngine);
    EXPECT_EQ(get32(ss::owner_object_list), kObjectList);
    EXPECT_EQ(call(ss::scene_is_active), 1u);
    EXPECT_EQ(state(), ss::scene_engine_frame_handler);
}

TEST_F(SceneEngineTest, TheFirstSkipTestOfAPlainSceneComesInItsSixtiethFrame) {
    start_playing();
    pressed_->returns(1);
    int frames = 0;
    while (state() == ss::scene_engine_frame_handler && frames < 100) {
        frame();
        frames++;
        if (frames < 60) {
            EXPECT_EQ(pressed_->count(), 0u) << frames;
        }
    }
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(pressed_->count(), 1u);
    EXPECT_EQ(state(), ss::scene_engine_skip_fade_handler);
    EXPECT_EQ(get32(ss::scene_skipped), 1u);
}

// The skip decision: which tests are asked and whether the skip is taken and
// remembered, for scenes entered by a transition of kind 1 and others.
TEST_F(SceneEngineTest, SkipDecision) {
    struct Case {
        uint32_t kind1, frames_before, pressed, allowed;
        size_t pressed_calls, allowed_calls;
        bool skip;
        uint32_t skipped;
    };
    const Case cases[] = {
        {0, 58, 1, 1, 0, 0, false, 0},                                // 59th frame: too early
        {0, 59, 1, 1, 1, 1, true, 1},                                 // 60th frame
        {0, 59, 0, 1, 1, 0, false, 0},                                // not pressed: allowed is not asked
        {0, 200, 1, 0, 1, 1, false, 0}, {1, 0, 1, 1, 1, 1, true, 0},  // kind 1: the first frame already, not remembered
        {1, 0, 0, 1, 1, 0, false, 0},   {1, 0, 1, 0, 1, 1, false, 0},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        start_playing();
        kind1_->returns(k.kind1);
        pressed_->returns(k.pressed);
        allowed_->returns(k.allowed);
        put32(ss::frame_count, k.frames_before);
        frame();
        const std::string at = "kind1 " + std::to_string(k.kind1) + " frames " + std::to_string(k.frames_before) +
                               " pressed " + std::to_string(k.pressed) + " allowed " + std::to_string(k.allowed);
        EXPECT_EQ(pressed_->count(), k.pressed_calls) << at;
        EXPECT_EQ(allowed_->count(), k.allowed_calls) << at;
        EXPECT_EQ(state(), k.skip ? ss::scene_engine_skip_fade_handler : ss::scene_engine_frame_handler) << at;
        EXPECT_EQ(get32(ss::scene_skipped), k.skipped) << at;
    }
}

// A tick that ends the phase: no channel runs, no skip test; the next frame
// makes the phase-end calls, the one after builds a fresh owner chain without
// asking the readiness tests again, and the phase plays from the fourth.
TEST_F(SceneEngineTest, APhaseChangeTakesThreeFramesAndRebuildsTheOwnerChain) {
    start_playing();
    put32(ss::skip_armed, 1);
    put32(ss::phase_end_mask, 0x21);
    timeline_result_ = 0;
    const size_t before = call_log().size();
    frame();
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + static_cast<long>(before), call_log().end()),
              (std::vector<uint32_t>{ss::scene_clock_pause_update, ss::scene_timeline_tick, sym::process_goto}));
    EXPECT_EQ(state(), ss::scene_engine_phase_end_handler);

    // The old chain is gone (the timeline's phase reset destroyed it).
    put32(kEngine + kFirstChild, 0);
    frame();
    EXPECT_EQ(phase_end_calls_->count(), 1u);
    EXPECT_EQ(get32(ss::phase_end_mask), 0u);
    EXPECT_EQ(state(), ss::scene_engine_phase_next_handler);

    const size_t created = create_->count();
    frame();
    EXPECT_EQ(create_->count(), created + 6);
    expect_chain_built();
    EXPECT_EQ(get32(ss::skip_armed), 0u);
    EXPECT_EQ(exit_->count(), 0u);
    EXPECT_EQ(state(), ss::scene_engine_frame_handler);
    for (auto* r : ready_) EXPECT_EQ(r->count(), 1u);  // only the first round
    EXPECT_EQ(call(ss::scene_is_active), 1u);          // stays set through the phase change
}

TEST_F(SceneEngineTest, ARebuildThatFindsThePoolEmptyRetriesNextFrame) {
    start_playing();
    timeline_result_ = 0;
    frame();
    put32(kEngine + kFirstChild, 0);
    frame();
    put32(ss::skip_armed, 1);
    fail_creation_ = created_ + 2;
    frame();
    EXPECT_EQ(state(), ss::scene_engine_phase_next_handler);
    EXPECT_EQ(get32(kEngine + kFirstChild), 0u);
    EXPECT_EQ(get32(ss::skip_armed), 1u);
    frame();
    expect_chain_built();
    EXPECT_EQ(get32(ss::skip_armed), 0u);
    EXPECT_EQ(state(), ss::scene_engine_frame_handler);
}

// A finished scene (its last phase played or skipped) makes no phase-end
// calls and no new chain: it requests the exit and idles from then on.
TEST_F(SceneEngineTest, AFinishedSceneRequestsTheExitAndIdles) {
    start_playing();
    timeline_result_ = 0;
    frame();
    put32(kEngine + kFirstChild, 0);
    put32(ss::scene_finished, 1);
    put32(ss::phase_end_mask, 0x3);
    frame();
    EXPECT_EQ(phase_end_calls_->count(), 0u);
    EXPECT_EQ(get32(ss::phase_end_mask), 0u);
    const size_t created = create_->count();
    frame();
    EXPECT_EQ(exit_->count(), 1u);
    EXPECT_EQ(create_->count(), created);
    EXPECT_EQ(state(), ss::scene_engine_idle_handler);
    const auto before = snapshot();
    const size_t calls = call_log().size();
    for (int f = 0; f < 3; f++) frame();
    EXPECT_EQ(call_log().size(), calls);
    expect_only_changed(before, {});
    EXPECT_EQ(call(ss::scene_is_active), 1u);
}

}  // namespace
