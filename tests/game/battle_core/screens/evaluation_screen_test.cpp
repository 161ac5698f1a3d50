// The battle evaluation screen: the line wait (a count-down or A or Z), the
// counters, the percentage with its truncation and its zero divisor, the
// grade glyph in its colour, the final wait and the hand-over to the gains
// screen, or the results reported over when it cannot be started.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kProcess = 0x80600000, kParent = 0x80600400, kNext = 0x80600800;
inline constexpr uint32_t kPressed = sym::pad_record + 4;  // controller 0's newly pressed buttons

class EvaluationScreen : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        text_ = &fake(sym::text_slot_compose).records_stack(2);
        icon_ = &fake(bc::action_message_image_create).records_stack(4);
        grade_ = &fake(bc::battle_grade_sprite_create).records_stack(4);
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kNext);
        destroy_ = &fake(sym::process_destroy);
        put32(kProcess + 0x0C, kParent);
    }
    void handle(uint32_t handler) {
        args({kProcess});
        run_at(handler);
    }
    // Runs a state with no input until it acts; answers the frames it took.
    uint32_t frames_until_action(uint32_t handler) {
        put16(kPressed, 0);
        const size_t before = goto_->count();
        for (uint32_t n = 1; n < 200; n++) {
            handle(handler);
            if (goto_->count() != before) return n;
        }
        return 0;
    }
    uint32_t went_to() const { return goto_->calls().back().a[1]; }
    std::vector<uint32_t> icon(size_t i) const {
        const auto& c = icon_->call(i);
        return {c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]};
    }

    testkit::Fake *text_ = nullptr, *icon_ = nullptr, *grade_ = nullptr, *goto_ = nullptr, *child_ = nullptr,
                  *destroy_ = nullptr;
};

TEST_F(EvaluationScreen, EachLineWaitsItsFramesOrAOrZ) {
    const uint32_t states[] = {bc::action_message_update, bc::battle_evaluation_show_ratio,
                               bc::battle_evaluation_show_grade, bc::battle_evaluation_wait};
    for (uint32_t s : states) {
        put16(kProcess + 0xB0, 20);
        EXPECT_EQ(frames_until_action(s), 22u) << s;
    }
    put16(kProcess + 0xB0, 64);
    EXPECT_EQ(frames_until_action(bc::battle_evaluation_wait), 66u);
    EXPECT_EQ(went_to(), bc::battle_evaluation_end);
    for (uint16_t button : {0x8000, 0x2000}) {
        put16(kProcess + 0xB0, 20);
        put16(kPressed, button);
        const size_t before = goto_->count();
        handle(bc::battle_evaluation_wait);
        EXPECT_EQ(goto_->count(), before + 1) << button;
    }
    put16(kProcess + 0xB0, 20);
    put16(kPressed, 0x4000 | 0x1000);  // B and START do not hurry it
    const size_t before = goto_->count();
    handle(bc::battle_evaluation_wait);
    EXPECT_EQ(goto_->count(), before);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), 19);
}

TEST_F(EvaluationScreen, HitsLineShowsBothCounters) {
    put8(A + 0x2FC, 255);
    put8(B + 0x2FC, 7);
    put16(kPressed, 0x8000);
    handle(bc::action_message_update);
    ASSERT_EQ(icon_->count(), 3u);
    EXPECT_EQ(icon(0), (std::vector<uint32_t>{kProcess, 46, 116, 80, 80, 255, 1}));
    EXPECT_EQ(icon(1), (std::vector<uint32_t>{kProcess, 110, 116, 192, 192, 0, 4}));
    EXPECT_EQ(icon(2), (std::vector<uint32_t>{kProcess, 170, 116, 192, 0, 0, 5}));
    ASSERT_EQ(text_->count(), 2u);
    const auto& a = text_->call(0);
    const auto& b = text_->call(1);
    EXPECT_EQ((std::vector<uint32_t>{a.a[0], a.a[1], a.a[2], a.a[3], a.stack[0], a.stack[1]}),
              (std::vector<uint32_t>{3, 140, 118, bc::evaluation_formats, 4, 255}));
    EXPECT_EQ((std::vector<uint32_t>{b.a[0], b.a[1], b.a[2], b.a[3], b.stack[0], b.stack[1]}),
              (std::vector<uint32_t>{4, 208, 118, bc::evaluation_formats + 8, 4, 7}));
    EXPECT_EQ(get16(kProcess + 0xB0), 20u);
    EXPECT_EQ(went_to(), bc::battle_evaluation_show_ratio);
}

