// Scene skip and scene exit: when START skips, what holds a skip off, the
// fade and end of the timeline after a skip, and the next scene and transition
// that each way out of a scene requests.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kGs = sym::game_state;
constexpr uint32_t kNextScene = kGs + 0x04, kExitWord = kGs + 0x06;
constexpr uint32_t kFadeMode = kGs + 0x15D, kFadeBusy = kGs + 0x164, kTitleMode = kGs + 0x34D;
constexpr uint32_t kPressed = sym::pad_record + 0x04;
constexpr uint32_t kStart = 0x1000;
constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kMainHandler = 0x1C;

class SkipExitTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kMainHandler, static_cast<uint32_t>(c->r5));
        });
    }
    uint32_t handler() const { return get32(kProcess + kMainHandler); }
};

// --- The skip tests ---------------------------------------------------------

TEST_F(SkipExitTest, SkipPressedCountsStartOnlyOnceArmedAndWhileNothingBlocksIt) {
    struct Case {
        const char* what;
        uint32_t armed;
        uint8_t fade_mode;
        uint16_t hold;
        uint16_t pressed;
        uint32_t result, armed_after;
    };
    const Case cases[] = {
        {"the first call only arms", 0, 0, 0, kStart, 0, 1},
        {"armed and START", 1, 0, 0, kStart, 1, 1},
        {"START among other buttons", 1, 0x7F, 0, 0x9001, 1, 1},
        {"armed without START stays armed", 1, 0, 0, 0x8000, 0, 1},
        {"a fade of the blocking mode disarms", 1, 0x80, 0, kStart, 0, 0},
        {"a pending scene fade-out disarms", 1, 0, 2, kStart, 0, 0},
        {"both block", 0, 0xFF, 2, kStart, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put32(ss::skip_armed, c.armed);
        put8(kFadeMode, c.fade_mode);
        put16(sym::frame_hold_word, c.hold);
        put16(kPressed, c.pressed);
        EXPECT_EQ(call(ss::scene_skip_pressed), c.result);
        EXPECT_EQ(get32(ss::skip_armed), c.armed_after);
    }
}

TEST_F(SkipExitTest, StartHeldFromBeforeThePhaseSkipsOnTheSecondCall) {
    put16(kPressed, kStart);
    EXPECT_EQ(call(ss::scene_skip_pressed), 0u);
    EXPECT_EQ(call(ss::scene_skip_pressed), 1u);
}

TEST_F(SkipExitTest, SkipAllowedOutsideTimelines9And10UnlessAnActorHoldsIt) {
    struct Case {
        int32_t timeline;
        std::array<uint32_t, 3> states;  // actors 09, 06, 21
        uint32_t allowed;
        std::vector<uint32_t> asked;
    };
    const uint32_t a09 = ss::scene_actor09_get_state, a06 = ss::scene_actor06_get_state,
                   a21 = ss::scene_actor21_get_state;
    const Case cases[] = {
        {9, {0, 0, 0}, 0, {}},    {10, {0, 0, 0}, 0, {}},         {3, {0, 0, 0}, 1, {a09, a06, a21}},
        {3, {5, 0, 0}, 0, {a09}}, {11, {0, 1, 1}, 0, {a09, a06}}, {8, {0, 0, 0xFFFFFFFF}, 0, {a09, a06, a21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        TearDown();
        SetUp();
        fake(a09).returns(c.states[0]);
        fake(a06).returns(c.states[1]);
        fake(a21).returns(c.states[2]);
        put32(ss::timeline_index, static_cast<uint32_t>(c.timeline));
        const size_t before = call_log().size();
        EXPECT_EQ(call(ss::scene_skip_allowed), c.allowed);
        EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + static_cast<std::ptrdiff_t>(before), call_log().end()),
                  c.asked);
    }
}

// --- The skip's fade and the end of the timeline ----------------------------

TEST_F(SkipExitTest, SkipFadeStartsAFifteenStepFadeToBlackUnderTheEngineProcess) {
    auto& fade = fake(sym::script_library::scene_fade_start).records_stack(3);
    put16(sym::frame_hold_word, 2);
    args({kProcess, sym::process_object_list});
    run_at(ss::scene_engine_skip_fade_handler);

    EXPECT_EQ(get16(sym::frame_hold_word), 0u);
    ASSERT_EQ(fade.count(), 1u);
    const auto& c = fade.call();
    EXPECT_EQ((std::array<uint32_t, 4>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::array<uint32_t, 4>{kProcess, 0, 0, 0}));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{15, 0, 1}));
    EXPECT_EQ(handler(), ss::scene_engine_skip_wait_handler);
}

