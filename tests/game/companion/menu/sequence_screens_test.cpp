// The action sequence screens: the menu of five options under the fourth
// category's heading, the sized views whose length left and right change,
// the fixed views of stored sequences, and the ways back.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "menu_fixture.h"

namespace {

using namespace menu_test;
namespace cs = sym::companion;

constexpr uint16_t kLeft = 0x0200, kRight = 0x0100;

class SequenceScreensTest : public MenuTest {
protected:
    static constexpr uint32_t kTexts = 0x80330000;

    void SetUp() override {
        MenuTest::SetUp();
        put_bytes(cs::action_row_label_frames, {2, 3, 4, 5});
        for (uint32_t i = 0; i < 5; i++) put32(cs::sequence_option_texts + 4 * i, text("option" + std::to_string(i)));
        // The view's dark panel: a plain object of the window.
        panel_fake_ = &fake(sym::ui_panel_create).records_stack(7).does([this](uint8_t*, MipsContext* c) {
            const uint32_t object = make(static_cast<uint32_t>(c->r4), static_cast<int32_t>(c->r7), 102);
            panels_.push_back(object);
            sprites_[object] = SpriteArgs{};
            c->r2 = object == 0 ? 1 : 0;
        });
        names_ = &fake(sym::chain_move_name).does([this](uint8_t*, MipsContext* c) {
            const auto key = std::make_tuple(static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r5),
                                             static_cast<uint32_t>(c->r6));
            const auto it = stored_.find(key);
            c->r2 = it == stored_.end() ? 0 : static_cast<int32_t>(it->second);
        });
    }

    uint32_t text(const std::string& s) {
        const uint32_t at = kTexts + next_text_;
        for (size_t i = 0; i < s.size(); i++) put8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
        put8(at + static_cast<uint32_t>(s.size()), 0);
        next_text_ += 32;
        return at;
    }
    // Entry i of list k at length n is named "n.k.i".
    void store(uint32_t n, uint32_t k, uint32_t count) {
        for (uint32_t i = 0; i < count; i++) {
            stored_[{n, k, i}] = text(std::to_string(n) + "." + std::to_string(k) + "." + std::to_string(i));
        }
    }
    // The menu as action_row_rise leaves it: row 0, built.
    void open_menu(uint8_t row = 0) {
        put8(kWindow + 0x97, row);
        args({kWindow, kList});
        run_at(cs::sequence_menu_build);
        lines_.clear();
    }
    // The texts of slots 4 and up composed by the last view build, in order.
    std::vector<std::string> entries() const {
        std::vector<std::string> r;
        for (const TextLine& l : lines_) {
            if (l.slot >= 4) r.push_back(l.text);
        }
        return r;
    }
    // The entry arrows (image 521 frame 5) alive, visible or not.
    std::vector<uint32_t> entry_arrows() const {
        std::vector<uint32_t> r;
        for (uint32_t o : chain(kWindow)) {
            if (sprites_.count(o) != 0 && sprite(o).image == 521 && sprite(o).frame == 5) r.push_back(o);
        }
        return r;
    }

    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> stored_;
    uint32_t next_text_ = 0;
    testkit::Fake* names_ = nullptr;
    testkit::Fake* panel_fake_ = nullptr;
    std::vector<uint32_t> panels_;
};

TEST_F(SequenceScreensTest, MenuBuildsHeadingOptionsAndHiddenPlaces) {
    put8(kWindow + 0x97, 1);
    args({kWindow, kList});
    run_at(cs::sequence_menu_build);

    const uint32_t heading = get32(cs::menu_row_bar), label = get32(cs::menu_row_label);
    EXPECT_EQ(sprite(heading).y, 40u);
    EXPECT_EQ(palette(heading), std::make_pair(0x10u, 0x11u));
    EXPECT_EQ(sprite(label).frame, 5u);  // the fourth category's label
    uint32_t bar = get32(cs::sequence_bars), place = get32(cs::sequence_placeholders);
    for (uint32_t i = 0; i < 5; i++, bar = get32(bar + 0x10), place = get32(place + 0x10)) {
        SCOPED_TRACE(i);
        EXPECT_EQ(y_of(bar), static_cast<int32_t>(75 + 22 * i));
        EXPECT_TRUE(visible(bar));
        EXPECT_FALSE(visible(place));
        EXPECT_EQ(palette(bar), i == 1 ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
    }
    ASSERT_EQ(lines_.size(), 5u);
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines_[i].slot, 2 + i);
        EXPECT_EQ(lines_[i].x, 2000u);
        EXPECT_EQ(lines_[i].y, 75 + 22 * i);  // from the hidden place
        EXPECT_EQ(lines_[i].format, i == 1 ? cs::sequence_format_current : cs::sequence_format_other);
        EXPECT_EQ(lines_[i].words[0], i == 1 ? 255u : 130u);
        EXPECT_EQ(lines_[i].text, "option" + std::to_string(i));
    }
}

