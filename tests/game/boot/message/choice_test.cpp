// Message choices: the list built by one script step, the cursor moved
// around its ring by the message controller's directions, and the answer
// picked with A or B.
#include <gtest/gtest.h>

#include <vector>

#include "message_rig.h"

namespace {

using namespace message_rig;

constexpr uint32_t kTargets = kScript + 0x200;  // answer i sets variable 0 to 10 + i
constexpr uint32_t kIndent = 20;

class MessageChoiceTest : public MessageRig {
protected:
    static uint32_t target(uint32_t i) { return kTargets + 0x10 * i; }

    // A question whose answers are laid out by the given text runs, each
    // followed by its target word; the list is shown once the text is.
    void ask(const std::vector<std::vector<uint32_t>>& answers) {
        for (uint32_t i = 0; i < answers.size(); i++) {
            put32(target(i), var_op(0, 0, 10 + i));
            put32(target(i) + 4, end());
        }
        std::vector<uint32_t> words = {text(), 0xFC00FF00, choices_begin()};
        for (uint32_t i = 0; i < answers.size(); i++) {
            words.push_back(text());
            words.insert(words.end(), answers[i].begin(), answers[i].end());
            words.push_back(jump());
            words.push_back(target(i));
        }
        words.push_back(choices_end());
        open(words);
        put16(layout(ml::frame_type), 1);
        put16(layout(ml::choice_indent), kIndent);
        put16(layout(ml::char_delay), 0);
        release();
        step();
        step();
        step();
        ASSERT_EQ(step(), sym::message_state_choice_start);
        ASSERT_EQ(step(), sym::message_state_choice);
    }

    // The glyphs the last frame drew: (slot, x, code) of each.
    struct Drawn {
        uint32_t slot, x, code;
        bool operator==(const Drawn& o) const { return slot == o.slot && x == o.x && code == o.code; }
    };
    std::vector<Drawn> frame(uint32_t controller, uint16_t buttons, uint16_t directions) {
        const size_t before = blit_->count();
        press(controller, buttons, directions);
        step();
        std::vector<Drawn> drawn;
        for (size_t i = before; i < blit_->count(); i++) {
            const auto& c = blit_->call(i);
            drawn.push_back({c.a[0], c.a[1], c.a[3] - kGlyphBase});
        }
        return drawn;
    }

    static Drawn cursor(uint32_t slot, uint32_t x) { return {slot, x, game::boot::kChoiceCursorCode}; }
    static Drawn blank(uint32_t slot, uint32_t x) { return {slot, x, game::boot::kChoiceBlankCode}; }

    uint32_t selected() const { return get8(ms::kChoice); }
};

// Three answers, one per line.
const std::vector<std::vector<uint32_t>> kThreeLines = {
    {0xA1A1A4A2, 0xF300FF00}, {0xA1A1A4A4, 0xF300FF00}, {0xA1A1A4A6, 0xFF00FF00}};
// Two answers in one line.
const std::vector<std::vector<uint32_t>> kOneLine = {{0xA1A1A4A2, 0xF000FF00}, {0xA1A1A4A4, 0xFF00FF00}};

TEST_F(MessageChoiceTest, BuildsARingOfTheAnswers) {
    ask(kThreeLines);
    struct Entry {
        uint8_t prev, next, slot;
        uint16_t x;
        uint32_t target;
    };
    const Entry expected[] = {{2, 1, 0, 0, target(0)}, {0, 2, 1, 0, target(1)}, {1, 0, 2, 0, target(2)}};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(get8(choice(i) + mc::prev), expected[i].prev) << i;
        EXPECT_EQ(get8(choice(i) + mc::next), expected[i].next) << i;
        EXPECT_EQ(get8(choice(i) + mc::slot), expected[i].slot) << i;
        EXPECT_EQ(get16(choice(i) + mc::x), expected[i].x) << i;
        EXPECT_EQ(get32(choice(i) + mc::target), expected[i].target) << i;
    }
    // The answers start at the indent; the window returns to the text left x.
    EXPECT_EQ(get16(slot(0) + ln::x), kIndent);
    EXPECT_EQ(get16(slot(2) + ln::x), kIndent);
    EXPECT_EQ(get16(window(0) + mw::line_x), 32u);
    EXPECT_EQ(get16(window(0) + mw::pen_x), 32u);
    // The cursor is drawn at the first answer.
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(blit_->calls().back().a[0], 0u);
    EXPECT_EQ(blit_->calls().back().a[3], game::boot::kChoiceCursorCode + kGlyphBase);

