// The technique branch: the categories' choice of list, the page count and
// the paging of a list, taking a row, the sequence menu, the ready-made
// sequences and the categories of a sequence being built.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "command_handler_fixture.h"

namespace {

using namespace command_test;
namespace s = sym::battle;

constexpr uint32_t kText = 0x80350000;

class CommandListsTest : public CommandHandlerTest {
protected:
    void SetUp() override {
        CommandHandlerTest::SetUp();
        entries_ = 12;
        // A list preset stores the list's entries and the rows of its page.
        for (uint32_t f : {s::menu_preset_list_a, s::menu_preset_list_b, s::menu_preset_list_c}) {
            fk(f).does([this](uint8_t*, MipsContext*) {
                put8(kProc + cm::kListEntries, entries_);
                put8(kProc + cm::kNewRows, rows_of_page(static_cast<int8_t>(get8(kProc + cm::kPage))));
            });
        }
        fk(s::menu_page_row_count).does([this](uint8_t*, MipsContext* c) {
            c->r2 = rows_of_page(static_cast<int8_t>(get8(kProc + cm::kPage)));
        });
    }
    // Rows of a page of the list: five to a page.
    uint8_t rows_of_page(int page) const {
        const int left = static_cast<int>(entries_) - 5 * (page - 1);
        if (page < 1 || left <= 0) return 0;
        return static_cast<uint8_t>(left < 5 ? left : 5);
    }
    // A frame that ends the slide: the new panel becomes the one on screen.
    void settle(uint32_t handler) {
        frame(handler);
        put8(kProc + cm::kRows, get8(kProc + cm::kNewRows));
    }
    uint8_t entries_ = 12;
};

TEST_F(CommandListsTest, CategoryChoosesTheListByRecordsAndCursor) {
    struct Case {
        bool flag38, other;
        int32_t cursor;
        uint32_t preset;
        uint32_t mode;
    };
    const Case cases[] = {
        {true, true, 2, s::menu_preset_list_c, 0},
        {false, true, 0, s::menu_preset_list_b, 0},
        {false, true, 1, s::menu_preset_list_c, 0},
        {false, true, 2, 0, 0},
        {false, false, 0, s::menu_preset_list_a, 0},
        {false, false, 1, s::menu_preset_list_b, 0},
        {false, false, 2, s::menu_preset_two_rows_no_text, 1},
        {false, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag38 << c.other << " cursor " << c.cursor);
        fresh();
        slide_frames_ = 5;
        put8(s::battle_menu_choice_mode, 2);
        fk(s::menu_own_flag38_test).returns(c.flag38 ? 1 : 0);
        fk(s::menu_other_state_test).returns(c.other ? 1 : 0);
        set8(cm::kCursor, c.cursor);
        press(0, cm::kButtonA);
        frame(s::battle_command_category_select);
        for (uint32_t p :
             {s::menu_preset_list_a, s::menu_preset_list_b, s::menu_preset_list_c, s::menu_preset_two_rows_no_text}) {
            EXPECT_EQ(count(p), p == c.preset ? 1u : 0u);
        }
        EXPECT_EQ(get8(s::battle_menu_choice_mode), c.mode);
        EXPECT_EQ(s8(cm::kSlide), -1);
        EXPECT_EQ(s8(cm::kPage), 1);
        EXPECT_EQ(fk(sym::sound_play).call().a[0], 768u);
        EXPECT_EQ(mark_mode(), 0);
    }
}

TEST_F(CommandListsTest, PageCountOfAList) {
    const struct {
        uint8_t entries;
        int8_t pages;
    } cases[] = {{12, 3}, {0, 1}, {1, 1}, {5, 1}, {6, 2}, {45, 9}, {255, 51}};
    for (const auto& c : cases) {
        fresh();
        entries_ = c.entries;
        press(cm::kDirRight);
        frame(s::battle_command_category_select);
        EXPECT_EQ(s8(cm::kPages), c.pages) << int(c.entries) << " entries";
    }
}

TEST_F(CommandListsTest, CategorySlideEndsInTheListOrTheSequenceMenu) {
    // Into a list: text rows come in, the category cursor is kept and the
    // list's cursor goes to the middle row.
    const struct { int32_t rows, cursor; } cases[] = {{5, 2}, {4, 2}, {2, 1}, {1, 0}};
    for (const auto& c : cases) {
        fresh();
        set8(cm::kSlide, -1);
        set8(cm::kCursor, 1);
        set8(cm::kNewRows, c.rows);
        frame(s::battle_command_category_select);
        EXPECT_EQ(text_flags(), 2u);
        EXPECT_EQ(went(), s::battle_command_list_select);
        EXPECT_EQ(s8(cm::kCategoryCursor), 1);
        EXPECT_EQ(s8(cm::kCursor), c.cursor) << c.rows << " rows";
    }

    fresh();
    set8(cm::kSlide, -1);
    set8(cm::kCursor, 2);
    frame(s::battle_command_category_select);
    EXPECT_EQ(text_flags(), 0u);
    EXPECT_EQ(went(), s::battle_command_sequence_menu_select);
    EXPECT_EQ(s8(cm::kCategoryCursor), 2);
    EXPECT_EQ(s8(cm::kCursor), 0);

    // Back: the pair is built again and comes in.
    fresh();
    press(cm::kDirLeft, cm::kButtonA);
    frame(s::battle_command_category_select);
    EXPECT_EQ(count(s::menu_preset_top_pair), 1u);
    EXPECT_EQ(count(s::menu_preset_list_a), 0u);
    EXPECT_EQ(text_flags(), 0u);
    EXPECT_EQ(went(), s::battle_command_top_select);
}

TEST_F(CommandListsTest, CursorStepFrameReadsNothingElse) {
    for (uint32_t h :
         {s::battle_command_category_select, s::battle_command_list_select, s::battle_command_sequence_menu_select,
          s::battle_command_sequence_list_select, s::battle_command_sequence_category_select}) {
        fresh();
        fk(s::menu_cursor_step).returns(1);
        fk(s::menu_cursor_step_enabled).returns(1);
        put8(kProc + cm::kRows, 5);
        put8(s::battle_menu_forced_phase, 1);
        press(cm::kDirLeft | cm::kDirRight, cm::kButtonA | cm::kButtonB);
        frame(h);
        EXPECT_EQ(count(sym::sound_play), 0u);
        EXPECT_EQ(count(s::menu_marks_show), 0u);
        EXPECT_EQ(s8(cm::kSlide), 0);
        EXPECT_EQ(went(), 0u);
        EXPECT_EQ(get8(s::battle_menu_forced_phase), 1);
    }
}

// A list of 12 entries: pages of 5, 5 and 2 rows; stick right on the last
// page does nothing; back from page 1 restores the category cursor.
TEST_F(CommandListsTest, TwelveEntriesPageFiveFiveTwo) {
    press(cm::kDirRight);
    settle(s::battle_command_category_select);  // category 0, list A
    ASSERT_EQ(went(), s::battle_command_list_select);
    EXPECT_EQ(s8(cm::kPages), 3);
    EXPECT_EQ(s8(cm::kRows), 5);

    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        set8(cm::kSlide, 0);
        const size_t builds = count(s::menu_panel_build);
        press(cm::kDirRight);
        settle(s::battle_command_list_select);
        EXPECT_EQ(s8(cm::kPage), page);
        ASSERT_EQ(count(s::menu_panel_build), builds + 1);
        const auto& build = fk(s::menu_panel_build).calls().back();
        EXPECT_EQ(build.a[2], 0u);  // no labels
        EXPECT_EQ(build.a[3], 1u);  // bar-kind index 1
        EXPECT_EQ(build.stack[0], 2u);
        EXPECT_EQ(text_flags(), 3u);
        EXPECT_EQ(s8(cm::kRows), page == 2 ? 5 : 2);
        EXPECT_EQ(s8(cm::kCursor), page == 2 ? 2 : 1);
    }