TEST_F(SkipExitTest, SkipWaitEndsTheTimelineOnceTheFadeIsDone) {
    auto& windows = fake(sym::message_windows_reset);
    auto& reset = fake(ss::scene_phase_reset);
    put32(kProcess + kMainHandler, ss::scene_engine_skip_wait_handler);
    put8(kFadeBusy, 1);
    for (int frame = 0; frame < 3; frame++) {
        args({kProcess, sym::process_object_list});
        run_at(ss::scene_engine_skip_wait_handler);
    }
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(get32(ss::scene_finished), 0u);
    EXPECT_EQ(handler(), ss::scene_engine_skip_wait_handler);

    put8(kFadeBusy, 0);
    args({kProcess, sym::process_object_list});
    run_at(ss::scene_engine_skip_wait_handler);
    EXPECT_EQ(windows.count(), 1u);
    EXPECT_EQ(reset.count(), 1u);
    EXPECT_EQ(call_log(),
              (std::vector<uint32_t>{sym::message_windows_reset, ss::scene_phase_reset, sym::process_goto}));
    EXPECT_EQ(get32(ss::scene_finished), 1u);
    EXPECT_EQ(handler(), ss::scene_engine_phase_end_handler);
}

// --- The exit ---------------------------------------------------------------

class ExitTest : public SkipExitTest {
protected:
    void SetUp() override {
        SkipExitTest::SetUp();
        kind_ = &fake(sym::scene_transition_kind).does([this](uint8_t*, MipsContext* c) { c->r2 = entry_kind; });
        request_ = &fake(sym::func_8012FE50_1028620).records_stack(1);
        sound_ = &fake(sym::func_80020744_21344);
        pads_ = &fake(sym::pad_reset_auto_repeat_all);
        // Exit tables: scene 100 + timeline (with bits above the low half that
        // must not reach the scene index), exit word 500 + timeline.
        for (uint32_t t = 0; t < 32; t++) {
            put32(ss::scene_exit_scene_table + 4 * t, 0xABCD0000u + 100 + t);
            put32(ss::scene_exit_word_table + 4 * t, 500 + t);
        }
        put16(kExitWord, 0x7777);
        put16(sym::engine_core_word, 1);
    }

    struct Request {
        uint32_t kind, scene, fade_in, fade_out, fifth;
        bool operator==(const Request&) const = default;
    };
    Request request() const {
        const auto& c = request_->call();
        return {c.a[0], c.a[1], c.a[2], c.a[3], c.stack.at(0)};
    }
    void exit(int32_t timeline, uint32_t skipped, uint8_t title_mode) {
        put32(ss::timeline_index, static_cast<uint32_t>(timeline));
        put32(ss::scene_skipped, skipped);
        put8(kTitleMode, title_mode);
        call(ss::scene_exit_transition);
    }

    uint32_t entry_kind = 0;
    testkit::Fake *kind_ = nullptr, *request_ = nullptr, *sound_ = nullptr, *pads_ = nullptr;
};

