// The scene's pause and continue prompts: START presses on the down edge, the
// text shown while polled, the time limits of scene time and the continue
// prompt's pass counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kHeldButtons = sym::pad_record + 0x02;
constexpr uint16_t kStart = 0x1000;

// One prompt's words, texts, limit and routines.
struct PromptCase {
    const char* name;
    uint32_t active, start_now, start_before, start_time, text_held, text;
    uint64_t limit_us;
    uint32_t init, begin, end, is_active, pressed, timed_out, poll;
};

const PromptCase kPrompts[] = {
    {"pause", ss::pause_word, ss::pause_start_now, ss::pause_start_before, ss::pause_start, ss::scene_pause_text_held,
     ss::scene_pause_text, 10000000, ss::scene_pause_init, ss::scene_pause_begin, ss::scene_pause_end,
     ss::scene_pause_is_active, ss::scene_pause_start_pressed, ss::scene_pause_timed_out, ss::scene_pause_poll},
    {"continue", ss::prompt_active, ss::prompt_start_now, ss::prompt_start_before, ss::prompt_start_time,
     ss::scene_prompt_text_held, ss::scene_prompt_text, 200000000, ss::scene_prompt_init, ss::scene_prompt_begin,
     ss::scene_prompt_end, ss::scene_prompt_is_active, ss::scene_prompt_start_pressed, ss::scene_prompt_timed_out,
     ss::scene_prompt_poll},
};

class ScenePromptTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        compose_ = &fake(sym::text_slot_compose);
        clock_ = &fake(ss::scene_clock_now).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, now_); });
        // The runtime's 64-bit helpers.
        fake(sym::multiply_64).does(testkit::multiply_64_model);
        fake(sym::divide_u64).does(testkit::divide_u64_model);
    }
    void hold_start(bool held) { put16(kHeldButtons, held ? kStart | 0x8000 : 0x8000); }
    uint64_t get64(uint32_t a) const { return (uint64_t{get32(a)} << 32) | get32(a + 4); }

    uint64_t now_ = 0;
    testkit::Fake* compose_ = nullptr;
    testkit::Fake* clock_ = nullptr;
};

TEST_F(ScenePromptTest, BeginEndAndInit) {
    for (const PromptCase& p : kPrompts) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        put32(p.start_now, 1);
        put32(p.start_before, 1);
        now_ = 0x0000000312345678ull;
        call(p.begin);
        EXPECT_EQ(get32(p.active), 1u);
        EXPECT_EQ(get32(p.start_now), 0u);
        EXPECT_EQ(get32(p.start_before), 0u);
        EXPECT_EQ(get64(p.start_time), now_);
        EXPECT_EQ(call(p.is_active), 1u);

        put32(p.start_now, 1);
        call(p.end);
        EXPECT_EQ(get32(p.active), 0u);
        EXPECT_EQ(get64(p.start_time), 0u);
        EXPECT_EQ(get32(p.start_now), 1u) << "ending leaves the START words";
        EXPECT_EQ(call(p.is_active), 0u);

        call(p.begin);
        put32(p.start_now, 1);
        put32(p.start_before, 1);
        call(p.init);
        for (uint32_t a : {p.active, p.start_now, p.start_before, p.start_time, p.start_time + 4}) {
            EXPECT_EQ(get32(a), 0u);
        }
        EXPECT_EQ(compose_->count(), 0u);
    }
}

// START already held at the begin reports a press on the first poll; a held
// button reports once; release and press again reports again. Every poll lays
// out the text by the button's state.
TEST_F(ScenePromptTest, StartPressOnTheDownEdge) {
    const struct {
        bool held;
        uint32_t pressed;
    } polls[] = {{true, 1}, {true, 0}, {true, 0}, {false, 0}, {false, 0}, {true, 1}, {false, 0}};
    for (const PromptCase& p : kPrompts) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        call(p.begin);
        size_t i = 0;
        for (const auto& poll : polls) {
            hold_start(poll.held);
            EXPECT_EQ(call(p.pressed), poll.pressed) << "poll " << i;
            EXPECT_EQ(get32(p.start_now), poll.held ? 1u : 0u);
            ASSERT_EQ(compose_->count(), i + 1);
            const testkit::FakeCall& text = compose_->call(i);
            EXPECT_EQ(text.a[0], 7u);
            EXPECT_EQ(text.a[1], 20u);
            EXPECT_EQ(text.a[2], 40u);
            EXPECT_EQ(text.a[3], poll.held ? p.text_held : p.text) << "poll " << i;
            i++;
        }
    }
}