TEST_F(SequenceScreensTest, MenuMovesWithinFiveOptionsAndRefusedMovesTakeNoButton) {
    open_menu();
    struct Case {
        uint16_t dirs, buttons;
        uint8_t row_before, row_after;
        size_t cursor_sounds;
    };
    const Case cases[] = {
        {kDown, 0, 0, 1, 1}, {kUp, 0, 3, 2, 1}, {kDown, 0, 4, 4, 0},  // last option: no wrap
        {kUp, kA, 0, 0, 0},                                           // refused up: A is not taken
        {kUp, kB, 0, 0, 0},                                           // nor B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_before);
        const size_t sounds_before = sounds(0x300), gotos = goto_->count();
        put8(kWindow + 0x97, c.row_before);
        pad(c.dirs, c.buttons);
        frame(cs::sequence_menu_update);
        EXPECT_EQ(get8(kWindow + 0x97), c.row_after);
        EXPECT_EQ(sounds(0x300) - sounds_before, c.cursor_sounds);
        EXPECT_EQ(goto_->count(), gotos);
        EXPECT_EQ(palette(get32(cs::sequence_bars)),
                  c.row_after == 0 ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
    }
}

TEST_F(SequenceScreensTest, SizedViewOpensAtTwoAndRightGrowsItToFive) {
    for (uint32_t n = 2; n <= 5; n++) store(n, 1, n);
    open_menu(1);
    pad(0, kA);
    frame(cs::sequence_menu_update);

    EXPECT_EQ(last_goto(), cs::sequence_view_update_sized);
    EXPECT_EQ(sounds(0x104), 1u);
    EXPECT_EQ(get8(kWindow + 0x97), 1u);
    EXPECT_EQ(get8(kWindow + 0x91), 2u);
    EXPECT_EQ(clear_from_->call(0).a[0], 2u);
    // The heading: a highlighted bar where the menu's heading was, and the
    // option's name over it.
    const uint32_t heading = get32(cs::sequence_bars);
    EXPECT_EQ(y_of(heading), 40);
    EXPECT_EQ(palette(heading), std::make_pair(0x10u, 0x11u));
    EXPECT_TRUE(alive(heading));
    EXPECT_FALSE(alive(get32(cs::sequence_placeholders)));

    auto check_view = [&](uint32_t n) {
        SCOPED_TRACE(n);
        const uint32_t left = get32(cs::menu_arrow), right = get32(left + 0x10);
        EXPECT_EQ(sprite(left).x, 126u);
        EXPECT_EQ(sprite(left).s, 8u);
        EXPECT_EQ(visible(left), n != 2);
        EXPECT_EQ(visible(right), n != 5);
        std::vector<std::string> want;
        for (uint32_t i = 0; i < n; i++) want.push_back(std::to_string(n) + ".1." + std::to_string(i));
        EXPECT_EQ(entries(), want);
        const std::vector<uint32_t> arrows = entry_arrows();
        ASSERT_EQ(arrows.size(), n);
        for (uint32_t i = 0; i < n; i++) EXPECT_EQ(visible(arrows[i]), i + 1 < n) << i;
    };
    check_view(2);
    for (uint32_t n = 3; n <= 5; n++) {
        lines_.clear();
        pad(kRight, 0);
        frame(cs::sequence_view_update_sized);
        EXPECT_EQ(get8(kWindow + 0x91), n);
        EXPECT_EQ(clear_from_->calls().back().a[0], 3u);
        check_view(n);
    }
    // Refused at 5: no sound, nothing rebuilt; the two length arrows pulse
    // together.
    const size_t cursor = sounds(0x300), made = made_;
    pad(kRight, 0);
    frame(cs::sequence_view_update_sized);
    EXPECT_EQ(get8(kWindow + 0x91), 5u);
    EXPECT_EQ(sounds(0x300), cursor);
    EXPECT_EQ(made_, made);
    ASSERT_GE(pulse_->count(), 2u);
    const auto& first = pulse_->calls()[pulse_->count() - 2];
    const auto& second = pulse_->calls().back();
    EXPECT_EQ(first.a[0], get32(cs::menu_arrow));
    EXPECT_EQ(first.a[1], 384u);
    EXPECT_EQ(second.a[0], get32(get32(cs::menu_arrow) + 0x10));
    EXPECT_EQ(second.a[1], 0u);
}

TEST_F(SequenceScreensTest, FixedViewShowsStoredEntriesAndAnEmptyListABlankLine) {
    store(5, 3, 3);
    open_menu(3);
    pad(0, kA);
    frame(cs::sequence_menu_update);
    EXPECT_EQ(last_goto(), cs::sequence_view_update_fixed);
    EXPECT_EQ(entries(), (std::vector<std::string>{"5.3.0", "5.3.1", "5.3.2"}));
    std::vector<uint32_t> arrows = entry_arrows();
    ASSERT_EQ(arrows.size(), 3u);
    EXPECT_EQ(std::count_if(arrows.begin(), arrows.end(), [&](uint32_t o) { return visible(o); }), 2);

    // Back, to the empty list of option 4.
    pad(0, kB);
    frame(cs::sequence_view_update_fixed);
    EXPECT_EQ(last_goto(), cs::sequence_menu_update);
    put8(kWindow + 0x97, 4);
    lines_.clear();
    pad(0, kA);
    frame(cs::sequence_menu_update);
    std::vector<TextLine> slot4;
    for (const TextLine& l : lines_) {
        if (l.slot == 4) slot4.push_back(l);
    }
    ASSERT_EQ(slot4.size(), 1u);
    EXPECT_EQ(slot4[0].format, cs::action_line_empty_text);  // a blank line, no name from address 0
    arrows = entry_arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_FALSE(visible(arrows[0]));
}

TEST_F(SequenceScreensTest, BackFromAViewRebuildsTheMenuOnItsOption) {
    store(2, 0, 2);
    open_menu(0);
    pad(0, kA);
    frame(cs::sequence_menu_update);
    const uint32_t view_heading = get32(cs::sequence_bars);
    lines_.clear();
    pad(0, kB);
    frame(cs::sequence_view_update_sized);

    EXPECT_EQ(last_goto(), cs::sequence_menu_update);
    EXPECT_FALSE(alive(view_heading));
    EXPECT_FALSE(alive(get32(view_heading + 0x10)));  // the view went with it
    EXPECT_EQ(get8(kWindow + 0x97), 0u);
    EXPECT_EQ(y_of(get32(cs::menu_row_bar)), 40);
    EXPECT_EQ(palette(get32(cs::sequence_bars)), std::make_pair(0x10u, 0x11u));
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_[0].format, cs::sequence_format_current);
    EXPECT_EQ(chain(kWindow).size(), 1u + 2 + 5 + 5);  // the window's panel, heading, bars, places
}

