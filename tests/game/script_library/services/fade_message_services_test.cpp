// The scene library's fade and message services: the screen fade start and
// its busy test, the byte copy, and the four step sequencers (message,
// counting, holding, following) polled once per call as an area script does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

namespace lib = sym::script_library;
namespace ss = sym::scene_script;

constexpr uint32_t kFadeBusy = sym::game_state + 0x164;
constexpr uint32_t kStepWord = sym::game_state + 0x352;
constexpr uint32_t kRecord = 0x80600000;  // a caller's parameter record
constexpr uint32_t kText = 0x80610000;
constexpr uint16_t kUntouched = 0xEEEE;  // the step word before a call that should not write it

class FadeMessageTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }

    // Runs a sequencer's run function n times; for each call the answer and
    // the step word it left, the word set to kUntouched before every call so
    // that a call which writes nothing shows kUntouched.
    struct Trace {
        std::vector<uint32_t> answers;
        std::vector<uint16_t> words;
    };
    Trace trace(uint32_t run_fn, int n) {
        Trace t;
        for (int i = 0; i < n; i++) {
            put16(kStepWord, kUntouched);
            t.answers.push_back(call(run_fn));
            t.words.push_back(get16(kStepWord));
        }
        return t;
    }
};

TEST_F(FadeMessageTest, FadeStartPassesTheMaskedParametersAfterTheRumbleSetUp) {
    auto& rumble = fake(ss::scene_rumble_init);
    auto& fade = fake(sym::fade_start).records_stack(4).does([this](uint8_t*, MipsContext*) { put8(kFadeBusy, 1); });
    EXPECT_EQ(call(lib::scene_fade_is_busy), 0u);

    call(lib::scene_fade_start, {0x80123450, 0x1FF, 0xABC, 0x80, 0x12345678, 0xFFFF001E, 0x381, 0xDEADBEEF});

    ASSERT_EQ(rumble.count(), 1u);
    ASSERT_EQ(fade.count(), 1u);
    const std::vector<uint32_t> order = {rumble.vram(), fade.vram()};
    std::vector<uint32_t> log;
    for (uint32_t v : call_log())
        if (v == rumble.vram() || v == fade.vram()) log.push_back(v);
    EXPECT_EQ(log, order);
    const auto& f = fade.call();
    EXPECT_EQ(f.a[0], 0x80123450u);
    EXPECT_EQ(f.a[1], 0xFFu);
    EXPECT_EQ(f.a[2], 0xBCu);
    EXPECT_EQ(f.a[3], 0x80u);
    EXPECT_EQ(f.stack, (std::vector<uint32_t>{0x5678, 0x001E, 0x81, 0}));
    // The frame the fade started already reads as busy.
    EXPECT_EQ(call(lib::scene_fade_is_busy), 1u);
}

TEST_F(FadeMessageTest, FadeIsBusyAnswersOneForAnyNonZeroBusyByte) {
    for (uint8_t busy : {0x00, 0x01, 0x80, 0xFF}) {
        TearDown();
        SetUp();
        put8(kFadeBusy, busy);
        put8(kFadeBusy + 1, 0xFF);  // a neighbouring byte does not count
        EXPECT_EQ(call(lib::scene_fade_is_busy), busy != 0 ? 1u : 0u) << int(busy);
    }
}

