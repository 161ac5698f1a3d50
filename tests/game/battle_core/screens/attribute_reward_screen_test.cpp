// The battle attribute reward screen: the delay, a raised row (light grey,
// old and new values, a pulsing label) and a plain one (grey, level and
// value), the row spacing with its A or Z, the end wait that empties the row
// texts and hands over to the learned-moves screen, or reports the results
// over when it cannot be started; and the single stat line.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle_core.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t kProcess = 0x80600000, kParent = 0x80600400, kFlash = 0x80600800, kNext = 0x80600C00;
inline constexpr uint32_t kPressed = sym::pad_record + 4;

class RewardScreen : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        text_ = &fake(sym::text_slot_compose).records_stack(9);
        label_ = &fake(bc::results_image_create).records_stack(4);
        fake(bc::player_attribute_level).does([](uint8_t*, MipsContext* c) { c->r2 = 10 + c->r4; });
        fake(bc::player_attribute_value).does([](uint8_t*, MipsContext* c) { c->r2 = 1000 + c->r4; });
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(c->r4) == kParent ? next_ : flash_;
        });
        put32(kProcess + 0x0C, kParent);
        for (uint32_t i = 0; i < 6; i++) put16(kProcess + 0x90 + 2 * i, static_cast<uint16_t>(900 + i));
    }
    void handle(uint32_t handler) {
        args({kProcess});
        run_at(handler);
    }
    static std::vector<uint32_t> text(const testkit::FakeCall& c, size_t extra) {
        std::vector<uint32_t> v{c.a[0], c.a[1], c.a[2], c.a[3]};
        for (size_t i = 0; i < extra; i++) v.push_back(c.stack[i]);
        return v;
    }
    // Runs states from `handler` with no input until process_goto names
    // `until`; answers the frames it took.
    uint32_t frames_until(uint32_t handler, uint32_t until) {
        put16(kPressed, 0);
        for (uint32_t n = 1; n < 500; n++) {
            const size_t before = goto_->count();
            handle(handler);
            if (goto_->count() != before) {
                handler = goto_->calls().back().a[1];
                if (handler == until) return n;
            }
        }
        return 0;
    }

    testkit::Fake *goto_ = nullptr, *destroy_ = nullptr, *text_ = nullptr, *label_ = nullptr, *child_ = nullptr;
    uint32_t next_ = kNext, flash_ = kFlash;
};

TEST_F(RewardScreen, RaisedAndPlainRows) {
    put8(kProcess + 0xA0, 0b000100);
    put8(kProcess + 0xA9, 2);
    handle(bc::reward_row_show);
    ASSERT_EQ(label_->count(), 1u);
    const auto& l = label_->call();
    EXPECT_EQ((std::vector<uint32_t>{l.a[0], l.a[1], l.a[2], l.a[3], l.stack[0], l.stack[1], l.stack[2]}),
              (std::vector<uint32_t>{kProcess, 46, 128, 192, 192, 192, 8}));
    ASSERT_EQ(text_->count(), 1u);
    EXPECT_EQ(text(text_->call(), 9),
              (std::vector<uint32_t>{2, 117, 128, bc::battle_reward_raised_format, 1, 2, 12, 0, 0, 902, 1, 2, 1002}));
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], bc::battle_reward_flash_descriptor);
    EXPECT_EQ(get16(kFlash + 0xB0), 2u);
    EXPECT_EQ(get8(kFlash + 0xA9), 5u);
    EXPECT_EQ(get16(kProcess + 0xB0), 10u);
    EXPECT_EQ(goto_->calls().back().a[1], bc::reward_row_wait);

    put8(kProcess + 0xA9, 5);
    handle(bc::reward_row_show);
    const auto& p = label_->call(1);
    EXPECT_EQ((std::vector<uint32_t>{p.a[0], p.a[1], p.a[2], p.a[3], p.stack[0], p.stack[1], p.stack[2]}),
              (std::vector<uint32_t>{kProcess, 46, 170, 96, 96, 96, 11}));
    EXPECT_EQ(text(text_->call(1), 5),
              (std::vector<uint32_t>{5, 117, 170, bc::battle_reward_plain_format, 1, 0, 15, 0, 1005}));
    EXPECT_EQ(child_->count(), 1u);  // no pulse for a plain row
}

