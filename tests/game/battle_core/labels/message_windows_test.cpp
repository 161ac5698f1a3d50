// The combo list window, the action message window and the marker label:
// their panels, lines and messages, the wait on the parent, the move's use
// count and the hand-over to the next handlers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "label_fixture.h"

namespace {

using namespace labels_test;
namespace bc = sym::battle_core;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kComboPosition = 0x375, kComboMoves = 0x378, kMoveRow = 0x2D4, kActionState = 0x2D8,
                          kMoveIndex = 0x2D9, kRating = 0x2FF, kTimed1 = 0x9E;
inline constexpr uint32_t kNames = 0x80440000;  // name record of move m at kNames + 0x10 * m
inline uint32_t name_of(uint32_t m) { return 0x80450000 + 0x20 * m; }
inline constexpr uint32_t kItemName = 0x80460000;

struct Panel {
    uint32_t x, y, w, h;
};

class MessageWindows : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        panel_ = &fake(sym::ui_panel_create_bordered).records_stack(12);
        text_ = &fake(sym::text_slot_compose).records_stack(5);
        repeat_ = &fake(sym::pad_set_auto_repeat);
        grade_ = &fake(sym::battle::battle_grade).returns(3);
        tally_ = &fake(sym::battle::battle_move_tally);
        item_ = &fake(sym::item_get_name).returns(kItemName);
        image_ = &fake(bc::action_message_image_create).records_stack(4);
        marker_ = &fake(bc::marker_image_create).records_stack(3);
        for (uint32_t m = 0; m < 40; m++) {
            put32(sym::battle_move_table + 28 * m, kNames + 0x10 * m);
            put32(kNames + 0x10 * m, name_of(m));
        }
    }
    std::vector<Panel> panels() const {
        std::vector<Panel> out;
        for (const auto& c : panel_->calls()) {
            EXPECT_EQ(c.a[0], kSelf);
            EXPECT_EQ(c.stack, (std::vector<uint32_t>{c.stack[0], c.stack[1], 11, 32, 32, 32, 128, 2, 32, 32, 32, 64}));
            out.push_back({c.a[2], c.a[3], c.stack[0], c.stack[1]});
        }
        return out;
    }
    void expect_panels(const std::vector<Panel>& want) const {
        const auto got = panels();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_EQ(got[i].y, want[i].y) << i;
            EXPECT_EQ(got[i].w, want[i].w) << i;
            EXPECT_EQ(got[i].h, want[i].h) << i;
        }
    }
    testkit::Fake *panel_ = nullptr, *text_ = nullptr, *repeat_ = nullptr, *grade_ = nullptr, *tally_ = nullptr,
                  *item_ = nullptr, *image_ = nullptr, *marker_ = nullptr;
};

TEST_F(MessageWindows, ComboListShowsEveryEntry) {
    put8(A + kComboPosition, 2);
    put_bytes(A + kComboMoves, {7, 30, 1});
    put8(kSelf + 0x91, 5);
    step(bc::combo_list_window_start);
    expect_panels({{60, 84, 206, 16}, {186, 180, 80, 16}, {70, 102, 192, 40}});
    ASSERT_EQ(text_->count(), 4u);
    const auto& heading = text_->call(0);
    EXPECT_EQ((std::vector<uint32_t>{heading.a[0], heading.a[1], heading.a[2], heading.a[3]}),
              (std::vector<uint32_t>{1, 66, 87, bc::combo_heading_text}));
    EXPECT_EQ((std::vector<uint32_t>(heading.stack.begin(), heading.stack.begin() + 3)),
              (std::vector<uint32_t>{4, 0, 3}));
    const uint32_t moves[] = {7, 30, 1};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const auto& line = text_->call(1 + i);
        EXPECT_EQ((std::vector<uint32_t>{line.a[0], line.a[1], line.a[2], line.a[3]}),
                  (std::vector<uint32_t>{i + 3, 76, 104 + 12 * i, bc::combo_line_text}));
        EXPECT_EQ((std::vector<uint32_t>(line.stack.begin(), line.stack.begin() + 4)),
                  (std::vector<uint32_t>{4, 0, i + 1, name_of(moves[i])}));
    }
    EXPECT_EQ(get8(kSelf + 0x91), 0);
    ASSERT_EQ(repeat_->count(), 1u);
    EXPECT_EQ(
        (std::vector<uint32_t>{repeat_->call().a[0], repeat_->call().a[1], repeat_->call().a[2], repeat_->call().a[3]}),
        (std::vector<uint32_t>{0x3000000, 10, 3, 0}));
    EXPECT_EQ(list_->count(), 1u);
    EXPECT_EQ(went_to(), bc::combo_list_window_update);
}

