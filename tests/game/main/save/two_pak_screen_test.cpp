// The two-pak screen: each side from its accessory probe through the list to
// its loaded file, the problem paths with their questions, the notice without
// a second controller, and the side messages and choice markers.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "screen_fixture.h"

namespace {

using save_screen_test::Entry;
using save_screen_test::kA;
using save_screen_test::kDown;
using save_screen_test::kProbeBytes;

constexpr uint32_t kRoutine = sym::func_8013EFF0_10377C0;

class TwoPakTest : public save_screen_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fake_windows();
        side_message = &fake(sym::pak_side_message);
        mark = &fake(sym::pak_side_choice_mark);
        mark_clear = &fake(sym::pak_side_choice_clear);
        probe = &fake(sym::func_80002BE0_37E0).does([this](uint8_t*, MipsContext* c) {
            auto& q = probes[c->r4 & 1];
            uint32_t r = 0;
            if (!q.empty()) {
                r = q.front();
                q.erase(q.begin());
            }
            c->r2 = r;
        });
        repair = &fake(sym::func_80002D00_3900);
        find = &fake(sym::func_80002DBC_39BC);
        has_saves = &fake(sym::save_file_has_saves);
        // Each pak: slot 0 holds a game, slot 1 is empty.
        header_read->does([this](uint8_t*, MipsContext* c) {
            put_entry(static_cast<uint32_t>(c->r5), 0, Entry{1, 1, 2, 5, 0x40, 0, 0});
            c->r2 = 0;
        });
        put16(sym::pad_record + 32, 1);  // controller 2 answered
    }

    // The side messages shown on one side, in order.
    std::vector<uint32_t> messages(uint32_t side) const {
        std::vector<uint32_t> v;
        for (const auto& c : side_message->calls())
            if (c.a[0] == side) v.push_back(c.a[1]);
        return v;
    }
    uint8_t state(uint32_t side) const { return get8(side ? sym::screen_phase_b : sym::screen_phase); }

    testkit::Fake *side_message, *mark, *mark_clear, *probe, *repair, *find, *has_saves;
    std::vector<uint32_t> probes[2];
};

