// An antialiasing change while the frame threads run, on lavapipe with the
// validation layer and no window. Lavapipe has no programmable sample
// positions, so the application is told to take the change as a device with
// them would: the render targets, the state's level, the shared sample count
// and the generated-frame records follow the setting there and back, the
// threads keep running and a frame still reaches RDRAM.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "dirura/memory.h"
#include "display_list_writer.h"
#include "lumo/app/application.h"
#include "lumo/interpret/state.h"

namespace {

using namespace picture_test;
using Antialiasing = Lumo::UserConfiguration::Antialiasing;

class MultisamplingChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
        testing::internal::CaptureStdout();
        rdram = dirura::allocate_guest_memory();
        ASSERT_NE(rdram, nullptr);
        core.rdram = rdram;
        core.miInterruptRegister = &miRegister;
    }

    void TearDown() override {
        application.reset();
        if (rdram != nullptr) dirura::release_guest_memory(rdram);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("Validation"), std::string::npos) << output;
        if (HasFailure()) std::fprintf(stderr, "%s", output.c_str());
        unsetenv("VK_INSTANCE_LAYERS");
    }

    // Fills the 32x32 16-bit image with `color` and waits until its first
    // pixel reaches RDRAM.
    bool drawFill(uint16_t color) {
        ListWriter list(rdram, listAddress);
        list.colorImage(colorAddress, 2, imageWidth);
        list.otherModes(otherModeHigh(3), 0);
        list.fillColor(uint32_t(color) << 16 | color);
        list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
        list.fullSync();
        application->processDisplayLists(rdram, listAddress, list.cursor, false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            application->processDisplayLists(rdram, listAddress, list.cursor, false);
            if (dirura::mem_u16(rdram, 0x80000000u | (colorAddress + 2 * (imageWidth * 16 + 16))) == color) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Sample count of the state's targets, the state's level, the shared
    // count, and whether both generated-frame records are stopped.
    void expectSamples(uint32_t count, int32_t level, bool stopped) {
        Lumo::State* state = application->state();
        Lumo::SharedFrameResources* shared = application->sharedFrameResources();
        EXPECT_EQ(state->renderTargetManager.multisampling.sampleCount, count);
        EXPECT_EQ(state->msaaLevel, level);
        EXPECT_EQ(shared->sampleCount, count);
        for (const Lumo::InterpolationProgress& progress : shared->interpolationProgress) {
            EXPECT_EQ(progress.stopped, stopped);
        }
        EXPECT_TRUE(application->workloadQueueObject()->running.load());
        EXPECT_TRUE(application->presentQueueObject()->running.load());
    }

    uint8_t* rdram = nullptr;
    uint32_t miRegister = 0;
    Lumo::ApplicationCore core;
    std::unique_ptr<Lumo::Application> application;
};

TEST_F(MultisamplingChangeTest, TargetsLevelAndFrameRecordsFollowAChangeToFourSamplesAndBack) {
    Lumo::ApplicationConfiguration configuration;
    configuration.useApplicationDataFolder = false;
    configuration.useConfigurationFile = false;
    application = std::make_unique<Lumo::Application>(core, configuration);
    application->userConfig.graphicsAPI = Lumo::UserConfiguration::GraphicsAPI::Vulkan;
    application->userConfig.antialiasing = Antialiasing::None;
    application->emulatorConfig.renderToRAM = true;
    ASSERT_EQ(application->setup(0), Lumo::SetupResult::Success);
    ASSERT_TRUE(drawFill(rgba5551(0, 31, 0, 1)));

    // Without the capability the change waits for the next run.
    ASSERT_FALSE(application->device()->getCapabilities().sampleLocations);
    application->userConfig.antialiasing = Antialiasing::MSAA4X;
    application->updateMultisampling();
    expectSamples(1, 0, false);

    application->assumeSampleLocationsForTesting(true);
    application->updateMultisampling();
    expectSamples(4, 2, true);
    // A target made now is a multisampled one.
    EXPECT_EQ(application->state()
                  ->renderTargetManager.get({colorAddress, imageWidth, 2, Lumo::renderTargetUsageColor}, false)
                  .multisampling.sampleCount,
              4u);

    // Four-sample targets are drawn and resolved into RDRAM.
    EXPECT_TRUE(drawFill(rgba5551(0, 0, 31, 1)));
    {
        std::lock_guard<std::mutex> lock(application->sharedFrameResources()->progressMutex);
        for (auto& progress : application->sharedFrameResources()->interpolationProgress) progress.stopped = false;
    }
    application->userConfig.antialiasing = Antialiasing::None;
    application->updateMultisampling();
    expectSamples(1, 0, true);

    // The threads draw on with the rebuilt targets and pipelines.
    EXPECT_TRUE(drawFill(rgba5551(31, 0, 0, 1)));
}

}  // namespace
