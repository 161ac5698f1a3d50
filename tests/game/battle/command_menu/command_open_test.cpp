// The command menu's opening and first choice: the marks and the pair that
// the opening builds, the pair's choices with closed ones passed over, the
// slides into the window branch and the categories, and the window branch's
// screen with its wait for the files and its close.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/control/battle_control.h"
#include "command_handler_fixture.h"
#include "main/combatant/combatant_record.h"

namespace {

using namespace command_test;
namespace ctl = game::battle::control;
namespace rec = game::combatant;
namespace s = sym::battle;

constexpr uint32_t kFighterA = 0x80310000, kFighterB = 0x80311000;
constexpr uint32_t kChild = 0x80320000;
constexpr uint32_t kFirstObject = 0x80330000;

uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }

class CommandOpenTest : public CommandHandlerTest {};

TEST_F(CommandOpenTest, OpeningBuildsMarksAndPairForTheActingSidesFighter) {
    for (uint32_t side : {0u, 1u}) {
        SCOPED_TRACE(side);
        fresh();
        objects_ = 0;
        put32(ctl::kLivePtr, kFighterA);
        put32(ctl::kOpponentFighterPtr, kFighterB);
        put8(sym::battle_acting_side, static_cast<uint8_t>(side));
        fk(s::battle_actor_faces_axis_strict).returns(1);
        fk(s::menu_pair_open_mask).returns(2);
        frame(s::battle_command_menu_open);

        EXPECT_EQ(fk(s::battle_actor_faces_axis_strict).call().a[0], side == 0 ? kFighterA : kFighterB);
        EXPECT_EQ(get8(kProc + cm::kFacing), 1);
        EXPECT_EQ(get8(kProc + cm::kOpenChoices), 2);
        EXPECT_EQ(count(s::menu_rows_enable_all), 1u);

        // Marks: flags, x, then y, size, two further values, alpha, image, sub-image.
        auto& sprite = fk(sym::ui_sprite_create);
        ASSERT_EQ(sprite.count(), 2u);
        const uint32_t flags[] = {0xE6, 0x66}, xs[] = {133, 156}, further[] = {32, 0};
        for (unsigned i = 0; i < 2; i++) {
            EXPECT_EQ(sprite.call(i).a[2], flags[i]);
            EXPECT_EQ(sprite.call(i).a[3], xs[i]);
            EXPECT_EQ(sprite.call(i).stack, (std::vector<uint32_t>{114, 32, 32, further[i], 0, 255, 544, 21}));
        }
        EXPECT_EQ(count(s::menu_marks_light), 1u);

        // Bars of kind 1 at -70 and 70 (colours 1 and 7), then labels 4 and 3.
        auto& bars = fk(s::menu_bar_create);
        ASSERT_EQ(bars.count(), 2u);
        EXPECT_EQ(bars.call(0).a[2], 1u);
        EXPECT_EQ(bars.call(0).a[3], word(-70));
        EXPECT_EQ(bars.call(1).a[3], 70u);
        EXPECT_EQ(bars.call(0).stack, (std::vector<uint32_t>{0, 1, 7}));
        auto& labels = fk(s::menu_label_create);
        ASSERT_EQ(labels.count(), 2u);
        EXPECT_EQ(labels.call(0).a[2], 4u);
        EXPECT_EQ(labels.call(0).a[3], word(-70));
        EXPECT_EQ(labels.call(1).a[2], 3u);
        EXPECT_EQ(labels.call(1).a[3], 70u);
        EXPECT_EQ(labels.call(1).stack[0], 0u);
        EXPECT_EQ(labels.call(1).stack[1], 1u);

        // Entries 2 and 3 are the bars, 4 and 5 the labels.
        EXPECT_EQ(get32(s::menu_bars), kList + 8);
        EXPECT_EQ(get32(s::menu_labels), kList + 16);
        EXPECT_EQ(get8(kProc + cm::kRows), 2);
        EXPECT_EQ(s8(cm::kSlide), 0);
        EXPECT_EQ(went(), s::battle_command_top_select);
    }
}

