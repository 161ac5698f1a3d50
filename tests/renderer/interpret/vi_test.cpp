// The video-interface register model: the framebuffer address and pixel size
// the registers name, the output size, the display-area comparison and the
// refresh rate from the frame intervals.
#include <gtest/gtest.h>

#include "lumo/interpret/vi.h"

namespace {

using Lumo::VI;
using Lumo::VIHistory;

// A 320 x 240 picture as the game programs it, with the given status.
VI ntscRegisters(uint32_t status) {
    VI vi;
    vi.status = status;
    vi.origin = 0x100280;
    vi.width = 320;
    vi.hStart = (108u << 16) | 748;  // 640 active dots
    vi.vStart = (37u << 16) | 511;   // 474 half lines
    vi.xScale = 0x200;               // 0.5
    vi.yScale = 0x400;               // 1.0
    return vi;
}

TEST(VIRegisters, FramebufferAddressAndPixelSize) {
    struct Case {
        uint32_t status;
        uint32_t origin;
        uint32_t width;
        uint32_t current;
        uint32_t address;
        uint32_t sizeCode;
    };
    const Case cases[] = {
        {0x0, 0x100280, 320, 0, 0x100280, 0},             // blank: the origin itself
        {0x1, 0x100280, 320, 0, 0x100280, 0},             // reserved type
        {0x2, 0x100280, 320, 0, 0x100280 - 640, 2},       // one line of 16-bit pixels
        {0x3, 0x100500, 320, 0, 0x100500 - 1280, 3},      // one line of 32-bit pixels
        {0x42, 0x100500, 320, 1, 0x100500 - 1280, 2},     // interlaced, odd field: two lines
        {0x42, 0x100500, 320, 0, 0x100500 - 640, 2},      // interlaced, even field
        {0x2, 0x100500, 320, 1, 0x100500 - 640, 2},       // the field counts only when interlaced
        {0x2, 0x200, 320, 0, 0x200, 2},                   // origin below one line
        {0x3, 0x80000000, 0xFFFFFFFF, 0, 0x80000000, 3},  // a line larger than the address space
    };
    for (const Case& c : cases) {
        VI vi;
        vi.status = c.status;
        vi.origin = c.origin;
        vi.width = c.width;
        vi.current = c.current;
        SCOPED_TRACE(testing::Message() << "status " << c.status << " origin " << c.origin);
        EXPECT_EQ(vi.framebufferAddress(), c.address);
        EXPECT_EQ(vi.pixelSizeCode(), c.sizeCode);
    }
}

TEST(VIRegisters, OutputSize) {
    struct Case {
        uint32_t status;
        uint32_t width;
        uint32_t vStart;
        uint32_t yScale;
        uint32_t hStart;
        Lumo::VIOutputSize size;
    };
    const uint32_t h640 = (108u << 16) | 748;
    const Case cases[] = {
        {0x2, 320, (37u << 16) | 517, 0x400, h640, {320, 244}},   // computed 240: the next multiple of 4 above
        {0x2, 320, (37u << 16) | 511, 0x400, h640, {320, 240}},   // computed 237
        {0x2, 640, (37u << 16) | 517, 0x800, h640, {640, 484}},   // scale 2.0: 480 lines
        {0x42, 640, (37u << 16) | 517, 0x400, h640, {640, 244}},  // interlaced, all dots visible
        {0x42, 640, (37u << 16) | 517, 0x400, (108u << 16) | 428, {320, 484}},  // half the dots: half width
        {0x2, 0, (37u << 16) | 517, 0x400, h640, {0, 0}},                       // no width
        {0x2, 320, (37u << 16) | 37, 0x400, h640, {0, 0}},                      // no lines
        {0x2, 320, (37u << 16) | 38, 0x200, h640, {0, 0}},                      // a quarter line rounds to none
        {0x2, 320, (37u << 16) | 517, 0x000, h640, {0, 0}},                     // no vertical scale
        {0x2, 320, (517u << 16) | 37, 0x400, h640, {0, 0}},                     // begin after end
    };
    for (const Case& c : cases) {
        VI vi = ntscRegisters(c.status);
        vi.width = c.width;
        vi.vStart = c.vStart;
        vi.yScale = c.yScale;
        vi.hStart = c.hStart;
        vi.xScale = 0x400;
        SCOPED_TRACE(testing::Message() << "width " << c.width << " vStart " << std::hex << c.vStart);
        const Lumo::VIOutputSize size = vi.outputSize();
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
    }
}

TEST(VIRegisters, DisplayAreaComparison) {
    const VI base = ntscRegisters(0x3202);
    VI flip = base;
    flip.origin += 0x25800;  // a page flip
    flip.status ^= 0x8;
    flip.vSync = 525;
    flip.current = 1;
    EXPECT_TRUE(base.sameDisplayArea(flip));
    EXPECT_TRUE(base.differs(flip));
    EXPECT_FALSE(base.differs(base));

    // Each field of the area counts; the bits beside them do not.
    const auto changed = [&](uint32_t VI::*reg, uint32_t bits) {
        VI other = base;
        other.*reg ^= bits;
        return !base.sameDisplayArea(other);
    };
    EXPECT_TRUE(changed(&VI::width, 1));
    EXPECT_TRUE(changed(&VI::hStart, 1));
    EXPECT_TRUE(changed(&VI::hStart, 1u << 16));
    EXPECT_TRUE(changed(&VI::vStart, 1u << 9));
    EXPECT_TRUE(changed(&VI::vStart, 1u << 25));
    EXPECT_TRUE(changed(&VI::xScale, 1u << 11));
    EXPECT_TRUE(changed(&VI::yScale, 1u << 27));
    EXPECT_FALSE(changed(&VI::hStart, 1u << 12));
    EXPECT_FALSE(changed(&VI::vStart, 1u << 30));
    EXPECT_FALSE(changed(&VI::xScale, 1u << 14));
    EXPECT_FALSE(changed(&VI::yScale, 1u << 31));
}

TEST(VIRegisters, DerivedValues) {
    VI vi = ntscRegisters(0x2);
    EXPECT_EQ(vi.gamma(), 1.0f);
    vi.status |= 0x8;
    EXPECT_EQ(vi.gamma(), 0.45454544f);
    EXPECT_TRUE(vi.isVisible());
    vi.hStart &= 0x3FF;
    EXPECT_FALSE(vi.isVisible());  // no begin dot
    EXPECT_FALSE(ntscRegisters(0x0).isVisible());
    vi.xScale = (0x200u << 16) | 0x200;
    EXPECT_EQ(vi.xScaleOffset(), 0.5f);
    EXPECT_EQ(vi.xScaleInverse(), 2.0f);
    vi.yScale = (0xC00u << 16) | 0x800;
    EXPECT_EQ(vi.yScaleOffset(), 3.0f);  // unsigned here
    EXPECT_EQ(vi.yScaleInverse(), 0.5f);
}

TEST(VIRegisters, HistoryAndRefreshRate) {
    VIHistory history;
    EXPECT_EQ(history.refreshRate(), 0u);  // fresh
    EXPECT_EQ(history.current().registers.origin, 0u);

    for (uint32_t n : {1u, 1u, 1u}) history.pushInterval(n);
    EXPECT_EQ(history.refreshRate(), 60u);
    for (uint32_t n : {2u, 2u, 2u}) history.pushInterval(n);
    EXPECT_EQ(history.refreshRate(), 30u);
    history.pushInterval(1);
    EXPECT_EQ(history.refreshRate(), 0u);  // 1, 2, 2 after wrapping
    history.pushInterval(2);
    history.pushInterval(1);
    EXPECT_EQ(history.refreshRate(), 0u);  // 1, 2, 1
    for (uint32_t n : {7u, 7u, 7u}) history.pushInterval(n);
    EXPECT_EQ(history.refreshRate(), 8u);  // whole frames per second

    // The ring of register sets: the latest is current, the oldest dropped.
    for (uint32_t i = 1; i <= 4; i++) {
        VI vi;
        vi.origin = i;
        history.push(vi, 10 + i);
    }
    EXPECT_EQ(history.current().registers.origin, 4u);
    EXPECT_EQ(history.current().value, 14u);
    EXPECT_EQ(history.index, 1u);
    EXPECT_EQ(history.entries[0].registers.origin, 3u);
    EXPECT_EQ(history.entries[2].registers.origin, 2u);
}

}  // namespace
