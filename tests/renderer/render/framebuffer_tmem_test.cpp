// The framebuffer manager's texture-memory bookkeeping: which TMEM words hold
// a tracked framebuffer's data, the pixel tiles of loads, and copy textures.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lumo/render/framebuffer_manager.h"

namespace {

using namespace Lumo;

std::vector<std::pair<uint32_t, uint32_t>> ranges(const FramebufferManager& m) {
    std::vector<std::pair<uint32_t, uint32_t>> r;
    for (const auto& e : m.getTMEMRegions()) r.emplace_back(e.start, e.end - e.start);
    return r;
}

TEST(FramebufferTmem, MarkedRangesWrapAndSplitLoadsTakeBothHalves) {
    FramebufferManager m;
    std::vector<TMEMRegion*> pending;
    m.insertTMEMRegions(0x1000, 500, 20, 511, false, true, &pending);
    EXPECT_EQ(ranges(m), (std::vector<std::pair<uint32_t, uint32_t>>{{500, 12}, {0, 8}}));
    EXPECT_EQ(pending.size(), 2u);
    m.eraseTMEMRange(0, 512, 511);
    EXPECT_TRUE(m.getTMEMRegions().empty());
    m.insertTMEMRegions(0x1000, 16, 8, 255, true, false, &pending);
    EXPECT_EQ(ranges(m), (std::vector<std::pair<uint32_t, uint32_t>>{{16, 8}, {272, 8}}));
    m.eraseTMEMRange(16, 8, 255);  // a split load over the same words clears both halves
    EXPECT_TRUE(m.getTMEMRegions().empty());
}

TEST(FramebufferTmem, DiscardTrimsOrSplitsEntries) {
    struct {
        const char* name;
        uint32_t word, words, mask;
        std::vector<std::pair<uint32_t, uint32_t>> left;
    } cases[] = {
        {"the head", 0, 110, 511, {{110, 10}}},
        {"the tail", 110, 50, 511, {{100, 10}}},
        {"the middle", 105, 5, 511, {{100, 5}, {110, 10}}},
        {"all of it", 90, 40, 511, {}},
        {"elsewhere", 200, 10, 511, {{100, 20}}},
        {"wrapping past the end onto it", 500, 120, 511, {{108, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramebufferManager m;
        m.insertTMEMRegions(0x1000, 100, 20, 511, false, false, nullptr);
        m.eraseTMEMRange(c.word, c.words, c.mask);
        EXPECT_EQ(ranges(m), c.left);
    }
}

TEST(FramebufferTmem, TilesStartOnAPixelInsideTheFramebuffer) {
    FramebufferManager m;
    Framebuffer& fb = m.get(0x100000, 2, 320, 240);
    FramebufferTile t;
    ASSERT_TRUE(m.computeFramebufferTile(fb, 0x100000 + 10 * 640 + 32, 0x100000 + 20 * 640, 32, 8, false, t));
    EXPECT_EQ(t.left, 16);
    EXPECT_EQ(t.top, 10);
    EXPECT_EQ(t.right, 48);
    EXPECT_EQ(t.bottom, 18);
    ASSERT_TRUE(m.computeFramebufferTile(fb, 0x100000, 0x100000 + 3 * 640, 0, 0, false, t));
    EXPECT_EQ(t.right, 320);
    EXPECT_EQ(t.bottom, 3);
    EXPECT_FALSE(m.computeFramebufferTile(fb, 0x100001, 0x100100, 0, 0, false, t));  // inside a pixel
    EXPECT_FALSE(m.computeFramebufferTile(fb, 0x0FFF00, 0x100100, 0, 0, false, t));  // before it
    EXPECT_FALSE(m.computeFramebufferTile(fb, 0x100000 + 240 * 640, 0x100000 + 241 * 640, 0, 0, false, t));
}

TEST(FramebufferTmem, CopyTexturesOfOneGenerationAreDistinctAndTheCopyNamesThem) {
    FramebufferManager m;
    const uint64_t a = m.allocateTileCopyId(30, 30);
    const uint64_t b = m.allocateTileCopyId(32, 32);  // same rounded size, same generation
    EXPECT_NE(a, b);
    EXPECT_EQ(b, a + 1);
    const FramebufferOperation op = m.makeTileCopyOperation(b, FramebufferTile{0x2000, 2, 0, 0, 32, 32, 32, 0});
    EXPECT_EQ(op.type, FramebufferOperation::typeTileCopy);
    EXPECT_EQ(op.address, 0x2000u);
    EXPECT_EQ(op.id, b);
}

}  // namespace
