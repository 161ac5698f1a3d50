// A frame's whole road through the renderer's threads, on lavapipe with the
// validation layer, into a window on the virtual X server: rasteriser
// commands with a fill rectangle are interpreted, the workload is rendered
// by the "Lumo Workload" thread (render to RAM off, so nothing else draws
// it) and shown by the "Lumo Present" thread, and the window is read back.
// Without DISPLAY the test is skipped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "dirura/memory.h"
#include "display_list_writer.h"
#include "lumo/app/application.h"
#include "lumo/app/workload_queue.h"
#include "lumo/interpret/state.h"
#include "lumo/render_worker.h"

namespace {
// Before the X headers name a macro Success.
constexpr Lumo::SetupResult setupSucceeded = Lumo::SetupResult::Success;
}  // namespace

// After everything else: the X headers define short macro names.
#include "window_readback.h"

namespace {

using namespace picture_test;

// The parameter: whether the workload thread has drawn the frame before the
// first screen update, or the update may come first.
class PresentWindowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY: window tests run under a virtual X server (xvfb-run)";
        }
        beginValidation();
        capturing = true;
        ASSERT_TRUE(videoReady) << videoError;
        window = SDL_CreateWindow("present", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        rdram = dirura::allocate_guest_memory();
        ASSERT_NE(rdram, nullptr);
        for (size_t i = 0; i < vi.size(); i++) core.viRegisters[i] = &vi[i];
        core.window = window;
        core.rdram = rdram;
        core.miInterruptRegister = &miRegister;
    }

    void TearDown() override {
        application.reset();
        if (rdram != nullptr) dirura::release_guest_memory(rdram);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (capturing) endValidation();
    }

    // One connection to the X server for the whole suite.
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") == nullptr) return;
        videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!videoReady) videoError = SDL_GetError();
    }
    static void TearDownTestSuite() {
        if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoReady = false;
    }
    static inline bool videoReady = false;
    static inline std::string videoError;

    uint32_t windowPixel(int x, int y) const { return picture_test::windowPixel(window, x, y); }

    SDL_Window* window = nullptr;
    uint8_t* rdram = nullptr;
    uint32_t miRegister = 0;
    std::array<uint32_t, 14> vi{};
    Lumo::ApplicationCore core;
    std::unique_ptr<Lumo::Application> application;
    bool capturing = false;
};

TEST_P(PresentWindowTest, AFillRectangleReachesTheWindowThroughTheWorkloadAndPresentThreads) {
    application = std::make_unique<Lumo::Application>(core, Lumo::ApplicationConfiguration{});
    application->emulatorConfig.renderToRAM = false;
    ASSERT_EQ(application->setup(0), setupSucceeded);

    // Black everywhere in RDRAM; the fill covers the whole 32x32 image.
    for (uint32_t i = 0; i < imageWidth * imageHeight; i += 2) {
        dirura::mem_w32(rdram, 0x80000000u | (colorAddress + 2 * i), 0x00010001u);
    }
    const uint16_t green = rgba5551(0, 31, 0, 1);
    ListWriter list(rdram, listAddress);
    list.colorImage(colorAddress, 2, imageWidth);
    list.otherModes(otherModeHigh(3), 0);
    list.fillColor(uint32_t(green) << 16 | green);
    list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
    list.fullSync();
    application->processDisplayLists(rdram, listAddress, list.cursor, false);
    // Render to RAM is off: guest memory keeps its black, which the screen
    // update must not take for the CPU's writes over the GPU's picture.
    EXPECT_EQ(dirura::mem_u16(rdram, 0x80000000u | colorAddress), 0x0001);
    if (GetParam()) {
        Lumo::WorkloadQueue& workloads = *application->workloadQueueObject();
        workloads.waitForProcessedId(application->state()->workloadCounter);
        workloads.ext.worker->wait();  // and the GPU finished drawing it
    }

    // A 16-bit picture of 32 x 32 on a full NTSC screen.
    vi[0] = 0x3002;
    vi[1] = colorAddress + 2 * imageWidth;
    vi[2] = imageWidth;
    vi[9] = 0x006C02EC;
    vi[10] = 0x00250205;
    vi[12] = 1024 * imageWidth / 640;
    vi[13] = 128;  // 480 half-lines as 30 lines, shown as 32
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool shown = false;
    // Each update hands a picture over, as every field of the game does: a
    // picture the window lost (shown before the server mapped it, say) is
    // followed by another.
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        vi[3] ^= 2;  // the interrupt line alone: the same picture
        application->updateScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_PumpEvents();
        shown = windowPixel(160, 120) == 0x00FF00;
    }
    ASSERT_TRUE(shown) << std::hex << "centre 0x" << windowPixel(160, 120);

    // A blank VI shows nothing: the window keeps its picture.
    vi[0] = 0;
    for (int i = 0; i < 5; i++) {
        application->updateScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    application->end();
    SDL_PumpEvents();
    EXPECT_EQ(windowPixel(160, 120), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Orders, PresentWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WorkloadDrawnFirst" : "UpdateMayComeFirst";
                         });

}  // namespace
