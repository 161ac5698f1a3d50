// The option screen and the display-mode screen, frame by frame on a faked
// title process.
#include <gtest/gtest.h>

#include <vector>

#include "menu_fixture.h"

namespace {

using title_test::Composed;
using title_test::MenuTest;

constexpr uint32_t kA = 0x8000, kB = 0x4000;
constexpr uint32_t kUp = 0x0800, kDown = 0x0400;
constexpr uint32_t kCursor = sym::title::title_submenu_cursor;
constexpr uint32_t kOption = sym::game_state + 0x34C;
constexpr uint32_t kChoice = sym::title::title_display_choice;

using OptionScreenTest = MenuTest;

TEST_F(OptionScreenTest, OpensOnTheCurrentValue) {
    const uint32_t t = sym::title::title_option_open_texts;
    for (uint8_t value : {0, 1, 7}) {
        SCOPED_TRACE(int(value));
        put8(kOption, value);
        frame(sym::title::title_option_open);
        const uint32_t row = value != 0 ? 1 : 0;
        EXPECT_EQ(get8(kCursor), row);
        const auto got = composed();
        ASSERT_EQ(got.size(), 7u);
        EXPECT_EQ(got[0], (Composed{0, 2000, 138 + 10 * row, t, got[0].arg}));
        EXPECT_EQ(got[1], (Composed{1, 2000, 138, t + 0xC, row == 0 ? 2u : 6u}));
        EXPECT_EQ(got[2], (Composed{2, 2000, 148, t + 0x18, row == 1 ? 2u : 6u}));
        EXPECT_EQ(got[3], (Composed{3, 2000, 158, t + 0x24, got[3].arg}));
        for (uint32_t s = 4; s <= 6; s++) EXPECT_EQ(got[s], (Composed{s, 0, 0, t + 0x30 + 4 * (s - 4), got[s].arg}));
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_option_menu});
    }
}

TEST_F(OptionScreenTest, ChoosingAValueStaysOnTheScreen) {
    const uint32_t t = sym::title::title_option_menu_texts;
    struct Case {
        uint8_t row;
        uint32_t sound;
        Composed first, second;
    };
    const Case cases[] = {
        {0, 5, {1, 2000, 138, t + 0xC, 2}, {2, 2000, 148, t + 0x18, 6}},
        {1, 6, {1, 2000, 138, t + 0x24, 6}, {2, 2000, 148, t + 0x30, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row));
        put8(kOption, 1 - c.row);
        put8(kCursor, c.row);
        frame(sym::title::title_option_menu, kA);
        EXPECT_EQ(get8(kOption), c.row);
        EXPECT_EQ(args0(sound_), std::vector<uint32_t>{c.sound});
        const auto got = composed();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].text, t);
        EXPECT_EQ(got[1], c.first);
        EXPECT_EQ(got[2], c.second);
        EXPECT_TRUE(gotos().empty());
    }
}

TEST_F(OptionScreenTest, CursorWrapsAndTheBackRowOrBackLeave) {
    struct Case {
        uint8_t row;
        uint32_t stick;
        uint8_t after;
    };
    for (const Case& c : {Case{0, kUp, 2}, Case{2, kDown, 0}, Case{1, kDown, 2}}) {
        put8(kCursor, c.row);
        frame(sym::title::title_option_menu, 0, c.stick);
        EXPECT_EQ(get8(kCursor), c.after);
        EXPECT_EQ(last_composed().y, 138u + 10 * c.after);
    }
    put8(kOption, 1);
    put8(kCursor, 2);
    frame(sym::title::title_option_menu, kA);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
    put8(kCursor, 0);
    frame(sym::title::title_option_menu, kB);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
    EXPECT_EQ(get8(kOption), 1u);
}

// The display-mode screen over faked mode tests: the memory expansion and the
// resolution byte they read.
class DisplayScreenTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        fake(sym::memory_is_expanded).does([this](uint8_t*, MipsContext* c) { c->r2 = expanded_; });
        fake(sym::is_memory_expanded).does([this](uint8_t*, MipsContext* c) { c->r2 = expanded_; });
        fake(sym::is_hires_mode).does([this](uint8_t*, MipsContext* c) { c->r2 = expanded_ && hires_; });
        fake(sym::is_expanded_lowres_mode).does([this](uint8_t*, MipsContext* c) { c->r2 = expanded_ && !hires_; });
        mode_set_ = &tracked(sym::display_mode_set);
    }
    uint32_t expanded_ = 0, hires_ = 0;
    testkit::Fake* mode_set_ = nullptr;
};