TEST_F(RewardScreen, RaisedRowWithNoFreeProcessDoesNotPulse) {
    flash_ = 0;
    put8(kProcess + 0xA0, 0b000001);
    put8(kProcess + 0xA9, 0);
    put8(0x800000A9, 0x5A);
    handle(bc::reward_row_show);
    EXPECT_EQ(child_->count(), 1u);
    EXPECT_EQ(get8(0x800000A9), 0x5Au);
    EXPECT_EQ(text_->count(), 1u);
    EXPECT_EQ(goto_->calls().back().a[1], bc::reward_row_wait);
}

TEST_F(RewardScreen, RowsAreTwelveFramesApartOrAtOnceOnAOrZ) {
    put8(kProcess + 0xA0, 0);
    put8(kProcess + 0xA9, 0);
    put16(kProcess + 0xB0, 10);
    EXPECT_EQ(frames_until(bc::reward_window_delay, bc::reward_row_show), 11u);
    for (uint32_t row = 1; row < 6; row++) {
        EXPECT_EQ(frames_until(bc::reward_row_show, bc::reward_row_show), 12u) << row;
        EXPECT_EQ(get8(kProcess + 0xA9), row);
    }
    EXPECT_EQ(frames_until(bc::reward_row_show, bc::reward_window_close), 12u);
    EXPECT_EQ(get8(kProcess + 0xA9), 6u);
    EXPECT_EQ(get16(kProcess + 0xB0), 200u);
    for (uint16_t button : {0x8000, 0x2000}) {
        put8(kProcess + 0xA9, 1);
        put16(kProcess + 0xB0, 10);
        put16(kPressed, button);
        handle(bc::reward_row_wait);
        EXPECT_EQ(get8(kProcess + 0xA9), 2u);
        EXPECT_EQ(goto_->calls().back().a[1], bc::reward_row_show);
    }
}

TEST_F(RewardScreen, EndWaitEmptiesTheRowsAndStartsTheLearnedMovesScreen) {
    put16(kProcess + 0xB0, 200);
    put16(kPressed, 0x4000);
    handle(bc::reward_window_close);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(text_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 199u);
    put16(kPressed, 0x2000);
    handle(bc::reward_window_close);
    ASSERT_EQ(text_->count(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(text(text_->call(i), 0), (std::vector<uint32_t>{i, 0, 0, bc::battle_reward_clear_text}));
    }
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kParent);
    EXPECT_EQ(child_->call().a[1], bc::battle_moves_descriptor);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);

    // A skipped screen (timer 0) hands over on its first frame.
    put16(kPressed, 0);
    put16(kProcess + 0xB0, 0);
    put8(kParent + 0xB3, 0);
    handle(bc::reward_window_close);
    EXPECT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), -1);
    EXPECT_EQ(get8(kParent + 0xB3), 0u);
}

TEST_F(RewardScreen, NoFreeProcessForTheLearnedMovesScreenReportsTheResultsOver) {
    next_ = 0;
    put16(kProcess + 0xB0, 0);
    put8(kParent + 0xB3, 0);
    handle(bc::reward_window_close);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(RewardScreen, StatLineComposesItsRowsSlot) {
    call(bc::battle_stat_line_compose, {0x1FF, 0x102, 0x307});
    ASSERT_EQ(text_->count(), 1u);
    EXPECT_EQ(text(text_->call(), 3), (std::vector<uint32_t>{3, 117, 128, bc::battle_stat_line_format, 1, 7, 0xFF}));
}

}  // namespace
