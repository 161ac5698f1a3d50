// Message text layout: glyphs at the pen, control codes, line breaks in the
// window's ring of slots, the page marker, fades, and the window's lines
// emptied, tested and revealed.
#include <gtest/gtest.h>

#include <vector>

#include "message_rig.h"

namespace {

using namespace message_rig;

class MessageLayoutTest : public MessageRig {
protected:
    void SetUp() override {
        MessageRig::SetUp();
        open({end()});
    }

    // Sets up window w from the layout and begins its first line.
    void begin_window(uint32_t w) {
        put16(layout(ml::window), w);
        ASSERT_EQ(word(0xFC00A4A2), 5u);
        call(sym::message_line_begin, {get8(ms::kLineSlot)});
    }
    uint32_t word(uint32_t w) { return call(sym::message_text_word, {w}); }
};

TEST_F(MessageLayoutTest, CharacterGoesToThePenWithItsGlyphRecord) {
    begin_window(0);
    EXPECT_EQ(word(0xA4A2F000), 0u);

    EXPECT_EQ(get_bytes(glyph(0, 0), 8), (std::vector<uint8_t>{4, 0, 255, 0, kAdvance, 1, 0xB6, 0}));
    ASSERT_EQ(blit_->count(), 1u);
    EXPECT_EQ(blit_->call().a[0], 0u);
    EXPECT_EQ(blit_->call().a[1], 0u);
    EXPECT_EQ(blit_->call().a[2], 4u);
    EXPECT_EQ(blit_->call().a[3], 0xA4A2u + kGlyphBase);
    EXPECT_EQ(advance_->call().a[1], 0xA4A2u);
    EXPECT_EQ(get16(ms::kPenX), kAdvance);
    EXPECT_EQ(get32(ms::kGlyphPtr), glyph(0, 1));
    EXPECT_EQ(get16(ms::kDelaySum), 1u);
    EXPECT_EQ(get_bytes(glyph(0, 1), 2), (std::vector<uint8_t>{255, 0x22}));
    // The line sits at the window's text position.
    EXPECT_EQ(get16(slot(0) + ln::x), 32u);
    EXPECT_EQ(get16(slot(0) + ln::y), 172u);
    EXPECT_EQ(get8(slot(0) + ln::shown), 1u);
    EXPECT_EQ(get16(attr(0, ln::attr_step)), 16u);

    // The second glyph follows at the advance.
    EXPECT_EQ(word(0xA4A4A4A6), 0u);
    EXPECT_EQ(blit_->call(2).a[1], 2 * kAdvance);
    EXPECT_EQ(get16(ms::kPenX), 3 * kAdvance);
    EXPECT_EQ(get16(ms::kDelaySum), 3u);
}

TEST_F(MessageLayoutTest, ColourOffsetAndEffectCodesMarkTheFollowingGlyphs) {
    begin_window(0);
    EXPECT_EQ(word(0xF1F3F4F5), 0u);  // colour 3, offset 5
    EXPECT_EQ(word(0xF201A3C3), 0u);  // effect on; a letter with offset entry 2
    EXPECT_EQ(get_bytes(glyph(0, 0), 8), (std::vector<uint8_t>{4, 3 + 5, 255, 3, kAdvance, 1, 0xB6, 2}));
    EXPECT_EQ(word(0xF200A3C3), 0u);  // effect off
    EXPECT_EQ(get8(glyph(0, 1) + 7), 0u);
    // Codes 0xF5xx..0xF7xx are characters.
    EXPECT_EQ(word(0xF500F700), 0u);
    EXPECT_EQ(blit_->count(), 4u);
}

TEST_F(MessageLayoutTest, NewLineEndsTheLineAndBeginsTheNextSlot) {
    put16(layout(ml::line_gap), 3);
    begin_window(1);
    EXPECT_EQ(word(0xA4A2F000), 0u);
    EXPECT_EQ(word(0xF300A4A2), 0u);
    EXPECT_EQ(get_bytes(glyph(4, 1), 2), (std::vector<uint8_t>{255, 0x11}));
    EXPECT_EQ(get8(ms::kLineSlot), 5u);
    EXPECT_EQ(get16(slot(5) + ln::y), 172u + 3 + kHeights[4]);
    EXPECT_EQ(get8(attr(5, ln::attr_gap)), 3u);
    EXPECT_EQ(get8(glyph(5, 0)), 4u);
    EXPECT_EQ(blit_->call(1).a[0], 5u);
    EXPECT_EQ(blit_->call(1).a[1], 0u);
    EXPECT_EQ(get8(window(1) + mw::line_number), 1u);
}

TEST_F(MessageLayoutTest, NewLineAtTheLastLineReusesTheOldestSlotAtTheSameY) {
    begin_window(0);
    for (uint32_t i = 1; i <= 3; i++) {
        word(0xF300F000);
        EXPECT_EQ(get8(ms::kLineSlot), i);
        EXPECT_EQ(get16(slot(i) + ln::y), 172u + i * kHeights[4]);
    }
    word(0xF300F000);
    EXPECT_EQ(get8(ms::kLineSlot), 0u);
    EXPECT_EQ(get16(slot(0) + ln::y), 172u + 3 * kHeights[4]);
    EXPECT_EQ(get8(window(0) + mw::line_number), 3u);
}

TEST_F(MessageLayoutTest, PageMarkerSitsAtThePenAndDropsTheRestOfTheWord) {
    begin_window(0);
    put8(ms::kOffset, 2);
    EXPECT_EQ(word(0xFA00A4A2), 3u);
    EXPECT_EQ(get_bytes(glyph(0, 0), 8), (std::vector<uint8_t>{4, 2, 255, 0, kAdvance, 1, 0xB6, 16}));
    ASSERT_EQ(blit_->count(), 1u);
    EXPECT_EQ(blit_->call().a[3], game::boot::kPageMarkerCode + kGlyphBase);
    EXPECT_EQ(get_bytes(glyph(0, 1), 2), (std::vector<uint8_t>{255, 0x33}));
    EXPECT_EQ(get16(ms::kPenX), 0u);
    EXPECT_EQ(get32(ms::kGlyphPtr), glyph(0, 0));
    // The next character replaces the marker.
    word(0xA4A2F000);
    EXPECT_EQ(get8(glyph(0, 0) + 7), 0u);
    EXPECT_EQ(blit_->call(1).a[1], 0u);
}

TEST_F(MessageLayoutTest, CodesThatEndTheRun) {
    struct Case {
        uint16_t code;
        uint32_t answer;
        bool clears_sums;
    };
    const Case cases[] = {{0xF800, 1, true}, {0xF900, 2, true}, {0xFA00, 3, true}, {0xFB00, 4, true},
                          {0xFC00, 5, true}, {0xFD00, 6, true}, {0xFE00, 7, true}, {0xFF00, 8, false}};
    begin_window(0);
    for (const Case& c : cases) {
        const size_t blits = blit_->count();
        put16(ms::kDelaySum, 5);
        put16(ms::kFadeSum, 7);
        EXPECT_EQ(word(uint32_t{c.code} << 16 | 0xA4A2), c.answer) << std::hex << c.code;
        EXPECT_EQ(get16(ms::kDelaySum), c.clears_sums ? 0u : 5u) << std::hex << c.code;
        EXPECT_EQ(get16(ms::kFadeSum), c.clears_sums ? 0u : 7u) << std::hex << c.code;
        // Only the marker is drawn; the character in the low half is dropped.
        EXPECT_EQ(blit_->count(), blits + (c.code == 0xFA00 ? 1 : 0)) << std::hex << c.code;
    }
}

TEST_F(MessageLayoutTest, NewPageAndWindowSetUpRestartAtTheFirstLine) {
    const uint16_t values[] = {40, 150, 0, 0, 3, 48, 160};  // frame x, y, (w, h), lines, text x, y
    for (uint32_t i = 0; i < 7; i++) put16(layout(ml::frame_x) + 2 * i, values[i]);
    put16(layout(ml::window), 2);
    put8(ms::kLineSlot, 10);
    EXPECT_EQ(word(0xFC00FF00), 5u);
    EXPECT_EQ(get8(ms::kLineSlot), 8u);
    EXPECT_EQ(get16(window(2) + mw::frame_x), 40u);
    EXPECT_EQ(get16(window(2) + mw::frame_y), 150u);
    EXPECT_EQ(get16(window(2) + mw::line_x), 48u);
    EXPECT_EQ(get16(window(2) + mw::first_y), 160u);
    EXPECT_EQ(get8(window(2) + mw::lines), 3u);
    EXPECT_EQ(get16(window(2) + mw::pen_x), 48u);
    EXPECT_EQ(get16(window(2) + mw::next_y), 160u);

    call(sym::message_line_begin, {8});
    word(0xF300F300);
    put16(window(2) + mw::line_x, 60);  // a choice indent, say
    EXPECT_EQ(word(0xF800F000), 1u);
    EXPECT_EQ(get8(ms::kLineSlot), 8u);
    EXPECT_EQ(get8(window(2) + mw::line_number), 0u);
    EXPECT_EQ(get16(window(2) + mw::pen_x), 60u);
    EXPECT_EQ(get16(window(2) + mw::next_y), 160u);
}

TEST_F(MessageLayoutTest, FadeStepStaggersThePageLines) {
    put16(layout(ml::fade_step), 8);
    begin_window(0);
    word(0xA4A2F300);
    word(0xF300F300);
    EXPECT_EQ(get8(glyph(0, 0) + 2), 0u);  // alpha starts at 0
    for (uint32_t s = 0; s < 4; s++) {
        EXPECT_EQ(get16(attr(s, ln::attr_fade_at)), 32u * s) << s;
        EXPECT_EQ(get16(attr(s, ln::attr_fade)), 8u) << s;
    }
}

TEST_F(MessageLayoutTest, LetterOffsets) {
    struct Case {
        uint32_t code, delay, expected;
    };
    const Case cases[] = {{0xA3C1, 1, 1}, {0xA3E1, 1, 1}, {0xA3DA, 1, 26}, {0xA3FA, 1, 26},
                          {0xA3C3, 9, 3}, {0xA3DB, 1, 0}, {0xA3E0, 1, 0},  {0xA3FB, 1, 0},
                          {0xA3C1, 0, 0}, {0xA4A2, 1, 0}, {0x1A3C1, 1, 1}, {0xA3C1, 0x10000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(call(sym::message_letter_offset, {c.code, c.delay}), c.expected)
            << std::hex << c.code << " " << c.delay;
    }
}

TEST_F(MessageLayoutTest, RevealAllEndsTheRevealOfEveryLine) {
    begin_window(0);
    word(0xA3C2A4A2);
    word(0xF300A4A4);
    EXPECT_EQ(call(sym::message_is_revealing), 1u);
    put16(game::boot::kGameStateRevealWord, 0x2222);
    call(sym::message_reveal_all);
    EXPECT_EQ(call(sym::message_is_revealing), 0u);
    EXPECT_EQ(get_bytes(glyph(0, 0), 6), (std::vector<uint8_t>{4, 0, 255, 0, kAdvance, 0}));
    EXPECT_EQ(get8(glyph(1, 0) + 5), 0u);
    EXPECT_EQ(get16(game::boot::kGameStateRevealWord), 0u);

    // A line still fading counts as revealing, and reveal_all stops the fade.
    put16(attr(3, ln::attr_fade), 8);
    put16(attr(3, ln::attr_fade_at), 96);
    EXPECT_EQ(call(sym::message_is_revealing), 1u);
    call(sym::message_reveal_all);
    EXPECT_EQ(get16(attr(3, ln::attr_fade)), 0u);
    EXPECT_EQ(get16(attr(3, ln::attr_fade_at)), 0u);
    EXPECT_EQ(call(sym::message_is_revealing), 0u);
}

TEST_F(MessageLayoutTest, ClearLinesEmptiesOnlyTheWindowsLines) {
    put16(layout(ml::lines), 2);
    begin_window(3);
    word(0xA4A2F300);
    word(0xA4A2F000);
    put8(slot(14) + ln::shown, 1);
    call(sym::message_clear_lines);
    for (uint32_t s = 12; s < 14; s++) {
        EXPECT_EQ(get8(slot(s) + ln::changed), 1u);
        EXPECT_EQ(get8(slot(s) + ln::shown), 0u);
        EXPECT_EQ(get16(slot(s) + ln::wait), 0u);
        EXPECT_EQ(get_bytes(glyph(s, 0), 2), (std::vector<uint8_t>{255, 0xC1}));
        EXPECT_EQ(get8(attr(s, 0)), 0xD0u);
    }
    EXPECT_EQ(get8(slot(14) + ln::shown), 1u);
}

}  // namespace
