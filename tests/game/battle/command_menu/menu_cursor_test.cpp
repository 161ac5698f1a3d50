// The command menu's cursor and highlight: the plain and the enabled-only
// steps with their sound, the colours and texts of the vertical panel, the
// two-way, stick and ring highlights, and the two page marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cm = game::battle::command_menu;
namespace obj = game::boot::display_object;
namespace s = sym::battle;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kPad = 0x80300400;
constexpr uint32_t kList = 0x80300800;  // object-list array: marks, then bars, then labels
constexpr uint32_t kObjects = 0x80301000;
constexpr uint32_t kTexts = 0x80302000;

// Object k of the fixture (marks 0 and 1, bars 2.., labels 7..).
constexpr uint32_t object(uint32_t k) { return kObjects + 0x40 * k; }
constexpr uint32_t bar(uint32_t i) { return object(2 + i); }
constexpr uint32_t label(uint32_t i) { return object(7 + i); }

class MenuCursorTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        sound_ = &fake(sym::sound_play);
        colour_ = &fake(sym::object_set_palette_color);
        colours_ = &fake(sym::object_set_palette_colors);
        pulse_ = &fake(sym::object_pulse_palette_colors).records_stack(3);
        compose_ = &fake(sym::text_slot_compose).records_stack(3);
        tier_full_ = &fake(s::menu_tier_full_test).returns(0);
        for (uint32_t k = 0; k < 12; k++) put32(kList + 4 * k, object(k));
        put32(s::menu_bars, kList + 4 * 2);
        put32(s::menu_labels, kList + 4 * 7);
        put32(kProcess + cm::kPad, kPad);
        put8(kProcess + cm::kPage, 0);
    }

    // A panel of `enabled.size()` rows on screen, with texts at (x, y).
    void panel(std::initializer_list<int> enabled, int cursor) {
        put8(kProcess + cm::kRows, static_cast<uint8_t>(enabled.size()));
        put8(kProcess + cm::kNewRows, static_cast<uint8_t>(enabled.size()));
        uint32_t i = 0;
        for (int e : enabled) {
            const uint32_t row = cm::row_address(i);
            put8(row + cm::menu_row::enabled, static_cast<uint8_t>(e));
            put16(row + cm::menu_row::x, static_cast<uint16_t>(-40 + 60 * static_cast<int>(i)));
            put16(row + cm::menu_row::y, static_cast<uint16_t>(100 + 18 * i));
            put32(row + cm::menu_row::text, kTexts + 0x10 * i);
            i++;
        }
        put8(kProcess + cm::kCursor, static_cast<uint8_t>(cursor));
    }
    void press(uint16_t dirs) { put16(kPad + cm::kPadDirections, dirs); }
    int cursor() const { return static_cast<int8_t>(get8(kProcess + cm::kCursor)); }

    // The colours given to an object: (primary, secondary or -1) per call.
    std::vector<std::pair<int, int>> colours_of(uint32_t object) const {
        std::vector<std::pair<int, int>> out;
        for (const auto& c : colour_->calls()) {
            if (c.a[0] == object) out.push_back({static_cast<int>(c.a[1]), -1});
        }
        for (const auto& c : colours_->calls()) {
            if (c.a[0] == object) out.push_back({static_cast<int>(c.a[1]), static_cast<int>(c.a[2])});
        }
        return out;
    }
    using Colours = std::vector<std::pair<int, int>>;

    testkit::Fake *sound_ = nullptr, *colour_ = nullptr, *colours_ = nullptr, *pulse_ = nullptr, *compose_ = nullptr,
                  *tier_full_ = nullptr;
};

TEST_F(MenuCursorTest, PlainStepMovesWithinThePanel) {
    struct Case {
        const char* name;
        uint16_t dirs;
        int from, to;
        uint32_t moved;
        size_t sounds;
    };
    const Case cases[] = {
        {"down", cm::kDirDown, 0, 1, 1, 1},
        {"up", cm::kDirUp, 2, 1, 1, 1},
        {"up on row 0", cm::kDirUp, 0, 0, 1, 0},
        {"down on the last row", cm::kDirDown, 2, 2, 1, 0},
        {"up wins over down", cm::kDirUp | cm::kDirDown, 1, 0, 1, 1},
        {"nothing entered", cm::kDirLeft, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel({1, 0, 1}, c.from);
        press(c.dirs);
        const size_t before = sound_->count();
        EXPECT_EQ(call(s::menu_cursor_step, {kProcess}), c.moved);
        EXPECT_EQ(cursor(), c.to);
        ASSERT_EQ(sound_->count(), before + c.sounds);
        if (c.sounds != 0) EXPECT_EQ(sound_->call(before).a[0], cm::kSoundPanelMove);
    }
}

// The cursor skips disabled rows with one sound each way.
TEST_F(MenuCursorTest, EnabledStepSkipsDisabledRowsWithOneSound) {
    panel({1, 0, 1}, 0);
    press(cm::kDirDown);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 1u);
    EXPECT_EQ(cursor(), 2);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], cm::kSoundPanelMove);

    press(cm::kDirUp);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 1u);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(sound_->count(), 2u);

    // At the ends, and with only disabled rows beyond, the step is reported
    // without a move or a sound.
    press(cm::kDirUp);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 1u);
    panel({1, 1, 0}, 1);
    press(cm::kDirDown);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 1u);
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(sound_->count(), 2u);
}

