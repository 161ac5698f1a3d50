// The results' level-up table: its build with the blocks dimmed, the hand-over
// to the row highlights or the confirm wait, the highlights of an action and a
// defence row, and the pulse of an item.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "results_fixture.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

constexpr uint32_t kActionCount = sym::battle::battle_hit_scratch + 0x21;
constexpr uint32_t kDefenceCount = sym::battle::battle_hit_scratch + 0x22;

// One created object: what made it and where.
struct Made {
    uint32_t creator, x, y, what;
    uint32_t side;  // the acting-side byte when it was made
};

class LevelUpTableTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        made_.clear();
        panel_ = &fake(sym::ui_panel_create_bordered).records_stack(12);
        auto record = [this](uint32_t creator, uint32_t what_arg) {
            return [this, creator, what_arg](uint8_t* rdram, MipsContext* ctx) {
                const uint32_t sp = static_cast<uint32_t>(ctx->r29);
                const uint32_t what = what_arg < 4 ? static_cast<uint32_t>(ctx->gprs()[4 + what_arg])
                                                   : dirura::mem_u32(rdram, sp + 4 * what_arg);
                made_.push_back({creator, static_cast<uint32_t>(ctx->r5), static_cast<uint32_t>(ctx->r6), what,
                                 get8(sym::battle_acting_side)});
            };
        };
        item_ = &fake(sym::battle_core::func_80382B2C_133D7FC).does(record(0, 3)).records_stack(1);
        label_ = &fake(sym::battle_core::attribute_label_create).does(record(1, 4)).records_stack(2);
        image_ = &fake(sym::battle_core::results_image_create).does(record(2, 6)).records_stack(4);
        // The window, 6 items, 24 plates and labels, 2 captions and 2 items.
        own_objects(kProcess, 0, 35);
        for (uint32_t i = 0; i < 35; i++) {
            put8(slot(i) + 8, 255);
            put8(slot(i) + 9, 130);
            put8(slot(i) + 10, 7);
            put8(slot(i) + 11, 255);
        }
    }
    std::vector<Made> of(uint32_t creator) const {
        std::vector<Made> out;
        for (const Made& m : made_) {
            if (m.creator == creator) out.push_back(m);
        }
        return out;
    }
    testkit::Fake *panel_, *item_, *label_, *image_;
    std::vector<Made> made_;
};

TEST_F(LevelUpTableTest, WithNoLevelUpOnlyTheConfirmWaitFollows) {
    put8(kActionCount, 0);
    put8(kDefenceCount, 0);
    put16(kProcess + 0xB0, 44);
    handle(sym::battle_core::result_table_start);
    EXPECT_EQ(panel_->count(), 0u);
    EXPECT_TRUE(made_.empty());
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(next_handler(), sym::battle_core::result_table_confirm_wait);
    // Nothing is dimmed.
    EXPECT_EQ(get8(slot(7) + 8), 255u);
}

