// VI output pass: the fit of the picture into the swap chain as numbers, and
// the pass drawn on lavapipe, read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

class VIOutputPassTest : public prism_test::GpuTest {
protected:
    struct Fill {
        prism::RenderRect rect;
        prism::RenderColor color;
    };

    void TearDown() override {
        sourceView.reset();
        source.reset();
        library.reset();
        GpuTest::TearDown();
    }

    // The library, and a source of w x h texels cleared rectangle by
    // rectangle, left in the shader-read layout.
    void makeSource(uint32_t w, uint32_t h, const std::vector<Fill>& fills) {
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        source =
            device->createTexture(prism::RenderTextureDesc::ColorTarget(w, h, prism::RenderFormat::R8G8B8A8_UNORM));
        sourceView =
            source->createTextureView(prism::RenderTextureViewDesc::Texture2D(prism::RenderFormat::R8G8B8A8_UNORM));
        prism::RenderFramebufferDesc sourceDesc;
        sourceDesc.colorAttachments.push_back(source.get());
        auto sourceFramebuffer = device->createFramebuffer(sourceDesc);
        list->begin();
        list->barriers(prism::RenderBarrierStage::GRAPHICS,
                       prism::RenderTextureBarrier{source.get(), prism::RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(sourceFramebuffer.get());
        for (const Fill& fill : fills) list->clearColor(0, fill.color, {&fill.rect, 1});
        list->barriers(prism::RenderBarrierStage::GRAPHICS,
                       prism::RenderTextureBarrier{source.get(), prism::RenderTextureLayout::SHADER_READ});
        submitAndWait();
    }

    // Draws the source with `pass` into an output of w x h cleared to opaque
    // black, as the present queue does, and reads it back (blue, green, red,
    // alpha). `params` gives the picture's fields.
    std::vector<uint8_t> drawInto(Lumo::VIOutputPass& pass, Lumo::VIOutputParams params, uint32_t w, uint32_t h) {
        auto output =
            device->createTexture(prism::RenderTextureDesc::ColorTarget(w, h, prism::RenderFormat::B8G8R8A8_UNORM));
        prism::RenderFramebufferDesc outputDesc;
        outputDesc.colorAttachments.push_back(output.get());
        auto outputFramebuffer = device->createFramebuffer(outputDesc);
        list->begin();
        list->barriers(prism::RenderBarrierStage::GRAPHICS,
                       prism::RenderTextureBarrier{output.get(), prism::RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(outputFramebuffer.get());
        list->clearColor(0, prism::RenderColor{0, 0, 0, 1});
        SizedSwapChain swapChain(w, h);
        params.device = device.get();
        params.commandList = list.get();
        params.sourceTexture = source.get();
        params.sourceView = sourceView.get();
        params.swapChain = &swapChain;
        params.shaderLibrary = library.get();
        pass.render(params);
        submitAndWait();
        return readTexture(output.get());
    }

    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<prism::RenderTexture> source;
    std::unique_ptr<prism::RenderTextureView> sourceView;
};

TEST_F(VIOutputPassTest, DrawsThePictureBetweenBlackBars) {
    // A 64 x 48 picture, red on its left half and blue on its right, shown in
    // a 160 x 90 output: it fills the height, scaled by 90 / 48 = 1.875, so it
    // covers columns 20 to 139 and the halves meet at column 80.
    constexpr uint32_t outW = 160, outH = 90, srcW = 64, srcH = 48;
    makeSource(srcW, srcH,
               {{{0, 0, srcW / 2, srcH}, prism::RenderColor{1, 0, 0, 1}},
                {{srcW / 2, 0, srcW, srcH}, prism::RenderColor{0, 0, 1, 1}}});
    Lumo::VIOutputParams params;
    params.resScale = {0.2f, 0.2f, 1.0f, 1.0f};  // 320 x 240 at 0.2 is 64 x 48
    params.sourceWidth = srcW;
    params.sourceHeight = srcH;
    params.filtering = 0;
    params.vi = viOfWidth(320);
    params.useVISize = false;
    Lumo::VIOutputPass pass;
    const std::vector<uint8_t> texels = drawInto(pass, params, outW, outH);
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

// A picture of 8 x 6 blocks of 4 x 4 texels, each block its own colour, in
// the top-left 32 x 24 texels of a 40 x 28 source whose other texels are
// green and lie outside the picture. It is shown four times enlarged in a
// 160 x 96 output, between bars 16 pixels wide.
class VIFilterTest : public VIOutputPassTest {
protected:
    static constexpr uint32_t srcW = 40, srcH = 28, videoW = 32, videoH = 24, block = 4;
    static constexpr uint32_t outW = 160, outH = 96, barW = 16, zoom = 4;

    struct Rgb {
        float c[3];
    };

    static Rgb blockColor(uint32_t bx, uint32_t by) {
        return {{float(40 + bx * 24) / 255.0f, float(30 + by * 35) / 255.0f, float((bx + by) % 2 ? 200 : 60) / 255.0f}};
    }
    static Rgb texel(int32_t x, int32_t y) {
        if (x >= int32_t(videoW) || y >= int32_t(videoH)) return {{0.0f, 1.0f, 0.0f}};
        return blockColor(uint32_t(x) / block, uint32_t(y) / block);
    }

    void SetUp() override {
        VIOutputPassTest::SetUp();
        std::vector<Fill> fills = {{{0, 0, srcW, srcH}, prism::RenderColor{0, 1, 0, 1}}};
        for (uint32_t by = 0; by < videoH / block; by++) {
            for (uint32_t bx = 0; bx < videoW / block; bx++) {
                const Rgb c = blockColor(bx, by);
                fills.push_back(
                    {{int32_t(bx * block), int32_t(by * block), int32_t((bx + 1) * block), int32_t((by + 1) * block)},
                     prism::RenderColor{c.c[0], c.c[1], c.c[2], 1}});
            }
        }
        makeSource(srcW, srcH, fills);
    }

    // Draws the picture with `pass` and reads the output back.
    std::vector<uint8_t> draw(Lumo::VIOutputPass& pass, int32_t filtering, bool gamma) {
        Lumo::VIOutputParams params;
        params.resScale = {0.1f, 0.1f, 1.0f, 1.0f};  // 320 x 240 at 0.1 is 32 x 24
        params.sourceWidth = srcW;
        params.sourceHeight = srcH;
        params.filtering = filtering;
        params.vi = viOfWidth(320);
        if (gamma) params.vi.status |= 0x8;
        return drawInto(pass, params, outW, outH);
    }

    // The output the program should give at pixel (x, y), in 0..1: the
    // source read at texel position `a` through a bilinear or nearest filter,
    // raised to the gamma.
    static Rgb model(uint32_t x, uint32_t y, int32_t filtering, float gamma) {
        if (x < barW || x >= outW - barW) return {{0, 0, 0}};
        const float video[2] = {float(videoW), float(videoH)};
        const float t[2] = {(float(x - barW) + 0.5f) / float(outW - 2 * barW), (float(y) + 0.5f) / float(outH)};
        float a[2];
        for (int i = 0; i < 2; i++) {
            const float u = t[i] * video[i];
            a[i] = u;
            if (filtering == 2) {
                const float f = std::floor(u + 0.5f);
                a[i] = std::clamp((u - f) / (1.0f / float(zoom)) + f, f - 0.5f, f + 0.5f);
            }
            a[i] = std::clamp(a[i], 0.5f, video[i] - 0.5f);
        }
        Rgb out{};
        if (filtering == 0) {
            out = texel(int32_t(std::floor(a[0])), int32_t(std::floor(a[1])));
        } else {
            const float px = a[0] - 0.5f, py = a[1] - 0.5f;
            const int32_t x0 = int32_t(std::floor(px)), y0 = int32_t(std::floor(py));
            const float fx = px - float(x0), fy = py - float(y0);
            for (int c = 0; c < 3; c++) {
                out.c[c] = (texel(x0, y0).c[c] * (1 - fx) + texel(x0 + 1, y0).c[c] * fx) * (1 - fy) +
                           (texel(x0, y0 + 1).c[c] * (1 - fx) + texel(x0 + 1, y0 + 1).c[c] * fx) * fy;
            }
        }
        for (float& c : out.c) c = std::pow(c, gamma);
        return out;
    }

    // True when every texel the filter can reach from (x, y) belongs to one
    // block, inside the picture.
    static bool inBlockInterior(uint32_t x, uint32_t y) {
        if (x < barW || x >= outW - barW) return false;
        const float u[2] = {(float(x - barW) + 0.5f) / float(zoom), (float(y) + 0.5f) / float(zoom)};
        for (float v : u) {
            const float inBlock = std::fmod(v, float(block));
            if (inBlock < 1.0f || inBlock > float(block) - 1.0f) return false;
        }
        return true;
    }

    // Compares the output with the model at the pixels `where` picks; counts
    // the compared pixels.
    template <typename Where>
    static int expectModel(const std::vector<uint8_t>& pixels, int32_t filtering, float gamma, Where where) {
        int compared = 0;
        for (uint32_t y = 0; y < outH; y++) {
            for (uint32_t x = 0; x < outW; x++) {
                if (!where(x, y)) continue;
                compared++;
                const Rgb m = model(x, y, filtering, gamma);
                const uint8_t* p = &pixels[(y * outW + x) * 4];
                const int expected[3] = {int(std::lround(m.c[2] * 255)), int(std::lround(m.c[1] * 255)),
                                         int(std::lround(m.c[0] * 255))};
                for (int c = 0; c < 3; c++) {
                    EXPECT_NEAR(p[c], expected[c], 1) << "mode " << filtering << " at " << x << "," << y;
                    if (std::abs(p[c] - expected[c]) > 1) return compared;
                }
                EXPECT_EQ(p[3], 255);
            }
        }
        return compared;
    }
};

TEST_F(VIFilterTest, NearestShowsEveryTexelAsASharpBlockWithAndWithoutGamma) {
    for (const bool gamma : {false, true}) {
        Lumo::VIOutputPass pass;
        const std::vector<uint8_t> pixels = draw(pass, 0, gamma);
        expectModel(pixels, 0, gamma ? 0.45454544f : 1.0f, [](uint32_t, uint32_t) { return true; });
    }
}

TEST_F(VIFilterTest, LinearBlendsAcrossBlockEdges) {
    for (const bool gamma : {false, true}) {
        Lumo::VIOutputPass pass;
        const std::vector<uint8_t> pixels = draw(pass, 1, gamma);
        EXPECT_GT(expectModel(pixels, 1, gamma ? 0.45454544f : 1.0f, inBlockInterior), 0);
        // The four pixels within half a texel of an edge between blocks blend
        // the two: red, which grows from block to block, rises strictly
        // through them between the two blocks' values.
        for (uint32_t y = 0; y < outH; y++) {
            if (!inBlockInterior(barW + 2 * zoom, y)) continue;
            for (uint32_t bx = 1; bx < videoW / block; bx++) {
                const uint32_t edge = barW + bx * block * zoom;
                int previous = pixels[(y * outW + edge - 3) * 4 + 2];
                for (uint32_t x = edge - 2; x <= edge + 2; x++) {
                    const int red = pixels[(y * outW + x) * 4 + 2];
                    EXPECT_GT(red, previous) << x << "," << y << " gamma " << gamma;
                    previous = red;
                }
            }
        }
    }
}

TEST_F(VIFilterTest, PixelScalingKeepsEveryTexelCrisp) {
    for (const bool gamma : {false, true}) {
        Lumo::VIOutputPass pass;
        const std::vector<uint8_t> pixels = draw(pass, 2, gamma);
        EXPECT_GT(expectModel(pixels, 2, gamma ? 0.45454544f : 1.0f, inBlockInterior), 0);
        // Four times enlarged, every output pixel is read at the centre of
        // its texel: each texel is one flat square of 4 x 4 pixels.
        for (uint32_t y = 0; y < outH; y++) {
            for (uint32_t x = barW; x < outW - barW; x++) {
                const uint32_t cornerX = barW + (x - barW) / zoom * zoom, cornerY = y / zoom * zoom;
                for (uint32_t c = 0; c < 4; c++) {
                    ASSERT_EQ(pixels[(y * outW + x) * 4 + c], pixels[(cornerY * outW + cornerX) * 4 + c])
                        << x << "," << y << " gamma " << gamma;
                }
            }
        }
    }
}

TEST_F(VIFilterTest, TheSetIsMadeAgainOnlyWhenTheSamplerChanges) {
    Lumo::VIOutputPass pass;
    EXPECT_EQ(pass.descriptorSet(), nullptr);
    draw(pass, 1, false);
    const Lumo::VideoInterfaceDescriptorSet* linearSet = pass.descriptorSet();
    ASSERT_NE(linearSet, nullptr);
    EXPECT_EQ(pass.descriptorSampler(), library->linearSamplers.borderBorder.get());
    draw(pass, 2, false);
    EXPECT_EQ(pass.descriptorSet(), linearSet) << "pixel scaling reads through the same linear sampler";
    // The nearest draw after the linear ones is drawn through a set of its
    // own sampler: the picture is sharp everywhere.
    const std::vector<uint8_t> pixels = draw(pass, 0, false);
    EXPECT_NE(pass.descriptorSet(), linearSet);
    EXPECT_EQ(pass.descriptorSampler(), library->nearestSamplers.borderBorder.get());
    expectModel(pixels, 0, 1.0f, [](uint32_t, uint32_t) { return true; });
    const Lumo::VideoInterfaceDescriptorSet* nearestSet = pass.descriptorSet();
    draw(pass, 0, true);
    EXPECT_EQ(pass.descriptorSet(), nearestSet);
    draw(pass, 7, false);  // any other mode is linear
    EXPECT_EQ(pass.descriptorSampler(), library->linearSamplers.borderBorder.get());
}

}  // namespace
