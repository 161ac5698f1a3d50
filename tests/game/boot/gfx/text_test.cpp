// Text strips (type 9), glyph lines (type 10) and boxes (type 8).
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using gfx_test::Cmd;
using gfx_test::GfxTest;

constexpr uint32_t kSource = 0x80380000;
constexpr uint32_t kStrip = 0x80381000;
constexpr uint32_t kEffect = 0x80382000;
constexpr uint32_t kEntries = 0x80382100;
constexpr uint32_t kEventCode = sym::game_state + 0x350;

class TextStripTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        strip_ = object(0, 9, 5, 1);
        rec_ = get32(strip_ + 0x2C);
        put16(rec_ + 0x00, 10);
        put16(rec_ + 0x02, 20);
        put32(rec_ + 0x0C, kSource);
        put32(rec_ + 0x10, kStrip);
        put32(rec_ + 0x14, kEffect);
        put32(rec_ + 0x18, kEntries);
        put32(sym::strip_plane_masks, 0x0F0F0F0F);      // plane 0 mask
        put32(sym::strip_plane_masks + 4, 0xF0F0F0F0);  // plane 1 mask
        put8(kEntries, 0xFF);
    }
    // An entry: width, flags, alpha, pass, advance, pause, blink, pulse.
    void entry(uint32_t i, std::initializer_list<uint8_t> fields) {
        put_bytes(kEntries + 8 * i, fields);
        put8(kEntries + 8 * (i + 1), 0xFF);
    }
    std::vector<Cmd> draw() {
        put32(sym::gfx_dl_cursor, kDl);
        args({strip_});
        run_at(sym::text_strip_draw);
        return commands();
    }
    // The rectangles (G_TEXRECT words) drawn.
    static std::vector<Cmd> rects(const std::vector<Cmd>& cmds) {
        std::vector<Cmd> out;
        for (const auto& c : cmds) {
            if ((c.first >> 24) == 0xE4) out.push_back(c);
        }
        return out;
    }
    uint32_t strip_, rec_;
};

TEST_F(TextStripTest, EmptyListGetsStateAndTextureLoadOnly) {
    put16(kEffect + 8, 16);  // a running fade is not cleared without entries
    const auto cmds = draw();
    EXPECT_EQ(cmds.size(), 17u);
    EXPECT_EQ(cmds[16], (Cmd{0xF2000000, 0x003FC03C}));
    EXPECT_EQ(get16(kEffect + 8), 16u);
}

// Every word of a draw: the render state, the load of this frame's strip half
// and one entry of pass 3 with the palette of its pass and plane.
TEST_F(TextStripTest, ExactCommandsOfOneEntry) {
    put16(sym::frame_parity, 1);  // second half
    put8(rec_ + 0x0B, 1);         // plane 1
    entry(0, {24, 0, 0x77, 3, 24, 0, 0, 0});
    EXPECT_EQ(draw(), (std::vector<Cmd>{{0xE7000000, 0},
                                        {0xE3000A01, 0},
                                        {0xE3000800, 0},
                                        {0xE3000F00, 0},
                                        {0xE3001001, 0x00008000},
                                        {0xE3000D01, 0},
                                        {0xE3000C00, 0},
                                        {0xE3001201, 0},
                                        {0xE3001402, 0x00000C00},
                                        {0xE2001E01, 0},
                                        {0xFD500000, kStrip + 1792},
                                        {0xF5500000, 0x07040100},
                                        {0xE6000000, 0},
                                        {0xF3000000, 0x073FF080},
                                        {0xE7000000, 0},
                                        {0xF5402000, 0x00040100},
                                        {0xF2000000, 0x003FC03C},
                                        {0xFA000000, 0x77},
                                        {0xFCFFB3FF, 0xFF64FE7F},
                                        {0xE200001C, 0x00504240},
                                        {0xF9000000, 1},
                                        {0xFD100000, sym::strip_palettes + 32 * (2 * 3 + 1)},
                                        {0xE8000000, 0},
                                        {0xF5000100, 0x07000000},
                                        {0xE6000000, 0},
                                        {0xF0000000, 0x0703C000},
                                        {0xE7000000, 0},
                                        {0xE4000000 | (136u << 12) | 136u, (40u << 12) | 80u},
                                        {0xE1000000, 0},
                                        {0xF1000000, 0x04000400}}));
}