TEST_F(FadeMessageTest, ByteCopyCopiesInAscendingOrderAndAnswersTheCount) {
    struct Case {
        uint32_t dst_offset;  // from the source
        int32_t count;
        uint32_t answer;
        std::vector<uint8_t> dst_after;  // 9 bytes from the destination
    };
    const std::vector<Case> cases = {
        {0x100, 7, 7, {1, 2, 3, 4, 5, 6, 7, 0xAA, 0xAA}},
        {0x100, 0, 0, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {0x100, -3, 0, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {0x100, INT32_MIN, 0, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        // One byte up over itself: each byte is read after the one below was
        // written, so the first byte runs through the range.
        {1, 7, 7, {1, 1, 1, 1, 1, 1, 1, 9, 0xAA}},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        const uint32_t src = kRecord, dst = kRecord + k.dst_offset;
        put_bytes(dst, std::vector<uint8_t>(9, 0xAA));
        put_bytes(src, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(call(lib::scene_byte_copy, {dst, src, static_cast<uint32_t>(k.count)}), k.answer) << k.count;
        EXPECT_EQ(get_bytes(dst, 9), k.dst_after) << k.count;
    }
}

TEST_F(FadeMessageTest, MessageWithoutDelayOpensOnTheFirstRunAndEndsAfterTheTextIsRead) {
    for (float delay : {0.0f, -2.5f}) {
        TearDown();
        SetUp();
        auto& timer = fake(ss::scene_timer_start);
        auto& elapsed = fake(ss::scene_timer_elapsed_at_least).returns(1);
        auto& open = fake(sym::message_window_open);
        bool idle = false;
        auto& is_idle = fake(sym::message_is_idle).does([&](uint8_t*, MipsContext* c) { c->r2 = idle ? 1 : 0; });

        ctx()->f12.fl = delay;
        args({0, kText});
        run_at(lib::scene_message_start);
        EXPECT_EQ(timer.count(), 0u) << delay;
        EXPECT_EQ(open.count(), 0u);

        EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);
        ASSERT_EQ(open.count(), 1u);
        EXPECT_EQ(open.call().a[0], kText);
        EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);  // the text is shown
        EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);
        idle = true;
        EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);  // sees the text read
        EXPECT_EQ(call(lib::scene_library_call_indexed), 1u);
        EXPECT_EQ(call(lib::scene_library_call_indexed), 1u);  // and stays finished
        EXPECT_EQ(open.count(), 1u);
        EXPECT_EQ(is_idle.count(), 3u);
        EXPECT_EQ(elapsed.count(), 0u);
    }
}

TEST_F(FadeMessageTest, DelayedMessageOpensWhenItsTimerHasRunTheDelay) {
    auto& start = fake(ss::scene_timer_start);
    bool passed = false;
    auto& elapsed =
        fake(ss::scene_timer_elapsed_at_least).does([&](uint8_t*, MipsContext* c) { c->r2 = passed ? 1 : 0; });
    auto& stop = fake(ss::scene_timer_stop);
    auto& open = fake(sym::message_window_open);
    fake(sym::message_is_idle).returns(1);

    ctx()->f12.fl = 1.5f;
    args({0xFFFFFFFF, kText});
    run_at(lib::scene_message_start);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.call().a[0], 7u);
    EXPECT_EQ(start.call().a[1], 8000u);

    EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);
    EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);
    EXPECT_EQ(open.count(), 0u);
    EXPECT_EQ(stop.count(), 0u);
    ASSERT_EQ(elapsed.count(), 2u);
    EXPECT_EQ(elapsed.call(1).a[0], 7u);
    EXPECT_EQ(elapsed.call(1).a[1], 8000u);
    EXPECT_EQ(elapsed.call(1).a[2], game::f32_bits(1.5f));

    passed = true;
    EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);
    ASSERT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call().a[0], 7u);
    EXPECT_EQ(stop.call().a[1], 8000u);
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(open.call().a[0], kText);
    EXPECT_EQ(call(lib::scene_library_call_indexed), 0u);  // idle seen
    EXPECT_EQ(call(lib::scene_library_call_indexed), 1u);
    EXPECT_EQ(elapsed.count(), 3u);
    EXPECT_EQ(start.count(), 1u);
}

TEST_F(FadeMessageTest, OpenWithResetClearsTheStepWordAndNotesTheOpening) {
    auto& open = fake(sym::message_window_open);
    put16(kStepWord, 9);
    put16(kStepWord + 2, 9);
    call(lib::scene_message_open_reset, {kText});
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(open.call().a[0], kText);
    EXPECT_EQ(get16(kStepWord), 0u);
    EXPECT_EQ(get16(kStepWord + 2), 9u);
    EXPECT_EQ(get32(lib::scene_message_opened), 1u);

    call(lib::scene_step_word_set, {0x12345});
    EXPECT_EQ(get16(kStepWord), 0x2345u);
    EXPECT_EQ(get16(kStepWord + 2), 9u);
}

