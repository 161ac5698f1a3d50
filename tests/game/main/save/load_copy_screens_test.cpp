// The load screens and the copy screen through their phases, the entry
// checks under the cursor and the scan for saves made by the battle overlay.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen_fixture.h"

namespace {

using save_screen_test::Entry;
using save_screen_test::kA;
using save_screen_test::kDown;
using save_screen_test::kStart;

class LoadCopyTest : public save_screen_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fake_windows();
        // Each pak's directory: slot 0 empty, slots 1 and 2 hold games.
        header_read->does([this](uint8_t*, MipsContext* c) {
            const uint32_t dir = static_cast<uint32_t>(c->r5);
            put_entry(dir, 1, Entry{1, 1, 2, 5, 0x40, 0, 0});
            put_entry(dir, 2, Entry{1, 1, 3, 6, 0x80, 0, 1});
            c->r2 = 0;
        });
    }

    // Runs frames until the screen answers non-zero (at most n frames).
    uint32_t run_out(uint32_t routine, int n = 4) {
        for (int i = 0; i < n; i++) {
            const uint32_t r = frame(routine);
            if (r != 0) return r;
        }
        return 0;
    }
};

struct LoadCase {
    const char* name;
    uint16_t answer;  // to the question on the chosen game
    uint32_t load_status;
    uint32_t result;
    std::vector<uint32_t> said;
};

TEST_F(LoadCopyTest, LoadScreenLoadsTheChosenGame) {
    const LoadCase cases[] = {
        {"loaded", 0, 0, 1, {sym::load_confirm_text, sym::load_done_text}},
        {"checksum mismatch", 0, 14, 2, {sym::load_confirm_text, sym::load_failed_text}},
        {"declined", 2, 0, 2, {sym::load_confirm_text}},
    };
    for (const LoadCase& t : cases) {
        SCOPED_TRACE(t.name);
        TearDown();
        SetUp();
        slot_load->returns(t.load_status);
        call(sym::load_screen_a_reset);
        EXPECT_EQ(open->call().a[0], sym::load_a_open_text);
        EXPECT_EQ(frame(sym::func_8013E850_1037020), 0u);  // reads pak 1
        EXPECT_EQ(header_read->call().a[0], 0u);
        press(0, 0, kDown);
        frame(sym::func_8013E850_1037020);
        press(0, kStart);
        frame(sym::func_8013E850_1037020);
        EXPECT_EQ(get8(sym::screen_phase), 3u);
        set_choice(t.answer);
        EXPECT_EQ(run_out(sym::func_8013E850_1037020), t.result);
        EXPECT_EQ(said(), t.said);
        EXPECT_EQ(slot_load->count(), t.answer == 0 ? 1u : 0u);
        if (t.answer == 0) {
            EXPECT_EQ(slot_load->call().a[0], 0u);
            EXPECT_EQ(slot_load->call().a[1], 1u);
        }
        EXPECT_EQ(repeat_reset->count(), 1u);
    }
}

TEST_F(LoadCopyTest, ChoosingAnEmptySlotOnlySaysSo) {
    call(sym::load_screen_b_reset);
    EXPECT_EQ(open->call().a[0], sym::load_b_open_text);
    frame(sym::func_801403F8_1038BC8);
    press(0, kA);
    EXPECT_EQ(frame(sym::func_801403F8_1038BC8), 0u);
    EXPECT_EQ(get8(sym::screen_phase), 2u);
    EXPECT_EQ(said(), std::vector<uint32_t>{sym::load_empty_slot_text});
    EXPECT_EQ(call(sym::cursor_entry_load), 1u);
    EXPECT_EQ(slot_load->count(), 0u);
}