TEST_F(DisplayScreenTest, OpensOnTheModeInUse) {
    const uint32_t t = sym::title::title_display_open_texts;
    struct Case {
        uint32_t expanded, hires;
        uint8_t row;
        uint16_t choice;
        uint32_t rows[3];
        uint32_t args[3];
    };
    const Case cases[] = {
        {0, 0, 2, 0, {t + 0x08, t + 0x18, t + 0x2C}, {6, 6, 2}},
        {1, 0, 0, 1, {t + 0x34, t + 0x44, t + 0x58}, {2, 6, 6}},
        {1, 1, 1, 2, {t + 0x60, t + 0x70, t + 0x84}, {6, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expanded << c.hires);
        expanded_ = c.expanded;
        hires_ = c.hires;
        frame(sym::title::title_display_open);
        EXPECT_EQ(get8(kCursor), c.row);
        EXPECT_EQ(get16(kChoice), c.choice);
        const auto got = composed();
        ASSERT_EQ(got.size(), 7u);
        EXPECT_EQ(got[0], (Composed{0, 107, 138u + 10 * c.row, t, got[0].arg}));
        EXPECT_EQ(got[1], (Composed{1, 0, 0, t + 4, got[1].arg}));
        for (uint32_t r = 0; r < 3; r++)
            EXPECT_EQ(got[2 + r], (Composed{2 + r, 115, 138 + 10 * r, c.rows[r], c.args[r]}));
        EXPECT_EQ(got[5], (Composed{5, 115, 168, t + 0x8C, got[5].arg}));
        EXPECT_EQ(got[6], (Composed{6, 0, 0, t + 0x94, got[6].arg}));
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_display_menu});
    }
}

TEST_F(DisplayScreenTest, ModeRowsChooseAndStay) {
    const uint32_t t = sym::title::title_display_menu_texts;
    struct Case {
        uint8_t row;
        uint16_t choice;
        uint32_t rows[3];
        uint32_t args[3];
    };
    const Case cases[] = {
        {0, 1, {t + 0x04, t + 0x14, t + 0x28}, {2, 6, 6}},
        {1, 2, {t + 0x30, t + 0x40, t + 0x54}, {6, 2, 6}},
        {2, 0, {t + 0x5C, t + 0x6C, t + 0x80}, {6, 6, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row));
        put16(kChoice, 9);
        put8(kCursor, c.row);
        frame(sym::title::title_display_menu, kA);
        EXPECT_EQ(get16(kChoice), c.choice);
        const auto got = composed();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], (Composed{0, 107, 138u + 10 * c.row, t, got[0].arg}));
        for (uint32_t r = 0; r < 3; r++)
            EXPECT_EQ(got[1 + r], (Composed{2 + r, 115, 138 + 10 * r, c.rows[r], c.args[r]}));
        EXPECT_TRUE(gotos().empty());
    }
    // Four rows wrap.
    put8(kCursor, 0);
    frame(sym::title::title_display_menu, 0, kUp);
    EXPECT_EQ(get8(kCursor), 3u);
    frame(sym::title::title_display_menu, 0, kDown);
    EXPECT_EQ(get8(kCursor), 0u);
    frame(sym::title::title_display_menu, kB);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
}

TEST_F(DisplayScreenTest, ApplyRequestsOnlyAChange) {
    struct Case {
        uint16_t choice;
        uint32_t expanded, hires;
        bool request;
        uint32_t mode, video, stored;
    };
    const Case cases[] = {
        // The mode already in use returns to the main menu.
        {1, 1, 0, false, 0, 0, 1},
        {2, 1, 1, false, 0, 0, 2},
        {0, 0, 0, false, 0, 0, 0},
        // High resolution: resolution byte 1, request 2, choice kept as 1.
        {2, 1, 0, true, 1, 2, 1},
        {2, 0, 0, true, 1, 2, 1},
        // Expanded low resolution: byte 0, request 2.
        {1, 1, 1, true, 0, 2, 1},
        {1, 0, 0, true, 0, 2, 1},
        // Standard: byte 0, request 1.
        {0, 1, 1, true, 0, 1, 0},
        {0, 1, 0, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << " expanded " << c.expanded << " hires " << c.hires);
        expanded_ = c.expanded;
        hires_ = c.hires;
        put16(kChoice, c.choice);
        put16(sym::video_mode_request, 0);
        put8(kCursor, 3);
        frame(sym::title::title_display_menu, kA);
        EXPECT_EQ(get16(kChoice), c.stored);
        if (!c.request) {
            EXPECT_TRUE(since_mark(mode_set_).empty());
            EXPECT_EQ(get16(sym::video_mode_request), 0u);
            EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::title_menu_reopen});
            continue;
        }
        EXPECT_EQ(args0(mode_set_), std::vector<uint32_t>{c.mode});
        EXPECT_EQ(get16(sym::video_mode_request), c.video);
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::func_801C56AC_11BF17C});
    }
}

}  // namespace
