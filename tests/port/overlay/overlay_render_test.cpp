// The overlay's render hooks on lavapipe under the validation layer: the init
// hook builds the pipeline on a real device, the draw hook records into a
// command list drawing into a B8G8R8A8 target as the present step does, and
// the target is read back as pixels. Any validation message fails the test.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/pi.h"
#include "gpu_fixture.h"
#include "qv/font.h"
#include "qv/overlay.h"
#include "qv/overlay/render.h"
#include "qv/overlay/state.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace qv {
namespace {

using namespace prism;
using Pixel = std::array<uint8_t, 4>;  // R, G, B, A

// 400 x 240: one overlay unit is one pixel and overlay x = 0 lies at pixel 40.
constexpr uint32_t kWidth = 400;
constexpr uint32_t kHeight = 240;
constexpr RenderColor kBackground{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Pixel kBlack{0, 0, 0, 255};

uint64_t g_now = 0;
uint64_t fake_clock() { return g_now; }

// A cartridge image whose four font blocks hold glyphs filled with value 1 in
// every pixel (both glyphs of each packed pair), so that every glyph of the
// atlas is a solid cell.
void install_solid_font_image() {
    std::vector<uint8_t> rom(kFontColor1Offset + kFontColor1Size, 0);
    for (auto [offset, size] : {std::pair{kFontColor3Offset, kFontColor3Size},
                                {kFontColor0Offset, kFontColor0Size},
                                {kFontColor4Offset, kFontColor4Size},
                                {kFontColor1Offset, kFontColor1Size}}) {
        std::fill(rom.begin() + offset, rom.begin() + offset + size, 0x55);
    }
    dirura::set_rom_contents(std::move(rom));
}

class OverlayRenderTest : public prism_test::GpuTest {
protected:
    static void SetUpTestSuite() { install_solid_font_image(); }

    void SetUp() override {
        prism_test::GpuTest::SetUp();
        if (HasFatalFailure()) return;
        g_now = 1000;
        overlay_set_clock_for_tests(&fake_clock);
        overlay_reset_for_tests();
        ::testing::internal::CaptureStderr();
        overlay_render_init(renderInterface.get(), device.get());
        init_log = ::testing::internal::GetCapturedStderr();
        target = device->createTexture(RenderTextureDesc::ColorTarget(kWidth, kHeight, RenderFormat::B8G8R8A8_UNORM));
        ASSERT_NE(target, nullptr);
        RenderFramebufferDesc desc;
        desc.colorAttachments.push_back(target.get());
        framebuffer = device->createFramebuffer(desc);
        ASSERT_NE(framebuffer, nullptr);
        dir =
            std::filesystem::temp_directory_path() / ("qv_overlay_render_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        if (device != nullptr) device->waitIdle();
        overlay_render_deinit();
        overlay_reset_for_tests();
        overlay_set_clock_for_tests(nullptr);
        framebuffer.reset();
        target.reset();
        std::filesystem::remove_all(dir);
        prism_test::GpuTest::TearDown();
    }

    // One present: clear, the draw hook, read back.
    std::vector<uint8_t> present(RenderColor clear = kBackground) {
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS,
                       RenderTextureBarrier{target.get(), RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, clear);
        overlay_render_draw(list.get(), framebuffer.get());
        submitAndWait();
        return readTexture(target.get());
    }

    static Pixel at(const std::vector<uint8_t>& texels, uint32_t x, uint32_t y) {
        const uint8_t* p = &texels[(y * kWidth + x) * 4];
        return {p[2], p[1], p[0], p[3]};
    }

    std::string png(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
        const std::string path = (dir / name).string();
        EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
        return path;
    }

    std::string init_log;
    std::unique_ptr<RenderTexture> target;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    std::filesystem::path dir;
};

TEST_F(OverlayRenderTest, InitBuildsThePipelineAndUploadsTheFontAtlas) {
    EXPECT_NE(init_log.find("[overlay] init: shaderFormat=2 pipeline=1 atlas=1 (128x567)"), std::string::npos)
        << init_log;
}

TEST_F(OverlayRenderTest, RectanglesLandInCentredOverlaySpaceAndBlend) {
    OverlayDrawList l;
    l.active = true;
    l.rects.push_back({0, 0, 320, 240, 0xFF0000FFu});    // opaque red over the 4:3 area
    l.rects.push_back({-40, 200, 40, 40, 0x80FF0000u});  // half-transparent blue in the left bar
    OverlayDrawList inactive = l;
    inactive.active = false;
    inactive.publish();
    std::vector<uint8_t> px = present();
    for (uint32_t x : {0u, 40u, 200u, 399u}) ASSERT_EQ(at(px, x, 120), kBlack) << "an inactive list draws nothing";

    l.publish();
    px = present();
    EXPECT_EQ(at(px, 39, 100), kBlack);
    EXPECT_EQ(at(px, 40, 100), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(px, 359, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(px, 359, 239), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(px, 360, 100), kBlack);
    const Pixel blended = at(px, 10, 220);
    EXPECT_NEAR(blended[2], 128, 1);
    EXPECT_EQ(blended[0], 0);
    EXPECT_EQ(at(px, 10, 199), kBlack);
    EXPECT_FLOAT_EQ(overlay_virtual_width(), 400.0f);
    EXPECT_EQ(overlay_frame_count(), 2u);
}

TEST_F(OverlayRenderTest, ImageIsLetterBoxedDarkenedAndFlashed) {
    // Red, blue and a near-white texel, which image mode fades out.
    const std::string path = png("logo.png", 3, 1, {200, 30, 30, 255, 30, 30, 200, 255, 254, 254, 254, 255});
    overlay_show_image(path, true);
    std::vector<uint8_t> px = present();
    // 3:1 on 400 x 240: 400 x 133.3 at y = 53.3.
    EXPECT_EQ(at(px, 60, 120), (Pixel{200, 30, 30, 255}));
    EXPECT_EQ(at(px, 200, 120), (Pixel{30, 30, 200, 255}));
    EXPECT_EQ(at(px, 340, 120), kBlack) << "near-white texels fade out to the background";
    EXPECT_EQ(at(px, 200, 20), kBlack);

    overlay_show_image(path, false);  // loaded already: only the background changes
    px = present();
    EXPECT_EQ(at(px, 200, 20), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 340, 120), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 60, 120), (Pixel{200, 30, 30, 255}));

    overlay_set_image_alpha(255, 0);
    px = present();
    for (uint32_t x : {5u, 60u, 200u, 340u}) EXPECT_EQ(at(px, x, 120), kBlack) << x;

    overlay_set_image_alpha(255, 255);
    overlay_flash(100);
    px = present();
    EXPECT_EQ(at(px, 60, 120), (Pixel{255, 255, 255, 255}));
    g_now += 100;
    px = present();
    EXPECT_EQ(at(px, 60, 120), (Pixel{200, 30, 30, 255}));

    overlay_fade_out_image(0);
    px = present();
    EXPECT_EQ(at(px, 60, 120), kBlack) << "a hidden image draws nothing";
}

// The deinit hook releases the image's texture; a renderer set up again must
// load the image again rather than count it as loaded without a texture.
TEST_F(OverlayRenderTest, ImageShownAfterTheRendererRestartsIsLoadedAgain) {
    const std::string path = png("again.png", 1, 1, {200, 30, 30, 255});
    overlay_show_image(path, true);
    EXPECT_EQ(at(present(), 200, 120), (Pixel{200, 30, 30, 255}));

    device->waitIdle();
    overlay_render_deinit();
    ::testing::internal::CaptureStderr();
    overlay_render_init(renderInterface.get(), device.get());
    ::testing::internal::GetCapturedStderr();
    overlay_show_image(path, true);
    EXPECT_EQ(at(present(), 200, 120), (Pixel{200, 30, 30, 255}));
}

TEST_F(OverlayRenderTest, GameFontTextsShadowsAndReadoutsAreDrawnFromTheAtlas) {
    OverlayDrawList l;
    l.active = true;
    // Every glyph of the test atlas is a solid cell.
    l.texts.push_back({10, 20, 1, 1, 0xFF00FF00u, "AB", 0});
    l.texts.push_back({100, 100, 1, 1, 0xFFFFFFFFu, "\xE3\x82\xA2", 0});  // katakana: shadowed
    l.publish();
    overlay_set_fps_readout(true, 7);
    const std::vector<uint8_t> px = present(RenderColor{0.0f, 0.0f, 1.0f, 1.0f});
    const Pixel blue{0, 0, 255, 255};
    const Pixel green{0, 255, 0, 255};
    EXPECT_EQ(at(px, 50, 20), green);
    EXPECT_EQ(at(px, 65, 27), green);
    EXPECT_EQ(at(px, 66, 28), blue) << "ASCII glyphs have no shadow";
    EXPECT_EQ(at(px, 49, 20), blue);
    EXPECT_EQ(at(px, 140, 100), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 148, 108), kBlack) << "shadow one unit right and down";
    EXPECT_EQ(at(px, 148, 100), blue);
    // The readout "7" at pixel (2, 2), 8 x 8.
    EXPECT_EQ(at(px, 2, 2), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 9, 9), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(px, 10, 2), blue);
}

