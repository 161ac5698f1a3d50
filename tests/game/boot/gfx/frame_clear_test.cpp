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
        put16(sym::memory_is_expanded_flag, expanded);
        put32(sym::rcp_scheduler + 0x898, fb_index);
        put32(sym::gfx_dl_cursor, kDl);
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
        put16(sym::color_pixel_size, c.size);
        run_at(sym::gfx_set_color_image);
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
        put16(sym::clear_color, c.r);
        put16(sym::clear_color + 2, c.gr);
        put16(sym::clear_color + 4, c.b);
        put16(sym::clear_color + 6, c.a);
        run_at(sym::gfx_clear_color);
        EXPECT_EQ(
            commands(),
            (std::vector<Cmd>{{0xE3000A01, 0x00300000}, {0xF7000000, c.pattern}, {0xF64FC3BC, 0}, {0xE7000000, 0}}));
    }
    mode(1, 0);
    run_at(sym::gfx_clear_color);
    EXPECT_EQ(commands()[2], (Cmd{0xF69FC77C, 0}));
}

TEST_F(FrameClearTest, DepthClearInBothModes) {
    mode(0, 0);
    run_at(sym::gfx_clear_depth);
    EXPECT_EQ(commands(), (std::vector<Cmd>{{0xE7000000, 0},
                                            {0xE3000A01, 0x00300000},
                                            {0xED000000, 0x005003C0},
                                            {0xFF10013F, 0x000CE9C0},
                                            {0xFE000000, 0x000CE9C0},
                                            {0xF7000000, 0xFFFCFFFC},
                                            {0xF64FC3BC, 0},
                                            {0xE7000000, 0}}));
    mode(1, 0);
    run_at(sym::gfx_clear_depth);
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
    fake(sym::mem_zero).does([](uint8_t* rdram, MipsContext* c) {
        dirura::fill_guest(rdram, static_cast<uint32_t>(c->r4), 0, static_cast<uint32_t>(c->r5));
    });
    put32(sym::frame_gfx_buffer, 0x11111111);
    put32(sym::frame_gfx_buffer + 0x24304, 0x22222222);  // last word of the area
    put32(sym::frame_gfx_buffer + 0x24308, 0x33333333);  // kept
    put32(sym::gfx_dl_cursor, 0x44444444);               // the cursor, kept
    run_at(sym::gfx_init_work);
    EXPECT_EQ(get32(sym::frame_gfx_buffer), 0u);
    EXPECT_EQ(get32(sym::frame_gfx_buffer + 0x24304), 0u);
    EXPECT_EQ(get32(sym::frame_gfx_buffer + 0x24308), 0x33333333u);
    EXPECT_EQ(get32(sym::gfx_dl_cursor), 0x44444444u);
    EXPECT_EQ(get16(sym::clear_color + 6), 1u);
    EXPECT_EQ(get16(sym::color_pixel_size), 2u);
    EXPECT_EQ(get32(sym::root_process_sentinel + 0x14), 0xFFFFFFFFu);
    EXPECT_EQ(get32(sym::root_object_sentinel + 0x24), 0xFFFFFFFFu);
}

}  // namespace