TEST_F(ExitTest, EachWayOutRequestsItsSceneAndTransition) {
    struct Case {
        const char* what;
        uint32_t entry_kind;
        uint8_t title_mode;
        uint32_t skipped;
        int32_t timeline;
        Request request;
        uint16_t exit_word;  // 0x7777: left as it was
        bool prepared;       // exit sound, system word and auto-repeat reset
        int32_t timeline_after;
    };
    const Case cases[] = {
        {"kind 1 played out", 1, 0, 0, 12, {2, 115, 1, 6, 0}, 0x7777, true, 12},
        {"kind 1 skipped, title mode", 1, 1, 1, 14, {2, 115, 1, 6, 0}, 0x7777, true, 14},
        {"title mode, timeline 12 played out", 0, 1, 0, 12, {15, 112, 6, 6, 2}, 512, false, 12},
        {"title mode, timeline 10 played out", 0, 1, 0, 10, {15, 110, 1, 6, 2}, 510, false, 10},
        {"title mode, timeline 12 skipped", 0, 1, 1, 12, {15, 194, 1, 6, 2}, 0x7777, true, 12},
        {"title mode, timeline 5 played out", 0, 1, 0, 5, {15, 194, 1, 6, 2}, 0x7777, true, 5},
        {"title byte 2 is not title mode", 0, 2, 0, 5, {15, 105, 1, 6, 2}, 505, false, 5},
        {"timeline 14 played out", 0, 0, 0, 14, {15, 114, 6, 6, 2}, 514, false, 14},
        {"timeline 14 skipped takes 17's exit", 0, 0, 1, 14, {15, 117, 6, 6, 2}, 517, true, 17},
        {"timeline 21 skipped takes 18's exit", 0, 0, 1, 21, {15, 118, 1, 6, 2}, 518, true, 18},
        {"timeline 11 skipped takes 13's exit", 0, 0, 1, 11, {15, 113, 1, 6, 2}, 513, true, 13},
        {"timeline 6 skipped keeps its own", 0, 0, 1, 6, {15, 106, 1, 6, 2}, 506, true, 6},
        {"entry kind 2 is not kind 1", 2, 0, 0, 3, {15, 103, 1, 6, 2}, 503, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        entry_kind = c.entry_kind;
        exit(c.timeline, c.skipped, c.title_mode);
        ASSERT_EQ(request_->count(), 1u);
        EXPECT_EQ(request(), c.request);
        EXPECT_EQ(get16(kNextScene), c.request.scene);
        EXPECT_EQ(get16(kExitWord), c.exit_word);
        EXPECT_EQ(get32(ss::timeline_index), static_cast<uint32_t>(c.timeline_after));
        EXPECT_EQ(sound_->count(), c.prepared ? 1u : 0u);
        EXPECT_EQ(pads_->count(), c.prepared ? 1u : 0u);
        EXPECT_EQ(get16(sym::engine_core_word), c.prepared ? 0u : 1u);
        if (c.prepared) {
            EXPECT_EQ(sound_->call().a[0], 1u);
            // The request comes last, after the sound and the controller reset.
            EXPECT_EQ(call_log().back(), sym::func_8012FE50_1028620);
        }
    }
}

TEST_F(ExitTest, TransitionFollowsTheTimelinesGroup) {
    // timeline -> {kind, fade-in, fifth}
    struct Row {
        int32_t timeline;
        uint32_t kind, fade_in, fifth;
    };
    std::vector<Row> rows;
    for (int32_t t : {4, 9, 11, 12, 14, 15, 16, 17, 19, 21, 22, 23, 24, 27}) rows.push_back({t, 15, 6, 2});
    for (int32_t t : {0, 3, 5, 6, 10, 13, 18, 20, 25, 26, 28, 31}) rows.push_back({t, 15, 1, 2});
    rows.push_back({7, 15, 6, 0});
    rows.push_back({8, 29, 6, 2});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.timeline);
        TearDown();
        SetUp();
        exit(r.timeline, 0, 0);
        ASSERT_EQ(request_->count(), 1u);
        EXPECT_EQ(request(), (Request{r.kind, 100u + static_cast<uint32_t>(r.timeline), r.fade_in, 6, r.fifth}));
    }
}

TEST_F(SkipExitTest, SkipChainsEndAtTheirLastTimeline) {
    constexpr uint32_t kWord = 0x80310000;
    const std::pair<int32_t, int32_t> chains[] = {{4, 5},   {5, 5},   {9, 10},  {10, 10}, {11, 13}, {12, 13},
                                                  {14, 17}, {15, 17}, {16, 17}, {17, 17}, {21, 18}, {18, 18},
                                                  {22, 23}, {0, 0},   {-1, -1}, {30, 30}};
    for (const auto& [from, to] : chains) {
        SCOPED_TRACE(from);
        put32(kWord, static_cast<uint32_t>(from));
        call(ss::func_801C039C_11CA9BC, {kWord});
        EXPECT_EQ(static_cast<int32_t>(get32(kWord)), to);
    }
}

TEST_F(SkipExitTest, TimelinesThatKeepTheirExitInTitleMode) {
    for (int32_t t = -2; t < 40; t++) {
        const bool keeps = t == 4 || t == 9 || t == 10 || t == 11 || t == 12 || t == 14 || t == 15 || t == 16;
        EXPECT_EQ(call(ss::scene_timeline_keeps_exit, {static_cast<uint32_t>(t)}), keeps ? 1u : 0u) << t;
    }
}

}  // namespace
