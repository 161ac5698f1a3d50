// Multisampling of the render targets: the description the state builds from
// the user's antialiasing setting and what the device can honour, and the user
// settings' validation that feeds it.
#include <gtest/gtest.h>

#include "lumo/app/user_configuration.h"
#include "lumo/render/render_target_manager.h"
#include "lumo_fixture.h"
#include "prism/prism.h"
#include "testkit/null_render_device.h"

namespace {

using namespace Lumo;
using AA = UserConfiguration::Antialiasing;

// A device that only reports its capabilities.
class CapabilityDevice : public testkit::NullRenderDevice {
public:
    explicit CapabilityDevice(bool sampleLocations) {
        capabilities.sampleLocations = sampleLocations;
        sampleCounts = 0xF;
    }
};

TEST(Multisampling, DescriptionPerSampleCount) {
    const struct {
        uint32_t count;
        bool sampleLocations;
        uint32_t expectedCount;
        std::vector<std::pair<int, int>> positions;  // empty: custom positions off
    } cases[] = {
        {4, false, 1, {}},
        {8, false, 1, {}},
        {1, true, 1, {}},
        {2, true, 2, {{2, 2}, {6, 6}}},
        {4, true, 4, {{3, 1}, {7, 3}, {1, 5}, {5, 7}}},
        {8, true, 8, {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}}},
    };
    for (const auto& c : cases) {
        const prism::RenderMultisampling m = makeMultisampling(c.count, c.sampleLocations);
        EXPECT_EQ(m.sampleCount, c.expectedCount) << c.count << " " << c.sampleLocations;
        EXPECT_EQ(m.sampleLocationsEnabled, !c.positions.empty()) << c.count;
        for (size_t i = 0; i < 16; i++) {
            const std::pair<int, int> expected = i < c.positions.size() ? c.positions[i] : std::pair<int, int>{0, 0};
            EXPECT_EQ(std::make_pair(int(m.sampleLocations[i].x), int(m.sampleLocations[i].y)), expected)
                << c.count << " position " << i;
        }
    }
}

class StateMultisampling : public lumo_test::LumoTest {
protected:
    void setUp(AA antialiasing, prism::RenderDevice* device) {
        user.antialiasing = antialiasing;
        StateSetup setup;
        setup.interpreter = &interpreter;
        setup.device = device;
        setup.userConfig = &user;
        state.setup(setup);
    }
    UserConfiguration user;
};

TEST_F(StateMultisampling, SetupHonoursTheSettingOnlyWhereTheDeviceCan) {
    CapabilityDevice capable(true), incapable(false);
    const struct {
        AA antialiasing;
        prism::RenderDevice* device;
        uint32_t sampleCount;
        int32_t msaaLevel;
    } cases[] = {
        {AA::None, &capable, 1, 0},   {AA::MSAA2X, &capable, 2, 1},   {AA::MSAA4X, &capable, 4, 2},
        {AA::MSAA8X, &capable, 8, 3}, {AA::MSAA8X, &incapable, 1, 0}, {AA::MSAA4X, nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        state.msaaLevel = 7;
        setUp(c.antialiasing, c.device);
        EXPECT_EQ(state.renderTargetManager.multisampling.sampleCount, c.sampleCount)
            << static_cast<int>(c.antialiasing);
        EXPECT_EQ(state.msaaLevel, c.msaaLevel) << static_cast<int>(c.antialiasing);
    }
}

TEST_F(StateMultisampling, UpdateFollowsAChangedSetting) {
    CapabilityDevice capable(true);
    setUp(AA::None, &capable);
    EXPECT_EQ(state.msaaLevel, 0);
    user.antialiasing = AA::MSAA4X;
    state.updateMultisampling();
    EXPECT_EQ(state.renderTargetManager.multisampling.sampleCount, 4u);
    EXPECT_TRUE(state.renderTargetManager.multisampling.sampleLocationsEnabled);
    EXPECT_EQ(state.msaaLevel, 2);
}

TEST(UserConfiguration, ValidationClampsIntoRange) {
    UserConfiguration c;
    c.graphicsAPI = UserConfiguration::GraphicsAPI::Metal;
    c.downsampleMultiplier = 0;
    c.refreshRateTarget = 5;
    c.aspectTarget = 0.05;
    c.extAspectTarget = 250.0;
    c.resolutionMultiplier = -1.0;
    c.antialiasing = static_cast<AA>(9);
    c.upscale2D = static_cast<UserConfiguration::Upscale2D>(-3);
    c.validate();
    EXPECT_EQ(c.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    EXPECT_EQ(c.downsampleMultiplier, 1);
    EXPECT_EQ(c.refreshRateTarget, 10);
    EXPECT_EQ(c.aspectTarget, 0.10000000149011612);
    EXPECT_EQ(c.extAspectTarget, 100.0);
    EXPECT_EQ(c.resolutionMultiplier, 0.0);
    EXPECT_EQ(c.antialiasing, AA::MSAA8X);
    EXPECT_EQ(c.upscale2D, UserConfiguration::Upscale2D::Original);
    c.downsampleMultiplier = 99;
    c.validate();
    EXPECT_EQ(c.downsampleMultiplier, 32);

    const UserConfiguration defaults;
    EXPECT_EQ(defaults.aspectTarget, 1.7777777910232544);
    EXPECT_EQ(defaults.msaaSampleCount(), 1u);
    EXPECT_EQ(sampleCountFromAntialiasing(AA::MSAA2X), 2u);
    EXPECT_EQ(sampleCountFromAntialiasing(AA::MSAA4X), 4u);
    EXPECT_EQ(sampleCountFromAntialiasing(AA::MSAA8X), 8u);
    EXPECT_EQ(sampleCountFromAntialiasing(static_cast<AA>(5)), 1u);
}

}  // namespace
