// The frame-image dissolve's display list: its buffer by memory layout, the
// set-up commands, the strips, and the picture they draw, checked as pixels by
// playing the strips' texture loads and rectangles over a test picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect_fixture.h"

namespace {

using namespace effect_test;
namespace ss = sym::scene_script;

constexpr uint32_t kBuffer = 0x80700000;

struct Layout {
    uint32_t expanded;
    uint32_t buffer_size, commands;
    uint32_t scissor;
    uint32_t picture, width, height;  // the picture drawn from, in pixels
    uint32_t strip_rows, strips;
};
constexpr Layout k4MB = {0, 3288, 407, 0x004FC3BC, 0x803DA800, 320, 240, 6, 39};
constexpr Layout kExpanded = {1, 13152, 1547, 0x009FC77C, 0x80600000, 640, 480, 3, 153};

class FrameDissolveListTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        expanded_ = &fake(sym::memory_is_expanded).returns(0);
        alloc_ = &fake(sym::heap_alloc).returns(kBuffer);
        for (uint32_t i = 0; i < 13152 + 64; i += 4) put32(kBuffer + i, 0xAAAAAAAA);
    }

    struct Command {
        uint32_t w0, w1;
    };
    std::vector<Command> commands(uint32_t n) const {
        std::vector<Command> out;
        for (uint32_t i = 0; i < n; i++) out.push_back({get32(kBuffer + 8 * i), get32(kBuffer + 8 * i + 4)});
        return out;
    }

    static uint16_t texel(uint32_t x, uint32_t y) { return static_cast<uint16_t>(y * 331 + x * 17 + 5); }

    // Fills the picture with a pattern and plays the list's texture loads and
    // rectangles into a screen of the picture's size (0xFFFF where nothing is
    // drawn): the block load copies its texels into texture memory, the
    // rectangle reads tile 0 at one texel per pixel from (0, 0).
    std::vector<uint16_t> draw(const Layout& l, const std::vector<Command>& list) {
        for (uint32_t y = 0; y < l.height; y++) {
            for (uint32_t x = 0; x < l.width; x++) put16(l.picture + 2 * (y * l.width + x), texel(x, y));
        }
        std::vector<uint16_t> screen(l.width * l.height, 0xFFFF);
        std::vector<uint8_t> tmem(4096, 0);
        uint32_t image = 0, line = 0;
        for (const Command& c : list) {
            switch (c.w0 >> 24) {
                case 0xFD: image = c.w1; break;
                case 0xF3: {  // load block into texture memory from its start
                    const uint32_t texels = ((c.w1 >> 12) & 0xFFF) + 1;
                    EXPECT_LE(texels * 2, tmem.size());
                    for (uint32_t i = 0; i < texels * 2 && i < tmem.size(); i++) tmem[i] = get8(image + i);
                    break;
                }
                case 0xF5:
                    if (((c.w1 >> 24) & 7) == 0) line = ((c.w0 >> 9) & 0x1FF) * 8;
                    break;
                case 0xE4: {
                    const uint32_t x1 = ((c.w0 >> 12) & 0xFFF) / 4, y1 = (c.w0 & 0xFFF) / 4;
                    const uint32_t x0 = ((c.w1 >> 12) & 0xFFF) / 4, y0 = (c.w1 & 0xFFF) / 4;
                    EXPECT_EQ((c.w1 >> 24) & 7, 0u);
                    for (uint32_t y = y0; y < y1 && y < l.height; y++) {
                        for (uint32_t x = x0; x < x1 && x < l.width; x++) {
                            const uint32_t at = (y - y0) * line + 2 * (x - x0);
                            screen[y * l.width + x] = static_cast<uint16_t>(tmem.at(at) << 8 | tmem.at(at + 1));
                        }
                    }
                    break;
                }
                default: break;
            }
        }
        return screen;
    }

    testkit::Fake* expanded_ = nullptr;
    testkit::Fake* alloc_ = nullptr;
};