TEST_F(MenuCursorTest, CursorOnADisabledRowMovesSilentlyToTheFirstEnabledRow) {
    panel({0, 0, 1, 1}, 0);
    press(0);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 0u);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(sound_->count(), 0u);

    // A correction followed by a step sounds only for the step.
    panel({0, 1, 1}, 0);
    press(cm::kDirDown);
    EXPECT_EQ(call(s::menu_cursor_step_enabled, {kProcess}), 1u);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(sound_->count(), 1u);
}

TEST_F(MenuCursorTest, AllRowsDisabledLeaveTheCursorAtTheRowCountWithNoRowLit) {
    panel({0, 0, 0}, 1);
    for (uint16_t dirs : {uint16_t{0}, uint16_t{cm::kDirUp}, uint16_t{cm::kDirDown}}) {
        SCOPED_TRACE(dirs);
        press(dirs);
        call(s::menu_cursor_step_enabled, {kProcess});
        EXPECT_EQ(cursor(), 3);
    }
    EXPECT_EQ(sound_->count(), 0u);
    EXPECT_EQ(colour_->count(), 0u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(colours_of(bar(i)), (Colours{{2, 14}, {2, 14}, {2, 14}}));
}

TEST_F(MenuCursorTest, HighlightLightsTheCursorRowAndComposesTexts) {
    panel({1, 1, 0}, 0);
    put8(kProcess + cm::kPage, 2);
    put8(sym::battle_acting_side, 1);
    call(s::menu_highlight_refresh, {kProcess});

    EXPECT_EQ(colours_of(label(0)), (Colours{{1, -1}}));
    EXPECT_EQ(colours_of(bar(0)), (Colours{{1, 7}}));
    EXPECT_EQ(colours_of(label(1)), (Colours{{2, -1}}));
    EXPECT_EQ(colours_of(bar(1)), (Colours{{8, 9}}));
    EXPECT_TRUE(colours_of(label(2)).empty());
    EXPECT_EQ(colours_of(bar(2)), (Colours{{2, 14}}));
    EXPECT_EQ(pulse_->count(), 0u);

    // Rows 0 and 1 compose their texts centred on the row's x; the disabled row does not.
    ASSERT_EQ(compose_->count(), 2u);
    const auto& lit = compose_->call(0);
    EXPECT_EQ(lit.a[0], 0u);
    EXPECT_EQ(lit.a[1], static_cast<uint32_t>(-40 + 1000));
    EXPECT_EQ(lit.a[2], 100u);
    EXPECT_EQ(lit.a[3], s::menu_row_lit_format);
    EXPECT_EQ(lit.stack, (std::vector<uint32_t>{0xFF, 4, kTexts}));
    const auto& plain = compose_->call(1);
    EXPECT_EQ(plain.a[0], 1u);
    EXPECT_EQ(plain.a[1], static_cast<uint32_t>(20 + 1000));
    EXPECT_EQ(plain.a[2], 118u);
    EXPECT_EQ(plain.a[3], s::menu_row_plain_format);
    EXPECT_EQ(plain.stack, (std::vector<uint32_t>{0x82, 4, kTexts + 0x10}));
}

TEST_F(MenuCursorTest, FullTierPulsesTheCursorBarOnTheActingSidesChannel) {
    panel({1, 1}, 1);
    put8(sym::battle_acting_side, 1);
    tier_full_->returns(1);
    call(s::menu_highlight_refresh, {kProcess});
    ASSERT_EQ(tier_full_->count(), 1u);
    EXPECT_EQ(tier_full_->call().a[0], kProcess);
    ASSERT_EQ(pulse_->count(), 1u);
    const auto& p = pulse_->call();
    EXPECT_EQ(p.a[0], bar(1));
    EXPECT_EQ(p.a[1], 0u);
    EXPECT_EQ(p.a[2], 1u);
    EXPECT_EQ(p.a[3], 1u);
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{27, 7, 27}));
}

TEST_F(MenuCursorTest, NoTextsOnPageZeroOrANegativePage) {
    for (int page : {0, -1}) {
        panel({1, 1}, 0);
        put8(kProcess + cm::kPage, static_cast<uint8_t>(page));
        call(s::menu_highlight_refresh, {kProcess});
    }
    EXPECT_EQ(compose_->count(), 0u);
    EXPECT_EQ(colours_->count(), 4u);
}

