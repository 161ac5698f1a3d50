// The battle menu, the series list and its save screen, and the pak transfer
// screen, frame by frame on a faked title process.
#include <gtest/gtest.h>

#include <vector>

#include "menu_fixture.h"

namespace {

using title_test::Composed;
using title_test::kProcess;
using title_test::MenuTest;

constexpr uint32_t kA = 0x8000, kB = 0x4000, kZ = 0x2000, kStart = 0x1000;
constexpr uint32_t kUp = 0x0800, kDown = 0x0400;
constexpr uint32_t kCursor = sym::title::title_submenu_cursor;
constexpr uint32_t kLogo = sym::title::title_sprite_panel_process;
constexpr uint32_t kBackdrop = sym::title::title_menu_backdrops + 4;
constexpr uint32_t kSaveChild = sym::title::title_save_child;
constexpr uint32_t kTransferChild = sym::title::title_transfer_child;

constexpr uint32_t kLogoProcess = 0x80240000, kBackdropProcess = 0x80240200, kChild = 0x80240400;
constexpr uint32_t kTransferProcess = 0x80240600;

class BattleMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        template_ = &tracked(sym::player_template_load);
        destroy_ = &tracked(sym::process_destroy);
        child_ = &tracked(sym::process_create_child).returns(kChild);
    }
    testkit::Fake* template_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* child_ = nullptr;
};

TEST_F(BattleMenuTest, OpeningComposesTheMenuOnTheFirstRow) {
    put8(kCursor, 3);
    frame(sym::title::title_battle_menu_open);
    const uint32_t t = sym::title::title_battle_menu_texts;
    const std::vector<Composed> expected = {
        {0, 2000, 138, t, 0},      {1, 2000, 138, t + 20, 0}, {2, 2000, 148, t + 40, 0}, {3, 2000, 158, t + 60, 0},
        {4, 2000, 168, t + 80, 0}, {5, 0, 0, t + 100, 0},     {6, 0, 0, t + 104, 0},
    };
    auto got = composed();
    for (auto& c : got) c.arg = 0;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(get8(kCursor), 0u);
    EXPECT_EQ(template_->count(), 1u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_battle_menu});
}

TEST_F(BattleMenuTest, CursorWrapsRoundTheFourRows) {
    struct Case {
        uint8_t row;
        uint32_t stick;
        uint8_t after;
    };
    const Case cases[] = {{0, kUp, 3}, {3, kDown, 0}, {1, kUp, 0}, {2, kDown, 3}, {2, kUp | kDown, 2}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.row) << " stick " << c.stick);
        put8(kCursor, c.row);
        frame(sym::title::title_battle_menu, 0, c.stick);
        EXPECT_EQ(get8(kCursor), c.after);
        const Composed cursor = last_composed();
        EXPECT_EQ(cursor.slot, 0u);
        EXPECT_EQ(cursor.y, 138u + 10 * c.after);
        EXPECT_EQ(cursor.text, sym::title::title_battle_cursor_text);
        EXPECT_TRUE(gotos().empty());
    }
}

TEST_F(BattleMenuTest, ConfirmActsOnTheRow) {
    struct Case {
        uint8_t row;
        uint32_t button;
        uint32_t next;
        std::vector<uint32_t> sounds;
        size_t pad_resets;
        size_t requests;
    };
    const Case cases[] = {
        {0, kA, sym::title::func_801C43B0_11BDE80, {10}, 1, 1},
        {1, kZ, sym::title::title_series_menu_open, {}, 0, 0},
        {2, kStart, sym::title::title_pak_transfer_prepare, {8}, 1, 0},
        {3, kA, sym::title::title_menu_reopen, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row));
        put8(kCursor, c.row);
        frame(sym::title::title_battle_menu, c.button);
        EXPECT_EQ(gotos(), std::vector<uint32_t>{c.next});
        EXPECT_EQ(args0(sound_), c.sounds);
        EXPECT_EQ(args0(pad_reset_), std::vector<uint32_t>(c.pad_resets, 0));
        const auto requests = since_mark(request_);
        ASSERT_EQ(requests.size(), c.requests);
        if (c.requests == 1) {
            const auto& r = requests[0];
            EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
                      (std::vector<uint32_t>{20, 190, 1, 1, 0}));
        }
    }
}

