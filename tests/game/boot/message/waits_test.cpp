// The message process's waiting states over short scripts: page waits and
// their answers, continuing, new pages, scrolling, and the frame's opening
// and closing ramps.
#include <gtest/gtest.h>

#include <vector>

#include "message_rig.h"

namespace {

using namespace message_rig;

class MessageWaitTest : public MessageRig {
protected:
    // The text-slot draw routine finishing the reveal of every line by itself.
    void reveal_by_itself() {
        for (uint32_t s = 0; s < 28; s++) {
            for (uint32_t g = glyph(s, 0); get8(g) != ln::kGlyphEnd; g += ln::kGlyphSize) put8(g + 5, 0);
        }
    }
};

TEST_F(MessageWaitTest, PageWaitFirstPressRevealsSecondAnswers) {
    open_window({text(), 0xA4A2FB00, var_op(0, 0, 1), end()});
    EXPECT_EQ(step(), sym::message_state_page_wait);

    release();
    EXPECT_EQ(step(), sym::message_state_page_wait);
    EXPECT_EQ(get8(ms::kStateA), 0u);

    press(0, kA);
    EXPECT_EQ(step(), sym::message_state_page_wait);  // only revealed
    EXPECT_EQ(call(sym::message_is_revealing), 0u);
    EXPECT_EQ(get16(layout(ml::new_buttons)), kA);

    release();
    EXPECT_EQ(step(), sym::message_state_page_wait);
    EXPECT_EQ(get8(ms::kStateA), 1u);

    put16(layout(ml::answer_flag), 1);
    press(0, kA);
    EXPECT_EQ(step(), sym::message_state_resume);
    EXPECT_EQ(get8(ms::kStateA), 0u);
    EXPECT_EQ(get8(ms::kStateB), 1u);
    EXPECT_EQ(get16(layout(ml::answer_flag)), 0u);
    EXPECT_EQ(get16(variable(0)), 0u);

    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    EXPECT_EQ(get8(ms::kStateB), 0u);
    EXPECT_EQ(get16(variable(0)), 0u);
    step();
    EXPECT_EQ(get16(variable(0)), 1u);
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
}

TEST_F(MessageWaitTest, AnswerFlagByButtons) {
    struct Case {
        uint16_t buttons;
        bool counts;
        uint16_t flag;
    };
    const Case cases[] = {{kB, true, 1},     {kA | kB, true, 0}, {kA, true, 0},          {kZ, true, 0},
                          {kStart, true, 0}, {kB | kZ, true, 0}, {kB | 0x0F3F, true, 1}, {0x0F3F, false, 7}};
    for (const Case& c : cases) {
        open_window({text(), 0xA4A2FA00, end()});
        put16(layout(ml::char_delay), 0);
        ASSERT_EQ(step(), sym::message_state_page_wait);
        put16(layout(ml::answer_flag), 7);
        press(0, c.buttons);
        EXPECT_EQ(step(), c.counts ? sym::message_state_resume : sym::message_state_page_wait) << std::hex << c.buttons;
        EXPECT_EQ(get16(layout(ml::answer_flag)), c.flag) << std::hex << c.buttons;
    }
}

TEST_F(MessageWaitTest, ButtonsOfTheMessageControllerAnswer) {
    open_window({text(), 0xA4A2FB00, end()});
    put16(layout(ml::controller), 2);
    ASSERT_EQ(step(), sym::message_state_page_wait);
    press(0, kA);
    reveal_by_itself();
    EXPECT_EQ(step(), sym::message_state_page_wait);
    // Controllers 1 and 2 are collected apart from the message controller.
    EXPECT_EQ(get16(layout(ml::new_buttons)), kA);
    press(1, kB);
    EXPECT_EQ(step(), sym::message_state_page_wait);
    EXPECT_EQ(get16(layout(ml::new_buttons)), kB);
    press(2, kA);
    EXPECT_EQ(step(), sym::message_state_resume);
    EXPECT_EQ(get16(layout(ml::new_buttons)), 0u);
}

TEST_F(MessageWaitTest, NoSkipFlagLetsTheTextRevealByItself) {
    struct Case {
        uint16_t code;
        uint32_t state;
        uint32_t after;
    };
    const Case cases[] = {{0xFB00, sym::message_state_page_wait, sym::message_state_page_wait},
                          {0xFE00, sym::message_state_continue, sym::func_80017BB8_187B8},
                          {0xF900, sym::message_state_scroll, sym::message_state_scroll_wait}};
    for (const Case& c : cases) {
        open_window({text(), 0xA4A20000u | c.code, end()});
        put16(layout(ml::no_skip), 1);
        ASSERT_EQ(step(), c.state);
        press(0, kB);
        EXPECT_EQ(step(), c.state) << std::hex << c.code;
        EXPECT_EQ(get16(layout(ml::answer_flag)), 1u) << std::hex << c.code;
        EXPECT_EQ(call(sym::message_is_revealing), 1u) << std::hex << c.code;
        reveal_by_itself();
        release();
        EXPECT_EQ(step(), c.after) << std::hex << c.code;
    }
}

TEST_F(MessageWaitTest, ContinueGoesOnOnceTheTextIsShown) {
    open_window({text(), 0xA4A2FE00, var_op(0, 1, 1), end()});
    EXPECT_EQ(step(), sym::message_state_continue);
    release();
    EXPECT_EQ(step(), sym::message_state_continue);
    press(0, kZ);  // hurries the reveal and goes on in the same frame
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    EXPECT_EQ(call(sym::message_is_revealing), 0u);

    open_window({text(), 0xA4A2FE00, end()});
    EXPECT_EQ(step(), sym::message_state_continue);
    release();
    reveal_by_itself();
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
}

TEST_F(MessageWaitTest, NewPageWaitsForTheRevealThenClearsAndBeginsTheFirstLine) {
    open_window({text(), 0xA4A2F300, 0xA4A2F800, text(), 0xA4A4FF00, end()});
    EXPECT_EQ(step(), sym::message_state_new_page);
    press(0, kA);  // buttons are not read
    EXPECT_EQ(step(), sym::message_state_new_page);
    EXPECT_EQ(get8(slot(1) + ln::shown), 1u);
    reveal_by_itself();
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    EXPECT_EQ(get8(slot(1) + ln::shown), 0u);
    EXPECT_EQ(get8(slot(0) + ln::shown), 1u);
    EXPECT_EQ(get16(slot(0) + ln::y), 172u);
    EXPECT_EQ(get32(ms::kGlyphPtr), glyph(0, 0));
    step();
    EXPECT_EQ(get8(glyph(0, 0) + 5), 1u);
    EXPECT_EQ(blit_->calls().back().a[0], 0u);
    EXPECT_EQ(blit_->calls().back().a[1], 0u);
}

TEST_F(MessageWaitTest, ScrollMovesAFullWindowUpByOneLine) {
    open_window({text(), 0xA4A2F300, 0xA4A2F300, 0xA4A2F300, 0xA4A2F900, text(), 0xA4A4FF00, end()});
    put16(layout(ml::line_gap), 2);
    const uint32_t h = 2 + kHeights[4];
    EXPECT_EQ(step(), sym::message_state_scroll);
    press(0, kA);  // reveals, and stays
    EXPECT_EQ(step(), sym::message_state_scroll);
    EXPECT_EQ(call(sym::message_is_revealing), 0u);

    EXPECT_EQ(step(), sym::message_state_scroll_wait);
    EXPECT_EQ(get8(attr(0, ln::attr_state)), 1u);
    EXPECT_EQ(get8(attr(0, ln::attr_scroll)), h);
    EXPECT_EQ(get16(slot(0) + ln::y), 172u);
    for (uint32_t s = 1; s < 4; s++) {
        EXPECT_EQ(get8(attr(s, ln::attr_state)), 2u) << s;
        EXPECT_EQ(get8(attr(s, ln::attr_scroll)), h) << s;
        EXPECT_EQ(get16(slot(s) + ln::y), 172u + (s - 1) * h) << s;
    }
    EXPECT_EQ(get_bytes(glyph(3, 1), 2), (std::vector<uint8_t>{255, 0x44}));

    // Waits until the draw routine has run every line's scroll.
    for (uint32_t s = 0; s < 3; s++) put8(attr(s, ln::attr_state), 0);
    EXPECT_EQ(step(), sym::message_state_scroll_wait);
    put8(attr(3, ln::attr_state), 0);
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    // The next line begins in the oldest slot, at the bottom.
    EXPECT_EQ(get8(ms::kLineSlot), 0u);
    EXPECT_EQ(get16(slot(0) + ln::y), 172u + 3 * h);
    EXPECT_EQ(get8(window(0) + mw::line_number), 3u);
    step();
    EXPECT_EQ(blit_->calls().back().a[0], 0u);
    EXPECT_EQ(blit_->calls().back().a[3], 0xA4A4u + kGlyphBase);
}

TEST_F(MessageWaitTest, FrameSetUpDrawsTheFrameWithTheStylesValues) {
    struct Case {
        uint16_t type, open_mode;
        uint32_t key;
        uint32_t fifth;
        size_t words;
    };
    const Case cases[] = {{0, 0, sym::message_frame_key_box, 2, 11}, {1, 1, sym::message_frame_key_box_open, 1, 13}};
    for (const Case& c : cases) {
        open({text(), 0xFC00FF00, end()});
        put16(layout(ml::frame_style), 4);
        put16(layout(ml::frame_type), c.type);
        put16(layout(ml::frame_open_mode), c.open_mode);
        put16(layout(ml::frame_x), 0xFFF0);  // x -16
        put16(layout(ml::window), 1);
        const size_t before = frame_->count();
        EXPECT_EQ(step(), sym::func_80019898_1A498);
        EXPECT_EQ(step(), sym::message_state_frame_opening);
        ASSERT_EQ(frame_->count(), before + 1);
        const testkit::FakeCall& f = frame_->calls().back();
        EXPECT_EQ(f.a[0], 1u);
        EXPECT_EQ(f.a[1], c.key);
        EXPECT_EQ(f.a[2], 0xFFFFFFF0u);
        EXPECT_EQ(f.a[3], 171u);
        std::vector<uint32_t> stack = {260, 50, c.fifth, 0x40, 0x40, 0x40, 0xC0, 0xC0, 0xC0, 0x80, 0xC0};
        stack.resize(c.words - 2);
        EXPECT_EQ(std::vector<uint32_t>(f.stack.begin(), f.stack.begin() + stack.size()), stack);
        EXPECT_EQ(get8(window(1) + mw::open_1), 0x80u);
        EXPECT_EQ(get8(window(1) + mw::open_2), 0xC0u);
        EXPECT_EQ(get16(window(1) + mw::fifth), c.fifth);
        EXPECT_EQ(get8(slot(4) + ln::shown), 1u);  // the first line is begun
    }
}

TEST_F(MessageWaitTest, OtherOpenModesKeepTheWindowSizeAndOtherTypesDrawNothing) {
    open({text(), 0xFC00FF00, end()});
    put16(window(0) + mw::width, 99);
    put16(window(0) + mw::fifth, 7);
    put16(layout(ml::frame_open_mode), 2);
    put16(layout(ml::frame_type), 2);
    step();
    const size_t before = frame_->count();
    EXPECT_EQ(step(), sym::message_state_frame_opening);
    EXPECT_EQ(frame_->count(), before);
    EXPECT_EQ(get16(window(0) + mw::width), 99u);
    EXPECT_EQ(get16(window(0) + mw::fifth), 7u);
}

class MessageFrameRampTest : public MessageWaitTest,
                             public ::testing::WithParamInterface<std::pair<uint16_t, uint32_t>> {};

INSTANTIATE_TEST_SUITE_P(Styles, MessageFrameRampTest,
                         ::testing::Values(std::pair<uint16_t, uint32_t>{0, 11}, std::pair<uint16_t, uint32_t>{1, 1},
                                           std::pair<uint16_t, uint32_t>{2, 11}, std::pair<uint16_t, uint32_t>{3, 10},
                                           std::pair<uint16_t, uint32_t>{4, 11}, std::pair<uint16_t, uint32_t>{5, 11},
                                           std::pair<uint16_t, uint32_t>{6, 16}));

// Opens the frame, closes it, and opens it again: each ramp takes its full
// number of frames and ends with the open values or five zeros.
TEST_P(MessageFrameRampTest, OpensAndClosesInTenthSteps) {
    const auto [style, frames] = GetParam();
    open({text(), 0xFC00FF00, text(), 0xFD00FF00, text(), 0xFC00FF00, end()});
    put16(layout(ml::frame_style), style);
    step();
    EXPECT_EQ(step(), sym::message_state_frame_opening);
    const uint32_t p = get8(window(0) + mw::open_1);
    const uint32_t q = get8(window(0) + mw::open_2);

    for (int pass = 0; pass < 2; pass++) {
        frame_ = &fake(sym::text_window_set_params).records_stack(11);
        uint32_t n = 1;
        while (step() == sym::message_state_frame_opening) n++;
        EXPECT_EQ(n, frames) << "opening " << pass;
        ASSERT_EQ(frame_->count(), frames);
        for (uint32_t i = 0; i + 1 < frames; i++) {
            EXPECT_EQ(frame_->call(i).a[1], sym::message_frame_key_opening);
            EXPECT_EQ(frame_->call(i).a[2], (p * 16 / 10) * (i + 1) >> 4);
            EXPECT_EQ(frame_->call(i).a[3], (q * 16 / 10) * (i + 1) >> 4);
        }
        EXPECT_EQ(frame_->calls().back().a[1], sym::message_frame_key_opened);
        EXPECT_EQ(frame_->calls().back().a[2], p);
        EXPECT_EQ(frame_->calls().back().a[3], q);
        if (pass == 1) break;

        EXPECT_EQ(step(), sym::message_state_close);
        frame_ = &fake(sym::text_window_set_params).records_stack(11);
        EXPECT_EQ(step(), sym::message_state_frame_closing);
        n = 0;
        while (step() == sym::message_state_frame_closing) n++;
        EXPECT_EQ(n + 1, style == 1 ? 1u : frames) << "closing";
        EXPECT_EQ(frame_->calls().back().a[1], sym::message_frame_key_closed);
        EXPECT_EQ(std::vector<uint32_t>(frame_->calls().back().stack.begin(), frame_->calls().back().stack.begin() + 3),
                  (std::vector<uint32_t>{0, 0, 0}));
        EXPECT_EQ(get16(window(0) + mw::ramp_1), 0u);
        EXPECT_EQ(get16(window(0) + mw::ramp_2), 0u);
        step();  // the script step, then the set-up of the second opening
        EXPECT_EQ(step(), sym::message_state_frame_opening);
    }
}

TEST_F(MessageWaitTest, StyleZeroRampSteps) {
    open({text(), 0xFC00FF00, end()});
    step();
    step();
    frame_ = &fake(sym::text_window_set_params).records_stack(11);
    while (step() == sym::message_state_frame_opening) {
    }
    EXPECT_EQ(get16(window(0) + mw::ramp_1), 1683u);
    EXPECT_EQ(frame_->call(0).a[2], 153u >> 4);
    EXPECT_EQ(frame_->calls().back().a[2], 0x60u);
}

TEST_F(MessageWaitTest, CloseWaitsForTheRevealAndClearsTheLines) {
    open_window({text(), 0xA4A2FD00, end()});
    EXPECT_EQ(step(), sym::message_state_close);
    EXPECT_EQ(step(), sym::message_state_close);
    EXPECT_EQ(get8(slot(0) + ln::shown), 1u);
    reveal_by_itself();
    EXPECT_EQ(step(), sym::message_state_frame_closing);
    EXPECT_EQ(get8(slot(0) + ln::shown), 0u);
    // Frame type 1 closes at once with five zeros.
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    EXPECT_EQ(frame_->calls().back().a[1], sym::message_frame_key_closed_plain);
    EXPECT_EQ(frame_->calls().back().a[2], 0u);
}

}  // namespace
