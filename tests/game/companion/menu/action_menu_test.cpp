// The field menu's category list: its layout and highlight, the row choice,
// the chosen row's rise with its fading trail and its return, the exits, and
// the host process that opens the field menu.
#include <gtest/gtest.h>

#include <vector>

#include "menu_fixture.h"

namespace menu_test {
namespace {

using sym::companion::menu_row_anchor;
using sym::companion::menu_row_bar;
using sym::companion::menu_row_label;
using sym::companion::menu_title_object;

constexpr uint8_t kLabelFrames[4] = {2, 3, 4, 5};

class ActionMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (uint32_t r = 0; r < 4; r++) put8(sym::companion::action_row_label_frames + r, kLabelFrames[r]);
    }
    void set_row(uint32_t row) { put8(kWindow + 0x97, static_cast<uint8_t>(row)); }
    uint32_t row() const { return get8(kWindow + 0x97); }
    // The four bars and then the four labels of a built list.
    std::vector<uint32_t> rows() const {
        std::vector<uint32_t> r;
        for (uint32_t o = get32(menu_row_bar), i = 0; i < 8 && o != 0; i++, o = get32(o + 0x10)) r.push_back(o);
        return r;
    }
    void build(uint32_t chosen) {
        set_row(chosen);
        frame(sym::companion::action_menu_build);
    }
    // Builds the list and presses A on the row.
    void choose(uint32_t chosen) {
        build(chosen);
        pad(0, kA);
        frame(sym::companion::action_menu_update);
        pad(0, 0);
    }
    // Objects behind the anchor other than the moving row: the trail.
    std::vector<uint32_t> trail() const {
        std::vector<uint32_t> r;
        for (uint32_t o = get32(get32(menu_row_anchor) + 0x10); o != 0; o = get32(o + 0x10)) {
            if (o != get32(menu_row_bar) && o != get32(menu_row_label)) r.push_back(o);
        }
        return r;
    }
};

TEST_F(ActionMenuTest, BuildLaysOutTitleHeadingAndFourRowsHighlightedOnTheRow) {
    build(2);
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 11u);  // the window's panel, then the list's ten sprites
    const uint32_t title = objects[1], heading = objects[2];
    EXPECT_EQ(get32(menu_title_object), title);
    const SpriteArgs& t = sprite(title);
    EXPECT_EQ(std::vector<uint32_t>({t.flags, t.x, t.y, t.width, t.height, t.alpha, t.image, t.frame}),
              std::vector<uint32_t>({0x26, 112, 37, 96, 20, 255, 526, 6}));
    EXPECT_EQ(palette(title).first, 0xFFu) << "the title keeps its default colours";
    const SpriteArgs& h = sprite(heading);
    EXPECT_EQ(std::vector<uint32_t>({h.flags, h.x, h.y, h.width, h.height, h.image, h.frame}),
              std::vector<uint32_t>({0x66, 112, 40, 96, 16, 542, 0}));
    EXPECT_EQ(palette(heading), std::make_pair(1u, 0u));

    const std::vector<uint32_t> r = rows();
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0], objects[3]);
    EXPECT_EQ(get32(menu_row_label), objects[7]);
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const SpriteArgs& bar = sprite(r[i]);
        const SpriteArgs& label = sprite(r[4 + i]);
        EXPECT_EQ(std::vector<uint32_t>({bar.flags, bar.x, bar.y, bar.width, bar.height, bar.image, bar.frame}),
                  std::vector<uint32_t>({0x66, 120, 75 + 30 * i, 80, 16, 542, 1}));
        EXPECT_EQ(std::vector<uint32_t>({label.x, label.y, label.image, label.frame}),
                  std::vector<uint32_t>({120, 75 + 30 * i, 542, kLabelFrames[i]}));
        const bool on = i == 2;
        EXPECT_EQ(palette(r[i]), on ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
        EXPECT_EQ(palette(r[4 + i]), on ? std::make_pair(1u, 0u) : std::make_pair(2u, 0u));
    }
}

TEST_F(ActionMenuTest, OpenWaitsForItsFileThenBuildsTheList) {
    auto& load = fake(sym::resource_load_gated).returns(0);
    frame(sym::companion::action_menu_open);
    frame(sym::companion::action_menu_open);
    EXPECT_EQ(sprite_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call().a[0], kWindow);
    EXPECT_EQ(load.call().a[1], 291u);
    EXPECT_EQ(load.call().a[2], 0u);
    load.returns(1);
    frame(sym::companion::action_menu_open);
    EXPECT_EQ(chain(kWindow).size(), 11u);
    EXPECT_EQ(last_goto(), sym::companion::action_menu_update);
}

