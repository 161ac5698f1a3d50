// The application's side of the inspector on a set-up application without a
// window: F1 in and out of developer mode, the open query, the layout file in
// the data folder, and display lists skipped while paused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "lumo/app/application.h"
#include "lumo/inspector/inspector.h"
#include "lumo/interpret/state.h"

namespace {

uint32_t interruptChecks = 0;
void countInterruptCheck() { interruptChecks++; }

class ApplicationInspector : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv-app-inspector-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        unsetenv("DISPLAY");
        Lumo::ApplicationCore core;
        core.rdram = rdram.data();
        core.miInterruptRegister = &mi;
        core.checkInterrupts = &countInterruptCheck;
        Lumo::ApplicationConfiguration configuration;
        configuration.useApplicationDataFolder = false;
        configuration.appDataPath = folder;
        configuration.useConfigurationFile = false;
        application = std::make_unique<Lumo::Application>(core, configuration);
        application->userConfig.graphicsAPI = Lumo::UserConfiguration::GraphicsAPI::Vulkan;
        ASSERT_EQ(application->setup(0), Lumo::SetupResult::Success);
    }
    void TearDown() override {
        application->end();
        application.reset();
        Lumo::InspectorHost::setIniPath({});
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x800000);
    uint32_t mi = 0;
    std::unique_ptr<Lumo::Application> application;
};

TEST_F(ApplicationInspector, F1OpensOnlyInDeveloperModeAndTogglesTheInspector) {
    application->userConfig.developerMode = false;
    testing::internal::CaptureStdout();
    application->processDebugKey(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Inspector is not available: developer mode is not enabled in the configuration.\n");
    EXPECT_FALSE(application->inspectorOpen());

    application->userConfig.developerMode = true;
    application->processDebugKey(0);
    EXPECT_TRUE(application->inspectorOpen());
    EXPECT_TRUE(application->inspectorOpened);
    // A frame of the window: the camera is turned off once, and the flag
    // cleared.
    application->state()->inspect();
    EXPECT_FALSE(application->inspectorOpened);
    application->processDebugKey(0);
    EXPECT_FALSE(application->inspectorOpen());
    // The layout went to the data folder when the host went.
    EXPECT_TRUE(std::filesystem::exists(folder / "lumo-imgui.ini"));
}

TEST_F(ApplicationInspector, PausedDisplayListsRaiseTheirInterruptsWithoutBeingInterpreted) {
    Lumo::State* state = application->state();
    ASSERT_NE(state->inspector, nullptr);
    auto* session = static_cast<Lumo::InspectorSession*>(state->inspector);
    session->debugger.paused = true;
    // An end-of-list command that would otherwise be run.
    rdram[0x1000] = 0xDF;
    const uint32_t checks = interruptChecks;
    application->processDisplayLists(rdram.data(), 0x1000, 0, true);
    EXPECT_EQ(mi, Lumo::State::interruptDP | Lumo::State::interruptSP);
    EXPECT_EQ(interruptChecks, checks + 1);
    mi = 0;
    application->processDisplayLists(rdram.data(), 0x1000, 0x1008, false);
    EXPECT_EQ(mi, Lumo::State::interruptDP);
}

}  // namespace
