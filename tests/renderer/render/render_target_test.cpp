// Render-target sizes at a resolution scale, and the manager's keys and
// overrides (no GPU: targets have no images until their first resize).
#include <gtest/gtest.h>

#include <array>

#include "lumo/render/render_target.h"
#include "lumo/render/render_target_manager.h"

namespace {

using Lumo::RenderTarget;
using Lumo::RenderTargetKey;

TEST(RenderTargetSize, HorizontalScaleMakesAnEvenWidth) {
    const struct {
        uint32_t width;
        float scaleX;
        float expected;
    } cases[] = {
        {320, 2.5f, 2.5f},               // 800, already even
        {320, 2.501f, 2.5f},             // 800.32 rounds to 800
        {320, 2.503f, 802.0f / 320.0f},  // 800.96 rounds to 801, then up to 802
        {320, 0.0f, 2.0f / 320.0f},      // at least one pixel, made even
        {320, 1000.0f, 16384.0f / 320.0f},
    };
    for (const auto& c : cases) {
        const std::array<float, 2> fixed = RenderTarget::fixResolutionScale(c.width, {c.scaleX, 3.0f});
        EXPECT_EQ(fixed[0], c.expected) << c.scaleX;
        EXPECT_EQ(fixed[1], 3.0f) << "the vertical scale stays";
    }
}

TEST(RenderTargetSize, ScaledSizeAndMisalignment) {
    const struct {
        std::array<float, 2> scale;
        uint32_t width, height, misalignX;
    } cases[] = {
        {{3.0f, 2.0f}, 960, 480, 0},    // d = 160, ry = 2
        {{2.5f, 2.0f}, 800, 480, 0},    // d = 80
        {{3.0f, 3.0f}, 960, 720, 0},    // d = 0
        {{4.01f, 3.0f}, 1283, 720, 1},  // d = 161, ry = 3
        {{0.0f, 0.0f}, 1, 1, 0},        // sizes never below one pixel
        {{100.0f, 100.0f}, 16384, 16384, 0},
    };
    for (const auto& c : cases) {
        const RenderTarget::ScaledSize s = RenderTarget::computeScaledSize(320, 240, c.scale);
        EXPECT_EQ(s.width, c.width) << c.scale[0] << "x" << c.scale[1];
        EXPECT_EQ(s.height, c.height) << c.scale[0] << "x" << c.scale[1];
        EXPECT_EQ(s.misalignX, c.misalignX) << c.scale[0] << "x" << c.scale[1];
    }
}

TEST(RenderTargetManager, KeysOverridesAndNewTargets) {
    Lumo::RenderTargetManager manager;
    manager.setMultisampling(Lumo::makeMultisampling(4, true));
    manager.setUsesHDR(true);
    const RenderTargetKey color(0x100000, 320, 2, Lumo::renderTargetUsageColor);
    const RenderTargetKey depth(0x100000, 320, 2, Lumo::renderTargetUsageDepth);

    RenderTarget& a = manager.get(color);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.address, 0x100000u);
    EXPECT_EQ(a.usage, Lumo::renderTargetUsageColor);
    EXPECT_EQ(a.multisampling.sampleCount, 4u);
    EXPECT_TRUE(a.usesHDR);
    EXPECT_EQ(a.resolutionScale, (std::array<float, 2>{1.0f, 1.0f}));
    EXPECT_EQ(a.downsampleMultiplier, 1u);
    EXPECT_EQ(&manager.get(color), &a);
    EXPECT_NE(&manager.get(depth), &a) << "the usage is part of the key";
    EXPECT_NE(&manager.get(RenderTargetKey(0x100000, 640, 2, 1)), &a) << "so is the width";

    RenderTarget other(0x200000, Lumo::renderTargetUsageColor, {}, false);
    manager.setOverride(color, &other);
    EXPECT_EQ(&manager.get(color), &other);
    EXPECT_EQ(&manager.get(color, true), &a) << "bypassing the overrides";
    manager.removeOverride(color);
    EXPECT_EQ(&manager.get(color), &a);
    EXPECT_EQ(other.address, 0x200000u) << "the overriding target is not the manager's to destroy";

    EXPECT_TRUE(RenderTargetKey(1, 0, 2, 1).isNull());
    EXPECT_TRUE(RenderTargetKey(1, 320, 2, 0).isNull());
    EXPECT_FALSE(color.isNull());
    manager.destroyAll();
    EXPECT_EQ(manager.find(color), nullptr);
}

}  // namespace