    ask(kOneLine);
    EXPECT_EQ(get8(choice(1) + mc::slot), 0u);
    EXPECT_EQ(get16(choice(1) + mc::x), 2 * kAdvance);
}

TEST_F(MessageChoiceTest, StartWaitsForTheAnswersToShow) {
    // A window of four lines whose answer is still revealing.
    put8(window(0) + mw::lines, 4);
    put16(layout(ml::char_delay), 1);
    put16(layout(ml::choice_indent), kIndent);
    const uint32_t words[] = {choices_begin(), text(), 0xA1A1A4A2, 0xFF00FF00, jump(), target(0), choices_end()};
    for (uint32_t i = 0; i < 7; i++) put32(kScript + 4 * i, words[i]);
    put32(ms::kTextPtr, kScript);
    EXPECT_EQ(step(), sym::message_state_choice_start);
    EXPECT_EQ(step(), sym::message_state_choice_start);
    EXPECT_EQ(blit_->count(), 2u);  // the answer's text only
    call(sym::message_reveal_all);
    EXPECT_EQ(step(), sym::message_state_choice);
    EXPECT_EQ(blit_->count(), 3u);
}

TEST_F(MessageChoiceTest, DirectionsMoveDownTheLinesAndWrap) {
    ask(kThreeLines);
    EXPECT_EQ(frame(0, 0, kDown), (std::vector<Drawn>{blank(0, 0), cursor(1, 0)}));
    EXPECT_EQ(selected(), 1u);
    frame(0, 0, kDown);
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(frame(0, 0, kDown), (std::vector<Drawn>{blank(2, 0), cursor(0, 0)}));
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(frame(0, 0, kUp), (std::vector<Drawn>{blank(0, 0), cursor(2, 0)}));
    EXPECT_EQ(selected(), 2u);
    // Left and right do nothing in a list that runs down.
    EXPECT_TRUE(frame(0, 0, kLeft | kRight).empty());
    EXPECT_EQ(selected(), 2u);
}

TEST_F(MessageChoiceTest, DirectionsMoveAcrossOneLine) {
    ask(kOneLine);
    EXPECT_EQ(frame(0, 0, kRight), (std::vector<Drawn>{blank(0, 0), cursor(0, 2 * kAdvance)}));
    EXPECT_EQ(selected(), 1u);
    EXPECT_TRUE(frame(0, 0, kUp | kDown).empty());
    EXPECT_EQ(frame(0, 0, kLeft), (std::vector<Drawn>{blank(0, 2 * kAdvance), cursor(0, 0)}));
    EXPECT_EQ(selected(), 0u);
}

TEST_F(MessageChoiceTest, SingleAnswerRedrawsInPlace) {
    ask({{0xA1A1A4A2, 0xFF00FF00}});
    EXPECT_EQ(get8(choice(0) + mc::prev), 0u);
    EXPECT_EQ(get8(choice(0) + mc::next), 0u);
    // One answer lies in its own next entry's slot: the list runs across.
    EXPECT_EQ(frame(0, 0, kRight), (std::vector<Drawn>{blank(0, 0), cursor(0, 0)}));
    EXPECT_EQ(selected(), 0u);
}

TEST_F(MessageChoiceTest, PressPicksTheAnswerUnderTheCursor) {
    struct Case {
        uint16_t buttons;
        uint16_t flag;
    };
    const Case cases[] = {{kA, 0}, {kB, 1}, {kA | kB, 0}, {kStart, 0}};
    for (const Case& c : cases) {
        ask(kThreeLines);
        frame(0, 0, kDown);
        put16(layout(ml::answer_flag), 7);
        frame(0, c.buttons, 0);
        EXPECT_EQ(get32(kProcessHandler), sym::func_80017BB8_187B8);
        EXPECT_EQ(get16(layout(ml::answer_flag)), c.flag) << std::hex << c.buttons;
        step();
        EXPECT_EQ(get16(variable(0)), 11u) << std::hex << c.buttons;
    }
}

TEST_F(MessageChoiceTest, OnlyTheMessageControllerMovesAndAnswers) {
    ask(kThreeLines);
    put16(layout(ml::controller), 1);
    EXPECT_TRUE(frame(0, kA, kDown).empty());
    EXPECT_EQ(get16(layout(ml::new_buttons)), kA);
    EXPECT_EQ(get32(kProcessHandler), sym::message_state_choice);
    EXPECT_EQ(frame(1, 0, kDown), (std::vector<Drawn>{blank(0, 0), cursor(1, 0)}));
    frame(1, kB, 0);
    EXPECT_EQ(get16(layout(ml::new_buttons)), kB);
    EXPECT_EQ(get32(ms::kTextPtr), target(1));
}

}  // namespace
