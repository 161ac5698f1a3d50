// Frame clears and the colour image in both screen modes.
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using gfx_test::Cmd;
using gfx_test::GfxTest;

class FrameClearTest : public GfxTest {
protected:
    void mode(uint16_t expanded, uint32_t fb_index) {
        put16(0x80037758, expanded);
        put32(gfx::kScheduler + 0x898, fb_index);
        put32(gfx::kDlCursor, kDl);
    }
};

TEST_F(FrameClearTest, ColourImageOfEachBufferInBothModes) {
    struct Case {
        uint16_t expanded;
        uint32_t index, size;
        Cmd scissor, image;
    } cases[] = {
        {0, 0, 2, {0xED000000, 0x005003C0}, {0xFF10013F, 0x0038F800}},
        {0, 1, 2, {0xED000000, 0x005003C0}, {0xFF10013F, 0x003B5000}},
        {0, 2, 2, {0xED000000, 0x005003C0}, {0xFF10013F, 0x003DA800}},
        {0, 1, 3, {0xED000000, 0x005003C0}, {0xFF18013F, 0x003B5000}},  // size code 3, same spacing
        {0, 0, 6, {0xED000000, 0x005003C0}, {0xFF10013F, 0x0038F800}},  // only the low two bits
        {1, 2, 2, {0xED000000, 0x00A00780}, {0xFF10027F, 0x00600000}},
    };
    for (const auto& c : cases) {
        mode(c.expanded, c.index);
        put16(0x8008934A, c.size);
        run_at(gfx::kGfxSetColorImage);
        EXPECT_EQ(commands(), (std::vector<Cmd>{{0xE7000000, 0}, c.scissor, c.image})) << c.index << " " << c.size;
    }
}

TEST_F(FrameClearTest, ColourClearPacksTheClearColour) {
    struct Case {
        uint16_t r, gr, b, a;
        uint32_t pattern;
    } cases[] = {{255, 0, 0, 1, 0xF801F801}, {0, 0, 0, 1, 0x00010001}, {255, 255, 255, 0, 0xFFFEFFFE}};
    for (const auto& c : cases) {
        mode(0, 0);
        put16(0x80089342, c.r);
        put16(0x80089344, c.gr);
        put16(0x80089346, c.b);
        put16(0x80089348, c.a);
        run_at(gfx::kGfxClearColor);
        EXPECT_EQ(
            commands(),
            (std::vector<Cmd>{{0xE3000A01, 0x00300000}, {0xF7000000, c.pattern}, {0xF64FC3BC, 0}, {0xE7000000, 0}}));
    }
    mode(1, 0);
    run_at(gfx::kGfxClearColor);
    EXPECT_EQ(commands()[2], (Cmd{0xF69FC77C, 0}));
}

TEST_F(FrameClearTest, DepthClearInBothModes) {
    mode(0, 0);
    run_at(gfx::kGfxClearDepth);
    EXPECT_EQ(commands(), (std::vector<Cmd>{{0xE7000000, 0},
                                            {0xE3000A01, 0x00300000},
                                            {0xED000000, 0x005003C0},
                                            {0xFF10013F, 0x000CE9C0},
                                            {0xFE000000, 0x000CE9C0},
                                            {0xF7000000, 0xFFFCFFFC},
                                            {0xF64FC3BC, 0},
                                            {0xE7000000, 0}}));
    mode(1, 0);
    run_at(gfx::kGfxClearDepth);
    EXPECT_EQ(commands(), (std::vector<Cmd>{{0xE7000000, 0},
                                            {0xE3000A01, 0x00300000},
                                            {0xED000000, 0x00A00780},
                                            {0xFF10027F, 0x00700000},
                                            {0xFE000000, 0x00700000},
                                            {0xF7000000, 0xFFFCFFFC},
                                            {0xF69FC77C, 0},
                                            {0xE7000000, 0}}));
}

TEST_F(FrameClearTest, InitWorkClearsTheWorkAreaAndSetsTheSentinels) {
    fake(gfx::kMemZero).does([](uint8_t* rdram, MipsContext* c) {
        dirura::fill_guest(rdram, static_cast<uint32_t>(c->r4), 0, static_cast<uint32_t>(c->r5));
    });
    put32(0x800692B0, 0x11111111);
    put32(0x8008D5B4, 0x22222222);  // last word of the area
    put32(0x8008D5B8, 0x33333333);  // kept
    put32(0x8008D5BC, 0x44444444);  // the cursor, kept
    run_at(0x80007B70);
    EXPECT_EQ(get32(0x800692B0), 0u);
    EXPECT_EQ(get32(0x8008D5B4), 0u);
    EXPECT_EQ(get32(0x8008D5B8), 0x33333333u);
    EXPECT_EQ(get32(0x8008D5BC), 0x44444444u);
    EXPECT_EQ(get16(0x80089348), 1u);
    EXPECT_EQ(get16(0x8008934A), 2u);
    EXPECT_EQ(get32(0x8008938C), 0xFFFFFFFFu);
    EXPECT_EQ(get32(0x80089450), 0xFFFFFFFFu);
}

}  // namespace