TEST_F(TextStripTest, HiddenStripWritesNothing) {
    put8(strip_ + 0x22, 0);
    entry(0, {8, 0, 255, 0, 8, 5, 0, 0});
    EXPECT_TRUE(draw().empty());
    EXPECT_EQ(get8(rec_ + 0x0A), 0u);
    EXPECT_EQ(get8(kEntries + 5), 5u);
}

TEST_F(TextStripTest, TwoEntriesOfPassZero) {
    entry(0, {8, 0, 255, 0, 8, 0, 0, 0});
    entry(1, {8, 0, 255, 0, 8, 0, 0, 0});
    const auto cmds = draw();
    const auto r = rects(cmds);
    ASSERT_EQ(r.size(), 2u);
    // x 10 .. 18 and 18 .. 26, y 20 .. 34, in 10.2.
    EXPECT_EQ(r[0], (Cmd{0xE4000000 | (72 << 12) | 136, (40 << 12) | 80}));
    EXPECT_EQ(r[1], (Cmd{0xE4000000 | (104 << 12) | 136, (72 << 12) | 80}));
    // Texture columns 0 and 8 (s10.5).
    std::vector<uint32_t> starts;
    for (const auto& c : cmds) {
        if ((c.first >> 24) == 0xE1) starts.push_back(c.second);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 8u * 32 << 16}));
    EXPECT_EQ(get8(rec_ + 0x0A), 1u);
}

TEST_F(TextStripTest, DoubledCoordinatesAndNegativeX) {
    put16(sym::memory_is_expanded_flag, 1);
    put16(rec_ + 0x00, static_cast<uint16_t>(-4));
    entry(0, {16, 0, 255, 0, 16, 0, 0, 0});
    const auto cmds = draw();
    const auto r = rects(cmds);
    ASSERT_EQ(r.size(), 1u);
    // ulx = 4 x -4 x 2 = -32 clipped to 0; lrx = 4 x 12 x 2 = 96.
    EXPECT_EQ(r[0].second >> 12, 0u);
    EXPECT_EQ((r[0].first >> 12) & 0xFFF, 96u);
    for (const auto& c : cmds) {
        if ((c.first >> 24) == 0xE1) EXPECT_EQ(c.second >> 16, 128u);  // -((-32 x 0x200) >> 7): 4 texels
        if ((c.first >> 24) == 0xF1) EXPECT_EQ(c.second, 0x02000200u);
    }
}