TEST_F(FadeMessageTest, CountingShowsEachValueForItsShareOfFramesThenClearsTheWord) {
    put32(kRecord, 1);
    put32(kRecord + 4, 3);
    put32(kRecord + 8, 9);
    call(lib::scene_value_count_start, {kRecord});
    const uint16_t E = kUntouched;
    const Trace t = trace(lib::scene_value_count_run, 21);
    EXPECT_EQ(t.words, (std::vector<uint16_t>{E, 1, 1, 1, 1, E, E, 2, 2, 2, 2, E, E, 3, 3, 3, 3, E, 0, 0, 0}));
    std::vector<uint32_t> answers(21, 0);
    answers[18] = answers[19] = answers[20] = 1;
    EXPECT_EQ(t.answers, answers);

    // A new start runs again from the beginning with its own values.
    put32(kRecord, 7);
    put32(kRecord + 4, 7);
    put32(kRecord + 8, 1);
    call(lib::scene_value_count_start, {kRecord});
    const Trace again = trace(lib::scene_value_count_run, 6);
    EXPECT_EQ(again.words, (std::vector<uint16_t>{E, 7, 7, E, 0, 0}));
    EXPECT_EQ(again.answers, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
}

TEST_F(FadeMessageTest, CountingOverAnEmptyRangeEndsAtOnce) {
    struct Case {
        int32_t first, last, frames;
        uint32_t hold;
    };
    // last = first - 1 leaves no values to share the frames among; a range
    // of -1 values divides the lowest frame count without trapping.
    for (const Case& k : {Case{5, 4, 100, 0}, Case{0, -1, 9, 0}, Case{0, -2, INT32_MIN, 0x80000000u}}) {
        TearDown();
        SetUp();
        put32(kRecord, static_cast<uint32_t>(k.first));
        put32(kRecord + 4, static_cast<uint32_t>(k.last));
        put32(kRecord + 8, static_cast<uint32_t>(k.frames));
        call(lib::scene_value_count_start, {kRecord});
        EXPECT_EQ(get32(lib::scene_value_count_hold), k.hold) << k.first << ".." << k.last;
        if (k.last == k.first - 1) {
            const Trace t = trace(lib::scene_value_count_run, 2);
            EXPECT_EQ(t.answers, (std::vector<uint32_t>{1, 1})) << k.first;
            EXPECT_EQ(t.words, (std::vector<uint16_t>{0, 0})) << k.first;
        }
    }
}

TEST_F(FadeMessageTest, HoldingKeepsTheValueForItsLimitAndFourMoreCalls) {
    for (int32_t limit : {0, 3}) {
        TearDown();
        SetUp();
        call(lib::scene_value_hold_start, {0x10005, static_cast<uint32_t>(limit)});
        EXPECT_EQ(get16(kStepWord), 5u);
        const int n = limit + 4;
        std::vector<uint32_t> answers;
        for (int i = 0; i < n + 1; i++) {
            answers.push_back(call(lib::scene_value_hold_run));
            if (i < n - 1) {
                EXPECT_EQ(get16(kStepWord), 5u) << limit << " call " << i + 1;
            }
        }
        std::vector<uint32_t> expected(n + 1, 0);
        expected[n - 1] = expected[n] = 1;
        EXPECT_EQ(answers, expected) << limit;
        EXPECT_EQ(get16(kStepWord), 0u);
    }
}

TEST_F(FadeMessageTest, FollowingAdvancesOnlyWhenTheAnsweringWordMatches) {
    std::vector<uint32_t> matches;  // answers of the match test, one per call
    auto& match = fake(sym::game_state_words_equal).does([&](uint8_t*, MipsContext* c) {
        c->r2 = matches.empty() ? 0 : matches.front();
        if (!matches.empty()) matches.erase(matches.begin());
    });
    const uint16_t E = kUntouched;

    // A single value: shown on the first call, over on the call after the
    // match.
    put32(kRecord, 2);
    put32(kRecord + 4, 2);
    call(lib::scene_value_follow_start, {kRecord});
    matches = {0, 0, 1};
    Trace t = trace(lib::scene_value_follow_run, 6);
    EXPECT_EQ(t.words, (std::vector<uint16_t>{2, E, E, E, 0, 0}));
    EXPECT_EQ(t.answers, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(match.count(), 3u);

    // Three values; only an answer of exactly 1 counts as a match.
    put32(kRecord, 1);
    put32(kRecord + 4, 3);
    call(lib::scene_value_follow_start, {kRecord});
    matches = {1, 2, 1, 1};
    t = trace(lib::scene_value_follow_run, 9);
    EXPECT_EQ(t.words, (std::vector<uint16_t>{1, E, 2, E, E, 3, E, 0, 0}));
    EXPECT_EQ(t.answers, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1}));
}

}  // namespace