    const size_t sounds = count(sym::sound_play);
    press(cm::kDirRight);
    frame(s::battle_command_list_select);
    EXPECT_EQ(s8(cm::kPage), 3);
    EXPECT_EQ(s8(cm::kSlide), 0);
    EXPECT_EQ(count(sym::sound_play), sounds);
    EXPECT_EQ(mark_mode(), 1);

    press(cm::kDirLeft);
    settle(s::battle_command_list_select);
    EXPECT_EQ(s8(cm::kPage), 2);
    EXPECT_EQ(s8(cm::kRows), 5);
    EXPECT_EQ(s8(cm::kCursor), 2);
    EXPECT_EQ(text_flags(), 3u);

    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        put8(s::battle_menu_choice_mode, static_cast<uint8_t>(mode));
        set8(cm::kPage, 1);
        set8(cm::kCategoryCursor, 1);
        press(cm::kDirLeft);
        frame(s::battle_command_list_select);
        EXPECT_EQ(s8(cm::kPage), 0);
        EXPECT_EQ(count(s::menu_preset_by_state), 1u);
        EXPECT_EQ(count(s::menu_preset_extra_row), mode == 0 ? 0u : 1u);
        EXPECT_EQ(text_flags(), 1u);
        EXPECT_EQ(s8(cm::kCursor), 1);
        EXPECT_EQ(went(), mode == 0 ? s::battle_command_category_select : s::battle_command_sequence_category_select);
    }
}