TEST_F(BattleMenuTest, BackAndOutOfRangeRows) {
    put8(kCursor, 2);
    frame(sym::title::title_battle_menu, kB);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
    EXPECT_TRUE(since_mark(sound_).empty());

    // A row outside the menu does nothing on Confirm.
    put8(kCursor, 9);
    frame(sym::title::title_battle_menu, kA);
    EXPECT_TRUE(gotos().empty());
}

TEST_F(BattleMenuTest, SeriesListOpensWithHeadingAndDoesNotWrap) {
    frame(sym::title::title_series_menu_open);
    const uint32_t t = sym::title::title_series_menu_texts;
    auto got = composed();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], (Composed{0, 2000, 138, t, 2}));  // the heading takes the argument 2
    got[0].arg = 0;
    for (auto& c : got) c.arg = 0;
    const std::vector<Composed> expected = {
        {0, 2000, 138, t, 0},   {1, 2000, 148, t + 0x14, 0}, {2, 2000, 148, t + 0x20, 0}, {3, 2000, 158, t + 0x2C, 0},
        {4, 0, 0, t + 0x38, 0}, {5, 0, 0, t + 0x3C, 0},      {6, 0, 0, t + 0x40, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_series_menu});

    struct Case {
        uint8_t row;
        uint32_t stick;
        uint8_t after;
    };
    for (const Case& c : {Case{0, kUp, 0}, Case{1, kDown, 1}, Case{0, kDown, 1}, Case{1, kUp, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.row) << " stick " << c.stick);
        put8(kCursor, c.row);
        frame(sym::title::title_series_menu, 0, c.stick);
        EXPECT_EQ(get8(kCursor), c.after);
        EXPECT_EQ(last_composed(),
                  (Composed{1, 2000, 148u + 10 * c.after, sym::title::title_series_cursor_text, last_composed().arg}));
    }
}

TEST_F(BattleMenuTest, SeriesConfirmSetsTheKindAndBackReturnsToTheMainMenu) {
    auto& kind = tracked(sym::location_mode_set);
    put8(kCursor, 1);
    frame(sym::title::title_series_menu, kA);
    EXPECT_EQ(args0(&kind), std::vector<uint32_t>{1});
    EXPECT_EQ(args0(sound_), std::vector<uint32_t>{8});
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_series_prepare});

    frame(sym::title::title_series_menu, kB);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
}

// Before a save screen the lettering and the backdrop go; a word that never
// held a process (a failed creation) is not handed to process_destroy.
TEST_F(BattleMenuTest, SaveScreensClearTheTitleAway) {
    for (uint32_t handler : {sym::title::title_series_prepare, sym::title::title_pak_transfer_prepare}) {
        for (uint32_t backdrop : {kBackdropProcess, 0u}) {
            SCOPED_TRACE(testing::Message() << std::hex << handler << " " << backdrop);
            put32(kLogo, kLogoProcess);
            put32(kBackdrop, backdrop);
            put32(kSaveChild, 0);
            frame(handler);
            std::vector<uint32_t> destroyed = {kLogoProcess};
            if (backdrop != 0) destroyed.push_back(backdrop);
            EXPECT_EQ(args0(destroy_), destroyed);
            EXPECT_EQ(get32(kLogo), 0u);
            EXPECT_EQ(get32(kBackdrop), 0u);
            const auto children = since_mark(child_);
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(children[0].a[0], kProcess);
            EXPECT_EQ(children[0].a[1], sym::engine_child_descriptor_d);
            EXPECT_EQ(get32(kSaveChild), kChild);
            const bool series = handler == sym::title::title_series_prepare;
            EXPECT_EQ(args0(pad_reset_), std::vector<uint32_t>(series ? 1 : 0, 0));
            EXPECT_EQ(gotos(), std::vector<uint32_t>{series ? sym::title::title_series_slot_open
                                                            : sym::title::title_pak_transfer_open});
        }
    }
}

class SeriesSaveTest : public BattleMenuTest {
protected:
    void SetUp() override {
        BattleMenuTest::SetUp();
        tracked(sym::load_screen_b_reset);
        step_ = &tracked(sym::func_801403F8_1038BC8);
        reset_ = &tracked(sym::message_windows_reset);
        message_ = &tracked(sym::message_window_open);
        area_ = &tracked(sym::file_select_entry_area);
        fighter_ = &tracked(sym::home_location_set);
        fresh_ = &tracked(sym::location_flag_set);
        pick_ = &tracked(sym::location_shortlist_pick);
        current_ = &tracked(sym::start_location_choose);
        scene_ = &tracked(sym::start_location_scene).returns(0x1234);
    }
    testkit::Fake *step_, *reset_, *message_, *area_, *fighter_, *fresh_, *pick_, *current_, *scene_;
};