TEST_F(FrameDissolveListTest, WritesTheWholeListIntoABufferOfItsLayout) {
    for (const Layout& l : {k4MB, kExpanded}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(l.expanded);
        expanded_->returns(l.expanded);
        const auto before = snapshot();
        turn(ss::frame_dissolve_build);

        EXPECT_EQ(expanded_->count(), 3u);
        ASSERT_EQ(alloc_->count(), 1u);
        EXPECT_EQ(alloc_->call().a[0], l.buffer_size);
        EXPECT_EQ(get32(ss::frame_dissolve_list), kBuffer);
        EXPECT_EQ(get32(ss::frame_dissolve_cursor), kBuffer + 8 * l.commands);
        // Nothing past the last command, nothing outside the buffer.
        expect_only_changed(before, {{kBuffer, kBuffer + 8 * l.commands},
                                     {ss::frame_dissolve_list, ss::frame_dissolve_list + 4},
                                     {ss::frame_dissolve_cursor, ss::frame_dissolve_cursor + 4}});
        expect_goto(ss::frame_dissolve_attach);

        const auto list = commands(l.commands);
        const Command preamble[] = {
            {0xE7000000, 0x00000000}, {0xE3000A01, 0x00000000}, {0xE3000C00, 0x00080000}, {0xD9D0F9FA, 0x00000000},
            {0xD9FFFFFF, 0x00220004}, {0xED000000, l.scissor},  {0xE200001C, 0x00504340}, {0xFCFFFFFF, 0xFFFCF67B},
            {0xD7000002, 0xFFFFFFFF}, {0xE3000F00, 0x00000000}, {0xE2001E01, 0x00000000}, {0xF9000000, 0x00000001},
            {0xE3001201, 0x00002000}, {0xE3001001, 0x00000000}, {0xE3000C00, 0x00000000},
        };
        for (uint32_t i = 0; i < 15; i++) {
            EXPECT_EQ(list[i].w0, preamble[i].w0) << i;
            EXPECT_EQ(list[i].w1, preamble[i].w1) << i;
        }
        ASSERT_EQ(15 + 10 * l.strips + 2, l.commands);
        for (uint32_t k = 0; k < l.strips; k++) {
            const Command* s = &list[15 + 10 * k];
            EXPECT_EQ(s[0].w0, 0xFD100000u);
            EXPECT_EQ(s[0].w1, l.picture + 3840 * k) << k;
            EXPECT_EQ(s[1].w0, 0xF5100000u);
            EXPECT_EQ(s[1].w1, l.expanded ? 0x070982A0u : 0x07098290u);
            EXPECT_EQ(s[2].w0, 0xE6000000u);
            EXPECT_EQ(s[3].w0, 0xF3000000u);
            EXPECT_EQ(s[3].w1, l.expanded ? 0x0777F00Du : 0x0777F01Au);
            EXPECT_EQ(s[4].w0, 0xE7000000u);
            EXPECT_EQ(s[5].w0, l.expanded ? 0xF5114000u : 0xF510A000u);
            EXPECT_EQ(s[5].w1, l.expanded ? 0x000982A0u : 0x00098290u);
            EXPECT_EQ(s[6].w0, 0xF2000000u);
            EXPECT_EQ(s[6].w1, l.expanded ? 0x009FC008u : 0x004FC014u);
            EXPECT_EQ(s[7].w0, (l.expanded ? 0xE4A00000u : 0xE4500000u) | (4 * l.strip_rows * (k + 1)));
            EXPECT_EQ(s[7].w1, 4 * l.strip_rows * k);
            EXPECT_EQ(s[8].w0, 0xE1000000u);
            EXPECT_EQ(s[8].w1, 0u);
            EXPECT_EQ(s[9].w0, 0xF1000000u);
            EXPECT_EQ(s[9].w1, 0x04000400u);
        }
        EXPECT_EQ(list[l.commands - 2].w0, 0xD7000000u);
        EXPECT_EQ(list[l.commands - 2].w1, 0x80008000u);
        EXPECT_EQ(list[l.commands - 1].w0, 0xDF000000u);
        EXPECT_EQ(list[l.commands - 1].w1, 0u);
    }
}

TEST_F(FrameDissolveListTest, FirstAndLastRectangleOfThe4MBList) {
    turn(ss::frame_dissolve_build);
    const auto list = commands(407);
    EXPECT_EQ(list[15 + 7].w0, 0xE4500018u);
    EXPECT_EQ(list[15 + 7].w1, 0x00000000u);
    EXPECT_EQ(list[15 + 380 + 7].w0, 0xE45003A8u);
    EXPECT_EQ(list[15 + 380 + 7].w1, 0x00000390u);
}

TEST_F(FrameDissolveListTest, DrawsThePictureRowForRowUpToTheLastWholeStrip) {
    for (const Layout& l : {k4MB, kExpanded}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(l.expanded);
        expanded_->returns(l.expanded);
        turn(ss::frame_dissolve_build);
        const auto screen = draw(l, commands(l.commands));
        const uint32_t drawn_rows = l.strip_rows * l.strips;  // 234 or 459
        uint32_t wrong = 0, stray = 0;
        for (uint32_t y = 0; y < l.height; y++) {
            for (uint32_t x = 0; x < l.width; x++) {
                const uint16_t got = screen[y * l.width + x];
                if (y < drawn_rows && got != texel(x, y)) wrong++;
                if (y >= drawn_rows && got != 0xFFFF) stray++;
            }
        }
        EXPECT_EQ(wrong, 0u) << "pixels drawn from the wrong place";
        EXPECT_EQ(stray, 0u) << "pixels drawn below the last strip";
    }
}

TEST_F(FrameDissolveListTest, WithoutABufferWritesNoListAndEndsAtOnce) {
    alloc_->returns(0);
    put32(ss::frame_dissolve_list, 0x80123400);
    put32(ss::frame_dissolve_cursor, 0x80123500);
    put32(ss::scene_fx_screen_fade_busy, 1);
    const auto before = snapshot();
    turn(ss::frame_dissolve_build);
    expect_only_changed(before, {{ss::scene_fx_screen_fade_busy, ss::scene_fx_screen_fade_busy + 4}});
    EXPECT_EQ(get32(ss::scene_fx_screen_fade_busy), 0u);
    EXPECT_EQ(alloc_->count(), 1u);
    EXPECT_EQ(alloc_->call().a[0], 3288u);
    EXPECT_EQ(goto_->count(), 0u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