// A list of 0 entries still has one page, with no rows: A takes nothing and
// stick right does nothing.
TEST_F(CommandListsTest, EmptyListHasOnePageWithNoRows) {
    entries_ = 0;
    press(0, cm::kButtonA);
    settle(s::battle_command_category_select);
    EXPECT_EQ(s8(cm::kPages), 1);
    EXPECT_EQ(s8(cm::kRows), 0);
    EXPECT_EQ(s8(cm::kCursor), 0);

    const size_t sounds = count(sym::sound_play);
    press(cm::kDirRight, cm::kButtonA);
    frame(s::battle_command_list_select);
    EXPECT_EQ(count(sym::sound_play), sounds);
    EXPECT_EQ(count(sym::text_slot_compose), 0u);
    EXPECT_EQ(went(), s::battle_command_list_select);
    EXPECT_EQ(mark_mode(), 1);
}

TEST_F(CommandListsTest, TakingAListRowComposesItsTextAndHandsOver) {
    for (uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        fresh();
        put8(s::battle_menu_choice_mode, static_cast<uint8_t>(mode));
        set8(cm::kRows, 3);
        set8(cm::kCursor, 2);
        put16(kProc + cm::kFrames, 40);
        const uint32_t row = s::menu_rows_prev + 2 * cm::menu_row::size;
        put16(row + cm::menu_row::x, 120);
        put16(row + cm::menu_row::y, 140);
        put32(row + cm::menu_row::text, kText);
        press(0, cm::kButtonA);
        frame(s::battle_command_list_select);
        EXPECT_EQ(fk(sym::sound_play).call().a[0], 260u);
        EXPECT_EQ(get16(kProc + cm::kFrames), 0);
        auto& text = fk(sym::text_slot_compose);
        ASSERT_EQ(text.count(), 1u);
        EXPECT_EQ(text.call().a[0], 2u);
        EXPECT_EQ(text.call().a[1], 1120u);
        EXPECT_EQ(text.call().a[2], 140u);
        EXPECT_EQ(text.call().a[3], s::battle_list_row_taken_format);
        EXPECT_EQ(text.call().stack, (std::vector<uint32_t>{8, 4, kText}));
        EXPECT_EQ(went(), mode == 0 ? s::battle_command_technique_take : s::battle_command_sequence_pick);
        EXPECT_EQ(count(s::menu_marks_show), 0u);
    }

    // Stick left with A: the back slide wins and nothing is taken.
    fresh();
    set8(cm::kRows, 3);
    set8(cm::kPage, 2);
    slide_frames_ = 5;
    press(cm::kDirLeft, cm::kButtonA);
    frame(s::battle_command_list_select);
    EXPECT_EQ(count(sym::text_slot_compose), 0u);
    EXPECT_EQ(s8(cm::kSlide), 1);
    EXPECT_EQ(s8(cm::kPage), 1);
    EXPECT_EQ(count(s::menu_panel_build), 1u);
}