TEST_F(TwoPakTest, BothSidesLoadTheirFilesAndFinish) {
    call(sym::two_pak_screen_reset);
    EXPECT_EQ(repeat->count(), 2u);
    EXPECT_EQ(repeat->call(1).a[3], 1u);
    EXPECT_EQ(open->call().a[0], sym::two_pak_open_text);

    EXPECT_EQ(frame(kRoutine), 0u);  // probes: both paks ready
    EXPECT_EQ(state(0), 100u);
    EXPECT_EQ(state(1), 100u);
    frame(kRoutine);  // notes found, with saves
    EXPECT_EQ(find->call(1).a[0], 1u);
    EXPECT_EQ(has_saves->call(1).a[0], 2u);
    EXPECT_EQ(state(1), 200u);
    frame(kRoutine);  // lists read
    EXPECT_EQ(header_read->call(0).a[0], 0u);
    EXPECT_EQ(header_read->call(1).a[0], 1u);
    EXPECT_EQ(header_read->call(1).a[1], sym::pak_directory_b);
    EXPECT_EQ(state(0), 201u);
    press(0, kA);
    press(1, kA);
    frame(kRoutine);  // both choose slot 0 and are asked
    EXPECT_EQ(state(0), 202u);
    EXPECT_EQ(state(1), 202u);
    press(0, kA);
    press(1, kA);
    frame(kRoutine);  // first answer: load
    EXPECT_EQ(state(1), 204u);
    frame(kRoutine);
    ASSERT_EQ(load_attributes->count(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(load_attributes->call(1).a, load_attributes->call(1).a + 3),
              (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(state(0), 207u);
    press(0, kA);
    frame(kRoutine);
    EXPECT_EQ(state(0), 254u);  // side 0 waits for side 1
    frame(kRoutine);
    EXPECT_EQ(state(0), 254u);
    press(1, kA);
    EXPECT_EQ(frame(kRoutine), 0u);  // both ready: closing message
    EXPECT_EQ(state(0), 255u);
    EXPECT_EQ(said(), std::vector<uint32_t>{sym::two_pak_close_text});
    EXPECT_EQ(frame(kRoutine), 1u);
    EXPECT_EQ(repeat_reset->count(), 2u);
    const std::vector<uint32_t> side0 = {15, 17, 19, 20, 0};
    const std::vector<uint32_t> side1 = {15, 17, 19, 20, 0};
    EXPECT_EQ(messages(0), side0);
    EXPECT_EQ(messages(1), side1);
}

TEST_F(TwoPakTest, WithoutSecondControllerTheNoticeLeaves) {
    put16(sym::pad_record + 32, 0);
    call(sym::two_pak_screen_reset);
    frame(kRoutine);
    EXPECT_EQ(messages(0).at(0), 21u);
    EXPECT_EQ(state(0), 1u);
    EXPECT_EQ(state(1), 5u);
    EXPECT_EQ(frame(kRoutine), 0u);
    press(0, kA);
    EXPECT_EQ(frame(kRoutine), 0u);
    EXPECT_EQ(frame(kRoutine), 0u);
    EXPECT_EQ(repeat_reset->count(), 2u);
    EXPECT_EQ(frame(kRoutine), 0u);
    EXPECT_EQ(said(), std::vector<uint32_t>{sym::two_pak_close_text});
    EXPECT_EQ(frame(kRoutine), 2u);
    EXPECT_EQ(probe->count(), 0u);
}

TEST_F(TwoPakTest, ProbeResultsLeadToTheirMessages) {
    struct Case {
        std::vector<uint32_t> results;
        uint32_t message;  // 255: none
        uint8_t state;
    };
    const Case cases[] = {
        {{1}, 3, 10},  {{3}, 5, 20},  {{4}, 9, 30},       {{5}, 9, 30},     {{7}, 8, 40},
        {{15}, 7, 40}, {{8}, 255, 0}, {{2, 0}, 255, 100}, {{2, 2}, 255, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.results.size() * 100 + t.results.back());
        TearDown();
        SetUp();
        probes[0] = t.results;
        call(sym::two_pak_screen_reset);
        put8(sym::screen_phase_b, 5);
        frame(kRoutine);
        EXPECT_EQ(state(0), t.state);
        EXPECT_EQ(probe->count(), t.results.size());
        EXPECT_EQ(get8(kProbeBytes), t.results.back());
        if (t.message == 255) {
            EXPECT_TRUE(messages(0).empty());
        } else {
            EXPECT_EQ(messages(0), std::vector<uint32_t>{t.message});
        }
        EXPECT_EQ(list_window->calls().back().a[1], 255u);  // the list stays empty
    }
}

TEST_F(TwoPakTest, RepairQuestionsInitialiseThePakAndProbeAgain) {
    call(sym::two_pak_screen_reset);
    put8(sym::screen_phase_b, 5);
    probes[0] = {4};
    frame(kRoutine);
    press(0, kA);
    frame(kRoutine);  // question 10, marker on row 2
    EXPECT_EQ(state(0), 31u);
    EXPECT_EQ(mark->calls().back().a[1], 2u);
    press(0, 0, kDown);
    frame(kRoutine);  // marker to the second answer
    EXPECT_EQ(mark->calls().back().a[1], 3u);
    press(0, kA);
    frame(kRoutine);  // question 11
    EXPECT_EQ(state(0), 33u);
    press(0, kA, kDown);
    frame(kRoutine);  // second answer: repair
    EXPECT_EQ(repair->count(), 1u);
    EXPECT_EQ(repair->call().a[0], 0u);
    EXPECT_EQ(state(0), 0u);
    EXPECT_EQ(messages(0), (std::vector<uint32_t>{9, 10, 11}));
    EXPECT_EQ(mark_clear->count(), 2u);
}

TEST_F(TwoPakTest, ProblemAnswersEndReadyOrProbeAgain) {
    struct Case {
        uint8_t start, choice;
        uint32_t message;
        uint8_t next;
    };
    const Case cases[] = {
        {11, 0, 2, 12}, {11, 1, 4, 13}, {21, 1, 6, 23}, {34, 0, 2, 35}, {102, 1, 13, 104}, {206, 1, 13, 208},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.start) * 10 + t.choice);
        TearDown();
        SetUp();
        put8(sym::screen_phase, t.start);
        put8(sym::screen_phase_b, 5);
        put8(save_screen_test::kChoiceBytes, t.choice);
        press(0, kA);
        frame(kRoutine);
        EXPECT_EQ(messages(0), std::vector<uint32_t>{t.message});
        EXPECT_EQ(state(0), t.next);
        press(0, kA);
        frame(kRoutine);
        EXPECT_EQ(state(0), t.choice == 0 ? 254u : 0u);
    }
}

TEST_F(TwoPakTest, NoteChecksAndTheFileQuestion) {
    struct Case {
        uint32_t find, saves;
        uint32_t message;
        uint8_t next;
    };
    for (const Case& t : {Case{9, 0, 12, 101}, Case{0, 253, 14, 101}, Case{0, 13, 15, 200}}) {
        TearDown();
        SetUp();
        find->returns(t.find);
        has_saves->returns(t.saves);
        put8(sym::screen_phase, 100);
        put8(sym::screen_phase_b, 5);
        frame(kRoutine);
        EXPECT_EQ(messages(0), std::vector<uint32_t>{t.message});
        EXPECT_EQ(state(0), t.next);
        EXPECT_EQ(has_saves->count(), t.find == 9 ? 0u : 1u);
    }
    // Choosing the empty slot 1 on side 1 says so and reads the list again.
    TearDown();
    SetUp();
    put8(sym::screen_phase, 254);
    put8(sym::screen_phase_b, 200);
    frame(kRoutine);
    press(1, 0, kDown);
    frame(kRoutine);
    EXPECT_EQ(get8(sym::list_cursor_b), 1u);
    press(1, kA);
    frame(kRoutine);
    press(1, kA);
    frame(kRoutine);
    EXPECT_EQ(state(1), 203u);
    press(1, kA);
    frame(kRoutine);
    EXPECT_EQ(state(1), 200u);
    EXPECT_EQ(messages(1), (std::vector<uint32_t>{17, 16, 15}));
    EXPECT_EQ(load_attributes->count(), 0u);
    EXPECT_EQ(state(0), 254u);
}

TEST_F(TwoPakTest, FailedLoadAsksTheQuestion) {
    put8(sym::screen_phase, 204);
    put8(sym::screen_phase_b, 5);
    load_attributes->returns(14);
    frame(kRoutine);
    EXPECT_EQ(messages(0), std::vector<uint32_t>{18});
    EXPECT_EQ(state(0), 205u);
    press(0, kA);
    frame(kRoutine);
    EXPECT_EQ(state(0), 206u);
}

TEST_F(TwoPakTest, ScrollHoldsBothSides) {
    put8(sym::screen_phase, 201);
    put8(sym::screen_phase_b, 201);
    put8(sym::list_row_a, 1);
    put8(sym::list_cursor_a, 1);
    press(0, 0, kDown);
    press(1, kA);
    frame(kRoutine);  // side 0 starts a scroll: side 1 does not run
    EXPECT_EQ(get8(sym::list_busy_a), 1u);
    EXPECT_EQ(state(1), 201u);
    scroll_step->returns(0);
    press(1, kA);
    frame(kRoutine);
    EXPECT_EQ(rows_dim->call().a[0], 0u);
    EXPECT_EQ(state(1), 201u);
}

TEST_F(TwoPakTest, SideMessagesAndMarkers) {
    TearDown();
    GameTest::SetUp();
    load_registered_functions();
    auto& compose = fake(sym::text_slot_compose).records_stack(2);
    // Side 1's layout: slots 20-23 at x 170, y 170 + 12 k.
    for (uint32_t k = 0; k < 4; k++)
        put_bytes(sym::pak_side_layout + 12 + 3 * k, {uint8_t(20 + k), 170, uint8_t(170 + 12 * k)});
    for (uint32_t k = 0; k < 4; k++) put32(sym::pak_side_message_lines + 16 * 7 + 4 * k, 0x80320000 + k);
    call(sym::pak_side_message, {1, 7});
    ASSERT_EQ(compose.count(), 4u);
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(compose.call(k).a[0], 20 + k);
        EXPECT_EQ(compose.call(k).a[2], 170 + 12 * k);
        EXPECT_EQ(compose.call(k).a[3], sym::pak_side_line_formats + 8 * k);
        EXPECT_EQ(compose.call(k).stack, (std::vector<uint32_t>{4, 0x80320000 + k}));
    }
    call(sym::pak_side_choice_mark, {0, 2});
    EXPECT_EQ(compose.call(4).a[0], 15u);
    EXPECT_EQ(compose.call(4).a[1], 34u);
    EXPECT_EQ(compose.call(4).a[2], 193u);
    EXPECT_EQ(compose.call(4).a[3], sym::pak_side_mark_format_a);
    call(sym::pak_side_choice_mark, {1, 1});
    EXPECT_EQ(compose.call(5).a[0], 19u);
    EXPECT_EQ(compose.call(5).a[1], 168u);
    EXPECT_EQ(compose.call(5).a[2], 180u);
    call(sym::pak_side_choice_clear, {1});
    EXPECT_EQ(compose.call(6).a[0], 19u);
    EXPECT_EQ(compose.call(6).a[3], sym::pak_side_mark_clear_b);
}

}  // namespace