TEST_F(MenuCursorTest, PairAndStickHighlights) {
    panel({1, 1, 1}, 1);
    put8(s::menu_row_blocked + 2, 1);
    call(s::menu_stick_highlight, {kProcess});
    EXPECT_EQ(colours_of(label(0)), (Colours{{2, -1}}));
    EXPECT_EQ(colours_of(bar(0)), (Colours{{2, 4}}));
    EXPECT_EQ(colours_of(label(1)), (Colours{{1, -1}}));
    EXPECT_EQ(colours_of(bar(1)), (Colours{{1, 3}}));
    EXPECT_EQ(colours_of(bar(2)), (Colours{{2, 14}}));

    // The two-way panel ignores the blocked bytes.
    panel({1, 1}, 0);
    put8(s::menu_row_blocked + 1, 1);
    const size_t before = colours_->count();
    call(s::menu_pair_highlight, {kProcess});
    ASSERT_EQ(colours_->count(), before + 2);
    EXPECT_EQ(colours_->call(before).a[0], bar(0));
    EXPECT_EQ(colours_->call(before).a[1], 1u);
    EXPECT_EQ(colours_->call(before + 1).a[0], bar(1));
    EXPECT_EQ(colours_->call(before + 1).a[1], 2u);
    EXPECT_EQ(colours_->call(before + 1).a[2], 4u);
    EXPECT_EQ(compose_->count(), 0u);
}

TEST_F(MenuCursorTest, RingPulsesTheCursorEntryAndPlainsTheOthers) {
    panel({1, 1, 1, 1}, 2);
    call(s::menu_ring_highlight, {kProcess, kList});
    ASSERT_EQ(pulse_->count(), 1u);
    const auto& p = pulse_->call();
    EXPECT_EQ(p.a[0], object(2));
    EXPECT_EQ(p.a[1], 0x200u);
    EXPECT_EQ(p.a[2], 4u);
    EXPECT_EQ(p.a[3], 11u);
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{1, 4, 3}));
    for (uint32_t k : {0u, 1u, 3u}) EXPECT_EQ(colours_of(object(k)), (Colours{{13, 13}})) << k;
    EXPECT_TRUE(colours_of(object(4)).empty());
}

TEST_F(MenuCursorTest, MarksShownByModeAndLitByOpenChoices) {
    struct Case {
        const char* name;
        int slide, mode, page, pages;
        uint8_t before, mark0, mark1;
    };
    const Case cases[] = {
        {"slide hides both", 1, 0, 1, 3, 1, 0, 0},
        {"slide hides both in mode 1", -1, 1, 1, 3, 1, 0, 0},
        {"mode -1", 0, -1, 1, 3, 0, 0, 1},
        {"mode 0", 0, 0, 1, 3, 0, 1, 1},
        {"mode 1 before the last page", 0, 1, 2, 3, 0, 1, 1},
        {"mode 1 on the last page", 0, 1, 3, 3, 1, 1, 0},
        {"other mode keeps them", 0, 2, 1, 3, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put8(kProcess + cm::kSlide, static_cast<uint8_t>(c.slide));
        put8(kProcess + cm::kPage, static_cast<uint8_t>(c.page));
        put8(kProcess + cm::kPages, static_cast<uint8_t>(c.pages));
        put8(object(0) + obj::shown, c.before);
        put8(object(1) + obj::shown, c.before);
        const size_t before = colours_->count();
        call(s::menu_marks_show, {kProcess, kList, static_cast<uint32_t>(c.mode)});
        EXPECT_EQ(get8(object(0) + obj::shown), c.mark0);
        EXPECT_EQ(get8(object(1) + obj::shown), c.mark1);
        EXPECT_EQ(colours_->count(), before + 2);
    }

    for (uint8_t open : {0, 1, 2, 3}) {
        SCOPED_TRACE(open);
        put8(kProcess + cm::kOpenChoices, open);
        const size_t before = colours_->count();
        call(s::menu_marks_light, {kProcess, kList});
        ASSERT_EQ(colours_->count(), before + 2);
        const auto& mark1 = colours_->call(before);
        const auto& mark0 = colours_->call(before + 1);
        EXPECT_EQ(mark1.a[0], object(1));
        EXPECT_EQ(mark0.a[0], object(0));
        EXPECT_EQ(mark1.a[1], (open & 1) != 0 ? 1u : 15u);
        EXPECT_EQ(mark1.a[2], (open & 1) != 0 ? 3u : 2u);
        EXPECT_EQ(mark0.a[1], (open & 2) != 0 ? 1u : 15u);
        EXPECT_EQ(mark0.a[2], (open & 2) != 0 ? 3u : 2u);
    }
}

}  // namespace