TEST_F(CommandListsTest, SequenceMenuBack) {
    put8(s::battle_menu_forced_phase, 1);
    slide_frames_ = 2;
    press(0, cm::kButtonB);
    frame(s::battle_command_sequence_menu_select);
    EXPECT_EQ(get8(s::battle_menu_forced_phase), 0);
    EXPECT_EQ(count(s::menu_preset_by_state), 1u);
    EXPECT_EQ(mark_mode(), 0);
    // Every frame of the slide: the categories' third row and list mode 0.
    for (int i = 0; i < 2; i++) {
        set8(cm::kCursor, 0);
        put8(s::battle_menu_choice_mode, 1);
        frame(s::battle_command_sequence_menu_select);
        EXPECT_EQ(s8(cm::kCursor), 2);
        EXPECT_EQ(get8(s::battle_menu_choice_mode), 0);
        EXPECT_EQ(text_flags(), 0u);
    }
    EXPECT_EQ(went(), s::battle_command_category_select);
}

TEST_F(CommandListsTest, SequenceMenuRowsStartBuildingOrShowReadyMadeOnes) {
    // Row 0: building starts with no picks; the categories of a sequence.
    put8(s::battle_choice_three_lines, 4);
    set8(cm::kCursor, 0);
    set8(cm::kPage, 3);
    press(cm::kDirRight);
    frame(s::battle_command_sequence_menu_select);
    EXPECT_EQ(get8(s::battle_choice_three_lines), 0);
    EXPECT_EQ(get8(s::battle_menu_forced_phase), 1);
    EXPECT_EQ(count(s::menu_preset_extra_row), 1u);
    EXPECT_EQ(s8(cm::kPage), 0);
    EXPECT_EQ(text_flags(), 0u);
    EXPECT_EQ(went(), s::battle_command_sequence_category_select);
    EXPECT_EQ(s8(cm::kCursor), 0);

    // Row 1: five sequence rows built directly; the list with row 2 under the cursor.
    fresh();
    set8(cm::kCursor, 1);
    press(0, cm::kButtonA);
    frame(s::battle_command_sequence_menu_select);
    auto& build = fk(s::menu_panel_build);
    ASSERT_EQ(build.count(), 1u);
    EXPECT_EQ(build.call().a[2], 0u);
    EXPECT_EQ(build.call().a[3], 1u);
    EXPECT_EQ(build.call().stack[0], 3u);
    EXPECT_EQ(s8(cm::kNewRows), 5);
    EXPECT_EQ(get8(s::battle_menu_forced_phase), 0);
    EXPECT_EQ(text_flags(), 2u);
    EXPECT_EQ(s8(cm::kPages), 1);
    EXPECT_EQ(s8(cm::kPage), 1);
    EXPECT_EQ(s8(cm::kCursor), 2);
    EXPECT_EQ(went(), s::battle_command_sequence_list_select);
}

