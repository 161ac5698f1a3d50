// The field menu's action entry list: name widths and padding, the fill of a
// category's known actions, the drawn lines, scrolling with its arrows, and
// the exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"

namespace menu_test {
namespace {

using sym::companion::action_list_indices;

class ActionListTest : public MenuTest {
protected:
    static constexpr uint32_t kNames = 0x80400000, kText = 0x80410000;

    void SetUp() override {
        MenuTest::SetUp();
        // Every action's name is "Act<i>" (i in two digits) and its level
        // 0x100 + i, of which the list shows the low byte.
        for (uint32_t i = 0; i < 86; i++) {
            const std::string name = "Act" + std::to_string(10 + i);
            put_text(kNames + 16 * i, name);
            put32(sym::move_name_table + 4 * i, kNames + 16 * i);
            put16(sym::ability_table + 6 * i + 2, static_cast<uint16_t>(0x100 + i));
        }
    }
    void put_text(uint32_t at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); i++) put8(at + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
    }
    std::string get_text(uint32_t at) const {
        std::string r;
        for (; get8(at) != 0; at++) r.push_back(static_cast<char>(get8(at)));
        return r;
    }
    void category(uint32_t row, uint8_t first, uint8_t end) {
        put8(sym::companion::action_category_first + row, first);
        put8(sym::companion::action_category_end + row, end);
        put8(kWindow + 0x97, static_cast<uint8_t>(row));
    }
    void know(uint32_t index) { put8(sym::ability_table + 6 * index, 1); }
    // Opens the list of the category with these actions known.
    void open(uint32_t count) {
        category(1, 10, 80);
        for (uint32_t i = 0; i < count; i++) know(10 + i);
        frame(sym::companion::action_list_open);
    }
    uint32_t top() const { return get8(kWindow + 0x96); }
    uint32_t up_arrow() const { return get32(sym::companion::menu_arrow); }
    uint32_t down_arrow() const { return get32(up_arrow() + 0x10); }
    // The padded line of a name, as a string.
    std::string padded(const std::string& name) {
        put_text(kText, name);
        args({kText + 0x100, kText});
        run_at(sym::companion::action_line_format);
        return get_text(kText + 0x100);
    }
};

TEST_F(ActionListTest, WidthCountsOneByteCharactersAsOneAndTwoByteCharactersAsHalf) {
    struct Case {
        std::string text;
        float width;
    };
    const Case cases[] = {
        {"", 0.0f},
        {"ABCDEFGHIJKLMNOPQRST", 20.0f},
        {"\x81\x40\x82\xA0", 1.0f},  // two characters from 0x81
        {std::string("A\x05\x10"
                     "B"),
         2.5f},                         // a character below 0x20 takes its next byte
        {std::string(" \x80~"), 3.0f},  // 0x20 and 0x80 are one-byte characters
        {std::string("AB\x90"), 2.5f},  // a two-byte character cut by the terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put_text(kText, c.text);
        args({kText});
        run_at(sym::companion::text_width_units);
        EXPECT_EQ(ctx()->f0.fl, c.width);
    }
}

TEST_F(ActionListTest, NamesArePaddedToTwentyFourAndAHalfUnits) {
    const std::string half = "\xA1\xB8";
    struct Case {
        std::string name, expected;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::string twenty_four = twenty + "UVWX";
    const Case cases[] = {
        {twenty, twenty + half + std::string(4, ' ')},
        {twenty_four + "\x81\x40", twenty_four + "\x81\x40"},  // 24.5 units: no filler
        {twenty_four + "YZ", twenty_four + "YZ"},              // wider: no filler
        {twenty_four, twenty_four + half},
        {"\x81\x40\x81\x40\x81\x40", "\x81\x40\x81\x40\x81\x40" + std::string(23, ' ')},  // 1.5 units
        {"", half + std::string(24, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(padded(c.name), c.expected);
    }
}

TEST_F(ActionListTest, FillListsTheKnownActionsOfTheCategoryAndDrawsTenLines) {
    category(1, 10, 20);
    for (uint32_t i : {9u, 11u, 13u, 19u, 20u}) know(i);
    put8(kWindow + 0x96, 4);
    args({kWindow});
    run_at(sym::companion::action_list_fill);
    EXPECT_EQ(v0(), 3u);
    EXPECT_EQ(get_bytes(action_list_indices, 4), std::vector<uint8_t>({11, 13, 19, 0xFF}));
    EXPECT_EQ(top(), 0u);
    ASSERT_EQ(lines_.size(), 10u);
    const uint32_t shown[3] = {11, 13, 19};
    for (uint32_t j = 0; j < 10; j++) {
        SCOPED_TRACE(j);
        const TextLine& line = lines_[j];
        EXPECT_EQ(line.slot, 2 + j);
        if (j < 3) {
            EXPECT_EQ(std::vector<uint32_t>({line.x, line.y, line.format}),
                      std::vector<uint32_t>({55, 70 + 13 * j, sym::companion::action_line_text}));
            EXPECT_EQ(line.words[0], 255u);
            EXPECT_EQ(line.words[1], 0u);
            EXPECT_EQ(line.words[3], shown[j]) << "the level's low byte";
            EXPECT_EQ(line.text, "Act" + std::to_string(10 + shown[j]) + "\xA1\xB8" + std::string(19, ' '));
        } else {
            EXPECT_EQ(std::vector<uint32_t>({line.x, line.y, line.format}),
                      std::vector<uint32_t>({0, 0, sym::companion::action_line_empty_text}));
        }
    }
}

TEST_F(ActionListTest, FillStopsAtFiftyNineIndicesAndTheEndMark) {
    const uint32_t title = 0x80350000;
    put32(sym::companion::menu_title_object, title);
    category(2, 0, 86);
    for (uint32_t i = 0; i < 86; i++) know(i);
    args({kWindow});
    run_at(sym::companion::action_list_fill);
    EXPECT_EQ(v0(), 59u);
    EXPECT_EQ(get8(action_list_indices + 58), 58u);
    EXPECT_EQ(get8(action_list_indices + 59), 0xFFu);
    EXPECT_EQ(get32(sym::companion::menu_title_object), title) << "the word after the indices is untouched";
}

TEST_F(ActionListTest, OpenBuildsTheFrameAndHiddenArrowsThenTheList) {
    open(3);
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(get32(sym::companion::action_list_panel), objects[1]);
    EXPECT_EQ(up_arrow(), objects[4]);
    struct Expect {
        uint32_t flags, x, y, width, height, t, image, frame;
        std::pair<uint32_t, uint32_t> palette;
    };
    const Expect expected[5] = {
        {0x66, 32, 60, 256, 8, 0, 542, 6, {1, 0}},  {0x76, 32, 68, 256, 136, 0, 542, 7, {1, 0}},
        {0x66, 32, 204, 256, 8, 0, 542, 8, {1, 0}}, {0x66, 41, 74, 8, 8, 0, 521, 5, {0, 1}},
        {0xE6, 41, 190, 8, 8, 8, 521, 5, {0, 1}},
    };
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const SpriteArgs& s = sprite(objects[1 + i]);
        const Expect& e = expected[i];
        EXPECT_EQ(std::vector<uint32_t>({s.flags, s.x, s.y, s.width, s.height, s.s, s.t, s.alpha, s.image, s.frame}),
                  std::vector<uint32_t>({e.flags, e.x, e.y, e.width, e.height, 0, e.t, 255, e.image, e.frame}));
        EXPECT_EQ(palette(objects[1 + i]), e.palette);
    }
    EXPECT_FALSE(visible(objects[4]));
    EXPECT_FALSE(visible(objects[5]));
    EXPECT_EQ(get8(kWindow + 0x95), 3u);
    EXPECT_EQ(lines_.size(), 10u);
    EXPECT_EQ(last_goto(), sym::companion::action_list_update);
}

TEST_F(ActionListTest, ScrollsOnlyWhileLinesLieBelowTheLastShown) {
    struct Case {
        uint32_t count;
        uint32_t tops[3];  // after down, down, up
    };
    const Case cases[] = {
        {0, {0, 0, 0}}, {9, {0, 0, 0}}, {10, {0, 0, 0}}, {11, {1, 1, 0}}, {12, {1, 2, 1}},
    };
    const uint16_t moves[3] = {kDown, kDown, kUp};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TearDown();
        SetUp();
        open(c.count);
        uint32_t old = 0;
        for (uint32_t m = 0; m < 3; m++) {
            SCOPED_TRACE(m);
            const size_t sounds_before = sounds(0x300), lines_before = lines_.size();
            pad(moves[m], 0);
            frame(sym::companion::action_list_update);
            EXPECT_EQ(top(), c.tops[m]);
            const bool moved = c.tops[m] != old;
            EXPECT_EQ(sounds(0x300) - sounds_before, moved ? 1u : 0u);
            EXPECT_EQ(lines_.size() - lines_before, moved ? 10u : 0u);
            if (moved) {
                EXPECT_EQ(lines_.back().slot, 11u);
            }
            EXPECT_EQ(visible(up_arrow()), c.tops[m] > 0);
            EXPECT_EQ(visible(down_arrow()), c.count >= 10 && c.tops[m] + 10 != c.count);
            old = c.tops[m];
        }
    }
}

TEST_F(ActionListTest, ScrolledListShowsTheLinesFromItsTop) {
    open(11);
    lines_.clear();
    pad(kDown, 0);
    frame(sym::companion::action_list_update);
    ASSERT_EQ(lines_.size(), 10u);
    EXPECT_EQ(lines_[0].words[3], 11u) << "the second action first";
    EXPECT_EQ(lines_[9].words[3], 20u);
    EXPECT_EQ(lines_[9].format, sym::companion::action_line_text);
}

TEST_F(ActionListTest, EmptyCategoryShowsTenEmptyLinesAndNoArrows) {
    open(0);
    EXPECT_EQ(get8(action_list_indices), 0xFFu);
    ASSERT_EQ(lines_.size(), 10u);
    for (const TextLine& line : lines_) EXPECT_EQ(line.format, sym::companion::action_line_empty_text);
    pad(0, 0);
    frame(sym::companion::action_list_update);
    EXPECT_FALSE(visible(up_arrow()));
    EXPECT_FALSE(visible(down_arrow()));
    EXPECT_EQ(palette(up_arrow()), std::make_pair(0u, 1u));
    EXPECT_EQ(palette(down_arrow()), std::make_pair(0u, 1u));
}

TEST_F(ActionListTest, ArrowsPulseTogetherOnOnePhase) {
    open(12);
    pad(kDown, 0);
    frame(sym::companion::action_list_update);
    ASSERT_EQ(pulse_->count(), 2u);
    const auto& up = pulse_->call(0);
    const auto& down = pulse_->call(1);
    EXPECT_EQ(std::vector<uint32_t>({up.a[0], up.a[1], up.a[2], up.a[3], up.stack[0], up.stack[1], up.stack[2]}),
              std::vector<uint32_t>({up_arrow(), 384, 0, 0x1A, 1, 3, 0x1A}));
    EXPECT_EQ(std::vector<uint32_t>({down.a[0], down.a[1], down.a[2], down.a[3]}),
              std::vector<uint32_t>({down_arrow(), 0, 0, 0x1A}));
    EXPECT_TRUE(visible(up_arrow()));
    EXPECT_TRUE(visible(down_arrow()));
}

TEST_F(ActionListTest, BGoesBackToTheCategoriesAndStartClosesTheMenu) {
    const uint32_t bar = make(kWindow, 40, 255);
    open(5);
    put16(kWindow + 0x3C, 7);
    pad(0, kB | kStart);
    frame(sym::companion::action_list_update);
    ASSERT_EQ(clear_from_->count(), 1u);
    EXPECT_EQ(clear_from_->call().a[0], 2u);
    EXPECT_EQ(get16(kWindow + 0x3C), 0u);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>({panel_, bar})) << "frame and arrows go, the heading stays";
    EXPECT_EQ(last_goto(), sym::companion::action_row_return);
    EXPECT_EQ(window_close_->count(), 0u);
    EXPECT_EQ(leave_->count(), 0u);

    TearDown();
    SetUp();
    open(5);
    pad(0, kStart);
    frame(sym::companion::action_list_update);
    ASSERT_EQ(window_close_->count(), 1u);
    ASSERT_EQ(leave_->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(leave_->call().a, leave_->call().a + 4),
              std::vector<uint32_t>({kWindow, sym::window_closed_return, 4, 1}));
    EXPECT_EQ(clear_from_->count(), 0u);
}

}  // namespace
}  // namespace menu_test
