// The battle gains screen: the gain search in attribute order, one gain child
// per gain 32 frames apart (first kind, then second), the end wait with its
// A or Z, and the hand-over to the attribute reward screen, or the results
// reported over when it cannot be started.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t kRecord = sym::battle::battle_hit_scratch;
inline constexpr uint32_t kFirst = kRecord + 0x14, kSecond = kRecord + 0x1A;
inline constexpr uint32_t kProcess = 0x80600000, kParent = 0x80600400, kChildren = 0x80601000;
inline constexpr uint32_t kPressed = sym::pad_record + 4;

struct Gain {
    uint32_t frame, descriptor, attribute;
};

class GainsScreen : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            if (static_cast<uint32_t>(c->r4) == kParent) {
                c->r2 = next_screen_;
                return;
            }
            c->r2 = 0;
            if (!free_) return;
            c->r2 = kChildren + 0x100 * static_cast<uint32_t>(made_.size());
            made_.push_back({frame_, static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r2)});
        });
        put32(kProcess + 0x0C, kParent);
    }
    void set_counts(std::vector<uint8_t> first, std::vector<uint8_t> second) {
        uint32_t t1 = 0, t2 = 0;
        for (uint32_t i = 0; i < 6; i++) {
            put8(kFirst + i, first[i]);
            put8(kSecond + i, second[i]);
            t1 += first[i];
            t2 += second[i];
        }
        put8(kRecord + 0x21, static_cast<uint8_t>(t1));
        put8(kRecord + 0x22, static_cast<uint8_t>(t2));
    }
    // Runs the screen from state `handler` with no input until it is
    // destroyed; answers the gains shown (frame, descriptor, attribute) and
    // sets end_frame_ to the frame of the hand-over.
    std::vector<Gain> run(uint32_t handler, int16_t timer) {
        put8(kProcess + 0xA9, 0);
        put8(kProcess + 0x9C, 0);
        put16(kProcess + 0xB0, static_cast<uint16_t>(timer));
        put16(kPressed, 0);
        made_.clear();
        const size_t destroyed = destroy_->count();
        for (frame_ = 1; frame_ < 2000; frame_++) {
            const size_t gotos = goto_->count();
            args({kProcess});
            run_at(handler);
            if (goto_->count() != gotos) handler = goto_->calls().back().a[1];
            if (destroy_->count() != destroyed) {
                end_frame_ = frame_;
                std::vector<Gain> gains;
                for (const Made& m : made_) {
                    EXPECT_EQ(get16(m.child + 0xB0), 0u);
                    gains.push_back({m.frame, m.descriptor, get8(m.child + 0xA9)});
                }
                return gains;
            }
        }
        ADD_FAILURE() << "never ended";
        return {};
    }

    struct Made {
        uint32_t frame, descriptor, child;
    };
    std::vector<Made> made_;
    uint32_t frame_ = 0;
    testkit::Fake *goto_ = nullptr, *destroy_ = nullptr, *child_ = nullptr;
    uint32_t next_screen_ = 0x80602000, end_frame_ = 0;
    bool free_ = true;
};

TEST_F(GainsScreen, NextAttributeReturnsEachAttributeAsOftenAsItsCount) {
    const uint8_t counts[] = {0, 2, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 6; i++) put8(kFirst + i, counts[i]);
    put8(kProcess + 0x9C, 0);
    std::vector<uint32_t> got;
    for (int n = 0; n < 5; n++)
        got.push_back(call(bc::battle_gains_next_attribute, {kProcess, kFirst + get8(kProcess + 0x9C)}));
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 5, 6, 6}));
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get8(kFirst + i), 0u) << i;
    EXPECT_EQ(get8(kProcess + 0x9C), 6u);
    // A cursor already past the last attribute reads no count.
    put8(kProcess + 0x9C, 7);
    put8(kFirst + 7, 3);
    EXPECT_EQ(call(bc::battle_gains_next_attribute, {kProcess, kFirst + 7}), 6u);
    EXPECT_EQ(get8(kFirst + 7), 3u);
}