TEST_F(ActionMenuTest, StickMovesTheRowWithoutWrappingAndARefusedMoveSwallowsTheButtons) {
    struct Case {
        uint32_t row;
        uint16_t directions, pressed;
        uint32_t expected;
        bool sound;
    };
    const Case cases[] = {
        {1, kUp, 0, 0, true},   {2, kDown, 0, 3, true},       {0, kUp, 0, 0, false},        {3, kDown, 0, 3, false},
        {0, kUp, kA, 0, false}, {3, kDown, kStart, 3, false}, {1, kUp | kDown, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " directions " << c.directions);
        TearDown();
        SetUp();
        build(c.row);
        pad(c.directions, c.pressed);
        frame(sym::companion::action_menu_update);
        EXPECT_EQ(row(), c.expected);
        EXPECT_EQ(sounds(0x300), c.sound ? 1u : 0u);
        EXPECT_EQ(goto_->count(), 0u);
        EXPECT_EQ(leave_->count(), 0u);
        const std::vector<uint32_t> r = rows();
        EXPECT_EQ(palette(r[c.expected]), std::make_pair(0x10u, 0x11u));
        EXPECT_EQ(palette(r[4 + c.expected]), std::make_pair(1u, 0u));
        EXPECT_EQ(palette(r[c.row == c.expected ? (c.row + 1) % 4 : c.row]), std::make_pair(2u, 0u));
    }
}

TEST_F(ActionMenuTest, AKeepsOnlyTheChosenRowBehindTheWindowsOwnObjects) {
    put16(kWindow + 0x3C, 9);
    build(2);
    const std::vector<uint32_t> r = rows();
    pad(0, kA);
    frame(sym::companion::action_menu_update);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>({panel_, r[2], r[6]}));
    EXPECT_EQ(get32(menu_row_bar), r[2]);
    EXPECT_EQ(get32(menu_row_label), r[6]);
    EXPECT_EQ(get32(menu_row_anchor), panel_);
    EXPECT_EQ(get16(kWindow + 0x3C), 0u);
    EXPECT_EQ(sounds(0x104), 1u);
    EXPECT_EQ(row(), 2u);
    EXPECT_EQ(last_goto(), sym::companion::action_row_rise);
}

TEST_F(ActionMenuTest, ChosenRowRisesToTheHeadingLeavingAFadingTrail) {
    choose(0);
    std::vector<int32_t> heights, trail_heights;
    uint32_t frames = 0;
    while (last_goto() == sym::companion::action_row_rise && frames < 40) {
        const size_t before = sprite_->count();
        frame(sym::companion::action_row_rise);
        frames++;
        if (last_goto() != sym::companion::action_row_rise) break;
        heights.push_back(y_of(get32(menu_row_bar)));
        EXPECT_EQ(y_of(get32(menu_row_label)), heights.back());
        // A trail pair is made this frame when four sprites were.
        if (sprite_->count() - before == 4) {
            const std::vector<uint32_t> t = trail();
            ASSERT_GE(t.size(), 2u);
            const uint32_t bar = t[t.size() - 2], label = t.back();
            trail_heights.push_back(y_of(bar));
            EXPECT_EQ(alpha_of(bar), 235u) << "first fade step in the frame that makes it";
            EXPECT_EQ(alpha_of(label), 235u);
            EXPECT_EQ(sprite(label).frame, kLabelFrames[0]);
        }
        EXPECT_EQ(alpha_of(get32(menu_row_bar)), 255u) << "the moving row never fades";
    }
    EXPECT_EQ(std::vector<int32_t>(heights.begin(), heights.begin() + 7),
              std::vector<int32_t>({57, 48, 44, 42, 41, 40, 40}));
    EXPECT_EQ(trail_heights, std::vector<int32_t>({57, 48, 44}));
    // The last trail pair (made on frame 3) goes on its twelfth fade step,
    // frame 14; frame 15 finds no trail and opens the entry list.
    EXPECT_EQ(frames, 15u);
    EXPECT_EQ(last_goto(), sym::companion::action_list_open);
    EXPECT_EQ(get16(kWindow + 0x3C), 15u);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>({panel_, get32(menu_row_bar), get32(menu_row_label)}));
    EXPECT_EQ(palette(get32(menu_row_bar)), std::make_pair(0x10u, 0x11u));
    EXPECT_EQ(palette(get32(menu_row_label)), std::make_pair(1u, 0u));
}

TEST_F(ActionMenuTest, LastRowRisesIntoTheSequenceMenuFromItsFirstOption) {
    auto& sequence = fake(sym::companion::sequence_menu_build);
    choose(3);
    for (int i = 0; i < 40 && last_goto() == sym::companion::action_row_rise; i++) {
        frame(sym::companion::action_row_rise);
    }
    EXPECT_EQ(last_goto(), sym::companion::sequence_menu_update);
    EXPECT_EQ(row(), 0u);
    ASSERT_EQ(sequence.count(), 1u);
    EXPECT_EQ(sequence.call().a[0], kWindow);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>({panel_})) << "the risen row is destroyed";
}

