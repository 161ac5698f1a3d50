// The application's set-up without a window on lavapipe: the configuration
// file in its data folder (written when missing or damaged, read and
// validated otherwise), the antialiasing the device cannot give, and the
// texture cache handed to the state and the workload thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lumo/app/application.h"
#include "lumo/app/support_services.h"
#include "lumo/interpret/state.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render/texture_cache.h"

namespace {

class ApplicationSetupTest : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("qv-app-setup-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        unsetenv("DISPLAY");  // no window of its own either
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // An application on Vulkan whose data folder is `folder`, set up (with
    // the configuration file when `useFile`); its set-up result and standard
    // error.
    std::unique_ptr<Lumo::Application> setUp(
        Lumo::SetupResult* result, std::string* errors,
        Lumo::UserConfiguration::Antialiasing antialiasing = Lumo::UserConfiguration::Antialiasing::None,
        bool useFile = true) {
        Lumo::ApplicationCore core;
        core.rdram = rdram.data();
        core.miInterruptRegister = &mi;
        Lumo::ApplicationConfiguration configuration;
        configuration.useApplicationDataFolder = false;
        configuration.appDataPath = folder;
        configuration.useConfigurationFile = useFile;
        auto application = std::make_unique<Lumo::Application>(core, configuration);
        application->userConfig.antialiasing = antialiasing;
        application->userConfig.graphicsAPI = Lumo::UserConfiguration::GraphicsAPI::Vulkan;
        testing::internal::CaptureStderr();
        *result = application->setup(0);
        *errors = testing::internal::GetCapturedStderr();
        return application;
    }

    std::string fileText() const {
        std::ifstream in(folder / "lumo.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x800000);
    uint32_t mi = 0;
};

TEST_F(ApplicationSetupTest, TheConfigurationFileIsWrittenWhenMissingOrDamagedAndReadOtherwise) {
    Lumo::SetupResult result;
    std::string errors;
    // Missing: the folder is made by the construction, the configuration
    // written.
    setUp(&result, &errors);
    ASSERT_EQ(result, Lumo::SetupResult::Success) << errors;
    Lumo::UserConfiguration vulkan;
    vulkan.graphicsAPI = Lumo::UserConfiguration::GraphicsAPI::Vulkan;
    std::ostringstream written;
    vulkan.write(written);
    EXPECT_EQ(fileText(), written.str());

    // Present: read and validated, and left as it is.
    const std::string edited = R"({"configuration": {"downsampleMultiplier": 99, "graphicsAPI": "Vulkan"}})";
    std::ofstream(folder / "lumo.json") << edited;
    auto application = setUp(&result, &errors);
    EXPECT_EQ(application->userConfig.downsampleMultiplier, 32);
    EXPECT_EQ(fileText(), edited);

    // Damaged: the message, the defaults, and the file written anew.
    std::ostringstream defaults;
    Lumo::UserConfiguration().write(defaults);
    std::ofstream(folder / "lumo.json") << "{ damaged";
    application = setUp(&result, &errors);
    EXPECT_NE(errors.find("JSON parsing error: "), std::string::npos) << errors;
    EXPECT_EQ(fileText(), defaults.str());
}

TEST_F(ApplicationSetupTest, AntialiasingTheDeviceLacksFallsBackToNone) {
    // Lavapipe multisamples with 4 samples, never with 2.
    struct Case {
        Lumo::UserConfiguration::Antialiasing wanted;
        Lumo::UserConfiguration::Antialiasing kept;
    };
    const Case cases[] = {
        {Lumo::UserConfiguration::Antialiasing::MSAA4X, Lumo::UserConfiguration::Antialiasing::MSAA4X},
        {Lumo::UserConfiguration::Antialiasing::MSAA2X, Lumo::UserConfiguration::Antialiasing::None}};
    for (const Case& c : cases) {
        Lumo::SetupResult result;
        std::string errors;
        auto application = setUp(&result, &errors, c.wanted, false);
        ASSERT_EQ(result, Lumo::SetupResult::Success) << errors;
        EXPECT_EQ(application->userConfig.antialiasing, c.kept) << static_cast<int>(c.wanted);
    }
}

// One texture cache, with its replacement packs, serves the display-list
// state (which evicts) and the workload thread (which holds the use lock
// while it draws); its replacement budget is two thirds of the video memory,
// 512 MiB at least.
TEST_F(ApplicationSetupTest, TheTextureCacheServesTheStateAndTheWorkloadThread) {
    Lumo::SetupResult result;
    std::string errors;
    auto application = setUp(&result, &errors);
    ASSERT_EQ(result, Lumo::SetupResult::Success) << errors;
    Lumo::TextureCache* cache = application->textureCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(application->replacementPacks(), nullptr);
    EXPECT_EQ(application->state()->references.textureCache, cache);
    auto* queue = static_cast<Lumo::WorkloadQueue*>(application->state()->references.workloadQueue);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->ext.textureCache, cache);
    EXPECT_GE(cache->textureMap.replacementMap.memoryBudget, 512ull * 1024 * 1024);
}

// What the application held when the host's deinit hook ran.
struct TeardownSeen {
    Lumo::Application* application = nullptr;
    int calls = 0;
    bool stateGone = false, queuesGone = false, sharedKept = false, cacheKept = false, deviceKept = false;
};
TeardownSeen teardownSeen;

void recordTeardown() {
    Lumo::Application* a = teardownSeen.application;
    teardownSeen.calls++;
    teardownSeen.stateGone = a->state() == nullptr;
    teardownSeen.queuesGone = a->workloadQueueObject() == nullptr && a->presentQueueObject() == nullptr;
    teardownSeen.sharedKept = a->sharedFrameResources() != nullptr;
    teardownSeen.cacheKept = a->textureCache() != nullptr;
    teardownSeen.deviceKept = a->device() != nullptr;
}

// The end stops the frame threads and releases the state and both queues
// before the host's deinit hook, which still finds the shared frame
// resources, the texture cache and the device; afterwards only the
// interpreter (and the window) remain, and a second end calls nothing.
TEST_F(ApplicationSetupTest, EndReleasesInItsOrderAndIsHarmlessTwice) {
    Lumo::SetupResult result;
    std::string errors;
    auto application = setUp(&result, &errors, Lumo::UserConfiguration::Antialiasing::None, false);
    ASSERT_EQ(result, Lumo::SetupResult::Success) << errors;
    Lumo::WorkloadQueue* workload = application->workloadQueueObject();
    ASSERT_NE(workload, nullptr);
    EXPECT_TRUE(workload->workloadThread.joinable());
    EXPECT_TRUE(workload->idleThread.joinable());
    EXPECT_TRUE(application->presentQueueObject()->presentThread.joinable());

    teardownSeen = TeardownSeen{};
    teardownSeen.application = application.get();
    Lumo::setRenderHooks(nullptr, nullptr, recordTeardown);
    application->end();
    EXPECT_EQ(teardownSeen.calls, 1);
    EXPECT_TRUE(teardownSeen.stateGone);
    EXPECT_TRUE(teardownSeen.queuesGone);
    EXPECT_TRUE(teardownSeen.sharedKept);
    EXPECT_TRUE(teardownSeen.cacheKept);
    EXPECT_TRUE(teardownSeen.deviceKept);

    EXPECT_EQ(application->device(), nullptr);
    EXPECT_EQ(application->sharedFrameResources(), nullptr);
    EXPECT_EQ(application->textureCache(), nullptr);
    EXPECT_EQ(application->replacementPacks(), nullptr);
    EXPECT_NE(application->interpreter(), nullptr);

    application->end();
    application.reset();
    EXPECT_EQ(teardownSeen.calls, 1);
    Lumo::setRenderHooks(nullptr, nullptr, nullptr);
}

}  // namespace