TEST_F(GainsScreen, ShowsFirstThenSecondKindGainsThirtyTwoFramesApart) {
    set_counts({0, 1, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0});
    const auto gains = run(bc::result_action_rows_spawn, 10);
    ASSERT_EQ(gains.size(), 3u);
    const Gain want[] = {{11, bc::battle_gain_first_descriptor, 1},
                         {43, bc::battle_gain_first_descriptor, 4},
                         {75, bc::battle_gain_second_descriptor, 0}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(gains[i].frame, want[i].frame) << i;
        EXPECT_EQ(gains[i].descriptor, want[i].descriptor) << i;
        EXPECT_EQ(gains[i].attribute, want[i].attribute) << i;
    }
    EXPECT_EQ(end_frame_, 75u + 201u);
    for (uint32_t i = 0; i < 12; i++) EXPECT_EQ(get8(kFirst + i), 0u) << i;
    const auto& next = child_->calls().back();
    EXPECT_EQ(next.a[0], kParent);
    EXPECT_EQ(next.a[1], bc::battle_reward_descriptor);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(GainsScreen, OneKindOnly) {
    // First kind only: the end follows 32 frames after the last gain.
    set_counts({0, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    auto gains = run(bc::result_action_rows_spawn, 10);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[1].frame, 43u);
    EXPECT_EQ(gains[1].attribute, 2u);
    EXPECT_EQ(end_frame_, 43u + 32u);
    // Second kind only: it starts with the timer of 10.
    set_counts({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 3});
    gains = run(bc::result_defence_rows_spawn, 10);
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_EQ(gains[0].frame, 11u);
    EXPECT_EQ(gains[0].descriptor, bc::battle_gain_second_descriptor);
    EXPECT_EQ(gains[2].attribute, 5u);
    EXPECT_EQ(end_frame_, 75u + 201u);
}

TEST_F(GainsScreen, NoFreeProcessForAGainSkipsItButKeepsTheSpacing) {
    set_counts({1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    put8(kProcess + 0xA9, 0);
    put8(kProcess + 0x9C, 0);
    put16(kProcess + 0xB0, 0);
    free_ = false;
    args({kProcess});
    run_at(bc::result_action_rows_spawn);
    EXPECT_EQ(get8(kFirst + 0), 0u);  // consumed, not shown
    EXPECT_EQ(get8(kProcess + 0xA9), 1u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), 31);
    free_ = true;
    args({kProcess});
    run_at(bc::result_action_rows_spawn);  // still waiting
    EXPECT_TRUE(made_.empty());
    put16(kProcess + 0xB0, 0);
    args({kProcess});
    run_at(bc::result_action_rows_spawn);
    ASSERT_EQ(made_.size(), 1u);
    EXPECT_EQ(get8(kChildren + 0xA9), 2u);
    EXPECT_EQ(goto_->calls().back().a[1], bc::result_table_confirm_wait);
}

TEST_F(GainsScreen, EndWaitAndHandOver) {
    struct Case {
        int16_t timer;
        uint16_t pressed;
        bool goes;
        int16_t after;
    };
    const Case cases[] = {{0, 0, true, -1},     {5, 0, false, 4},      {5, 0x8000, true, 4},
                          {5, 0x2000, true, 4}, {5, 0x4000, false, 4}, {200, 0x8000, true, 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        SCOPED_TRACE(c.pressed);
        const size_t before = destroy_->count();
        put16(kProcess + 0xB0, static_cast<uint16_t>(c.timer));
        put16(kPressed, c.pressed);
        args({kProcess});
        run_at(bc::result_table_confirm_wait);
        EXPECT_EQ(destroy_->count(), before + (c.goes ? 1u : 0u));
        EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), c.after);
    }
    // No free process for the reward screen: the results are reported over.
    next_screen_ = 0;
    put8(kParent + 0xB3, 0);
    put16(kProcess + 0xB0, 0);
    args({kProcess});
    const size_t before = destroy_->count();
    run_at(bc::result_table_confirm_wait);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
    EXPECT_EQ(destroy_->count(), before + 1);
    next_screen_ = 0x80602000;
    put8(kParent + 0xB3, 0);
    put16(kProcess + 0xB0, 0);
    args({kProcess});
    run_at(bc::result_table_confirm_wait);
    EXPECT_EQ(get8(kParent + 0xB3), 0u);
}

}  // namespace