TEST_F(SeriesSaveTest, ChosenSaveStartsTheSeriesScene) {
    struct Case {
        uint8_t series;
        uint32_t area;
        uint32_t later_fighter, fresh;
        size_t picks;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1},          {0, 2, 0, 0, 1},
        {1, 3, 1, 0, 0},                               // the second series keeps the opponents already drawn
        {0, 9, 1, 0, 1},          {1, 0xFF, 0, 1, 0},  // a save without an area: fresh, fighter 284
        {0, 0xFFFFFFFF, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.series) << " area " << c.area);
        put8(kCursor, c.series);
        put32(kSaveChild, kChild);
        step_->returns(1);
        area_->returns(c.area);
        frame(sym::title::title_series_slot_select);
        EXPECT_EQ(since_mark(reset_).size(), 1u);
        EXPECT_EQ(args0(message_), std::vector<uint32_t>{0});
        EXPECT_EQ(args0(destroy_), std::vector<uint32_t>{kChild});
        EXPECT_EQ(get32(kSaveChild), 0u);
        EXPECT_EQ(args0(fighter_), std::vector<uint32_t>{c.later_fighter});
        EXPECT_EQ(args0(fresh_), std::vector<uint32_t>{c.fresh});
        EXPECT_EQ(since_mark(pick_).size(), c.picks);
        EXPECT_EQ(since_mark(current_).size(), 1u);
        EXPECT_EQ(args0(sound_), std::vector<uint32_t>{10});
        const auto requests = since_mark(request_);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ((std::vector<uint32_t>{requests[0].a[0], requests[0].a[1], requests[0].a[2], requests[0].a[3],
                                         requests[0].stack[0]}),
                  (std::vector<uint32_t>{32, 0x1234, 1, 1, 0}));
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::func_801C47C4_11BE294});
    }
}

TEST_F(SeriesSaveTest, LeavingReturnsToTheTitleSceneAndRunningWaits) {
    put32(kSaveChild, kChild);
    step_->returns(0);
    frame(sym::title::title_series_slot_select);
    EXPECT_TRUE(gotos().empty());
    EXPECT_TRUE(since_mark(request_).empty());

    step_->returns(2);
    frame(sym::title::title_series_slot_select);
    const auto requests = since_mark(request_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].a[0], 23u);
    EXPECT_EQ(requests[0].a[1], 115u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::func_801C47C4_11BE294});
    EXPECT_TRUE(since_mark(fighter_).empty());
}

TEST_F(BattleMenuTest, PakTransferRunsUntilAnyResult) {
    tracked(sym::copy_screen_reset);
    auto& repeat = tracked(sym::pad_set_auto_repeat);
    auto& step = tracked(sym::func_801406A4_1038E74);
    tracked(sym::message_windows_reset);
    auto& message = tracked(sym::message_window_open);

    child_->returns(kTransferProcess);
    frame(sym::title::title_pak_transfer_open);
    EXPECT_EQ(get32(kTransferChild), kTransferProcess);
    EXPECT_EQ(since_mark(child_)[0].a[1], sym::title::title_transfer_descriptor);
    ASSERT_EQ(repeat.count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{repeat.call().a[0], repeat.call().a[1], repeat.call().a[2], repeat.call().a[3]}),
              (std::vector<uint32_t>{0x0C000C0C, 10, 2, 0}));
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_pak_transfer});

    step.returns(0);
    frame(sym::title::title_pak_transfer);
    EXPECT_TRUE(gotos().empty());

    for (uint32_t result : {1u, 2u, 7u}) {
        SCOPED_TRACE(result);
        put32(kSaveChild, kChild);
        put32(kTransferChild, kTransferProcess);
        step.returns(result);
        frame(sym::title::title_pak_transfer);
        EXPECT_EQ(args0(&message), std::vector<uint32_t>{0});
        EXPECT_EQ(args0(destroy_), (std::vector<uint32_t>{kChild, kTransferProcess}));
        EXPECT_EQ(get32(kSaveChild), 0u);
        EXPECT_EQ(get32(kTransferChild), 0u);
        EXPECT_EQ(args0(pad_reset_), std::vector<uint32_t>{0});
        const auto requests = since_mark(request_);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].a[0], 23u);
        EXPECT_EQ(requests[0].a[1], 115u);
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::func_801C4954_11BE424});
    }
}

}  // namespace
