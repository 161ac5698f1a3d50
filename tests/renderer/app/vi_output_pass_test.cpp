// VI output pass: the fit of the picture into the swap chain as numbers, and
// the pass drawn on lavapipe, read back as pixels.
#include <gtest/gtest.h>

#include "gpu_fixture.h"
#include "lumo/app/vi_output_pass.h"
#include "lumo/render/shader_library.h"

namespace {

// Registers whose output size is width x 240 (476 active half-lines at a
// vertical scale of one).
Lumo::VI viOfWidth(uint32_t width) {
    Lumo::VI vi;
    vi.status = Lumo::VI::type16;
    vi.width = width;
    vi.hStart = (0x6C << 16) | 0x2EC;
    vi.vStart = (0x20 << 16) | (0x20 + 476);
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

TEST(VIFit, CentresThePictureKeepingItsAspect) {
    const struct {
        const char* what;
        uint32_t outW, outH;
        float scale;
        uint32_t downsample;
        bool useVISize;
        uint32_t viWidth;
        prism::RenderViewport viewport;
        prism::RenderRect scissor;
    } cases[] = {
        // clang-format off
        {"wide window: bars left and right", 1920, 1080, 2.0f, 1, false, 320, {240, 0, 1440, 1080}, {240, 0, 1680, 1080}},
        {"square window: bars above and below", 1000, 1000, 2.0f, 1, false, 320, {0, 125, 1000, 750}, {0, 125, 1000, 875}},
        {"the interface's own size, downsampled", 1280, 720, 2.0f, 2, true, 640, {0, 120, 1280, 480}, {0, 120, 1280, 600}},
        {"without the interface's size it is 320 x 240", 1280, 720, 2.0f, 2, false, 640, {160, 0, 960, 720}, {160, 0, 1120, 720}},
        // clang-format on
    };
    for (const auto& c : cases) {
        prism::RenderViewport v;
        prism::RenderRect s;
        Lumo::fitVIToOutput(c.outW, c.outH, viOfWidth(c.viWidth), {c.scale, c.scale, 1, 1}, c.downsample, c.useVISize,
                            v, s);
        EXPECT_FLOAT_EQ(v.x, c.viewport.x) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.viewport.y) << c.what;
        EXPECT_FLOAT_EQ(v.width, c.viewport.width) << c.what;
        EXPECT_FLOAT_EQ(v.height, c.viewport.height) << c.what;
        EXPECT_EQ(v.minDepth, 0.0f) << c.what;
        EXPECT_EQ(v.maxDepth, 1.0f) << c.what;
        EXPECT_EQ(s.left, c.scissor.left) << c.what;
        EXPECT_EQ(s.top, c.scissor.top) << c.what;
        EXPECT_EQ(s.right, c.scissor.right) << c.what;
        EXPECT_EQ(s.bottom, c.scissor.bottom) << c.what;
    }
}

// Only the size of the swap chain is read by the pass.
class SizedSwapChain : public prism::RenderSwapChain {
public:
    SizedSwapChain(uint32_t w, uint32_t h) : w(w), h(h) {}
    bool acquireTexture(prism::RenderCommandSemaphore*, uint32_t*) override { return false; }
    bool present(uint32_t, std::span<prism::RenderCommandSemaphore* const>) override { return false; }
    void wait() override {}
    bool resize() override { return false; }
    bool needsResize() const override { return false; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return false; }
    uint32_t getWidth() const override { return w; }
    uint32_t getHeight() const override { return h; }
    prism::RenderTexture* getTexture(uint32_t) override { return nullptr; }
    uint32_t getTextureCount() const override { return 0; }
    prism::RenderWindow getWindow() const override { return {}; }
    bool isEmpty() const override { return false; }
    uint32_t getRefreshRate() const override { return 0; }

private:
    uint32_t w, h;
};

class VIOutputPassTest : public prism_test::GpuTest {};

TEST_F(VIOutputPassTest, DrawsThePictureBetweenBlackBars) {
    // A 64 x 48 picture, red on its left half and blue on its right, shown in
    // a 160 x 90 output: it fills the height, scaled by 90 / 48 = 1.875, so it
    // covers columns 20 to 139 and the halves meet at column 80.
    constexpr uint32_t outW = 160, outH = 90, srcW = 64, srcH = 48;
    Lumo::ShaderLibrary library(device.get());
    auto source =
        device->createTexture(prism::RenderTextureDesc::ColorTarget(srcW, srcH, prism::RenderFormat::R8G8B8A8_UNORM));
    auto sourceView =
        source->createTextureView(prism::RenderTextureViewDesc::Texture2D(prism::RenderFormat::R8G8B8A8_UNORM));
    prism::RenderFramebufferDesc sourceDesc;
    sourceDesc.colorAttachments.push_back(source.get());
    auto sourceFramebuffer = device->createFramebuffer(sourceDesc);
    auto output =
        device->createTexture(prism::RenderTextureDesc::ColorTarget(outW, outH, prism::RenderFormat::B8G8R8A8_UNORM));
    prism::RenderFramebufferDesc outputDesc;
    outputDesc.colorAttachments.push_back(output.get());
    auto outputFramebuffer = device->createFramebuffer(outputDesc);

    list->begin();
    list->barriers(prism::RenderBarrierStage::GRAPHICS,
                   prism::RenderTextureBarrier{source.get(), prism::RenderTextureLayout::COLOR_WRITE});
    list->setFramebuffer(sourceFramebuffer.get());
    const prism::RenderRect left{0, 0, srcW / 2, srcH}, right{srcW / 2, 0, srcW, srcH};
    list->clearColor(0, prism::RenderColor{1, 0, 0, 1}, {&left, 1});
    list->clearColor(0, prism::RenderColor{0, 0, 1, 1}, {&right, 1});
    const prism::RenderTextureBarrier toDraw[] = {
        {source.get(), prism::RenderTextureLayout::SHADER_READ},
        {output.get(), prism::RenderTextureLayout::COLOR_WRITE},
    };
    list->barriers(prism::RenderBarrierStage::GRAPHICS, toDraw);
    list->setFramebuffer(outputFramebuffer.get());
    list->clearColor(0, prism::RenderColor{0, 0, 0, 1});

    SizedSwapChain swapChain(outW, outH);
    Lumo::VIOutputParams params;
    params.device = device.get();
    params.commandList = list.get();
    params.sourceTexture = source.get();
    params.sourceView = sourceView.get();
    params.swapChain = &swapChain;
    params.shaderLibrary = &library;
    params.resScale = {0.2f, 0.2f, 1.0f, 1.0f};  // 320 x 240 at 0.2 is 64 x 48
    params.sourceWidth = srcW;
    params.sourceHeight = srcH;
    params.vi = viOfWidth(320);
    params.useVISize = false;
    Lumo::VIOutputPass pass;
    pass.render(params);
    submitAndWait();

    const std::vector<uint8_t> texels = readTexture(output.get());
    for (uint32_t y = 0; y < outH; y++) {
        for (uint32_t x = 0; x < outW; x++) {
            const uint8_t* p = &texels[(y * outW + x) * 4];  // blue, green, red, alpha
            const bool red = x >= 20 && x < 80;
            const bool blue = x >= 80 && x < 140;
            ASSERT_EQ(p[0], blue ? 255 : 0) << x << "," << y;
            ASSERT_EQ(p[1], 0) << x << "," << y;
            ASSERT_EQ(p[2], red ? 255 : 0) << x << "," << y;
            ASSERT_EQ(p[3], 255) << x << "," << y;
        }
    }
}

}  // namespace
