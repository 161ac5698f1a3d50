// The command menu's slide and the chosen pair's flight: the eased steps and
// the snap of a panel coming in from the side, the end that destroys the old
// panel and makes the new one the panel on screen, the row texts that travel
// with the panels, and the flight toward the upper left with its trail.
#include <gtest/gtest.h>

#include <cstdint>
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
constexpr uint32_t kList = 0x80300800;
constexpr uint32_t kObjects = 0x80301000;
constexpr uint32_t kSlots = 0x80303000;
constexpr uint32_t kTexts = 0x80304000;

constexpr uint32_t object(uint32_t k) { return kObjects + 0x40 * k; }
constexpr uint32_t slot(uint32_t k) { return kSlots + 0x10 * k; }

// Widths of the sprites: narrow bar and label.
constexpr int kBarWidth = 128, kLabelWidth = 104;

class MenuSlideTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        destroy_ = &fake(sym::object_destroy);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = listed_; });
        copy_ = &fake(sym::byte_copy);
        clear_ = &fake(sym::text_slots_clear);
        compose_ = &fake(sym::text_slot_compose).records_stack(3);
        for (uint32_t k = 0; k < 24; k++) {
            put32(kList + 4 * k, object(k));
            put32(object(k) + obj::slot, slot(k));
        }
    }

    void sprite(uint32_t k, int x, int width) {
        put16(slot(k) + 0x00, static_cast<uint16_t>(x));
        put16(slot(k) + 0x02, 122);
        put16(slot(k) + 0x04, static_cast<uint16_t>(width));
        put16(slot(k) + 0x06, 16);
    }
    int x(uint32_t k) const { return static_cast<int16_t>(get16(slot(k))); }

    // Objects: the marks 0 and 1, the old panel's bars and labels, then the
    // new panel's bars and labels. Bars at offsets x_off + pitch x i.
    void panels(int old_rows, int new_rows, int side, int pitch = 0, int pair_shift = 0) {
        old_ = old_rows;
        new_ = new_rows;
        for (int i = 0; i < old_rows; i++) {
            sprite(old_bar(i), 96, kBarWidth);
            sprite(old_label(i), 108, kLabelWidth);
        }
        const int off = -280 * side + pair_shift;
        for (int i = 0; i < new_rows; i++) {
            sprite(new_bar(i), off + pitch * i + 96, kBarWidth);
            sprite(new_label(i), off + pitch * i + 108, kLabelWidth);
            const uint32_t row = cm::row_address(static_cast<uint32_t>(i));
            put16(row + cm::menu_row::x, static_cast<uint16_t>(160 - 280 * side));
            put16(row + cm::menu_row::y, static_cast<uint16_t>(104 + 18 * i));
            put32(row + cm::menu_row::text, kTexts + 0x10 * static_cast<uint32_t>(i));
        }
        for (int i = 0; i < old_rows; i++) {
            const uint32_t row = s::menu_rows_prev + cm::menu_row::size * static_cast<uint32_t>(i);
            put16(row + cm::menu_row::x, 160);
            put16(row + cm::menu_row::y, static_cast<uint16_t>(113 + 18 * i));
            put32(row + cm::menu_row::text, kTexts + 0x100 + 0x10 * static_cast<uint32_t>(i));
        }
        put32(s::menu_bars, kList + 4 * old_bar(0));
        put32(s::menu_labels, kList + 4 * old_label(0));
        put32(s::menu_new_bars, kList + 4 * new_bar(0));
        put32(s::menu_new_labels, kList + 4 * new_label(0));
        put8(kProcess + cm::kRows, static_cast<uint8_t>(old_rows));
        put8(kProcess + cm::kNewRows, static_cast<uint8_t>(new_rows));
        put8(kProcess + cm::kSlide, static_cast<uint8_t>(side == 0 ? 1 : side));
        listed_ = 2 + 2 * static_cast<uint32_t>(new_rows);  // after the old panel is gone
    }
    uint32_t old_bar(int i) const { return 2 + static_cast<uint32_t>(i); }
    uint32_t old_label(int i) const { return 2 + static_cast<uint32_t>(old_ + i); }
    uint32_t new_bar(int i) const { return 2 + static_cast<uint32_t>(2 * old_ + i); }
    uint32_t new_label(int i) const { return 2 + static_cast<uint32_t>(2 * old_ + new_ + i); }
    int8_t slide() const { return static_cast<int8_t>(get8(kProcess + cm::kSlide)); }
    void step(uint32_t flags = 0) { call(s::menu_slide_step, {kProcess, kList, flags}); }

    int old_ = 0, new_ = 0;
    uint32_t listed_ = 0;
    testkit::Fake *destroy_ = nullptr, *list_ = nullptr, *copy_ = nullptr, *clear_ = nullptr, *compose_ = nullptr;
};