TEST_F(MessageWindows, ComboListOfOneEntry) {
    put8(A + kComboPosition, 0);
    put8(A + kComboMoves, 12);
    step(bc::combo_list_window_start);
    expect_panels({{60, 84, 206, 16}, {186, 180, 80, 16}, {70, 102, 192, 16}});
    ASSERT_EQ(text_->count(), 2u);
    EXPECT_EQ(text_->call(0).stack[2], 1u);
    EXPECT_EQ(text_->call(1).stack[2], 1u);
    EXPECT_EQ(text_->call(1).stack[3], name_of(12));
}

TEST_F(MessageWindows, ActionMessageWaitsForParent) {
    step(bc::action_message_start);
    EXPECT_EQ(panel_->count(), 0u);
    EXPECT_EQ(grade_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(MessageWindows, ActionMessageByState) {
    struct Case {
        uint8_t state;
        uint16_t timed1;
        uint32_t text, argument;
        bool tally;
    };
    for (const Case c :
         {Case{0, 0, bc::move_message_text, name_of(9), true}, Case{10, 0, bc::move_message_text, name_of(9), true},
          Case{15, 0, bc::move_message_text, name_of(9), true}, Case{11, 0, bc::item_message_text, kItemName, false},
          Case{12, 0, bc::item_message_text, kItemName, false}, Case{13, 0, 0, 0, false}, Case{14, 0, 0, 0, false},
          Case{0, 0xFFFF, bc::fixed_action_message_text, 0, false}}) {
        SCOPED_TRACE(testing::Message() << int{c.state} << "/" << c.timed1);
        const size_t texts = text_->count(), tallies = tally_->count(), items = item_->count(), gotos = goto_->count(),
                     panels = panel_->count(), images = image_->count();
        put8(kParent + 0xAE, 1);
        put8(A + kActionState, c.state);
        put8(A + kMoveIndex, 21);
        put32(A + kMoveRow, sym::battle_move_table + 28 * 9);
        put16(B + kTimed1, c.timed1);
        put8(A + kRating, 0);
        put8(kSelf + 0xB3, 1);
        put16(kSelf + kFrames, 0);
        step(bc::action_message_start);
        EXPECT_EQ(get8(A + kRating), 3);
        EXPECT_EQ(get8(kSelf + 0xB3), 0);
        ASSERT_EQ(panel_->count(), panels + 1);
        const auto& p = panel_->calls().back();
        EXPECT_EQ((std::vector<uint32_t>{p.a[2], p.a[3], p.stack[0], p.stack[1]}),
                  (std::vector<uint32_t>{36, 86, 240, 100}));
        ASSERT_EQ(image_->count(), images + 1);
        const auto& im = image_->calls().back();
        EXPECT_EQ((std::vector<uint32_t>{im.a[0], im.a[1], im.a[2], im.a[3], im.stack[0], im.stack[1], im.stack[2]}),
                  (std::vector<uint32_t>{kSelf, 46, 96, 80, 80, 255, 0}));
        if (c.text == 0) {
            EXPECT_EQ(text_->count(), texts);
        } else {
            ASSERT_EQ(text_->count(), texts + 1);
            const auto& t = text_->calls().back();
            EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1]}),
                      (std::vector<uint32_t>{2, 106, 100, c.text, 4, 0}));
            if (c.argument != 0) EXPECT_EQ(t.stack[2], c.argument);
        }
        EXPECT_EQ(tally_->count(), tallies + (c.tally ? 1 : 0));
        if (c.tally) EXPECT_EQ(tally_->calls().back().a[0], 21u);
        if (c.text == bc::item_message_text) {
            ASSERT_EQ(item_->count(), items + 1);
            EXPECT_EQ(item_->calls().back().a[0], 21u);
        }
        EXPECT_EQ(get16(kSelf + kFrames), 20);
        EXPECT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(went_to(), bc::action_message_update);
    }
}

TEST_F(MessageWindows, MarkerLabelStarts) {
    put8(kSelf + kSide, 1);
    put16(kSelf + kFrames, 9);
    step(bc::marker_label_start);
    ASSERT_EQ(marker_->count(), 1u);
    const auto& m = marker_->call();
    EXPECT_EQ((std::vector<uint32_t>{m.a[0], m.a[1], m.a[2], m.a[3], m.stack[0], m.stack[2]}),
              (std::vector<uint32_t>{kSelf, 50, 80, 1, 8, 0}));
    EXPECT_NE(m.stack[1], 0u);
    EXPECT_EQ(get16(kSelf + kFrames), 0);
    EXPECT_EQ(list_->count(), 1u);
    EXPECT_EQ(went_to(), bc::marker_label_update);
}

}  // namespace