TEST_F(TextStripTest, BlinkHidesOddPeriods) {
    entry(0, {8, 0, 255, 0, 8, 0, 4, 0});
    std::vector<int> drawn;
    for (int frame = 0; frame < 16; frame++) drawn.push_back(static_cast<int>(rects(draw()).size()));
    EXPECT_EQ(drawn, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(TextStripTest, PulseStepsStayWithinRange) {
    entry(0, {8, 0, 0, 0, 8, 0, 0, 5});
    std::vector<uint32_t> alphas;
    for (int frame = 0; frame < 7; frame++) {
        draw();
        alphas.push_back(get8(kEntries + 2));
    }
    // Seven passes per draw: up to 255 in the first draw, back to 0 in the sixth.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{255, 255, 255, 255, 255, 0, 0}));
}

TEST_F(TextStripTest, FadeRaisesAlphaAndStopsOneFrameAfterOpaque) {
    entry(0, {8, 0, 0, 0, 8, 0, 0, 0});
    entry(1, {8, 0, 200, 0, 8, 0, 0, 0});
    put16(kEffect + 6, 1);    // one frame of delay
    put16(kEffect + 8, 100);  // step
    draw();
    EXPECT_EQ(get8(kEntries + 2), 0u);
    EXPECT_EQ(get16(kEffect + 6), 0u);
    draw();
    EXPECT_EQ(get8(kEntries + 2), 100u);
    EXPECT_EQ(get8(kEntries + 8 + 2), 255u);
    draw();
    draw();
    EXPECT_EQ(get8(kEntries + 2), 255u);
    EXPECT_EQ(get16(kEffect + 8), 100u);  // all opaque now, stops on the next frame
    draw();
    EXPECT_EQ(get16(kEffect + 8), 0u);
}

TEST_F(TextStripTest, PauseHoldsBackLaterEntriesAndEventCodesFollowIt) {
    entry(0, {8, 0x30, 255, 0, 8, 3, 0, 0});  // raises event 0x30, pauses 3 frames
    entry(1, {8, 0x00, 255, 0, 8, 2, 0, 0});  // shown after the pause
    std::vector<size_t> drawn;
    std::vector<uint32_t> events;
    for (int frame = 0; frame < 6; frame++) {
        drawn.push_back(rects(draw()).size());
        events.push_back(get16(kEventCode));
    }
    EXPECT_EQ(drawn[0], 1u);  // entry 1 waits for the pause
    EXPECT_EQ(events[0], 0x30u);
    // The pause runs for draws 0-2 (timer 3, 2, 1); the event stays until a
    // draw finds the timer at 0, which also lets entry 1 start its own pause.
    EXPECT_EQ(drawn, (std::vector<size_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(events, (std::vector<uint32_t>{0x30, 0x30, 0x30, 0, 0, 0}));
    EXPECT_EQ(drawn.back(), 2u);
    EXPECT_EQ(events.back(), 0u);
    EXPECT_EQ(get8(kEntries + 1) & 0xF0, 0u);
}

TEST_F(TextStripTest, ScrollAndEraseEndsWithTheTemplates) {
    for (uint32_t i = 0; i < 128 * 4; i += 4) put32(kSource + i, 0xFFFFFFFF);
    put8(kEffect + 2, 3);      // row limit
    put8(kEffect + 3, 1);      // scroll and erase
    put16(kEffect + 4, 0x10);  // one row per frame
    // Templates that the same draw leaves alone: no scroll, delay or fade;
    // an entry of pass 6 without flags, pause, blink or pulse.
    const std::vector<uint8_t> effect_template = {0, 0xAA, 5, 0, 0, 0x10, 0, 0, 0, 0};
    const std::vector<uint8_t> entry_template = {0x20, 0x00, 0x80, 0x06, 0x10, 0x00, 0x00, 0x00};
    put_bytes(sym::strip_effect_template, effect_template);
    put_bytes(sym::strip_entry_template, entry_template);
    entry(0, {8, 0, 255, 0, 8, 0, 0, 0});
    for (int frame = 0; frame < 3; frame++) {
        draw();
        EXPECT_EQ(get32(kSource + 128 * frame), 0xF0F0F0F0u);  // plane 0 erased, plane 1 kept
        EXPECT_EQ(static_cast<int16_t>(get16(rec_ + 2)), 19 - frame);
    }
    EXPECT_EQ(get32(kSource + 128 * 3), 0xFFFFFFFFu);
    draw();
    EXPECT_EQ(get_bytes(kEffect, 10), effect_template);
    EXPECT_EQ(get_bytes(kEntries, 8), entry_template);
    EXPECT_EQ(get8(rec_ + 4), 0u);
}

TEST_F(TextStripTest, StripHalfKeepsTheOtherPlane) {
    put16(sym::frame_parity, 1);
    for (uint32_t i = 0; i < 1792; i += 4) {
        put32(kStrip + 1792 + i, 0xAAAAAAAA);
        put32(kSource + i, 0x12345678);
    }
    put8(kEffect + 0, 11);  // rows with 11 + r >= 13 are held back: rows 2..
    draw();
    EXPECT_EQ(get32(kStrip + 1792), (0xAAAAAAAAu & 0xF0F0F0F0u) | (0x12345678u & 0x0F0F0F0Fu));
    EXPECT_EQ(get32(kStrip + 1792 + 128 * 2), 0xAAAAAAAAu & 0xF0F0F0F0u);
    EXPECT_EQ(get32(kStrip + 1792 + 1664), 0u);  // row 13 cleared
    EXPECT_EQ(get32(kStrip), 0u);                // the other half untouched
}

class GlyphLineTest : public GfxTest {};

TEST_F(GlyphLineTest, IndexForCodes) {
    put16(sym::glyph_code_tables + 0x13E, 0x77);
    put16(sym::glyph_code_tables + 2 * 2, 0x55);
    struct Case {
        uint32_t code, glyph;
    } cases[] = {{0xA4A1, 0}, {0xA5A1, 64}, {0xA4E1, 0x77}, {0xA1A3, 0x55}, {0xA4A5, 4}};
    for (const auto& c : cases) {
        args({c.code});
        run_at(sym::glyph_index_for_code);
        EXPECT_EQ(v0(), c.glyph) << std::hex << c.code;
    }
}

TEST_F(GlyphLineTest, EmptyTextWritesTheFixedCommands) {
    const uint32_t o = object(0, 10, 5, 1);
    const uint32_t rec = get32(o + 0x2C);
    put32(rec + 4, 0x80390000);
    put16(0x80390000, 0xFFFF);
    args({o});
    run_at(sym::glyph_line_draw);
    EXPECT_EQ(commands().size(), 174u);
}

TEST_F(GlyphLineTest, GlyphRectanglesAndClipping) {
    const uint32_t o = object(0, 10, 5, 1);
    const uint32_t rec = get32(o + 0x2C);
    put16(rec + 0, static_cast<uint16_t>(-4));
    put16(rec + 2, 10);
    put32(rec + 4, 0x80390000);
    put16(0x80390000, 0xA4A2);  // glyph 1
    put16(0x80390002, 0xA5A1);  // glyph 64: second quarter
    put16(0x80390004, 0xFFFF);
    args({o});
    run_at(sym::glyph_line_draw);
    const auto cmds = commands();
    // The backing rectangle at (-4, 10) .. (252, 26).
    EXPECT_EQ(cmds[8], (Cmd{0xF6000000 | ((252u & 0x3FF) << 14) | (26u << 2), ((0xFFFCu & 0x3FF) << 14) | (10u << 2)}));
    std::vector<Cmd> rects, starts;
    for (size_t i = 0; i < cmds.size(); i++) {
        if ((cmds[i].first >> 24) == 0xE4) {
            rects.push_back(cmds[i]);
            starts.push_back(cmds[i + 1]);
        }
    }
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (Cmd{0xE4000000 | (12u << 12) | 68u, (0u << 12) | 40u}));  // x -4 .. 3 clipped
    EXPECT_EQ(starts[0].second >> 16, (1u << 8) + 512u);  // column 8, plus the clipped 16 texels
    EXPECT_EQ(rects[1], (Cmd{0xE4000000 | (44u << 12) | 68u, (16u << 12) | 40u}));  // next glyph at x = 4
    EXPECT_EQ(starts[1].second, 0u);
}

// The fixed commands, and each glyph drawn after the loads of its quarter
// with its column and row, in both screen modes (only the scissor differs).
TEST_F(GlyphLineTest, GlyphsFollowTheirQuarterLoads) {
    for (uint32_t i = 0; i < 8; i++) put32(sym::glyph_palette_pairs + 4 * i, 0x80500000 + 0x20 * i);
    put32(sym::glyph_sheets, 0x80600000);
    put32(sym::glyph_sheets + 4, 0x80600800);
    put16(sym::glyph_code_tables + 0x166, 0xD3);  // 0xA5E1: quarter 3, row 1, column 3
    const uint32_t o = object(0, 10, 5, 1);
    const uint32_t rec = get32(o + 0x2C);
    put16(rec + 0, 20);
    put16(rec + 2, static_cast<uint16_t>(-3));
    put32(rec + 4, 0x80390000);
    put16(0x80390000, 0xA4C6);  // glyph 0x25: quarter 0, row 2, column 5
    put16(0x80390002, 0xA5E1);
    put16(0x80390004, 0xFFFF);
    std::vector<Cmd> runs[2];
    for (uint16_t expanded : {0, 1}) {
        put16(sym::memory_is_expanded_flag, expanded);
        put32(sym::gfx_dl_cursor, kDl);
        args({o});
        run_at(sym::glyph_line_draw);
        runs[expanded] = commands();
    }
    const std::vector<Cmd>& cmds = runs[0];
    ASSERT_EQ(cmds.size(), 180u);  // 174 and two glyphs of three commands
    const std::vector<Cmd> fixed{{0xE7000000, 0},
                                 {0xED000000, 0x004FC3BC},
                                 {0xE3000A01, 0},
                                 {0xD9D0F9FA, 0},
                                 {0xFCFFFFFF, 0xFFFDF6FB},
                                 {0xE200001C, 0x00504240},
                                 {0xE7000000, 0},
                                 {0xFA000000, 1},
                                 {0xF6000000 | (276u << 14) | (13u << 2), (20u << 14) | (0x3FDu << 2)},
                                 {0xE7000000, 0},
                                 {0xE3000A01, 0x00200000},
                                 {0xE3000800, 0},
                                 {0xE3000F00, 0},
                                 {0xE3001001, 0x00008000},
                                 {0xE3000D01, 0},
                                 {0xE3000C00, 0},
                                 {0xE3001201, 0},
                                 {0xE3001402, 0x00000C00},
                                 {0xE2001E01, 1},
                                 {0xFCFFFFFF, 0xFFFCF279},
                                 {0xE200001C, 0},
                                 {0xF9000000, 1}};
    EXPECT_EQ(std::vector<Cmd>(cmds.begin(), cmds.begin() + 22), fixed);
    // Pass 0: quarter 0's palette and sheet 0, then its glyph at x 20, y -3
    // (clipped at the top: t moves down by 3 texels).
    EXPECT_EQ(cmds[22], (Cmd{0xFD100000, 0x80500000}));
    EXPECT_EQ(cmds[28], (Cmd{0xFD500000, 0x80600000}));
    EXPECT_EQ(cmds[35], (Cmd{0xE4000000 | (108u << 12) | 16u, 80u << 12}));
    EXPECT_EQ(cmds[36], (Cmd{0xE1000000, (0x500u << 16) | (0x200u + 96u)}));
    EXPECT_EQ(cmds[37], (Cmd{0xF1000000, 0x10000400}));
    EXPECT_EQ(cmds[38], (Cmd{0xFD100000, 0x80500020}));  // quarter 1: second palette, no glyph
    EXPECT_EQ(cmds[44], (Cmd{0xFD100000, 0x80500000}));  // quarter 2: sheet 1
    EXPECT_EQ(cmds[50], (Cmd{0xFD500000, 0x80600800}));
    EXPECT_EQ(cmds[57], (Cmd{0xFD100000, 0x80500020}));  // quarter 3, then its glyph at x 28
    EXPECT_EQ(cmds[63], (Cmd{0xE4000000 | (140u << 12) | 16u, 112u << 12}));
    EXPECT_EQ(cmds[64], (Cmd{0xE1000000, (0x300u << 16) | (0x100u + 96u)}));
    // Pass 1 loads pair 1's palettes and draws nothing.
    EXPECT_EQ(cmds[66], (Cmd{0xFD100000, 0x80500040}));
    EXPECT_EQ(cmds[66 + 13 + 6 + 13 - 1].first, 0xF2000000u);  // the end of its sheet-1 load
    // The doubled screen only changes the scissor.
    ASSERT_EQ(runs[1].size(), cmds.size());
    EXPECT_EQ(runs[1][1], (Cmd{0xED000000, 0x009FC77C}));
    for (size_t i = 0; i < cmds.size(); i++) {
        if (i != 1) EXPECT_EQ(runs[1][i], cmds[i]) << i;
    }
}

TEST_F(GfxTest, BoxInitShowsTheObjectAndCopiesTheRecord) {
    const uint32_t o = object(0, 8, 5, 1, 0);
    const uint32_t rec = get32(o + 0x2C);
    put32(rec + 0x10, 0xFFFFFFFF);  // bytes beyond the 18 stay
    put32(rec + 0x14, 0xEEEEEEEE);
    put_bytes(0x80390002, {0, 10, 0, 20, 1, 2, 3, 4, 5, 6, 7, 0, 0, 30, 0, 40, 0, 2});  // only 2-byte aligned
    args({o, 0x80390002});
    run_at(sym::box_object_init);
    EXPECT_EQ(get8(o + 0x22), 1u);
    EXPECT_EQ(get_bytes(rec, 18), get_bytes(0x80390002, 18));
    EXPECT_EQ(get16(rec + 0x12), 0xFFFFu);
    EXPECT_EQ(get32(rec + 0x14), 0xEEEEEEEEu);
}

}  // namespace