TEST_F(LevelUpTableTest, BuildsBothBlocksDimmedAndStartsWithTheRowsThereAre) {
    struct Case {
        uint8_t actions, defences;
        uint32_t next;
    };
    for (const Case c : {Case{0, 2, sym::battle_core::result_defence_rows_spawn},
                         Case{3, 0, sym::battle_core::result_action_rows_spawn},
                         Case{1, 1, sym::battle_core::result_action_rows_spawn}}) {
        SetUp();
        put8(kActionCount, c.actions);
        put8(kDefenceCount, c.defences);
        put8(kProcess + 0xA9, 5);
        put8(kProcess + 0x9C, 5);
        handle(sym::battle_core::result_table_start);

        ASSERT_EQ(panel_->count(), 1u);
        const testkit::FakeCall& p = panel_->call();
        EXPECT_EQ(p.a[0], kProcess);
        EXPECT_EQ(p.a[2], 36u);
        EXPECT_EQ(p.a[3], 56u);
        EXPECT_EQ(p.stack, (std::vector<uint32_t>{240, 140, 11, 32, 32, 32, 128, 2, 32, 32, 32, 64}));

        // The six items, then the blocks, the captions and the last two items.
        const std::vector<Made> items = of(0);
        ASSERT_EQ(items.size(), 8u);
        for (uint32_t i = 0; i < 6; i++) {
            EXPECT_EQ(items[i].x, 242u);
            EXPECT_EQ(items[i].y, 90u);
            EXPECT_EQ(items[i].what, i);
        }
        EXPECT_EQ(items[6].y, 92u);
        EXPECT_EQ(items[6].what, 6u);
        EXPECT_EQ(items[7].y, 156u);
        EXPECT_EQ(items[7].what, 7u);
        EXPECT_EQ(made_.back().creator, 0u);

        const std::vector<Made> labels = of(1);
        ASSERT_EQ(labels.size(), 24u);
        for (uint32_t block = 0; block < 2; block++) {
            for (uint32_t i = 0; i < 6; i++) {
                const Made& plate = labels[12 * block + 2 * i];
                const Made& name = labels[12 * block + 2 * i + 1];
                const uint32_t x = 40 + 68 * (i / 2), y = (block == 0 ? 72 : 144) + 24 * (i % 2);
                EXPECT_EQ(plate.x, x);
                EXPECT_EQ(plate.y, y);
                EXPECT_EQ(plate.what, 6u);
                EXPECT_EQ(plate.side, block);
                EXPECT_EQ(name.x, x);
                EXPECT_EQ(name.y, y);
                EXPECT_EQ(name.what, i);
                EXPECT_EQ(name.side, block);
            }
        }
        for (size_t i = 0; i < label_->count(); i++) EXPECT_EQ(label_->call(i).a[3], 32u);
        EXPECT_EQ(get8(sym::battle_acting_side), 1u);

        ASSERT_EQ(image_->count(), 2u);
        EXPECT_EQ(image_->call(0).a[1], 40u);
        EXPECT_EQ(image_->call(0).a[2], 60u);
        EXPECT_EQ(image_->call(0).a[3], 255u);
        EXPECT_EQ(image_->call(0).stack[0], 128u);
        EXPECT_EQ(image_->call(0).stack[1], 0u);
        EXPECT_EQ(image_->call(0).stack[2], 8u);
        EXPECT_EQ(image_->call(1).a[2], 132u);
        EXPECT_EQ(image_->call(1).a[3], 0u);
        EXPECT_EQ(image_->call(1).stack[0], 128u);
        EXPECT_EQ(image_->call(1).stack[1], 255u);
        EXPECT_EQ(image_->call(1).stack[2], 9u);

        // Every creator counts into the same byte.
        const uint32_t counter = panel_->call().a[1];
        EXPECT_EQ(item_->call().stack[0], counter);
        EXPECT_EQ(label_->call().stack[1], counter);
        EXPECT_EQ(image_->call().stack[3], counter);

        // Plates and labels 7-30 start at a quarter; the rest keep their colour.
        EXPECT_EQ(get8(kProcess + 0xAB), 35u);
        for (uint32_t i = 0; i < 35; i++) {
            const bool dimmed = i >= 7 && i <= 30;
            EXPECT_EQ(get8(slot(i) + 8), dimmed ? 63u : 255u) << i;
            EXPECT_EQ(get8(slot(i) + 9), dimmed ? 32u : 130u) << i;
            EXPECT_EQ(get8(slot(i) + 10), dimmed ? 1u : 7u) << i;
            EXPECT_EQ(get8(slot(i) + 11), 255u) << i;
        }
        EXPECT_EQ(get8(kProcess + 0xA9), 0u);
        EXPECT_EQ(get8(kProcess + 0x9C), 0u);
        EXPECT_EQ(get16(kProcess + 0xB0), 10u);
        EXPECT_EQ(next_handler(), c.next);
        TearDown();
    }
}

TEST_F(LevelUpTableTest, OnlyListedObjectsAreDimmed) {
    // The pool ran dry after the defence block's first plate: 20 objects.
    own_objects(kProcess, 0, 20);
    put32(object(20) + 0x30, slot(20));
    put32(kList + 4 * 20, object(20));  // left over from an earlier listing
    put8(kActionCount, 1);
    handle(sym::battle_core::result_table_start);
    EXPECT_EQ(get8(kProcess + 0xAB), 20u);
    EXPECT_EQ(get8(slot(19) + 8), 63u);
    EXPECT_EQ(get8(slot(20) + 8), 255u);
}

class RowHighlightTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        sin_ = &fake(sym::angle_sin).does([this](uint8_t*, MipsContext* ctx) { ctx->f0.fl = sine_; });
        put32(kProcess + 0x0C, kParent);
        own_objects(kParent, 0, 31);
        for (uint32_t i = 0; i < 31; i++) {
            for (uint32_t c = 8; c < 11; c++) put8(slot(i) + c, 1);
        }
    }
    void highlight(uint32_t handler, uint8_t attribute, int16_t frame, float sine) {
        sine_ = sine;
        put8(kProcess + 0xA9, attribute);
        put16(kProcess + 0xB0, static_cast<uint16_t>(frame));
        handle(handler);
    }
    std::vector<uint32_t> rgb(uint32_t i) const { return {get8(slot(i) + 8), get8(slot(i) + 9), get8(slot(i) + 10)}; }
    using V = std::vector<uint32_t>;
    testkit::Fake* sin_ = nullptr;
    float sine_ = 0.0f;
};

TEST_F(RowHighlightTest, NoAttributeEndsAtOnceWithoutTouchingAColour) {
    for (uint32_t handler :
         {sym::battle_core::result_action_row_highlight, sym::battle_core::result_defence_row_highlight}) {
        SetUp();
        const auto before = snapshot();
        highlight(handler, 6, 3, 1.0f);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(list_->count(), 0u);
        expect_only_changed(before, {{kProcess, kProcess + 0x100}});
        TearDown();
    }
}

TEST_F(RowHighlightTest, AnActionRowBrightensItsPlateAndPulsesItsItemOrange) {
    // Frame 16, a quarter turn: the plate at full orange, the item at its deepest.
    highlight(sym::battle_core::result_action_row_highlight, 2, 16, -1.0f);
    ASSERT_EQ(list_->count(), 1u);
    EXPECT_EQ(list_->call().a[0], kParent);
    EXPECT_EQ(sin_->call().a[0], 16u * 128u);
    EXPECT_EQ(rgb(3), (V{255, 127, 0}));
    EXPECT_EQ(rgb(7 + 4), (V{254, 128, 1}));
    EXPECT_EQ(rgb(8 + 4), (V{254, 254, 254}));
    EXPECT_EQ(rgb(19 + 4), (V{1, 1, 1}));
    EXPECT_EQ(get16(kProcess + 0xB0), 17u);
    EXPECT_EQ(destroy_->count(), 0u);

    // Frame 0: the item white, the plate and label at a quarter.
    highlight(sym::battle_core::result_action_row_highlight, 0, 0, 0.0f);
    EXPECT_EQ(rgb(1), (V{255, 255, 255}));
    EXPECT_EQ(rgb(7), (V{63, 32, 1}));
    EXPECT_EQ(rgb(8), (V{63, 63, 63}));

    // From frame 17 on only the item changes; frame 32 is the last.
    highlight(sym::battle_core::result_action_row_highlight, 5, 17, 0.5f);
    EXPECT_EQ(rgb(6), (V{255, 191, 127}));
    EXPECT_EQ(rgb(17), (V{1, 1, 1}));
    EXPECT_EQ(rgb(18), (V{1, 1, 1}));
    EXPECT_EQ(destroy_->count(), 0u);
    highlight(sym::battle_core::result_action_row_highlight, 5, 32, 0.0f);
    EXPECT_EQ(get16(kProcess + 0xB0), 33u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(RowHighlightTest, ADefenceRowBrightensItsPlateAndPulsesItsItemBlue) {
    highlight(sym::battle_core::result_defence_row_highlight, 1, 16, 1.0f);
    EXPECT_EQ(rgb(2), (V{0, 175, 255}));
    EXPECT_EQ(rgb(19 + 2), (V{1, 160, 254}));
    EXPECT_EQ(rgb(20 + 2), (V{254, 254, 254}));
    EXPECT_EQ(rgb(7 + 2), (V{1, 1, 1}));
    highlight(sym::battle_core::result_defence_row_highlight, 1, 0, 0.0f);
    EXPECT_EQ(rgb(21), (V{1, 40, 63}));
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(RowHighlightTest, ThePulseFollowsTheGameFrameCounterOnGreenAndBlue) {
    put16(sym::game_state + 0x30, 20);
    put8(kProcess + 0xA9, 4);
    sine_ = -0.5f;
    handle(sym::battle_core::result_row_pulse);
    EXPECT_EQ(list_->call().a[0], kParent);
    EXPECT_EQ(sin_->call().a[0], 20u * 128u);
    EXPECT_EQ(rgb(4), (V{1, 96, 96}));
    EXPECT_EQ(rgb(5), (V{1, 1, 1}));
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