TEST_F(CommandListsTest, ReadyMadeSequencesTakeOrGoBack) {
    set8(cm::kRows, 5);
    set8(cm::kCursor, 4);
    put32(s::menu_rows_prev + 4 * cm::menu_row::size + cm::menu_row::text, kText);
    press(cm::kDirRight, cm::kButtonA);
    frame(s::battle_command_sequence_list_select);
    auto& text = fk(sym::text_slot_compose);
    ASSERT_EQ(text.count(), 1u);
    EXPECT_EQ(text.call().a[0], 4u);
    EXPECT_EQ(text.call().a[3], s::battle_sequence_row_taken_format);
    EXPECT_EQ(text.call().stack[2], kText);
    EXPECT_EQ(fk(sym::sound_play).call().a[0], 260u);
    EXPECT_EQ(went(), s::battle_command_sequence_take);

    // Stick right alone is not read.
    fresh();
    set8(cm::kRows, 5);
    press(cm::kDirRight);
    frame(s::battle_command_sequence_list_select);
    EXPECT_EQ(count(sym::sound_play), 0u);
    EXPECT_EQ(mark_mode(), 1);

    // Back: the sequence menu, with its second row under the cursor.
    fresh();
    slide_frames_ = 2;
    set8(cm::kCursor, 4);
    press(cm::kDirLeft);
    frame(s::battle_command_sequence_list_select);
    EXPECT_EQ(count(s::menu_preset_two_rows_no_text), 1u);
    EXPECT_EQ(text_flags(), 1u);
    EXPECT_EQ(s8(cm::kCursor), 1);
    EXPECT_EQ(went(), 0u);
    frame(s::battle_command_sequence_list_select);
    EXPECT_EQ(went(), s::battle_command_sequence_menu_select);
}

TEST_F(CommandListsTest, SequenceCategoriesUnderWayHaveNoWayBack) {
    put8(s::battle_menu_choice_mode, 2);
    set8(cm::kCursor, 1);
    press(cm::kDirLeft, cm::kButtonB | cm::kButtonA);
    frame(s::battle_command_sequence_category_select);
    EXPECT_EQ(s8(cm::kSlide), 0);
    EXPECT_EQ(count(sym::sound_play), 0u);
    EXPECT_EQ(count(s::menu_preset_list_b), 0u);
    EXPECT_EQ(mark_mode(), -1);

    // A on row 2 repeats the sequence at once; stick right there does nothing.
    set8(cm::kCursor, 2);
    press(cm::kDirRight);
    frame(s::battle_command_sequence_category_select);
    EXPECT_EQ(went(), 0u);
    EXPECT_EQ(count(sym::sound_play), 0u);
    const size_t marks = count(s::menu_marks_show);
    press(0, cm::kButtonA);
    frame(s::battle_command_sequence_category_select);
    EXPECT_EQ(went(), s::battle_command_sequence_repeat);
    EXPECT_EQ(count(s::menu_marks_show), marks);
}

TEST_F(CommandListsTest, SequenceCategoriesOpenTheirListsOrGoBack) {
    for (int32_t row : {0, 1}) {
        SCOPED_TRACE(row);
        fresh();
        put8(s::battle_menu_choice_mode, 1);
        entries_ = 7;
        set8(cm::kCursor, row);
        press(0, cm::kButtonA);
        settle(s::battle_command_sequence_category_select);
        EXPECT_EQ(count(row == 0 ? s::menu_preset_list_a : s::menu_preset_list_b), 1u);
        EXPECT_EQ(s8(cm::kPage), 1);
        EXPECT_EQ(s8(cm::kPages), 2);
        EXPECT_EQ(text_flags(), 2u);
        EXPECT_EQ(s8(cm::kCategoryCursor), row);
        EXPECT_EQ(s8(cm::kCursor), 2);
        EXPECT_EQ(went(), s::battle_command_list_select);
    }

    fresh();
    put8(s::battle_menu_choice_mode, 1);
    slide_frames_ = 2;
    set8(cm::kCursor, 2);
    press(cm::kDirLeft);
    frame(s::battle_command_sequence_category_select);
    EXPECT_EQ(count(s::menu_preset_two_rows_no_text), 1u);
    EXPECT_EQ(mark_mode(), 0);
    EXPECT_EQ(s8(cm::kCursor), 0);
    frame(s::battle_command_sequence_category_select);
    EXPECT_EQ(text_flags(), 0u);
    EXPECT_EQ(went(), s::battle_command_sequence_menu_select);
}

}  // namespace