TEST_F(ActionMenuTest, ReturnSlidesTheRowBackAndRebuildsTheListOnIt) {
    choose(2);
    for (int i = 0; i < 40 && last_goto() == sym::companion::action_row_rise; i++) {
        frame(sym::companion::action_row_rise);
    }
    ASSERT_EQ(last_goto(), sym::companion::action_list_open);
    put16(kWindow + 0x3C, 0);
    goto_->does([this](uint8_t*, MipsContext* c) { put32(kWindow + 0x1C, static_cast<uint32_t>(c->r5)); });
    put32(kWindow + 0x1C, sym::companion::action_row_return);
    int32_t last_y = 0;
    uint32_t frames = 0;
    while (get32(kWindow + 0x1C) == sym::companion::action_row_return && frames < 40) {
        last_y = y_of(get32(menu_row_bar));
        frame(sym::companion::action_row_return);
        frames++;
    }
    EXPECT_EQ(last_y, 135) << "row 2 is back at 75 + 60 before the rebuild";
    EXPECT_EQ(get16(kWindow + 0x3C), frames);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::companion::action_menu_update);
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 11u);
    EXPECT_EQ(objects[0], panel_);
    EXPECT_EQ(get32(menu_title_object), objects[1]);
    const std::vector<uint32_t> r = rows();
    EXPECT_EQ(r[0], objects[3]);
    EXPECT_EQ(palette(r[2]), std::make_pair(0x10u, 0x11u));
    EXPECT_EQ(palette(r[0]), std::make_pair(2u, 0u));
    EXPECT_EQ(row(), 2u);
}

TEST_F(ActionMenuTest, SlideStepMovesHalfWayAtLeastOnePixel) {
    struct Case {
        int32_t from, target, to;
        bool trail;
    };
    const Case cases[] = {
        {75, 40, 57, true},  {40, 75, 57, true},  {44, 40, 42, false}, {42, 40, 41, false},
        {41, 40, 40, false}, {74, 75, 75, false}, {40, 40, 40, false}, {-10, 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
        TearDown();
        SetUp();
        set_row(1);
        put8(sym::companion::action_row_label_frames + 1, 9);
        put32(menu_row_anchor, panel_);
        const uint32_t bar = make(kWindow, c.from, 255), label = make(kWindow, c.from, 255);
        args({kWindow, bar, label, static_cast<uint32_t>(c.target)});
        run_at(sym::companion::action_row_slide_step);
        EXPECT_FALSE(alive(bar));
        EXPECT_FALSE(alive(label));
        const uint32_t new_bar = get32(menu_row_bar), new_label = get32(menu_row_label);
        EXPECT_EQ(y_of(new_bar), c.to);
        EXPECT_EQ(y_of(new_label), c.to);
        EXPECT_EQ(sprite(new_label).frame, 9u);
        EXPECT_EQ(chain(kWindow).size(), c.trail ? 5u : 3u);
        EXPECT_EQ(v0(), c.trail ? 1u : 0u);
    }
}

TEST_F(ActionMenuTest, BGoesBackToTheCrossAndStartClosesTheMenu) {
    build(1);
    const uint32_t title = get32(menu_title_object);
    pad(0, kB);
    frame(sym::companion::action_menu_update);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>({panel_}));
    EXPECT_FALSE(alive(title));
    ASSERT_EQ(leave_->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(leave_->call().a, leave_->call().a + 4),
              std::vector<uint32_t>({kWindow, sym::field_menu_build, 4, 0}));
    EXPECT_EQ(window_close_->count(), 0u);
    EXPECT_EQ(row(), 1u) << "the row is kept for the next visit";

    TearDown();
    SetUp();
    build(1);
    pad(0, kStart);
    frame(sym::companion::action_menu_update);
    ASSERT_EQ(window_close_->count(), 1u);
    EXPECT_EQ(window_close_->call().a[0], kWindow);
    ASSERT_EQ(leave_->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(leave_->call().a, leave_->call().a + 4),
              std::vector<uint32_t>({kWindow, sym::window_closed_return, 4, 1}));
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(ActionMenuTest, HostProcessOpensTheMenuAndEndsWhenItHasGone) {
    constexpr uint32_t kHost = 0x80301000;
    auto& child = fake(sym::process_create_child).returns(0x80302000);
    auto& destroy = fake(sym::process_destroy);
    put32(sym::companion::host_process_ptr, kHost);
    args({kHost, kList});
    run_at(sym::companion::host_process_open_menu);
    ASSERT_EQ(child.count(), 1u);
    EXPECT_EQ(child.call().a[0], kHost);
    EXPECT_EQ(child.call().a[1], sym::pause_menu_descriptor);
    EXPECT_EQ(goto_->call().a[0], kHost);
    EXPECT_EQ(last_goto(), sym::companion::host_process_wait_menu);

    put32(kHost + 0x08, 0x80302000);
    args({kHost, kList});
    run_at(sym::companion::host_process_wait_menu);
    EXPECT_EQ(destroy.count(), 0u);
    EXPECT_EQ(get32(sym::companion::host_process_ptr), kHost);

    put32(kHost + 0x08, 0);
    args({kHost, kList});
    run_at(sym::companion::host_process_wait_menu);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kHost);
    EXPECT_EQ(get32(sym::companion::host_process_ptr), 0u);
}

}  // namespace
}  // namespace menu_test