TEST_F(MenuSlideTest, PanelFromTheSideEasesInSnapsAndEnds) {
    panels(2, 3, 1);
    const std::vector<int> moves = {93, 62, 41, 28, 18, 12, 10};
    int old_moved = 0;
    for (size_t k = 0; k < moves.size(); k++) {
        SCOPED_TRACE(k);
        const int before = x(new_bar(0));
        step();
        EXPECT_EQ(x(new_bar(0)) - before, moves[k]);
        EXPECT_EQ(x(new_bar(2)), x(new_bar(0)));
        EXPECT_EQ(x(new_label(1)) - x(new_bar(1)), 12);
        old_moved += moves[k];
        EXPECT_EQ(x(old_bar(1)), 96 + old_moved);
        EXPECT_EQ(x(old_label(0)), 108 + old_moved);
        EXPECT_EQ(slide(), 1);
    }
    // The eighth call snaps the new panel to the middle; the old one moves on.
    step();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(x(new_bar(i)), 160 - kBarWidth / 2);
        EXPECT_EQ(x(new_label(i)), 160 - kLabelWidth / 2);
    }
    EXPECT_EQ(x(old_bar(0)), 96 + old_moved + 10);
    EXPECT_EQ(clear_->count(), 8u);
    EXPECT_EQ(clear_->call().a[0], 10u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(slide(), 1);

    // The ninth ends it: the old panel is destroyed and the new one is on screen.
    step();
    EXPECT_EQ(slide(), 0);
    ASSERT_EQ(destroy_->count(), 4u);
    EXPECT_EQ(destroy_->call(0).a[0], object(old_bar(0)));
    EXPECT_EQ(destroy_->call(1).a[0], object(old_label(0)));
    EXPECT_EQ(destroy_->call(2).a[0], object(old_bar(1)));
    EXPECT_EQ(destroy_->call(3).a[0], object(old_label(1)));
    EXPECT_EQ(get8(kProcess + cm::kRows), 3u);
    EXPECT_EQ(get32(s::menu_bars), kList + 4 * 2);
    EXPECT_EQ(get32(s::menu_labels), kList + 4 * 5);
    ASSERT_EQ(copy_->count(), 1u);
    EXPECT_EQ(copy_->call().a[0], s::menu_rows);
    EXPECT_EQ(copy_->call().a[1], s::menu_rows_prev);
    EXPECT_EQ(copy_->call().a[2], 60u);
    EXPECT_EQ(clear_->count(), 8u);
}

TEST_F(MenuSlideTest, PanelBuiltInPlaceEndsAtOnceWithoutMoving) {
    panels(1, 2, 0);
    step(3);
    EXPECT_EQ(slide(), 0);
    EXPECT_EQ(x(new_bar(0)), 96);
    EXPECT_EQ(x(old_bar(0)), 96);
    EXPECT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(clear_->count(), 0u);
    EXPECT_EQ(compose_->count(), 0u);
    EXPECT_EQ(copy_->count(), 1u);
    EXPECT_EQ(get8(kProcess + cm::kRows), 2u);
}

TEST_F(MenuSlideTest, HorizontalPairSnapsToCentres90And230) {
    panels(2, 2, -1, 140, -70);
    int calls = 0;
    while (slide() != 0 && calls < 20) {
        step();
        calls++;
    }
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(x(new_bar(0)) + kBarWidth / 2, 90);
    EXPECT_EQ(x(new_bar(1)) + kBarWidth / 2, 230);
    EXPECT_EQ(x(new_label(0)) + kLabelWidth / 2, 90);
    EXPECT_EQ(x(new_label(1)) + kLabelWidth / 2, 230);
}

TEST_F(MenuSlideTest, RowTextsTravelWithTheirPanelsByTheFlags) {
    panels(2, 2, -1);
    step(0);
    EXPECT_EQ(compose_->count(), 0u);
    EXPECT_EQ(get16(cm::row_address(0) + cm::menu_row::x), static_cast<uint16_t>(160 + 280));

    // Step -62 (from centre 347 to 160): old rows into slots 5 and 6, new rows into 0 and 1.
    step(3);
    ASSERT_EQ(compose_->count(), 4u);
    const auto& old1 = compose_->call(1);
    EXPECT_EQ(old1.a[0], 6u);
    EXPECT_EQ(old1.a[1], static_cast<uint32_t>(160 - 62 + 1000));
    EXPECT_EQ(old1.a[2], 131u);
    EXPECT_EQ(old1.a[3], s::menu_slide_old_format);
    EXPECT_EQ(old1.stack, (std::vector<uint32_t>{0x82, 4, kTexts + 0x110}));
    const auto& new0 = compose_->call(2);
    EXPECT_EQ(new0.a[0], 0u);
    EXPECT_EQ(new0.a[1], static_cast<uint32_t>(440 - 62 + 1000));
    EXPECT_EQ(new0.a[2], 104u);
    EXPECT_EQ(new0.a[3], s::menu_slide_new_format);
    EXPECT_EQ(new0.stack, (std::vector<uint32_t>{0x82, 4, kTexts}));

    // With the new panel's flag alone, its rows snap to x 160 with the bars.
    for (int k = 0; k < 10 && x(new_bar(0)) != 96; k++) step(2);
    ASSERT_EQ(x(new_bar(0)), 96);
    EXPECT_EQ(get16(cm::row_address(1) + cm::menu_row::x), 160u);
    EXPECT_EQ(compose_->call(compose_->count() - 1).a[1], 1160u);
}

