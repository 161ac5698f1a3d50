// The inspector's host on a validated lavapipe device: the interface drawn
// into a target through the rendering interface without a validation
// message, and its layout file written where it was pointed.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "gpu_fixture.h"
#include "lumo/inspector/inspector.h"
#include "testkit/files.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

class InspectorHostTest : public prism_test::GpuTest {
protected:
    void SetUp() override {
        prism_test::GpuTest::SetUp();
        if (HasFatalFailure()) return;
        color = device->createTexture(
            prism::RenderTextureDesc::ColorTarget(kWidth, kHeight, prism::RenderFormat::B8G8R8A8_UNORM));
        ASSERT_NE(color, nullptr);
        prism::RenderFramebufferDesc desc;
        desc.colorAttachments.push_back(color.get());
        framebuffer = device->createFramebuffer(desc);
        ASSERT_NE(framebuffer, nullptr);
    }
    void TearDown() override {
        host.reset();
        framebuffer.reset();
        color.reset();
        prism_test::GpuTest::TearDown();
    }

    // Builds one interface frame and draws it over a black target.
    std::vector<uint8_t> drawFrame(const std::function<void()>& build) {
        host->newFrame();
        build();
        host->endFrame();
        list->begin();
        list->barriers(prism::RenderBarrierStage::GRAPHICS,
                       prism::RenderTextureBarrier{color.get(), prism::RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, prism::RenderColor(0.0f, 0.0f, 0.0f, 1.0f));
        host->draw(list.get(), framebuffer.get());
        submitAndWait();
        return readTexture(color.get());
    }

    std::unique_ptr<prism::RenderTexture> color;
    std::unique_ptr<prism::RenderFramebuffer> framebuffer;
    std::unique_ptr<Lumo::InspectorHost> host;
};

TEST_F(InspectorHostTest, DrawsTheInterfaceIntoTheFramebuffer) {
    host = std::make_unique<Lumo::InspectorHost>(device.get(), nullptr, 1, nullptr);
    host->setDisplaySize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    // A red square in the left half, clipped to the top half; a frame with a
    // window of text as well, to draw through the font atlas.
    const std::vector<uint8_t> texels = drawFrame([] {
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        list->PushClipRect(ImVec2(0, 0), ImVec2(64, 24));
        list->AddRectFilled(ImVec2(0, 0), ImVec2(32, 48), IM_COL32(255, 0, 0, 255));
        list->PopClipRect();
        ImGui::Begin("Game editor");
        ImGui::Text("Frame stats");
        ImGui::End();
    });
    ASSERT_EQ(texels.size(), kWidth * kHeight * 4u);
    const auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &texels[(y * kWidth + x) * 4];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};  // B, G, R, A
    };
    EXPECT_EQ(pixel(4, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(4, 40), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // clipped
    EXPECT_EQ(pixel(60, 4)[2], 0);  // outside the square; the window lies further right
}

TEST_F(InspectorHostTest, WritesItsLayoutFileIntoTheDataFolder) {
    testkit::TempFolder folder;
    const std::filesystem::path ini = folder.path() / "lumo-imgui.ini";
    host = std::make_unique<Lumo::InspectorHost>(device.get(), nullptr, 1, nullptr);
    Lumo::InspectorHost::setIniPath(ini);
    drawFrame([] {
        ImGui::Begin("Game editor");
        ImGui::End();
    });
    host.reset();
    Lumo::InspectorHost::setIniPath({});
    EXPECT_TRUE(std::filesystem::exists(ini));
}

}  // namespace