TEST_F(LoadCopyTest, AnswersAtTheOpeningMessage) {
    // Load screen A: answer 1 waits without reading.
    call(sym::load_screen_a_reset);
    set_choice(1);
    frame(sym::func_8013E850_1037020);
    EXPECT_EQ(header_read->count(), 0u);
    EXPECT_EQ(get8(sym::screen_phase), 0u);
    // Load screen B reads on every frame until an answer it knows.
    call(sym::load_screen_b_reset);
    set_choice(3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(frame(sym::func_801403F8_1038BC8), 0u);
    EXPECT_EQ(header_read->count(), 3u);
    EXPECT_EQ(get8(sym::screen_phase), 0u);
    // Answer 1 accepts at once, without a load.
    set_choice(1);
    EXPECT_EQ(run_out(sym::func_801403F8_1038BC8), 1u);
    EXPECT_EQ(slot_load->count(), 0u);
}

TEST_F(LoadCopyTest, CursorEntryOnTheChosenPak) {
    put_entry(sym::pak_directory_b, 3, Entry{1, 1, 0, 0, 0, 0, 0});
    put8(sym::list_cursor_a, 3);
    slot_load->returns(13);
    struct Case {
        uint8_t pak;
        uint32_t empty, load;
    };
    for (const Case& t : {Case{2, 0, 13}, Case{1, 1, 1}, Case{0, 1, 1}, Case{3, 1, 1}}) {
        put8(sym::pak_select, t.pak);
        EXPECT_EQ(call(sym::cursor_entry_empty), t.empty) << int(t.pak);
        EXPECT_EQ(call(sym::cursor_entry_load), t.load) << int(t.pak);
    }
    ASSERT_EQ(slot_load->count(), 1u);
    EXPECT_EQ(slot_load->call().a[0], 1u);
    EXPECT_EQ(slot_load->call().a[1], 3u);
}

TEST_F(LoadCopyTest, CopyWithinPakOne) {
    put16(sym::pad_record + 32, 1);  // controller 2 answered
    call(sym::copy_screen_reset);
    EXPECT_EQ(get8(sym::pak_directory_c), 3u);
    EXPECT_EQ(get8(sym::pak_directory_c + 8), 4u);
    EXPECT_EQ(open->call().a[0], sym::copy_open_text);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(said(), std::vector<uint32_t>{sym::copy_two_pads_text});
    set_choice(1);
    frame(sym::func_801406A4_1038E74);
    ASSERT_EQ(header_read->count(), 2u);
    EXPECT_EQ(header_read->call(1).a[0], 1u);
    EXPECT_EQ(get8(sym::pak_select), 0u);
    EXPECT_EQ(get8(sym::copy_target_pak), 0u);
    frame(sym::func_801406A4_1038E74);  // both lists show pak 1
    const size_t n = list_window->count();
    EXPECT_EQ(list_window->call(n - 2).a[2], sym::pak_directory_a);
    EXPECT_EQ(list_window->call(n - 1).a[2], sym::pak_directory_a);
    const auto& route = compose->calls().back();
    EXPECT_EQ(route.a[0], 11u);
    EXPECT_EQ(route.a[3], sym::copy_route_formats);
    EXPECT_EQ(std::vector<uint32_t>(route.stack.begin(), route.stack.begin() + 4), (std::vector<uint32_t>{1, 0, 1, 0}));
    press(0, 0, kDown);
    frame(sym::func_801406A4_1038E74);  // source slot 1
    press(0, kA);
    frame(sym::func_801406A4_1038E74);
    press(0, kA);
    frame(sym::func_801406A4_1038E74);  // target slot 0
    EXPECT_EQ(get8(sym::screen_phase), 7u);
    EXPECT_EQ(run_out(sym::func_801406A4_1038E74), 1u);
    ASSERT_EQ(slot_copy->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(slot_copy->call().a, slot_copy->call().a + 4), (std::vector<uint32_t>{1, 1, 1, 0}));
    EXPECT_EQ(header_read->calls().back().a[0], 0u);
    ASSERT_EQ(rows_draw->count(), 1u);
    EXPECT_EQ(rows_draw->call().a[2], sym::pak_directory_a);
    EXPECT_EQ(said().back(), sym::copy_done_text);
    EXPECT_EQ(repeat_reset->count(), 0u);  // left to the caller
}

TEST_F(LoadCopyTest, CopyBetweenPaksChosenFromTheChooser) {
    call(sym::copy_screen_reset);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(said(), std::vector<uint32_t>{sym::copy_one_pad_text});
    set_choice(3);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(get8(sym::screen_phase), 2u);
    EXPECT_EQ(list_window->calls().back().a[2], sym::pak_directory_c);
    EXPECT_EQ(window->calls().back().a[0], 9u);
    EXPECT_EQ(window->calls().back().a[1], sym::copy_prompt_key_paks);
    press(0, 0, kDown);
    frame(sym::func_801406A4_1038E74);
    press(0, kA);
    frame(sym::func_801406A4_1038E74);  // source: pak 2
    EXPECT_EQ(get8(sym::pak_select), 1u);
    press(0, kA);
    frame(sym::func_801406A4_1038E74);  // target: pak 1
    EXPECT_EQ(get8(sym::copy_target_pak), 0u);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(compose->calls().back().a[3], sym::copy_route_formats + 0x3C * 2);
    const size_t n = list_window->count();
    EXPECT_EQ(list_window->call(n - 2).a[2], sym::pak_directory_b);
    EXPECT_EQ(list_window->call(n - 1).a[2], sym::pak_directory_a);
    press(0, kA);
    frame(sym::func_801406A4_1038E74);
    press(0, kA);
    frame(sym::func_801406A4_1038E74);
    slot_copy->returns(14);
    frame(sym::func_801406A4_1038E74);
    ASSERT_EQ(slot_copy->count(), 1u);
    EXPECT_EQ(slot_copy->call().a[0], 2u);
    EXPECT_EQ(slot_copy->call().a[1], 1u);
    EXPECT_EQ(said().back(), sym::copy_failed_text);
    EXPECT_EQ(rows_draw->count(), 0u);
    // Another answer at the end starts the copy over.
    set_choice_b(1);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(get8(sym::screen_phase), 0u);
}

TEST_F(LoadCopyTest, CopyLeavesOnAnswerZeroAndCancelsOnTheSecondAnswer) {
    call(sym::copy_screen_reset);
    frame(sym::func_801406A4_1038E74);
    set_choice(0);
    EXPECT_EQ(run_out(sym::func_801406A4_1038E74), 1u);
    EXPECT_EQ(said().back(), sym::copy_leave_text);
    EXPECT_EQ(slot_copy->count(), 0u);

    put8(sym::screen_phase, 7);
    set_choice_b(2);
    frame(sym::func_801406A4_1038E74);
    EXPECT_EQ(said().back(), sym::copy_cancelled_text);
    EXPECT_EQ(slot_copy->count(), 0u);
}

TEST_F(LoadCopyTest, BattleSavesByDifficulty) {
    struct Case {
        std::vector<Entry> entries;
        uint32_t read_status, flags;
    };
    const Case cases[] = {
        {{{1, 1, 255, 0, 0, 0, 1}, {1, 1, 255, 0, 0, 0, 2}}, 0, 6},
        {{{1, 1, 255, 0, 0, 0, 0}, {1, 1, 4, 0, 0, 0, 1}, {0, 1, 255, 0, 0, 0, 2}}, 0, 1},
        {{{1, 1, 255, 0, 0, 0, 3}}, 0, 0},
        {{{1, 1, 255, 0, 0, 0, 1}}, 1, 0},
    };
    for (const Case& t : cases) {
        header_read->does([&](uint8_t*, MipsContext* c) {
            for (uint32_t k = 0; k < 4; k++)
                put_entry(sym::pak_directory_c, k, k < t.entries.size() ? t.entries[k] : Entry{});
            c->r2 = t.read_status;
        });
        EXPECT_EQ(call(sym::area255_difficulty_flags), t.flags);
        EXPECT_EQ(header_read->calls().back().a[0], 0u);
        EXPECT_EQ(header_read->calls().back().a[1], sym::pak_directory_c);
    }
}

TEST_F(LoadCopyTest, MessageDoneFollowsTheMessageSystem) {
    call(sym::save_message_open);
    EXPECT_EQ(open->call().a[0], sym::save_message_text);
    EXPECT_EQ(call(sym::save_message_done), 1u);
    idle->returns(0);
    EXPECT_EQ(call(sym::save_message_done), 0u);
}

}  // namespace