class MenuFlightTest : public MenuSlideTest {
protected:
    void SetUp() override {
        MenuSlideTest::SetUp();
        bar_ = &fake(s::menu_bar_create).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            c->r2 = object(next_++);
        });
        label_ = &fake(s::menu_label_create).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = object(next_++);
        });
        fade_ = &fake(sym::object_fade_out_step);
        put32(s::menu_chosen_bar, object(2));
        put32(s::menu_chosen_label, object(3));
        put32(s::menu_trail_anchor, object(1));
        put32(object(1) + obj::process_next, object(2));
    }
    void fly(uint32_t frames) {
        put16(kProcess + cm::kFrames, static_cast<uint16_t>(frames));
        call(s::menu_chosen_pair_fly, {kProcess, kList, 12});
    }

    uint32_t next_ = 10;
    testkit::Fake *bar_ = nullptr, *label_ = nullptr, *fade_ = nullptr;
};

TEST_F(MenuFlightTest, FirstFrameMovesAThirdAndDropsATrailCopyOnOddFrames) {
    sprite(2, 96, kBarWidth);  // centre (160, 110): offsets (0, -20)
    put16(slot(2) + 0x02, 102);
    fly(1);
    ASSERT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(destroy_->call(0).a[0], object(3));
    EXPECT_EQ(destroy_->call(1).a[0], object(2));
    ASSERT_EQ(bar_->count(), 2u);
    ASSERT_EQ(label_->count(), 2u);
    for (size_t k = 0; k < 2; k++) {
        const auto& b = bar_->call(k);
        EXPECT_EQ(b.a[0], kProcess);
        EXPECT_EQ(b.a[1], kList);
        EXPECT_EQ(b.a[2], 1u);
        EXPECT_EQ(b.a[3], static_cast<uint32_t>(-26));
        EXPECT_EQ(b.stack, (std::vector<uint32_t>{static_cast<uint32_t>(-35), 1, 3}));
        const auto& l = label_->call(k);
        EXPECT_EQ(l.a[2], 12u);
        EXPECT_EQ(l.a[3], static_cast<uint32_t>(-26));
        EXPECT_EQ(l.stack, (std::vector<uint32_t>{static_cast<uint32_t>(-35), 1}));
    }
    // The trail fades from the anchor's next object, before the new pair exists.
    ASSERT_EQ(fade_->count(), 1u);
    EXPECT_EQ(fade_->call().a[0], object(2));
    std::vector<uint32_t> order;
    for (uint32_t v : call_log()) {
        if (v == s::menu_bar_create || v == sym::object_fade_out_step) order.push_back(v);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{s::menu_bar_create, sym::object_fade_out_step, s::menu_bar_create}));
    EXPECT_EQ(get32(s::menu_chosen_bar), object(12));
    EXPECT_EQ(get32(s::menu_chosen_label), object(13));
}

TEST_F(MenuFlightTest, EvenFramesAndSmallMovesDropNoTrail) {
    sprite(2, 96, kBarWidth);
    put16(slot(2) + 0x02, 102);
    fly(2);
    EXPECT_EQ(bar_->count(), 1u);
    EXPECT_EQ(label_->count(), 1u);

    // Centre offsets (-78, -64): both distances below 3, the pair stays put.
    sprite(2, 160 - 78 - kBarWidth / 2, kBarWidth);
    put16(slot(2) + 0x02, 130 - 64 - 8);
    put32(s::menu_chosen_bar, object(2));
    fly(3);
    ASSERT_EQ(bar_->count(), 2u);
    EXPECT_EQ(bar_->call(1).a[3], static_cast<uint32_t>(-78));
    EXPECT_EQ(bar_->call(1).stack[0], static_cast<uint32_t>(-64));

    // Without objects after the anchor nothing fades.
    put32(object(1) + obj::process_next, 0);
    const size_t faded = fade_->count();
    fly(1);
    EXPECT_EQ(fade_->count(), faded);
}

}  // namespace
