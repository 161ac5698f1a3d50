// Swap chains on SDL windows, read back from the X server. These tests need
// a display: the test script runs them under a virtual X server (xvfb-run);
// without DISPLAY they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "gpu_fixture.h"
#include "prism/sdl_window.h"

// After everything else: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace prism_test {
namespace {

using namespace prism;

// X errors (a read of a window that is not shown) must not end the process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_PumpEvents();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class SwapChainTest : public GpuTest {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY: window tests run under a virtual X server (xvfb-run)";
        }
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("prism", 0, 0, 320, 240, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(windowFromSdl(window, &renderWindow));
        XSetErrorHandler(ignoreXError);
        ASSERT_TRUE(waitFor([this] { return viewable(); })) << "the window was never shown";
        swapChain = queue->createSwapChain(renderWindow, 3, RenderFormat::B8G8R8A8_UNORM, 2);
        ASSERT_NE(swapChain, nullptr);
        acquire = device->createCommandSemaphore();
    }

    void TearDown() override {
        if (device != nullptr) {
            device->waitIdle();  // presentation's semaphore waits end only with the queue
        }
        releases.clear();
        acquire.reset();
        swapChain.reset();
        GpuTest::TearDown();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    Display* display() const { return static_cast<Display*>(renderWindow.display); }

    bool viewable() const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display(), renderWindow.window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // The window's pixel as 0xRRGGBB, or 0xFFFFFFFF when it cannot be read.
    uint32_t windowPixel(int x, int y) const {
        XSync(display(), False);
        XImage* image = XGetImage(display(), renderWindow.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0xFFFFFFFFu;
        }
        const uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return value;
    }

    // Clears the next swap-chain texture to a colour and presents it.
    void presentColor(uint8_t r, uint8_t g, uint8_t b) {
        while (releases.size() < swapChain->getTextureCount()) {
            releases.push_back(device->createCommandSemaphore());
        }
        uint32_t index = 0;
        ASSERT_TRUE(swapChain->acquireTexture(acquire.get(), &index));
        RenderTexture* texture = swapChain->getTexture(index);
        ASSERT_NE(texture, nullptr);
        RenderFramebufferDesc desc;
        desc.colorAttachments.push_back(texture);
        auto framebuffer = device->createFramebuffer(desc);
        ASSERT_NE(framebuffer, nullptr);
        EXPECT_EQ(framebuffer->getWidth(), swapChain->getWidth());
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS, RenderTextureBarrier{texture, RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, RenderColor{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f});
        list->barriers(RenderBarrierStage::NONE, RenderTextureBarrier{texture, RenderTextureLayout::PRESENT});
        list->end();
        RenderCommandSemaphore* waits[] = {acquire.get()};
        RenderCommandSemaphore* signals[] = {releases[index].get()};
        const RenderCommandList* lists[] = {list.get()};
        queue->executeCommandLists(lists, waits, signals, fence.get());
        queue->waitForCommandFence(fence.get());
        ASSERT_TRUE(swapChain->present(index, signals));
    }

    // The whole window shows the colour (its corners and centre), once the
    // presentation has reached the X server.
    void expectWindowShows(uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t expected = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        const int w = static_cast<int>(swapChain->getWidth());
        const int h = static_cast<int>(swapChain->getHeight());
        const bool shown = waitFor([&] {
            return windowPixel(0, 0) == expected && windowPixel(w - 1, h - 1) == expected &&
                   windowPixel(w / 2, h / 2) == expected;
        });
        EXPECT_TRUE(shown) << std::hex << "window shows 0x" << windowPixel(w / 2, h / 2) << ", expected 0x" << expected;
    }

    SDL_Window* window = nullptr;
    RenderWindow renderWindow;
    std::unique_ptr<RenderSwapChain> swapChain;
    std::unique_ptr<RenderCommandSemaphore> acquire;
    std::vector<std::unique_ptr<RenderCommandSemaphore>> releases;
};

TEST_F(SwapChainTest, ThreePresentsReachTheWindow) {
    EXPECT_EQ(swapChain->getWidth(), 320u);
    EXPECT_EQ(swapChain->getHeight(), 240u);
    EXPECT_GE(swapChain->getTextureCount(), 3u);
    EXPECT_FALSE(swapChain->needsResize());
    const uint8_t colors[3][3] = {{255, 0, 0}, {0, 255, 0}, {51, 102, 204}};
    for (const auto& c : colors) {
        presentColor(c[0], c[1], c[2]);
        if (HasFatalFailure()) return;
        expectWindowShows(c[0], c[1], c[2]);
    }
}

TEST_F(SwapChainTest, ResizeAndMinimise) {
    presentColor(255, 0, 0);
    if (HasFatalFailure()) return;

    SDL_SetWindowSize(window, 200, 150);
    ASSERT_TRUE(waitFor([this] { return swapChain->needsResize(); }));
    ASSERT_TRUE(swapChain->resize());
    EXPECT_EQ(swapChain->getWidth(), 200u);
    EXPECT_EQ(swapChain->getHeight(), 150u);
    EXPECT_FALSE(swapChain->needsResize());
    presentColor(0, 255, 0);
    if (HasFatalFailure()) return;
    expectWindowShows(0, 255, 0);

    // A minimised X11 window is unmapped by the window manager. The virtual
    // server has none, so hide the window when iconifying does nothing.
    SDL_MinimizeWindow(window);
    if (waitFor([this] { return viewable(); }, std::chrono::milliseconds(300))) {
        SDL_HideWindow(window);
    }
    ASSERT_TRUE(waitFor([this] { return swapChain->needsResize(); }));
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getTextureCount(), 0u);
    EXPECT_EQ(swapChain->getWidth(), 0u);
    EXPECT_FALSE(swapChain->needsResize());
    uint32_t index = 0;
    EXPECT_FALSE(swapChain->acquireTexture(acquire.get(), &index));

    SDL_ShowWindow(window);
    SDL_RestoreWindow(window);
    ASSERT_TRUE(waitFor([this] { return swapChain->needsResize(); }));
    ASSERT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->isEmpty());
    presentColor(0, 0, 255);
    if (HasFatalFailure()) return;
    expectWindowShows(0, 0, 255);
}

}  // namespace
}  // namespace prism_test