// An inactive prompt reports nothing, shows no text and leaves its START
// words alone; its poll neither tests the button nor reads the clock.
TEST_F(ScenePromptTest, InactivePromptIsSilent) {
    for (const PromptCase& p : kPrompts) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        put32(p.start_now, 0);
        put32(p.start_before, 7);
        hold_start(true);
        EXPECT_EQ(call(p.pressed), 0u);
        EXPECT_EQ(call(p.poll), 0u);
        EXPECT_EQ(get32(p.start_now), 0u);
        EXPECT_EQ(get32(p.start_before), 7u);
        EXPECT_EQ(compose_->count(), 0u);
        EXPECT_EQ(clock_->count(), 0u);
        if (p.poll == ss::scene_prompt_poll) {
            EXPECT_EQ(get32(ss::prompt_pass_counter), 0u);
        }
    }
}

// The limit in scene time past the start, at 64/3000 microsecond a count:
// reached exactly at the limit, not a count before; elapsed times beyond 32
// bits of microseconds count as reached.
TEST_F(ScenePromptTest, TimeLimit) {
    for (const PromptCase& p : kPrompts) {
        const uint64_t limit_counts = p.limit_us * 3000 / 64;
        const struct {
            uint64_t counts;
            uint32_t timed_out;
        } cases[] = {
            {0, 0},
            {limit_counts - 1, 0},
            {limit_counts, 1},
            {limit_counts + 1, 1},
            {(uint64_t{1} << 32) * 3000 / 64, 1},  // 2^32 microseconds
        };
        for (const auto& c : cases) {
            TearDown();
            SetUp();
            SCOPED_TRACE(std::string(p.name) + " counts " + std::to_string(c.counts));
            now_ = 0x00000001F0000000ull;  // a start that carries into the high word
            call(p.begin);
            now_ += c.counts;
            EXPECT_EQ(call(p.timed_out), c.timed_out);
        }
    }
}

// The press test runs first, so the text is laid out even in the poll that
// the limit ends; a press needs no clock read.
TEST_F(ScenePromptTest, PollTestsThePressThenTheLimit) {
    for (const PromptCase& p : kPrompts) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        const uint64_t limit_counts = p.limit_us * 3000 / 64;
        call(p.begin);
        const size_t begin_reads = clock_->count();
        hold_start(false);
        now_ += limit_counts - 1;
        EXPECT_EQ(call(p.poll), 0u);
        EXPECT_EQ(clock_->count(), begin_reads + 1);

        hold_start(true);
        EXPECT_EQ(call(p.poll), 1u);
        EXPECT_EQ(clock_->count(), begin_reads + 1) << "a press does not read the clock";

        hold_start(true);
        now_ += 1;
        EXPECT_EQ(call(p.poll), 1u) << "START still held, but the limit is reached";
        EXPECT_EQ(compose_->count(), 3u);
        EXPECT_EQ(compose_->call(2).a[3], p.text_held);
    }
}

// Each successful continue poll counts a pass; the count survives begin and
// end and only the prompt's init clears it. A prompt left up past its limit
// keeps reporting and counting.
TEST_F(ScenePromptTest, ContinuePromptCountsPasses) {
    for (int pass = 0; pass < 3; pass++) {
        call(ss::scene_prompt_begin);
        hold_start(false);
        EXPECT_EQ(call(ss::scene_prompt_poll), 0u);
        hold_start(true);
        EXPECT_EQ(call(ss::scene_prompt_poll), 1u);
        call(ss::scene_prompt_end);
    }
    EXPECT_EQ(call(ss::scene_prompt_pass_count), 3u);
    EXPECT_EQ(call(ss::scene_prompt_passes_at_least, {0}), 1u);
    EXPECT_EQ(call(ss::scene_prompt_passes_at_least, {3}), 1u);
    EXPECT_EQ(call(ss::scene_prompt_passes_at_least, {4}), 0u);
    EXPECT_EQ(call(ss::scene_prompt_passes_at_least, {0xFFFFFFFF}), 0u) << "unsigned";

    call(ss::scene_prompt_begin);
    hold_start(false);
    now_ += 200000000ull * 3000 / 64;
    EXPECT_EQ(call(ss::scene_prompt_poll), 1u);
    EXPECT_EQ(call(ss::scene_prompt_poll), 1u);
    EXPECT_EQ(call(ss::scene_prompt_pass_count), 5u);
    EXPECT_EQ(call(ss::scene_prompt_is_active), 1u) << "a pass does not end the prompt";

    // The pause prompt has no counter.
    call(ss::scene_pause_begin);
    hold_start(true);
    EXPECT_EQ(call(ss::scene_pause_poll), 1u);
    EXPECT_EQ(call(ss::scene_prompt_pass_count), 5u);

    call(ss::scene_prompt_init);
    EXPECT_EQ(call(ss::scene_prompt_pass_count), 0u);
}

}  // namespace