// The pair's choices: a closed choice is passed over and the next test made;
// left wins over A; the slide starts in the same frame; marks are lit and
// shown whatever was chosen.
TEST_F(CommandOpenTest, TopPairChoicesPassOverClosedOnes) {
    struct Case {
        const char* name;
        uint32_t dirs, buttons, open;
        int32_t slide;  // +0xA2 after the choice
        uint32_t preset;
        bool withdrawn;
    };
    const Case cases[] = {
        {"left", cm::kDirLeft, 0, 3, 1, s::menu_preset_two_rows, false},
        {"left and A: left wins", cm::kDirLeft, cm::kButtonA, 3, 1, s::menu_preset_two_rows, false},
        {"right", cm::kDirRight, 0, 3, -1, s::menu_preset_by_state, false},
        {"A", 0, cm::kButtonA, 1, -1, s::menu_preset_by_state, false},
        {"left closed, A open", cm::kDirLeft, cm::kButtonA, 1, -1, s::menu_preset_by_state, false},
        {"left and A closed, B", cm::kDirLeft, cm::kButtonA | cm::kButtonB, 0, 0, 0, true},
        {"right closed", cm::kDirRight, 0, 2, 0, 0, false},
        {"nothing", 0, 0, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        slide_frames_ = 5;  // the slide goes on
        put8(kProc + cm::kOpenChoices, static_cast<uint8_t>(c.open));
        press(c.dirs, c.buttons);
        frame(s::battle_command_top_select);
        EXPECT_EQ(s8(cm::kSlide), c.slide);
        EXPECT_EQ(count(sym::sound_play), c.slide != 0 ? 1u : 0u);
        if (c.slide != 0) EXPECT_EQ(fk(sym::sound_play).call().a[0], 768u);
        for (uint32_t p : {s::menu_preset_two_rows, s::menu_preset_by_state}) {
            EXPECT_EQ(count(p), p == c.preset ? 1u : 0u);
        }
        if (c.slide == 1) EXPECT_EQ(s8(cm::kPage), -1);
        EXPECT_EQ(went(), c.withdrawn ? s::battle_command_menu_fade_out : 0u);
        EXPECT_EQ(count(s::menu_marks_light), 1u);
        // Shown (0, 2, 1) at rest; hidden again (0, 2, 0) by a slide's frame.
        auto& vis = fk(sym::object_list_set_visible);
        ASSERT_EQ(vis.count(), c.slide != 0 ? 2u : 1u);
        EXPECT_EQ(vis.call(0).a[3], 1u);
        EXPECT_EQ(vis.call(0).a[2], 2u);
        if (c.slide != 0) EXPECT_EQ(vis.call(1).a[3], 0u);
        EXPECT_EQ(count(s::menu_slide_step), c.slide != 0 ? 1u : 0u);
    }
}

TEST_F(CommandOpenTest, WithdrawingLeavesGaugeTenOrTwenty) {
    for (bool flagged : {true, false}) {
        fresh();
        put32(kOwn + rec::kFlags2, flagged ? 0x80000000u : 0x7FFFFFFFu);
        press(0, cm::kButtonB);
        frame(s::battle_command_top_select);
        EXPECT_EQ(get16(kOwn + 0x44), flagged ? 10 : 20);
        EXPECT_EQ(went(), s::battle_command_menu_fade_out);
    }
}

TEST_F(CommandOpenTest, FullGaugePulsesTheRightBarWithoutAdvancingThePhase) {
    put32(s::menu_bars, kList + 8);
    put32(kList + 12, 0x80340000);
    put8(sym::battle_acting_side, 1);
    fk(s::menu_tier_full_test).returns(1);
    frame(s::battle_command_top_select);
    auto& pulse = fk(sym::object_pulse_palette_colors);
    ASSERT_EQ(pulse.count(), 1u);
    EXPECT_EQ(pulse.call().a[0], 0x80340000u);
    EXPECT_EQ(pulse.call().a[1], 0u);
    EXPECT_EQ(pulse.call().a[2], 1u);
    EXPECT_EQ(pulse.call().a[3], 1u);
    EXPECT_EQ(pulse.call().stack, (std::vector<uint32_t>{27, 7, 27}));
}

// The slide ends: the window rows with the cursor on row 0 and the window
// result cleared, or the categories on their middle row.
TEST_F(CommandOpenTest, SlideEndEntersWindowRowsOrCategoriesOnTheMiddleRow) {
    set8(cm::kSlide, 1);
    set8(cm::kCursor, 3);
    put8(kProc + cm::kWindowResult, 1);
    frame(s::battle_command_top_select);
    EXPECT_EQ(went(), s::battle_command_window_menu_select);
    EXPECT_EQ(s8(cm::kCursor), 0);
    EXPECT_EQ(get8(kProc + cm::kWindowResult), 0);
    EXPECT_EQ(text_flags(), 0u);

    const struct { int32_t rows, cursor; } cases[] = {{3, 1}, {2, 0}, {1, 0}};
    for (const auto& c : cases) {
        fresh();
        set8(cm::kSlide, -1);
        set8(cm::kNewRows, c.rows);
        frame(s::battle_command_top_select);
        EXPECT_EQ(went(), s::battle_command_category_select);
        EXPECT_EQ(s8(cm::kCursor), c.cursor) << c.rows << " rows";
    }

    // While the slide runs nothing is read and nothing is installed.
    fresh();
    slide_frames_ = 3;
    set8(cm::kSlide, -1);
    press(0, cm::kButtonB);
    frame(s::battle_command_top_select);
    EXPECT_EQ(went(), 0u);
    EXPECT_EQ(count(s::menu_marks_light), 0u);
}

TEST_F(CommandOpenTest, WindowRowsGoBackOrStartTheWindowScreen) {
    // Right or B: back to the pair, built again.
    for (auto [dirs, buttons] : {std::pair<uint32_t, uint32_t>{cm::kDirRight, 0}, {0, cm::kButtonB}}) {
        fresh();
        put32(kProc + cm::kFirstObject, kFirstObject);
        slide_frames_ = 2;
        press(dirs, buttons);
        frame(s::battle_command_window_menu_select);
        EXPECT_EQ(fk(sym::object_chain_set_visible).call().a[0], kFirstObject);
        EXPECT_EQ(fk(sym::object_chain_set_visible).call().a[1], 1u);
        EXPECT_EQ(s8(cm::kSlide), -1);
        EXPECT_EQ(s8(cm::kPage), 0);
        EXPECT_EQ(count(s::menu_preset_top_pair), 1u);
        EXPECT_EQ(mark_mode(), -1);
        frame(s::battle_command_window_menu_select);
        EXPECT_EQ(went(), s::battle_command_top_select);
    }

    // A keeps cursors 0 to 2 only, and in the same frame hides the menu,
    // dims the screen and waits five frames for the window screen.
    for (int32_t cursor : {0, 1, 2, 3}) {
        SCOPED_TRACE(cursor);
        fresh();
        put32(kProc + cm::kFirstObject, kFirstObject);
        put8(kProc + cm::kWindowRow, 7);
        set8(cm::kCursor, cursor);
        press(0, cm::kButtonA);
        frame(s::battle_command_window_menu_select);
        EXPECT_EQ(get8(kProc + cm::kWindowRow), cursor < 3 ? cursor : 7);
        EXPECT_EQ(s8(cm::kSlide), 1);
        auto& vis = fk(sym::object_chain_set_visible);
        ASSERT_EQ(vis.count(), 2u);
        EXPECT_EQ(vis.call(1).a[1], 0u);
        EXPECT_EQ(fk(s::menu_files_ready_set).call().a[0], 0u);
        EXPECT_EQ(count(s::menu_files_progress_reset), 1u);
        EXPECT_EQ(count(s::menu_dim_open), 1u);
        auto& delayed = fk(sym::window_close_then);
        ASSERT_EQ(delayed.count(), 1u);
        EXPECT_EQ(delayed.call().a[0], kProc);
        EXPECT_EQ(delayed.call().a[1], s::battle_command_window_start);
        EXPECT_EQ(delayed.call().a[2], 6u);
        EXPECT_EQ(delayed.call().a[3], 0u);
    }
}

TEST_F(CommandOpenTest, WindowRowsStepTheCursorOrWaitForTheChild) {
    // A cursor step reads nothing else, but the marks are still set.
    fk(s::menu_cursor_step).returns(1);
    press(cm::kDirRight, cm::kButtonA);
    frame(s::battle_command_window_menu_select);
    EXPECT_EQ(s8(cm::kSlide), 0);
    EXPECT_EQ(count(sym::sound_play), 0u);
    EXPECT_EQ(mark_mode(), -1);

    // A child process still running: nothing at all.
    fresh();
    put32(kProc + cm::kFirstChild, kChild);
    press(0, cm::kButtonA);
    frame(s::battle_command_window_menu_select);
    EXPECT_EQ(count(sym::object_chain_set_visible), 0u);
    EXPECT_EQ(count(s::menu_cursor_step), 0u);
    EXPECT_EQ(count(s::menu_marks_show), 0u);
}

TEST_F(CommandOpenTest, WindowStartHandsRowAndRecordsToTheChild) {
    fk(sym::process_create_child).returns(kChild);
    put8(kProc + cm::kWindowRow, 2);
    frame(s::battle_command_window_start);
    EXPECT_EQ(fk(sym::process_create_child).call().a[0], kProc);
    EXPECT_EQ(fk(sym::process_create_child).call().a[1], sym::window_screen_descriptor);
    EXPECT_EQ(get8(kChild + 0x91), 2);
    EXPECT_EQ(get32(kChild + 0x98), kOwn);
    EXPECT_EQ(get32(kChild + 0x9C), kOther);
    EXPECT_EQ(went(), s::battle_command_window_wait);

    // Without a free process nothing is written through a null child.
    fresh();
    auto before = snapshot({{0x80000000, 0x80001000}});
    frame(s::battle_command_window_start);
    expect_only_changed(before, {});
    EXPECT_EQ(went(), s::battle_command_window_wait);
}

TEST_F(CommandOpenTest, WindowWaitGivesTheWindowsCommand) {
    put8(kProc + cm::kWindowResult, 1);
    put32(kProc + cm::kFirstChild, kChild);
    put8(kOwn + rec::kFlags + 1, 0x47);
    frame(s::battle_command_window_wait);
    EXPECT_EQ(get32(kProc + cm::kListTable), sym::battle_core::battle_menu_choice_data);
    EXPECT_EQ(fk(sym::battle_core::combatant_set_reaction_state).call().a[0], kOwn);
    EXPECT_EQ(get8(kOwn + rec::kFlags + 1), 0xC0);
    EXPECT_EQ(went(), s::battle_command_window_close);
    EXPECT_EQ(count(s::menu_files_load_step), 0u);
}

// Without a command the menu (or the direct entry's wheel) comes back only
// when the screen's process has ended and the files are loaded again.
TEST_F(CommandOpenTest, WindowWaitComesBackAfterTheReload) {
    struct Case {
        bool child, loaded, direct;
        uint32_t next;
    };
    const Case cases[] = {
        {true, true, false, 0},
        {false, false, false, 0},
        {false, true, false, s::battle_command_window_menu_select},
        {false, true, true, s::battle_direct_wheel_frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child << c.loaded << c.direct);
        fresh();
        set8(cm::kSlide, 1);
        put32(kProc + cm::kFirstChild, c.child ? kChild : 0);
        put8(sym::game_state + 0x1A, c.direct ? 1 : 0);
        fk(s::menu_files_load_step).returns(c.loaded ? 1 : 0);
        frame(s::battle_command_window_wait);
        EXPECT_EQ(count(s::menu_files_load_step), c.child ? 0u : 1u);
        EXPECT_EQ(went(), c.next);
        EXPECT_EQ(s8(cm::kSlide), c.next != 0 ? 0 : 1);
        if (c.next != 0) EXPECT_EQ(fk(s::menu_files_ready_set).call().a[0], 1u);
    }
}

TEST_F(CommandOpenTest, WindowCloseEndsOnceIdleLoadedAndChildless) {
    struct Case {
        bool idle, loaded, child;
        bool ready, ends;
    };
    const Case cases[] = {
        {false, true, false, false, false},
        {true, false, false, false, false},
        {true, true, true, true, false},
        {true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.idle << c.loaded << c.child);
        fresh();
        fk(sym::item_window_not_ready).returns(c.idle ? 1 : 0);
        fk(s::menu_files_load_step).returns(c.loaded ? 1 : 0);
        put32(kProc + cm::kFirstChild, c.child ? kChild : 0);
        frame(s::battle_command_window_close);
        EXPECT_EQ(count(s::menu_files_ready_set), c.ready ? 1u : 0u);
        EXPECT_EQ(went(), c.ends ? s::battle_command_end : 0u);
    }
}

}  // namespace
