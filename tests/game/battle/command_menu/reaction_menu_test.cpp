// The reaction prompt and menu, and the direction markers they lead to: the
// prompt's pulse and its choice between the markers and the menu, the menu's
// rows, marks and disabled row, the choice by the stick with its dead zone,
// the confirmation's destinations, and the markers' places, yaws, scales and
// graphics around the fighter concerned.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "command_handler_fixture.h"
#include "main/combatant/combatant_record.h"

namespace {

using command_test::kList;
using command_test::kOther;
using command_test::kOwn;
using command_test::kPad;
using command_test::kProc;
namespace cm = game::battle::command_menu;
namespace ctl = game::battle::control;
namespace rec = game::combatant;
namespace obj = game::boot::display_object;
namespace proc = game::boot::process_record;
namespace s = sym::battle;

constexpr uint32_t kFighterA = 0x80310000, kFighterB = 0x80311000;
constexpr uint32_t kObjects = 0x80320000;  // display objects, 0x100 apart, each with a slot record at +0x80
constexpr uint32_t kSideBRef = 0x80330000;
constexpr uint32_t kModelA = 0x80331000, kModelB = 0x80332000, kBodyB = 0x80333000;
constexpr uint32_t kChosen = 0xA2;

uint32_t object_at(uint32_t i) { return kObjects + 0x100 * i; }
uint32_t slot_of(uint32_t i) { return object_at(i) + 0x80; }
int32_t as_s16(uint32_t v) { return static_cast<int16_t>(v); }

class ReactionTest : public command_test::CommandHandlerTest {
protected:
    void SetUp() override {
        CommandHandlerTest::SetUp();
        objects_ = 0;
        for (uint32_t f : {s::menu_stick_highlight, s::menu_own_state_test, s::battle_hud_power_low,
                           sym::object_destroy, sym::object_set_palette_colors, sym::process_destroy_objects,
                           sym::pad_set_auto_repeat, sym::object_set_model_entry, sym::is_hires_mode}) {
            fk(f);
        }
        fk(sym::process_destroy_objects).does([this](uint8_t*, MipsContext*) { objects_ = 0; });
        fk(sym::object_create).does([this](uint8_t*, MipsContext*) { objects_++; });
        for (uint32_t i = 0; i < 16; i++) {
            put32(kList + 4 * i, object_at(i));
            put32(object_at(i) + obj::slot, slot_of(i));
            put32(object_at(i) + obj::process_prev, i == 0 ? 0 : object_at(i - 1));
        }
        put32(ctl::kLivePtr, kFighterA);
        put32(ctl::kOpponentFighterPtr, kFighterB);
    }
    void own_state(uint32_t v) { fk(s::menu_own_state_test).returns(v); }
    void flag38(uint32_t record, bool on) { put32(record + rec::kFlags2, on ? rec::kFlagBit31 : 0); }
    void stick(int32_t x, int32_t y, uint32_t buttons = 0) {
        put16(kPad + cm::kPadStickX, static_cast<uint16_t>(x));
        put16(kPad + cm::kPadStickY, static_cast<uint16_t>(y));
        put16(kPad + cm::kPadPressed, static_cast<uint16_t>(buttons));
    }
};

TEST_F(ReactionTest, PromptPulsesUntilFrameSeventeen) {
    put32(kProc + proc::first_object, 0);
    for (uint32_t frames : {0u, 16u}) {
        SCOPED_TRACE(frames);
        fresh();
        put16(kProc + cm::kFrames, static_cast<uint16_t>(frames));
        frame(s::battle_reaction_prompt);
        ASSERT_EQ(count(sym::ui_sprite_create), 1u);  // the caption, made once the process has no object
        const auto& sprite = fk(sym::ui_sprite_create).call();
        EXPECT_EQ(sprite.a[2], 0x66u);
        EXPECT_EQ(sprite.a[3], 120u);
        EXPECT_EQ(sprite.stack, (std::vector<uint32_t>{122, 80, 16, 0, 0, 255, 544, 22}));
        ASSERT_EQ(count(sym::object_pulse_palette_colors), 1u);
        const auto& pulse = fk(sym::object_pulse_palette_colors).call();
        EXPECT_EQ(pulse.a[1], 768u);
        EXPECT_EQ(pulse.a[2], 4u);
        EXPECT_EQ(pulse.a[3], 11u);
        EXPECT_EQ(pulse.stack, (std::vector<uint32_t>{1, 4, 3}));
        EXPECT_EQ(count(sym::sound_play), 0u);
        EXPECT_EQ(went(), 0u);
    }
    // With the caption there, no second one is made.
    fresh();
    put32(kProc + proc::first_object, object_at(0));
    frame(s::battle_reaction_prompt);
    EXPECT_EQ(count(sym::ui_sprite_create), 0u);
    EXPECT_EQ(fk(sym::object_pulse_palette_colors).call().a[0], object_at(0));
}

TEST_F(ReactionTest, PromptChoosesMarkersOrMenu) {
    struct Case {
        uint32_t side, facing;
        bool other_flag38;
        uint32_t own_state;
        bool markers;
    };
    const Case cases[] = {
        {0, 0, false, 0, true}, {1, 0, false, 0, true},  {0, 1, false, 0, false},
        {0, 0, true, 0, false}, {0, 0, false, 1, false}, {1, 1, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " facing " << c.facing << " flag38 " << c.other_flag38
                                        << " own state " << c.own_state);
        fresh();
        put32(kProc + proc::first_object, object_at(0));
        put16(kProc + cm::kFrames, 17);
        put8(sym::battle_acting_side, static_cast<uint8_t>(c.side));
        fk(s::battle_actor_faces_axis_strict).returns(c.facing);
        flag38(kOther, c.other_flag38);
        own_state(c.own_state);
        frame(s::battle_reaction_prompt);
        EXPECT_EQ(count(sym::object_pulse_palette_colors), 0u);
        ASSERT_EQ(count(sym::sound_play), 1u);
        EXPECT_EQ(fk(sym::sound_play).call().a[0], 630u);
        // The fighter of the other side is tested.
        EXPECT_EQ(fk(s::battle_actor_faces_axis_strict).call().a[0], c.side == 0 ? kFighterB : kFighterA);
        EXPECT_EQ(get8(kProc + cm::kFacing), c.facing);
        if (c.markers) {
            EXPECT_EQ(went(), s::battle_command_ring_markers_open);
            EXPECT_EQ(count(sym::object_destroy), 0u);
        } else {
            EXPECT_EQ(went(), s::battle_reaction_menu_open);
            ASSERT_EQ(count(sym::object_destroy), 1u);
            EXPECT_EQ(fk(sym::object_destroy).call().a[0], object_at(0));
        }
    }
}

TEST_F(ReactionTest, MenuOpensWithThreeOrTwoRows) {
    // Places and sub-images of the row marks, and places of the bars and
    // labels, of a menu of three rows and of two.
    struct Layout {
        std::vector<uint32_t> mark_x, mark_y, mark_sub;
        std::vector<int32_t> bar_x, bar_y;
    };
    const Layout three{{144, 168, 156}, {144, 144, 126}, {6, 6, 5}, {-70, 70, 0}, {20, 20, -20}};
    const Layout two{{144, 168}, {126, 126}, {6, 6}, {-70, 70}, {0, 0}};
    struct Case {
        const char* name;
        uint32_t own_state;
        bool flag38;
        uint32_t own, side_mark;
        const Layout& layout;
        std::vector<uint32_t> labels;
    };
    const Case cases[] = {
        {"three rows", 0, false, kOwn, 0, three, {13, 14, 12}},
        {"three rows flagged", 0, true, kOther, 0, three, {17, 18, 16}},
        {"three rows, row 1 disabled", 0, false, kOwn, 1, three, {13, 14, 12}},
        {"two rows", 1, true, kOwn, 1, two, {15, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout& l = c.layout;
        fresh();
        put32(kProc + cm::kRecord, c.own);
        flag38(c.own, c.flag38);
        own_state(c.own_state);
        fk(s::battle_hud_power_low).returns(c.side_mark);
        put8(s::menu_row_blocked + 2, 1);  // left from an earlier menu: rewritten for a menu of three
        set8(cm::kCursor, 1);
        set8(kChosen, 1);
        frame(s::battle_reaction_menu_open);
        const uint32_t rows = static_cast<uint32_t>(c.labels.size());
        EXPECT_EQ(s8(cm::kRows), static_cast<int8_t>(rows));

        const auto& sprites = fk(sym::ui_sprite_create).calls();
        ASSERT_EQ(sprites.size(), rows);
        for (uint32_t i = 0; i < rows; i++) {
            EXPECT_EQ(sprites[i].a[2], i == 0 ? 0xE6u : 0x66u) << i;
            EXPECT_EQ(sprites[i].a[3], l.mark_x[i]) << i;
            EXPECT_EQ(sprites[i].stack,
                      (std::vector<uint32_t>{l.mark_y[i], 8, 8, i == 0 ? 8u : 0u, 0, 255, 521, l.mark_sub[i]}))
                << i;
        }
        // The side mark is asked for row 1 only, for the process's own side.
        ASSERT_EQ(count(s::battle_hud_power_low), 1u);
        EXPECT_EQ(fk(s::battle_hud_power_low).call().a[0], c.own == kOwn ? 0u : 1u);
        const auto& colours = fk(sym::object_set_palette_colors).calls();
        ASSERT_EQ(colours.size(), rows);
        for (uint32_t i = 0; i < rows; i++) {
            const bool blocked = i == 1 && c.side_mark != 0;
            EXPECT_EQ(get8(s::menu_row_blocked + i), blocked ? 1u : 0u) << i;
            EXPECT_EQ(colours[i].a[0], object_at(i)) << i;
            EXPECT_EQ(colours[i].a[1], blocked ? 15u : 1u) << i;
            EXPECT_EQ(colours[i].a[2], blocked ? 2u : 3u) << i;
        }

        const auto& bars = fk(s::menu_bar_create).calls();
        const auto& labels = fk(s::menu_label_create).calls();
        ASSERT_EQ(bars.size(), rows);
        ASSERT_EQ(labels.size(), rows);
        for (uint32_t i = 0; i < rows; i++) {
            EXPECT_EQ(bars[i].a[2], 1u);
            EXPECT_EQ(as_s16(bars[i].a[3]), l.bar_x[i]) << i;
            EXPECT_EQ(as_s16(bars[i].stack[0]), l.bar_y[i]) << i;
            EXPECT_EQ(bars[i].stack[1], 2u);
            EXPECT_EQ(bars[i].stack[2], 4u);
            EXPECT_EQ(labels[i].a[2], c.labels[i]) << i;
            EXPECT_EQ(as_s16(labels[i].a[3]), l.bar_x[i]) << i;
            EXPECT_EQ(as_s16(labels[i].stack[0]), l.bar_y[i]) << i;
            EXPECT_EQ(labels[i].stack[1], 2u);
        }
        EXPECT_EQ(get32(s::menu_bars), kList + 4 * rows);
        EXPECT_EQ(get32(s::menu_labels), kList + 4 * 2 * rows);
        EXPECT_EQ(s8(kChosen), 0);
        EXPECT_EQ(s8(cm::kCursor), 3);
        EXPECT_EQ(count(s::menu_stick_highlight), 1u);
        EXPECT_EQ(went(), s::battle_reaction_select);
    }
}

TEST_F(ReactionTest, StickChoosesBeyondTheDeadZone) {
    struct Case {
        const char* name;
        uint32_t rows;
        bool row1_blocked;
        int32_t old;  // 3: nothing chosen yet
        int32_t x, y;
        int32_t chosen;  // -1: nothing chosen
    };
    const Case cases[] = {
        {"x at 40", 3, false, 3, 40, 0, -1},
        {"x at -40", 3, false, 3, -40, 0, -1},
        {"y at 40", 3, false, 3, 0, 40, -1},
        {"y at -40", 3, false, 3, 0, -40, -1},
        {"left", 3, false, 3, -41, 0, 0},
        {"right", 3, false, 3, 41, 0, 1},
        {"up", 3, false, 3, 0, 41, 2},
        {"up-left of three", 3, false, 3, -60, 60, 2},
        {"up-left of two", 2, false, 3, -60, 60, 0},
        {"up of two", 2, false, 3, 0, 60, -1},
        {"down first", 3, false, 3, 0, -41, 1},
        {"down on row 1", 3, false, 1, 0, -41, 1},
        {"down on row 0", 3, false, 0, 0, -41, 0},
        {"down on row 2", 3, false, 2, 0, -41, 2},
        {"right, row 1 disabled", 3, true, 3, 60, 0, -1},
        {"down, row 1 disabled", 3, true, 3, 0, -60, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        set8(cm::kRows, static_cast<int32_t>(c.rows));
        put8(s::menu_row_blocked + 1, c.row1_blocked ? 1 : 0);
        set8(cm::kCursor, c.old);
        set8(kChosen, c.old == 3 ? 0 : 1);
        stick(c.x, c.y);
        frame(s::battle_reaction_select);
        if (c.chosen < 0) {
            EXPECT_EQ(s8(kChosen), 0);
            EXPECT_EQ(s8(cm::kCursor), 3);
            EXPECT_EQ(count(s::menu_stick_highlight), 0u);
        } else {
            EXPECT_EQ(s8(kChosen), 1);
            EXPECT_EQ(s8(cm::kCursor), c.chosen);
            EXPECT_EQ(count(s::menu_stick_highlight), 1u);
            // The move sound only when the row changes.
            EXPECT_EQ(count(sym::sound_play), c.chosen != c.old ? 1u : 0u);
            if (c.chosen != c.old) EXPECT_EQ(fk(sym::sound_play).call().a[0], 768u);
        }
        EXPECT_EQ(went(), 0u);
    }
}

TEST_F(ReactionTest, AConfirmsTheChosenRow) {
    struct Case {
        const char* name;
        uint32_t rows, own_state, row;
        bool flag38;
        uint32_t to;
    };
    const Case cases[] = {
        {"left of two", 2, 1, 0, false, s::battle_command_pair_markers_open},
        {"right of two", 2, 1, 1, false, s::func_80239A5C_110397C},
        {"left of three", 3, 0, 0, false, s::func_80239A5C_110397C},
        {"right of three", 3, 0, 1, false, s::func_80239A5C_110397C},
        {"up", 3, 0, 2, false, s::battle_command_ring_markers_open},
        {"up, flagged", 3, 0, 2, true, s::func_80239A5C_110397C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        set8(cm::kRows, static_cast<int32_t>(c.rows));
        set8(cm::kCursor, static_cast<int32_t>(c.row));
        set8(kChosen, 1);
        own_state(c.own_state);
        flag38(kOwn, c.flag38);
        put16(kProc + cm::kFrames, 40);
        stick(0, 0, cm::kButtonA);
        frame(s::battle_reaction_select);
        ASSERT_EQ(count(sym::sound_play), 1u);
        EXPECT_EQ(fk(sym::sound_play).call().a[0], 260u);
        EXPECT_EQ(get16(kProc + cm::kFrames), 0u);
        EXPECT_EQ(went(), c.to);
    }

    // A without a chosen row does nothing.
    fresh();
    set8(cm::kRows, 3);
    set8(cm::kCursor, 3);
    set8(kChosen, 0);
    stick(0, 0, cm::kButtonA);
    frame(s::battle_reaction_select);
    EXPECT_EQ(count(sym::sound_play), 0u);
    EXPECT_EQ(went(), 0u);

    // The stick's first choice and A in one frame: the row is taken at once.
    fresh();
    set8(cm::kRows, 3);
    set8(cm::kCursor, 3);
    set8(kChosen, 0);
    stick(0, 60, cm::kButtonA);
    frame(s::battle_reaction_select);
    ASSERT_EQ(count(sym::sound_play), 2u);
    EXPECT_EQ(fk(sym::sound_play).call(0).a[0], 768u);
    EXPECT_EQ(fk(sym::sound_play).call(1).a[0], 260u);
    EXPECT_EQ(went(), s::battle_command_ring_markers_open);
}

// The direction markers.
class MarkersTest : public ReactionTest {
protected:
    void SetUp() override {
        ReactionTest::SetUp();
        put32(ctl::kPlayerObjectPtr, object_at(40));
        put32(object_at(40) + obj::model, kModelA);
        put32(ctl::gs(0x448), kSideBRef);
        put32(kSideBRef, kFighterB);
        put32(kFighterB + proc::first_object, kBodyB);
        put32(kBodyB + obj::model, kModelB);
        for (uint32_t i = 0; i < 16; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0x11110000 + i);
        for (uint32_t i = 0; i < 6; i++) putf(s::marker_ring_scales + 4 * i, 1.5f + static_cast<float>(i));
        put32(slot_of(1) + 0x24, 0x5);
    }
    void model(uint32_t m, float x, float y, float z, uint16_t yaw) {
        putf(m + 0x04, x);
        putf(m + 0x08, y);
        putf(m + 0x0C, z);
        put16(m + 0x12, yaw);
    }
};

TEST_F(MarkersTest, RingSurroundsSideAFighter) {
    put8(sym::battle_acting_side, 1);
    model(kModelA, 10.0f, 2.25f, -7.5f, 0xFC00);
    objects_ = 5;  // the reaction menu's objects, all destroyed first
    fk(sym::object_create).does([this](uint8_t*, MipsContext* c) {
        // The descriptor is copied onto the caller's stack.
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get32(static_cast<uint32_t>(c->r5) + 4 * i), 0x11110000 + i);
        objects_++;
    });
    frame(s::battle_command_ring_markers_open);

    EXPECT_EQ(count(sym::process_destroy_objects), 1u);
    ASSERT_EQ(count(sym::pad_set_auto_repeat), 1u);
    const auto& repeat = fk(sym::pad_set_auto_repeat).call();
    EXPECT_EQ(repeat.a[0], 0x0F000000u);
    EXPECT_EQ(repeat.a[1], 8u);
    EXPECT_EQ(repeat.a[2], 2u);
    EXPECT_EQ(repeat.a[3], 0u);  // the other side's controller
    ASSERT_EQ(count(sym::object_create), 8u);
    ASSERT_EQ(count(sym::is_hires_mode), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const auto& entry = fk(sym::object_set_model_entry).call(i);
        EXPECT_EQ(entry.a[1], i);
        EXPECT_EQ(entry.a[2], 544u);
        EXPECT_EQ(entry.a[3], 0u);
        const uint32_t slot = slot_of(i);
        EXPECT_EQ(getf(slot + 0x04), 10.0f);
        EXPECT_EQ(getf(slot + 0x08), 3.25f);
        EXPECT_EQ(getf(slot + 0x0C), -7.5f);
        EXPECT_EQ(get16(slot + 0x10), 0u);
        EXPECT_EQ(get16(slot + 0x12), static_cast<uint16_t>(0xFC00 + 0x400 * i));  // wraps in 16 bits
        EXPECT_EQ(get16(slot + 0x14), 0u);
        // Scales from the overlay data in reverse order.
        EXPECT_EQ(getf(slot + 0x18), 3.5f);
        EXPECT_EQ(getf(slot + 0x1C), 2.5f);
        EXPECT_EQ(getf(slot + 0x20), 1.5f);
        EXPECT_EQ(get32(slot + 0x24), i == 1 ? 0x305u : 0x300u);
        EXPECT_EQ(get32(slot + 0x30), s::marker_graphics | 0x40000000u);
        const auto& colours = fk(sym::object_set_palette_colors).call(i);
        EXPECT_EQ(colours.a[0], object_at(i));
        EXPECT_EQ(colours.a[1], 13u);
        EXPECT_EQ(colours.a[2], 13u);
    }
    EXPECT_EQ(get16(slot_of(1) + 0x12), 0u);

    ASSERT_EQ(count(s::menu_bar_create), 1u);
    const auto& bar = fk(s::menu_bar_create).call();
    EXPECT_EQ(bar.a[2], 1u);
    EXPECT_EQ(as_s16(bar.a[3]), 0);
    EXPECT_EQ(bar.stack, (std::vector<uint32_t>{0xFFFFFFECu, 1, 3}));
    const auto& label = fk(s::menu_label_create).call();
    EXPECT_EQ(label.a[2], 12u);
    EXPECT_EQ(as_s16(label.a[3]), 0);
    EXPECT_EQ(as_s16(label.stack[0]), -20);
    EXPECT_EQ(label.stack[1], 1u);
    // Eight markers, then the bar and the label.
    EXPECT_EQ(objects_, 10u);
    EXPECT_EQ(get32(s::menu_chosen_bar), object_at(8));
    EXPECT_EQ(get32(s::menu_chosen_label), object_at(9));
    EXPECT_EQ(get32(s::menu_trail_anchor), object_at(7));
    EXPECT_EQ(get16(kProc + cm::kFrames), 0u);
    EXPECT_EQ(s8(cm::kNewRows), 8);
    EXPECT_EQ(s8(cm::kCursor), 0);
    EXPECT_EQ(went(), s::battle_command_ring_select);
}

TEST_F(MarkersTest, PairFlanksSideBFighterInHighResolution) {
    put8(sym::battle_acting_side, 0);
    model(kModelB, -1.0f, 0.5f, 4.0f, 0x0100);
    fk(sym::is_hires_mode).returns(1);
    put16(kProc + cm::kFrames, 9);
    set8(cm::kCursor, 2);
    frame(s::battle_command_pair_markers_open);

    EXPECT_EQ(fk(sym::pad_set_auto_repeat).call().a[3], 1u);
    ASSERT_EQ(count(sym::object_create), 2u);
    const uint16_t yaws[2] = {static_cast<uint16_t>(0x0100 - 0x800), static_cast<uint16_t>(0x0100 + 0x800)};
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const uint32_t slot = slot_of(i);
        EXPECT_EQ(getf(slot + 0x04), -1.0f);
        EXPECT_EQ(getf(slot + 0x08), 1.5f);
        EXPECT_EQ(getf(slot + 0x0C), 4.0f);
        EXPECT_EQ(get16(slot + 0x12), yaws[i]);
        EXPECT_EQ(getf(slot + 0x18), 6.5f);
        EXPECT_EQ(getf(slot + 0x1C), 5.5f);
        EXPECT_EQ(getf(slot + 0x20), 4.5f);
        EXPECT_EQ(get32(slot + 0x30), s::marker_graphics_hires | 0x40000000u);
        EXPECT_EQ(get32(slot + 0x34), s::marker_graphics_hires_second | 0x40000000u);
    }
    const auto& bar = fk(s::menu_bar_create).call();
    EXPECT_EQ(as_s16(bar.a[3]), -70);
    EXPECT_EQ(as_s16(bar.stack[0]), 0);
    EXPECT_EQ(fk(s::menu_label_create).call().a[2], 15u);
    EXPECT_EQ(get32(s::menu_chosen_bar), object_at(2));
    EXPECT_EQ(get32(s::menu_chosen_label), object_at(3));
    EXPECT_EQ(get16(kProc + cm::kFrames), 0u);
    EXPECT_EQ(s8(cm::kNewRows), 2);
    EXPECT_EQ(s8(cm::kCursor), 0);
    EXPECT_EQ(went(), s::battle_command_pair_select);
}

}  // namespace