TEST_F(OverlayRenderTest, TrueTypeTextStaysInsideItsGlyphBox) {
    ASSERT_TRUE(ttf_ready());
    const TtfGlyph h = ttf_glyph('H');
    ASSERT_TRUE(h.has_bitmap);
    OverlayDrawList l;
    l.active = true;
    l.ttf_texts.push_back({20, 100, 1.0f, 0.0f, 0.0f, 0.0f, 0xFF00FF00u, "H"});
    l.publish();
    const std::vector<uint8_t> px = present();
    const float left = 40 + 20 + h.x_offset;
    const float top = 100 + h.y_offset;
    int lit = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Pixel p = at(px, x, y);
            if (p[1] == 0) continue;
            ++lit;
            ASSERT_EQ(p[0], 0);
            ASSERT_GE(x + 1.0f, left) << x << "," << y;
            ASSERT_LE(x, left + h.width) << x << "," << y;
            ASSERT_GE(y + 1.0f, top) << x << "," << y;
            ASSERT_LE(y, top + h.height) << x << "," << y;
        }
    }
    EXPECT_GT(lit, h.width * h.height / 4);
}

TEST_F(OverlayRenderTest, BlackoutCoversEverythingUntilThirtySecondsHavePassed) {
    OverlayDrawList l;
    l.active = true;
    l.rects.push_back({-2000, -2000, 4000, 4000, 0xFF0000FFu});
    l.publish();
    overlay_set_blackout(true);
    std::vector<uint8_t> px = present(RenderColor{1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(at(px, 0, 0), kBlack);
    EXPECT_EQ(at(px, 399, 239), kBlack);
    g_now += 30000;
    px = present();
    EXPECT_EQ(at(px, 0, 0), (Pixel{255, 0, 0, 255}));
}

// A command list that only counts what is recorded into it.
class CountingList : public RenderCommandList {
public:
    int calls = 0;
    bool begin() override { return ++calls, true; }
    bool end() override { return ++calls, true; }
    void barriers(RenderBarrierStages, std::span<const RenderBufferBarrier>,
                  std::span<const RenderTextureBarrier>) override {
        ++calls;
    }
    void setPipeline(const RenderPipeline*) override { ++calls; }
    void setComputePipelineLayout(const RenderPipelineLayout*) override { ++calls; }
    void setComputePushConstants(uint32_t, const void*, uint32_t, uint32_t) override { ++calls; }
    void setComputeDescriptorSet(RenderDescriptorSet*, uint32_t) override { ++calls; }
    void setGraphicsPipelineLayout(const RenderPipelineLayout*) override { ++calls; }
    void setGraphicsPushConstants(uint32_t, const void*, uint32_t, uint32_t) override { ++calls; }
    void setGraphicsDescriptorSet(RenderDescriptorSet*, uint32_t) override { ++calls; }
    void setVertexBuffers(uint32_t, std::span<const RenderVertexBufferView>,
                          std::span<const RenderInputSlot>) override {
        ++calls;
    }
    void setIndexBuffer(const RenderIndexBufferView*) override { ++calls; }
    void setViewports(std::span<const RenderViewport>) override { ++calls; }
    void setScissors(std::span<const RenderRect>) override { ++calls; }
    void setFramebuffer(const RenderFramebuffer*) override { ++calls; }
    void clearColor(uint32_t, RenderColor, std::span<const RenderRect>) override { ++calls; }
    void clearDepth(bool, float, std::span<const RenderRect>) override { ++calls; }
    void drawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override { ++calls; }
    void drawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override { ++calls; }
    void dispatch(uint32_t, uint32_t, uint32_t) override { ++calls; }
    void copyBufferRegion(RenderBufferReference, RenderBufferReference, uint64_t) override { ++calls; }
    void copyBuffer(const RenderBuffer*, const RenderBuffer*) override { ++calls; }
    void copyTextureRegion(const RenderTextureCopyLocation&, const RenderTextureCopyLocation&, uint32_t, uint32_t,
                           uint32_t, const RenderBox*) override {
        ++calls;
    }
    void copyTexture(const RenderTexture*, const RenderTexture*) override { ++calls; }
    void resolveTexture(const RenderTexture*, const RenderTexture*) override { ++calls; }
    void resolveTextureRegion(const RenderTexture*, uint32_t, uint32_t, const RenderTexture*,
                              const RenderRect*) override {
        ++calls;
    }
    void discardTexture(const RenderTexture*) override { ++calls; }
    void resetQueryPool(const RenderQueryPool*, uint32_t, uint32_t) override { ++calls; }
    void writeTimestamp(const RenderQueryPool*, uint32_t) override { ++calls; }
};

TEST_F(OverlayRenderTest, NothingToDrawRecordsNoCommands) {
    CountingList counting;
    OverlayDrawList{}.publish();
    overlay_set_index_readout(true, 3);  // the index readout alone asks for nothing
    overlay_render_draw(&counting, framebuffer.get());
    EXPECT_EQ(counting.calls, 0);
    EXPECT_EQ(overlay_frame_count(), 1u);

    OverlayDrawList l;
    l.active = true;
    l.rects.push_back({0, 0, 10, 10, 0xFFFFFFFFu});
    l.publish();
    overlay_render_draw(&counting, framebuffer.get());
    EXPECT_GT(counting.calls, 0);

    // Disabled overlays neither draw nor count frames.
    ::setenv("QV_OVERLAY", "0", 1);
    overlay_read_enabled_switch();
    ::unsetenv("QV_OVERLAY");
    counting.calls = 0;
    overlay_render_draw(&counting, framebuffer.get());
    EXPECT_EQ(counting.calls, 0);
    EXPECT_EQ(overlay_frame_count(), 2u);
}

}  // namespace
}  // namespace qv