TEST_F(SequenceScreensTest, BackFromTheMenuSlidesTheHeadingToTheFourthRow) {
    open_menu(2);
    put16(kWindow + 0x3C, 9);
    const uint32_t heading = get32(cs::menu_row_bar);
    pad(0, kB);
    frame(cs::sequence_menu_update);

    EXPECT_EQ(last_goto(), cs::action_row_return);
    EXPECT_EQ(get8(kWindow + 0x97), 3u);
    EXPECT_EQ(get16(kWindow + 0x3C), 0u);
    EXPECT_EQ(clear_from_->call(0).a[0], 2u);
    EXPECT_TRUE(alive(heading));
    EXPECT_TRUE(alive(get32(cs::menu_row_label)));
    EXPECT_FALSE(alive(get32(cs::sequence_bars)));
    EXPECT_EQ(chain(kWindow).size(), 3u);
}

TEST_F(SequenceScreensTest, StartClosesTheMenuFromEveryScreen) {
    store(2, 0, 2);
    open_menu(0);
    pad(0, kStart);
    frame(cs::sequence_menu_update);
    pad(0, 0);
    frame(cs::sequence_menu_update);
    pad(0, kStart);
    frame(cs::sequence_view_update_sized);
    frame(cs::sequence_view_update_fixed);
    ASSERT_EQ(leave_->count(), 3u);
    EXPECT_EQ(window_close_->count(), 3u);
    for (const auto& c : leave_->calls()) {
        EXPECT_EQ(c.a[0], kWindow);
        EXPECT_EQ(c.a[1], sym::window_closed_return);
        EXPECT_EQ(c.a[2], 4u);
        EXPECT_EQ(c.a[3], 1u);
    }
}

}  // namespace