TEST_F(EvaluationScreen, RatioTruncatesAndAZeroDivisorGives255) {
    struct Case {
        uint8_t dividend, divisor;
        uint32_t ratio;
    };
    const Case cases[] = {{3, 4, 75},  {1, 3, 33}, {2, 3, 66},  {5, 0, 255},
                          {0, 0, 255}, {0, 5, 0},  {4, 1, 144}, {255, 255, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dividend) << "/" << int(c.divisor));
        put8(A + 0x2FD, c.dividend);
        put8(A + 0x2FC, c.divisor);
        put16(kPressed, 0x2000);
        const size_t before = text_->count();
        handle(bc::battle_evaluation_show_ratio);
        EXPECT_EQ(get8(A + 0x2FE), c.ratio);
        ASSERT_EQ(text_->count(), before + 1);
        const auto& t = text_->call(before);
        EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1]}),
                  (std::vector<uint32_t>{5, 116, 139, bc::evaluation_formats + 16, 4, c.ratio}));
    }
    EXPECT_EQ(icon(0), (std::vector<uint32_t>{kProcess, 46, 136, 80, 80, 255, 2}));
    EXPECT_EQ(went_to(), bc::battle_evaluation_show_grade);
}

TEST_F(EvaluationScreen, GradeGlyphTakesTheGradesColour) {
    for (uint32_t i = 0; i < 7; i++) {
        put8(bc::battle_grade_red + i, static_cast<uint8_t>(10 + i));
        put8(bc::battle_grade_green + i, static_cast<uint8_t>(20 + i));
        put8(bc::battle_grade_blue + i, static_cast<uint8_t>(30 + i));
    }
    for (uint32_t g : {0u, 6u}) {
        put8(A + 0x2FF, static_cast<uint8_t>(g));
        put16(kPressed, 0x8000);
        handle(bc::battle_evaluation_show_grade);
        const auto& c = grade_->calls().back();
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]}),
                  (std::vector<uint32_t>{kProcess, 124, 158, 10 + g, 20 + g, 30 + g, g}));
        EXPECT_EQ(icon(icon_->count() - 1), (std::vector<uint32_t>{kProcess, 46, 156, 80, 80, 255, 3}));
        EXPECT_EQ(get16(kProcess + 0xB0), 64u);
        EXPECT_EQ(went_to(), bc::battle_evaluation_wait);
    }
}

TEST_F(EvaluationScreen, EndClearsStartsTheGainsScreenAndEnds) {
    put8(kParent + 0xB3, 0);
    handle(bc::battle_evaluation_end);
    ASSERT_EQ(text_->count(), 5u);
    for (uint32_t i = 0; i < 5; i++) {
        const auto& t = text_->call(i);
        EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3]}),
                  (std::vector<uint32_t>{2 + i, 0, 0, bc::evaluation_clear_texts + 4 * i}));
    }
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kParent);
    EXPECT_EQ(child_->call().a[1], bc::battle_gains_descriptor);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(get8(kParent + 0xB3), 0u);
}

TEST_F(EvaluationScreen, NoFreeProcessForTheGainsScreenReportsTheResultsOver) {
    child_->returns(0);
    put8(kParent + 0xB3, 0);
    handle(bc::battle_evaluation_end);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
